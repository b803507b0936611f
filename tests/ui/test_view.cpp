// The map view: its size for a client size, scroll bars, wheel, minimap, cursor cell and overlay,
// and the pixels it shows compared with the whole-level picture.
#include "block_preset_dialog.h"
#include "editor_fixture.h"
#include <QCursor>
#include <QFrame>
#include <QMenuBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {
// Levels "Huge" 264 x 136, "Mid" 100 x 50 and "Small" 4 x 3 on a 40-tile set whose last ten
// tiles are foreground tiles; every cell differs from its neighbours.
TGameDescription ViewGame() {
    TGameDescription g;
    std::vector<int> masked;
    for (int t = 30; t < 40; ++t) masked.push_back(t);
    g.Tilesets.push_back(TGameTileset::Plain("Rock", 40, masked));
    // Each level has its own pattern, so that a picture of one cannot pass for another.
    auto fill = [](TLevelData& l, int seed) {
        for (int x = 0; x < l.Width; ++x)
            for (int y = 0; y < l.Height; ++y) {
                l.SetBackground(x, y, uint16_t((x * 3 + y * 5 + seed) % 30));
                if ((x + y) % 7 == 0) l.SetForeground(x, y, uint16_t(30 + (x % 10)));
            }
        l.SetSprite(0, "START", 16, 32, 0);
        l.AddObject(0, 16, 16, 0);
    };
    fill(g.AddLevel("Huge", 0, 264, 136).Level, 0);
    fill(g.AddLevel("Mid", 0, 100, 50).Level, 11);
    fill(g.AddLevel("Small", 0, 4, 3).Level, 17);
    return g;
}
enum { Huge = 0, Mid = 1, Small = 2 };

// The pointer far away from every window.
void PointerAway() { QCursor::setPos(5000, 5000); }

// What the view should show: the part of the whole-level picture under the view.
QImage ExpectedView(TEditorFixture& f) {
    TMainWindow& w = f.W();
    const QImage whole = f.Engine->Renderer.RenderLevelPicture(w.CurrentRenderSettings());
    return whole.copy(32 * w.View().ScrollX, 32 * w.View().ScrollY, 32 * w.View().ViewWidth, 32 * w.View().ViewHeight);
}

