// Mode predicates and the map canvas's mouse handling.
#include "main.h"
#include "page_doors.h"
#include "page_locks.h"
#include "page_objects.h"
#include "page_switches.h"
#include "spin_edit.h"
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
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
               (IsMode(DoorsPage) && PgDoors->sbDoorEntrance->isChecked());
    case RightDragScroll: return IsMode(BlockMode) || (Selecting && LastShift.Left());
    case PixelPlace: return IsMode(ObjectsPage) || (IsMode(DoorsPage) && PgDoors->sbDoorDestination->isChecked());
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

int32_t TMainWindow::ObjectAtCursor() const {
    for (int slot = 0; slot < 150; ++slot) {
        const TMapObject& o = Map.Block.Objects[slot];
        if (o.ObjType == 65535) continue;
        // A type beyond the sprite table is drawn with the box of one tile; it is hit there.
        int lastX = 15, lastY = 15;
        if (o.ObjType < 30) {
            lastX = Map.Block.Sprites[o.ObjType].LastX;
            lastY = Map.Block.Sprites[o.ObjType].LastY;
        }
        if (CursorPixelX >= o.X && CursorPixelX < o.X + lastX && CursorPixelY >= o.Y &&
            CursorPixelY < o.Y + lastY)
            return slot;
    }
    return -1;
}

QRect TMainWindow::PlacementPosition() const {
    if (IsMode(DoorsPage))
        return QRect(uint16_t(CursorPixelX - 10), uint16_t(CursorPixelY - 19), 20, 38);
    // Without a chosen type the box of a one-tile object is used; the slot stays free until a
    // type is chosen. Sizes and positions are unsigned 16-bit values, like the stored ones.
    const int type = ChosenObjectType();
    uint16_t w = 16, h = 16;
    if (type >= 0 && type < 30) {
        w = uint16_t(Map.Block.Sprites[type].LastX + 1);
        h = uint16_t(Map.Block.Sprites[type].LastY + 1);
    }
    const uint16_t x = uint16_t(CursorPixelX - w / 2);
    uint16_t y;
    if (PgObjects->cbObjectAlignToFloor->isChecked())
        y = uint16_t(16 * CursorY - (h % 16) - PgObjects->seObjectAlignToFloor->value());
    else
        y = uint16_t(CursorPixelY - h / 2);
    return QRect(x, y, w, h);
}

namespace {
// Canvas pixel -> view cell, rounding down: a point left of or above the canvas lies in a cell
// outside the view.
int CanvasCell(int v) { return v >= 0 ? v / 32 : -((31 - v) / 32); }
}  // namespace

bool TMainWindow::IsCellInView(int column, int row) const {
    return column >= ScrollX && column < ScrollX + ViewWidth && row >= ScrollY && row < ScrollY + ViewHeight;
}

void TMainWindow::MapCanvasMouseMove(const TShiftState& s, int x, int y) {
    LastShift = s;
    if (!Map.Loaded) return;
    // Where a stroke goes on from: the cell of the previous mouse event.
    const QPoint strokeFrom = MouseCellValid ? MouseCell : QPoint(ScrollX + CanvasCell(x), ScrollY + CanvasCell(y));
    MouseCell = QPoint(ScrollX + CanvasCell(x), ScrollY + CanvasCell(y));
    MouseCellValid = true;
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
        // The map is dragged: the level cell under the mouse stays the same, and so does the
        // end of a selection under way.
        MapScrollH->setValue(ScrollX + CursorX - tx);
        MapScrollV->setValue(ScrollY + CursorY - ty);
        tx = CursorX;
        ty = CursorY;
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
        PaintStroke(s.Left() ? Qt::LeftButton : Qt::RightButton, s, strokeFrom);
}

