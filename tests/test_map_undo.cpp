// Undo and redo over the ring of 65,536 records, the states of the Undo and Redo menu items, and
// the reset of a model to the state of a fresh one.
#include "map_fixture.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

// One brush stamp of a single tile: one step of one record.
void Paint(TMap& m, int x, int y, uint16_t tile) { m.FillArea(x, y, 1, 1, tile); }

}  // namespace

TEST(MapUndo, PaintUndoRedoBringsTheTileBack) {
    TMapBench b(4, 4);
    Paint(b.Map, 1, 1, 7);
    EXPECT_TRUE(b.View.UndoEnabled);
    EXPECT_FALSE(b.View.RedoEnabled);
    b.Map.Undo();
    EXPECT_EQ(b.Bg(1, 1), 0);
    EXPECT_FALSE(b.View.UndoEnabled);
    EXPECT_TRUE(b.View.RedoEnabled);
    b.Map.Redo();
    EXPECT_EQ(b.Bg(1, 1), 7);
    EXPECT_TRUE(b.View.UndoEnabled);
    EXPECT_FALSE(b.View.RedoEnabled);
    // Each undo and redo tells the renderer about the cell and recomputes the statistics.
    EXPECT_EQ(b.Changes.Invalidated.size(), 3u);
    EXPECT_GE(b.View.StatsShown, 2);
}

TEST(MapUndo, ANewChangeDiscardsTheRedoHistory) {
    TMapBench b(4, 4);
    Paint(b.Map, 0, 0, 1);   // A
    Paint(b.Map, 1, 0, 2);   // B
    b.Map.Undo();
    b.Map.Undo();
    EXPECT_EQ(b.Bg(0, 0), 0);
    EXPECT_EQ(b.Bg(1, 0), 0);
    EXPECT_FALSE(b.View.UndoEnabled);
    EXPECT_TRUE(b.View.RedoEnabled);
    Paint(b.Map, 2, 0, 3);   // C
    EXPECT_FALSE(b.View.RedoEnabled);
    b.Map.Redo();
    EXPECT_EQ(b.Bg(0, 0), 0);
    EXPECT_EQ(b.Bg(1, 0), 0);
    b.Map.Undo();
    EXPECT_EQ(b.Bg(2, 0), 0);
    EXPECT_EQ(b.Map.UndoPos, b.Map.UndoOldest);
}

TEST(MapUndo, MiddleStateEnablesBoth) {
    TMapBench b(4, 4);
    Paint(b.Map, 0, 0, 1);
    Paint(b.Map, 1, 0, 2);
    b.Map.Undo();
    EXPECT_TRUE(b.View.UndoEnabled);
    EXPECT_TRUE(b.View.RedoEnabled);
    EXPECT_EQ(b.Bg(0, 0), 1);
}

TEST(MapUndo, AStampIsOneStepAndAStrokeIsOneStepPerCell) {
    TMapBench b(8, 8);
    b.Map.FillArea(0, 0, 3, 3, 5);
    for (int x = 3; x < 8; ++x) b.Map.FillArea(x, 5, 1, 1, 6);   // dragged across five cells
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(b.Bg(7 - k, 5), 6);
        b.Map.Undo();
        EXPECT_EQ(b.Bg(7 - k, 5), 0);
    }
    EXPECT_EQ(b.Bg(2, 2), 5);
    b.Map.Undo();
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) EXPECT_EQ(b.Bg(x, y), 0);
}

TEST(MapUndo, ACellChangedTwiceInAStepGetsItsFirstValueBack) {
    TMapBench b(4, 4);
    b.Map.Cell(2, 2) = 9;
    b.Map.NewStep = true;
    b.Map.SetCell(2, 2, 1);
    b.Map.SetCell(2, 2, 2);
    b.Map.Undo();
    EXPECT_EQ(b.Map.Cell(2, 2), 9u);
    b.Map.Redo();
    EXPECT_EQ(b.Map.Cell(2, 2), 2u);
}

