// Undo and redo over the ring of single-cell records. Each record holds the value that its cell
// does not have at the moment, so undo and redo both swap the record with the cell.
#include "_map.h"
#include <cstring>

namespace {

// The record is packed: its cell is swapped by value, never through a reference.
void SwapWithCell(TUndoRecord& r, TMapCell* cells) {
    const TMapCell held = r.Cell;
    r.Cell = cells[CellIndex(r.X, r.Y)];
    cells[CellIndex(r.X, r.Y)] = held;
}

}  // namespace

// The menu items hear only of changes of their state, so that a step of many records tells them
// once.
void TMap::NotifyUndoState(bool canUndo, bool canRedo) {
    if (!ViewListener) return;
    if (canUndo != UndoShown) {
        UndoShown = canUndo;
        ViewListener->SetUndoEnabled(canUndo);
    }
    if (canRedo != RedoShown) {
        RedoShown = canRedo;
        ViewListener->SetRedoEnabled(canRedo);
    }
}

void TMap::DropOldestStep(uint32_t frontier) {
    const uint32_t oldest = UndoOldest;
    do {
        UndoOldest = (UndoOldest + 1) % UndoCapacity;
    } while (UndoOldest != frontier && !UndoRing[UndoOldest].GroupStart);
    // Only when the step being written is itself the oldest, and fills the whole ring, is it cut:
    // then its oldest record goes.
    if (UndoOldest == frontier) UndoOldest = (oldest + 1) % UndoCapacity;
}

void TMap::StartStep() {
    if (StrokeOpen && StrokeStepBegun) return;
    NewStep = true;
    if (StrokeOpen) StrokeStepBegun = true;
}

void TMap::BeginStroke() {
    StrokeOpen = true;
    StrokeStepBegun = false;
}

void TMap::EndStroke() {
    StrokeOpen = false;
    StrokeStepBegun = false;
}

void TMap::Undo() {
    StrokeStepBegun = false;
    if (UndoPos == UndoOldest) return;
    do {
        UndoPos = (UndoPos + UndoCapacity - 1) % UndoCapacity;
        TUndoRecord& r = UndoRing[UndoPos];
        SwapWithCell(r, Cells);
        if (ChangeListener) ChangeListener->InvalidateTile(r.X, r.Y);
    } while (UndoRing[UndoPos].GroupStart == 0 && UndoPos != UndoOldest);
    NotifyUndoState(UndoPos != UndoOldest, true);
    NoteChange();
    UpdateStats();
}

void TMap::Redo() {
    StrokeStepBegun = false;
    if (UndoPos == UndoTop) return;
    do {
        TUndoRecord& r = UndoRing[UndoPos];
        SwapWithCell(r, Cells);
        if (ChangeListener) ChangeListener->InvalidateTile(r.X, r.Y);
        UndoPos = (UndoPos + 1) % UndoCapacity;
    } while (UndoPos != UndoTop && UndoRing[UndoPos].GroupStart == 0);
    NotifyUndoState(true, UndoPos != UndoTop);
    NoteChange();
    UpdateStats();
}

void TMap::ResetUndo() {
    StrokeStepBegun = false;
    NotifyUndoState(false, false);
    UndoOldest = UndoTop = UndoPos = 0;
}

void TMap::ResetToFresh() {
    Loaded = false;
    LevelIndex = -1;
    std::memset(Cells, 0, sizeof Cells);
    Width = Height = 0;
    std::memset(&Block, 0, sizeof Block);
    RefreshFlags = 0;
    std::memset(TransBlockData, 0, sizeof TransBlockData);
    TransBlockDataSize = 0;
    std::vector<uint8_t>().swap(TransBlockTail);
    std::memset(TransBlocks, 0, sizeof TransBlocks);
    TransBlockIndexed = 0;
    Stats = {};
    ChangeCount = SavedChangeCount = 0;
    std::memset(UndoRing.get(), 0, sizeof(TUndoRecord) * UndoCapacity);
    UndoOldest = UndoTop = UndoPos = 0;
    NewStep = false;
    Pattern = {};
    FillLayer = 0;
    FillTile = 0;
    std::memset(RecordBuffer, 0, sizeof RecordBuffer);
    std::memset(FillStack.get(), 0, sizeof(TFillFrame) * size_t(MaxMapWidth) * MaxMapHeight);
    StrokeOpen = StrokeStepBegun = false;
    UndoShown = RedoShown = false;
    SetViewListener(ViewListener);
}
