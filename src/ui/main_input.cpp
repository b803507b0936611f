// Mode predicates and the map canvas's mouse handling: the press cycle, strokes, selections and
// the closing redraws are the window's; what a press or a selection does is the active page's
// (TMapPage).
#include "main.h"
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>

bool TMainWindow::IsMode(TEditorMode mode) const {
    if (mode >= TilesPage) return ActivePage() == PageOfMode(mode);
    // During a selection made with the left button the right button drags the map, on any page.
    if (mode == RightDragScroll && Selecting && LastShift.Left()) return true;
    return MapPage(ActivePage()).Holds(mode, LastShift, Selecting);
}

TMapCursor TMainWindow::Cursor() const { return {CursorX, CursorY, CursorPixelX, CursorPixelY}; }

QRect TMainWindow::PlacementPosition() const { return MapPage(ActivePage()).PlacementBox(Cursor()); }

bool TMainWindow::IsCellInView(int column, int row) const {
    return column >= ScrollX && column < ScrollX + ViewWidth && row >= ScrollY && row < ScrollY + ViewHeight;
}

void TMainWindow::MapCanvasMouseMove(const TShiftState& s, int x, int y) {
    LastShift = s;
    if (!Map.Loaded) return;
    // Where a stroke goes on from: the cell of the previous mouse event.
    const QPoint strokeFrom = MouseCellValid ? MouseCell : QPoint(CanvasCellX(x), CanvasCellY(y));
    MouseCell = QPoint(CanvasCellX(x), CanvasCellY(y));
    MouseCellValid = true;
    // Canvas pixel -> view cell (division toward zero), level cell clamped into the level, and
    // level pixel.
    const TViewGeometry& g = View();
    const int cell = g.CellPixels();
    const int vx = x / cell;
    const int vy = y / cell;
    int tx = std::min(ScrollX + vx, Map.Width - 1);
    int ty = std::min(ScrollY + vy, Map.Height - 1);
    tx = std::max(tx, 0);
    ty = std::max(ty, 0);
    const uint16_t px = uint16_t(x * 100 / g.Percent() + ScrollX * 16);
    const uint16_t py = uint16_t(y * 100 / g.Percent() + ScrollY * 16);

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

    CursorImage->move(MapCanvas->x() + vx * cell, MapCanvas->y() + vy * cell);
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
// gets its press, in order, each an undo step of its own (with "Undo whole strokes" all one
// step, from press to release). Cells that the view does not show are left alone. The view and
// the minimap follow once, at the end.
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
    TMapPage& page = MapPage(ActivePage());
    const TMapPress press{tx, ty, s, Cursor()};
    switch (button) {
    case Qt::MiddleButton:
        if (Map.Inside(tx, ty)) page.MapMiddleDown(press);
        return false;
    case Qt::LeftButton: return page.MapLeftDown(press);
    case Qt::RightButton: return page.MapRightDown(press);
    default: return false;
    }
}

void TMainWindow::MapCanvasMouseDown(Qt::MouseButton button, const TShiftState& s, int x, int y) {
    StrokePressed(button);
    LastShift = s;
    if (!Map.Loaded) return;
    if (button == Qt::RightButton && IsMode(RightDragScroll)) return;   // the right button drags
    const int tx = ScrollX + x / View().CellPixels();
    const int ty = ScrollY + y / View().CellPixels();
    MouseCell = QPoint(CanvasCellX(x), CanvasCellY(y));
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
    StrokeReleased();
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

    if (!MapPage(ActivePage()).MapSelectionDone({x1, y1, x2, y2, button, s})) return;
    Map.UpdateStats();
    RedrawMiniMap();
    RedrawMap();
}

// Fills only on the Tiles page: elsewhere (the Other page places one item per click) a double
// click is its two presses.
void TMainWindow::MapCanvasDblClick() {
    if (!Map.Loaded || !IsMode(DragPaint) || !IsMode(TilesPage)) return;
    if (rbTileMode->isChecked())
        Map.FloodFill(CursorX, CursorY, SelectedTile);
    else if (rbPatternMode->isChecked())
        Map.FloodFill(CursorX, CursorY, TilePattern);
    Map.UpdateStats();
    RedrawMiniMap();
    RedrawMap();
    RefreshSideLists();
}
