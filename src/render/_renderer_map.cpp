// The renderer's tile grids (DrawMap): tiles at any of the view's scales, tile-class marks, the
// grid, and the marks of the level's items, one row of MarkerKinds per kind of item.
#include "_renderer.h"
#include "_renderer_parts.h"
#include <QFontMetrics>
#include <QPainter>
#include <QStaticText>
#include <array>
#include <bit>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>

using namespace RendererParts;

namespace {

// Room beyond an item's outline where its labels may still show.
constexpr int LabelReach = 96;

// Copies the rectangle (sx, sy, w, h) of the canvas to (dx, dy) as if through a temporary:
// source and destination may overlap. Parts outside the canvas are left out.
void CopyWithin(const TPixels& px, int sx, int sy, int w, int h, int dx, int dy) {
    // Clip so that both the source and the destination lie inside the canvas.
    int shiftX = dx - sx, shiftY = dy - sy;
    int x0 = std::max({sx, 0, -shiftX});
    int x1 = std::min({sx + w, px.Width, px.Width - shiftX});
    int y0 = std::max({sy, 0, -shiftY});
    int y1 = std::min({sy + h, px.Height, px.Height - shiftY});
    if (x0 >= x1 || y0 >= y1) return;
    size_t bytes = size_t(x1 - x0) * 4;
    if (shiftY > 0) {
        for (int y = y1 - 1; y >= y0; --y)
            std::memmove(px.Row(y + shiftY) + x0 + shiftX, px.Row(y) + x0, bytes);
    } else {
        for (int y = y0; y < y1; ++y)
            std::memmove(px.Row(y + shiftY) + x0 + shiftX, px.Row(y) + x0, bytes);
    }
}


// A painter on the canvas that begins only when something is drawn: an incremental redraw
// whose area no line or label reaches never pays for a painter.
class TLazyPainter {
public:
    TLazyPainter(QImage& canvas, const QRect& clip, bool clipped) : Canvas(canvas), Clip(clip), Clipped(clipped) {}
    QPainter& operator()() {
        if (!Painter) {
            Painter.emplace(&Canvas);
            Painter->setRenderHint(QPainter::Antialiasing, false);
            Painter->setRenderHint(QPainter::TextAntialiasing, false);
            Painter->setBrush(Qt::NoBrush);
            if (Clipped) Painter->setClipRect(Clip);
            if (HasFont) Painter->setFont(Font);
            Painter->setPen(Pen);
        }
        return *Painter;
    }
    void setPen(const QPen& pen) {
        Pen = pen;
        if (Painter) Painter->setPen(pen);
    }
    void setFont(const QFont& font) {
        Font = font;
        HasFont = true;
        if (Painter) Painter->setFont(font);
    }
    void drawLine(int x1, int y1, int x2, int y2) { (*this)().drawLine(x1, y1, x2, y2); }

private:
    QImage& Canvas;
    QRect Clip;
    bool Clipped;
    std::optional<QPainter> Painter;
    QPen Pen;
    QFont Font;
    bool HasFont = false;
};

// A label's text laid out once and kept (labels are few and drawn again on every edit near them),
// with the width its glyphs can cover.
struct TLaidOutLabel {
    QStaticText Text;
    int Width = 0;
};
// A label is its prefix (one of the marks' own texts) followed by its index (none when below 0):
// the pair finds it without its text being made again.
struct TLabelKey {
    const char* Prefix;
    int Index;
    bool operator==(const TLabelKey&) const = default;
};
struct TLabelKeyHash {
    size_t operator()(const TLabelKey& k) const {
        return std::hash<const void*>{}(k.Prefix) ^ (std::hash<int>{}(k.Index) * 0x9E3779B97F4A7C15ull);
    }
};
const TLaidOutLabel& LaidOutLabel(const char* prefix, int index, const QFontMetrics& metrics) {
    // One store per thread: pictures may be drawn on several.
    thread_local std::unordered_map<TLabelKey, TLaidOutLabel, TLabelKeyHash> laidOut;
    const TLabelKey key{prefix, index};
    auto it = laidOut.find(key);
    if (it == laidOut.end()) {
        if (laidOut.size() >= 4096) laidOut.clear();
        const QString text = QLatin1String(prefix) + (index >= 0 ? QString::number(index) : QString());
        TLaidOutLabel laid{QStaticText(text), metrics.horizontalAdvance(text)};
        laid.Text.setTextFormat(Qt::PlainText);
        laid.Text.setPerformanceHint(QStaticText::AggressiveCaching);
        it = laidOut.emplace(key, std::move(laid)).first;
    }
    return it->second;
}

// Outline with a 1-pixel pen of the rectangle from (l, t) to (r, b), right and bottom exclusive:
// the pixels l .. r - 1 and t .. b - 1 form the frame.
void Frame1(TLazyPainter& p, int l, int t, int r, int b) {
    if (r <= l || b <= t) return;
    p().drawRect(QRect(l, t, r - l - 1, b - t - 1));
}

// Outline with a wide pen centred on the rectangle's edges from (l, t) to (r, b).
void FrameWide(TLazyPainter& p, int l, int t, int r, int b) {
    p.drawLine(l, t, r, t);
    p.drawLine(r, t, r, b);
    p.drawLine(r, b, l, b);
    p.drawLine(l, b, l, t);
}

// The pixels that the painter's pen gives the tile-class X of a cell and the grid lines at one
// cell size, found once by drawing them: the map then fills exactly those pixels without a
// painter. The pen is 2 pixels wide from 16 pixels per cell up, 1 pixel below.
struct TLineShapes {
    int Cell = 0;
    uint64_t Mark[64] = {};   // per row of a cell: bit k = pixel k of the X
    QRect Vertical;           // a vertical line from (0, 0) of length 0 ...
    QRect Horizontal;         // ... and a horizontal one; grow them by the line's length
};

int LinePen(int cell) { return cell >= 16 ? 2 : 1; }

TLineShapes MakeLineShapes(int cell) {
    TLineShapes s;
    s.Cell = cell;
    const int pen = LinePen(cell);
    auto covered = [&](const std::function<void(QPainter&)>& draw, int size) {
        QImage img(size, size, QImage::Format_ARGB32);
        img.fill(0);
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(MakePen(qRgb(0, 0, 0), pen));
            draw(p);
        }
        return img;
    };
    const QImage x = covered(
        [&](QPainter& p) {
            p.setClipRect(QRect(0, 0, cell, cell));
            p.drawLine(0, 0, cell - 1, cell - 1);
            p.drawLine(cell - 1, 0, 0, cell - 1);
        },
        cell);
    for (int y = 0; y < cell; ++y)
        for (int k = 0; k < cell; ++k)
            if (qAlpha(x.pixel(k, y))) s.Mark[y] |= uint64_t(1) << k;
    auto bounds = [](const QImage& img) {
        QRect r;
        for (int y = 0; y < img.height(); ++y)
            for (int k = 0; k < img.width(); ++k)
                if (qAlpha(img.pixel(k, y))) r |= QRect(k, y, 1, 1);
        return r;
    };
    const QRect v = bounds(covered([](QPainter& p) { p.drawLine(8, 8, 8, 48); }, 64));
    const QRect h = bounds(covered([](QPainter& p) { p.drawLine(8, 8, 48, 8); }, 64));
    s.Vertical = QRect(v.x() - 8, v.y() - 8, v.width(), v.height() - 40);
    s.Horizontal = QRect(h.x() - 8, h.y() - 8, h.width() - 40, h.height());
    return s;
}

