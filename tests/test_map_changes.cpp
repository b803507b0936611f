// Unsaved changes: what counts as a change of the level, what makes it saved again, and what the
// window hears of it.
#include "_errors.h"
#include "engine_fixture.h"
#include "fixture_game.h"
#include "map_fixture.h"
#include <gtest/gtest.h>
#include <functional>

TEST(MapChanges, EveryKindOfEditCountsAndLoadOrSaveClearsIt) {
    TTempGame game(SmallGame());
    TScriptedPrompts prompts;
    auto e = LoadEngine(game, prompts);
    TMap& m = e->Map;
    TRecordingView view;
    m.SetViewListener(&view);
    EXPECT_FALSE(m.Modified());

    struct TCase {
        const char* Name;
        std::function<void()> Edit;
    };
    const TCase cases[] = {
        {"a painted tile", [&] { m.FillArea(0, 0, 1, 1, 7); }},
        {"a flood fill", [&] { m.FloodFill(0, 0, 7); }},
        {"a pasted block", [&] {
             auto block = std::make_unique<TMapBlock>();
             m.CopyBlock(0, 0, 2, 2, 0, true, *block);
             m.PasteBlock(1, 1, 0, true, *block);
         }},
        {"an undo", [&] {
             m.FillArea(0, 0, 1, 1, 7);
             m.MarkSaved();
             m.Undo();
         }},
        {"a redo", [&] {
             m.FillArea(0, 0, 1, 1, 7);
             m.Undo();
             m.MarkSaved();
             m.Redo();
         }},
        {"a resize", [&] { m.Resize(3, 3); }},
        {"a shift", [&] { m.Shift(0, 1); }},
        {"a copied object", [&] { m.AddObjectCopy(0, 32, 32); }},
        {"a cleared object", [&] { m.ClearObject(0); }},
        {"a side page edit", [&] {
             m.Block.CapsuleCount = 3;
             m.NoteChange();
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        m.LoadFromArchive(0);
        EXPECT_FALSE(m.Modified());
        EXPECT_FALSE(view.Modified);
        c.Edit();
        EXPECT_TRUE(m.Modified());
        EXPECT_TRUE(view.Modified);
        m.SaveToArchive(0);
        EXPECT_FALSE(m.Modified());
        EXPECT_FALSE(view.Modified);
    }

    // The window is told once when the level becomes changed, however many cells change.
    view.ModifiedNotices = 0;
    m.FillArea(0, 0, 4, 3, 2);
    m.FillArea(0, 0, 4, 3, 3);
    EXPECT_EQ(view.ModifiedNotices, 1);

    // Loading, importing or creating a level replaces the changes: the new level is unchanged.
    m.FillArea(0, 0, 1, 1, 9);
    ASSERT_TRUE(m.Modified());
    m.LoadFromArchive(1);
    EXPECT_FALSE(m.Modified());
    m.FillArea(0, 0, 1, 1, 9);
    m.NewLevel(0, 5, 5);
    EXPECT_FALSE(m.Modified());
    EXPECT_FALSE(view.Modified);
}

TEST(MapChanges, AFailedSaveLeavesTheChangesUnsaved) {
    TTempGame game(SmallGame());
    TScriptedPrompts prompts;
    auto e = LoadEngine(game, prompts);
    TMap& m = e->Map;
    m.LoadFromArchive(0);
    m.Resize(20, 20);   // does not fit its slot
    EXPECT_THROW(m.SaveToArchive(0), EInOutError);
    EXPECT_TRUE(m.Modified());
}

// Without a level nothing is unsaved, whatever the counter says.
TEST(MapChanges, NoLevelNoChanges) {
    TScriptedPrompts prompts;
    auto e = TEngine::Create(prompts);
    e->Map.Resize(5, 5);
    EXPECT_FALSE(e->Map.Loaded);
    EXPECT_FALSE(e->Map.Modified());
}
