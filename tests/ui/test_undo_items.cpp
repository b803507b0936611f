// "Edit > Undo covers items": item edits made on the pages, on the map and in the two property
// windows are undone and redone with Ctrl+Z and Ctrl+Y; the page that owns the record shows it;
// a typed value is one step; the captions name the step; the option is kept in the settings.
#include "menu_table.h"
#include "input_helpers.h"
#include "level_props_dialog.h"
#include "page_fixture.h"
#include "tile_props_dialog.h"
#include <QTableWidget>
#include <functional>

namespace {

class UndoItems : public PagesTest, public TInputHelpers {
protected:
    using PagesTest::W;
    void SetUp() override {
        Window = &W();
        Open();
        if (!W().Undocoversitems1->isChecked()) W().Undocoversitems1->trigger();
        QApplication::processEvents();
    }
    TObjectsPage& Objects() { return W().Page<TObjectsPage>(); }
    TDoorsPage& Doors() { return W().Page<TDoorsPage>(); }
    void Undo() { Key(Qt::Key_Z, Qt::ControlModifier); }
    void Redo() { Key(Qt::Key_Y, Qt::ControlModifier); }
    // Types into a spin edit that has the focus, as the keyboard does.
    void TypeInto(TSpinEdit* spin, const QString& text) {
        spin->setFocus();
        QApplication::processEvents();
        spin->selectAll();
        for (QChar c : text) QTest::keyClick(spin, c.toLatin1());
    }
};

// The option as the next start of the editor reads it.
bool ReadUndoCoversItems(const QString& folder) {
    TSettings s;
    s.EditorFolder = folder;
    s.Load(nullptr);
    return s.UndoCoversItems;
}

}  // namespace

// A number typed into a property field digit by digit is one step. Undone from another page and
// another record, it takes the page back to the object, whose list row and fields show it; the
// captions name the step both ways.
TEST_F(UndoItems, UndoOfAFieldShowsTheRecordAndATypedValueIsOneStep) {
    W().SetActivePage(TPage::Objects);
    ClickEntry(Objects().lstObjectList, 1);
    const uint16_t before = B().Objects[1].Var3;
    const int steps = UndoSteps(M());
    TypeInto(Objects().seObjectVar[2], "1234");
    EXPECT_EQ(B().Objects[1].Var3, 1234);
    EXPECT_EQ(UndoSteps(M()), steps + 1);
    EXPECT_EQ(PlainCaption(W().Undo1->text()), "Undo Object 1 property 3");
    // Enter commits the value: what is typed then is a step of its own.
    QTest::keyClick(Objects().seObjectVar[2], Qt::Key_Return);
    TypeInto(Objects().seObjectVar[2], "56");
    EXPECT_EQ(UndoSteps(M()), steps + 2);

    ClickEntry(Objects().lstObjectList, 3);
    W().SetActivePage(TPage::Doors);
    Undo();
    EXPECT_EQ(B().Objects[1].Var3, 1234);
    Undo();
    EXPECT_EQ(B().Objects[1].Var3, before);
    EXPECT_EQ(W().EditorPages->currentWidget(), &Objects());
    EXPECT_EQ(Objects().lstObjectList->currentRow(), 1);
    EXPECT_EQ(Objects().lbObjectNumber->text(), "Object 1");
    EXPECT_EQ(Objects().seObjectVar[2]->value(), before);
    EXPECT_EQ(PlainCaption(W().Redo1->text()), "Redo Object 1 property 3");
    EXPECT_FALSE(W().Undo1->isEnabled());
    EXPECT_EQ(PlainCaption(W().Undo1->text()), "Undo");

    // Redo from another record shows the record again, with the value typed.
    ClickEntry(Objects().lstObjectList, 0);
    Redo();
    EXPECT_EQ(Objects().lstObjectList->currentRow(), 1);
    EXPECT_EQ(Objects().seObjectVar[2]->value(), 1234);
}