TEST(MapUndo, TheRingKeepsTheNewest65535Records) {
    TMapBench b(50, 40);
    const int cells = 50 * 40, changes = 70000, kept = 65535;
    auto cell = [&](int i) { return b.Map.Cell(i % cells % 50, i % cells / 50); };
    for (int i = 0; i < changes; ++i) {
        b.Map.NewStep = true;
        b.Map.SetCell(i % cells % 50, i % cells / 50, TMapCell(i + 1));
    }
    EXPECT_EQ(b.UndoCount(), kept);
    int undos = 0;
    while (b.Map.UndoPos != b.Map.UndoOldest) {
        b.Map.Undo();
        ++undos;
    }
    EXPECT_EQ(undos, kept);
    EXPECT_FALSE(b.View.UndoEnabled);
    // The oldest 4,465 changes are lost: each cell keeps what the last of them wrote there.
    std::vector<TMapCell> want(cells, 0);
    for (int i = 0; i < changes - kept; ++i) want[i % cells] = TMapCell(i + 1);
    for (int j = 0; j < cells; ++j) ASSERT_EQ(cell(j), want[j]) << j;
    // And everything that was held comes back.
    while (b.Map.UndoPos != b.Map.UndoTop) b.Map.Redo();
    for (int i = changes - cells; i < changes; ++i) ASSERT_EQ(cell(i), TMapCell(i + 1)) << i;
}

// Two whole-level fills of the largest level need 71,808 records, more than the ring holds: the
// first fill is dropped whole, never cut, so undo never leaves a level half filled.
TEST(MapUndo, AFullRingDropsTheOldestStepWhole) {
    TMapBench b(MaxMapWidth, MaxMapHeight);
    const int cells = MaxMapWidth * MaxMapHeight;
    auto count = [&](uint16_t tile) {
        int n = 0;
        for (int x = 0; x < MaxMapWidth; ++x)
            for (int y = 0; y < MaxMapHeight; ++y) n += b.Bg(x, y) == tile;
        return n;
    };
    b.Map.FillArea(0, 0, MaxMapWidth, MaxMapHeight, 1);   // 35,904 records in one step
    b.Map.FillArea(0, 0, MaxMapWidth, MaxMapHeight, 2);   // no room beside it: the first goes
    EXPECT_EQ(b.UndoCount(), cells);
    b.Map.Undo();
    EXPECT_EQ(count(1), cells);
    EXPECT_FALSE(b.View.UndoEnabled);
    EXPECT_EQ(b.Map.UndoPos, b.Map.UndoOldest);
    b.Map.Undo();   // nothing more
    EXPECT_EQ(count(1), cells);
    b.Map.Redo();
    EXPECT_EQ(count(2), cells);
    EXPECT_FALSE(b.View.RedoEnabled);
}

// Many small steps across the wrap: every undo takes back one whole step, down to the oldest held.
TEST(MapUndo, StepsAcrossTheWrapAreUndoneWhole) {
    TMapBench b(30, 30);
    const int steps = 30000;   // three records each: 90,000 records
    for (int i = 0; i < steps; ++i) {
        b.Map.NewStep = true;
        for (int k = 0; k < 3; ++k) b.Map.SetCell((i + k) % 30, i / 30 % 30, TMapCell(i + 1));
    }
    EXPECT_LE(b.UndoCount(), 65535);
    EXPECT_EQ(b.UndoCount() % 3, 0);
    int undone = 0;
    while (b.Map.UndoPos != b.Map.UndoOldest) {
        const uint32_t before = b.Map.UndoPos;
        b.Map.Undo();
        ASSERT_EQ((before + UndoCapacity - b.Map.UndoPos) % UndoCapacity, 3u) << undone;
        ++undone;
    }
    EXPECT_EQ(undone * 3, 65535 - 65535 % 3);
    EXPECT_TRUE(b.Map.UndoRing[b.Map.UndoOldest].GroupStart);
}

