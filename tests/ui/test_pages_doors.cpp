// The Doors page: the list texts, showing a door, the selected door's borders on the map, Add
// new and Remove last with their limits and start values, the border spin edits, the double
// click, and a round trip through "Save map".
#include "page_fixture.h"

namespace {
class Doors : public PagesTest {
protected:
    void SetUp() override {
        Open();
        ShowPage(2);
    }
    QRgb ViewPixel(int x, int y) { return W().MapCanvas->Picture.pixel(x, y); }
    // A vertical line of the map's 2-pixel pen at view pixel x.
    bool YellowLineAt(int x, int y) {
        return ViewPixel(x, y) == qRgb(255, 255, 0) || (x > 0 && ViewPixel(x - 1, y) == qRgb(255, 255, 0));
    }
};
}  // namespace

TEST_F(Doors, ListAndLabelsShowTheDoors) {
    EXPECT_EQ(Entries(W().Page<TDoorsPage>().lstDoorList),
              QStringList({"Door 0  (2 , 4)", "Door 1  (10 , 7)", "Door 2  (20 , 30)", "Door 3  (40 , 30)"}));
    EXPECT_EQ(W().Page<TDoorsPage>().lstDoorList->currentRow(), 0);
    EXPECT_EQ(W().Page<TDoorsPage>().lbDoorNumber->text(), "Door 0");
    EXPECT_EQ(W().Page<TDoorsPage>().lbDoorEntrance->text(), "Entrance: 2 : 2 , 4 : 5");
    EXPECT_EQ(W().Page<TDoorsPage>().lbDoorDestination->text(), "Destination: 10.0 , 7.0");
    B().Doors[1].DestX = 37;
    B().Doors[1].DestY = 250;
    ClickEntry(W().Page<TDoorsPage>().lstDoorList, 1);
    EXPECT_EQ(W().Page<TDoorsPage>().lbDoorNumber->text(), "Door 1");
    EXPECT_EQ(W().Page<TDoorsPage>().lbDoorDestination->text(), "Destination: 2.5 , 15.10");
    const int borders[4] = {0, 100, 0, 40};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(W().Page<TDoorsPage>().seDoorBorder[i]->value(), borders[i]) << i;
    // Showing wrote nothing back.
    TLevelData expected = Original();
    expected.Block->Doors[1].DestX = 37;
    expected.Block->Doors[1].DestY = 250;
    EXPECT_EQ(BlockBytes(B()), BlockBytes(*expected.Block));
}

TEST_F(Doors, TheMapShowsTheSelectedDoorsBordersWhileThePageIsActive) {
    // The door's left border (column 0) is drawn over the level's own.
    EXPECT_TRUE(YellowLineAt(0, 100));
    ShowPage(1);
    EXPECT_TRUE(ViewShowsTheLevel(F));
    ShowPage(2);
    EXPECT_TRUE(YellowLineAt(0, 100));
    // A border typed into the page moves at once.
    Type(W().Page<TDoorsPage>().seDoorBorder[0], "3");
    EXPECT_EQ(B().Doors[0].BorderLeft, 3);
    EXPECT_TRUE(YellowLineAt(3 * 32, 100));
    EXPECT_FALSE(YellowLineAt(0, 100));
}

// Every edit flags the door list for a rebuild; a rebuild while the user types keeps the field
// being typed in as typed, on the same door.
TEST_F(Doors, TheFieldBeingTypedInIsNotFilledAgainWhenTheListFollows) {
    ClickEntry(W().Page<TDoorsPage>().lstDoorList, 1);
    TSpinEdit* spin = W().Page<TDoorsPage>().seDoorBorder[1];
    ASSERT_EQ(spin->value(), 100);
    spin->setFocus();
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_Backspace);
    EXPECT_EQ(B().Doors[1].BorderRight, 0);
    W().RefreshSideLists();
    EXPECT_EQ(spin->text(), "");
    QTest::keyClicks(spin, "5");
    W().RefreshSideLists();
    QTest::keyClicks(spin, "7");
    W().RefreshSideLists();
    EXPECT_EQ(spin->text(), "57");
    EXPECT_EQ(B().Doors[1].BorderRight, 57);
    EXPECT_EQ(W().Page<TDoorsPage>().lstDoorList->currentRow(), 1);
    // Another door shown fills the field from that door.
    ClickEntry(W().Page<TDoorsPage>().lstDoorList, 0);
    EXPECT_EQ(spin->value(), B().Doors[0].BorderRight);
}

TEST_F(Doors, BorderSpinEditsStoreTheTypedNumbers) {
    ClickEntry(W().Page<TDoorsPage>().lstDoorList, 2);
    struct TCase {
        int Spin;
        const char* Text;
        uint16_t Stored;
    };
    const TCase cases[] = {{0, "7", 7}, {1, "70000", 4464}, {2, "-2", 65534}, {3, "", 0}, {3, "-", 0}};
    for (const TCase& c : cases) {
        Type(W().Page<TDoorsPage>().seDoorBorder[c.Spin], c.Text);
        if (QString(c.Text).isEmpty()) QTest::keyClick(W().Page<TDoorsPage>().seDoorBorder[c.Spin], Qt::Key_Backspace);
        const TDoor& d = B().Doors[2];
        const uint16_t v[4] = {d.BorderLeft, d.BorderRight, d.BorderTop, d.BorderBottom};
        EXPECT_EQ(v[c.Spin], c.Stored) << c.Text;
        // Without limits: leaving the field changes nothing.
        LeaveField(W().Page<TDoorsPage>().seDoorBorder[c.Spin]);
        const uint16_t after[4] = {d.BorderLeft, d.BorderRight, d.BorderTop, d.BorderBottom};
        EXPECT_EQ(after[c.Spin], c.Stored) << c.Text;
    }
    // The other doors keep theirs.
    EXPECT_EQ(std::memcmp(&B().Doors[3], &Original().Block->Doors[3], sizeof(TDoor)), 0);
}

