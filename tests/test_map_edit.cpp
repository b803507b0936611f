// Tile editing operations of the level model: painting, patterns, blocks, objects, flood fill,
// window edges, resize and shift.
#include "map_fixture.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

namespace {

constexpr int FgTile = 20;   // masked in every bench below: a foreground tile
constexpr int FgTile2 = 21;

// Every cell of the level gets its own background tile.
void Number(TMapBench& b) {
    for (int x = 0; x < b.Map.Width; ++x)
        for (int y = 0; y < b.Map.Height; ++y) b.Map.Cell(x, y) = MakeCell(uint16_t(100 + 10 * y + x), 0);
}

struct TRec {
    int X, Y;
    TMapCell Cell;
    bool operator==(const TRec& o) const { return X == o.X && Y == o.Y && Cell == o.Cell; }
};

// The undoable records, oldest first.
std::vector<TRec> Records(const TMap& m) {
    std::vector<TRec> r;
    for (uint32_t p = m.UndoOldest; p != m.UndoPos; p = (p + 1) % UndoCapacity)
        r.push_back({m.UndoRing[p].X, m.UndoRing[p].Y, m.UndoRing[p].Cell});
    return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TEST(MapEdit, PlaceTilePutsEachBrushIntoItsLayer) {
    struct TCase {
        const char* Name;
        TMapCell Before;
        uint16_t Brush;
        TMapCell After;
    };
    const TCase cases[] = {
        {"foreground tile keeps the background", MakeCell(5, 0), FgTile, MakeCell(5, FgTile)},
        {"background tile keeps the foreground", MakeCell(5, FgTile), 7, MakeCell(7, FgTile)},
        {"erase clears the foreground only", MakeCell(5, FgTile), TileErase, MakeCell(5, 0)},
        {"erase without foreground still records", MakeCell(5, 0), TileErase, MakeCell(5, 0)},
        {"value 500 and up is a background tile", MakeCell(5, FgTile), 600, MakeCell(600, FgTile)},
        {"the same tile again still records", MakeCell(7, 0), 7, MakeCell(7, 0)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMapBench b(4, 4, {FgTile});
        b.Map.Cell(1, 2) = c.Before;
        b.Map.PlaceTile(1, 2, c.Brush);
        EXPECT_EQ(b.Map.Cell(1, 2), c.After);
        ASSERT_EQ(b.UndoCount(), 1);
        EXPECT_EQ(TMapCell(b.Map.UndoRing[0].Cell), c.Before);
        EXPECT_EQ(b.Changes.Invalidated, (std::vector<std::pair<int, int>>{{1, 2}}));
    }
}

TEST(MapEdit, PatternBrushWithoutPatternDoesNothing) {
    TMapBench b(4, 4);
    b.Map.FillArea(0, 0, 2, 2, TilePattern);
    EXPECT_EQ(b.UndoCount(), 0);
    EXPECT_TRUE(b.Changes.Invalidated.empty());
}

TEST(MapEdit, FillAreaIsClippedToTheLevelAndIsOneStep) {
    TMapBench b(5, 4);
    b.Map.FillArea(-1, -1, 3, 3, 9);
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 4; ++y) EXPECT_EQ(b.Bg(x, y), (x < 2 && y < 2) ? 9 : 0) << x << "," << y;
    EXPECT_EQ(b.UndoCount(), 4);
    EXPECT_EQ(b.Changes.BeginChanges, 1);
    EXPECT_EQ(b.Changes.Invalidated.size(), 4u);
    b.Map.Undo();
    EXPECT_EQ(b.Bg(0, 0), 0);
    EXPECT_EQ(b.Bg(1, 1), 0);
    EXPECT_FALSE(b.View.UndoEnabled);

    b.Map.FillArea(3, 2, 10, 10, 8);   // runs over the right and bottom edges
    EXPECT_EQ(b.UndoCount(), 4);
    EXPECT_EQ(b.Bg(4, 3), 8);
}

TEST(MapEdit, PatternIsAnchoredToTheGrid) {
    TMapBench b(12, 8);
    Number(b);
    b.Map.CopyPattern(5, 3, 0, 3, 2);
    ASSERT_EQ(b.Map.Pattern.Width, 3);
    ASSERT_EQ(b.Map.Pattern.Height, 2);
    auto copied = [](int x, int y) { return uint16_t(100 + 10 * y + x); };

    // Painted back over the rectangle it came from: the same tiles.
    b.Map.FillArea(0, 0, 12, 8, 0);
    b.Map.FillArea(5, 3, 3, 2, TilePattern);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_EQ(b.Bg(5 + i, 3 + j), copied(5 + i, 3 + j));

    // One cell further right: cell (6 + i, 3 + j) gets column 5 + ((1 + i) mod 3).
    b.Map.FillArea(0, 0, 12, 8, 0);
    b.Map.FillArea(6, 3, 3, 2, TilePattern);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_EQ(b.Bg(6 + i, 3 + j), copied(5 + (1 + i) % 3, 3 + j));
}

TEST(MapEdit, CopyPatternReadsCellsOutsideAsZeroAndKeepsAtMostEightByEight) {
    TMapBench b(12, 10, {FgTile});
    Number(b);
    b.Map.Cell(11, 9) = MakeCell(3, FgTile);
    b.Map.CopyPattern(10, 9, 0, 3, 2);   // partly outside; entry [x mod 3][y mod 2]
    EXPECT_EQ(b.Map.Pattern.Tiles[10 % 3][9 % 2], 200);   // cell (10, 9)
    EXPECT_EQ(b.Map.Pattern.Tiles[11 % 3][9 % 2], 3);     // cell (11, 9)
    EXPECT_EQ(b.Map.Pattern.Tiles[12 % 3][9 % 2], 0);     // column 12: outside
    for (int x = 10; x < 13; ++x) EXPECT_EQ(b.Map.Pattern.Tiles[x % 3][10 % 2], 0);   // row 10
    b.Map.CopyPattern(10, 9, 1, 3, 2);   // the foreground layer
    EXPECT_EQ(b.Map.Pattern.Tiles[11 % 3][9 % 2], FgTile);
    EXPECT_EQ(b.Map.Pattern.Tiles[10 % 3][9 % 2], 0);

    b.Map.CopyPattern(0, 0, 0, 12, 10);
    EXPECT_EQ(b.Map.Pattern.Width, 8);
    EXPECT_EQ(b.Map.Pattern.Height, 8);
}

TEST(MapEdit, RotatePatternMovesContentsWithWrapAround) {
    TMapBench b(2, 2);
    TPattern p{};
    p.Width = 3;
    p.Height = 2;
    const uint16_t start[3][2] = {{300, 1}, {2, 65000}, {4, 5}};   // [x][y]
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) p.Tiles[x][y] = start[x][y];
    p.Tiles[3][0] = 11;   // outside Width x Height
    struct TCase {
        int Direction;
        uint16_t Want[3][2];
    };
    const TCase cases[] = {
        {0, {{2, 65000}, {4, 5}, {300, 1}}},   // left
        {1, {{1, 300}, {65000, 2}, {5, 4}}},   // up
        {2, {{4, 5}, {300, 1}, {2, 65000}}},   // right
        {3, {{1, 300}, {65000, 2}, {5, 4}}},   // down (two rows: the same as up)
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Direction);
        b.Map.SetPattern(p);
        b.Map.RotatePattern(c.Direction);
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 2; ++y) EXPECT_EQ(b.Map.Pattern.Tiles[x][y], c.Want[x][y]);
        EXPECT_EQ(b.Map.Pattern.Tiles[3][0], 11);   // outside Width x Height: untouched
    }
    b.Map.SetPattern(p);
    for (int k = 0; k < 3; ++k) b.Map.RotatePattern(0);
    EXPECT_EQ(std::memcmp(&b.Map.Pattern, &p, sizeof p), 0);
    EXPECT_EQ(b.UndoCount(), 0);
}

