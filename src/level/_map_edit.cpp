// Tile editing: every tile change goes through SetCell, which records it in the undo ring and
// reports the cell to the renderer. Nothing here allocates memory.
#include "_map.h"
#include "_tileset.h"
#include <algorithm>
#include <cstring>

namespace {

int PositiveMod(int a, int n) {
    const int r = a % n;
    return r < 0 ? r + n : r;
}

uint16_t Half(TMapCell c, int layer) { return layer ? CellForeground(c) : CellBackground(c); }

}  // namespace

void TMap::SetCell(int x, int y, TMapCell value) {
    if (!Inside(x, y)) return;
    TUndoRecord& r = UndoRing[UndoPos];
    r.X = uint16_t(x);
    r.Y = uint16_t(y);
    r.Cell = Cells[CellIndex(x, y)];
    const bool begins = NewStep;
    r.GroupStart = begins ? 1 : 0;
    if (begins) UndoNames[UndoPos] = TStepName{NextTileStep, 0, 0};
    NewStep = false;
    ItemStepOpen = false;
    StatsCounted = false;
    UndoPos = (UndoPos + 1) % UndoCapacity;
    if (UndoPos == UndoOldest) DropOldestStep(UndoPos);   // ring full
    UndoTop = UndoPos;
    NotifyUndoState(true, false);
    Cells[CellIndex(x, y)] = value;
    NoteChange();
    if (ChangeListener) ChangeListener->InvalidateTile(uint16_t(x), uint16_t(y));
    if (begins) NotifySteps();
}

void TMap::PlaceTile(int x, int y, uint16_t brush) {
    if (!Inside(x, y)) return;
    uint16_t v = brush;
    if (v == TilePattern) {
        const int pw = std::min<int>(Pattern.Width, PatternMax);
        const int ph = std::min<int>(Pattern.Height, PatternMax);
        if (pw == 0 || ph == 0) return;
        // Anchored to the level grid: cell (x, y) always receives the same pattern entry.
        v = Pattern.Tiles[x % pw][y % ph];
    }
    TMapCell c = Cells[CellIndex(x, y)];
    if (v == TileErase)
        c = MakeCell(CellBackground(c), 0);
    else if (TileLayer(v) == 1)
        c = MakeCell(CellBackground(c), v);
    else
        c = MakeCell(v, CellForeground(c));
    SetCell(x, y, c);
}

void TMap::FillArea(int x, int y, int width, int height, uint16_t brush) {
    StartStep(TStepKind::Painting);
    if (ChangeListener) ChangeListener->BeginChange();
    // Only the part of the rectangle that lies inside the level is visited.
    const int i0 = std::max(0, -x), j0 = std::max(0, -y);
    const int i1 = std::min(width, Width - x), j1 = std::min(height, Height - y);
    for (int i = i0; i < i1; ++i)
        for (int j = j0; j < j1; ++j) PlaceTile(x + i, y + j, brush);
}

void TMap::SetPattern(const TPattern& pattern) {
    Pattern = pattern;
    Pattern.Width = std::min<uint16_t>(Pattern.Width, PatternMax);
    Pattern.Height = std::min<uint16_t>(Pattern.Height, PatternMax);
}

void TMap::CopyPattern(int x, int y, int layer, int width, int height) {
    if (width < 1 || height < 1) return;
    const int pw = std::min(width, PatternMax), ph = std::min(height, PatternMax);
    std::memset(Pattern.Tiles, 0, sizeof Pattern.Tiles);
    Pattern.Width = uint16_t(pw);
    Pattern.Height = uint16_t(ph);
    // Stored at the rotated position so that painting the pattern back reproduces the copied
    // tiles at the very cells they came from.
    const int ox = PositiveMod(x, pw), oy = PositiveMod(y, ph);
    for (int i = 0; i < pw; ++i)
        for (int j = 0; j < ph; ++j) {
            const uint16_t v = Inside(x + i, y + j) ? Half(Cells[CellIndex(x + i, y + j)], layer) : 0;
            Pattern.Tiles[(ox + i) % pw][(oy + j) % ph] = v;
        }
}

void TMap::RotatePattern(int direction) {
    const int w = std::min<int>(Pattern.Width, PatternMax);
    const int h = std::min<int>(Pattern.Height, PatternMax);
    if (w == 0 || h == 0) return;
    uint16_t old[PatternMax][PatternMax];
    std::memcpy(old, Pattern.Tiles, sizeof old);
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) {
            int si = i, sj = j;
            switch (direction) {
            case 0: si = (i + 1) % w; break;        // left
            case 1: sj = (j + 1) % h; break;        // up
            case 2: si = (i + w - 1) % w; break;    // right
            case 3: sj = (j + h - 1) % h; break;    // down
            default: return;
            }
            Pattern.Tiles[i][j] = old[si][sj];
        }
}

void TMap::CopyBlock(int x, int y, int width, int height, int layer, bool allLayers,
                     TMapBlock& block) const {
    width = std::clamp(width, 0, MaxMapWidth);
    height = std::clamp(height, 0, MaxMapHeight);
    block.Width = uint16_t(width);
    block.Height = uint16_t(height);
    block.Layer = uint16_t(layer);
    block.AllLayers = allLayers ? 1 : 0;
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            block.Cells[CellIndex(i, j)] = Inside(x + i, y + j) ? Cells[CellIndex(x + i, y + j)] : 0;
}