// The shapes for one of the view's cell sizes (the zoom of two's for another size), each made when
// it is first asked for.
const TLineShapes& LineShapes(int cell) {
    constexpr size_t scales = TViewGeometry::Scales.size();
    static std::array<TLineShapes, scales> all;
    static std::array<std::once_flag, scales> made;
    size_t i = 0;
    while (i < scales && TViewGeometry::CellLevelPixels * TViewGeometry::Scales[i] / 100 != cell) ++i;
    if (i == scales) i = size_t(std::find(TViewGeometry::Scales.begin(), TViewGeometry::Scales.end(),
                                          TViewGeometry::DefaultPercent) - TViewGeometry::Scales.begin());
    std::call_once(made[i], [&] { all[i] = MakeLineShapes(TViewGeometry::CellLevelPixels * TViewGeometry::Scales[i] / 100); });
    return all[i];
}

// The X of a tile-class mark in the cell at (left, top), clipped to the canvas.
void DrawMark(const TPixels& px, const TLineShapes& shapes, int left, int top, uint32_t color) {
    const int cell = shapes.Cell;
    const int y0 = std::max(top, 0), y1 = std::min(top + cell, px.Height);
    for (int y = y0; y < y1; ++y) {
        uint64_t bits = shapes.Mark[y - top];
        if (left < 0) bits &= left <= -64 ? 0 : ~uint64_t(0) << -left;
        const int room = px.Width - left;
        if (room < 64) bits &= room <= 0 ? 0 : (uint64_t(1) << room) - 1;
        uint32_t* row = px.Row(y) + left;
        for (; bits; bits &= bits - 1) row[std::countr_zero(bits)] = color;
    }
}



