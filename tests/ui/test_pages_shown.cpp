// What a page shows is what it edits: however a list's current row moves (a click, the arrow
// keys, End, Page Down, typing an entry's first letters, a rebuild), the page shows that entry,
// and a field edit or a click on the map changes that record and no other. The same for the
// drop-down lists moved by the keyboard and for the lists of the two property windows.
#include "input_helpers.h"
#include "level_props_dialog.h"
#include "page_fixture.h"
#include "page_transblocks.h"
#include "tile_props_dialog.h"
#include <QTableWidget>

namespace {

enum class TWay { Down, Up, End, PageDown, Find };
constexpr TWay Ways[] = {TWay::Down, TWay::Up, TWay::End, TWay::PageDown, TWay::Find};
const char* WayName(TWay w) {
    switch (w) {
    case TWay::Down: return "Down";
    case TWay::Up: return "Up";
    case TWay::End: return "End";
    case TWay::PageDown: return "Page Down";
    case TWay::Find: return "type-to-find";
    }
    return "";
}

enum class TChange { Field, MapClick };

class ShownRecord : public PagesTest, public TInputHelpers {
protected:
    ShownRecord() { Window = &F.W(); }
    using PagesTest::W;

    // Shows entry `from` of `list` with a click (the last entry for Up, else the first), then
    // moves the current row the given way through the window's key handling, with the list
    // focused. Returns the row it lands on, another one.
    int Move(QListWidget* list, TWay way, const QString& find) {
        const int from = way == TWay::Up ? list->count() - 1 : 0;
        ClickEntry(list, from);
        EXPECT_EQ(list->currentRow(), from);
        list->setFocus();
        switch (way) {
        case TWay::Down: QTest::keyClick(list, Qt::Key_Down); break;
        case TWay::Up: QTest::keyClick(list, Qt::Key_Up); break;
        case TWay::End: QTest::keyClick(list, Qt::Key_End); break;
        case TWay::PageDown: QTest::keyClick(list, Qt::Key_PageDown); break;
        case TWay::Find:
            // A search of its own, not the continuation of an earlier one.
            QTest::qWait(QApplication::keyboardInputInterval() + 50);
            QTest::keyClicks(list, find);
            break;
        }
        const int row = list->currentRow();
        EXPECT_NE(row, from) << WayName(way);
        return row;
    }

    // Clicks level cell (x, y) of the map, returning the placement box there.
    QRect ClickMap(int x, int y) {
        MoveTo(x + 1, y);   // entering the cell: a press acts there again
        MoveTo(x, y);
        const QRect place = W().View().PlacementPosition();
        Press(x, y);
        Release(x, y);
        return place;
    }

    // Runs `check` for every way of moving and both kinds of edit, each on the level as stored.
    void ForEachCase(int page, const std::function<void(TWay, TChange)>& check) {
        for (TWay way : Ways)
            for (TChange edit : {TChange::Field, TChange::MapClick}) {
                SCOPED_TRACE(std::string(WayName(way)) + (edit == TChange::Field ? ", field edit" : ", map click"));
                Open();
                ShowPage(page);
                check(way, edit);
            }
        // What the model holds is what "Save map" stores.
        W().Savemap1Click();
        EXPECT_EQ(ExportedBlock(F.Game, PagesLevel), BlockBytes(B()));
    }
};

}  // namespace

TEST_F(ShownRecord, ObjectsPage) {
    TObjectsPage& page = W().Page<TObjectsPage>();
    ForEachCase(1, [&](TWay way, TChange edit) {
        const int t = Move(page.lstObjectList, way, "3");
        if (way == TWay::Find) EXPECT_EQ(t, 3);
        EXPECT_EQ(page.lbObjectNumber->text(), QString("Object %1").arg(t));
        EXPECT_EQ(page.seObjectVar[4]->value(), B().Objects[t].Var5);
        EXPECT_EQ(page.cbxObjectBehavior->currentIndex(), B().Objects[t].Behavior);
        TLevelBlock want = B();
        if (edit == TChange::Field) {
            Type(page.seObjectVar[2], "7");
            QTest::keyClick(page.seObjectVar[2], Qt::Key_Return);
            want.Objects[t].Var3 = 7;
        } else {
            const QRect place = ClickMap(6, 5);
            want.Objects[t].X = uint16_t(place.x());
            want.Objects[t].Y = uint16_t(place.y());
        }
        EXPECT_EQ(BlockBytes(B()), BlockBytes(want));
        EXPECT_EQ(page.SelectedSlot(), t);
        EXPECT_EQ(page.lstObjectList->currentRow(), t);
    });
}

