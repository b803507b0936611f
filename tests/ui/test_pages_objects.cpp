// The Objects page: type choices that carry their own type numbers, the entry texts, showing a
// slot, type and property edits with their default behaviour and bit widths, Clear, Copy, the
// double click, and a round trip through "Save map".
#include "page_fixture.h"
#include "page_objects.h"

namespace {
// Fixture for the Objects page. It opens the test level and shows page index 1 before each test,
// so every test starts with slot 0 selected.
class Objects : public PagesTest {
protected:
    void SetUp() override {
        Open();
        ShowPage(1);
    }
    TObjectsPage& P() { return W().Page<TObjectsPage>(); }
    // Selecting goes through a list click, the same path a user takes, so the page refills its
    // fields from that slot.
    void Select(int slot) { ClickEntry(W().Page<TObjectsPage>().lstObjectList, slot); }
    // Chooses the type entry whose text starts with `prefix`.
    void ChooseType(const QString& prefix) {
        // The entry is matched by text prefix because the combo lists only named types, so an
        // index is not a type number.
        for (int i = 0; i < W().Page<TObjectsPage>().cbxObjectType->count(); ++i)
            if (W().Page<TObjectsPage>().cbxObjectType->itemText(i).startsWith(prefix)) return Choose(W().Page<TObjectsPage>().cbxObjectType, i);
        // FAIL marks a fatal failure and returns from this helper only; the test that called it
        // goes on.
        FAIL() << "no type entry " << prefix.toStdString();
    }
};
}  // namespace

TEST_F(Objects, TypeChoicesAndEntriesFollowTheSpriteTable) {
    // Unnamed types 2 and 4 have no entry, so from index 2 on the combo index differs from the
    // type: index 2 holds type 3 and index 3 holds type 5.
    EXPECT_EQ(Entries(W().Page<TObjectsPage>().cbxObjectType), QStringList({"0 - START", "1 - SLIME", "3 - BAT", "5 - KEY"}));
    const QStringList entries = Entries(W().Page<TObjectsPage>().lstObjectList);
    ASSERT_EQ(entries.size(), 150);
    // Slot 2 (unnamed type 2) and slot 3 (type 40, beyond the table) show "N - " with no name.
    // Free slot 4 shows only its number.
    EXPECT_EQ(entries.mid(0, 5), QStringList({"0 - START", "1 - BAT", "2 - ", "3 - ", "4"}));
    EXPECT_EQ(entries[149], "149");
    // The first entry is selected and shown.
    EXPECT_EQ(W().Page<TObjectsPage>().lstObjectList->currentRow(), 0);
    EXPECT_EQ(W().Page<TObjectsPage>().lbObjectNumber->text(), "Object 0");
    EXPECT_EQ(W().Page<TObjectsPage>().ChosenType(), 0);
    // ObjType 65535 marks a free slot and gives the bare number. Any other type gives "N - "
    // followed by its name, if it has one.
    EXPECT_EQ(W().Page<TObjectsPage>().ObjectEntryText(7, 65535), "7");
    EXPECT_EQ(W().Page<TObjectsPage>().ObjectEntryText(12, 0), "12 - START");
    EXPECT_EQ(W().Page<TObjectsPage>().ObjectEntryText(12, 5), "12 - KEY");
}

TEST_F(Objects, ShowingASlotShowsItsTypePositionBehaviourAndProperties) {
    // The values cover one byte (200), the 16-bit maximum (65535) and values above 32767, so the
    // fields must show them unsigned.
    TMapObject& o = B().Objects[1];
    o.Var1 = 200;
    o.Var2 = 7;
    o.Var3 = 65535;
    o.Var4 = 1234;
    o.Var5 = 40000;
    Select(1);
    EXPECT_EQ(W().Page<TObjectsPage>().lbObjectNumber->text(), "Object 1");
    EXPECT_EQ(W().Page<TObjectsPage>().cbxObjectType->currentText(), "3 - BAT");
    EXPECT_EQ(W().Page<TObjectsPage>().ChosenType(), 3);
    // X 37 is tile 2 plus pixel 5 at 16 pixels per tile (2*16+5), shown as "2.5". Y 250 is
    // 15*16+10, shown as "15.10".
    EXPECT_EQ(W().Page<TObjectsPage>().lbObjectPosX->text(), "X = 2.5");
    EXPECT_EQ(W().Page<TObjectsPage>().lbObjectPosY->text(), "Y = 15.10");
    EXPECT_EQ(W().Page<TObjectsPage>().cbxObjectBehavior->currentIndex(), 9);
    const int expected[5] = {200, 7, 65535, 1234, 40000};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(W().Page<TObjectsPage>().seObjectVar[i]->value(), expected[i]) << i;
    // Showing wrote nothing back.
    TMapObject shown = o;
    // Showing another slot and coming back must neither rewrite the slot's bytes nor raise
    // ChangeCount.
    const uint64_t changes = M().ChangeCount;
    Select(0);
    Select(1);
    EXPECT_EQ(std::memcmp(&B().Objects[1], &shown, sizeof shown), 0);
    EXPECT_EQ(M().ChangeCount, changes);

    // A type with no choice (unnamed, or beyond the table) and a free slot show no type.
    for (int slot : {2, 3, 4}) {
        Select(slot);
        EXPECT_EQ(W().Page<TObjectsPage>().cbxObjectType->currentIndex(), -1) << slot;
        EXPECT_EQ(W().Page<TObjectsPage>().ChosenType(), -1) << slot;
    }
}