// Draws one tile of the cache at (left, top), clipped to the canvas. With `masked` the pixels
// that the mask makes transparent leave the canvas unchanged.
void BlitTile(const TPixels& px, const uint32_t* tile, const uint32_t* rowMask, uint8_t opacity,
              int left, int top, bool masked) {
    if (masked && opacity == 0) return;
    const int x0 = std::max(left, 0), x1 = std::min(left + CellPixels, px.Width);
    const int y0 = std::max(top, 0), y1 = std::min(top + CellPixels, px.Height);
    if (x0 >= x1 || y0 >= y1) return;
    const int skip = x0 - left;
    const size_t bytes = size_t(x1 - x0) * 4;
    if (!masked || opacity == 2) {
        for (int y = y0; y < y1; ++y)
            std::memcpy(px.Row(y) + x0, tile + (y - top) * CellPixels + skip, bytes);
        return;
    }
    // Bits of the row mask for the visible pixels only.
    uint32_t visible = 0xffffffffu;
    if (x1 - left < 32) visible &= (1u << (x1 - left)) - 1;
    visible &= ~((skip >= 32) ? 0xffffffffu : ((1u << skip) - 1));
    for (int y = y0; y < y1; ++y) {
        const int row = y - top;
        const uint32_t m = rowMask[row >> 1];
        const uint32_t* s = tile + row * CellPixels + skip;
        uint32_t* d = px.Row(y) + x0;
        if ((m & visible) == visible) {
            std::memcpy(d, s, bytes);
        } else if (m & visible) {
            for (uint32_t bits = (m & visible) >> skip; bits; bits &= bits - 1) {
                const int k = std::countr_zero(bits);
                d[k] = s[k];
            }
        }
    }
}

// A whole tile of Cell x Cell pixels that lies inside the canvas, copied with rows of a size the
// compiler knows: at small scales the tiles are many and tiny.
template <int Cell>
void BlitWholeTile(const TPixels& px, const uint32_t* tile, const uint64_t* rowMask, int left,
                   int top, bool everyPixel) {
    uint32_t* d = px.Row(top) + left;
    for (int row = 0; row < Cell; ++row, d += px.Stride, tile += Cell) {
        const uint64_t m = everyPixel ? ~uint64_t(0) : rowMask[row];
        constexpr uint64_t all = Cell >= 64 ? ~uint64_t(0) : (uint64_t(1) << Cell) - 1;
        if ((m & all) == all) {
            std::memcpy(d, tile, sizeof(uint32_t) * Cell);
        } else {
            for (uint64_t bits = m & all; bits; bits &= bits - 1) {
                const int k = std::countr_zero(bits);
                d[k] = tile[k];
            }
        }
    }
}

