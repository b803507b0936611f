// Level statistics as the status bar shows them, and the level check.
#include "map_fixture.h"
#include <QStringList>
#include <gtest/gtest.h>
#include <cstring>
#include <functional>

namespace {

// Stores the tile range first..last for one item kind. Both ends are cast to bytes, so any value
// above 255 would wrap.
void SetItems(TLevelBlock& b, int kind, int first, int last) {
    b.ItemFirstTile[kind] = uint8_t(first);
    b.ItemLastTile[kind] = uint8_t(last);
}

}  // namespace

// Traced by hand: three cells hold capsule tile 31, giving Caps 3. Two cells hold 40 (100 points
// each) and one holds 47 (1000 points), giving Tre 3 and 200 + 1000 = 1200 points.
TEST(MapStats, CountsItemsObjectsAndPoints) {
    TMapBench b(10, 4);
    TLevelBlock& k = b.Map.Block;
    SetItems(k, 0, 30, 33);   // capsules
    SetItems(k, 1, 40, 40);   // 100 points
    SetItems(k, 4, 44, 47);   // 1000 points
    for (int x : {0, 3, 9}) b.Map.Cell(x, 3) = MakeCell(0, 31);
    b.Map.Cell(1, 0) = MakeCell(0, 40);
    b.Map.Cell(2, 0) = MakeCell(0, 40);
    b.Map.Cell(5, 2) = MakeCell(0, 47);
    b.Map.Cell(6, 2) = MakeCell(40, 0);     // an item tile in the background: not counted
    b.Map.Cell(7, 2) = MakeCell(0, 296);    // 296 & 255 = 40, but only byte tiles are items
    // Five objects of type 1, spread across the table up to indexes 148 and 149, give Obj: 5.
    for (int i : {0, 10, 20, 148, 149}) b.Map.Block.Objects[i].ObjType = 1;
    // UpdateStats writes both status-bar panels, which the expectations below read back.
    b.Map.UpdateStats();
    EXPECT_EQ(b.View.Panel5, "Caps: 3  Tre: 3  Heal: 0/0  Mon: 0  Obj: 5");
    EXPECT_EQ(b.View.Panel6, "Points: 1200");
    // StatsText and PointsText return the same strings that UpdateStats put into the panels.
    EXPECT_EQ(b.Map.StatsText(), b.View.Panel5);
    EXPECT_EQ(b.Map.PointsText(), b.View.Panel6);

    // No further UpdateStats call is made here, so ClearObject must refresh the panel on its own
    // for the count to drop to 4.
    b.Map.ClearObject(10);
    EXPECT_TRUE(b.View.Panel5.endsWith("Obj: 4"));
}

