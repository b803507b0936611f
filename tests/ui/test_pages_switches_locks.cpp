// The Switches and Locks pages and the transformation block panel between them: list texts,
// showing an entry, kinds, colours and targets, the block picture, Add new and Remove last,
// the panel's moves, double clicks, and round trips through "Save map".
#include "page_fixture.h"
#include "page_transblocks.h"

namespace {
class Switches : public PagesTest {
protected:
    void SetUp() override {
        Open();
        ShowPage(3);
    }
    // Returns a reference into the live level block, so a test can write a record directly without
    // going through the page.
    TSwitch& S(int i) { return B().Switches[i]; }
    // The block panel is shared by two pages, so it only counts as shown when its parent is the
    // Switches page and it is visible.
    bool PanelShown() { return W().pnTansblock->parentWidget() == &W().Page<TSwitchesPage>() && W().pnTansblock->isVisible(); }
};

class Locks : public PagesTest {
protected:
    void SetUp() override {
        Open();
        ShowPage(4);
    }
    // Returns a reference into the live level block, so a lock can be changed directly before a
    // test clicks.
    TLock& L(int i) { return B().Locks[i]; }
    // The block picture's pixel in the middle of tile square (i, j).
    QRgb PicturePixel(int i, int j) { return W().pnTansblock->imgTransblock->Picture.pixel(32 * i + 16, 32 * j + 16); }
    // The sheet holds 20 tiles of 16 pixels per row. Tile 31 lies in column 11, row 1, so its
    // centre pixel is (184, 24).
    QRgb SheetPixel(int tile) {
        return F.Engine->Tileset.TileSheet.pixel(16 * (tile % 20) + 8, 16 * (tile / 20) + 8);
    }
};
}  // namespace

TEST_F(Switches, ListAndShowingFollowTheKinds) {
    // The bracketed letter names the kind. Switch 2 has kind 7, which is past the list, so its
    // entry has no letter.
    EXPECT_EQ(Entries(W().Page<TSwitchesPage>().lstSwitchList),
              QStringList({"Switch 0 [T] (3 , 4)", "Switch 1 [R] (5 , 6)", "Switch 2 (7 , 7)"}));
    struct TCase {
        int Index;
        const char* Number;
        const char* Position;
        int Kind;          // chosen entry, -1 none
        int Var1, Var2;
        bool Panel;
    };
    // The box's entry index equals the kind. Switch 2's kind 7 matches no entry, so none is
    // chosen. Only kind 3, which transforms tiles, shows the block panel.
    const TCase cases[] = {
        {0, "Switch 0", "Position: (3 , 4)", 3, 1, 0, true},
        {1, "Switch 1", "Position: (5 , 6)", 4, 2, 3, false},
        {2, "Switch 2", "Position: (7 , 7)", -1, 11, 12, false},
    };
    for (const TCase& c : cases) {
        ClickEntry(W().Page<TSwitchesPage>().lstSwitchList, c.Index);
        EXPECT_EQ(W().Page<TSwitchesPage>().lbSwitchNumber->text(), c.Number);
        EXPECT_EQ(W().Page<TSwitchesPage>().lbSwitchPosition->text(), c.Position);
        EXPECT_EQ(W().Page<TSwitchesPage>().cbxSwitchType->currentIndex(), c.Kind) << c.Index;
        EXPECT_EQ(W().Page<TSwitchesPage>().seSwitchVar1->value(), c.Var1);
        EXPECT_EQ(W().Page<TSwitchesPage>().seSwitchVar2->value(), c.Var2);
        EXPECT_EQ(PanelShown(), c.Panel) << c.Index;
    }
    // A switch of kind 3 shows the block that property 1 names.
    ClickEntry(W().Page<TSwitchesPage>().lstSwitchList, 0);
    // Switch 0's property 1 is 1, so the panel moves to block 1.
    EXPECT_EQ(W().pnTansblock->lstTransblockList->currentRow(), 1);
    EXPECT_EQ(W().pnTansblock->lbTransblockNumber->text(), "Transformation Block 1");
    // Showing wrote nothing back.
    EXPECT_EQ(BlockBytes(B()), BlockBytes(*Original().Block));
}

