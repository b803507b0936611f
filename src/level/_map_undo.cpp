// Undo and redo over the ring of single-cell records. Each record holds the value that its cell
// does not have at the moment, so undo and redo both swap the record with the cell.
#include "_map.h"

namespace {

// The record is packed: its cell is swapped by value, never through a reference.
void SwapWithCell(TUndoRecord& r, TMapCell* cells) {
    const TMapCell held = r.Cell;
    r.Cell = cells[CellIndex(r.X, r.Y)];
    cells[CellIndex(r.X, r.Y)] = held;
}

}  // namespace

void TMap::NotifyUndoState(bool canUndo, bool canRedo) {
    if (!ViewListener) return;
    ViewListener->SetUndoEnabled(canUndo);
    ViewListener->SetRedoEnabled(canRedo);
}

void TMap::Undo() {
    if (UndoPos == UndoOldest) return;
    do {
        UndoPos = (UndoPos + UndoCapacity - 1) % UndoCapacity;
        TUndoRecord& r = UndoRing[UndoPos];
        SwapWithCell(r, Cells);
        if (ChangeListener) ChangeListener->InvalidateTile(r.X, r.Y);
    } while (UndoRing[UndoPos].GroupStart == 0 && UndoPos != UndoOldest);
    NotifyUndoState(UndoPos != UndoOldest, true);
    UpdateStats();
}

void TMap::Redo() {
    if (UndoPos == UndoTop) return;
    do {
        TUndoRecord& r = UndoRing[UndoPos];
        SwapWithCell(r, Cells);
        if (ChangeListener) ChangeListener->InvalidateTile(r.X, r.Y);
        UndoPos = (UndoPos + 1) % UndoCapacity;
    } while (UndoPos != UndoTop && UndoRing[UndoPos].GroupStart == 0);
    NotifyUndoState(true, UndoPos != UndoTop);
    UpdateStats();
}

void TMap::ResetUndo() {
    NotifyUndoState(false, false);
    UndoOldest = UndoTop = UndoPos = 0;
}
