// The map view at every scale: the cell under a press, rectangle selections, placement boxes,
// the cursor overlay and the view's pixels against the whole-level picture at that scale; the
// View menu's zoom steps, Ctrl+wheel around the pointer, and the remembered scale and minimap
// kind.
#include "editor_fixture.h"
#include "input_helpers.h"
#include <QMenuBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Level "Wide" 264 x 136 on a 40-tile set whose last ten tiles are foreground tiles, every cell
// different from its neighbours; sprite 2 "Bat" is 24 x 16, object slot 0 a bat at (160, 96);
// one door pair and one switch.
TGameDescription ZoomGame() {
    TGameDescription g;
    std::vector<int> masked;
    for (int t = 30; t < 40; ++t) masked.push_back(t);
    g.Tilesets.push_back(TGameTileset::Plain("Rock", 40, masked));
    TLevelData& l = g.AddLevel("Wide", 0, 264, 136).Level;
    for (int x = 0; x < l.Width; ++x)
        for (int y = 0; y < l.Height; ++y) {
            l.SetBackground(x, y, uint16_t((x * 3 + y * 5) % 30));
            if ((x + y) % 7 == 0) l.SetForeground(x, y, uint16_t(30 + (x % 10)));
        }
    l.SetSprite(0, "START", 16, 32, 0);
    l.SetSprite(2, "Bat", 24, 16, 3);
    l.AddObject(2, 160, 96, 3);
    l.AddDoorPair(2, 5, 20, 5);
    l.AddSwitch(6, 6, 1);
    return g;
}

