// The map canvas on the Objects, Doors, Switches and Locks pages: placing, copying, picking and
// removing objects, door entrances and destinations, switch and lock positions.
#include "editor_fixture.h"
#include "input_helpers.h"
#include "page_doors.h"
#include "page_objects.h"
#include "page_other.h"
#include "spin_edit.h"
#include <QListWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Level "Rooms" 40 x 30: sprite types 0 "START" 16 x 32 and 2 "Bat" 24 x 16; objects: slot 0 a
// start at (64, 64), slot 1 a bat at (160, 96); two door pairs; switches 0 at (6, 6) and 1 at
// (9, 9); locks 0 at (9, 9) and 1 at (12, 3).
TGameDescription RoomsGame() {
    TGameDescription g;
    g.Tilesets.push_back(TGameTileset::Plain("Rock", 40));
    TLevelData& l = g.AddLevel("Rooms", 0, 40, 30).Level;
    l.FillBackground(0, 0, 40, 30, 1);
    l.SetSprite(0, "START", 16, 32, 0);
    l.SetSprite(2, "Bat", 24, 16, 3);
    l.AddObject(0, 64, 64, 0);
    l.AddObject(2, 160, 96, 3);
    l.AddDoorPair(2, 5, 20, 5);
    l.AddDoorPair(4, 10, 30, 10);
    l.AddSwitch(6, 6, 1);
    l.AddSwitch(9, 9, 1);
    l.AddLock(9, 9, 0);
    l.AddLock(12, 3, 1);
    return g;
}

}  // namespace

class CanvasPages : public ::testing::Test, public TInputHelpers {
protected:
    CanvasPages() : F(RoomsGame()) {
        Window = &F.W();
        W().OpenLevel(0);
        QApplication::processEvents();
    }
    TEditorFixture F;
    TLevelBlock& B() { return F.Map().Block; }
    // The level pixel (px, py) as a canvas point.
    QPoint Pixel(int px, int py) { return QPoint(2 * (px - 16 * W().ScrollX), 2 * (py - 16 * W().ScrollY)); }
    void PixelClick(int px, int py, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier) {
        const QPoint p = Pixel(px, py);
        Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, m);
        Send(QEvent::MouseButtonPress, p, b, b, m);
        Send(QEvent::MouseButtonRelease, p, b, Qt::NoButton, m);
    }
};

// A number field emptied and left with Enter shows 0 and stores (or uses) 0.
TEST_F(CanvasPages, AnEmptiedNumberFieldShowsAndUsesZero) {
    W().SetActivePage(TPage::Objects);
    W().Page<TObjectsPage>().lstObjectList->setCurrentRow(1);
    W().Page<TObjectsPage>().cbObjectAlignToFloor->setChecked(true);
    W().Page<TObjectsPage>().seObjectAlignToFloor->setValue(5);
    struct TCase {
        TPage Page;
        TSpinEdit* Field;
        std::function<int()> Used;
    };
    const TCase cases[] = {
        {TPage::Other, W().Page<TOtherPage>().seCapsuleCount, [&] { return int(B().CapsuleCount); }},
        {TPage::Doors, W().Page<TDoorsPage>().seDoorBorder[1], [&] { return int(B().Doors[0].BorderRight); }},
        // Placed with the emptied value: the bat's bottom right on the floor of row 9.
        {TPage::Objects, W().Page<TObjectsPage>().seObjectAlignToFloor, [&] {
             const QPoint p = Pixel(300, 150);
             Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
             Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
             Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
             return 16 * 9 - int(B().Objects[1].Y);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Field->objectName().toStdString());
        W().SetActivePage(c.Page);
        c.Field->setFocus();
        c.Field->selectAll();
        QTest::keyClick(c.Field, Qt::Key_Backspace);
        EXPECT_EQ(c.Used(), 0) << "while empty";
        QTest::keyClick(c.Field, Qt::Key_Return);
        EXPECT_EQ(c.Field->text(), "0");
        EXPECT_EQ(c.Used(), 0);
    }
}

TEST_F(CanvasPages, ObjectsArePlacedCopiedPickedAndRemoved) {
    W().SetActivePage(TPage::Objects);
    ASSERT_EQ(W().Page<TObjectsPage>().lstObjectList->count(), 150);
    W().Page<TObjectsPage>().lstObjectList->setCurrentRow(1);
    W().Page<TObjectsPage>().lstObjectListClick();

    // The selected bat goes where the click puts its box's centre.
    PixelClick(200, 150);
    EXPECT_EQ(B().Objects[1].X, 200 - 12);
    EXPECT_EQ(B().Objects[1].Y, 150 - 8);
    // Aligned to the floor: its bottom on the boundary above the clicked row, raised by 2.
    W().Page<TObjectsPage>().cbObjectAlignToFloor->setChecked(true);
    W().Page<TObjectsPage>().seObjectAlignToFloor->setValue(2);
    PixelClick(300, 150);
    EXPECT_EQ(B().Objects[1].Y, 16 * 9 - 0 - 2);

    // Shift: a copy in the first free slot, which becomes the selected one.
    PixelClick(100, 40, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(B().Objects[2].ObjType, 2);
    EXPECT_EQ(B().Objects[2].X, 100 - 12);
    EXPECT_EQ(W().Page<TObjectsPage>().lstObjectList->currentRow(), 2);
    EXPECT_EQ(W().Page<TObjectsPage>().lstObjectList->item(2)->text(), "2 - Bat");

    // Middle on the start object selects it; right removes the object under the mouse.
    PixelClick(70, 90, Qt::MiddleButton);
    EXPECT_EQ(W().Page<TObjectsPage>().lstObjectList->currentRow(), 0);
    PixelClick(90, 30, Qt::RightButton);   // inside the copy: (88 .. 110) x (18 .. 32)
    EXPECT_EQ(B().Objects[2].ObjType, 65535);
    EXPECT_EQ(W().Page<TObjectsPage>().lstObjectList->item(2)->text(), "2");
    EXPECT_EQ(W().Page<TObjectsPage>().lstObjectList->currentRow(), 0);
    // A press where there is no object changes nothing.
    const QByteArray before(reinterpret_cast<const char*>(&B()), sizeof(TLevelBlock));
    PixelClick(500, 400, Qt::RightButton);
    PixelClick(500, 400, Qt::MiddleButton);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&B()), sizeof(TLevelBlock)), before);
    EXPECT_EQ(W().Page<TObjectsPage>().lstObjectList->currentRow(), 0);
    // The statistics follow: two objects.
    EXPECT_TRUE(W().StatusBar->Text(5).endsWith("Obj: 2")) << W().StatusBar->Text(5).toStdString();
}

