// The map view: layout, scrolling, wheel, minimap, cursor overlay.
#include "main.h"
#include "block_preset_dialog.h"
#include "level_props_dialog.h"
#include <QCheckBox>
#include <QCursor>
#include <QAction>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <cstring>

int TMainWindow::ClientWidth() const { return ClientArea->width(); }
int TMainWindow::ClientHeight() const { return ClientArea->height(); }

void TMainWindow::ResetRendererState() {
    // The next minimap and map drawing cover everything: nothing pending, no overlay to put
    // back, and a last view position that no scroll can match.
    Renderer.DirtyValid = false;
    Renderer.SkipNextDraw = false;
    Renderer.SaveValid = false;
    Renderer.LastScrollX = 0xFFFF;
    Renderer.LastScrollY = 0xFFFF;
}

void TMainWindow::SetCanvasSize(int width, int height) {
    if (MapCanvas->Picture.size() == QSize(width, height) && MapCanvas->size() == QSize(width, height))
        return;
    MapCanvas->resize(width, height);
    MapCanvas->Picture = QImage(width, height, QImage::Format_RGB32);
    MapCanvas->Picture.fill(palette().color(QPalette::Window));
    // A new picture holds nothing of the old one: the next drawing is a whole one.
    ResetRendererState();
}

void TMainWindow::UpdateViewLayout() {
    const int levelWidth = Map.Width;
    const int levelHeight = Map.Height;
    const TViewGeometry& g = View();
    const int cell = g.CellPixels();
    int vw = g.WholeCells(ClientWidth() - 308);
    int vh = g.WholeCells(ClientHeight() - 50);
    vw = std::min(vw, levelWidth);
    vh = std::min(vh, levelHeight);
    ViewWidth = uint16_t(vw);
    ViewHeight = uint16_t(vh);
    SetCanvasSize(cell * vw, cell * vh);

    MiniMapOffsetX = (264 - levelWidth) / 2;
    MiniMapOffsetY = (136 - levelHeight) / 2;

    MapScrollH->setGeometry(4, cell * vh + 8, cell * vw, 16);
    MapScrollH->setVisible(cell * vw > 0);
    MapScrollH->setMaximum(levelWidth - vw);   // a position above it moves down and scrolls
    MapScrollH->setEnabled(levelWidth != vw);
    MapScrollV->setGeometry(cell * vw + 8, 4, 16, cell * vh);
    MapScrollV->setVisible(cell * vh > 0);
    MapScrollV->setMaximum(levelHeight - vh);
    MapScrollV->setEnabled(levelHeight != vh);
    CursorImage->raise();
    // A block larger than the view is held in the cursor's picture only as far as the view
    // reaches; a picture of another scale is drawn again.
    const QSize drawn = CursorImage->Picture.size();
    if (IsMode(BlockMode) && (std::min<int>(CurrentBlock->Width, std::max(vw, 1)) != (drawn.width() - 1) / cell ||
                              std::min<int>(CurrentBlock->Height, std::max(vh, 1)) != (drawn.height() - 1) / cell ||
                              (drawn.width() - 1) % cell != 0 || (drawn.height() - 1) % cell != 0))
        DrawBlockCursor();
}