TEST_F(Doors, AddNewAndRemoveLastKeepToTheLimits) {
    ClickEntry(W().Page<TDoorsPage>().lstDoorList, 2);
    W().Page<TDoorsPage>().btnDoorAdd->click();
    ASSERT_EQ(B().DoorCount, 5);
    TDoor expected{};
    expected.BorderRight = 100;
    expected.BorderBottom = 40;
    EXPECT_EQ(std::memcmp(&B().Doors[4], &expected, sizeof expected), 0);
    EXPECT_EQ(W().Page<TDoorsPage>().lstDoorList->item(4)->text(), "Door 4  (0 , 0)");
    // The new door is shown, and its fields edit it, not the door shown before.
    EXPECT_EQ(W().Page<TDoorsPage>().lstDoorList->currentRow(), 4);
    EXPECT_EQ(W().Page<TDoorsPage>().lbDoorNumber->text(), "Door 4");
    const TDoor door2 = B().Doors[2];
    Type(W().Page<TDoorsPage>().seDoorBorder[0], "7");
    EXPECT_EQ(B().Doors[4].BorderLeft, 7);
    EXPECT_EQ(std::memcmp(&B().Doors[2], &door2, sizeof door2), 0);
    B().Doors[4].BorderLeft = 0;
    for (int i = 0; i < 10; ++i) W().Page<TDoorsPage>().btnDoorAdd->click();
    EXPECT_EQ(B().DoorCount, 10);
    EXPECT_EQ(W().Page<TDoorsPage>().lstDoorList->count(), 10);

    // Remove last keeps the record; adding again clears it.
    B().Doors[9].EntranceLeft = 33;
    W().Page<TDoorsPage>().btnDoorRemove->click();
    EXPECT_EQ(B().DoorCount, 9);
    EXPECT_EQ(W().Page<TDoorsPage>().lstDoorList->count(), 9);
    EXPECT_EQ(B().Doors[9].EntranceLeft, 33);
    W().Page<TDoorsPage>().btnDoorAdd->click();
    EXPECT_EQ(B().Doors[9].EntranceLeft, 0);

    ClickEntry(W().Page<TDoorsPage>().lstDoorList, 9);
    for (int i = 0; i < 12; ++i) W().Page<TDoorsPage>().btnDoorRemove->click();
    EXPECT_EQ(B().DoorCount, 0);
    EXPECT_EQ(W().Page<TDoorsPage>().lstDoorList->count(), 0);
    EXPECT_EQ(W().Page<TDoorsPage>().lbDoorNumber->text(), "Door");
    EXPECT_EQ(W().Page<TDoorsPage>().lbDoorEntrance->text(), "");
    EXPECT_EQ(W().Page<TDoorsPage>().lbDoorDestination->text(), "");
    for (QSpinBox* s : W().Page<TDoorsPage>().seDoorBorder) EXPECT_EQ(s->value(), 0);
    // Nothing selected: the border edits write nothing.
    const QByteArray before = BlockBytes(B());
    Type(W().Page<TDoorsPage>().seDoorBorder[0], "5");
    EXPECT_EQ(BlockBytes(B()), before);
    EXPECT_TRUE(ViewShowsTheLevel(F));
}

TEST_F(Doors, DoubleClickCentresOnTheEntranceOrTheDestination) {
    DoubleClickEntry(W().Page<TDoorsPage>().lstDoorList, 3);   // entrance (40, 30), destination (20, 30)
    EXPECT_EQ(W().MapScrollH->value(), std::min(40 - W().ViewWidth / 2, W().MapScrollH->maximum()));
    EXPECT_EQ(W().MapScrollV->value(), std::min(30 - W().ViewHeight / 2, W().MapScrollV->maximum()));
    W().Page<TDoorsPage>().sbDoorDestination->click();
    DoubleClickEntry(W().Page<TDoorsPage>().lstDoorList, 3);
    EXPECT_EQ(W().MapScrollH->value(), std::max(20 - W().ViewWidth / 2, 0));
    W().Page<TDoorsPage>().sbDoorEntrance->click();
}

TEST_F(Doors, EditsReachTheArchiveAndTheExportedLevel) {
    ClickEntry(W().Page<TDoorsPage>().lstDoorList, 1);
    Type(W().Page<TDoorsPage>().seDoorBorder[1], "90");
    Type(W().Page<TDoorsPage>().seDoorBorder[3], "35");
    W().Page<TDoorsPage>().btnDoorRemove->click();
    W().Page<TDoorsPage>().btnDoorRemove->click();
    W().Page<TDoorsPage>().btnDoorAdd->click();
    TLevelData expected = Original();
    TLevelBlock& b = *expected.Block;
    b.Doors[1].BorderRight = 90;
    b.Doors[1].BorderBottom = 35;
    b.Doors[2] = TDoor{};
    b.Doors[2].BorderRight = 100;
    b.Doors[2].BorderBottom = 40;
    b.DoorCount = 3;
    ExpectSavedAs(expected);
    EXPECT_EQ(ExportedBlock(F.Game, PagesLevel), BlockBytes(b));
}