// Draws one tile of a scaled cache (cell x cell pixels, one mask word per row) at (left, top),
// clipped to the canvas, as BlitTile does.
void BlitScaledTile(const TPixels& px, const uint32_t* tile, const uint64_t* rowMask,
                    uint8_t opacity, int cell, int left, int top, bool masked) {
    if (masked && opacity == 0) return;
    if (left >= 0 && top >= 0 && left + cell <= px.Width && top + cell <= px.Height) {
        const bool every = !masked || opacity == 2;
        switch (cell) {
        case 4: return BlitWholeTile<4>(px, tile, rowMask, left, top, every);
        case 8: return BlitWholeTile<8>(px, tile, rowMask, left, top, every);
        case 16: return BlitWholeTile<16>(px, tile, rowMask, left, top, every);
        case 48: return BlitWholeTile<48>(px, tile, rowMask, left, top, every);
        case 64: return BlitWholeTile<64>(px, tile, rowMask, left, top, every);
        default: break;
        }
    }
    const int x0 = std::max(left, 0), x1 = std::min(left + cell, px.Width);
    const int y0 = std::max(top, 0), y1 = std::min(top + cell, px.Height);
    if (x0 >= x1 || y0 >= y1) return;
    const int skip = x0 - left;
    const size_t bytes = size_t(x1 - x0) * 4;
    if (!masked || opacity == 2) {
        for (int y = y0; y < y1; ++y)
            std::memcpy(px.Row(y) + x0, tile + (y - top) * cell + skip, bytes);
        return;
    }
    const int shown = x1 - left;   // pixels skip .. shown - 1 of a row are on the canvas
    uint64_t visible = shown >= 64 ? ~uint64_t(0) : (uint64_t(1) << shown) - 1;
    visible &= ~uint64_t(0) << skip;
    for (int y = y0; y < y1; ++y) {
        const int row = y - top;
        const uint64_t m = rowMask[row] & visible;
        if (!m) continue;
        const uint32_t* s = tile + row * cell;
        uint32_t* d = px.Row(y) + left;
        if (m == visible) {
            std::memcpy(d + skip, s + skip, bytes);
        } else {
            for (uint64_t bits = m; bits; bits &= bits - 1) {
                const int k = std::countr_zero(bits);
                d[k] = s[k];
            }
        }
    }
}


// ---------------------------------------------------------------------------------------------
// The items' marks

// What the marks of the level's items are drawn with: the painter (clipped to the area drawn
// anew), where level cells and level pixels lie on the canvas, and the labels' font.
struct TMarks {
    TMarks(TLazyPainter& painter, const TMap& map, const TViewGeometry& g, uint16_t scrollX, uint16_t scrollY,
           uint16_t cols, uint16_t rows, const QRect& area, int selectedDoor)
        : P(painter), Map(map), Block(map.Block), G(g), ScrollX(scrollX), ScrollY(scrollY),
          Cell(g.CellPixels()), ViewW(Cell * cols), ViewH(Cell * rows), Area(area),
          SelectedDoor(selectedDoor), Labels(HaveGuiApplication() && Cell >= 8),
          PenWidth(Cell >= 8 ? 2 : 1) {
        if (Labels) {
            static const QFont font = TRenderer::LabelFont();
            static const QFontMetrics metrics(font);
            P.setFont(font);
            LabelHeight = metrics.height();
            Metrics = &metrics;
        }
    }

    TLazyPainter& P;
    const TMap& Map;
    const TLevelBlock& Block;
    const TViewGeometry& G;
    const uint16_t ScrollX, ScrollY;
    const int Cell;            // canvas pixels per cell
    const int ViewW, ViewH;    // the view's size in canvas pixels
    const QRect Area;          // the canvas pixels drawn anew
    const int SelectedDoor;
    // Labels keep their size at every scale; on cells of 4 pixels they would hide the level.
    const bool Labels;
    const int PenWidth;        // of the markers' lines
    int LabelHeight = 0;
    const QFontMetrics* Metrics = nullptr;
    struct TPenWanted {
        QRgb Color = 0;
        int Width = 0;
        bool operator==(const TPenWanted&) const = default;
    };
    TPenWanted WantPen, PainterPen;
    void UsePen() {
        if (WantPen == PainterPen) return;
        PainterPen = WantPen;
        P.setPen(MakePen(WantPen.Color, WantPen.Width));
    }