TEST_F(Objects, ChoosingATypeStoresItsOwnNumberAndGivesAFreeSlotTheDefaultBehaviour) {
    struct TCase {
        int Slot;
        uint16_t Behavior;        // before the choice
        const char* Choice;
        uint16_t Type;            // stored
        uint16_t StoredBehavior;  // stored
        int BehaviorEntry;        // shown, -1 none
        const char* Entry;
    };
    // A free slot whose behaviour is 0 gets the type's default; any other behaviour is kept. The
    // behaviour combo shows the stored value, except for a default past its last entry, such as
    // KEY's 60, where it shows -1.
    const TCase cases[] = {
        {10, 0, "1 - ", 1, 7, 7, "10 - SLIME"},      // free, behaviour 0: the type's default
        {11, 0, "3 - ", 3, 3, 3, "11 - BAT"},        // after the unnamed entry 2: type 3, not 2
        {12, 0, "0 - ", 0, 0, 0, "12 - START"},
        {13, 0, "5 - ", 5, 60, -1, "13 - KEY"},      // a default beyond the list is stored still
        {14, 6, "1 - ", 1, 6, 6, "14 - SLIME"},      // a behaviour of its own is kept
        {1, 9, "1 - ", 1, 9, 9, "1 - SLIME"},        // a slot in use keeps its behaviour
    };
    for (const TCase& c : cases) {
        B().Objects[c.Slot].Behavior = c.Behavior;
        Select(c.Slot);
        ChooseType(c.Choice);
        const TMapObject& o = B().Objects[c.Slot];
        EXPECT_EQ(o.ObjType, c.Type) << c.Slot;
        EXPECT_EQ(W().Page<TObjectsPage>().ChosenType(), c.Type) << c.Slot;
        EXPECT_EQ(o.Behavior, c.StoredBehavior) << c.Slot;
        EXPECT_EQ(W().Page<TObjectsPage>().cbxObjectBehavior->currentIndex(), c.BehaviorEntry) << c.Slot;
        EXPECT_EQ(W().Page<TObjectsPage>().lstObjectList->item(c.Slot)->text(), c.Entry) << c.Slot;
        // Shown again, the slot shows the type it stores.
        Select(0);
        Select(c.Slot);
        EXPECT_EQ(W().Page<TObjectsPage>().ChosenType(), c.Type) << c.Slot;
    }
}

TEST_F(Objects, TheMapAndTheStatisticsFollowATypeChangeAtOnce) {
    // Field 5 of the status bar counts the slots in use. Slot 20 starts free, so giving it a type
    // moves "Obj: 4" to "Obj: 5" without any further refresh call.
    EXPECT_TRUE(W().StatusBar->Text(5).endsWith("Obj: 4"));
    B().Objects[20].X = 48;
    B().Objects[20].Y = 48;
    Select(20);
    const uint64_t before = M().ChangeCount;
    ChooseType("1 - ");
    EXPECT_GT(M().ChangeCount, before);
    EXPECT_TRUE(W().StatusBar->Text(5).endsWith("Obj: 5"));
    EXPECT_TRUE(ViewShowsTheLevel(F));
    ChooseType("5 - ");
    EXPECT_TRUE(ViewShowsTheLevel(F));
}

