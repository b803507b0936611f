// The renderer's minimap: one pixel per level cell, in the colour of the cell's tile class or
// of its tiles.
#include "_renderer.h"
#include "_renderer_parts.h"

using namespace RendererParts;

// The minimap

namespace {
// The bytes of the level block that decide a tile's minimap colour.
void TileClassBytes(const TLevelBlock& b, uint8_t* out) {
    // Copies n bytes and advances out, so the fields land back to back in this fixed order;
    // MiniMapColors compares the whole buffer byte for byte, so the order must stay the same from
    // call to call.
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

// Caches one colour per tile number below 512 and rebuilds the table only on the first call or
// when the block's class bytes differ from the stored copy.
const TRenderer::TMiniMapColors& TRenderer::MiniMapColors() {
    TMiniMapColors& c = *MiniColors;
    uint8_t classes[sizeof c.Classes];
    TileClassBytes(Map.Block, classes);
    // Identical class bytes mean every cached colour is still right, so nothing is recomputed.
    if (c.Valid && std::memcmp(classes, c.Classes, sizeof classes) == 0) return c;
    std::memcpy(c.Classes, classes, sizeof classes);
    for (int t = 0; t < 512; ++t) {
        // A cell whose foreground is t, and one without a foreground whose background is t
        // (for t = 0 both are the empty cell).
        c.Color[1][t] = MiniMapColor(Map.Block, MakeCell(0, uint16_t(t)));
        // Color[0] is filled for background-only cells and Color[1] for foreground cells, which is
        // the layout PaintMiniMap indexes with [t == fg].
        c.Color[0][t] = MiniMapColor(Map.Block, MakeCell(uint16_t(t), 0));
    }
    c.Valid = true;
    return c;
}

// The picture minimap's colours, decided tile by tile as the minimap meets them.
TRenderer::TTileColors& TRenderer::TileColors() {
    const TTileCache& tiles = Tiles();
    // A new sheet, a new mask or a different tile count drops every decided colour.
    if (Colors.SheetKey != tiles.SheetKey || Colors.MaskKey != tiles.MaskKey ||
        Colors.Background.size() != size_t(tiles.Count + 1)) {
        Colors.SheetKey = tiles.SheetKey;
        Colors.MaskKey = tiles.MaskKey;
        // The value 1 marks a colour not yet decided; there are Count + 1 slots because tile
        // numbers above Count are clamped to Count.
        Colors.Background.assign(size_t(tiles.Count + 1), 1);
        Colors.Foreground.assign(size_t(tiles.Count + 1), 1);
    }
    return Colors;
}

namespace {
// The most frequent of `n` colours, the smallest of equally frequent ones; 0 for none.
QRgb MostFrequent(QRgb* colors, int n) {
    // Sorting puts equal colours next to each other so each run can be counted; strict > keeps the
    // earlier, smaller colour on a tie. For example, {5,3,5,3,7} sorts to {3,3,5,5,7} and gives 3.
    // With n = 0 the result is 0.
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
        NeedTile(n);
        // Each tile takes 1024 cache entries; 256 samples are taken, every second pixel of every
        // second row.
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
        NeedTile(n);
        const uint32_t* px = &Cache.Pixels[size_t(n) * 1024];
        // One mask word per sampled row, with bit 2x set for an opaque sample; a tile with no
        // opaque sample gets 0, which sends callers on to the background.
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
    // A foreground colour of 0 falls through to the background tile.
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
    // Centres the map. A 100-wide map on a 128-wide minimap gives offX = 14.
    const int offX = (MiniMapWidth - width) / 2, offY = (MiniMapHeight - height) / 2;
    // Limits the range to the requested rectangle, the grid, the largest map and the canvas; a
    // negative offset skips the columns that would fall left of the canvas.
    const int x0 = std::max({left, 0, -offX});
    const int x1 = std::min({right, width - 1, MaxMapWidth - 1, px.Width - 1 - offX});
    const int y0 = std::max({top, 0, -offY});
    const int y1 = std::min({bottom, height - 1, MaxMapHeight - 1, px.Height - 1 - offY});
    if (x0 > x1 || y0 > y1) return whole ? canvas.rect() : QRect();
    if (MiniMapKind == TMiniMapKind::Tiles) {
        // TilesColor, with the colours looked up here and decided there on a miss.
        const TTileColors& colors = TileColors();
        // The same clamp as in TileBackgroundColor, so tile numbers above Count read the last
        // slot.
        const size_t last = colors.Background.size() - 1;
        for (int x = x0; x <= x1; ++x) {
            // The grid is stored column by column, so column[y] walks one column in memory order.
            const TMapCell* column = grid + CellIndex(x, 0);
            uint32_t* out = px.Row(offY + y0) + offX + x;
            for (int y = y0; y <= y1; ++y, out += px.Stride) {
                const TMapCell cell = column[y];
                QRgb c = 0;
                if (const uint16_t fg = CellForeground(cell)) {
                    c = colors.Foreground[std::min<size_t>(fg, last)];
                    // An undecided slot is computed and stored, so later cells with the same tile
                    // read it directly.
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
    // Any other minimap kind uses the class colours.
    const TMiniMapColors& colors = MiniMapColors();
    // Column by column, as the grid lies in memory.
    for (int x = x0; x <= x1; ++x) {
        const TMapCell* column = grid + CellIndex(x, 0);
        uint32_t* out = px.Row(offY + y0) + offX + x;
        for (int y = y0; y <= y1; ++y, out += px.Stride) {
            const TMapCell cell = column[y];
            const uint16_t fg = CellForeground(cell);
            // A cell without a foreground is coloured by its background; tiles 512 and above are
            // not in the table and are computed on each visit.
            const uint16_t t = fg ? fg : CellBackground(cell);
            *out = t < 512 ? colors.Color[t == fg][t] : MiniMapColor(Map.Block, cell);
        }
    }
    if (whole) return canvas.rect();
    return QRect(offX + x0, offY + y0, x1 - x0 + 1, y1 - y0 + 1);
}

QRect TRenderer::DrawMiniMap(QImage& canvas, const TMapCell* grid, int width, int height) {
    // Draws nothing and reports no change.
    if (SkipNextDraw) return QRect();
    // Only the dirty rectangle is repainted, and the surround is not refilled.
    if (DirtyValid)
        return PaintMiniMap(canvas, grid, width, height, false, DirtyRect[0], DirtyRect[1],
                            DirtyRect[2], DirtyRect[3]);
    return PaintMiniMap(canvas, grid, width, height, true, 0, 0, width - 1, height - 1);
}

QImage TRenderer::RenderMiniMapPicture() {
    QImage image(MiniMapWidth, MiniMapHeight, QImage::Format_RGB32);
    // An unloaded map leaves only the surround colour.
    if (Map.Loaded)
        PaintMiniMap(image, Map.Cells, Map.Width, Map.Height, true, 0, 0, Map.Width - 1,
                     Map.Height - 1);
    else
        image.fill(MiniMapSurroundColor);
    return image;
}