bool SameImage(const QImage& a, const QImage& b) {
    return a.size() == b.size() &&
           a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// Sets the size of the area below the menu bar.
void SetClientSize(TMainWindow& w, int width, int height) {
    w.resize(width, height + w.menuBar()->height());
    QApplication::processEvents();
}

void Wheel(TMainWindow& w, QWidget* target, QPoint local, int delta) {
    const QPoint global = target->mapToGlobal(local);
    QWheelEvent e(QPointF(local), QPointF(global), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
    (void)w;
}
}  // namespace

class View : public ::testing::Test {
protected:
    View() : F(ViewGame()) { PointerAway(); }
    TEditorFixture F;
    TMainWindow& W() { return F.W(); }
};

TEST_F(View, SizeFollowsTheClientArea) {
    W().OpenLevel(Huge);
    struct TCase {
        int ClientWidth, ClientHeight, ViewWidth, ViewHeight;
    };
    for (const TCase& c : {TCase{950, 631, 20, 18}, TCase{528, 540, 6, 15}, TCase{1280, 800, 30, 23},
                           TCase{787, 700, 14, 20}}) {
        SetClientSize(W(), c.ClientWidth, c.ClientHeight);
        ASSERT_EQ(W().ClientWidth(), c.ClientWidth);
        ASSERT_EQ(W().ClientHeight(), c.ClientHeight);
        EXPECT_EQ(W().View().ViewWidth, c.ViewWidth) << c.ClientWidth;
        EXPECT_EQ(W().View().ViewHeight, c.ViewHeight) << c.ClientHeight;
        EXPECT_EQ(W().View().MapCanvas->geometry(), QRect(4, 4, 32 * c.ViewWidth, 32 * c.ViewHeight));
        EXPECT_EQ(W().View().MapScrollH->geometry(), QRect(4, 32 * c.ViewHeight + 8, 32 * c.ViewWidth, 16));
        EXPECT_EQ(W().View().MapScrollV->geometry(), QRect(32 * c.ViewWidth + 8, 4, 16, 32 * c.ViewHeight));
        EXPECT_EQ(W().View().MapScrollH->maximum(), 264 - c.ViewWidth);
        EXPECT_EQ(W().View().MapScrollV->maximum(), 136 - c.ViewHeight);
        EXPECT_EQ(W().EditorMenu->geometry(), QRect(c.ClientWidth - 280, 0, 280, c.ClientHeight - 19));
        EXPECT_EQ(W().EditorPages->height(), c.ClientHeight - 19 - 184);
        EXPECT_EQ(W().StatusBar->geometry(), QRect(0, c.ClientHeight - 19, c.ClientWidth, 19));
        EXPECT_EQ(W().StatusBar->PanelWidth(4), std::max(0, c.ClientWidth - 720));
        EXPECT_TRUE(SameImage(W().View().MapCanvas->Picture, ExpectedView(F))) << c.ClientWidth;
    }
}

TEST_F(View, ALevelNarrowerThanTheSpaceIsShownWhole) {
    W().OpenLevel(Small);
    EXPECT_EQ(W().View().ViewWidth, 4);
    EXPECT_EQ(W().View().ViewHeight, 3);
    EXPECT_EQ(W().View().MapScrollH->maximum(), 0);
    EXPECT_FALSE(W().View().MapScrollH->isEnabled());
    EXPECT_FALSE(W().View().MapScrollV->isEnabled());
    EXPECT_TRUE(SameImage(W().View().MapCanvas->Picture, ExpectedView(F)));
}

TEST_F(View, ShrinkingBelowTheScrollPositionScrollsAndRedrawsWhole) {
    W().OpenLevel(Huge);
    W().View().MapScrollH->setValue(85);
    W().View().MapScrollV->setValue(5);
    EXPECT_EQ(W().View().ScrollX, 85);
    // The smaller level lowers the bar's maximum: the view scrolls by less than its width to the
    // new maximum and shows the new level, not a shifted picture of the old one.
    W().OpenLevel(Mid);
    EXPECT_EQ(W().View().ScrollX, 80);
    EXPECT_EQ(W().View().ScrollY, 5);
    EXPECT_TRUE(SameImage(W().View().MapCanvas->Picture, ExpectedView(F)));
    W().OpenLevel(Small);
    EXPECT_EQ(W().View().ScrollX, 0);
    EXPECT_TRUE(SameImage(W().View().MapCanvas->Picture, ExpectedView(F)));
}

TEST_F(View, ScrollingShowsThePictureAtTheNewPosition) {
    W().OpenLevel(Huge);
    for (QPoint to : {QPoint(1, 0), QPoint(3, 0), QPoint(3, 2), QPoint(30, 2), QPoint(29, 40), QPoint(0, 0)}) {
        W().View().MapScrollH->setValue(to.x());
        W().View().MapScrollV->setValue(to.y());
        EXPECT_TRUE(SameImage(W().View().MapCanvas->Picture, ExpectedView(F))) << to.x() << "," << to.y();
    }
    W().sbShowGrid->click();
    W().sbBackgroundLayer->click();
    EXPECT_TRUE(SameImage(W().View().MapCanvas->Picture, ExpectedView(F)));
}

TEST_F(View, MiniMapCentresTheLevelAndFramesTheView) {
    W().OpenLevel(Huge);
    EXPECT_EQ(W().View().MiniMapOffsetX, 0);
    EXPECT_EQ(W().View().MiniMapOffsetY, 0);
    W().OpenLevel(Mid);
    EXPECT_EQ(W().View().MiniMapOffsetX, 82);
    EXPECT_EQ(W().View().MiniMapOffsetY, 43);
    EXPECT_TRUE(SameImage(W().View().MiniMapBitmap, F.Engine->Renderer.RenderMiniMapPicture()));
    W().View().MapScrollH->setValue(7);
    W().View().MapScrollV->setValue(3);
    const QImage& m = W().View().MiniMap->Picture;
    const QRgb green = qRgb(0, 255, 0);
    const int left = 82 + 7, top = 43 + 3, right = left + W().View().ViewWidth - 1, bottom = top + W().View().ViewHeight - 1;
    for (QPoint p : {QPoint(left, top), QPoint(right, top), QPoint(left, bottom), QPoint(right, bottom),
                     QPoint(left + 5, top), QPoint(left, top + 5)})
        EXPECT_EQ(m.pixel(p), green) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(left - 1, top), QPoint(right + 1, top), QPoint(left, bottom + 1),
                     QPoint(left + 1, top + 1)})
        EXPECT_NE(m.pixel(p), green) << p.x() << "," << p.y();
}

