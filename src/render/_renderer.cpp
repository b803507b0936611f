// The map renderer: tiles at a zoom of two, tile-class marks, grid, markers, object boxes, the
// minimap and the cursor overlay, plus the mask of a tile sheet.
//
// Tiles are never drawn with QPainter: the renderer keeps the current tile sheet at the zoom of
// two, one 32 x 32 block per tile, and copies whole rows into the canvas. Lines and labels go
// through QPainter without anti-aliasing, so drawing a marker again over itself changes nothing;
// the incremental redraws rely on that.
#include "_renderer.h"
#include "_archive.h"
#include "_errors.h"
#include "_png.h"
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QStaticText>
#include <unordered_map>
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <optional>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUORBEL_HAVE_SSSE3 1
#else
#define QUORBEL_HAVE_SSSE3 0
#endif

namespace {

constexpr int CellPixels = 32;   // a 16-pixel tile at the zoom of two (the tile cache's size)
constexpr int TilesPerSheetRow = 20;

// Room beyond an item's outline where its labels may still show.
constexpr int LabelReach = 96;

bool Is32Bit(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

// Canvases are 32-bit images; anything else is converted once, in place.
void Ensure32Bit(QImage& canvas) {
    if (!canvas.isNull() && !Is32Bit(canvas)) canvas.convertTo(QImage::Format_RGB32);
}

// Raw access to a canvas for the row copies.
struct TPixels {
    uint32_t* Bits = nullptr;
    qsizetype Stride = 0;   // in pixels
    int Width = 0;
    int Height = 0;

    explicit TPixels(QImage& canvas) {
        if (canvas.isNull()) return;
        Bits = reinterpret_cast<uint32_t*>(canvas.bits());
        Stride = canvas.bytesPerLine() / 4;
        Width = canvas.width();
        Height = canvas.height();
    }
    uint32_t* Row(int y) const { return Bits + Stride * y; }
};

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

void FillRect(const TPixels& px, int left, int top, int w, int h, uint32_t color) {
    int x0 = std::max(left, 0), x1 = std::min(left + w, px.Width);
    int y0 = std::max(top, 0), y1 = std::min(top + h, px.Height);
    if (x0 >= x1 || y0 >= y1) return;
    for (int y = y0; y < y1; ++y) std::fill(px.Row(y) + x0, px.Row(y) + x1, color);
}

// The key colour written into an image: always opaque.
constexpr uint32_t KeyPixel = KeyColor | 0xff000000u;

QPen MakePen(QRgb color, int width, TPenStyle style = TPenStyle::Solid) {
    QPen pen(QColor::fromRgb(color), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (style == TPenStyle::Dotted) pen.setDashPattern({1.0, 1.0});
    return pen;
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
    void drawText(const QPoint& at, const QString& text) { (*this)().drawText(at, text); }
    // The text laid out once and kept (labels are few and drawn again on every edit near them),
    // its top left at `topLeft`.
    void drawLaidOutText(const QPoint& topLeft, const QString& text) {
        // One store per thread: pictures may be drawn on several.
        thread_local std::unordered_map<QString, QStaticText> laidOut;
        auto it = laidOut.find(text);
        if (it == laidOut.end()) {
            if (laidOut.size() >= 4096) laidOut.clear();
            QStaticText laid(text);
            laid.setTextFormat(Qt::PlainText);
            laid.setPerformanceHint(QStaticText::AggressiveCaching);
            it = laidOut.emplace(text, std::move(laid)).first;
        }
        (*this)().drawStaticText(topLeft, it->second);
    }

private:
    QImage& Canvas;
    QRect Clip;
    bool Clipped;
    std::optional<QPainter> Painter;
    QPen Pen;
    QFont Font;
    bool HasFont = false;
};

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

// The shapes for each of the view's cell sizes.
const TLineShapes& LineShapes(int cell) {
    static const std::array<TLineShapes, TViewGeometry::Scales.size()> all = [] {
        std::array<TLineShapes, TViewGeometry::Scales.size()> a;
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = MakeLineShapes(TViewGeometry::CellLevelPixels * TViewGeometry::Scales[i] / 100);
        return a;
    }();
    for (const TLineShapes& s : all)
        if (s.Cell == cell) return s;
    return all[3];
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

bool HaveGuiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Tile classes

QRgb TileMarkColor(const TLevelBlock& b, TMapCell cell) {
    uint16_t t = CellForeground(cell) ? CellForeground(cell) : CellBackground(cell);
    QRgb c = 0;
    if (t < b.PlatformTileEnd) c = qRgb(112, 80, 112);
    if (t < b.SolidTileEnd) c = qRgb(255, 0, 0);
    // Tile numbers beyond the hurt table count as harmless.
    if (t < TileCount && b.HurtFlags[t] == 0) c = qRgb(192, 108, 0);
    if (b.ClimbableTiles.Contains(t)) c = qRgb(0, 208, 0);
    if (b.LadderTiles.Contains(t)) c = qRgb(192, 192, 192);
    if (b.RailTiles.Contains(t)) c = qRgb(192, 192, 192);
    if (b.FrontTiles.Contains(t)) c = 0;
    if (b.BoundaryTiles.Contains(t)) c = qRgb(255, 0, 255);
    if (b.ItemTiles.Contains(t)) c = qRgb(255, 255, 0);
    return c;
}

QRgb MiniMapColor(const TLevelBlock& b, TMapCell cell) {
    uint16_t fg = CellForeground(cell);
    uint16_t t = fg ? fg : CellBackground(cell);
    QRgb c = HiddenBackgroundColor;
    // The effective tile must be the cell's foreground: so a cell without a foreground tile
    // matches only when its background is tile 0.
    if (t == fg && b.TransparentTiles.Contains(t)) c = qRgb(96, 160, 192);
    if (t < b.PlatformTileEnd) c = qRgb(112, 80, 112);
    if (t < b.SolidTileEnd) c = qRgb(16, 80, 112);
    if (t < TileCount && b.HurtFlags[t] == 0) c = qRgb(192, 108, 0);
    if (b.ClimbableTiles.Contains(t)) c = qRgb(0, 208, 0);
    if (b.LadderTiles.Contains(t)) c = qRgb(192, 192, 192);
    if (b.RailTiles.Contains(t)) c = qRgb(192, 192, 192);
    if (b.FrontTiles.Contains(t)) c = qRgb(255, 0, 255);
    if (b.BoundaryTiles.Contains(t)) c = qRgb(208, 32, 32);
    if (b.ItemTiles.Contains(t)) c = qRgb(255, 255, 0);
    return c;
}

// ---------------------------------------------------------------------------------------------
// Set-up, mask, dirty bookkeeping

TRenderer::TRenderer(const TMap& map, const TTileset& tileset) : Map(map), Tileset(tileset) {}

TRenderer::~TRenderer() = default;

void TRenderer::Initialize() {
    SaveBitmap = QImage(128, 128, QImage::Format_RGB32);
    SaveBitmap.fill(0xff000000u);
}

void TRenderer::ForgetViewKeepTiles() {
    LastScrollX = LastScrollY = 0;
    DirtyValid = false;
    SkipNextDraw = false;
    std::fill(std::begin(DirtyRect), std::end(DirtyRect), 0);
    SaveRect = QRect();
    SaveValid = false;
    Damage = QRect();
    MiniMapKind = TMiniMapKind::TileClasses;
    ViewGeometry = TViewGeometry();
    Outlines.clear();
    Initialize();
}

QFont TRenderer::LabelFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);   // 8 points at 96 dots per inch
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// The mask of a tile sheet: white where the sheet shows the key colour, black elsewhere. A mask
// cached on disk is reused as it stands, whatever the sheet holds now.
void TRenderer::BuildMask(const QImage& sheet, QImage& mask, const QString& path) {
    if (QFileInfo::exists(path)) {
        // Read as BMP by Qt's own reader: without the format's plugins, which would all be
        // loaded to look at the file's contents first.
        QImageReader reader(path, "BMP");
        reader.setAutoDetectImageFormat(false);
        QImage loaded;
        if (!reader.read(&loaded))
            throw EInOutError(path + ": the mask file cannot be read as a BMP image");
        mask = loaded.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        return;
    }
    const QImage src = Is32Bit(sheet) ? sheet : sheet.convertToFormat(QImage::Format_RGB32);
    QImage m(src.width(), src.height(), QImage::Format_Mono);
    if (src.width() > 0 && src.height() > 0 && m.isNull())
        throw EInOutError(path + ": not enough memory for the mask");
    m.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});   // index 1 is white
    m.fill(0);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        uchar* bits = m.scanLine(y);
        for (int x = 0; x < src.width(); ++x)
            if ((row[x] | 0xff000000u) == KeyPixel) bits[x >> 3] |= uchar(0x80 >> (x & 7));
    }
    // The mask serves the editor even when its cache file cannot be written.
    mask = m;
    // A tileset without tiles has an empty mask: there is nothing to cache (and BMP files
    // cannot hold an empty picture).
    if (m.isNull()) return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(path + ": cannot create the mask file (" + file.errorString() + ")");
    if (!m.save(&file, "BMP"))
        throw EInOutError(path + ": cannot write the mask file (" + file.errorString() + ")");
    if (!file.commit())
        throw EInOutError(path + ": cannot write the mask file (" + file.errorString() + ")");
}

