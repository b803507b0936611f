// The renderer's tile caches: the tile sheet at the zoom of two (32-bit pixels, row masks and
// opacity, and palette indices for pictures drawn as indices), and the tiles at the view's other
// scales, made from it as they are first drawn.
#include "_renderer.h"
#include "_png.h"
#include "_renderer_parts.h"
#include <cstring>

using namespace RendererParts;

namespace {

// Whether two pictures hold the same bytes: format, colour table and every scan line's bytes
// that hold pixels (stricter than the pixels' colours, never looser).
bool SameBits(const QImage& a, const QImage& b) {
    if (a.cacheKey() == b.cacheKey()) return true;
    if (a.size() != b.size() || a.format() != b.format() || a.colorTable() != b.colorTable()) return false;
    const size_t n = (size_t(a.width()) * size_t(a.depth()) + 7) / 8;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), n) != 0) return false;
    return true;
}

}  // namespace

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
    SheetCache();
    if (!Cache.Pixels) {
        Cache.Pixels.reset(new uint32_t[size_t(Cache.Count + 1) * 1024]);
        std::fill_n(&Cache.Pixels[size_t(Cache.Count) * 1024], 1024, KeyPixel);   // the blank tile
    }
    return Cache;
}

void TRenderer::MakeTile(int n) {
    ReadTile(n, &Cache.Pixels[size_t(n) * 1024], nullptr);
    Cache.Made[size_t(n)] = 1;
}

void TRenderer::SheetCache() {
    const QImage& sheet = Tileset.TileSheet;
    const QImage& mask = Tileset.MaskSheet;
    if (Cache.SheetKey == sheet.cacheKey() && Cache.MaskKey == mask.cacheKey()) return;
    // New pictures with the same pixels (the same tileset read again): the tiles made from the
    // old ones stay, and so do the other scales and colours made from them.
    if (Cache.SheetKey != -1 && SameBits(sheet, Cache.SourceSheet) && SameBits(mask, Cache.SourceMask)) {
        const qint64 oldSheet = Cache.SheetKey, oldMask = Cache.MaskKey;
        Cache.SheetKey = sheet.cacheKey();
        Cache.MaskKey = mask.cacheKey();
        // The pictures read from are the new ones where they were the old ones themselves, so
        // that the old ones are let go.
        if (Cache.Sheet.cacheKey() == Cache.SourceSheet.cacheKey()) Cache.Sheet = sheet;
        if (Cache.Mask.cacheKey() == Cache.SourceMask.cacheKey()) Cache.Mask = mask;
        Cache.SourceSheet = sheet;
        Cache.SourceMask = mask;
        if (Scaled.SheetKey == oldSheet && Scaled.MaskKey == oldMask) {
            Scaled.SheetKey = Cache.SheetKey;
            Scaled.MaskKey = Cache.MaskKey;
        }
        if (Colors.SheetKey == oldSheet && Colors.MaskKey == oldMask) {
            Colors.SheetKey = Cache.SheetKey;
            Colors.MaskKey = Cache.MaskKey;
        }
        return;
    }
    TTileCache c;
    c.SheetKey = sheet.cacheKey();
    c.MaskKey = mask.cacheKey();
    c.SourceSheet = sheet;
    c.SourceMask = mask;
    c.Sheet = Is32Bit(sheet) ? sheet : sheet.convertToFormat(QImage::Format_RGB32);
    c.Mask = mask;
    if (!c.Mask.isNull() && c.Mask.format() != QImage::Format_Mono && c.Mask.format() != QImage::Format_MonoLSB)
        c.Mask = c.Mask.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    for (int i = 0; i < 2 && i < c.Mask.colorCount(); ++i) c.MaskWhite[i] = qGray(c.Mask.color(i)) >= 128;
    c.MaskLsb = c.Mask.format() == QImage::Format_MonoLSB;
    const int sheetRows = c.Sheet.isNull() ? 0 : (c.Sheet.height() + 15) / 16;
    c.Count = int(std::min<qint64>(qint64(TilesPerSheetRow) * sheetRows, 65536));
    c.RowMask.assign(size_t(c.Count + 1) * 16, 0);
    c.Opacity.assign(size_t(c.Count + 1), 0);
    c.Made.assign(size_t(c.Count + 1), 0);
    c.Made[size_t(c.Count)] = 1;   // the blank tile: all transparent (its pixels come with Tiles())
    Cache = std::move(c);
}