// Each case places one foreground tile in ranges that overlap. Tile 17 lies in kind 1 (10..20) and
// kind 3 (15..25) and scores 500. Tile 52 lies in the capsule range 50..55 and in kind 2 (52..52)
// and counts as a 250-point treasure, not a capsule.
TEST(MapStats, OverlappingRangesCountAsTheHigherKind) {
    struct TCase {
        const char* Name;
        int Tile;
        const char* Panel5;
        const char* Panel6;
    };
    const TCase cases[] = {
        {"inside both: kind 3", 17, "Caps: 0  Tre: 1", "Points: 500"},
        {"kind 1 only", 12, "Caps: 0  Tre: 1", "Points: 100"},
        {"kind 3 only", 24, "Caps: 0  Tre: 1", "Points: 500"},
        {"capsule under 250 points", 52, "Caps: 0  Tre: 1", "Points: 250"},
        {"inverted range matches nothing", 61, "Caps: 0  Tre: 0", "Points: 0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMapBench b(2, 2);
        SetItems(b.Map.Block, 1, 10, 20);
        SetItems(b.Map.Block, 3, 15, 25);
        SetItems(b.Map.Block, 0, 50, 55);
        SetItems(b.Map.Block, 2, 52, 52);
        // With first above last, kind 4 matches no tile, so tile 61 counts as nothing.
        SetItems(b.Map.Block, 4, 62, 60);
        // The only item in the 2 x 2 level, placed on the foreground layer.
        b.Map.Cell(1, 1) = MakeCell(0, uint16_t(c.Tile));
        b.Map.UpdateStats();
        // Only the start of Panel5 is checked, because the rest of it (Heal, Mon, Obj) does not
        // change between cases.
        EXPECT_TRUE(b.View.Panel5.startsWith(c.Panel5)) << b.View.Panel5.toStdString();
        EXPECT_EQ(b.View.Panel6, c.Panel6);
    }
}

// ---------------------------------------------------------------------------------------------
// The level check

namespace {

// A sound 20 x 10 level: a player start, a used sprite type, a door pair, switches and locks
// pointing at its two transformation blocks.
struct TSoundLevel : TMapBench {
    // With 16-pixel cells, object 1 at (319, 159) sits on the last pixel of the 20 x 10 level. The
    // cases show y 160 already falls outside. Naming sprites 0 and 4 marks both object types as
    // used.
    TSoundLevel() : TMapBench(20, 10) {
        TLevelBlock& k = Map.Block;
        std::strcpy(k.Sprites[0].Name, "START");
        std::strcpy(k.Sprites[4].Name, "BLOB");
        k.Objects[0].ObjType = 0, k.Objects[0].X = 16, k.Objects[0].Y = 16;
        k.Objects[1].ObjType = 4, k.Objects[1].X = 20 * 16 - 1, k.Objects[1].Y = 10 * 16 - 1;
        k.DoorCount = 2;
        // The cases read these fields as entrance columns and rows, destination x and y in pixels,
        // then scrolling borders left, right, top and bottom.
        k.Doors[0] = {1, 2, 3, 4, 80, 32, 0, 20, 0, 10};
        k.Doors[1] = {8, 8, 3, 3, 16, 48, 0, 20, 0, 10};
        k.SwitchCount = 3;
        k.Switches[0] = {5, 5, 1, 3, 1, 0, 0, 0, {}};        // applies block 1
        k.Switches[1] = {6, 5, 1, 4, 10, 2, 10, 8, {}};      // area columns 10-19, rows 2-9
        k.Switches[2] = {7, 5, 1, 3, 65535, 0, 0, 0, {}};    // no block
        k.LockCount = 2;
        k.Locks[0] = {2, 2, 3, 3, 0, 0, 1, {}};
        k.Locks[1] = {18, 8, 19, 9, 0, 65535, 2, {}};
        // Two blocks of 1 x 1.
        const uint8_t data[] = {1, 0, 1, 0, 1, 0, 1, 0, 2, 0, 0, 0, 0, 0, 9, 0,
                                2, 0, 2, 0, 1, 0, 1, 0, 2, 0, 0, 0, 0, 0, 8, 0};
        std::memcpy(Map.TransBlockData, data, sizeof data);
        // Both 16-byte blocks must fit in the data size. Cutting it to 20 leaves only block 0 once
        // it is indexed again, which breaks switch 0.
        Map.TransBlockDataSize = sizeof data;
        k.TransBlockCount = 2;
        // The index is built from the data and the count set above, so it has to run after both.
        Map.IndexTransBlocks();
        // Tile 199 along the bottom row stays below the 200-tile limit used in the tileset test,
        // so it is never reported.
        Map.FillArea(0, 9, 20, 1, 199);
        // Background 7 with foreground 255. The foreground is the finding expected when the
        // tileset holds only 200 tiles.
        Map.Cell(3, 3) = MakeCell(7, 255);
    }
};

}  // namespace

TEST(MapCheck, ASoundLevelPasses) {
    TSoundLevel s;
    // An empty string means the check found nothing.
    EXPECT_EQ(s.Map.CheckErrors(), "");
}

// Each case breaks one rule of the sound level, so exactly one finding is expected. Its cell comes
// from pixel coordinates divided by 16: x 4300, y 20 gives column 268, row 1.
TEST(MapCheck, EachRuleNamesWhatIsWrong) {
    struct TCase {
        const char* Name;
        std::function<void(TMap&)> Break;
        const char* Line;
        // What the finding is about: -9 for the record's own cell (where it stands).
        TLevelProblem::TKind Kind;
        int Index, Column, Row;
    };
    const TCase cases[] = {
        {"no player start", [](TMap& m) { m.Block.Objects[0].ObjType = 4; },
         "The level has no player start (no object of type 0).", TLevelProblem::Object, -1, -1, -1},
        {"object outside", [](TMap& m) { m.Block.Objects[1].X = 4300, m.Block.Objects[1].Y = 20; },
         "Object 1 lies outside the level (x 4300, y 20).", TLevelProblem::Object, 1, 268, 1},
        {"object below", [](TMap& m) { m.Block.Objects[1].Y = 160; },
         "Object 1 lies outside the level (x 319, y 160).", TLevelProblem::Object, 1, 19, 10},
        {"unused sprite type", [](TMap& m) { m.Block.Objects[1].ObjType = 5; },
         "Object 1 has type 5, which the level's sprite table does not use.", TLevelProblem::Object, 1, 19, 9},
        {"type beyond the table", [](TMap& m) { m.Block.Objects[1].ObjType = 30; },
         "Object 1 has type 30, which does not exist (types are 0 to 29).", TLevelProblem::Object, 1, 19, 9},
        {"door entrance outside", [](TMap& m) { m.Block.Doors[1].EntranceRight = 20; },
         "Door 1: the entrance lies outside the level (columns 8 to 20, rows 3 to 3).", TLevelProblem::Door, 1, 8, 3},
        {"door destination outside", [](TMap& m) { m.Block.Doors[0].DestY = 160; },
         "Door 0: the destination lies outside the level (x 80, y 160).", TLevelProblem::Door, 0, 5, 10},
        {"door borders inverted", [](TMap& m) { m.Block.Doors[0].BorderLeft = 21, m.Block.Doors[0].BorderRight = 4; },
         "Door 0: the scrolling borders are inverted (left 21, top 0, right 4, bottom 10).", TLevelProblem::Door, 0, 21, 0},
        {"switch outside", [](TMap& m) { m.Block.Switches[2].Y = 10; },
         "Switch 2 lies outside the level (column 7, row 10).", TLevelProblem::Switch, 2, 7, 10},
        {"switch block missing", [](TMap& m) { m.Block.Switches[0].Var1 = 2; },
         "Switch 0 applies transformation block 2, which does not exist.", TLevelProblem::Switch, 0, -9, -9},
        {"switch area outside", [](TMap& m) { m.Block.Switches[1].AreaHeight = 9; },
         "Switch 1: its area lies outside the level (columns 10 to 19, rows 2 to 10).", TLevelProblem::Switch, 1, 10, 2},
        {"lock outside", [](TMap& m) { m.Block.Locks[1].X = 20; },
         "Lock 1 lies outside the level (column 20, row 9).", TLevelProblem::Lock, 1, 20, 9},
        {"lock block missing", [](TMap& m) { m.Block.Locks[0].TransBlock = 7; },
         "Lock 0 opens transformation block 7, which does not exist.", TLevelProblem::Lock, 0, -9, -9},
        {"block counted but not in the data", [](TMap& m) { m.TransBlockDataSize = 20, m.IndexTransBlocks(); },
         "Switch 0 applies transformation block 1, which does not exist.", TLevelProblem::Switch, 0, -9, -9},
        {"borders outside", [](TMap& m) { m.Block.BorderBottom = 11; },
         "The scrolling borders lie outside the level (left 0, top 0, right 20, bottom 11).", TLevelProblem::Borders, -1, 0, 0},
        {"borders inverted", [](TMap& m) { m.Block.BorderTop = 12, m.Block.BorderBottom = 3; },
         "The scrolling borders are inverted (left 0, top 12, right 20, bottom 3).", TLevelProblem::Borders, -1, 0, 12},
        {"foreground above 255", [](TMap& m) { m.Cell(4, 1) = MakeCell(0, 300), m.Cell(2, 5) = MakeCell(0, 256); },
         "2 cells hold a foreground tile above 255, which the saved level cannot keep (first at "
         "column 4, row 1: tile 300).", TLevelProblem::Cells, -1, 4, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSoundLevel s;
        c.Break(s.Map);
        EXPECT_EQ(s.Map.CheckErrors(), c.Line);
        const std::vector<TLevelProblem> found = s.Map.CheckProblems();
        // This is an ASSERT so that found[0] is never read from an empty list.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].Text, c.Line);
        EXPECT_EQ(found[0].Kind, c.Kind);
        EXPECT_EQ(found[0].Index, c.Index);
        // Skips the cell check for findings placed at the record's own position.
        if (c.Column != -9) {
            EXPECT_EQ(found[0].Column, c.Column);
            EXPECT_EQ(found[0].Row, c.Row);
        }
    }
}

TEST(MapCheck, TilesBeyondTheSelectedTilesetAreReported) {
    TSoundLevel s;
    s.Engine->Tileset.Current = 0;   // as after selecting a tileset of 200 tiles
    s.Engine->Tileset.DecodedTileCount = 200;
    s.Map.Cell(5, 6) = MakeCell(250, 0);
    // Findings are joined with '\r'. Background 250 and foreground 255 each exceed the 200 tiles,
    // and each layer gets its own line with a count and the first cell.
    EXPECT_EQ(s.Map.CheckErrors(),
              "1 cell holds a background tile beyond the tileset's 200 tiles (first at column 5, "
              "row 6: tile 250).\r"
              "1 cell holds a foreground tile beyond the tileset's 200 tiles (first at column 3, "
              "row 3: tile 255).");
    // With a custom image there is no tile count to compare against, so no tile findings appear.
    s.Engine->Tileset.Current = -1;   // a custom image: nothing to compare with
    EXPECT_EQ(s.Map.CheckErrors(), "");
}

TEST(MapCheck, TheListIsCappedWithACountOfTheRest) {
    TSoundLevel s;
    // Twenty-seven objects at x 410 to 436 lie past the level's 320 pixels. The list shows the
    // first 20 and sums up the other 27 - 20 = 7.
    for (int i = 10; i < 37; ++i) {
        s.Map.Block.Objects[i].ObjType = 4;
        s.Map.Block.Objects[i].X = uint16_t(400 + i);
    }
    const QStringList lines = s.Map.CheckErrors().split('\r');
    ASSERT_EQ(lines.size(), 21);
    EXPECT_EQ(lines[0], "Object 10 lies outside the level (x 410, y 0).");
    EXPECT_EQ(lines[19], "Object 29 lies outside the level (x 429, y 0).");
    EXPECT_EQ(lines[20], "... and 7 more problems.");
}