void TRenderer::BeginChange() {
    if (!DirtyValid) SkipNextDraw = true;
}

void TRenderer::InvalidateTile(uint16_t x, uint16_t y) {
    if (DirtyValid) {
        DirtyRect[0] = std::min<int32_t>(DirtyRect[0], x);
        DirtyRect[1] = std::min<int32_t>(DirtyRect[1], y);
        DirtyRect[2] = std::max<int32_t>(DirtyRect[2], x);
        DirtyRect[3] = std::max<int32_t>(DirtyRect[3], y);
    } else {
        DirtyRect[0] = DirtyRect[2] = x;
        DirtyRect[1] = DirtyRect[3] = y;
        DirtyValid = true;
    }
    SkipNextDraw = false;
}

// ---------------------------------------------------------------------------------------------
// Tiles at the zoom of two

// Tile n of the sheet is the 16 x 16 square at (16 (n mod 20), 16 (n div 20)). The cache holds
// every square that the sheet's height reaches (at most 65,536, the range of a tile number) plus
// one blank tile for the numbers beyond: all key colour and all transparent, so a tile number
// beyond the sheet shows the key colour as a background tile and nothing as a transparent
// foreground tile, like a square of the sheet that no tile draws. A pixel is transparent where
// the mask is white; where the mask does not reach (a mask cached for a smaller sheet, a custom
// sheet image), it is transparent exactly when it has the key colour, as a freshly built mask
// would say. Pixels beyond the sheet's edge are key colour.
const TRenderer::TTileCache& TRenderer::Tiles() {
    if (Cache.SheetKey != Tileset.TileSheet.cacheKey() || Cache.MaskKey != Tileset.MaskSheet.cacheKey() ||
        Cache.Pixels.empty())
        FillTileCache(true, false);
    return Cache;
}

const TRenderer::TTileCache& TRenderer::TileIndices() {
    if (Cache.SheetKey != Tileset.TileSheet.cacheKey() || Cache.MaskKey != Tileset.MaskSheet.cacheKey() ||
        !Cache.IndicesMade)
        FillTileCache(false, true);
    return Cache;
}

// The sheet and mask are read into the shapes (row masks, opacity) and the 32-bit pixels and/or
// the palette indices asked for, in one pass; what the cache holds for the same sheet and mask
// is kept. The key colour takes index 0, which fills the blank tile.
void TRenderer::FillTileCache(bool pixels, bool indices) {
    const QImage& sheetImage = Tileset.TileSheet;
    const QImage& maskImage = Tileset.MaskSheet;
    const QImage sheet =
        Is32Bit(sheetImage) ? sheetImage : sheetImage.convertToFormat(QImage::Format_RGB32);
    QImage mask = maskImage;
    if (!mask.isNull() && mask.format() != QImage::Format_Mono &&
        mask.format() != QImage::Format_MonoLSB)
        mask = mask.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    bool white[2] = {false, true};
    for (int i = 0; i < 2 && i < mask.colorCount(); ++i) white[i] = qGray(mask.color(i)) >= 128;
    const bool lsb = mask.format() == QImage::Format_MonoLSB;

    const int sheetRows = sheet.isNull() ? 0 : (sheet.height() + 15) / 16;
    const int count = int(std::min<qint64>(qint64(TilesPerSheetRow) * sheetRows, 65536));

    TTileCache c;
    if (Cache.SheetKey == sheetImage.cacheKey() && Cache.MaskKey == maskImage.cacheKey()) {
        c.Pixels = std::move(Cache.Pixels);
        c.IndicesMade = Cache.IndicesMade;
        c.Indices = std::move(Cache.Indices);
        c.IndexColors = std::move(Cache.IndexColors);
    }
    c.SheetKey = sheetImage.cacheKey();
    c.MaskKey = maskImage.cacheKey();
    c.Count = count;
    c.RowMask.assign(size_t(count + 1) * 16, 0);
    c.Opacity.assign(size_t(count + 1), 0);
    if (pixels) c.Pixels.assign(size_t(count + 1) * 1024, KeyPixel);
    TColorPalette colors;
    bool indexed = indices;   // the colours so far fit a palette
    if (indices) {
        colors.IndexOf(KeyPixel);
        c.Indices.assign(size_t(count + 1) * 256, 0);
    }
    uint32_t lastColor = KeyPixel;
    uint8_t lastIndex = 0;
    for (int n = 0; n < count; ++n) {
        const int baseX = 16 * (n % TilesPerSheetRow), baseY = 16 * (n / TilesPerSheetRow);
        uint32_t* rowMask = &c.RowMask[size_t(n) * 16];
        for (int py = 0; py < 16; ++py) {
            const int sy = baseY + py;
            const bool rowInSheet = sy < sheet.height();
            const bool rowInMask = sy < mask.height();
            const QRgb* src = rowInSheet ? reinterpret_cast<const QRgb*>(sheet.constScanLine(sy))
                                         : nullptr;
            const uchar* mbits = rowInMask ? mask.constScanLine(sy) : nullptr;
            uint32_t bits = 0;
            const size_t at = size_t(n) * 1024 + size_t(2 * py) * CellPixels;
            for (int px = 0; px < 16; ++px) {
                const int sx = baseX + px;
                uint32_t color = (src && sx < sheet.width()) ? (src[sx] | 0xff000000u) : KeyPixel;
                bool transparent;
                if (mbits && sx < mask.width()) {
                    int bit = lsb ? (mbits[sx >> 3] >> (sx & 7)) & 1
                                  : (mbits[sx >> 3] >> (7 - (sx & 7))) & 1;
                    transparent = white[bit];
                } else {
                    transparent = color == KeyPixel;
                }
                if (!transparent) bits |= 3u << (2 * px);
                const size_t o = at + size_t(2 * px);
                if (pixels) c.Pixels[o] = c.Pixels[o + 1] = c.Pixels[o + CellPixels] = c.Pixels[o + CellPixels + 1] = color;
                if (indexed) {
                    if (color != lastColor) {
                        const int index = colors.IndexOf(color);
                        indexed = index >= 0;   // more than 256 colours: no indices
                        lastColor = color;
                        lastIndex = uint8_t(index);
                    }
                    c.Indices[size_t(n) * 256 + size_t(16 * py + px)] = lastIndex;
                }
            }
            rowMask[py] = bits;
        }
        bool any = false, all = true;
        for (int py = 0; py < 16; ++py) {
            any = any || rowMask[py] != 0;
            all = all && rowMask[py] == 0xffffffffu;
        }
        c.Opacity[size_t(n)] = all ? 2 : any ? 1 : 0;
    }
    if (indices) {
        c.IndicesMade = true;
        if (indexed) {
            c.IndexColors = colors.List();
        } else {
            c.Indices.clear();
            c.IndexColors.clear();
        }
    }
    Cache = std::move(c);
}