void TMap::PasteBlock(int x, int y, int layer, bool allLayers, const TMapBlock& block) {
    StartStep(TStepKind::BlockPlacement);
    if (ChangeListener) ChangeListener->BeginChange();
    const int bw = std::min<int>(block.Width, MaxMapWidth);
    const int bh = std::min<int>(block.Height, MaxMapHeight);
    for (int i = 0; i < bw; ++i)
        for (int j = 0; j < bh; ++j) {
            const int tx = x + i, ty = y + j;
            if (!Inside(tx, ty)) continue;
            const TMapCell c = block.Cells[CellIndex(i, j)];
            // A foreground half that holds nothing keeps the level's foreground, in either mode.
            const bool noForeground = CellForeground(c) == BlockNothing;
            if (allLayers) {
                const uint16_t foreground = noForeground ? CellForeground(Cells[CellIndex(tx, ty)]) : CellForeground(c);
                SetCell(tx, ty, MakeCell(CellBackground(c), foreground));
            } else if (!(layer == 1 && noForeground))
                PlaceTile(tx, ty, Half(c, layer));
        }
}

// One visit of the fill: place the tile when the cell still shows the target; true when the
// placement changed the compared half, so that the fill spreads from here.
bool TMap::FillVisit(int x, int y, uint16_t target) {
    if (Half(Cells[CellIndex(x, y)], FillLayer) != target) return false;
    PlaceTile(x, y, FillTile);
    return Half(Cells[CellIndex(x, y)], FillLayer) != target;
}

void TMap::FloodFill(int x, int y, uint16_t brush) {
    if (!Inside(x, y)) return;
    // The press that began the double click painted a step of its own starting at this cell;
    // the fill replaces it.
    if (UndoPos != UndoOldest) {
        uint32_t p = UndoPos;
        do {
            p = (p + UndoCapacity - 1) % UndoCapacity;
            if (UndoRing[p].GroupStart) {
                if (UndoRing[p].X == x && UndoRing[p].Y == y) Undo();
                break;
            }
        } while (p != UndoOldest);
    }
    StartStep(TStepKind::Fill);
    if (ChangeListener) ChangeListener->BeginChange();
    FillLayer = brush < TileCount ? TileLayer(brush) : 0;
    FillTile = brush;
    const uint16_t target = Half(Cells[CellIndex(x, y)], FillLayer);

    // Depth-first like a recursive visit (left, right, up, down from each spreading cell), on an
    // explicit stack, so the cells are placed in the same order and the undo records match.
    int depth = 0;
    if (FillVisit(x, y, target)) FillStack[depth++] = {uint16_t(x), uint16_t(y), 0};
    while (depth > 0) {
        TFillFrame& f = FillStack[depth - 1];
        if (f.Next == 4) {
            --depth;
            continue;
        }
        int nx = f.X, ny = f.Y;
        bool exists = false;
        switch (f.Next++) {
        case 0: exists = nx > 0; --nx; break;
        case 1: exists = nx < Width - 1; ++nx; break;
        case 2: exists = ny > 0; --ny; break;
        case 3: exists = ny < Height - 1; ++ny; break;
        }
        // Each spreading cell is pushed once (its compared half changes), so the depth never
        // exceeds the number of cells.
        if (exists && FillVisit(nx, ny, target)) FillStack[depth++] = {uint16_t(nx), uint16_t(ny), 0};
    }
}