TEST_F(ShownRecord, DoorsPage) {
    TDoorsPage& page = W().Page<TDoorsPage>();
    ForEachCase(2, [&](TWay way, TChange edit) {
        const int t = Move(page.lstDoorList, way, "D");
        EXPECT_EQ(page.lbDoorNumber->text(), QString("Door %1").arg(t));
        EXPECT_EQ(page.seDoorBorder[1]->value(), B().Doors[t].BorderRight);
        TLevelBlock want = B();
        if (edit == TChange::Field) {
            Type(page.seDoorBorder[0], "7");
            want.Doors[t].BorderLeft = 7;
        } else {
            page.sbDoorDestination->click();
            const QRect place = ClickMap(6, 5);
            want.Doors[t].DestX = uint16_t(place.x());
            want.Doors[t].DestY = uint16_t(place.y());
            page.sbDoorEntrance->click();
        }
        EXPECT_EQ(BlockBytes(B()), BlockBytes(want));
        EXPECT_EQ(page.SelectedDoor(), t);
        EXPECT_EQ(page.lstDoorList->currentRow(), t);
        EXPECT_EQ(W().SelectedDoor(), t);   // the borders drawn are the shown door's
    });
}

TEST_F(ShownRecord, SwitchesPage) {
    TSwitchesPage& page = W().Page<TSwitchesPage>();
    ForEachCase(3, [&](TWay way, TChange edit) {
        const int t = Move(page.lstSwitchList, way, "S");
        EXPECT_EQ(page.lbSwitchNumber->text(), QString("Switch %1").arg(t));
        EXPECT_EQ(page.seSwitchVar2->value(), B().Switches[t].Var2);
        TLevelBlock want = B();
        if (edit == TChange::Field) {
            Type(page.seSwitchVar2, "7");
            want.Switches[t].Var2 = 7;
        } else {
            ClickMap(6, 5);   // the switch list is rebuilt after it
            want.Switches[t].X = 6;
            want.Switches[t].Y = 5;
        }
        EXPECT_EQ(BlockBytes(B()), BlockBytes(want));
        EXPECT_EQ(page.SelectedSwitch(), t);
        EXPECT_EQ(page.lstSwitchList->currentRow(), t);
        EXPECT_EQ(page.lbSwitchNumber->text(), QString("Switch %1").arg(t));
    });
}

TEST_F(ShownRecord, LocksPage) {
    TLocksPage& page = W().Page<TLocksPage>();
    ForEachCase(4, [&](TWay way, TChange edit) {
        const int t = Move(page.lstLockList, way, "L");
        EXPECT_EQ(page.lbLockNumber->text(), QString("Lock %1").arg(t));
        TLevelBlock want = B();
        if (edit == TChange::Field) {
            const int color = (B().Locks[t].Color + 1) % 4;
            Choose(page.cbxLockType, color);   // the lock list is rebuilt after it
            want.Locks[t].Color = uint16_t(color);
        } else {
            ClickMap(6, 5);
            want.Locks[t].CornerX = 5;
            want.Locks[t].CornerY = 4;
            want.Locks[t].X = 6;
            want.Locks[t].Y = 5;
        }
        EXPECT_EQ(BlockBytes(B()), BlockBytes(want));
        EXPECT_EQ(page.SelectedLock(), t);
        EXPECT_EQ(page.lstLockList->currentRow(), t);
        EXPECT_EQ(page.lbLockNumber->text(), QString("Lock %1").arg(t));
    });
}

// The block list only shows: moving it shows the block it lands on and changes no record; the
// page's edits still go to the lock shown.
TEST_F(ShownRecord, TransformationBlockList) {
    TLocksPage& page = W().Page<TLocksPage>();
    TTransBlockPanel& panel = *W().pnTansblock;
    ForEachCase(4, [&](TWay way, TChange edit) {
        ClickEntry(page.lstLockList, 1);
        const TLevelBlock before = B();
        const int t = Move(panel.lstTransblockList, way, "B");
        EXPECT_EQ(panel.lbTransblockNumber->text(), QString("Transformation Block %1").arg(t));
        EXPECT_EQ(panel.SelectedBlock(), t);
        EXPECT_EQ(BlockBytes(B()), BlockBytes(before));
        TLevelBlock want = B();
        if (edit == TChange::Field) {
            Choose(page.cbxLockType, 3);
            want.Locks[1].Color = 3;
        } else {
            ClickMap(6, 5);
            want.Locks[1].CornerX = 5;
            want.Locks[1].CornerY = 4;
            want.Locks[1].X = 6;
            want.Locks[1].Y = 5;
        }
        EXPECT_EQ(BlockBytes(B()), BlockBytes(want));
        EXPECT_EQ(page.lbLockNumber->text(), "Lock 1");
    });
}