// The tiles at another cell size, taken from the zoom of two: canvas pixel (x, y) of a tile
// shows the game's pixel (16 x / cell, 16 y / cell).
void TRenderer::ScaledTiles(int cell) {
    const TTileCache& base = Tiles();
    if (Scaled.Cell == cell && Scaled.SheetKey == base.SheetKey && Scaled.MaskKey == base.MaskKey &&
        Scaled.Slot.size() == size_t(base.Count + 1))
        return;
    Scaled = TScaledTiles();
    Scaled.SheetKey = base.SheetKey;
    Scaled.MaskKey = base.MaskKey;
    Scaled.Cell = cell;
    Scaled.Slot.assign(size_t(base.Count + 1), -1);
}

int TRenderer::ScaledTile(int n) {
    int32_t& slot = Scaled.Slot[size_t(n)];
    if (slot >= 0) return slot;
    const int cell = Scaled.Cell;
    const size_t area = size_t(cell) * size_t(cell);
    slot = int32_t(Scaled.RowMask.size() / size_t(cell));
    Scaled.Pixels.resize(Scaled.Pixels.size() + area);
    Scaled.RowMask.resize(Scaled.RowMask.size() + size_t(cell));
    const uint32_t* from = &Cache.Pixels[size_t(n) * 1024];
    const uint32_t* fromMask = &Cache.RowMask[size_t(n) * 16];
    uint32_t* out = &Scaled.Pixels[size_t(slot) * area];
    uint64_t* mask = &Scaled.RowMask[size_t(slot) * size_t(cell)];
    for (int y = 0; y < cell; ++y) {
        const int gy = 16 * y / cell;
        const uint32_t* row = from + 2 * gy * CellPixels;
        uint64_t bits = 0;
        for (int k = 0; k < cell; ++k) {
            const int gx = 16 * k / cell;
            out[y * cell + k] = row[2 * gx];
            if ((fromMask[gy] >> (2 * gx)) & 1) bits |= uint64_t(1) << k;
        }
        mask[y] = bits;
    }
    return slot;
}

int TRenderer::ScaledTileIndices(int n) {
    const int slot = ScaledTile(n);
    const int cell = Scaled.Cell;
    const size_t area = size_t(cell) * size_t(cell);
    const size_t made = Scaled.RowMask.size() / size_t(cell);
    if (Scaled.HasIndices.size() < made) {
        Scaled.HasIndices.resize(made, 0);
        Scaled.Indices.resize(made * area);
    }
    if (!Scaled.HasIndices[size_t(slot)]) {
        // The same pixels of the game's tile as ScaledTile takes.
        const uint8_t* from = &Cache.Indices[size_t(n) * 256];
        uint8_t* out = &Scaled.Indices[size_t(slot) * area];
        for (int y = 0; y < cell; ++y)
            for (int k = 0; k < cell; ++k)
                out[y * cell + k] = from[16 * (16 * y / cell) + 16 * k / cell];
        Scaled.HasIndices[size_t(slot)] = 1;
    }
    return slot;
}

namespace {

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

} // namespace

// ---------------------------------------------------------------------------------------------
// The map