// The Undo and Redo items hear of a change of their state once, not once per cell.
TEST(MapUndo, TheMenuItemsAreToldOncePerChangeOfState) {
    TMapBench b(20, 20);
    b.View.UndoNotices = b.View.RedoNotices = 0;
    b.Map.FillArea(0, 0, 20, 20, 3);   // 400 records
    EXPECT_EQ(b.View.UndoNotices, 1);
    EXPECT_EQ(b.View.RedoNotices, 0);
    b.Map.FillArea(0, 0, 20, 20, 4);   // the state stays "can undo only"
    EXPECT_EQ(b.View.UndoNotices, 1);
    b.Map.Undo();                      // can undo and redo
    EXPECT_EQ(b.View.UndoNotices, 1);
    EXPECT_EQ(b.View.RedoNotices, 1);
    b.Map.FillArea(0, 0, 20, 20, 5);   // redo gone
    EXPECT_EQ(b.View.RedoNotices, 2);
    EXPECT_TRUE(b.View.UndoEnabled);
    EXPECT_FALSE(b.View.RedoEnabled);
}

TEST(MapUndo, LoadResizeAndShiftEmptyTheHistory) {
    for (int op = 0; op < 3; ++op) {
        SCOPED_TRACE(op);
        TMapBench b(10, 10);
        Paint(b.Map, 0, 0, 1);
        Paint(b.Map, 1, 0, 1);
        b.Map.Undo();
        ASSERT_TRUE(b.View.UndoEnabled && b.View.RedoEnabled);
        if (op == 0) b.Map.NewLevel(0, 5, 5);
        if (op == 1) b.Map.Resize(8, 8);
        if (op == 2) b.Map.Shift(1, 1);
        EXPECT_FALSE(b.View.UndoEnabled);
        EXPECT_FALSE(b.View.RedoEnabled);
        b.Map.Undo();
        b.Map.Redo();
        EXPECT_EQ(b.Map.UndoPos, 0u);
        EXPECT_EQ(b.Map.UndoTop, 0u);
    }
}

TEST(MapUndo, AnObjectEditIsNotUndone) {
    TMapBench b(4, 4);
    Paint(b.Map, 0, 0, 3);
    b.Map.Block.Objects[0].ObjType = 1;
    b.Map.AddObjectCopy(0, 16, 16);
    b.Map.Undo();
    EXPECT_EQ(b.Bg(0, 0), 0);
    EXPECT_EQ(b.Map.Block.Objects[1].ObjType, 1);
}

// A stroke (press to release) is one step whatever it does: stamps, erasures and an edge trace;
// undone and redone at once. Outside a stroke each stays a step of its own.
TEST(MapUndo, AStrokeIsOneStepUndoneAndRedoneWhole) {
    TMapBench b(8, 8);
    Paint(b.Map, 0, 0, 9);   // a step before the stroke
    b.Map.BeginStroke();
    for (int x = 1; x < 6; ++x) Paint(b.Map, x, 3, 6);
    b.Map.FillArea(1, 3, 1, 1, TileErase);   // erasing in the same stroke (foreground: no change)
    b.Map.FillArea(4, 4, 2, 2, 7);
    b.Map.EndStroke();
    EXPECT_EQ(b.UndoCount(), 1 + 5 + 1 + 4);
    b.Map.Undo();
    for (int x = 1; x < 6; ++x) EXPECT_EQ(b.Bg(x, 3), 0) << x;
    EXPECT_EQ(b.Bg(5, 5), 0);
    EXPECT_EQ(b.Bg(0, 0), 9);   // the step before is untouched
    b.Map.Redo();
    EXPECT_FALSE(b.View.RedoEnabled);
    for (int x = 1; x < 6; ++x) EXPECT_EQ(b.Bg(x, 3), 6) << x;
    EXPECT_EQ(b.Bg(5, 5), 7);
    // After the stroke every stamp is a step again.
    Paint(b.Map, 7, 7, 1);
    Paint(b.Map, 6, 7, 1);
    b.Map.Undo();
    EXPECT_EQ(b.Bg(6, 7), 0);
    EXPECT_EQ(b.Bg(7, 7), 1);
}