TEST(MapEdit, CopyBlockAndPasteBlock) {
    TMapBench b(6, 5, {FgTile});
    Number(b);
    b.Map.Cell(4, 4) = MakeCell(7, FgTile2);
    auto block = std::make_unique<TMapBlock>();
    b.Map.CopyBlock(4, 3, 3, 2, 0, false, *block);   // column 6 lies outside
    EXPECT_EQ(block->Width, 3);
    EXPECT_EQ(block->Height, 2);
    EXPECT_EQ(block->Cells[CellIndex(0, 1)], MakeCell(7, FgTile2));   // both halves
    EXPECT_EQ(block->Cells[CellIndex(2, 0)], 0u);                     // outside: empty

    // All layers: whole cells, clipped at the level's edge, one step.
    b.Map.PasteBlock(-1, 0, 0, true, *block);   // block column 0 falls left of the level
    EXPECT_EQ(b.Map.Cell(0, 1), MakeCell(145, 0));
    EXPECT_EQ(b.Map.Cell(1, 0), 0u);
    EXPECT_EQ(b.UndoCount(), 4);
    EXPECT_EQ(b.Changes.BeginChanges, 1);

    // One layer: the background half through PlaceTile, so a masked tile lands in front.
    block->Cells[CellIndex(0, 0)] = MakeCell(FgTile, 0);
    b.Map.Cell(3, 3) = MakeCell(50, 0);
    b.Map.Cell(3, 4) = MakeCell(51, 2);
    b.Map.PasteBlock(3, 3, 0, false, *block);
    EXPECT_EQ(b.Map.Cell(3, 3), MakeCell(50, FgTile));
    EXPECT_EQ(b.Map.Cell(3, 4), MakeCell(7, 2));
    b.Map.Undo();
    EXPECT_EQ(b.Map.Cell(3, 3), MakeCell(50, 0));
    EXPECT_EQ(b.Map.Cell(0, 1), MakeCell(145, 0));   // the first paste is its own step

    TMapBlock& empty = *block;
    empty.Width = 0;
    const int before = b.UndoCount();
    b.Map.PasteBlock(0, 0, 0, true, empty);
    EXPECT_EQ(b.UndoCount(), before);
}

