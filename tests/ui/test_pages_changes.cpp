// Unsaved changes: every edit that a side page or a property window makes to the level counts as
// a change; showing, selecting and refilling count as none.
#include "level_props_dialog.h"
#include "page_fixture.h"
#include "tile_props_dialog.h"
#include <QTableWidget>
#include <functional>

// The steps run in order on one open level, so each step acts on the state that the earlier steps
// left behind, such as the selected slot or door. Each step is judged only by whether ChangeCount
// grows while its action runs.
TEST_F(PagesTest, EditsCountAsChangesAndShowingDoesNot) {
    Open();
    // Page is the index passed to ShowPage. Changes says whether the action must raise
    // ChangeCount.
    struct TStep {
        const char* Name;
        int Page;
        std::function<void()> Act;
        bool Changes;
    };
    TMainWindow& w = W();
    // List clicks and the refresh step are marked false, because selecting an entry or refilling a
    // page must not count. Typing, choosing an entry, clicking a button or clicking the tile sheet
    // must count.
    const TStep steps[] = {
        {"object list click", 1, [&] { ClickEntry(w.Page<TObjectsPage>().lstObjectList, 1); }, false},
        {"object type", 1, [&] { ClickEntry(w.Page<TObjectsPage>().lstObjectList, 9); Choose(w.Page<TObjectsPage>().cbxObjectType, 1); }, true},
        {"object property", 1, [&] { Type(w.Page<TObjectsPage>().seObjectVar[3], "77"); }, true},
        {"object copy", 1, [&] { w.Page<TObjectsPage>().btnObjectCopy->click(); }, true},
        {"object clear", 1, [&] { w.Page<TObjectsPage>().btnObjectClear->click(); }, true},
        {"door list click", 2, [&] { ClickEntry(w.Page<TDoorsPage>().lstDoorList, 2); }, false},
        {"door border", 2, [&] { Type(w.Page<TDoorsPage>().seDoorBorder[2], "4"); }, true},
        {"door add", 2, [&] { w.Page<TDoorsPage>().btnDoorAdd->click(); }, true},
        {"door remove", 2, [&] { w.Page<TDoorsPage>().btnDoorRemove->click(); }, true},
        {"switch list click", 3, [&] { ClickEntry(w.Page<TSwitchesPage>().lstSwitchList, 1); }, false},
        {"switch kind", 3, [&] { Choose(w.Page<TSwitchesPage>().cbxSwitchType, 5); }, true},
        {"switch property", 3, [&] { Type(w.Page<TSwitchesPage>().seSwitchVar2, "8"); }, true},
        {"switch add", 3, [&] { w.Page<TSwitchesPage>().btnSwitchAdd->click(); }, true},
        {"lock list click", 4, [&] { ClickEntry(w.Page<TLocksPage>().lstLockList, 1); }, false},
        {"lock colour", 4, [&] { Choose(w.Page<TLocksPage>().cbxLockType, 0); }, true},
        {"lock target", 4, [&] { Choose(w.Page<TLocksPage>().cbxLockTransblock, 0); }, true},
        {"block list click", 4, [&] { ClickEntry(w.pnTansblock->lstTransblockList, 1); }, false},
        {"other page shown", 5, [] {}, false},
        {"capsule count", 5, [&] { Type(w.Page<TOtherPage>().seCapsuleCount, "44"); }, true},
        {"border", 5, [&] { Type(w.Page<TOtherPage>().seBorder[0], "2"); }, true},
        {"level properties value", 5, [&] { w.LevelPropertiesDialog->ValueListEditor2->item(3, 1)->setText("9"); }, true},
        {"tile properties count", 5, [&] { Type(w.TilePropertiesDialog->seUsedAnimations, "6"); }, true},
        {"tile properties sheet", 5, [&] { w.TilePropertiesDialog->TilePropsImageMouseDown(Qt::RightButton, 40, 8); }, true},
        {"level refresh", 5, [&] { w.RefreshLevelProperties(); w.TilePropertiesDialog->LoadFromLevel(M()); }, false},
    };
    for (const TStep& s : steps) {
        // ShowPage runs before the count is read, so switching pages falls outside the span that
        // is measured.
        ShowPage(s.Page);
        const uint64_t before = M().ChangeCount;
        s.Act();
        // Only growth is compared, not an exact count, so an edit may raise ChangeCount by any
        // amount.
        EXPECT_EQ(M().ChangeCount > before, s.Changes) << s.Name;
    }
}