void TRenderer::SetGeometry(const TViewGeometry& geometry) {
    if (geometry == ViewGeometry) return;
    ViewGeometry = geometry;
    LastScrollX = LastScrollY = 0xFFFF;
    DirtyValid = false;
    SkipNextDraw = false;
    SaveValid = false;
}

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
    auto reaches = [&](int l, int t, int r, int b) {
        return QRect(QPoint(std::min(l, r) - 2, std::min(t, b) - 2),
                     QPoint(std::max(l, r) + LabelReach, std::max(t, b) + LabelReach))
            .intersects(area);
    };

    // Labels keep their size at every scale; on cells of 4 pixels they would hide the level.
    const bool labels = HaveGuiApplication() && cellPx >= 8;
    // Offsets inside an item, as at the zoom of two, scaled with the cell.
    auto in = [&](int v) { return v * cellPx / CellPixels; };
    int height = 0;
    if (labels) {
        static const QFont font = LabelFont();
        static const QFontMetrics metrics(font);
        p.setFont(font);
        height = metrics.height();
    }
    // A label is laid out only when its box meets the area drawn: a one-cell edit among many
    // items (small scales) redraws their frames, not their texts.
    auto label = [&](int x, int y, const QString& text) {
        if (labels && QRect(x - 1, y - 1, LabelReach + 2, height + 2).intersects(area))
            p.drawLaidOutText(QPoint(x, y), text);
    };
    auto colX = [&](int c) { return cellPx * (c - int(scrollX)); };
    auto rowY = [&](int r) { return cellPx * (r - int(scrollY)); };
    auto pixX = [&](int x) { return g.LevelToCanvas(x, scrollX); };
    auto pixY = [&](int y) { return g.LevelToCanvas(y, scrollY); };
    const int pen = cellPx >= 8 ? 2 : 1;   // markers' lines

    // 7. Markers.
    if (settings.ShowMarkers) {
        const int viewW = cellPx * cols, viewH = cellPx * rows;
        p.setPen(MakePen(qRgb(255, 0, 0), pen));
        // A line of the 2-pixel pen covers at most one pixel on either side of its axis.
        for (int x : {colX(block.BorderLeft), colX(block.BorderRight)})
            if (QRect(x - 2, -2, 5, viewH + 5).intersects(area)) p.drawLine(x, 0, x, viewH);
        for (int y : {rowY(block.BorderTop), rowY(block.BorderBottom)})
            if (QRect(-2, y - 2, viewW + 5, 5).intersects(area)) p.drawLine(0, y, viewW, y);

        const QRgb doorColor = qRgb(128, 64, 192);
        const int doors = std::min<int>(block.DoorCount, MaxDoors);
        for (int i = 0; i < doors; ++i) {
            const TDoor& d = block.Doors[i];
            const int l = colX(d.EntranceLeft), t = rowY(d.EntranceTop);
            const int r = colX(d.EntranceRight) + cellPx, b = rowY(d.EntranceBottom) + cellPx;
            p.setPen(MakePen(doorColor, pen));
            if (reaches(l, t, r, b)) {
                FrameWide(p, l, t, r, b);
                label(l + in(4), t + in(4), QStringLiteral("Door %1").arg(i));
            }
            const int dx = pixX(d.DestX), dy = pixY(d.DestY);
            if (reaches(dx, dy, dx, dy)) label(dx, dy, QStringLiteral("Dest %1").arg(i));
            if (i == selectedDoor) {
                p.setPen(MakePen(qRgb(255, 255, 0), pen));
                const int bl = colX(d.BorderLeft), br = colX(d.BorderRight);
                const int bt = rowY(d.BorderTop), bb = rowY(d.BorderBottom);
                p.drawLine(bl, bt, bl, bb);
                p.drawLine(br, bt, br, bb);
                p.drawLine(bl, bt, br, bt);
                p.drawLine(bl, bb, br, bb);
            }
        }

        const int switches = std::min<int>(block.SwitchCount, MaxSwitches);
        for (int i = 0; i < switches; ++i) {
            const TSwitch& s = block.Switches[i];
            const int l = colX(s.X), t = rowY(s.Y);
            if (reaches(l, t, l + cellPx, t + cellPx)) {
                p.setPen(MakePen(qRgb(255, 255, 0), pen));
                FrameWide(p, l, t, l + cellPx, t + cellPx);
                label(l + in(2), t + in(4), QStringLiteral("Sw %1").arg(i));
            }
            if (s.Kind == 4) {
                const int al = colX(s.Var1), at = rowY(s.Var2);
                const int ar = al + cellPx * s.AreaWidth, ab = at + cellPx * s.AreaHeight;
                if (reaches(al, at, ar, ab)) {
                    p.setPen(MakePen(qRgb(255, 64, 64), pen));
                    FrameWide(p, al, at, ar, ab);
                    label(al + in(4), at + in(4), QStringLiteral("Rw %1").arg(i));
                }
            }
        }

        const int locks = std::min<int>(block.LockCount, MaxLocks);
        p.setPen(MakePen(qRgb(0, 160, 64), pen));
        for (int i = 0; i < locks; ++i) {
            const TLock& k = block.Locks[i];
            const int l = colX(k.X), t = rowY(k.Y);
            if (!reaches(l, t, l + cellPx, t + cellPx)) continue;
            FrameWide(p, l, t, l + cellPx, t + cellPx);
            label(l + in(4), t + in(4), QStringLiteral("Lk %1").arg(i));
        }

        // The blocks that the level model indexed; a damaged count in the level block never
        // makes the renderer read beyond the block data.
        const int blocks = std::clamp<int>(Map.TransBlockIndexed, 0, MaxTransBlocks);
        p.setPen(MakePen(qRgb(64, 192, 255), pen));
        for (int i = 0; i < blocks; ++i) {
            const int at = Map.TransBlocks[i];
            if (at < 0 || at + int(sizeof(TTransBlock)) > TransBlockCapacity) continue;
            const TTransBlock& h = Map.TransBlock(i);
            const int l = colX(h.X), t = rowY(h.Y);
            const int r = l + cellPx * h.Width, b = t + cellPx * h.Height;
            if (!reaches(l, t, r, b)) continue;
            FrameWide(p, l, t, r, b);
            label(l + in(4), t + in(4), QStringLiteral("B %1").arg(i));
        }
    }

    // 8. Objects.
    if (settings.ShowObjects) {
        p.setPen(MakePen(qRgb(255, 0, 0), 1));
        for (int slot = 0; slot < MaxObjects; ++slot) {
            const TMapObject& o = block.Objects[slot];
            if (o.ObjType == FreeSlot) continue;
            // An object type beyond the sprite table gets a box of one tile.
            int lastX = 15, lastY = 15;
            if (o.ObjType < MaxSprites) {
                lastX = block.Sprites[o.ObjType].LastX;
                lastY = block.Sprites[o.ObjType].LastY;
            }
            const int l = pixX(o.X), t = pixY(o.Y);
            // At least 2 pixels wide and high, so that small scales still show a box.
            const int r = std::max(pixX(o.X + lastX + 1), l + 2);
            const int b = std::max(pixY(o.Y + lastY + 1), t + 2);
            if (!reaches(l, t, r, b)) continue;
            Frame1(p, l, t, r, b);
            label(l + in(4), t + in(4), QString::number(slot));
            if (o.ObjType == 0) label(l + in(8), t + std::max(in(26), in(4) + 12), QStringLiteral("Start"));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The minimap

namespace {
// The bytes of the level block that decide a tile's minimap colour.
void TileClassBytes(const TLevelBlock& b, uint8_t* out) {
    auto put = [&](const void* p, size_t n) {
        std::memcpy(out, p, n);
        out += n;
    };
    put(&b.PlatformTileEnd, 2);
    put(&b.SolidTileEnd, 2);
    put(b.HurtFlags, sizeof b.HurtFlags);
    for (const TTileRange* r : {&b.TransparentTiles, &b.ClimbableTiles, &b.LadderTiles, &b.RailTiles,
                                &b.FrontTiles, &b.BoundaryTiles, &b.ItemTiles})
        put(r, sizeof *r);
}
}  // namespace

const TRenderer::TMiniMapColors& TRenderer::MiniMapColors() {
    TMiniMapColors& c = *MiniColors;
    uint8_t classes[sizeof c.Classes];
    TileClassBytes(Map.Block, classes);
    if (c.Valid && std::memcmp(classes, c.Classes, sizeof classes) == 0) return c;
    std::memcpy(c.Classes, classes, sizeof classes);
    for (int t = 0; t < 512; ++t) {
        // A cell whose foreground is t, and one without a foreground whose background is t
        // (for t = 0 both are the empty cell).
        c.Color[1][t] = MiniMapColor(Map.Block, MakeCell(0, uint16_t(t)));
        c.Color[0][t] = MiniMapColor(Map.Block, MakeCell(uint16_t(t), 0));
    }
    c.Valid = true;
    return c;
}

// The picture minimap's colours, decided tile by tile as the minimap meets them.
TRenderer::TTileColors& TRenderer::TileColors() {
    const TTileCache& tiles = Tiles();
    if (Colors.SheetKey != tiles.SheetKey || Colors.MaskKey != tiles.MaskKey ||
        Colors.Background.size() != size_t(tiles.Count + 1)) {
        Colors.SheetKey = tiles.SheetKey;
        Colors.MaskKey = tiles.MaskKey;
        Colors.Background.assign(size_t(tiles.Count + 1), 1);
        Colors.Foreground.assign(size_t(tiles.Count + 1), 1);
    }
    return Colors;
}

namespace {
// The most frequent of `n` colours, the smallest of equally frequent ones; 0 for none.
QRgb MostFrequent(QRgb* colors, int n) {
    std::sort(colors, colors + n);
    QRgb best = 0;
    int bestCount = 0;
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (j < n && colors[j] == colors[i]) ++j;
        if (j - i > bestCount) {
            bestCount = j - i;
            best = colors[i];
        }
        i = j;
    }
    return best;
}
}  // namespace

QRgb TRenderer::TileBackgroundColor(uint16_t tile) {
    TTileColors& c = TileColors();
    const int n = std::min<int>(tile, Cache.Count);
    QRgb& color = c.Background[size_t(n)];
    if (color == 1) {
        const uint32_t* px = &Cache.Pixels[size_t(n) * 1024];
        QRgb all[256];
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) all[16 * y + x] = px[2 * y * CellPixels + 2 * x];
        color = MostFrequent(all, 256);
    }
    return color;
}