TEST_F(CanvasPages, DoorEntrancesAndDestinations) {
    W().SetActivePage(TPage::Doors);
    ASSERT_EQ(W().Page<TDoorsPage>().lstDoorList->count(), 4);
    W().Page<TDoorsPage>().lstDoorList->setCurrentRow(3);
    W().Page<TDoorsPage>().lstDoorListClick();
    // "Set entrance" is down: a selection sets door 3's entrance, and door 2's destination.
    ASSERT_TRUE(W().Page<TDoorsPage>().sbDoorEntrance->isChecked());
    Drag({{14, 8}, {15, 7}, {15, 9}});
    EXPECT_EQ(B().Doors[3].EntranceLeft, 14);
    EXPECT_EQ(B().Doors[3].EntranceRight, 15);
    EXPECT_EQ(B().Doors[3].EntranceTop, 8);
    EXPECT_EQ(B().Doors[3].EntranceBottom, 9);
    EXPECT_EQ(B().Doors[2].DestX, 14 * 16 + 6);
    EXPECT_EQ(B().Doors[2].DestY, 8 * 16 + 10);
    // Door 2's entrance writes door 3's destination.
    W().Page<TDoorsPage>().lstDoorList->setCurrentRow(2);
    W().Page<TDoorsPage>().lstDoorListClick();
    Drag({{1, 1}, {1, 2}});
    EXPECT_EQ(B().Doors[3].DestX, 1 * 16 + 6);
    EXPECT_EQ(B().Doors[3].DestY, 1 * 16 + 10);
    // Without "Auto-set opposite dest." the partner keeps its destination.
    W().Page<TDoorsPage>().cbDoorAutoSet->setChecked(false);
    Drag({{5, 5}, {5, 5}});
    EXPECT_EQ(B().Doors[3].DestX, 1 * 16 + 6);
    EXPECT_EQ(B().Doors[2].EntranceLeft, 5);

    // "Set dest.": a click puts the selected door's destination box there.
    W().Page<TDoorsPage>().sbDoorDestination->click();
    PixelClick(200, 100);
    EXPECT_EQ(B().Doors[2].DestX, 190);
    EXPECT_EQ(B().Doors[2].DestY, 81);
}

TEST_F(CanvasPages, SwitchAndLockPositionsAndPicking) {
    W().SetActivePage(TPage::Switches);
    W().Page<TSwitchesPage>().lstSwitchList->setCurrentRow(0);
    W().Page<TSwitchesPage>().lstSwitchListClick();
    Click(15, 12);
    EXPECT_EQ(B().Switches[0].X, 15);
    EXPECT_EQ(B().Switches[0].Y, 12);

    W().SetActivePage(TPage::Locks);
    W().Page<TLocksPage>().lstLockList->setCurrentRow(1);
    W().Page<TLocksPage>().lstLockListClick();
    Click(20, 14);
    const TLock& lock = B().Locks[1];
    EXPECT_EQ(lock.X, 20);
    EXPECT_EQ(lock.Y, 14);
    EXPECT_EQ(lock.CornerX, 19);
    EXPECT_EQ(lock.CornerY, 13);

    // A middle click on a tile with a switch and a lock, from the Switches page, ends on the
    // Locks page with that lock selected.
    W().SetActivePage(TPage::Switches);
    Click(9, 9, Qt::MiddleButton);
    EXPECT_EQ(W().EditorPages->currentIndex(), 4);
    EXPECT_EQ(W().Page<TLocksPage>().lstLockList->currentRow(), 0);
    // A switch alone: the Switches page with it selected.
    Click(15, 12, Qt::MiddleButton);
    EXPECT_EQ(W().EditorPages->currentIndex(), 3);
    EXPECT_EQ(W().Page<TSwitchesPage>().lstSwitchList->currentRow(), 0);
    // The right button does nothing on these pages.
    const QByteArray before(reinterpret_cast<const char*>(&B()), sizeof(TLevelBlock));
    Click(3, 3, Qt::RightButton);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&B()), sizeof(TLevelBlock)), before);
}

TEST_F(CanvasPages, ArrowKeysMoveTheObjectListSelectionInsteadOfScrolling) {
    W().SetActivePage(TPage::Objects);
    W().Page<TObjectsPage>().lstObjectList->setFocus();
    W().Page<TObjectsPage>().lstObjectList->setCurrentRow(4);
    W().MapScrollH->setValue(3);
    Key(Qt::Key_Down);
    EXPECT_EQ(W().Page<TObjectsPage>().lstObjectList->currentRow(), 5);
    EXPECT_EQ(W().ScrollX, 3);
    Key(Qt::Key_Right);
    EXPECT_EQ(W().ScrollX, 3);
}