    // Canvas x of level column c's left edge and y of row r's top edge; of level pixels.
    int ColX(int c) const { return Cell * (c - int(ScrollX)); }
    int RowY(int r) const { return Cell * (r - int(ScrollY)); }
    int PixX(int x) const { return G.LevelToCanvas(x, ScrollX); }
    int PixY(int y) const { return G.LevelToCanvas(y, ScrollY); }
    // An offset inside an item, as at the zoom of two, scaled with the cell.
    int In(int v) const { return v * Cell / CellPixels; }
    // Whether the pixels from (l, t) to (r, b), both included, meet the area drawn. Every mark is
    // drawn only where it meets it: the pixels beyond it keep the marks drawn before.
    bool Meets(int l, int t, int r, int b) const {
        return l <= Area.right() && Area.left() <= r && t <= Area.bottom() && Area.top() <= b;
    }
    // The pen of the markers' lines, or of the objects' boxes (1 pixel wide), in `color`: the
    // painter takes it when something is drawn with it (most items lie outside a small redraw).
    void Pen(QRgb color) { WantPen = {color, PenWidth}; }
    void ThinPen(QRgb color) { WantPen = {color, 1}; }
    void Line(int x1, int y1, int x2, int y2) {
        UsePen();
        P.drawLine(x1, y1, x2, y2);
    }
    // The outline from (l, t) to (r, b) with the markers' pen centred on its edges; with the
    // 1-pixel pen, pixels l .. r - 1 and t .. b - 1.
    void Frame(int l, int t, int r, int b) {
        if (!Meets(std::min(l, r) - 2, std::min(t, b) - 2, std::max(l, r) + 2, std::max(t, b) + 2)) return;
        UsePen();
        FrameWide(P, l, t, r, b);
    }
    void Box(int l, int t, int r, int b) {
        if (!Meets(l, t, r - 1, b - 1)) return;
        UsePen();
        Frame1(P, l, t, r, b);
    }
    // A label with its top left at (x, y): its text is `prefix` followed by `index` (none when
    // below 0), made and laid out only when the widest label could meet the area, and drawn
    // when its own glyphs can: a one-cell edit among many items (small scales) draws few texts.
    void Label(int x, int y, const char* prefix, int index = -1) {
        if (!Labels || !Meets(x - 1, y - 1, x + LabelReach, y + LabelHeight)) return;
        const TLaidOutLabel& laid = LaidOutLabel(prefix, index, *Metrics);
        if (!Meets(x - 3, y - 1, x + laid.Width + 3, y + LabelHeight)) return;
        UsePen();
        P().drawStaticText(QPoint(x, y), laid.Text);
    }
    // The outline of the cells from (left, top) to (right, bottom), both included, and its label
    // at (lx, ly) inside it (as at the zoom of two).
    void Cells(int left, int top, int right, int bottom, const char* prefix, int index, int lx = 4, int ly = 4) {
        const int l = ColX(left), t = RowY(top), r = ColX(right) + Cell, b = RowY(bottom) + Cell;
        Frame(l, t, r, b);
        Label(l + In(lx), t + In(ly), prefix, index);
    }
};

// The level's scrolling borders, red lines across the view.
void MarkBorders(TMarks& m) {
    const TLevelBlock& b = m.Block;
    m.Pen(qRgb(255, 0, 0));
    // A line of the 2-pixel pen covers at most one pixel on either side of its axis.
    for (int x : {m.ColX(b.BorderLeft), m.ColX(b.BorderRight)})
        if (QRect(x - 2, -2, 5, m.ViewH + 5).intersects(m.Area)) m.Line(x, 0, x, m.ViewH);
    for (int y : {m.RowY(b.BorderTop), m.RowY(b.BorderBottom)})
        if (QRect(-2, y - 2, m.ViewW + 5, 5).intersects(m.Area)) m.Line(0, y, m.ViewW, y);
}

// Each door's entrance and its destination; the shown door's own scrolling borders in yellow.
void MarkDoors(TMarks& m) {
    const int doors = std::min<int>(m.Block.DoorCount, MaxDoors);
    for (int i = 0; i < doors; ++i) {
        const TDoor& d = m.Block.Doors[i];
        m.Pen(qRgb(128, 64, 192));
        m.Cells(d.EntranceLeft, d.EntranceTop, d.EntranceRight, d.EntranceBottom, "Door ", i);
        m.Label(m.PixX(d.DestX), m.PixY(d.DestY), "Dest ", i);
        if (i != m.SelectedDoor) continue;
        m.Pen(qRgb(255, 255, 0));
        const int bl = m.ColX(d.BorderLeft), br = m.ColX(d.BorderRight);
        const int bt = m.RowY(d.BorderTop), bb = m.RowY(d.BorderBottom);
        m.Line(bl, bt, bl, bb);
        m.Line(br, bt, br, bb);
        m.Line(bl, bt, br, bt);
        m.Line(bl, bb, br, bb);
    }
}