// A drop-down list moved by the keyboard (closed, focused) stores the entry it shows, into the
// record shown.
TEST_F(ShownRecord, DropDownListsMovedByTheKeyboard) {
    struct TCase {
        int Page;
        QListWidget* List;
        int Entry;
        QComboBox* Box;
        int Key;
        std::function<int()> Stored;   // the stored value the box's entry stands for
        std::function<int(QComboBox*)> Shown;
    };
    auto position = [](QComboBox* b) { return b->currentIndex(); };
    auto type = [](QComboBox* b) { return b->currentData().toInt(); };
    TObjectsPage& objects = W().Page<TObjectsPage>();
    const TCase cases[] = {
        {1, objects.lstObjectList, 1, objects.cbxObjectType, Qt::Key_Down, [&] { return int(B().Objects[1].ObjType); }, type},
        {1, objects.lstObjectList, 1, objects.cbxObjectBehavior, Qt::Key_Up, [&] { return int(B().Objects[1].Behavior); }, position},
        {1, objects.lstObjectList, 0, objects.cbxObjectBehavior, Qt::Key_End, [&] { return int(B().Objects[0].Behavior); }, position},
        {3, W().Page<TSwitchesPage>().lstSwitchList, 1, W().Page<TSwitchesPage>().cbxSwitchType, Qt::Key_Down, [&] { return int(B().Switches[1].Kind); }, position},
        {4, W().Page<TLocksPage>().lstLockList, 0, W().Page<TLocksPage>().cbxLockType, Qt::Key_Up, [&] { return int(B().Locks[0].Color); }, position},
        {4, W().Page<TLocksPage>().lstLockList, 0, W().Page<TLocksPage>().cbxLockTransblock, Qt::Key_Down, [&] { return int(B().Locks[0].TransBlock); }, position},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Box->objectName().toStdString());
        Open();
        ShowPage(c.Page);
        ClickEntry(c.List, c.Entry);
        const int before = c.Shown(c.Box);
        c.Box->setFocus();
        QTest::keyClick(c.Box, Qt::Key(c.Key));
        EXPECT_NE(c.Shown(c.Box), before);
        EXPECT_EQ(c.Stored(), c.Shown(c.Box));
        EXPECT_EQ(c.List->currentRow(), c.Entry);
    }
    // Typing an entry's first characters chooses it as well.
    Open();
    ShowPage(1);
    ClickEntry(objects.lstObjectList, 0);
    ASSERT_EQ(objects.cbxObjectBehavior->currentIndex(), 0);
    objects.cbxObjectBehavior->setFocus();
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(objects.cbxObjectBehavior, "2");
    EXPECT_EQ(objects.cbxObjectBehavior->currentIndex(), 2);
    EXPECT_EQ(B().Objects[0].Behavior, 2);
}

// The lists of the property windows: the keyboard moves what the window shows and edits.
TEST_F(ShownRecord, PropertyWindowLists) {
    Open();
    W().Levelproperties1->trigger();
    TLevelPropertiesDialog& level = *W().LevelPropertiesDialog;
    level.lstSpriteList->setCurrentRow(1);
    level.lstSpriteList->setFocus();
    QTest::keyClick(level.lstSpriteList, Qt::Key_Down);
    ASSERT_EQ(level.lstSpriteList->currentRow(), 2);
    level.ValueListEditor3->item(4, 1)->setText("77");
    EXPECT_EQ(B().Sprites[2].Props[4], 77);
    EXPECT_NE(B().Sprites[1].Props[4], 77);
    QTest::keyClick(level.lstSpriteList, Qt::Key_End);
    EXPECT_EQ(level.ValueListEditor3->item(4, 1)->text(), QString::number(B().Sprites[29].Props[4]));
    level.close();

    W().Tileproperties1->trigger();
    TTilePropertiesDialog& tiles = *W().TilePropertiesDialog;
    B().PaletteAnims[0] = {10, 12, 10, 0};
    B().PaletteAnims[1] = {40, 41, 40, 0};
    Type(tiles.sePaletteAnims, "2");
    tiles.lstPaletteAnims->setCurrentRow(0);
    tiles.lstPaletteAnims->setFocus();
    QTest::keyClick(tiles.lstPaletteAnims, Qt::Key_Down);
    QTest::mouseClick(tiles.PaletteImage, Qt::LeftButton, {}, QPoint(9 * 3 + 4, 9 * 2 + 4));   // colour 35
    EXPECT_EQ(B().PaletteAnims[1].FirstColor, 35);
    EXPECT_EQ(B().PaletteAnims[0].FirstColor, 10);
    // The grid's row moved by the keyboard is the row that a sheet click sets.
    tiles.TilePropsGrid->setCurrentCell(2, 1);
    tiles.TilePropsGrid->setFocus();
    QTest::keyClick(tiles.TilePropsGrid, Qt::Key_Down);
    QTest::mouseClick(tiles.TilePropsImage, Qt::LeftButton, {}, QPoint(16 * 5 + 5, 5));   // tile 5
    EXPECT_EQ(tiles.Cell(4, 1), "5");
    EXPECT_NE(tiles.Cell(3, 1), "5");
}
