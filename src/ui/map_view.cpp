// The map view: its widgets, layout, scale, scrolling, the wheel, the minimap, the cursor overlay
// and the block cursor; then the map's mouse handling (the press cycle, strokes, selections).
#include "map_view.h"
#include "_engine.h"
#include <QCursor>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>
#include <cstring>

// The span of one event of the view (a mouse event, a redraw of the overlay): the active page's
// controls do not change within it, so its modes are asked once (see Modes()).
class TMapView::TEvent {
public:
    explicit TEvent(TMapView& view) : View(view) {
        if (View.EventDepth++ == 0) View.ModesPage = nullptr;   // the controls may have changed since
    }
    ~TEvent() { --View.EventDepth; }
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;

private:
    TMapView& View;
};

TMapView::TMapView(TEngine& engine, TMapViewHost& host, QWidget* mapArea, QWidget* miniMapArea)
    : Host(host), Map(engine.Map), Renderer(engine.Renderer), Settings(engine.Settings),
      Area(mapArea) {
    MapCanvas = new TImageWidget(mapArea);
    MapCanvas->setObjectName("MapCanvas");
    MapCanvas->move(4, 4);
    MapCanvas->resize(0, 0);
    MapCanvas->setMouseTracking(true);
    MapCanvas->setFocusPolicy(Qt::NoFocus);

    CursorImage = new TImageWidget(mapArea);
    CursorImage->setObjectName("CursorImage");
    CursorImage->setMouseTracking(true);
    CursorImage->hide();
    // The block cursor lies over the map but takes no mouse events: they reach the map where
    // they happen, in the map's coordinates. (A press on the cursor would otherwise keep the
    // following moves and the release for a cursor that a selection hides at once.)
    CursorImage->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto bar = [&](Qt::Orientation o, const char* name, QRect r) {
        auto* b = new QScrollBar(o, mapArea);
        b->setObjectName(name);
        b->setGeometry(r);
        b->setPageStep(4);
        b->setSingleStep(1);
        b->setRange(0, 0);
        b->hide();
        connect(b, &QScrollBar::valueChanged, this, [this] { Host.ViewGuard([this] { MapScrollChange(); }); });
        return b;
    };
    MapScrollH = bar(Qt::Horizontal, "MapScrollH", QRect(4, 4, 0, 16));
    MapScrollV = bar(Qt::Vertical, "MapScrollV", QRect(4, 4, 16, 0));

    MapCanvas->OnMouseMove = [this](QMouseEvent* e) {
        Host.ViewGuard([&] {
            const QPoint p = e->position().toPoint();
            MapCanvasMouseMove(CanvasShiftState(e), p.x(), p.y());
        });
    };
    MapCanvas->OnMouseDown = [this](QMouseEvent* e) {
        CanvasButtons |= e->button();
        Host.ViewGuard([&] {
            const QPoint p = e->position().toPoint();
            MapCanvasMouseDown(e->button(), CanvasShiftState(e), p.x(), p.y());
        });
    };
    MapCanvas->OnMouseUp = [this](QMouseEvent* e) {
        CanvasButtons &= ~Qt::MouseButtons(e->button());
        Host.ViewGuard([&] { MapCanvasMouseUp(e->button(), CanvasShiftState(e)); });
    };
    MapCanvas->OnDblClick = [this](QMouseEvent* e) {
        // The double click fills for the button that paints; another button's double click is
        // its two presses (the second follows from mouseDoubleClickEvent).
        if (e->button() != Qt::LeftButton) return;
        LastShift = CanvasShiftState(e);
        LastShift.Double = true;
        Host.ViewGuard([&] { MapCanvasDblClick(); });
    };
    MapCanvas->OnMouseLeave = [this] { Host.ViewGuard([this] { ImageMouseLeave(MapCanvas); }); };
    MapCanvas->OnPainted = [this] { MapCanvasPainted(); };

    MiniMapFrame = new QFrame(miniMapArea);
    MiniMapFrame->setObjectName("MiniMapFrame");
    MiniMapFrame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    MiniMapFrame->setLineWidth(1);
    MiniMapFrame->setGeometry(6, 6, 268, 140);
    MiniMap = new TImageWidget(miniMapArea);
    MiniMap->setObjectName("MiniMap");
    MiniMap->setGeometry(8, 8, 264, 136);
    const QColor face = MiniMap->palette().color(QPalette::Button);
    MiniMap->Picture = QImage(264, 136, QImage::Format_RGB32);
    MiniMap->Picture.fill(face);
    MiniMapBitmap = QImage(MiniMap->Picture.size(), QImage::Format_RGB32);
    MiniMapBitmap.fill(face);
    MiniMap->OnMouseDown = [this](QMouseEvent* e) {
        Host.ViewGuard([&] {
            const QPoint p = e->position().toPoint();
            MiniMapMouseDown(p.x(), p.y());
        });
    };
    MiniMap->OnMouseMove = [this](QMouseEvent* e) {
        Host.ViewGuard([&] {
            const QPoint p = e->position().toPoint();
            MiniMapMouseMove(e->buttons(), p.x(), p.y());
        });
    };
}