// Every kind of edit the pages make, from the map and from their controls: one step each,
// undone and redone from the Tiles page, which brings back the page that owns the record with
// its list on the record, and the level block byte for byte as before and after.
TEST_F(UndoItems, EveryPageEditIsOneStepAndItsUndoShowsTheRecord) {
    struct TCase {
        const char* Name;
        TPage Page;
        QListWidget* (*List)(TMainWindow&);
        int Row;                                  // the record edited, chosen in the list first
        std::function<void()> Edit;
        int ShownAfterUndo = -1;                  // the row shown when it is not Row
    };
    auto objects = [](TMainWindow& w) { return w.Page<TObjectsPage>().lstObjectList; };
    auto doors = [](TMainWindow& w) { return w.Page<TDoorsPage>().lstDoorList; };
    auto switches = [](TMainWindow& w) { return w.Page<TSwitchesPage>().lstSwitchList; };
    auto locks = [](TMainWindow& w) { return w.Page<TLocksPage>().lstLockList; };
    TSwitchesPage& sw = W().Page<TSwitchesPage>();
    TLocksPage& lk = W().Page<TLocksPage>();
    const TCase cases[] = {
        {"object placed by a click on the map", TPage::Objects, objects, 2, [&] { Click(6, 5); }},
        {"object copied by a shift click", TPage::Objects, objects, 1,
         [&] { Click(8, 5, Qt::LeftButton, Qt::ShiftModifier); }, 4},
        {"object type chosen", TPage::Objects, objects, 2, [&] { Choose(Objects().cbxObjectType, 2); }},
        {"object behaviour chosen", TPage::Objects, objects, 1, [&] { Choose(Objects().cbxObjectBehavior, 4); }},
        {"object property typed", TPage::Objects, objects, 0,
         [&] {
             TypeInto(Objects().seObjectVar[4], "777");
             LeaveField(Objects().seObjectVar[4]);
         }},
        {"object cleared", TPage::Objects, objects, 2, [&] { Objects().btnObjectClear->click(); }},
        {"door destination set on the map", TPage::Doors, doors, 1,
         [&] {
             Doors().sbDoorDestination->click();
             Click(7, 6);
         }},
        {"door border typed", TPage::Doors, doors, 2,
         [&] {
             TypeInto(Doors().seDoorBorder[1], "25");
             LeaveField(Doors().seDoorBorder[1]);
         }},
        {"door removed", TPage::Doors, doors, 1, [&] { Doors().btnDoorRemove->click(); }, 3},
        {"switch placed on the map", TPage::Switches, switches, 1, [&] { Click(9, 7); }},
        {"switch type chosen", TPage::Switches, switches, 2, [&] { Choose(sw.cbxSwitchType, 1); }},
        {"switch property typed", TPage::Switches, switches, 0,
         [&] {
             TypeInto(sw.seSwitchVar1, "3");
             LeaveField(sw.seSwitchVar1);
         }},
        {"switch added", TPage::Switches, switches, 0, [&] { sw.btnSwitchAdd->click(); }, 2},
        {"lock placed on the map", TPage::Locks, locks, 0, [&] { Click(11, 6); }},
        {"lock type chosen", TPage::Locks, locks, 1, [&] { Choose(lk.cbxLockType, 0); }},
        {"lock target chosen", TPage::Locks, locks, 0, [&] { Choose(lk.cbxLockTransblock, 2); }},
        {"lock removed", TPage::Locks, locks, 0, [&] { lk.btnLockRemove->click(); }, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        W().SetActivePage(c.Page);
        QListWidget* list = c.List(W());
        ClickEntry(list, c.Row);
        ASSERT_EQ(list->currentRow(), c.Row);
        const QByteArray before = BlockBytes(B());
        const int steps = UndoSteps(M());
        c.Edit();
        QApplication::processEvents();
        const QByteArray after = BlockBytes(B());
        ASSERT_NE(after, before);
        EXPECT_EQ(UndoSteps(M()), steps + 1);
        const int shown = c.ShownAfterUndo < 0 ? c.Row : c.ShownAfterUndo;

        W().SetActivePage(TPage::Tiles);
        Undo();
        EXPECT_EQ(BlockBytes(B()), before);
        EXPECT_TRUE(W().EditorPages->currentWidget()->isAncestorOf(list));
        EXPECT_EQ(list->currentRow(), shown);
        EXPECT_TRUE(PlainCaption(W().Redo1->text()).startsWith("Redo ")) << PlainCaption(W().Redo1->text()).toStdString();
        W().SetActivePage(TPage::Tiles);
        Redo();
        EXPECT_EQ(BlockBytes(B()), after);
        EXPECT_TRUE(W().EditorPages->currentWidget()->isAncestorOf(list));
        // Taken back for the next case: the fixture level as it was.
        Undo();
        ASSERT_EQ(BlockBytes(B()), before);
    }
}

// Objects page: Clear, then Ctrl+Z brings the object back (list entry, fields, statistics); the
// tile steps around it are taken back in their order; a save afterwards writes the level as it was.
TEST_F(UndoItems, ClearedObjectComesBackAndTheSaveHasTheBytesOfBefore) {
    W().SetActivePage(TPage::Tiles);
    W().Tiles().SelectedTile = 5;
    Click(3, 3);
    EXPECT_EQ(PlainCaption(W().Undo1->text()), "Undo painting");
    W().SetActivePage(TPage::Objects);
    ClickEntry(Objects().lstObjectList, 1);
    const QString stats = W().StatusBar->Text(5);
    Objects().btnObjectClear->click();
    EXPECT_EQ(B().Objects[1].ObjType, FreeSlot);
    EXPECT_EQ(Objects().lstObjectList->item(1)->text(), "1");
    EXPECT_EQ(PlainCaption(W().Undo1->text()), "Undo clearing Object 1");
    W().SetActivePage(TPage::Tiles);
    Click(4, 3);

    Undo();
    EXPECT_EQ(CellBackground(M().Cell(4, 3)), 0);
    EXPECT_EQ(B().Objects[1].ObjType, FreeSlot);
    Undo();
    EXPECT_EQ(B().Objects[1].ObjType, 3);
    EXPECT_EQ(W().EditorPages->currentWidget(), &Objects());
    EXPECT_EQ(Objects().lstObjectList->item(1)->text(), "1 - BAT");
    EXPECT_EQ(Objects().lstObjectList->currentRow(), 1);
    EXPECT_EQ(Objects().lbObjectNumber->text(), "Object 1");
    EXPECT_EQ(W().StatusBar->Text(5), stats);
    Undo();
    EXPECT_EQ(CellBackground(M().Cell(3, 3)), 0);
    EXPECT_EQ(PlainCaption(W().Redo1->text()), "Redo painting");
    ExpectSavedAs(Original());
}

// A door entrance dragged on the map with "Auto-set opposite dest." sets two doors in one step:
// one Ctrl+Z restores both, one Ctrl+Y sets both again.
TEST_F(UndoItems, ADoorEntranceWithThePartnersDestinationIsOneStep) {
    W().SetActivePage(TPage::Doors);
    ClickEntry(Doors().lstDoorList, 3);
    const QByteArray before = BlockBytes(B());
    Drag({{14, 8}, {15, 9}});
    ASSERT_EQ(B().Doors[3].EntranceLeft, 14);
    ASSERT_EQ(B().Doors[2].DestX, 14 * 16 + 6);
    const QByteArray after = BlockBytes(B());
    EXPECT_EQ(PlainCaption(W().Undo1->text()), "Undo Door 3 entrance");
    ClickEntry(Doors().lstDoorList, 0);
    Undo();
    EXPECT_EQ(BlockBytes(B()), before);
    EXPECT_EQ(Doors().lstDoorList->currentRow(), 3);
    EXPECT_EQ(Doors().lstDoorList->item(3)->text(), "Door 3  (40 , 30)");
    EXPECT_EQ(PlainCaption(W().Redo1->text()), "Redo Door 3 entrance");
    Redo();
    EXPECT_EQ(BlockBytes(B()), after);
    EXPECT_EQ(Doors().lstDoorList->item(3)->text(), "Door 3  (14 , 8)");
}

// "Add new" undone takes the door away again; the list follows and shows the last door left.
TEST_F(UndoItems, AnUndoneAddTakesTheRecordAway) {
    W().SetActivePage(TPage::Doors);
    Doors().btnDoorAdd->click();
    ASSERT_EQ(Doors().lstDoorList->count(), 5);
    EXPECT_EQ(PlainCaption(W().Undo1->text()), "Undo adding Door 4");
    Undo();
    EXPECT_EQ(M().DoorsInUse(), 4);
    EXPECT_EQ(Doors().lstDoorList->count(), 4);
    EXPECT_EQ(Doors().lstDoorList->currentRow(), 3);
}

// The Other page's values, undone from another page, bring the Other page back with them.
TEST_F(UndoItems, TheOtherPagesValuesAreUndoneOnTheOtherPage) {
    W().SetActivePage(TPage::Other);
    TSpinEdit* top = W().Page<TOtherPage>().seBorder[2];
    TypeInto(top, "12");
    LeaveField(top);
    EXPECT_EQ(B().BorderTop, 12);
    EXPECT_EQ(PlainCaption(W().Undo1->text()), "Undo top scrolling border");
    W().SetActivePage(TPage::Objects);
    Undo();
    EXPECT_EQ(B().BorderTop, 0);
    EXPECT_EQ(W().EditorPages->currentWidget(), &W().Page<TOtherPage>());
    EXPECT_EQ(top->value(), 0);
}

// The tile properties window and the level properties window: their edits are steps too, and
// an undo shows the value restored in the window.
TEST_F(UndoItems, ThePropertyWindowsEditsAreUndone) {
    W().Tileproperties1Click();
    TTilePropertiesDialog& tiles = *W().TilePropertiesDialog;
    tiles.TilePropsGrid->setCurrentCell(tcLadder, 1);   // grid row 1 + tcLadder
    const uint16_t first = B().LadderTiles.First;
    tiles.TilePropsImageMouseDown(Qt::LeftButton, 16 * 7, 16 * 1);   // tile 27
    EXPECT_EQ(B().LadderTiles.First, 27);
    EXPECT_EQ(PlainCaption(W().Undo1->text()), "Undo Ladder tiles (first tile)");
    tiles.TilePropsGrid->setCurrentCell(0, 1);
    W().activateWindow();
    Undo();
    EXPECT_EQ(B().LadderTiles.First, first);
    EXPECT_EQ(tiles.Cell(1 + tcLadder, 1), QString::number(first));
    EXPECT_EQ(tiles.TilePropsGrid->currentRow(), tcLadder);

    W().Levelproperties1Click();
    TLevelPropertiesDialog& level = *W().LevelPropertiesDialog;
    const uint16_t raw = B().RawValuesB[100];
    level.ValueListEditor2->item(100, 1)->setText("4321");
    EXPECT_EQ(B().RawValuesB[100], 4321);
    EXPECT_EQ(PlainCaption(W().Undo1->text()), "Undo Values B 200");
    Undo();
    EXPECT_EQ(B().RawValuesB[100], raw);
    EXPECT_EQ(level.ValueListEditor2->item(100, 1)->text(), QString::number(raw));
    EXPECT_EQ(level.ValueListEditor2->currentRow(), 100);
    Redo();
    EXPECT_EQ(level.ValueListEditor2->item(100, 1)->text(), "4321");
}

// Off (the default): item edits record nothing and the captions are the plain ones.
TEST_F(UndoItems, OffItemEditsRecordNothingAndTheCaptionsArePlain) {
    W().Undocoversitems1->trigger();
    ASSERT_FALSE(W().Undocoversitems1->isChecked());
    EXPECT_EQ(PlainCaption(W().Undo1->text()), "Undo");
    W().SetActivePage(TPage::Tiles);
    Click(3, 3);
    EXPECT_EQ(PlainCaption(W().Undo1->text()), "Undo");
    const int steps = UndoSteps(M());
    W().SetActivePage(TPage::Objects);
    ClickEntry(Objects().lstObjectList, 1);
    Objects().btnObjectClear->click();
    EXPECT_EQ(UndoSteps(M()), steps);
    Undo();
    EXPECT_EQ(B().Objects[1].ObjType, FreeSlot);
    EXPECT_EQ(CellBackground(M().Cell(3, 3)), 0);
    EXPECT_EQ(PlainCaption(W().Redo1->text()), "Redo");
}

// The option is off by default and kept in the settings.
TEST(UndoItemsSetting, OffByDefaultAndRemembered) {
    TEditorFixture f(PagesGame());
    EXPECT_FALSE(f.W().Undocoversitems1->isChecked());
    EXPECT_FALSE(f.Map().UndoItems);
    f.W().Undocoversitems1->trigger();
    EXPECT_TRUE(f.Map().UndoItems);
    f.W().close();
    EXPECT_TRUE(ReadUndoCoversItems(f.Game.Folder));
    TEditorFixture again(PagesGame(), f.Game.ReadFile("QuorbelEditor.ini"));
    EXPECT_TRUE(again.W().Undocoversitems1->isChecked());
    EXPECT_TRUE(again.Map().UndoItems);
}