bool SameImage(const QImage& a, const QImage& b) {
    return a.size() == b.size() &&
           a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class Zoom : public ::testing::Test, public TInputHelpers {
protected:
    Zoom() : F(ZoomGame()) {
        Window = &F.W();
        W().resize(1600, 1000);
        QApplication::processEvents();
        W().OpenLevel(0);
        QApplication::processEvents();
    }
    TEditorFixture F;
    TMap& Map() { return F.Map(); }
    uint16_t Bg(int x, int y) { return CellBackground(Map().Cell(x, y)); }
    const TViewGeometry& G() { return W().View().Geometry(); }
    void SetScale(int percent) {
        W().View().SetViewScale(TViewGeometry::Nearest(percent));
        QApplication::processEvents();
    }
    // The level pixel (px, py) as a canvas point.
    QPoint Pixel(int px, int py) { return QPoint(G().LevelToCanvas(px, W().View().ScrollX), G().LevelToCanvas(py, W().View().ScrollY)); }
    void PixelClick(int px, int py, Qt::MouseButton b = Qt::LeftButton) {
        const QPoint p = Pixel(px, py);
        Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        Send(QEvent::MouseButtonPress, p, b, b, Qt::NoModifier);
        Send(QEvent::MouseButtonRelease, p, b, Qt::NoButton, Qt::NoModifier);
    }
    // What the view should show, without the cursor overlay: the part of the whole-level
    // picture at the view's scale under the view (drawn for the view's cells alone above 200 %,
    // where the whole picture is large).
    bool ViewShowsTheLevel() {
        QCursor::setPos(5000, 5000);
        W().View().UpdateCursorOverlay();
        const int c = G().CellPixels();
        TRenderer& r = F.Engine->Renderer;
        QImage expected;
        if (G().Percent() <= 200) {
            expected = r.RenderLevelPicture(W().CurrentRenderSettings(), G())
                           .copy(c * W().View().ScrollX, c * W().View().ScrollY, c * W().View().ViewWidth, c * W().View().ViewHeight);
        } else {
            expected = QImage(c * W().View().ViewWidth, c * W().View().ViewHeight, QImage::Format_RGB32);
            r.DrawMapAt(G(), expected, W().View().ScrollX, W().View().ScrollY, W().View().ViewWidth, W().View().ViewHeight, 0, 0,
                        Map().Cells, -1, W().CurrentRenderSettings());
        }
        return SameImage(W().View().MapCanvas->Picture, expected);
    }
    void CtrlWheel(QPoint local, int delta) {
        QWidget* target = W().View().MapCanvas;
        const QPoint global = target->mapToGlobal(local);
        QCursor::setPos(global);
        QWheelEvent e(QPointF(local), QPointF(global), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    }
};

TEST_F(Zoom, EveryScaleMapsPressesSelectionsBoxesOverlayAndPixelsThroughOneGeometry) {
    for (const int& percent : TViewGeometry::Scales) {
        SCOPED_TRACE(percent);
        SetScale(percent);
        ASSERT_EQ(G().Percent(), percent);
        const int c = G().CellPixels();
        // The view takes as many whole cells as the space holds, up to the level.
        const int space = W().ClientWidth() - 308;
        EXPECT_EQ(W().View().ViewWidth, std::min(space / c, 264));
        EXPECT_EQ(W().View().MapCanvas->width(), c * W().View().ViewWidth);
        EXPECT_EQ(W().View().MapScrollH->maximum(), 264 - W().View().ViewWidth);
        W().View().MapScrollH->setValue(std::min(7, W().View().MapScrollH->maximum()));
        W().View().MapScrollV->setValue(std::min(5, W().View().MapScrollV->maximum()));
        const int sx = W().View().ScrollX, sy = W().View().ScrollY;

        // The view's pixels are the whole-level picture's at this scale.
        EXPECT_TRUE(ViewShowsTheLevel());

        // A press on the last pixel of a cell paints that cell, the status bar names it.
        W().SetActivePage(TPage::Tiles);
        const int i = int(&percent - TViewGeometry::Scales.data());
        const int cx = 3 + i, cy = 2;
        const uint16_t tile = uint16_t(Bg(sx + cx, sy + cy) == 25 ? 24 : 25);
        W().Tiles().SelectedTile = tile;
        const uint16_t right = Bg(sx + cx + 1, sy + cy), below = Bg(sx + cx, sy + cy + 1);
        const QPoint last(c * cx + c - 1, c * cy + c - 1);
        Send(QEvent::MouseMove, last, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        EXPECT_EQ(W().StatusBar->Text(0), QString("x: %1 y: %2").arg(sx + cx).arg(sy + cy));
        Send(QEvent::MouseButtonPress, last, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        Send(QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        EXPECT_EQ(Bg(sx + cx, sy + cy), tile);
        EXPECT_EQ(Bg(sx + cx + 1, sy + cy), right);
        EXPECT_EQ(Bg(sx + cx, sy + cy + 1), below);

        // The cursor overlay marks the cell under the mouse and nothing outside it.
        {
            QCursor::setPos(5000, 5000);
            W().View().UpdateCursorOverlay();
            const QImage bare = W().View().MapCanvas->Picture.copy();
            Send(QEvent::MouseMove, QPoint(c * 5 + 1, c * 4 + 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            const QImage& shown = W().View().MapCanvas->Picture;
            const QRect box(c * 5, c * 4, c + 1, c + 1);
            int inside = 0, outside = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (shown.pixel(x, y) != bare.pixel(x, y)) ++(box.contains(x, y) ? inside : outside);
            EXPECT_GT(inside, 0);
            EXPECT_EQ(outside, 0);
        }

        // A Ctrl rectangle fills exactly its cells.
        const QRect region(sx, sy + 5, 7, 4), rect(sx + 1 + i % 2, sy + 6, 3, 2);
        std::vector<uint16_t> before;
        for (int x = region.left(); x <= region.right(); ++x)
            for (int y = region.top(); y <= region.bottom(); ++y) before.push_back(Bg(x, y));
        W().Tiles().SelectedTile = uint16_t(10 + i);
        Drag({{rect.left(), rect.top()}, {rect.right(), rect.bottom()}}, Qt::LeftButton, Qt::ControlModifier);
        size_t k = 0;
        for (int x = region.left(); x <= region.right(); ++x)
            for (int y = region.top(); y <= region.bottom(); ++y, ++k)
                EXPECT_EQ(Bg(x, y), rect.contains(x, y) ? 10 + i : before[k]) << x << "," << y;
        EXPECT_TRUE(ViewShowsTheLevel());

        // The placement box goes where the click is, in level pixels, and the right button
        // removes the object under the mouse.
        W().SetActivePage(TPage::Objects);
        W().Page<TObjectsPage>().lstObjectList->setCurrentRow(0);
        W().Page<TObjectsPage>().lstObjectListClick();
        const int px = 16 * sx + 200, py = 16 * sy + 100;
        PixelClick(px, py);
        EXPECT_EQ(Map().Block.Objects[0].X, px - 12);
        EXPECT_EQ(Map().Block.Objects[0].Y, py - 8);
        PixelClick(px + 8, py + 4, Qt::RightButton);
        EXPECT_EQ(Map().Block.Objects[0].ObjType, 65535);
        // Back for the next scale.
        Map().SetObjectType(0, 2);
        W().RefreshSideLists();

        // A door's entrance from a selection, its destination box from a click, a switch from
        // a click.
        W().SetActivePage(TPage::Doors);
        W().Page<TDoorsPage>().lstDoorList->setCurrentRow(0);
        W().Page<TDoorsPage>().lstDoorListClick();
        if (!W().Page<TDoorsPage>().sbDoorEntrance->isChecked()) W().Page<TDoorsPage>().sbDoorEntrance->click();
        Drag({{sx + 2 + i, sy + 10}, {sx + 3 + i, sy + 11}});
        EXPECT_EQ(Map().Block.Doors[0].EntranceLeft, sx + 2 + i);
        EXPECT_EQ(Map().Block.Doors[0].EntranceRight, sx + 3 + i);
        EXPECT_EQ(Map().Block.Doors[0].EntranceTop, sy + 10);
        EXPECT_EQ(Map().Block.Doors[0].EntranceBottom, sy + 11);
        W().Page<TDoorsPage>().sbDoorDestination->click();
        PixelClick(16 * sx + 200 + 4 * i, 16 * sy + 100);
        EXPECT_EQ(Map().Block.Doors[0].DestX, 16 * sx + 190 + 4 * i);
        EXPECT_EQ(Map().Block.Doors[0].DestY, 16 * sy + 81);
        W().Page<TDoorsPage>().sbDoorEntrance->click();
        W().SetActivePage(TPage::Switches);
        W().Page<TSwitchesPage>().lstSwitchList->setCurrentRow(0);
        W().Page<TSwitchesPage>().lstSwitchListClick();
        Click(sx + 4 + i, sy + 12);
        EXPECT_EQ(Map().Block.Switches[0].X, sx + 4 + i);
        EXPECT_EQ(Map().Block.Switches[0].Y, sy + 12);
        W().SetActivePage(TPage::Tiles);
    }
}

TEST_F(Zoom, MenuStepsThroughTheScalesAndNormalSizeIsTwoHundred) {
    EXPECT_EQ(G().Percent(), 200);
    EXPECT_EQ(W().Viewscale1->text(), "Scale: 200 %");
    Key(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(G().Percent(), 300);
    Key(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(G().Percent(), 400);
    EXPECT_FALSE(W().Zoomin1->isEnabled());
    W().Zoomin1->trigger();
    EXPECT_EQ(G().Percent(), 400);
    for (int expected : {300, 200, 100, 50, 25, 25}) {
        W().Zoomout1->trigger();
        EXPECT_EQ(G().Percent(), expected);
    }
    EXPECT_EQ(W().Viewscale1->text(), "Scale: 25 %");
    // At 25 % the whole largest level fits in a 1600 x 1000 window.
    EXPECT_EQ(W().View().ViewWidth, 264);
    EXPECT_EQ(W().View().ViewHeight, 136);
    EXPECT_TRUE(ViewShowsTheLevel());
    Key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(G().Percent(), 200);
    Key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(G().Percent(), 100);
    // The keypad's plus and minus keep their own meaning: they do not zoom.
    Key(Qt::Key_Plus, Qt::KeypadModifier);
    Key(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(G().Percent(), 100);
}

TEST_F(Zoom, CtrlWheelKeepsTheLevelPointUnderTheMouse) {
    W().View().MapScrollH->setValue(60);
    W().View().MapScrollV->setValue(40);
    const QPoint at(301, 203);
    struct TStep {
        int Delta;
        int Percent;
    };
    for (const TStep& s : {TStep{120, 300}, TStep{120, 400}, TStep{-120, 300}, TStep{-120, 200},
                           TStep{-120, 100}, TStep{-120, 50}, TStep{120, 100}}) {
        SCOPED_TRACE(s.Percent);
        const int lx = G().CanvasToLevel(at.x(), W().View().ScrollX), ly = G().CanvasToLevel(at.y(), W().View().ScrollY);
        CtrlWheel(at, s.Delta);
        ASSERT_EQ(G().Percent(), s.Percent);
        // The view scrolls by whole cells: the point stays within half a cell.
        const int half = TViewGeometry::CellLevelPixels / 2;
        if (W().View().ScrollX > 0 && W().View().ScrollX < W().View().MapScrollH->maximum()) {
            EXPECT_LE(std::abs(G().CanvasToLevel(at.x(), W().View().ScrollX) - lx), half);
        }
        if (W().View().ScrollY > 0 && W().View().ScrollY < W().View().MapScrollV->maximum()) {
            EXPECT_LE(std::abs(G().CanvasToLevel(at.y(), W().View().ScrollY) - ly), half);
        }
        EXPECT_EQ(W().View().ScrollX, TViewGeometry::ClampScroll(G().ScrollToKeep(lx, at.x()), 264, W().View().ViewWidth));
        EXPECT_EQ(W().View().ScrollY, TViewGeometry::ClampScroll(G().ScrollToKeep(ly, at.y()), 136, W().View().ViewHeight));
        EXPECT_TRUE(ViewShowsTheLevel());
    }
    // The wheel without Ctrl still scrolls by two.
    const int y = W().View().ScrollY;
    QWheelEvent e(QPointF(at), QPointF(W().View().MapCanvas->mapToGlobal(at)), QPoint(), QPoint(0, -120),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(W().View().MapCanvas, &e);
    EXPECT_EQ(W().View().ScrollY, y + 2);
    EXPECT_EQ(G().Percent(), 100);
}

TEST_F(Zoom, TheMiniMapShowsTheTilesWhenAskedAndTheFrameFollowsTheScale) {
    const QImage classes = W().View().MiniMapBitmap.copy();
    W().Minimapshowstiles1->trigger();
    EXPECT_EQ(F.Engine->Renderer.MiniMapKind, TMiniMapKind::Tiles);
    EXPECT_TRUE(SameImage(W().View().MiniMapBitmap, F.Engine->Renderer.RenderMiniMapPicture()));
    EXPECT_FALSE(SameImage(W().View().MiniMapBitmap, classes));
    // Edits keep it up to date.
    W().Tiles().SelectedTile = 29;
    Click(W().View().ScrollX + 1, W().View().ScrollY + 1);
    EXPECT_TRUE(SameImage(W().View().MiniMapBitmap, F.Engine->Renderer.RenderMiniMapPicture()));
    W().Minimapshowstiles1->trigger();
    EXPECT_EQ(F.Engine->Renderer.MiniMapKind, TMiniMapKind::TileClasses);
    EXPECT_TRUE(SameImage(W().View().MiniMapBitmap, F.Engine->Renderer.RenderMiniMapPicture()));
    // The frame covers the view's cells at 25 %: the whole level.
    SetScale(25);
    const QImage& shown = W().View().MiniMap->Picture;
    const int ox = (264 - 264) / 2, oy = 0;
    EXPECT_EQ(shown.pixel(ox, oy), qRgb(0, 255, 0));
    EXPECT_EQ(shown.pixel(ox + 263, oy + 135), qRgb(0, 255, 0));
}

TEST(ZoomSettings, ScaleAndMiniMapKindAreRemembered) {
    TGameDescription game = ZoomGame();
    QByteArray ini;
    {
        TEditorFixture f(game);
        f.W().OpenLevel(0);
        f.W().Zoomout1->trigger();
        f.W().Zoomout1->trigger();
        f.W().Minimapshowstiles1->trigger();
        f.Prompts.Answers = {TPromptAnswer::Yes};
        EXPECT_TRUE(f.W().close());
        ini = f.Game.ReadFile("QuorbelEditor.ini");
        EXPECT_TRUE(ini.contains("ViewScale=50")) << ini.constData();
        EXPECT_TRUE(ini.contains("MiniMapShowsTiles=1")) << ini.constData();
    }
    {
        TEditorFixture f(game, ini);
        EXPECT_EQ(f.W().View().Geometry().Percent(), 50);
        EXPECT_EQ(f.W().Viewscale1->text(), "Scale: 50 %");
        EXPECT_TRUE(f.W().Minimapshowstiles1->isChecked());
        EXPECT_EQ(f.Engine->Renderer.MiniMapKind, TMiniMapKind::Tiles);
    }
    // A value that is no scale becomes the nearest one; none at all is the default.
    for (auto [text, percent] : {std::pair{"[Preferences]\nViewScale=130\n", 100},
                                 std::pair{"[Preferences]\nViewScale=-7\n", 25},
                                 std::pair{"[Preferences]\nViewScale=99999\n", 400},
                                 std::pair{"[Preferences]\nAlwaysAskOnQuit=1\n", 200}}) {
        TEditorFixture f(game, text);
        EXPECT_EQ(f.W().View().Geometry().Percent(), percent) << text;
        EXPECT_FALSE(f.W().Minimapshowstiles1->isChecked());
    }
}