TEST_F(Switches, ANewKindClearsThePropertiesAndShowsOrHidesTheBlockPanel) {
    ClickEntry(W().Page<TSwitchesPage>().lstSwitchList, 0);
    // A different kind zeroes both properties, updates the entry's letter in place, and keeps the
    // row selected.
    Choose(W().Page<TSwitchesPage>().cbxSwitchType, 4);
    EXPECT_EQ(S(0).Kind, 4);
    EXPECT_EQ(S(0).Var1, 0);
    EXPECT_EQ(S(0).Var2, 0);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(W().Page<TSwitchesPage>().lstSwitchList->item(0)->text(), "Switch 0 [R] (3 , 4)");
    EXPECT_EQ(W().Page<TSwitchesPage>().lstSwitchList->currentRow(), 0);
    Type(W().Page<TSwitchesPage>().seSwitchVar1, "9");
    // The 9 typed into property 1 is thrown away by the change of kind.
    Choose(W().Page<TSwitchesPage>().cbxSwitchType, 3);
    EXPECT_EQ(S(0).Kind, 3);
    EXPECT_EQ(S(0).Var1, 0);
    EXPECT_TRUE(PanelShown());
    // Kind 3 with property 1 now 0 selects block 0.
    EXPECT_EQ(W().pnTansblock->lstTransblockList->currentRow(), 0);
    EXPECT_EQ(W().pnTansblock->lbTransblockNumber->text(), "Transformation Block 0");
    // Choosing the kind it has keeps the properties.
    Type(W().Page<TSwitchesPage>().seSwitchVar2, "5");
    Choose(W().Page<TSwitchesPage>().cbxSwitchType, 3);
    EXPECT_EQ(S(0).Var2, 5);
    // A kind beyond the list is kept when only a property is typed.
    ClickEntry(W().Page<TSwitchesPage>().lstSwitchList, 2);
    // Typing a property writes only that property; 40000 fits in 16 bits and is kept as typed.
    Type(W().Page<TSwitchesPage>().seSwitchVar2, "40000");
    EXPECT_EQ(S(2).Kind, 7);
    EXPECT_EQ(S(2).Var2, 40000);
}

TEST_F(Switches, PropertyOneOfATransformingSwitchChoosesTheBlockAsItIsTyped) {
    ClickEntry(W().Page<TSwitchesPage>().lstSwitchList, 0);
    Type(W().Page<TSwitchesPage>().seSwitchVar1, "0");
    EXPECT_EQ(S(0).Var1, 0);
    EXPECT_EQ(W().pnTansblock->lstTransblockList->currentRow(), 0);
    Type(W().Page<TSwitchesPage>().seSwitchVar1, "5");
    // Property 1 of 5 names no block among the two, so no row is chosen and the label shows no
    // number.
    EXPECT_EQ(W().pnTansblock->lstTransblockList->currentRow(), -1);
    EXPECT_EQ(W().pnTansblock->lbTransblockNumber->text(), "Transformation Block");
    Type(W().Page<TSwitchesPage>().seSwitchVar1, "70000");
    // 70000 wraps in 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(S(0).Var1, 4464);
    LeaveField(W().Page<TSwitchesPage>().seSwitchVar1);
    // Leaving the field stores 65535 in place of the wrapped value, unlike the capsule count,
    // which kept its low bits.
    EXPECT_EQ(S(0).Var1, 65535);
}

TEST_F(Switches, TheAreaOfARemovingSwitchMovesOnTheMapAsItIsTyped) {
    ClickEntry(W().Page<TSwitchesPage>().lstSwitchList, 1);
    // Switch 1 has kind 4, whose property 1 sets the area drawn on the map; the map must be
    // redrawn at once.
    Type(W().Page<TSwitchesPage>().seSwitchVar1, "8");
    EXPECT_EQ(S(1).Var1, 8);
    EXPECT_TRUE(ViewShowsTheLevel(F));
    // Changing the kind away from 4 takes the area off the map.
    Choose(W().Page<TSwitchesPage>().cbxSwitchType, 1);
    EXPECT_TRUE(ViewShowsTheLevel(F));
}