QRgb TRenderer::TileForegroundColor(uint16_t tile) {
    TTileColors& c = TileColors();
    const int n = std::min<int>(tile, Cache.Count);
    QRgb& color = c.Foreground[size_t(n)];
    if (color == 1) {
        const uint32_t* px = &Cache.Pixels[size_t(n) * 1024];
        const uint32_t* mask = &Cache.RowMask[size_t(n) * 16];
        QRgb opaque[256];
        int count = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if ((mask[y] >> (2 * x)) & 1) opaque[count++] = px[2 * y * CellPixels + 2 * x];
        color = MostFrequent(opaque, count);
    }
    return color;
}

QRgb TRenderer::TilesColor(TMapCell cell) {
    if (const uint16_t fg = CellForeground(cell))
        if (const QRgb c = TileForegroundColor(fg)) return c;
    return TileBackgroundColor(CellBackground(cell));
}

QRect TRenderer::PaintMiniMap(QImage& canvas, const TMapCell* grid, int width, int height,
                              bool whole, int left, int top, int right, int bottom) {
    Ensure32Bit(canvas);
    TPixels px(canvas);
    if (!px.Bits) return QRect();
    if (whole) FillRect(px, 0, 0, MiniMapWidth, MiniMapHeight, MiniMapSurroundColor);
    if (!grid) return whole ? canvas.rect() : QRect();
    const int offX = (MiniMapWidth - width) / 2, offY = (MiniMapHeight - height) / 2;
    const int x0 = std::max({left, 0, -offX});
    const int x1 = std::min({right, width - 1, MaxMapWidth - 1, px.Width - 1 - offX});
    const int y0 = std::max({top, 0, -offY});
    const int y1 = std::min({bottom, height - 1, MaxMapHeight - 1, px.Height - 1 - offY});
    if (x0 > x1 || y0 > y1) return whole ? canvas.rect() : QRect();
    if (MiniMapKind == TMiniMapKind::Tiles) {
        // TilesColor, with the colours looked up here and decided there on a miss.
        const TTileColors& colors = TileColors();
        const size_t last = colors.Background.size() - 1;
        for (int x = x0; x <= x1; ++x) {
            const TMapCell* column = grid + CellIndex(x, 0);
            uint32_t* out = px.Row(offY + y0) + offX + x;
            for (int y = y0; y <= y1; ++y, out += px.Stride) {
                const TMapCell cell = column[y];
                QRgb c = 0;
                if (const uint16_t fg = CellForeground(cell)) {
                    c = colors.Foreground[std::min<size_t>(fg, last)];
                    if (c == 1) c = TileForegroundColor(fg);
                }
                if (!c) {
                    const uint16_t bg = CellBackground(cell);
                    c = colors.Background[std::min<size_t>(bg, last)];
                    if (c == 1) c = TileBackgroundColor(bg);
                }
                *out = c;
            }
        }
        if (whole) return canvas.rect();
        return QRect(offX + x0, offY + y0, x1 - x0 + 1, y1 - y0 + 1);
    }
    const TMiniMapColors& colors = MiniMapColors();
    // Column by column, as the grid lies in memory.
    for (int x = x0; x <= x1; ++x) {
        const TMapCell* column = grid + CellIndex(x, 0);
        uint32_t* out = px.Row(offY + y0) + offX + x;
        for (int y = y0; y <= y1; ++y, out += px.Stride) {
            const TMapCell cell = column[y];
            const uint16_t fg = CellForeground(cell);
            const uint16_t t = fg ? fg : CellBackground(cell);
            *out = t < 512 ? colors.Color[t == fg][t] : MiniMapColor(Map.Block, cell);
        }
    }
    if (whole) return canvas.rect();
    return QRect(offX + x0, offY + y0, x1 - x0 + 1, y1 - y0 + 1);
}

QRect TRenderer::DrawMiniMap(QImage& canvas, const TMapCell* grid, int width, int height) {
    if (SkipNextDraw) return QRect();
    if (DirtyValid)
        return PaintMiniMap(canvas, grid, width, height, false, DirtyRect[0], DirtyRect[1],
                            DirtyRect[2], DirtyRect[3]);
    return PaintMiniMap(canvas, grid, width, height, true, 0, 0, width - 1, height - 1);
}

QImage TRenderer::RenderMiniMapPicture() {
    QImage image(MiniMapWidth, MiniMapHeight, QImage::Format_RGB32);
    if (Map.Loaded)
        PaintMiniMap(image, Map.Cells, Map.Width, Map.Height, true, 0, 0, Map.Width - 1,
                     Map.Height - 1);
    else
        image.fill(MiniMapSurroundColor);
    return image;
}

// ---------------------------------------------------------------------------------------------
// The cursor overlay