// A held button paints every cell that the mouse passed since the previous event, also when the
// moves arrive far apart: each cell on the line from `from` (painted already) to the mouse cell
// gets its press, in order, each an undo step of its own. Cells that the view does not show are
// left alone. The view and the minimap follow once, at the end.
void TMainWindow::PaintStroke(Qt::MouseButton button, const TShiftState& s, QPoint from) {
    const QPoint to = MouseCell;
    const int dx = std::abs(to.x() - from.x()), dy = -std::abs(to.y() - from.y());
    const int sx = from.x() < to.x() ? 1 : -1, sy = from.y() < to.y() ? 1 : -1;
    int err = dx + dy;
    QPoint c = from;
    bool acted = false;
    while (c != to) {
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            c.rx() += sx;
        }
        if (e2 <= dx) {
            err += dx;
            c.ry() += sy;
        }
        if (!IsCellInView(c.x(), c.y())) continue;
        // A press that starts a selection (Ctrl pressed during the stroke) ends the stroke.
        if (Selecting || !IsMode(DragPaint)) break;
        PressHandled = false;
        acted = MapCanvasPress(button, s, c.x(), c.y()) || acted;
    }
    if (!acted) return;
    RedrawMiniMap();
    RedrawMap();
}

// A random tile of item kind `kind`: from the lower of its two tiles up to, not including, the
// higher one.
uint16_t TMainWindow::RandomItemTile(int kind) {
    const int first = Map.Block.ItemFirstTile[kind];
    const int last = Map.Block.ItemLastTile[kind];
    const int lo = std::min(first, last), hi = std::max(first, last);
    if (lo == hi) return uint16_t(first);
    return uint16_t(lo + std::uniform_int_distribution<int>(0, hi - lo - 1)(Random));
}

void TMainWindow::SetActivePage(int page) {
    {
        const QSignalBlocker block(EditorPages);
        EditorPages->setCurrentIndex(page);
    }
    EditorPagesChange();
}

void TMainWindow::MapCanvasMiddleDown(int tx, int ty) {
    if (!Map.Inside(tx, ty)) return;
    if (IsMode(TileMode)) {
        SelectedTile = CellBackground(Map.Cell(tx, ty));
        if (Usepredefinedtiles1->isChecked()) {
            PredefinedTileIndex = -1;
            for (int i = 0; i < 64; ++i)
                if (Tileset.PredefinedTiles[0][i] == SelectedTile) {
                    PredefinedTileIndex = i;
                    break;
                }
        }
        BrushChanged();
    } else if (IsMode(PatternMode)) {
        Map.CopyPattern(tx, ty, 0, 1, 1);
        StoredPattern = Map.Pattern;
        PatternPresetIndex = -1;
        DrawBrushPreview();
    } else if (IsMode(BlockMode)) {
        CurrentBlock->Width = 0;
        CurrentBlock->Height = 0;
        DrawBrushPreview();
        UpdateCursorOverlay();
    }
    if (IsMode(ObjectsPage)) {
        const int i = ObjectAtCursor();
        if (i == -1) return;
        ShowObject(i);
    }
    if (IsMode(SwitchesPage) || IsMode(LocksPage)) {
        const int switches = std::min<int>(Map.Block.SwitchCount, 25);
        for (int i = 0; i < switches; ++i) {
            if (Map.Block.Switches[i].X != tx || Map.Block.Switches[i].Y != ty) continue;
            SetActivePage(3);
            ShowSwitch(i);
            break;
        }
        const int locks = std::min<int>(Map.Block.LockCount, 15);
        for (int i = 0; i < locks; ++i) {
            if (Map.Block.Locks[i].X != tx || Map.Block.Locks[i].Y != ty) continue;
            SetActivePage(4);
            ShowLock(i);
            break;
        }
    }
}

// A press of `button` on level cell (tx, ty), up to the closing step: false when the handler
// stops before it (the press did nothing, started a selection, or was the middle button's).
bool TMainWindow::MapCanvasPress(Qt::MouseButton button, const TShiftState& s, int tx, int ty) {
    // A second press of the same button on the same tile does nothing.
    if (PressHandled && PressButton == button) return false;
    PressHandled = true;
    PressButton = button;

    if (IsMode(AreaSelect)) {
        Selecting = true;
        SelStartX = SelEndX = uint16_t(tx);
        SelStartY = SelEndY = uint16_t(ty);
        UpdateCursorOverlay();
        return false;
    }
    switch (button) {
    case Qt::MiddleButton: MapCanvasMiddleDown(tx, ty); return false;
    case Qt::LeftButton: return MapCanvasLeftDown(s, tx, ty);
    case Qt::RightButton: return MapCanvasRightDown(tx, ty);
    default: return false;
    }
}

