// Mode predicates and the map canvas's mouse handling.
#include "main.h"
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

bool TMainWindow::IsMode(TEditorMode mode) const {
    const int page = EditorPages->currentIndex();
    switch (mode) {
    case TileMode: return page == 0 && rbTileMode->isChecked();
    case PatternMode: return page == 0 && rbPatternMode->isChecked();
    case BlockMode: return page == 0 && rbBlockMode->isChecked();
    case DragPaint:
        return ((IsMode(TileMode) || IsMode(PatternMode)) && !Selecting) || IsMode(OtherPage);
    case AreaSelect:
        return ((IsMode(PatternMode) || IsMode(BlockMode)) && LastShift.Shift()) ||
               ((IsMode(TileMode) || IsMode(PatternMode)) && LastShift.Ctrl()) ||
               (IsMode(DoorsPage) && sbDoorEntrance->isChecked());
    case RightDragScroll: return IsMode(BlockMode) || (Selecting && LastShift.Left());
    case PixelPlace: return IsMode(ObjectsPage) || (IsMode(DoorsPage) && sbDoorDestination->isChecked());
    case TileMarker: return IsMode(SwitchesPage) || IsMode(LocksPage) || IsMode(OtherPage);
    case TilesPage: return page == 0;
    case ObjectsPage: return page == 1;
    case DoorsPage: return page == 2;
    case SwitchesPage: return page == 3;
    case LocksPage: return page == 4;
    case OtherPage: return page == 5;
    }
    return false;
}

void TMainWindow::MapCanvasMouseMove(const TShiftState& s, int x, int y) {
    LastShift = s;
    // Canvas pixel -> view cell (division toward zero), level cell clamped into the level, and
    // level pixel.
    const int vx = x / 32;
    const int vy = y / 32;
    int tx = std::min(ScrollX + vx, Map.Width - 1);
    int ty = std::min(ScrollY + vy, Map.Height - 1);
    tx = std::max(tx, 0);
    ty = std::max(ty, 0);
    const uint16_t px = uint16_t(x / 2 + ScrollX * 16);
    const uint16_t py = uint16_t(y / 2 + ScrollY * 16);

    const bool pixelPlace = IsMode(PixelPlace);
    if (!pixelPlace && tx == CursorX && ty == CursorY) return;
    if (pixelPlace && px == CursorPixelX && py == CursorPixelY) return;
    PressHandled = false;
    StatusBar->SetText(0, QString("x: %1 y: %2").arg(tx).arg(ty));

    if (s.Right() && IsMode(RightDragScroll)) {
        // The map is dragged: the level cell under the mouse stays the same.
        MapScrollH->setValue(ScrollX + CursorX - tx);
        MapScrollV->setValue(ScrollY + CursorY - ty);
    } else {
        CursorX = uint16_t(tx);
        CursorY = uint16_t(ty);
        CursorPixelX = px;
        CursorPixelY = py;
    }

    CursorImage->move(MapCanvas->x() + vx * 32, MapCanvas->y() + vy * 32);
    FitBlockCursor();
    if (Selecting) {
        SelEndX = uint16_t(tx);
        SelEndY = uint16_t(ty);
    }
    UpdateCursorOverlay();
    if ((s.Left() || s.Right()) && IsMode(DragPaint) && !Selecting)
        MapCanvasMouseDown(s.Left() ? Qt::LeftButton : Qt::RightButton, s, x, y);
}

void TMainWindow::MapCanvasMouseDown(Qt::MouseButton, const TShiftState& s, int, int) {
    // The editing actions of the presses come with the editing modes; so far a press only
    // records the modifier state.
    LastShift = s;
}

void TMainWindow::MapCanvasMouseUp(Qt::MouseButton, const TShiftState& s) { LastShift = s; }

void TMainWindow::MapCanvasDblClick() {}

void TMainWindow::sbObjectClick(int index) {
    QToolButton* b = ItemButtons[index];
    if (!b) return;
    if (b == PressedItemButton) {
        b->setChecked(true);   // a pressed item button cannot be released by clicking it
        return;
    }
    if (PressedItemButton) PressedItemButton->setChecked(false);
    b->setChecked(true);
    PressedItemButton = b;
    ItemKind = index;
    UpdateCursorOverlay();
}

int32_t TMainWindow::ObjectAtCursor() const { return -1; }

QRect TMainWindow::PlacementPosition() const { return QRect(); }