void TMainWindow::SetViewScale(const TViewGeometry& g, const QPoint* anchor) {
    Settings.ViewScale = g.Percent();
    if (Viewscale1) Viewscale1->setText(QString("Scale: %1 %").arg(g.Percent()));
    if (Zoomin1) Zoomin1->setEnabled(g.CanZoomIn());
    if (Zoomout1) Zoomout1->setEnabled(g.CanZoomOut());
    if (g == View()) return;
    const TViewGeometry old = View();
    // The level pixel that stays: the one under the anchor, or the middle of the view.
    const QPoint at = anchor ? *anchor : QPoint(MapCanvas->width() / 2, MapCanvas->height() / 2);
    const int lx = old.CanvasToLevel(at.x(), ScrollX), ly = old.CanvasToLevel(at.y(), ScrollY);
    Renderer.SetGeometry(g);
    // The block cursor keeps its cell.
    const int bx = old.CanvasToCell(CursorImage->x() - MapCanvas->x(), ScrollX);
    const int by = old.CanvasToCell(CursorImage->y() - MapCanvas->y(), ScrollY);
    {
        // One drawing at the end, not one per scroll bar that the new layout moves.
        const QSignalBlocker bh(MapScrollH), bv(MapScrollV);
        UpdateViewLayout();
        MapScrollH->setValue(TViewGeometry::ClampScroll(g.ScrollToKeep(lx, at.x()), Map.Width, ViewWidth));
        MapScrollV->setValue(TViewGeometry::ClampScroll(g.ScrollToKeep(ly, at.y()), Map.Height, ViewHeight));
    }
    ScrollX = uint16_t(MapScrollH->value());
    ScrollY = uint16_t(MapScrollV->value());
    CursorImage->move(MapCanvas->x() + g.CellToCanvas(bx, ScrollX), MapCanvas->y() + g.CellToCanvas(by, ScrollY));
    if (IsMode(BlockMode)) DrawBlockCursor();
    FitBlockCursor();
    // The whole view is drawn again at the new scale.
    if (Map.Loaded) {
        RedrawMap();
        MapCanvas->update();
        PresentMiniMap(QRect());
    }
    if (IsMouseOverMap()) {
        const QPoint p = MapCanvas->mapFromGlobal(QCursor::pos());
        CursorX = MaxMapWidth;   // the cell under the mouse is taken again
        MapCanvasMouseMove(LastShift, p.x(), p.y());
    }
}

void TMainWindow::Zoomin1Click() { SetViewScale(View().ZoomedIn()); }
void TMainWindow::Zoomout1Click() { SetViewScale(View().ZoomedOut()); }
void TMainWindow::Normalsize1Click() { SetViewScale(TViewGeometry()); }

void TMainWindow::Minimapshowstiles1Click() {
    Settings.MiniMapShowsTiles = Minimapshowstiles1->isChecked();
    Renderer.MiniMapKind = Settings.MiniMapShowsTiles ? TMiniMapKind::Tiles : TMiniMapKind::TileClasses;
    // The whole minimap is drawn in the new kind; the map view's pending changes stay as they are.
    if (!Map.Loaded) return;
    MiniMapBitmap = Renderer.RenderMiniMapPicture();
    PresentMiniMap();
}

TRenderSettings TMainWindow::CurrentRenderSettings() const {
    TRenderSettings s;
    s.ShowBackground = sbBackgroundLayer->isChecked();
    s.ShowForeground = sbForegroundLayer->isChecked();
    s.TransparentForeground = sbTransparentDraw->isChecked();
    s.ShowObjects = sbShowObjects->isChecked();
    s.ShowMarkers = sbShowMarkers->isChecked();
    s.MarkTiles = sbMarkTiles->isChecked();
    s.ShowGrid = sbShowGrid->isChecked();
    return s;
}

int TMainWindow::SelectedDoor() const { return MapPage(ActivePage()).DoorOnMap(); }

void TMainWindow::RedrawMap() {
    if (!Map.Loaded) return;
    DoorOnMapDrawn = SelectedDoor();
    Renderer.DrawMap(MapCanvas->Picture, ScrollX, ScrollY, ViewWidth, ViewHeight, 0, 0, Map.Cells,
                     DoorOnMapDrawn, CurrentRenderSettings(), true);
    UpdateCursorOverlay();   // shows what changed, overlay included
}

void TMainWindow::RedrawMiniMap() {
    if (!Map.Loaded) return;
    PresentMiniMap(Renderer.DrawMiniMap(MiniMapBitmap, Map.Cells, Map.Width, Map.Height));
}

void TMainWindow::PresentMiniMap() { PresentMiniMap(MiniMapBitmap.rect()); }