// A block made from a preset holds background tiles only: its foreground halves say "nothing"
// (BlockNothing), and placing it changes only the background, in both modes. The window tile
// 255 in a background half is a tile like any other.
TEST(MapEdit, APasteLeavesTheForegroundWhereTheBlockHoldsNone) {
    TMapBench b(6, 4, {FgTile, FgTile2});
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 4; ++y) b.Map.Cell(x, y) = MakeCell(1, x % 2 ? FgTile : 0);
    auto block = std::make_unique<TMapBlock>();
    block->Width = 3;
    block->Height = 2;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) block->Cells[CellIndex(i, j)] = MakeCell(uint16_t(40 + i), BlockNothing);
    block->Cells[CellIndex(2, 1)] = MakeCell(255, FgTile2);   // the window, with a foreground tile

    for (const bool allLayers : {true, false}) {
        SCOPED_TRACE(allLayers ? "all layers" : "one layer");
        b.Map.PasteBlock(1, 1, 0, allLayers, *block);
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 4; ++y) {
                const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
                uint16_t bg = inside ? uint16_t(40 + x - 1) : 1;
                uint16_t fg = x % 2 ? FgTile : 0;
                if (x == 3 && y == 2) {
                    bg = 255;
                    if (allLayers) fg = FgTile2;   // a foreground that the block holds replaces the level's
                }
                EXPECT_EQ(b.Bg(x, y), bg) << x << "," << y;
                EXPECT_EQ(b.Fg(x, y), fg) << x << "," << y;
            }
        b.Map.Undo();
        EXPECT_EQ(b.Bg(2, 1), 1);
    }
    // Placed for the foreground layer, a half that holds nothing writes nothing at all.
    const int before = b.UndoCount();
    block->Cells[CellIndex(2, 1)] = MakeCell(255, BlockNothing);
    b.Map.PasteBlock(0, 0, 1, false, *block);
    EXPECT_EQ(b.UndoCount(), before);
    EXPECT_EQ(b.Fg(1, 0), FgTile);
}