// The widgets stay with their parents: they no longer call the view.
TMapView::~TMapView() {
    for (TImageWidget* w : {MapCanvas, MiniMap}) {
        w->OnMouseDown = nullptr;
        w->OnMouseMove = nullptr;
        w->OnMouseUp = nullptr;
        w->OnDblClick = nullptr;
        w->OnMouseLeave = nullptr;
        w->OnPainted = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Modes

bool TMapView::IsMode(TEditorMode mode) const {
    if (mode >= TilesPage) return Host.ViewActivePage() == PageOfMode(mode);
    // During a selection made with the left button the right button drags the map, on any page.
    if (mode == RightDragScroll && Selecting && LastShift.Left()) return true;
    return Host.ViewPage().Modes(LastShift).Has(mode, Selecting);
}

const TMapModes& TMapView::Modes() {
    const TMapPage& page = Host.ViewPage();
    // Within an event the page's answer stands, unless the event made another page active or
    // brought other modifiers.
    if (EventDepth == 0 || &page != ModesPage || !(LastShift == ModesShift)) {
        ModesNow = page.Modes(LastShift);
        ModesPage = EventDepth > 0 ? &page : nullptr;
        ModesShift = LastShift;
    }
    return ModesNow;
}

bool TMapView::Holds(TEditorMode mode) {
    if (mode == RightDragScroll && Selecting && LastShift.Left()) return true;
    return Modes().Has(mode, Selecting);
}

QRect TMapView::PlacementPosition() const { return Host.ViewPage().PlacementBox(Cursor()); }

// ---------------------------------------------------------------------------------------------
// Layout and scale

const TViewGeometry& TMapView::Geometry() const { return Renderer.Geometry(); }

void TMapView::SetCanvasSize(int width, int height) {
    if (MapCanvas->Picture.size() == QSize(width, height) && MapCanvas->size() == QSize(width, height))
        return;
    MapCanvas->resize(width, height);
    MapCanvas->Picture = NewLargePicture(width, height);
    // A new picture holds nothing of the old one: the next drawing is a whole one, which covers
    // every pixel, and follows each new size while a level is loaded. Without a level the
    // picture shows the window's face.
    if (!Map.Loaded) MapCanvas->Picture.fill(MapCanvas->palette().color(QPalette::Window));
    Renderer.ResetView();
}

void TMapView::UpdateViewLayout() {
    const int levelWidth = Map.Width;
    const int levelHeight = Map.Height;
    const TViewGeometry& g = Geometry();
    const int cell = g.CellPixels();
    int vw = g.WholeCells(Area->width() - 308);
    int vh = g.WholeCells(Area->height() - 50);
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
    if (!CursorBlock || !IsMode(BlockMode)) return;
    const QSize drawn = CursorImage->Picture.size();
    if (std::min<int>(CursorBlock->Width, std::max(vw, 1)) != (drawn.width() - 1) / cell ||
        std::min<int>(CursorBlock->Height, std::max(vh, 1)) != (drawn.height() - 1) / cell ||
        (drawn.width() - 1) % cell != 0 || (drawn.height() - 1) % cell != 0)
        RedrawBlockCursor();
}

void TMapView::ShowNewLevel() {
    Renderer.ResetView();
    UpdateViewLayout();
    RedrawMiniMap();
    RedrawMap();
}

void TMapView::CloseLevel() {
    SetCanvasSize(0, 0);
    MapScrollH->hide();
    MapScrollV->hide();
    CursorImage->hide();
    MiniMapBitmap.fill(MiniMap->palette().color(QPalette::Button));
    PresentMiniMap();
}

void TMapView::SetViewScale(const TViewGeometry& g, const QPoint* anchor) {
    Settings.ViewScale = g.Percent();
    Host.ViewScaleChanged(g);
    if (g == Geometry()) return;
    const TViewGeometry old = Geometry();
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
    if (IsMode(BlockMode)) RedrawBlockCursor();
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

void TMapView::ZoomAt(bool in, QPoint at) {
    SetViewScale(in ? Geometry().ZoomedIn() : Geometry().ZoomedOut(), &at);
}

void TMapView::SetMiniMapKind(TMiniMapKind kind) {
    Renderer.MiniMapKind = kind;
    // The whole minimap is drawn in the new kind; the map view's pending changes stay as they are.
    if (!Map.Loaded) return;
    MiniMapBitmap = Renderer.RenderMiniMapPicture();
    PresentMiniMap();
}

// ---------------------------------------------------------------------------------------------
// Redraws

void TMapView::RedrawMap() {
    if (!Map.Loaded) return;
    DoorOnMapDrawn = Host.ViewPage().DoorOnMap();
    Renderer.DrawMap(MapCanvas->Picture, ScrollX, ScrollY, ViewWidth, ViewHeight, 0, 0, Map.Cells,
                     DoorOnMapDrawn, Host.ViewRenderSettings(), true);
    UpdateCursorOverlay();   // shows what changed, overlay included
}

void TMapView::FollowPageDoor() {
    if (Host.ViewPage().DoorOnMap() != DoorOnMapDrawn) RedrawMap();
}

void TMapView::RedrawMiniMap() {
    if (!Map.Loaded) return;
    PresentMiniMap(Renderer.DrawMiniMap(MiniMapBitmap, Map.Cells, Map.Width, Map.Height));
}

void TMapView::PresentMiniMap() { PresentMiniMap(MiniMapBitmap.rect()); }

void TMapView::PresentMiniMap(const QRect& changed) {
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

void TMapView::UpdateCursorOverlay() {
    const TEvent event(*this);
    DrawCursorOverlay();
    const QRect damage = Renderer.TakeDamage();
    if (!damage.isEmpty()) MapCanvas->update(damage);
}

void TMapView::DrawCursorOverlay() {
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
    const TMapPage& page = Host.ViewPage();
    if (Settings.DrawObjectBrush && Holds(PixelPlace)) {
        const TOverlayMark mark = page.PlacementMark();
        if (!mark.Shown) {
            restore();
            return;
        }
        const QRect box = page.PlacementBox(Cursor());
        const uint16_t x = uint16_t(box.x()), y = uint16_t(box.y());
        const uint16_t w = uint16_t(box.width()), h = uint16_t(box.height());
        Host.ViewStatusText(1, QString::asprintf("%d.%.2d , %d.%.2d", x / 16, x % 16, y / 16, y % 16));
        overlay(x, y, w, h, TPenStyle::Dotted, mark.Color);
    } else if (Settings.DrawObjectBrush && Holds(TileMarker)) {
        const TOverlayMark mark = page.CellMark();
        if (mark.Shown)
            overlay(uint16_t(16 * CursorX), uint16_t(16 * CursorY), 16, 16, TPenStyle::Dotted, mark.Color);
        else
            restore();
    } else if (Selecting) {
        const int x1 = std::min(SelStartX, SelEndX), x2 = std::max(SelStartX, SelEndX);
        const int y1 = std::min(SelStartY, SelEndY), y2 = std::max(SelStartY, SelEndY);
        Host.ViewStatusText(1, QString("%1 x %2").arg(x2 - x1 + 1).arg(y2 - y1 + 1));
        overlay(uint16_t(16 * x1), uint16_t(16 * y1), uint16_t((x2 - x1 + 1) * 16),
                uint16_t((y2 - y1 + 1) * 16), TPenStyle::Solid, page.SelectionColor(LastShift));
    } else if (Settings.DrawPaintBrush && Holds(DragPaint)) {
        const QSize brush = Host.ViewBrushSize();
        overlay(uint16_t(16 * CursorX), uint16_t(16 * CursorY), uint16_t(16 * brush.width()),
                uint16_t(16 * brush.height()), TPenStyle::Dotted, QColor(192, 32, 192));
    } else {
        restore();
    }
    CursorImage->setVisible(Holds(BlockMode) && CursorBlockShown() && !Selecting);
}

void TMapView::MapCanvasPainted() {
    if (FirstMapPaintSeen || !Map.Loaded || !OnFirstMapPaint) return;
    FirstMapPaintSeen = true;
    OnFirstMapPaint();
}

bool TMapView::IsMouseOverMap() const {
    if (Selecting) return true;
    if (!MapCanvas->isVisible()) return false;
    const QPoint global = QCursor::pos();
    // QRect::contains: left and top inclusive, right and bottom exclusive.
    if (!MapCanvas->geometry().contains(Area->mapFromGlobal(global))) return false;
    return !Host.ViewCovered(global);
}

void TMapView::ImageMouseLeave(QWidget* image) {
    if (image != MapCanvas && image != CursorImage) return;
    // Leaving the map for the block cursor above it is no leave.
    if (IsMouseOverMap()) return;
    Host.ViewStatusText(0, QString());
    Host.ViewStatusText(1, QString());
    CursorX = MaxMapWidth;
    CursorY = MaxMapHeight;
    UpdateCursorOverlay();
}

// ---------------------------------------------------------------------------------------------
// Scrolling, the wheel and the minimap

void TMapView::MapScrollChange() {
    ScrollX = uint16_t(MapScrollH->value());
    ScrollY = uint16_t(MapScrollV->value());
    RedrawMap();
    PresentMiniMap(QRect());   // only the frame moves
    if (IsMouseOverMap()) {
        const QPoint p = MapCanvas->mapFromGlobal(QCursor::pos());
        MapCanvasMouseMove(LastShift, p.x(), p.y());
    }
}

void TMapView::CenterViewOn(int column, int row) {
    MapScrollH->setValue(column - ViewWidth / 2);
    MapScrollV->setValue(row - ViewHeight / 2);
}

void TMapView::ScrollBy(int dx, int dy) {
    if (dx) MapScrollH->setValue(MapScrollH->value() + dx);
    if (dy) MapScrollV->setValue(MapScrollV->value() + dy);
}

QScrollBar* TMapView::WheelTarget(QPoint globalPos) const {
    // Measured from the window's outer frame.
    const QRect frame = Area->window()->frameGeometry();
    if (globalPos.x() - frame.left() >= MapCanvas->width() + 30) return nullptr;
    return globalPos.y() - frame.top() < MapCanvas->height() - 30 ? MapScrollV : MapScrollH;
}

bool TMapView::FormMouseWheelUp(QPoint globalPos) {
    QScrollBar* target = WheelTarget(globalPos);
    if (!target) return false;
    target->setValue(target->value() - 2);
    return true;
}

bool TMapView::FormMouseWheelDown(QPoint globalPos) {
    QScrollBar* target = WheelTarget(globalPos);
    if (!target) return false;
    target->setValue(target->value() + 2);
    return true;
}

bool TMapView::MapWheel(QWheelEvent* w) {
    const int dy = w->angleDelta().y();
    if (dy == 0) return false;
    const QPoint g = w->globalPosition().toPoint();
    // Outside the map's wheel region the event goes on to the control under the pointer.
    if (!WheelTarget(g)) {
        WheelRemainder = 0;
        return false;
    }
    // One handler call per notch; finer wheels add up to whole notches.
    if (WheelRemainder != 0 && (dy > 0) != (WheelRemainder > 0)) WheelRemainder = 0;
    WheelRemainder += dy;
    // With Ctrl over the map canvas the wheel zooms around the pointer.
    const bool zoom = (w->modifiers() & Qt::ControlModifier) && Map.Loaded &&
                      MapCanvas->rect().contains(MapCanvas->mapFromGlobal(g));
    while (std::abs(WheelRemainder) >= 120) {
        const bool up = WheelRemainder > 0;
        WheelRemainder += up ? -120 : 120;
        Host.ViewGuard([&] {
            if (zoom)
                ZoomAt(up, MapCanvas->mapFromGlobal(g));
            else if (up)
                FormMouseWheelUp(g);
            else
                FormMouseWheelDown(g);
        });
    }
    return true;
}

void TMapView::MiniMapMouseDown(int x, int y) {
    if (!Map.Loaded) return;
    if (x < MiniMapOffsetX || x > 264 - MiniMapOffsetX) return;
    if (y < MiniMapOffsetY || y > 136 - MiniMapOffsetY) return;
    MapScrollH->setValue(x - MiniMapOffsetX - ViewWidth / 2);
    MapScrollV->setValue(y - MiniMapOffsetY - ViewHeight / 2);
}

void TMapView::MiniMapMouseMove(Qt::MouseButtons buttons, int x, int y) {
    if (buttons & Qt::LeftButton) MiniMapMouseDown(x, y);
}

// ---------------------------------------------------------------------------------------------
// The block cursor

bool TMapView::CursorBlockShown() { return CursorBlock && CursorBlock->Width > 0 && CursorBlock->Height > 0; }

void TMapView::DrawBlockCursor(const TMapBlock& block, bool allLayers) {
    CursorBlock = &block;
    CursorAllLayers = allLayers;
    const TEvent event(*this);
    if (Holds(BlockMode)) RedrawBlockCursor();
}

void TMapView::RedrawBlockCursor() {
    if (!CursorBlock) return;
    const TMapBlock& b = *CursorBlock;
    const int w = std::min<int>(b.Width, MaxMapWidth), h = std::min<int>(b.Height, MaxMapHeight);
    // Only the block's top-left part can ever show (the cursor is cut at the view's edges), so
    // the picture holds no more than the view: a block of the largest level stays small.
    const int cols = std::min(w, std::max<int>(ViewWidth, 1));
    const int rows = std::min(h, std::max<int>(ViewHeight, 1));
    QImage& pic = CursorImage->Picture;
    const TViewGeometry& g = Geometry();
    const int cell = g.CellPixels();
    const QSize size(cell * cols + 1, cell * rows + 1);
    if (pic.size() != size) pic = QImage(size, QImage::Format_RGB32);
    pic.fill(CursorImage->palette().color(QPalette::Window));
    if (Map.Loaded && cols > 0 && rows > 0)
        Renderer.DrawMapAt(g, pic, 0, 0, uint16_t(cols), uint16_t(rows), 0, 0, b.Cells, -1,
                           BlockRenderSettings(CursorAllLayers));
    QPainter p(&pic);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(CursorAllLayers ? QColor(128, 0, 0) : QColor(192, 32, 192), 0));
    // The outline runs around the whole block: pixels 0 .. cell w on both axes.
    p.drawRect(0, 0, cell * w, cell * h);
    p.end();
    CursorImage->update();
    FitBlockCursor();
    UpdateCursorOverlay();
}

void TMapView::FitBlockCursor() {
    const int cell = Geometry().CellPixels();
    const int bw = CursorBlock ? CursorBlock->Width : 0, bh = CursorBlock ? CursorBlock->Height : 0;
    const int c = (CursorImage->x() - MapCanvas->x()) / cell;
    const int r = (CursorImage->y() - MapCanvas->y()) / cell;
    const int w = c + bw > ViewWidth ? cell * (ViewWidth - c) : cell * bw + 1;
    const int h = r + bh > ViewHeight ? cell * (ViewHeight - r) : cell * bh + 1;
    CursorImage->resize(std::max(0, w), std::max(0, h));
}

QPoint TMapView::BlockCursorCell() const {
    const int cell = Geometry().CellPixels();
    return QPoint(ScrollX + (CursorImage->x() - MapCanvas->x()) / cell,
                  ScrollY + (CursorImage->y() - MapCanvas->y()) / cell);
}

void TMapView::MoveBlockCursor(int dx, int dy) {
    if (ViewWidth == 0 || ViewHeight == 0) return;
    // The level cell under the cursor's top-left corner, moved.
    const int cell = Geometry().CellPixels();
    const QPoint at = BlockCursorCell();
    int column = at.x() + dx;
    int row = at.y() + dy;
    // The view follows a cursor that leaves it, as far as the level goes (a scroll puts the
    // cursor under the mouse; it is placed again below).
    if (column < ScrollX || column >= ScrollX + ViewWidth)
        MapScrollH->setValue(column < ScrollX ? column : column - ViewWidth + 1);
    if (row < ScrollY || row >= ScrollY + ViewHeight)
        MapScrollV->setValue(row < ScrollY ? row : row - ViewHeight + 1);
    column = std::clamp<int>(column, ScrollX, ScrollX + ViewWidth - 1);
    row = std::clamp<int>(row, ScrollY, ScrollY + ViewHeight - 1);
    CursorImage->move(MapCanvas->x() + cell * (column - ScrollX), MapCanvas->y() + cell * (row - ScrollY));
    FitBlockCursor();
}

// ---------------------------------------------------------------------------------------------
// The map's mouse handling: the press cycle, strokes and selections are the view's; what a press
// or a selection does is the active page's.

TShiftState TMapView::CanvasShiftState(const QMouseEvent* e) {
    CanvasButtons &= e->buttons();
    return {e->modifiers(), CanvasButtons, false};
}

bool TMapView::IsCellInView(int column, int row) const {
    return column >= ScrollX && column < ScrollX + ViewWidth && row >= ScrollY && row < ScrollY + ViewHeight;
}

void TMapView::StrokePressed(Qt::MouseButton button) {
    // The first button down begins a stroke; one pressed while another is held goes on with it.
    if (CanvasButtons != Qt::MouseButtons(button)) return;
    Map.EndStroke();
    if (Settings.UndoWholeStrokes) Map.BeginStroke();
}

void TMapView::StrokeReleased() {
    if (!CanvasButtons) Map.EndStroke();
}

void TMapView::MapCanvasMouseMove(const TShiftState& s, int x, int y) {
    LastShift = s;
    if (!Map.Loaded) return;
    const TEvent event(*this);
    const TViewGeometry& g = Geometry();
    // Where a stroke goes on from: the cell of the previous mouse event.
    const QPoint here(g.CanvasToCell(x, ScrollX), g.CanvasToCell(y, ScrollY));
    const QPoint strokeFrom = MouseCellValid ? MouseCell : here;
    MouseCell = here;
    MouseCellValid = true;
    // Canvas pixel -> view cell (division toward zero), level cell clamped into the level, and
    // level pixel.
    const int cell = g.CellPixels();
    const int vx = x / cell;
    const int vy = y / cell;
    int tx = std::min(ScrollX + vx, Map.Width - 1);
    int ty = std::min(ScrollY + vy, Map.Height - 1);
    tx = std::max(tx, 0);
    ty = std::max(ty, 0);
    const uint16_t px = uint16_t(x * 100 / g.Percent() + ScrollX * 16);
    const uint16_t py = uint16_t(y * 100 / g.Percent() + ScrollY * 16);

    const bool pixelPlace = Holds(PixelPlace);
    if (!pixelPlace && tx == CursorX && ty == CursorY) return;
    if (pixelPlace && px == CursorPixelX && py == CursorPixelY) return;
    PressHandled = false;
    Host.ViewStatusText(0, QString("x: %1 y: %2").arg(tx).arg(ty));

    if (s.Right() && Holds(RightDragScroll)) {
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
    if ((s.Left() || s.Right()) && Holds(DragPaint) && !Selecting)
        PaintStroke(s.Left() ? Qt::LeftButton : Qt::RightButton, s, strokeFrom);
}

// A held button paints every cell that the mouse passed since the previous event, also when the
// moves arrive far apart: each cell on the line from `from` (painted already) to the mouse cell
// gets its press, in order, each an undo step of its own (with "Undo whole strokes" all one
// step, from press to release). Cells that the view does not show are left alone. The view and
// the minimap follow once, at the end.
void TMapView::PaintStroke(Qt::MouseButton button, const TShiftState& s, QPoint from) {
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
        if (Selecting || !Holds(DragPaint)) break;
        PressHandled = false;
        acted = MapCanvasPress(button, s, c.x(), c.y()) || acted;
    }
    if (!acted) return;
    RedrawMiniMap();
    RedrawMap();
}

// A press of `button` on level cell (tx, ty), up to the closing step: false when the handler
// stops before it (the press did nothing, started a selection, or was the middle button's).
bool TMapView::MapCanvasPress(Qt::MouseButton button, const TShiftState& s, int tx, int ty) {
    // A second press of the same button on the same tile does nothing.
    if (PressHandled && PressButton == button) return false;
    PressHandled = true;
    PressButton = button;

    if (Holds(AreaSelect)) {
        Selecting = true;
        SelStartX = SelEndX = uint16_t(tx);
        SelStartY = SelEndY = uint16_t(ty);
        UpdateCursorOverlay();
        return false;
    }
    TMapPage& page = Host.ViewPage();
    const TMapPress press{tx, ty, s, Cursor()};
    switch (button) {
    case Qt::MiddleButton:
        if (Map.Inside(tx, ty)) page.MapMiddleDown(press);
        return false;
    case Qt::LeftButton: {
        // In block mode the block goes where the block cursor lies, which the keypad may have
        // moved off the mouse: then the next press on this cell places it again.
        const bool elsewhere = Holds(BlockMode) && BlockCursorCell() != QPoint(tx, ty);
        const bool closes = page.MapLeftDown(press);
        if (elsewhere) PressHandled = false;
        return closes;
    }
    case Qt::RightButton: return page.MapRightDown(press);
    default: return false;
    }
}

// The closing step of an edit: statistics and side lists (when asked), the minimap, the map.
void TMapView::CloseEdit(bool stats) {
    if (stats) {
        Map.UpdateStats();
        Host.ViewRefreshSideLists();
    }
    RedrawMiniMap();
    RedrawMap();
}

void TMapView::MapCanvasMouseDown(Qt::MouseButton button, const TShiftState& s, int x, int y) {
    StrokePressed(button);
    LastShift = s;
    if (!Map.Loaded) return;
    const TEvent event(*this);
    if (button == Qt::RightButton && Holds(RightDragScroll)) return;   // the right button drags
    const TViewGeometry& g = Geometry();
    const int tx = ScrollX + x / g.CellPixels();
    const int ty = ScrollY + y / g.CellPixels();
    MouseCell = QPoint(g.CanvasToCell(x, ScrollX), g.CanvasToCell(y, ScrollY));
    MouseCellValid = true;
    if (!MapCanvasPress(button, s, tx, ty)) return;
    // Under DragPaint the statistics wait for the release.
    CloseEdit(!Holds(DragPaint));
}

void TMapView::MapCanvasMouseUp(Qt::MouseButton button, const TShiftState& s) {
    StrokeReleased();
    LastShift = s;
    if (!Map.Loaded) return;
    const TEvent event(*this);
    // Releasing the right button after dragging the map leaves a selection running.
    if (button == Qt::RightButton && Holds(RightDragScroll)) return;
    if (!Selecting) {
        if (Holds(DragPaint)) {
            Map.UpdateStats();
            Host.ViewRefreshSideLists();
        }
        return;
    }
    Selecting = false;
    Host.ViewStatusText(1, QString());
    const int x1 = std::min(SelStartX, SelEndX), x2 = std::max(SelStartX, SelEndX);
    const int y1 = std::min(SelStartY, SelEndY), y2 = std::max(SelStartY, SelEndY);

    if (!Host.ViewPage().MapSelectionDone({x1, y1, x2, y2, button, s})) return;
    Map.UpdateStats();
    RedrawMiniMap();
    RedrawMap();
}

void TMapView::MapCanvasDblClick() {
    if (!Map.Loaded) return;
    const TEvent event(*this);
    if (!Holds(DragPaint) || !Host.ViewPage().MapDoubleClick(Cursor())) return;
    Map.UpdateStats();
    RedrawMiniMap();
    RedrawMap();
    Host.ViewRefreshSideLists();
}