TEST_F(Switches, AddNewAndRemoveLastKeepToTheLimits) {
    ClickEntry(W().Page<TSwitchesPage>().lstSwitchList, 0);
    W().Page<TSwitchesPage>().btnSwitchAdd->click();
    // Add new appends after the three switches loaded and selects the new one.
    ASSERT_EQ(B().SwitchCount, 4);
    EXPECT_EQ(W().Page<TSwitchesPage>().lstSwitchList->currentRow(), 3);
    EXPECT_EQ(W().Page<TSwitchesPage>().cbxSwitchType->currentText(), "1 - Activate object");
    EXPECT_TRUE(W().Page<TSwitchesPage>().lstSwitchList->item(3)->text().endsWith("[A] (0 , 0)"));
    TSwitch fresh{};
    fresh.Aux = 1;
    fresh.Kind = 1;
    // A new record is all zero except Aux and Kind, both 1. The memcmp compares every byte,
    // including Unused.
    EXPECT_EQ(std::memcmp(&S(3), &fresh, sizeof fresh), 0);
    EXPECT_TRUE(ViewShowsTheLevel(F));
    // Thirty more clicks stop at 25 switches.
    for (int i = 0; i < 30; ++i) W().Page<TSwitchesPage>().btnSwitchAdd->click();
    EXPECT_EQ(B().SwitchCount, 25);
    EXPECT_EQ(W().Page<TSwitchesPage>().lstSwitchList->count(), 25);
    // The removed record stays; adding again gives a cleared one.
    S(24).Unused[3] = 9;
    S(24).X = 12;
    // Remove last only lowers the count, so the bytes of switch 24 are left as they were.
    W().Page<TSwitchesPage>().btnSwitchRemove->click();
    EXPECT_EQ(B().SwitchCount, 24);
    EXPECT_EQ(S(24).X, 12);
    W().Page<TSwitchesPage>().btnSwitchAdd->click();
    // Adding again clears the record it reuses.
    EXPECT_EQ(std::memcmp(&S(24), &fresh, sizeof fresh), 0);
    for (int i = 0; i < 30; ++i) W().Page<TSwitchesPage>().btnSwitchRemove->click();
    // Thirty removals stop at zero.
    EXPECT_EQ(B().SwitchCount, 0);
    EXPECT_EQ(W().Page<TSwitchesPage>().lbSwitchNumber->text(), "Switch");
    EXPECT_EQ(W().Page<TSwitchesPage>().lbSwitchPosition->text(), "");
    EXPECT_EQ(W().Page<TSwitchesPage>().cbxSwitchType->currentIndex(), -1);
    EXPECT_FALSE(PanelShown());
    const QByteArray before = BlockBytes(B());
    Type(W().Page<TSwitchesPage>().seSwitchVar1, "3");
    Choose(W().Page<TSwitchesPage>().cbxSwitchType, 2);
    // With no switch shown, typing and choosing a kind write nothing.
    EXPECT_EQ(BlockBytes(B()), before);
}

TEST_F(Switches, DoubleClickCentresOnTheSwitch) {
    S(2).X = 90;
    S(2).Y = 40;
    DoubleClickEntry(W().Page<TSwitchesPage>().lstSwitchList, 2);
    // Centring scrolls to the position minus half the view, but never past the scroll bar's
    // maximum.
    EXPECT_EQ(W().View().MapScrollH->value(), std::min(90 - W().View().ViewWidth / 2, W().View().MapScrollH->maximum()));
    EXPECT_EQ(W().View().MapScrollV->value(), std::min(40 - W().View().ViewHeight / 2, W().View().MapScrollV->maximum()));
}

TEST_F(Switches, EditsReachTheArchiveAndTheExportedLevel) {
    ClickEntry(W().Page<TSwitchesPage>().lstSwitchList, 1);
    Choose(W().Page<TSwitchesPage>().cbxSwitchType, 5);
    Type(W().Page<TSwitchesPage>().seSwitchVar2, "17");
    W().Page<TSwitchesPage>().btnSwitchAdd->click();
    TLevelData expected = Original();
    TLevelBlock& b = *expected.Block;
    b.Switches[1].Kind = 5;
    // Property 1 was cleared by the change of kind; property 2 was typed after it and stays 17.
    b.Switches[1].Var1 = 0;
    b.Switches[1].Var2 = 17;
    b.Switches[3] = TSwitch{};
    b.Switches[3].Aux = 1;
    b.Switches[3].Kind = 1;
    b.SwitchCount = 4;
    ExpectSavedAs(expected);
    EXPECT_EQ(ExportedBlock(F.Game, PagesLevel), BlockBytes(b));
}