void TRenderer::DrawOverlay(QImage& canvas, uint16_t scrollX, uint16_t scrollY, uint16_t cols,
                            uint16_t rows, uint16_t x, uint16_t y, uint16_t w, uint16_t h,
                            TPenStyle penStyle, QColor color) {
    RestoreOverlay(canvas);
    Ensure32Bit(canvas);
    const TViewGeometry& g = ViewGeometry;
    const int l = g.LevelToCanvas(x, scrollX), t = g.LevelToCanvas(y, scrollY);
    const int r = g.LevelToCanvas(int(x) + int(w), scrollX);
    const int b = g.LevelToCanvas(int(y) + int(h), scrollY);
    // The view, and never more than the canvas holds.
    const int sl = std::max(l, 0), st = std::max(t, 0);
    const int sr = std::min({r + 1, g.CellPixels() * int(cols), canvas.width()});
    const int sb = std::min({b + 1, g.CellPixels() * int(rows), canvas.height()});
    SaveRect = QRect(sl, st, std::max(sr - sl, 0), std::max(sb - st, 0));
    if (sr <= sl || sb <= st) return;

    const int needW = std::max(SaveBitmap.width(), sr - sl);
    const int needH = std::max(SaveBitmap.height(), sb - st);
    if (SaveBitmap.isNull() || needW > SaveBitmap.width() || needH > SaveBitmap.height()) {
        QImage bigger(needW, needH, QImage::Format_RGB32);
        if (bigger.isNull()) return;   // no memory: draw no overlay rather than lose pixels
        bigger.fill(0xff000000u);
        SaveBitmap = bigger;
    }
    TPixels from(canvas);
    TPixels to(SaveBitmap);
    for (int yy = st; yy < sb; ++yy)
        std::memcpy(to.Row(yy - st), from.Row(yy) + sl, size_t(sr - sl) * 4);
    SaveValid = true;
    Damage |= SaveRect;

    if (r <= l || b <= t) return;
    // An outline that lies wholly in the saved pixels is drawn from its shape (the painter's
    // pixels found once per size and pen); one cut by the view's edge goes through the painter,
    // whose dots depend on where the cut falls.
    if (SaveRect.contains(QRect(l, t, r - l, b - t))) {
        if (const std::vector<uint32_t>* shape = OutlineShape(r - l, b - t, penStyle)) {
            TPixels px(canvas);
            const uint32_t c = color.rgb() | 0xff000000u;
            for (uint32_t o : *shape) px.Row(t + int(o >> 16))[l + int(o & 0xffff)] = c;
            return;
        }
    }
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipRect(SaveRect);   // everything drawn can be put back
    p.setBrush(Qt::NoBrush);
    p.setPen(MakePen(color.rgb(), 1, penStyle));
    p.drawRect(QRect(l, t, r - l - 1, b - t - 1));
}

// The pixels of an outline of w x h pixels (as Frame1 draws it with a 1-pixel pen) relative to its
// top-left corner, each as row << 16 | column; null for outlines too large to keep.
const std::vector<uint32_t>* TRenderer::OutlineShape(int w, int h, TPenStyle style) {
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return nullptr;
    for (size_t i = 0; i < Outlines.size(); ++i)
        if (Outlines[i].W == w && Outlines[i].H == h && Outlines[i].Style == style) {
            if (i > 0) std::swap(Outlines[i], Outlines[0]);   // the newest in front
            return &Outlines[0].Pixels;
        }
    QImage img(w, h, QImage::Format_ARGB32);
    if (img.isNull()) return nullptr;
    img.fill(0);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Qt::NoBrush);
        p.setPen(MakePen(qRgb(0, 0, 0), 1, style));
        p.drawRect(QRect(0, 0, w - 1, h - 1));
    }
    TOutline outline{w, h, style, {}};
    // Only the frame's rows and columns can hold pixels.
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        const bool edgeRow = y == 0 || y == h - 1;
        for (int x = 0; x < w; x = (edgeRow || x == w - 1) ? x + 1 : w - 1)
            if (qAlpha(row[x])) outline.Pixels.push_back(uint32_t(y) << 16 | uint32_t(x));
    }
    if (Outlines.size() >= 8) Outlines.pop_back();
    Outlines.insert(Outlines.begin(), std::move(outline));
    return &Outlines[0].Pixels;
}

void TRenderer::RestoreOverlay(QImage& canvas) {
    if (!SaveValid) return;
    SaveValid = false;
    Ensure32Bit(canvas);
    // The canvas may have been resized since; only what still fits goes back.
    const QRect target = SaveRect & canvas.rect() & QRect(SaveRect.topLeft(), SaveBitmap.size());
    if (target.isEmpty()) return;
    Damage |= target;
    TPixels to(canvas);
    TPixels from(SaveBitmap);
    for (int y = target.top(); y <= target.bottom(); ++y)
        std::memcpy(to.Row(y) + target.left(),
                    from.Row(y - SaveRect.top()) + (target.left() - SaveRect.left()),
                    size_t(target.width()) * 4);
}

// ---------------------------------------------------------------------------------------------
// Whole pictures and the BMP file

QImage TRenderer::RenderLevelPicture(const TRenderSettings& settings, const TViewGeometry& geometry) {
    if (!Map.Loaded) return QImage();
    const int w = geometry.CellPixels() * Map.Width, h = geometry.CellPixels() * Map.Height;
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        throw EInOutError(QStringLiteral("Not enough memory for a picture of %1 x %2 pixels")
                              .arg(w)
                              .arg(h));
    DrawMapAt(geometry, image, 0, 0, Map.Width, Map.Height, 0, 0, Map.Cells, -1, settings);
    return image;
}

namespace {

void Put16(uchar*& p, uint16_t v) {
    *p++ = uchar(v);
    *p++ = uchar(v >> 8);
}
void Put32(uchar*& p, uint32_t v) {
    Put16(p, uint16_t(v));
    Put16(p, uint16_t(v >> 16));
}

#if QUORBEL_HAVE_SSSE3
bool HaveSsse3() {
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}

// Converts the leading multiple of 16 pixels of a row; returns how many it did.
__attribute__((target("ssse3"))) int ConvertPixelsSsse3(const QRgb* row, uchar* out, int width) {
    const __m128i drop = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), drop);
        const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 4)), drop);
        const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 8)), drop);
        const __m128i d = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 12)), drop);
        __m128i* o = reinterpret_cast<__m128i*>(out + 3 * x);
        _mm_storeu_si128(o, _mm_or_si128(a, _mm_slli_si128(b, 12)));
        _mm_storeu_si128(o + 1, _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
        _mm_storeu_si128(o + 2, _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
    }
    return x;
}
#endif

// An uncompressed 24-bit BMP file written row by row, bottom row first as the format stores
// them, through a temporary file that replaces the target only on Commit.
class TBmpWriter {
public:
    TBmpWriter(const QString& path, int width, int height)
        : Path(path), File(path), Width(width),
          RowBytes((qint64(width) * 3 + 3) & ~qint64(3)) {
        const qint64 dataBytes = RowBytes * height;
        if (width <= 0 || height <= 0) throw EInOutError(path + ": there is no picture to write");
        if (54 + dataBytes > 0xffffffffLL)
            throw EInOutError(path + ": the picture is too large for a BMP file");
        uchar header[54];
        uchar* p = header;
        *p++ = 'B';
        *p++ = 'M';
        Put32(p, uint32_t(54 + dataBytes));
        Put32(p, 0);
        Put32(p, 54);                  // offset of the pixels
        Put32(p, 40);                  // BITMAPINFOHEADER
        Put32(p, uint32_t(width));
        Put32(p, uint32_t(height));    // positive: rows bottom-up
        Put16(p, 1);                   // planes
        Put16(p, 24);                  // bits per pixel
        Put32(p, 0);                   // BI_RGB, uncompressed
        Put32(p, uint32_t(dataBytes));
        Put32(p, 3780);                // 96 dots per inch
        Put32(p, 3780);
        Put32(p, 0);
        Put32(p, 0);
        if (!File.open(QIODevice::WriteOnly))
            throw EInOutError(path + ": cannot create the file (" + File.errorString() + ")");
        Write(header, 54);
        BatchRows = int(std::max<qint64>(1, (1 << 20) / RowBytes));
        Buffer.resize(size_t(RowBytes) * size_t(BatchRows));
    }