// Colours as palette indices, tile after tile; the key colour takes index 0, which fills the
// blank tile.
struct TRenderer::TIndexing {
    TColorPalette Colors;
    bool Indexed = true;   // the colours so far fit a palette
    uint32_t LastColor = KeyPixel;
    uint8_t LastIndex = 0;
    TIndexing() { Colors.IndexOf(KeyPixel); }
};

void TRenderer::ReadTile(int n, uint32_t* pixels, TIndexing* indexing) {
    const QImage& sheet = Cache.Sheet;
    const QImage& mask = Cache.Mask;
    const int baseX = 16 * (n % TilesPerSheetRow), baseY = 16 * (n / TilesPerSheetRow);
    uint32_t* rowMask = &Cache.RowMask[size_t(n) * 16];
    uint8_t* indices = indexing && indexing->Indexed ? &Cache.Indices[size_t(n) * 256] : nullptr;
    for (int py = 0; py < 16; ++py) {
        const int sy = baseY + py;
        const QRgb* src = sy < sheet.height() ? reinterpret_cast<const QRgb*>(sheet.constScanLine(sy)) : nullptr;
        const uchar* mbits = sy < mask.height() ? mask.constScanLine(sy) : nullptr;
        uint32_t bits = 0;
        for (int px = 0; px < 16; ++px) {
            const int sx = baseX + px;
            const uint32_t color = (src && sx < sheet.width()) ? (src[sx] | 0xff000000u) : KeyPixel;
            bool transparent;
            if (mbits && sx < mask.width()) {
                const int bit = Cache.MaskLsb ? (mbits[sx >> 3] >> (sx & 7)) & 1
                                              : (mbits[sx >> 3] >> (7 - (sx & 7))) & 1;
                transparent = Cache.MaskWhite[bit];
            } else {
                transparent = color == KeyPixel;
            }
            if (!transparent) bits |= 3u << (2 * px);
            if (pixels) {
                uint32_t* o = pixels + 2 * py * CellPixels + 2 * px;
                o[0] = o[1] = o[CellPixels] = o[CellPixels + 1] = color;
            }
            if (indices) {
                if (color != indexing->LastColor) {
                    const int index = indexing->Colors.IndexOf(color);
                    indexing->LastColor = color;
                    indexing->LastIndex = uint8_t(index);
                    if (index < 0) {   // more than 256 colours: no indices
                        indexing->Indexed = false;
                        indices = nullptr;
                        continue;
                    }
                }
                indices[16 * py + px] = indexing->LastIndex;
            }
        }
        rowMask[py] = bits;
    }
    bool any = false, all = true;
    for (int py = 0; py < 16; ++py) {
        any = any || rowMask[py] != 0;
        all = all && rowMask[py] == 0xffffffffu;
    }
    Cache.Opacity[size_t(n)] = all ? 2 : any ? 1 : 0;
}

// Every tile read for its indices, row masks and opacity, in one pass over the sheet.
const TRenderer::TTileCache& TRenderer::TileIndices() {
    SheetCache();
    if (Cache.IndicesMade) return Cache;
    TIndexing indexing;
    Cache.Indices.assign(size_t(Cache.Count + 1) * 256, 0);
    for (int n = 0; n < Cache.Count; ++n) ReadTile(n, nullptr, &indexing);
    Cache.IndicesMade = true;
    if (indexing.Indexed) {
        Cache.IndexColors = indexing.Colors.List();
    } else {
        Cache.Indices.clear();
        Cache.IndexColors.clear();
    }
    return Cache;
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
    NeedTile(n);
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