void TMap::TraceWindowEdge(int x, int y) {
    if (ChangeListener) ChangeListener->BeginChange();
    if (UndoTop != UndoPos) {
        UndoTop = UndoPos;   // the redo history is dropped
        NotifyUndoState(UndoPos != UndoOldest, false);
    }
    if (!Inside(x, y)) return;
    auto notWindow = [&](int cx, int cy) {
        return !Inside(cx, cy) || CellBackground(Cells[CellIndex(cx, cy)]) != 255;
    };
    int px = x, py = y;
    int records = 0;
    // Inside a stroke that has its step the walk joins it.
    const bool joins = StrokeOpen && StrokeStepBegun && !NewStep && UndoPos != UndoOldest;
    // The walk writes its records beyond UndoPos without touching the cells, so it sees the
    // level as it was; Redo then applies them as one step.
    while (CellBackground(Cells[CellIndex(px, py)]) == 0) {
        int mask = 0;
        if (notWindow(px, py - 1)) mask |= 1;
        if (notWindow(px - 1, py)) mask |= 2;
        if (notWindow(px + 1, py)) mask |= 4;
        if (notWindow(px, py + 1)) mask |= 8;
        if (notWindow(px - 1, py - 1)) mask |= 16;
        if (notWindow(px + 1, py - 1)) mask |= 32;
        if (notWindow(px - 1, py + 1)) mask |= 64;
        if (notWindow(px + 1, py + 1)) mask |= 128;
        int piece, dx = 0, dy = 0;
        switch (mask & 15) {
        case 3: piece = 4; dy = -1; break;
        case 5: piece = 5; dx = 1; break;
        case 7: piece = 1; dx = 1; break;
        case 10: piece = 6; dx = -1; break;
        case 11: piece = 0; dy = -1; break;
        case 12: piece = 7; dy = 1; break;
        case 13: piece = 2; dy = 1; break;
        case 14: piece = 3; dx = -1; break;
        case 15:
            switch (mask) {
            case 127: piece = 4; dx = 1; break;
            case 191: piece = 5; dy = 1; break;
            case 223: piece = 6; dy = -1; break;
            case 239: piece = 7; dx = -1; break;
            default: piece = -1;
            }
            break;
        default: piece = -1;
        }
        if (piece < 0) break;
        TUndoRecord& r = UndoRing[UndoTop];
        r.X = uint16_t(px);
        r.Y = uint16_t(py);
        r.Cell = MakeCell(Tileset.WindowEdgeTiles[piece], CellForeground(Cells[CellIndex(px, py)]));
        r.GroupStart = records == 0 && !joins ? 1 : 0;   // the walk's first record starts its step
        UndoTop = (UndoTop + 1) % UndoCapacity;
        if (UndoTop == UndoOldest) DropOldestStep(UndoTop);
        ++records;
        px += dx;
        py += dy;
        if ((px == x && py == y) || !Inside(px, py) || records == 1001) break;
    }
    if (records == 0) return;
    UndoRing[UndoPos].GroupStart = joins ? 0 : 1;
    if (!joins) UndoNames[UndoPos] = TStepName{TStepKind::WindowEdge, 0, 0};
    NewStep = false;
    Redo();
    if (StrokeOpen) StrokeStepBegun = true;
}

void TMap::Resize(int width, int height) {
    if ((width == Width && height == Height) || width > MaxMapWidth || height > MaxMapHeight ||
        width < 1 || height < 1)
        return;
    // Cells that come back into the level are empty, not what an earlier, larger size left.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (y >= Height || x >= Width) Cells[CellIndex(x, y)] = 0;
    Width = uint16_t(width);
    Height = uint16_t(height);
    // The limits of the Other page's border fields are the level's size.
    RefreshFlags |= rfOther;
    ResetUndo();
    NoteChange();
    UpdateStats();
}

void TMap::Shift(int direction, int count) {
    if (direction < 0 || direction > 3 || count < 0) return;
    const int w = Width, h = Height;
    const int n = count;
    auto column = [&](int x) { return Cells + CellIndex(x, 0); };
    switch (direction) {
    case 0:   // left: cell (x, y) receives (x + n, y)
        for (int x = 0; x < w; ++x) {
            if (x + n < w)
                std::memmove(column(x), column(x + n), h * sizeof(TMapCell));
            else
                std::fill_n(column(x), h, TMapCell(0));
        }
        break;
    case 2:   // right: cell (x, y) receives (x - n, y)
        for (int x = w - 1; x >= 0; --x) {
            if (x - n >= 0)
                std::memmove(column(x), column(x - n), h * sizeof(TMapCell));
            else
                std::fill_n(column(x), h, TMapCell(0));
        }
        break;
    case 1:   // up: cell (x, y) receives (x, y + n)
        for (int x = 0; x < w; ++x) {
            TMapCell* c = column(x);
            if (n < h) std::memmove(c, c + n, (h - n) * sizeof(TMapCell));
            std::fill(c + std::max(h - n, 0), c + h, TMapCell(0));
        }
        break;
    case 3:   // down: cell (x, y) receives (x, y - n)
        for (int x = 0; x < w; ++x) {
            TMapCell* c = column(x);
            if (n < h) std::memmove(c + n, c, (h - n) * sizeof(TMapCell));
            std::fill(c, c + std::min(n, h), TMapCell(0));
        }
        break;
    }
    // Objects move with the tiles and pile up at the level's edge; none is removed.
    const int64_t dx = direction == 0 ? -16 * int64_t(n) : direction == 2 ? 16 * int64_t(n) : 0;
    const int64_t dy = direction == 1 ? -16 * int64_t(n) : direction == 3 ? 16 * int64_t(n) : 0;
    const int64_t maxX = std::max(w * 16 - 1, 0), maxY = std::max(h * 16 - 1, 0);
    for (TMapObject& o : Block.Objects) {
        o.X = uint16_t(std::clamp<int64_t>(o.X + dx, 0, maxX));
        o.Y = uint16_t(std::clamp<int64_t>(o.Y + dy, 0, maxY));
    }
    ResetUndo();
    NoteChange();
    UpdateStats();
    RefreshFlags = rfAll;
}

bool ReadClipboardBlock(const void* data, size_t size, TMapBlock& block) {
    if (!data || size != sizeof(TMapBlock)) return false;
    uint16_t header[2];
    std::memcpy(header, data, sizeof header);
    if (header[0] > MaxMapWidth || header[1] > MaxMapHeight) return false;
    std::memcpy(&block, data, sizeof(TMapBlock));
    return true;
}