TEST_F(View, MiniMapClickCentresTheViewWithinTheLevel) {
    W().OpenLevel(Mid);   // view 20 x 18 on 100 x 50
    ASSERT_EQ(W().View().ViewWidth, 20);
    ASSERT_EQ(W().View().ViewHeight, 18);
    struct TCase {
        QPoint Click;
        int ScrollX, ScrollY;
    };
    for (const TCase& c : {TCase{QPoint(82 + 50, 43 + 25), 40, 16}, TCase{QPoint(82 + 99, 43 + 49), 80, 32},
                           TCase{QPoint(82 + 3, 43 + 2), 0, 0}}) {
        QTest::mouseClick(W().View().MiniMap, Qt::LeftButton, Qt::NoModifier, c.Click);
        EXPECT_EQ(W().View().ScrollX, c.ScrollX) << c.Click.x();
        EXPECT_EQ(W().View().ScrollY, c.ScrollY) << c.Click.y();
        EXPECT_EQ(W().View().MapScrollH->value(), c.ScrollX);
    }
    // Left of the drawn level: nothing happens.
    W().View().MapScrollH->setValue(30);
    QTest::mouseClick(W().View().MiniMap, Qt::RightButton, Qt::NoModifier, QPoint(81, 60));
    EXPECT_EQ(W().View().ScrollX, 30);
    // Dragging with the left button pans.
    QMouseEvent move(QEvent::MouseMove, QPointF(82 + 60, 43 + 20), W().View().MiniMap->mapToGlobal(QPointF(82 + 60, 43 + 20)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W().View().MiniMap, &move);
    EXPECT_EQ(W().View().ScrollX, 50);
    EXPECT_EQ(W().View().ScrollY, 11);
    EXPECT_TRUE(SameImage(W().View().MapCanvas->Picture, ExpectedView(F)));
}

TEST_F(View, WheelScrollsByTwoInTheMapsRegionOnly) {
    W().OpenLevel(Huge);
    W().View().MapScrollH->setValue(10);
    W().View().MapScrollV->setValue(10);
    const QRect frame = W().frameGeometry();
    const QPoint canvasTopLeft = W().View().MapCanvas->mapToGlobal(QPoint(0, 0));
    // Rows of the canvas whose distance from the window's outer top is below canvas height - 30
    // scroll vertically, lower rows horizontally.
    const int verticalLimit = W().View().MapCanvas->height() - 30 - (canvasTopLeft.y() - frame.top());
    Wheel(W(), W().View().MapCanvas, QPoint(50, 40), -120);
    EXPECT_EQ(W().View().ScrollY, 12);
    Wheel(W(), W().View().MapCanvas, QPoint(50, verticalLimit - 1), 120);
    EXPECT_EQ(W().View().ScrollY, 10);
    Wheel(W(), W().View().MapCanvas, QPoint(50, verticalLimit), -240);   // two notches
    EXPECT_EQ(W().View().ScrollX, 14);
    EXPECT_EQ(W().View().ScrollY, 10);
    // Within 30 pixels right of the canvas still counts; beyond it the wheel is not the map's.
    const int rightLimit = W().View().MapCanvas->width() + 30 - (canvasTopLeft.x() - frame.left());
    Wheel(W(), W().View().MapCanvas, QPoint(rightLimit - 1, 40), 120);
    EXPECT_EQ(W().View().ScrollY, 8);
    Wheel(W(), W().EditorPages, W().EditorPages->mapFromGlobal(canvasTopLeft + QPoint(rightLimit, 40)), 120);
    EXPECT_EQ(W().View().ScrollX, 14);
    EXPECT_EQ(W().View().ScrollY, 8);
    EXPECT_TRUE(SameImage(W().View().MapCanvas->Picture, ExpectedView(F)));
}

TEST_F(View, MouseMovesSetTheCursorCellAndTheOverlayFollows) {
    W().OpenLevel(Huge);
    W().View().MapScrollH->setValue(10);
    W().View().MapScrollV->setValue(2);
    const QImage clean = W().View().MapCanvas->Picture.copy();
    const QPoint p(2 * 32 + 7, 3 * 32 + 30);
    QCursor::setPos(W().View().MapCanvas->mapToGlobal(p));
    QTest::mouseMove(W().View().MapCanvas, p);
    EXPECT_EQ(W().StatusBar->Text(0), "x: 12 y: 5");
    EXPECT_EQ(W().View().CursorX, 12);
    EXPECT_EQ(W().View().CursorY, 5);
    EXPECT_EQ(W().View().CursorPixelX, 7 / 2 + 32 + 160);
    EXPECT_EQ(W().View().CursorPixelY, 30 / 2 + 48 + 32);
    // The 1 x 1 brush outline over cell (2, 3) of the view, and nothing else changed.
    const QImage& shown = W().View().MapCanvas->Picture;
    const QRect box(64, 96, 33, 33);
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != clean.pixel(x, y)) ++(box.contains(x, y) ? changedInside : changedOutside);
    EXPECT_GT(changedInside, 0);
    EXPECT_EQ(changedOutside, 0);

    // The cursor cell is clamped into the level.
    W().View().MapCanvasMouseMove({}, 100000, -500);
    EXPECT_EQ(W().StatusBar->Text(0), "x: 263 y: 0");

    // Leaving the map clears the panels, puts the cursor outside every level and takes the
    // overlay away.
    PointerAway();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(W().View().MapCanvas, &leave);
    EXPECT_EQ(W().StatusBar->Text(0), "");
    EXPECT_EQ(W().StatusBar->Text(1), "");
    EXPECT_EQ(W().View().CursorX, 264);
    EXPECT_EQ(W().View().CursorY, 136);
    EXPECT_TRUE(SameImage(W().View().MapCanvas->Picture, clean));
}