// The left press; false when the handler stops without the closing redraw.
bool TMainWindow::MapCanvasLeftDown(const TShiftState& s, int tx, int ty) {
    const int bw = tbBrushWidth->value(), bh = tbBrushHeight->value();
    if (IsMode(TileMode) && s.Shift()) {
        Map.TraceWindowEdge(tx, ty);
    } else if (IsMode(TileMode)) {
        Map.FillArea(tx, ty, bw, bh, SelectedTile);
    } else if (IsMode(PatternMode)) {
        Map.FillArea(tx, ty, bw, bh, TilePattern);
    } else if (IsMode(BlockMode)) {
        const int bx = ScrollX + (CursorImage->x() - MapCanvas->x()) / 32;
        const int by = ScrollY + (CursorImage->y() - MapCanvas->y()) / 32;
        if (bx != tx || by != ty) PressHandled = false;
        Map.PasteBlock(bx, by, 0, cbAllLayers->isChecked(), *CurrentBlock);
    } else if (IsMode(ObjectsPage)) {
        const QRect place = PlacementPosition();
        const int selected = PgObjects->SelectedSlot();
        if (s.Shift()) {
            if (PgObjects->CopyObject(selected, uint16_t(place.x()), uint16_t(place.y())) == -1) return false;
        } else if (selected >= 0 && selected < 150) {
            Map.Block.Objects[selected].X = uint16_t(place.x());
            Map.Block.Objects[selected].Y = uint16_t(place.y());
            Map.NoteChange();
            ShowObject(selected);
        }
    }

    if (IsMode(DoorsPage)) {
        const int door = PgDoors->SelectedDoor();
        if (door >= 0 && door < std::min<int>(Map.Block.DoorCount, 10)) {
            const QRect place = PlacementPosition();
            Map.Block.Doors[door].DestX = uint16_t(place.x());
            Map.Block.Doors[door].DestY = uint16_t(place.y());
            Map.NoteChange();
            ShowDoor(door);
        }
    } else if (IsMode(SwitchesPage)) {
        const int i = PgSwitches->SelectedSwitch();
        if (i < 0 || i >= std::min<int>(Map.Block.SwitchCount, 25)) return false;
        Map.Block.Switches[i].X = uint16_t(tx);
        Map.Block.Switches[i].Y = uint16_t(ty);
        Map.NoteChange();
        Map.RefreshFlags |= rfSwitches;
        RefreshSideLists();
    } else if (IsMode(LocksPage)) {
        const int i = PgLocks->SelectedLock();
        if (i < 0 || i >= std::min<int>(Map.Block.LockCount, 15)) return false;
        TLock& lock = Map.Block.Locks[i];
        lock.CornerX = uint16_t(tx - 1);
        lock.CornerY = uint16_t(ty - 1);
        lock.X = uint16_t(tx);
        lock.Y = uint16_t(ty);
        Map.NoteChange();
        Map.RefreshFlags |= rfLocks;
        RefreshSideLists();
    } else if (IsMode(OtherPage)) {
        Map.FillArea(tx, ty, 1, 1, RandomItemTile(ItemKind));
    }
    return true;
}

bool TMainWindow::MapCanvasRightDown(int tx, int ty) {
    if (IsMode(TileMode) || IsMode(PatternMode)) {
        Map.FillArea(tx, ty, tbBrushWidth->value(), tbBrushHeight->value(), TileErase);
    } else if (IsMode(OtherPage)) {
        Map.FillArea(tx, ty, 1, 1, TileErase);
    } else if (IsMode(ObjectsPage)) {
        const int n = ObjectAtCursor();
        if (n == -1) return false;
        PgObjects->FreeObject(n);
    }
    return true;
}

void TMainWindow::MapCanvasMouseDown(Qt::MouseButton button, const TShiftState& s, int x, int y) {
    LastShift = s;
    if (!Map.Loaded) return;
    if (button == Qt::RightButton && IsMode(RightDragScroll)) return;   // the right button drags
    const int tx = ScrollX + x / 32;
    const int ty = ScrollY + y / 32;
    MouseCell = QPoint(ScrollX + CanvasCell(x), ScrollY + CanvasCell(y));
    MouseCellValid = true;
    if (!MapCanvasPress(button, s, tx, ty)) return;
    if (!IsMode(DragPaint)) {
        Map.UpdateStats();
        RefreshSideLists();
    }
    RedrawMiniMap();
    RedrawMap();
}

