// The window-edge trace: the walk around windows of other shapes than a rectangle, a walk that
// leaves the level, and the cap on the records of one trace.
#include "map_fixture.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Edge pieces 200 to 207 are copied into the tileset's edge table, and Picture prints piece 200 +
// i as digit i.
constexpr uint8_t Pieces[9] = {200, 201, 202, 203, 204, 205, 206, 207, 0};

// '#' a window cell (tile 255), '.' an empty cell, 'x' another tile; digits in the expected map
// are the edge pieces laid there.
void Draw(TMapBench& b, const std::vector<std::string>& rows) {
    // Only the background layer is written, and every foreground is set to 0.
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[y].size()); ++x)
            b.Map.Cell(x, y) = MakeCell(rows[y][x] == '#' ? 255 : rows[y][x] == 'x' ? 9 : 0, 0);
}

std::vector<std::string> Picture(const TMapBench& b) {
    std::vector<std::string> rows;
    for (int y = 0; y < b.Map.Height; ++y) {
        std::string row;
        for (int x = 0; x < b.Map.Width; ++x) {
            // Any other tile prints as '?', so a wrong tile fails the picture comparison.
            const int t = b.Bg(x, y);
            row += t == 255 ? '#' : t == 0 ? '.' : t == 9 ? 'x' : t >= 200 && t < 208 ? char('0' + t - 200) : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// Counts records marked as group starts between the oldest record and the current position, which
// is the number of steps that can be undone.
int Steps(const TMap& m) {
    int n = 0;
    for (uint32_t p = m.UndoOldest; p != m.UndoPos; p = (p + 1) % UndoCapacity) n += m.UndoRing[p].GroupStart;
    return n;
}

}  // namespace

TEST(MapWindowEdge, WalksInnerCornersAndStopsWhereTheWalkLeavesTheLevel) {
    struct TCase {
        const char* Name;
        int StartX, StartY;
        std::vector<std::string> Before, After;
    };
    const TCase cases[] = {
        {"L-shaped window: an inner corner on the top and pieces for every turn",
         0, 0,
         {".......",
          ".##....",
          ".####..",
          ".####..",
          ".......",
          "......."},
         {"4115...",
          "0##515.",
          "0####2.",
          "0####2.",
          "633337.",
          "......."}},
        {"a window at the level's right edge: the walk leaves the level and stops",
         0, 0,
         {"....",
          ".###",
          ".###",
          "...."},
         {"4111",
          ".###",
          ".###",
          "...."}},
        {"a tile in the way: the walk stops in front of it",
         0, 0,
         {"..x.",
          ".##.",
          ".##.",
          "...."},
         {"41x.",
          ".##.",
          ".##.",
          "...."}},
        {"a cell next to no window: nothing to lay",
         3, 3,
         {".....",
          ".#...",
          ".....",
          ".....",
          "....."},
         {".....",
          ".#...",
          ".....",
          ".....",
          "....."}},
    };
    for (const TCase& c : cases) {
        TMapBench b(int(c.Before[0].size()), int(c.Before.size()));
        std::memcpy(b.Engine->Tileset.WindowEdgeTiles, Pieces, sizeof Pieces);
        Draw(b, c.Before);
        b.Map.TraceWindowEdge(c.StartX, c.StartY);
        EXPECT_EQ(Picture(b), c.After) << c.Name;
        // A trace that lays anything must be exactly one undo step, and a trace that lays nothing
        // must add none.
        const bool laid = c.Before != c.After;
        EXPECT_EQ(Steps(b.Map), laid ? 1 : 0) << c.Name;
        // Undoing that step must bring back the picture drawn before the trace.
        b.Map.Undo();
        EXPECT_EQ(Picture(b), c.Before) << c.Name;
    }
}

TEST(MapWindowEdge, OneTraceLaysAtMostAThousandAndOneTiles) {
    // A comb: a bar with long teeth, whose ring of empty cells is far longer than 1,001 cells.
    TMapBench b(MaxMapWidth, MaxMapHeight);
    std::memcpy(b.Engine->Tileset.WindowEdgeTiles, Pieces, sizeof Pieces);
    // A bar along row 2 from column 2 to 261, with teeth every fourth column from 4 to 260 hanging
    // down to row 120: 65 teeth in all.
    for (int x = 2; x <= 261; ++x) b.Map.Cell(x, 2) = MakeCell(255, 0);
    for (int x = 4; x <= 260; x += 4)
        for (int y = 3; y <= 120; ++y) b.Map.Cell(x, y) = MakeCell(255, 0);
    b.Map.TraceWindowEdge(1, 1);
    auto laid = [&] {
        int n = 0;
        for (int x = 0; x < b.Map.Width; ++x)
            for (int y = 0; y < b.Map.Height; ++y) n += b.Bg(x, y) >= 200 && b.Bg(x, y) < 208;
        return n;
    };
    // The walk stops after 1,001 tiles. The whole trace remains one step, and a single undo
    // removes it.
    EXPECT_EQ(laid(), 1001);
    EXPECT_EQ(Steps(b.Map), 1);
    b.Map.Undo();
    EXPECT_EQ(laid(), 0);
}