// Each switch's cell; the area that a switch of kind 4 ("Remove fg.tiles") clears.
void MarkSwitches(TMarks& m) {
    const int switches = std::min<int>(m.Block.SwitchCount, MaxSwitches);
    for (int i = 0; i < switches; ++i) {
        const TSwitch& s = m.Block.Switches[i];
        m.Pen(qRgb(255, 255, 0));
        m.Cells(s.X, s.Y, s.X, s.Y, "Sw ", i, 2, 4);
        if (s.Kind != 4) continue;
        // The area's outline from its corner cell, AreaWidth x AreaHeight cells.
        const int al = m.ColX(s.Var1), at = m.RowY(s.Var2);
        const int ar = al + m.Cell * s.AreaWidth, ab = at + m.Cell * s.AreaHeight;
        m.Pen(qRgb(255, 64, 64));
        m.Frame(al, at, ar, ab);
        m.Label(al + m.In(4), at + m.In(4), "Rw ", i);
    }
}

// Each lock's cell.
void MarkLocks(TMarks& m) {
    const int locks = std::min<int>(m.Block.LockCount, MaxLocks);
    m.Pen(qRgb(0, 160, 64));
    for (int i = 0; i < locks; ++i) {
        const TLock& k = m.Block.Locks[i];
        m.Cells(k.X, k.Y, k.X, k.Y, "Lk ", i);
    }
}

// Each transformation block's area: the blocks that the level model indexed; a damaged count in
// the level block never makes the renderer read beyond the block data.
void MarkTransBlocks(TMarks& m) {
    const int blocks = std::clamp<int>(m.Map.TransBlockIndexed, 0, MaxTransBlocks);
    m.Pen(qRgb(64, 192, 255));
    for (int i = 0; i < blocks; ++i) {
        const int at = m.Map.TransBlocks[i];
        if (at < 0 || at + int(sizeof(TTransBlock)) > TransBlockCapacity) continue;
        const TTransBlock& h = m.Map.TransBlock(i);
        const int l = m.ColX(h.X), t = m.RowY(h.Y);
        const int r = l + m.Cell * h.Width, b = t + m.Cell * h.Height;
        m.Frame(l, t, r, b);
        m.Label(l + m.In(4), t + m.In(4), "B ", i);
    }
}

// Each object's box, the size of its type's sprite, with its slot number; "Start" for the player.
void MarkObjects(TMarks& m) {
    m.ThinPen(qRgb(255, 0, 0));
    for (int slot = 0; slot < MaxObjects; ++slot) {
        const TMapObject& o = m.Block.Objects[slot];
        if (o.ObjType == FreeSlot) continue;
        // An object type beyond the sprite table gets a box of one tile.
        int lastX = 15, lastY = 15;
        if (o.ObjType < MaxSprites) {
            lastX = m.Block.Sprites[o.ObjType].LastX;
            lastY = m.Block.Sprites[o.ObjType].LastY;
        }
        const int l = m.PixX(o.X), t = m.PixY(o.Y);
        // At least 2 pixels wide and high, so that small scales still show a box.
        const int r = std::max(m.PixX(o.X + lastX + 1), l + 2);
        const int b = std::max(m.PixY(o.Y + lastY + 1), t + 2);
        m.Box(l, t, r, b);
        m.Label(l + m.In(4), t + m.In(4), "", slot);
        if (o.ObjType == 0) m.Label(l + m.In(8), t + std::max(m.In(26), m.In(4) + 12), "Start");
    }
}