void TMainWindow::PresentMiniMap(const QRect& changed) {
    // The frame covers exactly the visible cells: right and bottom exclusive.
    QRect frame;
    if (Map.Loaded && ViewWidth > 0 && ViewHeight > 0)
        frame = QRect(MiniMapOffsetX + ScrollX, MiniMapOffsetY + ScrollY, ViewWidth, ViewHeight);
    QImage& picture = MiniMap->Picture;
    // Only the changed cells, and the old and new frame when the frame moves, are copied again
    // (a frame that stays is drawn again over the changed cells below).
    QRect area = frame == MiniMapFrameShown ? changed : changed | MiniMapFrameShown | frame;
    if (picture.size() != MiniMapBitmap.size() || picture.format() != MiniMapBitmap.format()) {
        picture = QImage(MiniMapBitmap.size(), MiniMapBitmap.format());
        area = picture.rect();
    }
    area &= picture.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memcpy(picture.scanLine(y) + 4 * area.left(), MiniMapBitmap.constScanLine(y) + 4 * area.left(),
                    size_t(area.width()) * 4);
    // The frame: a line of one pixel along the edges of `frame`, inside the picture.
    const QRect inside = frame & picture.rect();
    if (!inside.isEmpty()) {
        const QRgb green = qRgb(0, 255, 0);
        auto row = [&](int y) {
            if (y < inside.top() || y > inside.bottom()) return;
            QRgb* p = reinterpret_cast<QRgb*>(picture.scanLine(y));
            std::fill(p + inside.left(), p + inside.right() + 1, green);
        };
        auto column = [&](int x) {
            if (x < inside.left() || x > inside.right()) return;
            for (int y = inside.top(); y <= inside.bottom(); ++y) reinterpret_cast<QRgb*>(picture.scanLine(y))[x] = green;
        };
        row(frame.top());
        row(frame.bottom());
        column(frame.left());
        column(frame.right());
    }
    MiniMapFrameShown = frame;
    MiniMap->update(area);
}

void TMainWindow::MapScrollChange() {
    ScrollX = uint16_t(MapScrollH->value());
    ScrollY = uint16_t(MapScrollV->value());
    RedrawMap();
    PresentMiniMap(QRect());   // only the frame moves
    if (IsMouseOverMap()) {
        const QPoint p = MapCanvas->mapFromGlobal(QCursor::pos());
        MapCanvasMouseMove(LastShift, p.x(), p.y());
    }
}

void TMainWindow::RenderSettingChange() { RedrawMap(); }

QScrollBar* TMainWindow::WheelTarget(QPoint globalPos) const {
    // Measured from the window's outer frame.
    const QRect frame = frameGeometry();
    if (globalPos.x() - frame.left() >= MapCanvas->width() + 30) return nullptr;
    return globalPos.y() - frame.top() < MapCanvas->height() - 30 ? MapScrollV : MapScrollH;
}

bool TMainWindow::FormMouseWheelUp(QPoint globalPos) {
    QScrollBar* target = WheelTarget(globalPos);
    if (!target) return false;
    target->setValue(target->value() - 2);
    return true;
}

bool TMainWindow::FormMouseWheelDown(QPoint globalPos) {
    QScrollBar* target = WheelTarget(globalPos);
    if (!target) return false;
    target->setValue(target->value() + 2);
    return true;
}

void TMainWindow::MiniMapMouseDown(int x, int y) {
    if (!Map.Loaded) return;
    if (x < MiniMapOffsetX || x > 264 - MiniMapOffsetX) return;
    if (y < MiniMapOffsetY || y > 136 - MiniMapOffsetY) return;
    MapScrollH->setValue(x - MiniMapOffsetX - ViewWidth / 2);
    MapScrollV->setValue(y - MiniMapOffsetY - ViewHeight / 2);
}

void TMainWindow::MiniMapMouseMove(Qt::MouseButtons buttons, int x, int y) {
    if (buttons & Qt::LeftButton) MiniMapMouseDown(x, y);
}

void TMainWindow::CenterViewOn(int column, int row) {
    MapScrollH->setValue(column - ViewWidth / 2);
    MapScrollV->setValue(row - ViewHeight / 2);
}