TEST_F(Locks, ListAndShowingFollowColourAndTarget) {
    EXPECT_EQ(Entries(W().Page<TLocksPage>().lstLockList), QStringList({"Lock 0 [G] (8 , 9)", "Lock 1 (9 , 9)"}));
    // Each block entry shows the block's index, its width x height and its position. The panel
    // list and the target box use the same texts.
    const QStringList blocks{"B 0  [2 x 1] (1 , 1)", "B 1  [6 x 2] (4 , 4)"};
    EXPECT_EQ(Entries(W().pnTansblock->lstTransblockList), blocks);
    EXPECT_EQ(Entries(W().Page<TLocksPage>().cbxLockTransblock), blocks);
    EXPECT_EQ(W().pnTansblock->parentWidget(), &W().Page<TLocksPage>());
    EXPECT_TRUE(W().pnTansblock->isVisible());

    // Opening the page shows lock 0 with no click: colour 2, target block 0, and the panel on
    // block 0.
    EXPECT_EQ(W().Page<TLocksPage>().lbLockNumber->text(), "Lock 0");
    EXPECT_EQ(W().Page<TLocksPage>().lbLockPosition->text(), "Position: (8 , 9)");
    EXPECT_EQ(W().Page<TLocksPage>().cbxLockType->currentText(), "2 - Green");
    EXPECT_EQ(W().Page<TLocksPage>().cbxLockTransblock->currentIndex(), 0);
    EXPECT_EQ(W().pnTansblock->lstTransblockList->currentRow(), 0);
    EXPECT_EQ(W().pnTansblock->lbTransblockNumber->text(), "Transformation Block 0");

    // Colour 7 and target 5 (beyond the two blocks): no colour, no target, no block.
    ClickEntry(W().Page<TLocksPage>().lstLockList, 1);
    EXPECT_EQ(W().Page<TLocksPage>().lbLockNumber->text(), "Lock 1");
    EXPECT_EQ(W().Page<TLocksPage>().cbxLockType->currentIndex(), -1);
    EXPECT_EQ(W().Page<TLocksPage>().cbxLockTransblock->currentIndex(), -1);
    EXPECT_EQ(W().pnTansblock->lstTransblockList->currentRow(), -1);
    EXPECT_EQ(W().pnTansblock->lbTransblockNumber->text(), "Transformation Block");
    // Showing lock 1's out-of-range values must not store anything.
    EXPECT_EQ(BlockBytes(B()), BlockBytes(*Original().Block));
}

TEST_F(Locks, TheBlockPictureShowsAtMostFourByFourTiles) {
    ClickEntry(W().pnTansblock->lstTransblockList, 1);   // 6 x 2, tiles 20 to 31
    EXPECT_EQ(W().pnTansblock->lbTransblockNumber->text(), "Transformation Block 1");
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(PicturePixel(i, j), SheetPixel(20 + i + 6 * j)) << i << "," << j;
    // The block is only two tiles high, so the third row of squares stays white.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(PicturePixel(i, 2), qRgb(255, 255, 255));
    ClickEntry(W().pnTansblock->lstTransblockList, 0);   // 2 x 1, tiles 3 and 4
    EXPECT_EQ(PicturePixel(0, 0), SheetPixel(3));
    EXPECT_EQ(PicturePixel(1, 0), SheetPixel(4));
    EXPECT_EQ(PicturePixel(2, 0), qRgb(255, 255, 255));
    EXPECT_EQ(PicturePixel(0, 1), qRgb(255, 255, 255));
    // The picture is always four squares of 32 pixels a side, whatever the block's size.
    EXPECT_EQ(W().pnTansblock->imgTransblock->Picture.size(), QSize(128, 128));
}

TEST_F(Locks, ColourAndTargetAreStored) {
    ClickEntry(W().Page<TLocksPage>().lstLockList, 1);
    Choose(W().Page<TLocksPage>().cbxLockType, 3);
    EXPECT_EQ(L(1).Color, 3);
    // The new colour shows as a letter in the rebuilt list, and the selection stays on lock 1.
    EXPECT_EQ(W().Page<TLocksPage>().lstLockList->item(1)->text(), "Lock 1 [B] (9 , 9)");
    EXPECT_EQ(W().Page<TLocksPage>().lstLockList->currentRow(), 1);
    Choose(W().Page<TLocksPage>().cbxLockTransblock, 1);
    EXPECT_EQ(L(1).TransBlock, 1);
    // Choosing a target moves the panel to that block.
    EXPECT_EQ(W().pnTansblock->lstTransblockList->currentRow(), 1);
    EXPECT_EQ(W().pnTansblock->lbTransblockNumber->text(), "Transformation Block 1");
}