// The kinds of item that the map marks, in the order they are drawn: one row each, whose
// function draws the marks of all items of its kind. The markers (the render setting "Show
// markers") come first, the objects' boxes ("Show objects") last.
struct TMarkerKind {
    bool Objects;   // shown with the objects; else with the markers
    void (*Draw)(TMarks&);
};
constexpr TMarkerKind MarkerKinds[] = {
    {false, MarkBorders},
    {false, MarkDoors},
    {false, MarkSwitches},
    {false, MarkLocks},
    {false, MarkTransBlocks},
    {true, MarkObjects},
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The map

void TRenderer::DrawMap(QImage& canvas, uint16_t scrollX, uint16_t scrollY, uint16_t cols,
                        uint16_t rows, int offsetX, int offsetY, const TMapCell* grid,
                        int selectedDoor, const TRenderSettings& settings, bool incremental) {
    DrawMapWith(ViewGeometry, canvas, scrollX, scrollY, cols, rows, offsetX, offsetY, grid,
                selectedDoor, settings, incremental);
}

void TRenderer::DrawMapAt(const TViewGeometry& geometry, QImage& canvas, uint16_t scrollX,
                          uint16_t scrollY, uint16_t cols, uint16_t rows, int offsetX, int offsetY,
                          const TMapCell* grid, int selectedDoor, const TRenderSettings& settings) {
    DrawMapWith(geometry, canvas, scrollX, scrollY, cols, rows, offsetX, offsetY, grid,
                selectedDoor, settings, false);
}

void TRenderer::DrawMapWith(const TViewGeometry& g, QImage& canvas, uint16_t scrollX,
                            uint16_t scrollY, uint16_t cols, uint16_t rows, int offsetX,
                            int offsetY, const TMapCell* grid, int selectedDoor,
                            const TRenderSettings& settings, bool incremental) {
    if (!Map.Loaded) return;
    const int cellPx = g.CellPixels();
    Ensure32Bit(canvas);

    int c0 = 0, c1 = cols - 1, r0 = 0, r1 = rows - 1;
    bool partial = false;    // only part of the view gets new tiles
    bool shifted = false;    // the view's pixels moved: all of them are to be shown again
    if (incremental) {
        RestoreOverlay(canvas);
        if (scrollX == LastScrollX && scrollY == LastScrollY) {
            if (DirtyValid) {
                c0 = std::min(std::max(DirtyRect[0] - int(scrollX), 0), int(cols));
                c1 = std::min(std::max(DirtyRect[2] - int(scrollX), -1), cols - 1);
                r0 = std::min(std::max(DirtyRect[1] - int(scrollY), 0), int(rows));
                r1 = std::min(std::max(DirtyRect[3] - int(scrollY), -1), rows - 1);
                if (c0 > c1 || r0 > r1) {
                    DirtyValid = false;
                    return;
                }
                partial = true;
            } else if (SkipNextDraw) {
                SkipNextDraw = false;
                return;
            }
        } else if (!DirtyValid && ((scrollX != LastScrollX) != (scrollY != LastScrollY))) {
            TPixels px(canvas);
            if (scrollX != LastScrollX) {
                const int d = std::abs(int(scrollX) - int(LastScrollX));
                if (d < cols) {
                    if (scrollX < LastScrollX) {
                        CopyWithin(px, 0, 0, cellPx * (cols - d), cellPx * rows,
                                   cellPx * d, 0);
                        c0 = 0;
                        c1 = d - 1;
                    } else {
                        CopyWithin(px, cellPx * d, 0, cellPx * (cols - d),
                                   cellPx * rows, 0, 0);
                        c0 = cols - d;
                        c1 = cols - 1;
                    }
                    partial = shifted = true;
                }
            } else {
                const int d = std::abs(int(scrollY) - int(LastScrollY));
                if (d < rows) {
                    if (scrollY < LastScrollY) {
                        CopyWithin(px, 0, 0, cellPx * cols, cellPx * (rows - d), 0,
                                   cellPx * d);
                        r0 = 0;
                        r1 = d - 1;
                    } else {
                        CopyWithin(px, 0, cellPx * d, cellPx * cols,
                                   cellPx * (rows - d), 0, 0);
                        r0 = rows - d;
                        r1 = rows - 1;
                    }
                    partial = shifted = true;
                }
            }
        }
        LastScrollX = scrollX;
        LastScrollY = scrollY;
        DirtyValid = false;
        SkipNextDraw = false;
    }
    if (canvas.isNull()) return;

    const TLevelBlock& block = Map.Block;
    auto cellAt = [&](int i, int j) -> TMapCell {
        const int x = scrollX + i, y = scrollY + j;
        if (!grid || x >= MaxMapWidth || y >= MaxMapHeight) return 0;
        return grid[CellIndex(x, y)];
    };

    // 4. Tiles, row by row.
    {
        const TTileCache& tiles = (settings.ShowBackground || settings.ShowForeground)
                                      ? Tiles()
                                      : Cache;
        TPixels px(canvas);
        const TLineShapes& shapes = LineShapes(cellPx);
        // Another scale than the zoom of two draws from its own copy of the tiles.
        const bool scaled = cellPx != CellPixels;
        if (scaled && (settings.ShowBackground || settings.ShowForeground)) ScaledTiles(cellPx);
        const size_t area = size_t(cellPx) * size_t(cellPx);
        auto blit = [&](int t, int left, int top, bool masked) {
            NeedTile(t);
            if (scaled) {
                if (masked && tiles.Opacity[size_t(t)] == 0) return;
                const int at = ScaledTile(t);
                BlitScaledTile(px, &Scaled.Pixels[size_t(at) * area],
                               &Scaled.RowMask[size_t(at) * size_t(cellPx)],
                               tiles.Opacity[size_t(t)], cellPx, left, top, masked);
            } else
                BlitTile(px, &tiles.Pixels[size_t(t) * 1024], &tiles.RowMask[size_t(t) * 16],
                         tiles.Opacity[size_t(t)], left, top, masked);
        };
        for (int j = r0; j <= r1; ++j) {
            for (int i = c0; i <= c1; ++i) {
                const TMapCell cell = cellAt(i, j);
                const int left = offsetX + cellPx * i, top = offsetY + cellPx * j;
                if (settings.ShowBackground) {
                    blit(std::min<int>(CellBackground(cell), tiles.Count), left, top, false);
                } else {
                    FillRect(px, left, top, cellPx, cellPx, HiddenBackgroundColor);
                }
                if (settings.ShowForeground && CellForeground(cell) != 0) {
                    blit(std::min<int>(CellForeground(cell), tiles.Count), left, top,
                         settings.TransparentForeground);
                }
                if (settings.MarkTiles) {
                    // The X stays inside its own cell (marks do not follow the offsets).
                    const QRgb mark = TileMarkColor(block, cell);
                    if (mark) DrawMark(px, shapes, cellPx * i, cellPx * j, mark | 0xff000000u);
                }
            }
        }
    }

    QRect area = canvas.rect();
    if (partial)
        area &= QRect(offsetX + cellPx * c0, offsetY + cellPx * r0,
                      cellPx * (c1 - c0 + 1), cellPx * (r1 - r0 + 1));
    if (incremental) Damage |= shifted ? canvas.rect() : area;

    // 6. Grid on every second cell boundary counted from the level's edges.
    if (settings.ShowGrid && !area.isEmpty()) {
        const TLineShapes& shapes = LineShapes(cellPx);
        TPixels px(canvas);
        const uint32_t grey = 0xff808080u;
        auto fill = [&](QRect r) {
            r &= area;
            if (!r.isEmpty()) FillRect(px, r.x(), r.y(), r.width(), r.height(), grey);
        };
        for (int q = 0; q <= cols; ++q)
            if (((scrollX + q) & 1) == 0) fill(shapes.Vertical.translated(cellPx * q, 0).adjusted(0, 0, 0, cellPx * rows));
        for (int q = 0; q <= rows; ++q)
            if (((scrollY + q) & 1) == 0) fill(shapes.Horizontal.translated(0, cellPx * q).adjusted(0, 0, cellPx * cols, 0));
    }

    if (!settings.ShowMarkers && !settings.ShowObjects) return;
    if (area.isEmpty()) return;

    // The lines and labels of the part that kept its pixels are there already and drawing them
    // again would change nothing, so a partial redraw only draws where the tiles are new.
    TLazyPainter p(canvas, area, partial);
    TMarks marks(p, Map, g, scrollX, scrollY, cols, rows, area, selectedDoor);
    for (const TMarkerKind& kind : MarkerKinds)
        if (kind.Objects ? settings.ShowObjects : settings.ShowMarkers) kind.Draw(marks);
}