TEST_F(Objects, PropertiesStoreTheTypedNumberCutToTheFieldWidth) {
    Select(1);
    struct TCase {
        int Var;
        const char* Text;
        int StoredAtOnce;
        int StoredWhenLeft;
    };
    // Var1 and Var2 keep 8 bits while typing: "300" stores 300-256 = 44, and leaving the field
    // clamps it to 255. Var3 keeps 16 bits: "70000" stores 70000-65536 = 4464, then 65535. "-1"
    // wraps to 65535, then clamps to 0.
    const TCase cases[] = {
        {0, "300", 44, 255},     // low 8 bits while typed, the limit when the field is left
        {0, "12", 12, 12},
        {1, "256", 0, 255},
        {2, "70000", 4464, 65535},
        {3, "-1", 65535, 0},
        {4, "", 0, 0},           // no number counts as 0
        {4, "-", 0, 0},
    };
    auto stored = [&](int var) {
        const TMapObject& o = B().Objects[1];
        const int v[5] = {o.Var1, o.Var2, o.Var3, o.Var4, o.Var5};
        return v[var];
    };
    for (const TCase& c : cases) {
        QSpinBox* spin = W().Page<TObjectsPage>().seObjectVar[c.Var];
        Type(spin, c.Text);
        // For the empty case, a Backspace is sent after Type so that the field ends with no text
        // at all.
        if (QString(c.Text).isEmpty()) QTest::keyClick(spin, Qt::Key_Backspace);
        EXPECT_EQ(stored(c.Var), c.StoredAtOnce) << c.Var << " " << c.Text;
        // Leaving the field applies the spin edit's limits, so the stored value moves to the
        // clamped number.
        LeaveField(spin);
        EXPECT_EQ(stored(c.Var), c.StoredWhenLeft) << c.Var << " " << c.Text;
    }
    // Letters cannot be typed.
    Type(W().Page<TObjectsPage>().seObjectVar[0], "7a");
    EXPECT_EQ(W().Page<TObjectsPage>().seObjectVar[0]->text(), "7");
    // Type and behaviour are stored with the properties; the unnamed bytes stay.
    const TMapObject& o = B().Objects[1];
    EXPECT_EQ(o.ObjType, 3);
    EXPECT_EQ(o.Behavior, 9);
    EXPECT_EQ(o.X, 37);
    EXPECT_EQ(o.Y, 250);
}

// Slot 2 holds type 2 and slot 3 holds type 40; neither has a combo entry, yet a property edit or
// a behaviour choice must keep that ObjType.
TEST_F(Objects, APropertyEditKeepsATypeAndBehaviourThatHaveNoChoice) {
    B().Objects[2].Behavior = 77;
    Select(2);   // the unnamed type 2
    Type(W().Page<TObjectsPage>().seObjectVar[0], "5");
    EXPECT_EQ(B().Objects[2].ObjType, 2);
    EXPECT_EQ(B().Objects[2].Behavior, 77);
    EXPECT_EQ(B().Objects[2].Var1, 5);
    Select(3);   // type 40
    W().Page<TObjectsPage>().cbxObjectBehavior->setCurrentIndex(4);
    // setCurrentIndex does not emit activated, so the test emits it by hand, as a user's choice
    // would.
    emit W().Page<TObjectsPage>().cbxObjectBehavior->activated(4);
    EXPECT_EQ(B().Objects[3].ObjType, 40);
    EXPECT_EQ(B().Objects[3].Behavior, 4);
}

TEST_F(Objects, ClearFreesTheSlot) {
    B().Objects[3].Var3 = 99;
    Select(3);
    W().Page<TObjectsPage>().btnObjectClear->click();
    EXPECT_EQ(W().Page<TObjectsPage>().lstObjectList->item(3)->text(), "3");
    EXPECT_EQ(W().Page<TObjectsPage>().cbxObjectType->currentIndex(), -1);
    EXPECT_EQ(W().Page<TObjectsPage>().cbxObjectBehavior->currentIndex(), 0);
    // A freed slot is all zero bytes except ObjType, which holds the free marker 65535.
    TMapObject freed{};
    freed.ObjType = 65535;
    EXPECT_EQ(std::memcmp(&B().Objects[3], &freed, sizeof freed), 0);
    EXPECT_TRUE(W().StatusBar->Text(5).endsWith("Obj: 3"));
    EXPECT_TRUE(ViewShowsTheLevel(F));
}