    // Writes rows last .. first of `image` (a 32-bit image of the writer's width), in that order.
    void WriteRowsUp(const QImage& image, int first, int last) {
        for (int y = last; y >= first;) {
            int n = 0;
            for (; n < BatchRows && y >= first; ++n, --y)
                ConvertRow(reinterpret_cast<const QRgb*>(image.constScanLine(y)),
                           Buffer.data() + size_t(n) * size_t(RowBytes));
            Write(Buffer.data(), qint64(n) * RowBytes);
        }
    }

    void Commit() {
        if (!File.commit())
            throw EInOutError(QStringLiteral("%1: the file could not be completed (%2)")
                                  .arg(Path, File.errorString()));
    }

private:
    void ConvertRow(const QRgb* row, uchar* o) const {
        // Four pixels (blue, green, red, unused in memory) become twelve bytes.
        int x = 0;
#if QUORBEL_HAVE_SSSE3
        if (HaveSsse3()) {
            x = ConvertPixelsSsse3(row, o, Width);
            o += 3 * x;
        }
#endif
        for (; x + 4 <= Width; x += 4) {
            const uint32_t p0 = row[x], p1 = row[x + 1], p2 = row[x + 2], p3 = row[x + 3];
            const uint32_t words[3] = {(p0 & 0xffffffu) | (p1 << 24),
                                       ((p1 >> 8) & 0xffffu) | (p2 << 16),
                                       ((p2 >> 16) & 0xffu) | (p3 << 8)};
            std::memcpy(o, words, 12);
            o += 12;
        }
        for (; x < Width; ++x) {
            const QRgb c = row[x];
            o[0] = uchar(c);
            o[1] = uchar(c >> 8);
            o[2] = uchar(c >> 16);
            o += 3;
        }
        for (qint64 k = qint64(Width) * 3; k < RowBytes; ++k) *o++ = 0;
    }

    void Write(const uchar* data, qint64 bytes) {
        if (File.write(reinterpret_cast<const char*>(data), bytes) == bytes) {
            Offset += bytes;
            return;
        }
        const QString why = File.errorString();
        File.cancelWriting();
        throw EInOutError(QStringLiteral("%1: writing failed at offset %2 (%3)")
                              .arg(Path)
                              .arg(Offset)
                              .arg(why));
    }

    QString Path;
    QSaveFile File;
    int Width;
    qint64 RowBytes;
    qint64 Offset = 0;
    int BatchRows = 1;
    std::vector<uchar> Buffer;
};

} // namespace

bool IsPngFileName(const QString& path) {
    return path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
}

void SavePng(const QImage& image, const QString& path) {
    if (image.isNull()) throw EInOutError(path + ": there is no picture to write");
    const QImage src = Is32Bit(image) ? image : image.convertToFormat(QImage::Format_RGB32);
    const int width = src.width();
    const int bandRows = std::max(1, (1 << 20) / (4 * width));
    WritePng(path, width, src.height(), bandRows, [&](QImage& band, int top, int rows) {
        for (int y = 0; y < rows; ++y)
            std::memcpy(band.scanLine(y), src.constScanLine(top + y), size_t(width) * 4);
    });
}

void SavePicture(const QImage& image, const QString& path) {
    if (IsPngFileName(path))
        SavePng(image, path);
    else
        SaveBmp24(image, path);
}

void SaveBmp24(const QImage& image, const QString& path) {
    if (image.isNull()) throw EInOutError(path + ": there is no picture to write");
    const QImage src = Is32Bit(image) ? image : image.convertToFormat(QImage::Format_RGB32);
    TBmpWriter bmp(path, src.width(), src.height());
    bmp.WriteRowsUp(src, 0, src.height() - 1);
    bmp.Commit();
}

std::optional<QList<QRgb>> TRenderer::LevelIndexColors(const TRenderSettings& settings) {
    if (settings.ShowObjects || settings.ShowMarkers || settings.MarkTiles || settings.ShowGrid)
        return std::nullopt;
    QList<QRgb> colors;
    if (settings.ShowBackground || settings.ShowForeground) {
        colors = TileIndices().IndexColors;
        if (colors.isEmpty()) return std::nullopt;   // more than 256 colours in the tiles
    }
    if (!settings.ShowBackground && !colors.contains(HiddenBackgroundColor)) {
        if (colors.size() == 256) return std::nullopt;
        colors.append(HiddenBackgroundColor);
    }
    return colors;
}

namespace {

// 16 indices, each twice, as the zoom of two draws them.
void CopyDoubled(uint8_t* out, const uint8_t* from) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi8(v, v));
#else
    for (int k = 0; k < 16; ++k) out[2 * k] = out[2 * k + 1] = from[k];
#endif
}

// One cell of a row of cells drawn as palette indices: the first rows of its tiles.
struct TIndexCell {
    const uint8_t* Back;     // the background tile; null: the hidden background's colour
    const uint8_t* Front;    // the foreground tile; null: none
    const void* FrontMask;   // its row masks: 32 bits per two rows at the zoom of two, else 64 per row
    bool FrontMasked;        // only the pixels its mask leaves opaque
};

// Row r of a row of cells of `cellPx` pixels (Fixed when the size is known at compile time: the
// copies are then of a size the compiler knows), as BlitTile and BlitScaledTile draw it. At the
// zoom of two (Doubled) the tiles are those of the cache, at the game's size.
template <int Fixed, bool Doubled = false>
void DrawIndexRow(uint8_t* out, const std::vector<TIndexCell>& cells, int r, uint8_t hidden,
                  int cellPx) {
    const int cell = Fixed ? Fixed : cellPx;
    const uint64_t all = cell >= 64 ? ~uint64_t(0) : (uint64_t(1) << cell) - 1;
    const int from = Doubled ? 16 * (r >> 1) : r * cell;   // where row r starts in a tile
    for (const TIndexCell& c : cells) {
        if (!c.Back)
            std::memset(out, hidden, size_t(cell));
        else if (Doubled)
            CopyDoubled(out, c.Back + from);
        else
            std::memcpy(out, c.Back + from, size_t(cell));
        if (c.Front) {
            const uint8_t* s = c.Front + from;
            uint64_t m = ~uint64_t(0);
            if (c.FrontMasked)
                m = Doubled ? static_cast<const uint32_t*>(c.FrontMask)[r >> 1]
                            : static_cast<const uint64_t*>(c.FrontMask)[r];
            if ((m & all) == all) {
                if (Doubled)
                    CopyDoubled(out, s);
                else
                    std::memcpy(out, s, size_t(cell));
            } else {
                for (uint64_t bits = m & all; bits; bits &= bits - 1) {
                    const int k = std::countr_zero(bits);
                    out[k] = s[Doubled ? k >> 1 : k];
                }
            }
        }
        out += cell;
    }
}

} // namespace