TEST(MapEdit, AddObjectCopyAndClearObject) {
    TMapBench b(4, 4);
    TMapObject& src = b.Map.Block.Objects[3];
    src.ObjType = 2;
    src.Var5 = 777;
    src.Behavior = 12;
    src.Unused3[4] = 9;
    b.Map.UpdateStats();
    EXPECT_EQ(b.Map.AddObjectCopy(3, 40, 50), 0);
    TMapObject want = src;
    want.X = 40;
    want.Y = 50;
    EXPECT_EQ(std::memcmp(&b.Map.Block.Objects[0], &want, sizeof want), 0);
    EXPECT_TRUE(b.View.Panel5.endsWith("Obj: 2"));

    b.Map.ClearObject(3);
    TMapObject freed{};
    freed.ObjType = 65535;
    EXPECT_EQ(std::memcmp(&b.Map.Block.Objects[3], &freed, sizeof freed), 0);
    EXPECT_TRUE(b.View.Panel5.endsWith("Obj: 1"));

    for (int i = 1; i < 149; ++i) b.Map.Block.Objects[i].ObjType = 1;
    EXPECT_EQ(b.Map.AddObjectCopy(0, 1, 1), 149);   // the last slot is usable
    EXPECT_EQ(b.Map.AddObjectCopy(0, 1, 1), -1);    // and there is no slot 150
    EXPECT_EQ(b.UndoCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Flood fill

namespace {

// The fill as a plain recursive visit, on a copy of the grid: the records it would write.
struct TReferenceFill {
    std::vector<TMapCell> Grid;
    int W, H, Layer;
    uint16_t Target, Brush;
    const TMap& Map;
    std::vector<TRec> Out;

    uint16_t Half(int x, int y) const {
        const TMapCell c = Grid[CellIndex(x, y)];
        return Layer ? CellForeground(c) : CellBackground(c);
    }
    void Visit(int x, int y) {
        if (Half(x, y) != Target) return;
        uint16_t v = Brush;
        if (v == TilePattern) v = Map.Pattern.Tiles[x % Map.Pattern.Width][y % Map.Pattern.Height];
        TMapCell& c = Grid[CellIndex(x, y)];
        Out.push_back({x, y, c});
        c = Map.TileLayer(v) ? MakeCell(CellBackground(c), v) : MakeCell(v, CellForeground(c));
        if (Half(x, y) == Target) return;
        if (x > 0) Visit(x - 1, y);
        if (x < W - 1) Visit(x + 1, y);
        if (y > 0) Visit(x, y - 1);
        if (y < H - 1) Visit(x, y + 1);
    }
};

}  // namespace

TEST(MapFloodFill, PlacesTheSameCellsInTheSameOrderAsTheRecursiveVisit) {
    // An irregular area of background 0 inside walls of 1, filled with a pattern that holds the
    // target tile itself in places (those cells are placed but do not spread).
    const char* rows[] = {
        "0001000000",
        "0101011110",
        "0100000010",
        "0111101010",
        "0000001000",
        "1110111011",
    };
    for (uint16_t brush : {uint16_t(5), TilePattern}) {
        SCOPED_TRACE(brush);
        TMapBench b(10, 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x) b.Map.Cell(x, y) = MakeCell(uint16_t(rows[y][x] - '0'), 0);
        TPattern p{};
        p.Width = 3;
        p.Height = 2;
        p.Tiles[0][0] = 7, p.Tiles[1][0] = 0, p.Tiles[2][0] = 8, p.Tiles[0][1] = 9, p.Tiles[1][1] = 6,
        p.Tiles[2][1] = 0;
        b.Map.SetPattern(p);

        TReferenceFill ref{std::vector<TMapCell>(b.Map.Cells, b.Map.Cells + MaxMapWidth * MaxMapHeight),
                           10, 6, 0, 0, brush, b.Map, {}};
        ref.Visit(4, 2);
        b.Map.FloodFill(4, 2, brush);
        EXPECT_EQ(Records(b.Map), ref.Out);
        EXPECT_TRUE(std::equal(ref.Grid.begin(), ref.Grid.end(), b.Map.Cells));
        EXPECT_EQ(b.Changes.BeginChanges, 1);
    }
}

TEST(MapFloodFill, ComparesTheLayerOfTheBrush) {
    TMapBench b(5, 1, {FgTile, FgTile2});
    for (int x = 0; x < 5; ++x) b.Map.Cell(x, 0) = MakeCell(uint16_t(x), x == 3 ? FgTile : 0);
    b.Map.FloodFill(0, 0, FgTile2);   // compares foregrounds: 0 0 0 | 20 | 0
    EXPECT_EQ(b.Fg(0, 0), FgTile2);
    EXPECT_EQ(b.Fg(2, 0), FgTile2);
    EXPECT_EQ(b.Fg(3, 0), FgTile);
    EXPECT_EQ(b.Fg(4, 0), 0);
    EXPECT_EQ(b.Bg(1, 0), 1);   // backgrounds untouched
}

TEST(MapFloodFill, FillWithTheStartTileChangesOneCell) {
    TMapBench b(4, 4);
    b.Map.FloodFill(1, 1, 0);
    EXPECT_EQ(b.UndoCount(), 1);
    EXPECT_EQ(int(b.Map.UndoRing[0].X), 1);
}

TEST(MapFloodFill, WholeLargestLevelIsOneStep) {
    TMapBench b(MaxMapWidth, MaxMapHeight);
    b.Map.FloodFill(100, 70, 3);
    for (int x = 0; x < MaxMapWidth; ++x)
        for (int y = 0; y < MaxMapHeight; ++y) ASSERT_EQ(b.Bg(x, y), 3);
    EXPECT_EQ(b.UndoCount(), MaxMapWidth * MaxMapHeight);
    b.Map.Undo();
    for (int x = 0; x < MaxMapWidth; ++x)
        for (int y = 0; y < MaxMapHeight; ++y) ASSERT_EQ(b.Bg(x, y), 0);
    EXPECT_FALSE(b.View.UndoEnabled);
    EXPECT_TRUE(b.View.RedoEnabled);
}

TEST(MapFloodFill, TakesBackTheStampOfTheDoubleClicksFirstPress) {
    TMapBench b(6, 6);
    b.Map.FillArea(0, 0, 6, 1, 4);   // an older step
    b.Map.FillArea(2, 2, 2, 2, 9);   // the press of the double click at (2, 2)
    b.Map.FloodFill(2, 2, 5);        // fills the zeros around the stamp's start, as before it
    EXPECT_EQ(b.Bg(2, 2), 5);
    EXPECT_EQ(b.Bg(3, 3), 5);
    EXPECT_EQ(b.Bg(0, 0), 4);
    b.Map.Undo();
    EXPECT_EQ(b.Bg(2, 2), 0);
    EXPECT_EQ(b.Bg(0, 0), 4);   // one undo: the level as before the double click

    // A newest step that began elsewhere is kept.
    b.Map.FillArea(0, 5, 1, 1, 9);
    b.Map.FloodFill(3, 3, 6);
    EXPECT_EQ(b.Bg(0, 5), 9);
    EXPECT_EQ(b.Bg(3, 3), 6);
}

// ---------------------------------------------------------------------------------------------
// Window edges

TEST(MapWindowEdge, TracesAroundATwoByTwoWindowAsOneStep) {
    TMapBench b(6, 6);
    const uint8_t pieces[9] = {200, 201, 202, 203, 204, 205, 206, 207, 0};
    std::memcpy(b.Engine->Tileset.WindowEdgeTiles, pieces, sizeof pieces);
    for (int x = 2; x < 4; ++x)
        for (int y = 2; y < 4; ++y) b.Map.Cell(x, y) = MakeCell(255, 0);
    b.Map.Cell(1, 3) = MakeCell(0, 7);   // a foreground tile on the walk stays
    b.Map.TraceWindowEdge(1, 1);

    // Clockwise from the start: the row above, the right side, the row below, the left side.
    const std::tuple<int, int, int> want[] = {
        {1, 1, 4}, {2, 1, 1}, {3, 1, 1}, {4, 1, 5}, {4, 2, 2}, {4, 3, 2},
        {4, 4, 7}, {3, 4, 3}, {2, 4, 3}, {1, 4, 6}, {1, 3, 0}, {1, 2, 0},
    };
    std::vector<TRec> rec = Records(b.Map);
    ASSERT_EQ(rec.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        auto [x, y, piece] = want[i];
        EXPECT_EQ(rec[i].X, x);
        EXPECT_EQ(rec[i].Y, y);
        EXPECT_EQ(b.Map.Cell(x, y), MakeCell(pieces[piece], x == 1 && y == 3 ? 7 : 0)) << i;
    }
    EXPECT_EQ(b.Changes.BeginChanges, 1);
    EXPECT_TRUE(b.View.UndoEnabled);
    EXPECT_FALSE(b.View.RedoEnabled);
    b.Map.Undo();
    for (auto [x, y, piece] : want) EXPECT_EQ(b.Bg(x, y), 0);
    EXPECT_EQ(b.Map.UndoPos, b.Map.UndoOldest);
}

TEST(MapWindowEdge, OnACellThatIsNotEmptyOnlyDropsTheRedoRecords) {
    TMapBench b(4, 4);
    b.Map.FillArea(0, 0, 1, 1, 3);
    b.Map.FillArea(1, 0, 1, 1, 3);
    b.Map.Undo();
    ASSERT_TRUE(b.View.RedoEnabled);
    b.Map.TraceWindowEdge(0, 0);
    EXPECT_EQ(b.UndoCount(), 1);
    EXPECT_EQ(b.Map.UndoTop, b.Map.UndoPos);
    EXPECT_FALSE(b.View.RedoEnabled);
    b.Map.Redo();
    EXPECT_EQ(b.Bg(1, 0), 0);
}

// ---------------------------------------------------------------------------------------------
// Resize and shift

TEST(MapResize, CellsThatComeBackAreEmpty) {
    TMapBench b(100, 50);
    b.Map.FillArea(0, 0, 100, 50, 6);
    b.Map.Block.Objects[0].ObjType = 0;
    b.Map.Block.Objects[0].X = 1500;
    b.Map.RefreshFlags = 0;
    b.Map.Resize(50, 50);
    EXPECT_EQ(b.Map.Width, 50);
    EXPECT_EQ(b.Map.RefreshFlags, rfOther);   // the Other page's border limits follow the size
    EXPECT_EQ(b.UndoCount(), 0);
    EXPECT_FALSE(b.View.UndoEnabled);
    b.Map.Resize(100, 40);
    b.Map.Resize(100, 50);
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 50; ++y)
            ASSERT_EQ(b.Bg(x, y), (x < 50 && y < 40) ? 6 : 0) << x << "," << y;
    EXPECT_EQ(b.Map.Block.Objects[0].X, 1500);   // nothing but the grid changes

    for (auto [w, h] : std::initializer_list<std::pair<int, int>>{{265, 10}, {10, 137}, {0, 10}, {10, 0}}) {
        b.Map.Resize(w, h);
        EXPECT_EQ(b.Map.Width, 100);
        EXPECT_EQ(b.Map.Height, 50);
    }
    b.Map.Resize(MaxMapWidth, MaxMapHeight);
    EXPECT_EQ(b.Bg(MaxMapWidth - 1, MaxMapHeight - 1), 0);
}

TEST(MapShift, MovesTilesAndClampsObjects) {
    struct TCase {
        int Direction;
        int DX, DY;   // where cell (x, y)'s tile goes
    };
    const TCase cases[] = {{0, -3, 0}, {1, 0, -3}, {2, 3, 0}, {3, 0, 3}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Direction);
        TMapBench b(8, 6);
        Number(b);
        b.Map.Cell(0, 6) = 99;   // below the level: not part of it
        b.Map.FillArea(0, 0, 1, 1, 1);
        auto& o = b.Map.Block.Objects;
        o[0].X = 20, o[0].Y = 20;
        o[1].X = 100, o[1].Y = 80;
        o[2].X = 120, o[2].Y = 90;   // free slots move too (ObjType 65535)
        b.Map.RefreshFlags = 0;
        b.Map.Shift(c.Direction, 3);
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 6; ++y) {
                const int sx = x - c.DX, sy = y - c.DY;
                const bool inside = sx >= 0 && sx < 8 && sy >= 0 && sy < 6;
                const uint16_t want = !inside ? 0 : (sx == 0 && sy == 0) ? 1 : uint16_t(100 + 10 * sy + sx);
                ASSERT_EQ(b.Bg(x, y), want) << x << "," << y;
            }
        EXPECT_EQ(b.Map.Cell(0, 6), 99u);
        auto clampX = [](int v) { return std::clamp(v, 0, 8 * 16 - 1); };
        auto clampY = [](int v) { return std::clamp(v, 0, 6 * 16 - 1); };
        EXPECT_EQ(o[0].X, clampX(20 + 16 * c.DX));
        EXPECT_EQ(o[0].Y, clampY(20 + 16 * c.DY));
        EXPECT_EQ(o[1].X, clampX(100 + 16 * c.DX));
        EXPECT_EQ(o[2].Y, clampY(90 + 16 * c.DY));
        EXPECT_EQ(b.UndoCount(), 0);
        EXPECT_FALSE(b.View.UndoEnabled);
        EXPECT_EQ(b.Map.RefreshFlags, rfAll);
    }
}