bool TMainWindow::IsMouseOverMap() const {
    if (Selecting) return true;
    const QPoint global = QCursor::pos();
    if (!MapCanvas->isVisible()) return false;
    // QRect::contains: left and top inclusive, right and bottom exclusive.
    if (!MapCanvas->geometry().contains(ClientArea->mapFromGlobal(global))) return false;
    if (BlockPresetDialog && BlockPresetDialog->isVisible() &&
        BlockPresetDialog->frameGeometry().contains(global))
        return false;
    if (LevelPropertiesDialog && LevelPropertiesDialog->isVisible() &&
        LevelPropertiesDialog->frameGeometry().contains(global))
        return false;
    return true;
}

void TMainWindow::ImageMouseLeave(QWidget* image) {
    if (image != MapCanvas && image != CursorImage) return;
    // Leaving the map for the block cursor above it is no leave.
    if (IsMouseOverMap()) return;
    StatusBar->SetText(0, QString());
    StatusBar->SetText(1, QString());
    CursorX = MaxMapWidth;
    CursorY = MaxMapHeight;
    UpdateCursorOverlay();
}

void TMainWindow::UpdateCursorOverlay() {
    DrawCursorOverlay();
    const QRect damage = Renderer.TakeDamage();
    if (!damage.isEmpty()) MapCanvas->update(damage);
}

void TMainWindow::DrawCursorOverlay() {
    QImage& canvas = MapCanvas->Picture;
    auto restore = [&] { Renderer.RestoreOverlay(canvas); };
    if (!IsMouseOverMap()) {
        restore();
        CursorImage->hide();
        return;
    }
    auto overlay = [&](uint16_t x, uint16_t y, uint16_t w, uint16_t h, TPenStyle style, QColor c) {
        Renderer.DrawOverlay(canvas, ScrollX, ScrollY, ViewWidth, ViewHeight, x, y, w, h, style, c);
    };

    // The active page says whether it shows a box in each case and in which colour.
    const TMapPage& page = MapPage(ActivePage());
    if (Settings.DrawObjectBrush && IsMode(PixelPlace)) {
        const TOverlayMark mark = page.PlacementMark();
        if (!mark.Shown) {
            restore();
            return;
        }
        const QRect box = PlacementPosition();
        const uint16_t x = uint16_t(box.x()), y = uint16_t(box.y());
        const uint16_t w = uint16_t(box.width()), h = uint16_t(box.height());
        StatusBar->SetText(1, QString::asprintf("%d.%.2d , %d.%.2d", x / 16, x % 16, y / 16, y % 16));
        overlay(x, y, w, h, TPenStyle::Dotted, mark.Color);
    } else if (Settings.DrawObjectBrush && IsMode(TileMarker)) {
        const TOverlayMark mark = page.CellMark();
        if (mark.Shown)
            overlay(uint16_t(16 * CursorX), uint16_t(16 * CursorY), 16, 16, TPenStyle::Dotted, mark.Color);
        else
            restore();
    } else if (Selecting) {
        const int x1 = std::min(SelStartX, SelEndX), x2 = std::max(SelStartX, SelEndX);
        const int y1 = std::min(SelStartY, SelEndY), y2 = std::max(SelStartY, SelEndY);
        StatusBar->SetText(1, QString("%1 x %2").arg(x2 - x1 + 1).arg(y2 - y1 + 1));
        overlay(uint16_t(16 * x1), uint16_t(16 * y1), uint16_t((x2 - x1 + 1) * 16),
                uint16_t((y2 - y1 + 1) * 16), TPenStyle::Solid, page.SelectionColor(LastShift));
    } else if (Settings.DrawPaintBrush && IsMode(DragPaint)) {
        overlay(uint16_t(16 * CursorX), uint16_t(16 * CursorY), uint16_t(16 * tbBrushWidth->value()),
                uint16_t(16 * tbBrushHeight->value()), TPenStyle::Dotted, QColor(192, 32, 192));
    } else {
        restore();
    }
    CursorImage->setVisible(IsMode(BlockMode) && CurrentBlock->Width > 0 &&
                            CurrentBlock->Height > 0 && !Selecting);
}

void TMainWindow::MapCanvasPainted() {
    if (FirstMapPaintSeen || !Map.Loaded || !OnFirstMapPaint) return;
    FirstMapPaintSeen = true;
    OnFirstMapPaint();
}