TEST_F(View, ThePresetWindowOverTheMapCountsAsOffTheMap) {
    W().OpenLevel(Huge);
    const QImage clean = W().View().MapCanvas->Picture.copy();
    QCursor::setPos(W().View().MapCanvas->mapToGlobal(QPoint(40, 40)));
    QTest::mouseMove(W().View().MapCanvas, QPoint(40, 40));
    ASSERT_EQ(W().StatusBar->Text(0), "x: 1 y: 1");
    W().BlockPresetDialog->move(W().View().MapCanvas->mapToGlobal(QPoint(10, 10)));
    W().BlockPresetDialog->show();
    EXPECT_FALSE(W().View().IsMouseOverMap());
    W().View().ImageMouseLeave(W().View().MapCanvas);
    EXPECT_EQ(W().StatusBar->Text(0), "");
    EXPECT_TRUE(SameImage(W().View().MapCanvas->Picture, clean));
    W().BlockPresetDialog->hide();
}

TEST_F(View, OverlayOnTheObjectsPageShowsThePlacementBox) {
    W().OpenLevel(Huge);
    W().EditorPages->setCurrentIndex(1);
    W().Page<TObjectsPage>().cbxObjectType->addItem("0 - START");
    W().Page<TObjectsPage>().cbxObjectType->setCurrentIndex(0);   // sprite 0 is 16 x 32 pixels
    const QPoint p(5 * 32 + 10, 4 * 32 + 6);
    QCursor::setPos(W().View().MapCanvas->mapToGlobal(p));
    QTest::mouseMove(W().View().MapCanvas, p);
    // Box left = 85 - 8 = 77 (tile 4, pixel 13), top = 67 - 16 = 51 (tile 3, pixel 3).
    EXPECT_EQ(W().StatusBar->Text(1), "4.13 , 3.03");
    W().Page<TObjectsPage>().cbObjectAlignToFloor->setChecked(true);
    W().Page<TObjectsPage>().seObjectAlignToFloor->setValue(2);
    W().View().UpdateCursorOverlay();
    // Aligned: top = 16 * 4 - 0 - 2 = 62.
    EXPECT_EQ(W().StatusBar->Text(1), "4.13 , 3.14");
}