void TMainWindow::MapCanvasMouseUp(Qt::MouseButton button, const TShiftState& s) {
    LastShift = s;
    if (!Map.Loaded) return;
    // Releasing the right button after dragging the map leaves a selection running.
    if (button == Qt::RightButton && IsMode(RightDragScroll)) return;
    if (!Selecting) {
        if (IsMode(DragPaint)) {
            Map.UpdateStats();
            RefreshSideLists();
        }
        return;
    }
    Selecting = false;
    StatusBar->SetText(1, QString());
    const int x1 = std::min(SelStartX, SelEndX), x2 = std::max(SelStartX, SelEndX);
    const int y1 = std::min(SelStartY, SelEndY), y2 = std::max(SelStartY, SelEndY);
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;

    if (IsMode(TilesPage)) {
        const bool tile = IsMode(TileMode), pattern = IsMode(PatternMode);
        if ((tile || pattern) && button == Qt::RightButton) {
            Map.FillArea(x1, y1, w, h, TileErase);
        } else if (tile && s.Ctrl()) {
            Map.FillArea(x1, y1, w, h, SelectedTile);
        } else if (pattern && s.Ctrl()) {
            Map.FillArea(x1, y1, w, h, TilePattern);
        } else if (pattern && s.Shift()) {
            Map.CopyPattern(x1, y1, 0, w, h);
            StoredPattern = Map.Pattern;
            PatternPresetIndex = -1;
            btnSavePreset->setText(MainTexts::SavePatternAsPreset);
            btnSavePreset->show();
            DrawBrushPreview();
        } else if (IsMode(BlockMode)) {
            const bool allLayers = cbAllLayers->isChecked();
            Map.CopyBlock(x1, y1, w, h, 0, allLayers, *CurrentBlock);
            *StoredBlock = *CurrentBlock;
            BlockPresetIndex = -1;
            if (!allLayers && w <= 8 && h <= 8) {
                btnSavePreset->setText(MainTexts::SaveBlockAsPreset);
                btnSavePreset->show();
            }
            DrawBlockCursor();
            DrawBrushPreview();
            if (!s.Ctrl()) return;   // nothing in the level changed
            // Cut: the area's foreground is erased, once, or twice in all-layers mode (each
            // time an undo step of its own).
            Map.FillArea(x1, y1, w, h, TileErase);
            if (allLayers) Map.FillArea(x1, y1, w, h, TileErase);
        }
    } else if (IsMode(DoorsPage)) {
        const int door = PgDoors->SelectedDoor();
        if (door >= 0 && door < std::min<int>(Map.Block.DoorCount, 10)) {
            TDoor& d = Map.Block.Doors[door];
            d.EntranceLeft = uint16_t(x1);
            d.EntranceRight = uint16_t(x2);
            d.EntranceTop = uint16_t(y1);
            d.EntranceBottom = uint16_t(y2);
            if (PgDoors->cbDoorAutoSet->isChecked()) {
                const int partner = door % 2 == 0 ? door + 1 : door - 1;
                if (partner >= 0 && partner < 10) {
                    Map.Block.Doors[partner].DestX = uint16_t(x1 * 16 + 6);
                    Map.Block.Doors[partner].DestY = uint16_t(y1 * 16 + 10);
                }
            }
            Map.NoteChange();
            Map.RefreshFlags |= rfDoors;
            RefreshSideLists();
        }
    }
    Map.UpdateStats();
    RedrawMiniMap();
    RedrawMap();
}

void TMainWindow::MapCanvasDblClick() {
    if (!Map.Loaded || !IsMode(DragPaint)) return;
    if (rbTileMode->isChecked())
        Map.FloodFill(CursorX, CursorY, SelectedTile);
    else if (rbPatternMode->isChecked())
        Map.FloodFill(CursorX, CursorY, TilePattern);
    Map.UpdateStats();
    RedrawMiniMap();
    RedrawMap();
    RefreshSideLists();
}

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