// Undo in the middle of a stroke closes its step: what the stroke paints after it is a new step,
// never glued onto the step before the stroke.
TEST(MapUndo, AnUndoInsideAStrokeStartsANewStep) {
    TMapBench b(8, 8);
    Paint(b.Map, 0, 0, 9);
    b.Map.BeginStroke();
    Paint(b.Map, 1, 1, 2);
    b.Map.Undo();
    Paint(b.Map, 2, 2, 3);
    Paint(b.Map, 3, 2, 3);
    b.Map.EndStroke();
    b.Map.Undo();
    EXPECT_EQ(b.Bg(2, 2), 0);
    EXPECT_EQ(b.Bg(3, 2), 0);
    EXPECT_EQ(b.Bg(0, 0), 9);
    b.Map.Undo();
    EXPECT_EQ(b.Bg(0, 0), 0);
}

// The edge trace of a shift-drag joins the stroke's step; its walk is applied and undone with it.
TEST(MapUndo, AnEdgeTraceJoinsTheStroke) {
    TMapBench b(8, 8);
    for (int i = 0; i < 8; ++i) b.Engine->Tileset.WindowEdgeTiles[i] = uint16_t(20 + i);
    b.Map.FillArea(2, 2, 2, 2, 255);
    const int before = b.UndoCount();
    b.Map.BeginStroke();
    Paint(b.Map, 6, 6, 4);
    b.Map.TraceWindowEdge(1, 1);
    Paint(b.Map, 7, 6, 4);
    b.Map.EndStroke();
    EXPECT_GT(b.UndoCount() - before, 3);
    EXPECT_NE(b.Bg(1, 1), 0);
    b.Map.Undo();
    EXPECT_EQ(b.UndoCount(), before);
    EXPECT_EQ(b.Bg(1, 1), 0);
    EXPECT_EQ(b.Bg(6, 6), 0);
    b.Map.Redo();
    EXPECT_NE(b.Bg(1, 1), 0);
    EXPECT_EQ(b.Bg(7, 6), 4);
}

// Strokes of three stamps across the ring's wrap: the ring drops whole strokes, and each undo
// takes back one whole stroke down to the oldest held.
TEST(MapUndo, AFullRingDropsWholeStrokes) {
    TMapBench b(30, 30);
    const int strokes = 30000;
    for (int i = 0; i < strokes; ++i) {
        b.Map.BeginStroke();
        for (int k = 0; k < 3; ++k) Paint(b.Map, (i + k) % 30, i / 30 % 30, uint16_t(i % 200 + 1));
        b.Map.EndStroke();
    }
    EXPECT_EQ(b.UndoCount() % 3, 0);
    EXPECT_TRUE(b.Map.UndoRing[b.Map.UndoOldest].GroupStart);
    int undone = 0;
    while (b.Map.UndoPos != b.Map.UndoOldest) {
        const uint32_t before = b.Map.UndoPos;
        b.Map.Undo();
        ASSERT_EQ((before + UndoCapacity - b.Map.UndoPos) % UndoCapacity, 3u) << undone;
        ++undone;
    }
    EXPECT_EQ(undone * 3, 65535 - 65535 % 3);
}