TEST(MapShift, LeftByThreeMovesObjectsToTheEdgeNotBelowZero) {
    TMapBench b(20, 5);
    b.Map.Block.Objects[0].X = 20;
    b.Map.Block.Objects[1].X = 100;
    b.Map.Shift(0, 3);
    EXPECT_EQ(b.Map.Block.Objects[0].X, 0);
    EXPECT_EQ(b.Map.Block.Objects[1].X, 52);
    b.Map.Shift(0, 300);   // more than the width: all empty, objects at the edge
    EXPECT_EQ(b.Map.Block.Objects[1].X, 0);
}

// The clipboard item is taken only when it is exactly one block of at most the largest level.
TEST(MapClipboard, OnlyAWholeItemWithinTheLargestLevelIsTaken) {
    auto item = std::make_unique<TMapBlock>();
    std::memset(item.get(), 0, sizeof(TMapBlock));
    item->Width = 3;
    item->Height = 2;
    item->AllLayers = 1;
    item->Cells[CellIndex(2, 1)] = MakeCell(7, 16);
    auto block = std::make_unique<TMapBlock>();
    std::memset(block.get(), 0, sizeof(TMapBlock));
    block->Width = 99;
    struct TCase {
        const char* Name;
        size_t Size;
        uint16_t Width, Height;
        bool Taken;
    };
    for (const TCase& c : {TCase{"whole", sizeof(TMapBlock), 3, 2, true},
                           TCase{"largest level", sizeof(TMapBlock), 264, 136, true},
                           TCase{"one byte short", sizeof(TMapBlock) - 1, 3, 2, false},
                           TCase{"one byte long", sizeof(TMapBlock) + 1, 3, 2, false},
                           TCase{"too wide", sizeof(TMapBlock), 265, 2, false},
                           TCase{"too high", sizeof(TMapBlock), 3, 137, false}}) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> bytes(c.Size, 0);
        item->Width = c.Width;
        item->Height = c.Height;
        std::memcpy(bytes.data(), item.get(), std::min(c.Size, sizeof(TMapBlock)));
        EXPECT_EQ(ReadClipboardBlock(bytes.data(), bytes.size(), *block), c.Taken);
        EXPECT_EQ(block->Width, c.Taken ? c.Width : 99);
        if (c.Taken) {
            EXPECT_EQ(block->Cells[CellIndex(2, 1)], MakeCell(7, 16));
            block->Width = 99;
        }
    }
}