TEST_F(Objects, CopyPutsTheCopyInTheFirstFreeSlotAtTheOrigin) {
    // Slots 0 to 9 in use, 10 free.
    for (int slot = 4; slot < 10; ++slot) B().Objects[slot] = B().Objects[0];
    // Writing into B() does not update the list; setting rfObjects and calling RefreshSideLists
    // rebuilds it.
    M().RefreshFlags |= rfObjects;
    W().RefreshSideLists();
    Select(1);
    // Copy takes the selected slot 1, writes it into slot 10 with X and Y set to 0, and selects
    // the copy.
    W().Page<TObjectsPage>().btnObjectCopy->click();
    EXPECT_EQ(W().Page<TObjectsPage>().lstObjectList->currentRow(), 10);
    EXPECT_EQ(W().Page<TObjectsPage>().lstObjectList->item(10)->text(), "10 - BAT");
    EXPECT_EQ(W().Page<TObjectsPage>().lbObjectNumber->text(), "Object 10");
    EXPECT_EQ(W().Page<TObjectsPage>().lbObjectPosX->text(), "X = 0.0");
    TMapObject expected = B().Objects[1];
    expected.X = 0;
    expected.Y = 0;
    EXPECT_EQ(std::memcmp(&B().Objects[10], &expected, sizeof expected), 0);

    // With every slot in use Copy does nothing.
    for (TMapObject& o : B().Objects)
        if (o.ObjType == 65535) o.ObjType = 1;
    const QByteArray before = BlockBytes(B());
    W().Page<TObjectsPage>().btnObjectCopy->click();
    EXPECT_EQ(BlockBytes(B()), before);
    EXPECT_EQ(W().Page<TObjectsPage>().lstObjectList->currentRow(), 10);
}

TEST_F(Objects, DoubleClickCentresTheViewOnTheSlot) {
    B().Objects[4] = B().Objects[1];
    B().Objects[4].X = 1600;   // tile 100
    B().Objects[4].Y = 500;    // tile 31
    M().RefreshFlags |= rfObjects;
    W().RefreshSideLists();
    DoubleClickEntry(W().Page<TObjectsPage>().lstObjectList, 4);
    // The expected scroll value is the tile minus half the view size, capped at the scroll bar's
    // maximum.
    EXPECT_EQ(W().View().MapScrollH->value(), std::min(100 - W().View().ViewWidth / 2, W().View().MapScrollH->maximum()));
    EXPECT_EQ(W().View().MapScrollV->value(), std::min(31 - W().View().ViewHeight / 2, W().View().MapScrollV->maximum()));
    EXPECT_TRUE(ViewShowsTheLevel(F));
}

TEST_F(Objects, EditsBeforeALevelIsOpenDoNothing) {
    // A second fixture that never opens a level; its page is switched through EditorPages
    // directly. Clear, Copy and a typed property must leave its block's bytes unchanged and its
    // list empty.
    TEditorFixture fresh(PagesGame());
    fresh.W().EditorPages->setCurrentIndex(1);
    const QByteArray before = BlockBytes(fresh.Map().Block);
    fresh.W().Page<TObjectsPage>().btnObjectClear->click();
    fresh.W().Page<TObjectsPage>().btnObjectCopy->click();
    Type(fresh.W().Page<TObjectsPage>().seObjectVar[0], "5");
    EXPECT_EQ(BlockBytes(fresh.Map().Block), before);
    EXPECT_EQ(fresh.W().Page<TObjectsPage>().lstObjectList->count(), 0);
}

// Slot 10 is free with behaviour 0, so choosing BAT also stores BAT's default behaviour 3. The
// expected block repeats each edit by hand, and both the saved archive and the exported block must
// match it.
TEST_F(Objects, EditsReachTheArchiveAndTheExportedLevel) {
    Select(10);
    ChooseType("3 - ");
    Type(W().Page<TObjectsPage>().seObjectVar[2], "513");
    Type(W().Page<TObjectsPage>().seObjectVar[4], "65535");
    Select(0);
    W().Page<TObjectsPage>().btnObjectCopy->click();   // into slot 4
    Select(2);
    W().Page<TObjectsPage>().btnObjectClear->click();

    TLevelData expected = Original();
    TLevelBlock& b = *expected.Block;
    b.Objects[10].ObjType = 3;
    b.Objects[10].Behavior = 3;
    b.Objects[10].Var3 = 513;
    b.Objects[10].Var5 = 65535;
    b.Objects[4] = b.Objects[0];
    b.Objects[4].X = 0;
    b.Objects[4].Y = 0;
    std::memset(&b.Objects[2], 0, sizeof(TMapObject));
    b.Objects[2].ObjType = 65535;
    ExpectSavedAs(expected);
    EXPECT_EQ(ExportedBlock(F.Game, PagesLevel), BlockBytes(b));
}