TEST_F(Locks, AddNewAndRemoveLastKeepToTheLimits) {
    W().Page<TLocksPage>().btnLockAdd->click();
    ASSERT_EQ(B().LockCount, 3);
    EXPECT_EQ(W().Page<TLocksPage>().lstLockList->currentRow(), 2);
    // A new lock has colour 0, which shows as [Y].
    EXPECT_EQ(W().Page<TLocksPage>().lstLockList->item(2)->text(), "Lock 2 [Y] (0 , 0)");
    TLock fresh{};
    fresh.TransBlock = 65535;
    // A new lock is all zero except TransBlock, which is 65535. That matches no block, so the
    // target box and the panel show nothing.
    EXPECT_EQ(std::memcmp(&L(2), &fresh, sizeof fresh), 0);
    EXPECT_EQ(W().Page<TLocksPage>().cbxLockTransblock->currentIndex(), -1);
    EXPECT_EQ(W().pnTansblock->lbTransblockNumber->text(), "Transformation Block");
    EXPECT_TRUE(ViewShowsTheLevel(F));
    for (int i = 0; i < 20; ++i) W().Page<TLocksPage>().btnLockAdd->click();
    // Twenty clicks stop at 15 locks.
    EXPECT_EQ(B().LockCount, 15);
    for (int i = 0; i < 20; ++i) W().Page<TLocksPage>().btnLockRemove->click();
    EXPECT_EQ(B().LockCount, 0);
    EXPECT_EQ(W().Page<TLocksPage>().lbLockNumber->text(), "Lock");
    EXPECT_EQ(W().Page<TLocksPage>().lbLockPosition->text(), "");
    EXPECT_EQ(W().Page<TLocksPage>().cbxLockType->currentIndex(), -1);
    const QByteArray before = BlockBytes(B());
    Choose(W().Page<TLocksPage>().cbxLockType, 1);
    // With no lock left, choosing a colour writes nothing.
    EXPECT_EQ(BlockBytes(B()), before);
}

TEST_F(Locks, ThePanelMovesBetweenThePagesAndTheTargetIsShownAgain) {
    // Showing the Switches page moves the shared panel under it.
    ShowPage(3);
    EXPECT_EQ(W().pnTansblock->parentWidget(), &W().Page<TSwitchesPage>());
    EXPECT_TRUE(W().pnTansblock->isVisible());   // switch 0 transforms tiles
    ClickEntry(W().Page<TSwitchesPage>().lstSwitchList, 1);
    // Switch 1 has kind 4, which hides the panel.
    EXPECT_FALSE(W().pnTansblock->isVisible());
    ShowPage(4);
    EXPECT_EQ(W().pnTansblock->parentWidget(), &W().Page<TLocksPage>());
    EXPECT_TRUE(W().pnTansblock->isVisible());
    // The Switches page rebuilt the target box; the selected lock shows its target again.
    EXPECT_EQ(W().Page<TLocksPage>().cbxLockTransblock->currentIndex(), 0);
    EXPECT_EQ(W().pnTansblock->lstTransblockList->currentRow(), 0);
}

TEST_F(Locks, DoubleClicksCentreOnTheLockAndTheBlock) {
    L(1).X = 100;
    L(1).Y = 45;
    DoubleClickEntry(W().Page<TLocksPage>().lstLockList, 1);
    EXPECT_EQ(W().View().MapScrollH->value(), std::min(100 - W().View().ViewWidth / 2, W().View().MapScrollH->maximum()));
    EXPECT_EQ(W().View().MapScrollV->value(), std::min(45 - W().View().ViewHeight / 2, W().View().MapScrollV->maximum()));
    DoubleClickEntry(W().pnTansblock->lstTransblockList, 1);   // at (4, 4)
    // Block 1 is near the top-left corner, so half the view subtracted from 4 goes below zero and
    // the scroll position stops at 0.
    EXPECT_EQ(W().View().MapScrollH->value(), std::max(4 - W().View().ViewWidth / 2, 0));
    EXPECT_EQ(W().View().MapScrollV->value(), std::max(4 - W().View().ViewHeight / 2, 0));
}

TEST_F(Locks, EditsReachTheArchiveAndTheExportedLevel) {
    // Lock 0 is shown when the page opens, so these first two choices go to it.
    Choose(W().Page<TLocksPage>().cbxLockType, 1);
    Choose(W().Page<TLocksPage>().cbxLockTransblock, 1);
    W().Page<TLocksPage>().btnLockAdd->click();
    // Add new selected lock 2, so this colour is stored there.
    Choose(W().Page<TLocksPage>().cbxLockType, 3);
    TLevelData expected = Original();
    TLevelBlock& b = *expected.Block;
    b.Locks[0].Color = 1;
    b.Locks[0].TransBlock = 1;
    b.Locks[2] = TLock{};
    b.Locks[2].TransBlock = 65535;
    b.Locks[2].Color = 3;
    b.LockCount = 3;
    ExpectSavedAs(expected);
    EXPECT_EQ(ExportedBlock(F.Game, PagesLevel), BlockBytes(b));
}