// A model that took many levels through one engine (the fuzz targets) and was reset is a fresh
// one: nothing of the old level, its undo ring or an open stroke is left, the view is told, and
// the same edits then do the same things on both.
TEST(MapReset, AResetModelIsAFreshOne) {
    TMapBench b(30, 20, {16});
    TMap& m = b.Map;
    m.FillArea(0, 0, 6, 4, 7);
    m.FloodFill(10, 10, 3);
    m.Undo();   // something to redo
    TPattern p{};
    p.Width = 2;
    p.Height = 1;
    p.Tiles[0][0] = 16;
    m.SetPattern(p);
    m.UndoItems = true;   // the item edits below are undo steps with held bytes and names
    m.AddDoor();
    m.SetDoorEntrance(0, 2, 2, 3, 4, true);
    m.AddObjectCopy(0, 40, 40);
    m.SetLevelField(TLevelField::CapsuleCount, 9);
    m.TransBlockTail = {1, 2, 3};
    m.TransBlockData[0] = 5;
    m.TransBlockDataSize = 1;
    m.BeginStroke();
    m.PlaceTile(1, 1, 16);   // a stroke left open
    ASSERT_TRUE(m.Modified());

    m.ResetToFresh();
    TScriptedPrompts prompts;
    const auto freshEngine = TEngine::Create(prompts);
    const TMap& f = freshEngine->Map;
    auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    EXPECT_EQ(m.Loaded, f.Loaded);
    EXPECT_EQ(m.LevelIndex, f.LevelIndex);
    EXPECT_EQ(m.Width, f.Width);
    EXPECT_EQ(m.Height, f.Height);
    EXPECT_TRUE(same(m.Cells, f.Cells));
    EXPECT_TRUE(same(m.Block, f.Block));
    EXPECT_EQ(m.RefreshFlags, f.RefreshFlags);
    EXPECT_TRUE(same(m.TransBlockData, f.TransBlockData));
    EXPECT_EQ(m.TransBlockDataSize, f.TransBlockDataSize);
    EXPECT_EQ(m.TransBlockTail, f.TransBlockTail);
    EXPECT_TRUE(same(m.TransBlocks, f.TransBlocks));
    EXPECT_EQ(m.TransBlockIndexed, f.TransBlockIndexed);
    EXPECT_TRUE(same(m.Stats, f.Stats));
    EXPECT_EQ(m.ChangeCount, f.ChangeCount);
    EXPECT_EQ(m.SavedChangeCount, f.SavedChangeCount);
    EXPECT_EQ(std::memcmp(m.UndoRing.get(), f.UndoRing.get(), sizeof(TUndoRecord) * UndoCapacity), 0);
    EXPECT_EQ(m.UndoOldest, f.UndoOldest);
    EXPECT_EQ(m.UndoTop, f.UndoTop);
    EXPECT_EQ(m.UndoPos, f.UndoPos);
    EXPECT_EQ(m.NewStep, f.NewStep);
    EXPECT_EQ(m.UndoItems, f.UndoItems);
    EXPECT_EQ(m.JoinTyping, f.JoinTyping);
    EXPECT_EQ(m.UndoPoolHead, f.UndoPoolHead);
    EXPECT_EQ(m.UndoPoolTail, f.UndoPoolTail);
    EXPECT_EQ(std::memcmp(m.UndoNames.get(), f.UndoNames.get(), sizeof(TStepName) * UndoCapacity), 0);
    EXPECT_EQ(std::memcmp(m.UndoPool.get(), f.UndoPool.get(), UndoPoolSize), 0);
    EXPECT_TRUE(same(m.Pattern, f.Pattern));
    EXPECT_EQ(m.FillLayer, f.FillLayer);
    EXPECT_EQ(m.FillTile, f.FillTile);
    EXPECT_EQ(m.InStroke(), f.InStroke());
    EXPECT_EQ(m.Modified(), f.Modified());
    EXPECT_FALSE(b.View.UndoEnabled);
    EXPECT_FALSE(b.View.RedoEnabled);
    EXPECT_FALSE(b.View.Modified);

    // The same edits on the reset model and on a fresh one leave the same level and history.
    TMap& g = freshEngine->Map;
    for (TMap* x : {&m, &g}) {
        x->NewLevel(0, 12, 9);
        x->FillArea(1, 1, 3, 3, 4);
        x->BeginStroke();
        x->PlaceTile(5, 5, 2);
        x->PlaceTile(6, 5, 2);
        x->EndStroke();
        x->Undo();
    }
    EXPECT_TRUE(TMapSnapshot(m) == TMapSnapshot(g));
    EXPECT_EQ(m.ChangeCount, g.ChangeCount);
    EXPECT_EQ(std::memcmp(m.UndoRing.get(), g.UndoRing.get(), sizeof(TUndoRecord) * 8), 0);
}