// The tiles of DrawMapWith's step 4 for the whole level, without marks, row by row of pixels: a
// row that shows the same rows of the tiles as the row above (every other row at a zoom of two)
// is a copy of it.
void TRenderer::DrawLevelIndices(const TViewGeometry& g, uint8_t* out, qsizetype stride, int top,
                                 int count, const TRenderSettings& settings,
                                 uint8_t hiddenBackground, uint8_t* repeats) {
    const int cellPx = g.CellPixels();
    const int width = cellPx * Map.Width;
    const bool tilesShown = settings.ShowBackground || settings.ShowForeground;
    const TTileCache& tiles = tilesShown ? TileIndices() : Cache;
    const bool scaled = cellPx != CellPixels;
    if (scaled && tilesShown) ScaledTiles(cellPx);
    const size_t area = size_t(cellPx) * size_t(cellPx);
    // Where tile t is at this scale: made first for the whole row of cells (making a scaled
    // tile may move the others), then looked up.
    auto place = [&](int t) { return scaled ? ScaledTileIndices(t) : t; };
    auto indices = [&](int at) {
        return scaled ? &Scaled.Indices[size_t(at) * area] : &tiles.Indices[size_t(at) * 256];
    };
    auto masks = [&](int at) -> const void* {
        return scaled ? static_cast<const void*>(&Scaled.RowMask[size_t(at) * size_t(cellPx)])
                      : static_cast<const void*>(&tiles.RowMask[size_t(at) * 16]);
    };
    std::vector<TIndexCell> cells(size_t(Map.Width));
    std::vector<std::pair<int, int>> places(size_t(Map.Width));   // background, foreground; -1 none
    for (int j = top / cellPx; j < Map.Height && cellPx * j < top + count; ++j) {
        for (int i = 0; i < Map.Width; ++i) {
            const TMapCell cell =
                i < MaxMapWidth && j < MaxMapHeight ? Map.Cells[CellIndex(i, j)] : TMapCell(0);
            auto& [back, front] = places[size_t(i)];
            back = settings.ShowBackground ? place(std::min<int>(CellBackground(cell), tiles.Count)) : -1;
            front = -1;
            cells[size_t(i)].FrontMasked = false;
            if (settings.ShowForeground && CellForeground(cell) != 0) {
                const int t = std::min<int>(CellForeground(cell), tiles.Count);
                const uint8_t opacity = tiles.Opacity[size_t(t)];
                cells[size_t(i)].FrontMasked = settings.TransparentForeground && opacity != 2;
                if (!settings.TransparentForeground || opacity != 0) front = place(t);
            }
        }
        for (int i = 0; i < Map.Width; ++i) {
            const auto [back, front] = places[size_t(i)];
            TIndexCell& c = cells[size_t(i)];
            c.Back = back >= 0 ? indices(back) : nullptr;
            c.Front = front >= 0 ? indices(front) : nullptr;
            c.FrontMask = front >= 0 ? masks(front) : nullptr;
        }
        const int r0 = std::max(0, top - cellPx * j), r1 = std::min(cellPx, top + count - cellPx * j);
        for (int r = r0; r < r1; ++r) {
            const int y = cellPx * j + r - top;
            uint8_t* row = out + y * stride;
            // The tiles' rows repeat where the scale takes the same row of the game's pixels.
            const bool repeat = r > 0 && 16 * r / cellPx == 16 * (r - 1) / cellPx;
            if (repeat) repeats[y] = 1;
            if (repeat && y > 0) {
                std::memcpy(row, row - stride, size_t(width));
                continue;
            }
            switch (cellPx) {
            case 4: DrawIndexRow<4>(row, cells, r, hiddenBackground, cellPx); break;
            case 8: DrawIndexRow<8>(row, cells, r, hiddenBackground, cellPx); break;
            case 16: DrawIndexRow<16>(row, cells, r, hiddenBackground, cellPx); break;
            case 32: DrawIndexRow<32, true>(row, cells, r, hiddenBackground, cellPx); break;
            case 48: DrawIndexRow<48>(row, cells, r, hiddenBackground, cellPx); break;
            case 64: DrawIndexRow<64>(row, cells, r, hiddenBackground, cellPx); break;
            default: DrawIndexRow<0>(row, cells, r, hiddenBackground, cellPx); break;
            }
        }
    }
}

// The same picture as RenderLevelPicture, drawn in bands of whole cell rows and written as each
// band is finished: a band of a few megabytes instead of the whole picture (up to 147 MB) in
// memory. A BMP file stores its rows bottom up, so its bands are drawn from the bottom; a PNG
// file's from the top. Lines and labels that cross a band's edge are drawn in both bands, at the
// same pixels as in one whole picture.
void TRenderer::SaveLevelPicture(const TRenderSettings& settings, const QString& path,
                                 const TViewGeometry& geometry) {
    if (!Map.Loaded) throw EInOutError(path + ": no level is loaded");
    const int cellPx = geometry.CellPixels();
    const int width = cellPx * Map.Width;
    const int rowBytes = width * 4 * cellPx;   // one row of cells
    const int bandRows = std::clamp((4 << 20) / rowBytes, 1, int(Map.Height));
    auto draw = [&](QImage& band, int top, int rows) {
        DrawMapAt(geometry, band, 0, uint16_t(top), Map.Width, uint16_t(rows), 0, 0, Map.Cells, -1,
                  settings);
    };
    if (IsPngFileName(path)) {
        // Bands of about 32 pixel rows, whole rows of cells (a megabyte for the widest level at
        // the zoom of two): they stay in the processor's caches while their colours are looked
        // up and they are compressed.
        const int bandPx = cellPx * std::max(1, 32 / cellPx);
        // A picture of tiles only is drawn straight as palette indices: a byte per pixel to
        // draw and no colours to look up.
        if (const std::optional<QList<QRgb>> colors = LevelIndexColors(settings)) {
            const uint8_t hidden = uint8_t(std::max<qsizetype>(0, colors->indexOf(HiddenBackgroundColor)));
            WriteIndexedPng(path, width, cellPx * Map.Height, bandPx, *colors,
                            [&](uint8_t* out, qsizetype stride, int top, int count, uint8_t* repeats) {
                                DrawLevelIndices(geometry, out, stride, top, count, settings,
                                                 hidden, repeats);
                            });
            return;
        }
        WritePng(path, width, cellPx * Map.Height, bandPx,
                 [&](QImage& band, int top, int rows) {
                     draw(band, top / cellPx, (rows + cellPx - 1) / cellPx);
                 });
        return;
    }
    QImage band(width, cellPx * bandRows, QImage::Format_RGB32);
    if (band.isNull())
        throw EInOutError(QStringLiteral("Not enough memory for a picture of %1 x %2 pixels")
                              .arg(width)
                              .arg(cellPx * bandRows));
    TBmpWriter bmp(path, width, cellPx * Map.Height);
    for (int bottom = Map.Height; bottom > 0; bottom -= bandRows) {
        const int top = std::max(0, bottom - bandRows);
        const int rows = bottom - top;
        draw(band, top, rows);
        bmp.WriteRowsUp(band, 0, cellPx * rows - 1);
    }
    bmp.Commit();
}
