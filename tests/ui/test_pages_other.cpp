// The Other page: capsule count, the scrolling borders with limits that follow the level's size,
// the finish position in whole tiles, the item buttons' pictures, and a round trip.
#include "page_fixture.h"
#include <QToolButton>

namespace {
class Other : public PagesTest {
protected:
    void SetUp() override {
        Open();
        ShowPage(5);
    }
};
}  // namespace

TEST_F(Other, ThePageShowsTheLevelsValues) {
    EXPECT_EQ(W().Page<TOtherPage>().seCapsuleCount->value(), 3);
    const int borders[4] = {0, 100, 0, 40};
    // Left and right are capped by the level's width (120), top and bottom by its height (50); the
    // four spin boxes run left, right, top, bottom, the same order as the stored values checked in
    // the next test.
    const int limits[4] = {120, 120, 50, 50};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(W().Page<TOtherPage>().seBorder[i]->value(), borders[i]) << i;
        EXPECT_EQ(W().Page<TOtherPage>().seBorder[i]->minimum(), 0) << i;
        EXPECT_EQ(W().Page<TOtherPage>().seBorder[i]->maximum(), limits[i]) << i;
    }
    // 200 and 64 pixels are shown in whole tiles.
    EXPECT_EQ(W().Page<TOtherPage>().seMapFinishPixelX->value(), 12);
    // A whole tile is 16 pixels here, and the division truncates: 200 / 16 shows as 12, while 64 /
    // 16 is exactly 4.
    EXPECT_EQ(W().Page<TOtherPage>().seMapFinishPixelY->value(), 4);
    // Filling the page must not write anything back, so the level block's bytes still equal those
    // loaded.
    EXPECT_EQ(BlockBytes(B()), BlockBytes(*Original().Block));
}

TEST_F(Other, BorderAndFinishEditsStoreAllSixValues) {
    struct TCase {
        // The spin box the case types into.
        QSpinBox* TSpin;
        const char* Text;
        uint16_t Left, Right, Top, Bottom, FinishX, FinishY;
    };
    // Any change stores the finish position back in whole tiles: 200 becomes 192.
    const TCase cases[] = {
        {W().Page<TOtherPage>().seBorder[0], "5", 5, 100, 0, 40, 192, 64},
        {W().Page<TOtherPage>().seBorder[1], "121", 5, 121, 0, 40, 192, 64},     // typed beyond the limit: stored as typed
        {W().Page<TOtherPage>().seBorder[3], "", 5, 121, 0, 0, 192, 64},
        {W().Page<TOtherPage>().seMapFinishPixelX, "5000", 5, 121, 0, 0, 14464, 64},
        {W().Page<TOtherPage>().seMapFinishPixelY, "-1", 5, 121, 0, 0, 14464, 65520},
    };
    // The cases run in order on one level, and each starts from what the earlier ones stored. The
    // left border stays 5 from the first case on, and the right border stays 121 from the second.
    for (const TCase& c : cases) {
        Type(c.TSpin, c.Text);
        // An empty text types nothing, so a Backspace empties the field; the third case shows an
        // empty bottom border stored as 0.
        if (QString(c.Text).isEmpty()) QTest::keyClick(c.TSpin, Qt::Key_Backspace);
        const uint16_t got[6] = {B().BorderLeft, B().BorderRight, B().BorderTop, B().BorderBottom, B().FinishX, B().FinishY};
        const uint16_t want[6] = {c.Left, c.Right, c.Top, c.Bottom, c.FinishX, c.FinishY};
        // The finish fields are multiplied by 16 into 16 bits: 5000 tiles gives 80000, which wraps
        // to 14464, and -1 tile gives -16, which is 65520.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], want[i]) << c.Text << " value " << i;
        EXPECT_TRUE(ViewShowsTheLevel(F)) << c.Text;
    }
    // Leaving the right border brings it to the level's width.
    LeaveField(W().Page<TOtherPage>().seBorder[1]);
    // The 121 typed earlier is over the limit of 120; leaving the field pulls it back to the
    // limit.
    EXPECT_EQ(B().BorderRight, 120);
    EXPECT_TRUE(ViewShowsTheLevel(F));
}

TEST_F(Other, CapsuleCountKeepsItsLowBits) {
    Type(W().Page<TOtherPage>().seCapsuleCount, "70001");
    // 70001 does not fit in 16 bits and keeps its low bits: 70001 - 65536 = 4465.
    EXPECT_EQ(B().CapsuleCount, 4465);
    LeaveField(W().Page<TOtherPage>().seCapsuleCount);
    // Unlike the right border, leaving this field changes nothing.
    EXPECT_EQ(B().CapsuleCount, 4465);
    Type(W().Page<TOtherPage>().seCapsuleCount, "12");
    EXPECT_EQ(B().CapsuleCount, 12);
    EXPECT_EQ(B().BorderRight, 100);   // the borders are not touched
}

TEST_F(Other, BorderLimitsFollowTheLevelsSize) {
    W().ResizeLevel(30, 20);
    EXPECT_EQ(W().Page<TOtherPage>().seBorder[0]->maximum(), 30);
    EXPECT_EQ(W().Page<TOtherPage>().seBorder[1]->maximum(), 30);
    EXPECT_EQ(W().Page<TOtherPage>().seBorder[2]->maximum(), 20);
    EXPECT_EQ(W().Page<TOtherPage>().seBorder[3]->maximum(), 20);
    // Showing the smaller limits wrote nothing.
    EXPECT_EQ(B().BorderRight, 100);
    // Opening another level recomputes all four limits from that level's size.
    W().OpenLevel(OddLevel);
    EXPECT_EQ(W().Page<TOtherPage>().seBorder[1]->maximum(), 4);
    EXPECT_EQ(W().Page<TOtherPage>().seBorder[3]->maximum(), 3);
}

TEST_F(Other, ItemButtonsShowTheFirstTileOfEachKind) {
    B().ItemFirstTile[1] = 5;
    // The refresh redraws the buttons from the changed block.
    W().LevelRefresh();
    const QImage empty = W().Page<TOtherPage>().ItemButtons[0]->icon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage item = W().Page<TOtherPage>().ItemButtons[1]->icon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage& sheet = F.Engine->Tileset.TileSheet;
    // The sheet's 16-pixel tiles sit in a row, so tile 5's centre is at (5 * 16 + 8, 8) = (88, 8);
    // the 32 x 32 icon's centre must match it.
    EXPECT_EQ(item.pixel(16, 16), sheet.pixel(5 * 16 + 8, 8));
    // Button 0 stands for no item, so it shows a square with a frame, not a tile.
    EXPECT_NE(empty.pixel(0, 0), empty.pixel(16, 16));   // a framed empty square
}

TEST_F(Other, EditsReachTheArchiveAndTheExportedLevel) {
    Type(W().Page<TOtherPage>().seCapsuleCount, "9");
    Type(W().Page<TOtherPage>().seBorder[2], "2");
    Type(W().Page<TOtherPage>().seMapFinishPixelY, "30");
    TLevelData expected = Original();
    TLevelBlock& b = *expected.Block;
    b.CapsuleCount = 9;
    b.BorderTop = 2;
    // The finish X was not typed, but any edit stores it back in whole tiles: 200 becomes 192.
    b.FinishX = 192;
    // 30 tiles of 16 pixels are 480.
    b.FinishY = 480;
    ExpectSavedAs(expected);
    EXPECT_EQ(ExportedBlock(F.Game, PagesLevel), BlockBytes(b));
}
