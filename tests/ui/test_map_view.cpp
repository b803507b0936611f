// The map view on its own: a TMapView on a fresh engine, without a main window, with a host and
// a page that record what the view asks and hands them. The press cycle, strokes, selections,
// dragging the view, zoom and the overlay as the view runs them, whatever a page does with them.
#include "engine_fixture.h"
#include "map_view.h"
#include "_prompts.h"
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A page that holds the modes it is told and records every press and selection.
class TStubPage : public TMapPage {
public:
    // Modes by the modifiers of the event: `Plain` without Shift, `Shifted` with it.
    TMapModes Plain, Shifted;
    mutable int ModesAsked = 0;
    std::vector<QPoint> Left, Right, Middle;
    std::vector<TMapArea> Selections;

    TMapModes Modes(const TShiftState& s) const override {
        ++ModesAsked;
        return s.Shift() ? Shifted : Plain;
    }
    bool MapLeftDown(const TMapPress& p) override {
        Left.push_back(QPoint(p.X, p.Y));
        return true;
    }
    bool MapRightDown(const TMapPress& p) override {
        Right.push_back(QPoint(p.X, p.Y));
        return true;
    }
    void MapMiddleDown(const TMapPress& p) override { Middle.push_back(QPoint(p.X, p.Y)); }
    bool MapSelectionDone(const TMapArea& a) override {
        Selections.push_back(a);
        return true;
    }
};

class TFakeHost : public TMapViewHost {
public:
    TStubPage Page;
    QString Status[2];
    int SideListRefreshes = 0;
    int ScaleShown = 0;

    TPage ViewActivePage() const override { return TPage::Tiles; }
    TMapPage& ViewPage() const override { return const_cast<TStubPage&>(Page); }
    TRenderSettings ViewRenderSettings() const override { return TRenderSettings(); }
    void ViewStatusText(int panel, const QString& text) override { Status[panel] = text; }
    QSize ViewBrushSize() const override { return QSize(1, 1); }
    bool ViewCovered(QPoint) const override { return false; }
    void ViewRefreshSideLists() override { ++SideListRefreshes; }
    void ViewScaleChanged(const TViewGeometry& g) override { ScaleShown = g.Percent(); }
    void ViewGuard(const std::function<void()>& action) override { action(); }
};

// Level "Wide" of 60 x 40 cells on a 40-tile set; every cell differs from its neighbours.
TGameDescription WideGame() {
    TGameDescription g;
    g.Tilesets.push_back(TGameTileset::Plain("Rock", 40, {30, 31, 32}));
    TLevelData& l = g.AddLevel("Wide", 0, 60, 40).Level;
    for (int x = 0; x < l.Width; ++x)
        for (int y = 0; y < l.Height; ++y) l.SetBackground(x, y, uint16_t((x * 3 + y * 5) % 30));
    return g;
}

class MapView : public ::testing::Test {
protected:
    MapView() : Game(WideGame()), Engine(LoadEngine(Game, Prompts)) {
        QCursor::setPos(5000, 5000);
        Engine->Renderer.Initialize();
        Engine->Tileset.Initialize();
        Engine->Map.LoadFromArchive(0);
        Engine->Tileset.Select(0);
        // The view takes all of its area but 308 pixels of width and 50 of height: 12 x 9 cells.
        Area.resize(308 + 32 * 12, 50 + 32 * 9);
        View = std::make_unique<TMapView>(*Engine, Host, &Area, &MiniMapArea);
        Area.show();
        View->ShowNewLevel();
        QApplication::processEvents();
    }

    // The canvas point at the middle of level cell (x, y) as the view shows it now.
    QPoint At(int x, int y) const {
        const int c = View->Geometry().CellPixels();
        return QPoint(c * (x - View->ScrollX) + c / 2, c * (y - View->ScrollY) + c / 2);
    }
    void Send(QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held,
              Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* canvas = View->MapCanvas;
        QCursor::setPos(canvas->mapToGlobal(p));
        QMouseEvent e(type, QPointF(p), QPointF(canvas->mapToGlobal(p)), b, held, mods);
        QApplication::sendEvent(canvas, &e);
    }
    void Move(QPoint p, Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Send(QEvent::MouseMove, p, Qt::NoButton, held, mods);
    }
    void Press(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Send(QEvent::MouseButtonPress, p, b, b, mods);
    }
    void Release(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Send(QEvent::MouseButtonRelease, p, b, Qt::NoButton, mods);
    }
    TStubPage& Page() { return Host.Page; }

    TTempGame Game;
    TScriptedPrompts Prompts;
    std::unique_ptr<TEngine> Engine;
    QWidget Area, MiniMapArea;
    TFakeHost Host;
    std::unique_ptr<TMapView> View;
};

std::vector<QPoint> Cells(std::initializer_list<QPoint> cells) { return std::vector<QPoint>(cells); }

}  // namespace

TEST_F(MapView, APressReachesThePageOncePerCell) {
    ASSERT_EQ(View->ViewWidth, 12);
    ASSERT_EQ(View->ViewHeight, 9);
    View->MapScrollH->setValue(10);
    View->MapScrollV->setValue(5);
    // The cell under the press, in level cells, the scroll position added.
    Move(At(12, 7));
    Press(At(12, 7));
    Release(At(12, 7));
    EXPECT_EQ(Page().Left, Cells({QPoint(12, 7)}));
    // Again on the same cell, and moves within it: nothing more.
    Press(At(12, 7));
    Release(At(12, 7));
    Move(At(12, 7) + QPoint(5, 3));
    Press(At(12, 7) + QPoint(5, 3));
    Release(At(12, 7));
    EXPECT_EQ(Page().Left.size(), 1u);
    // Another button acts on the same cell; after the mouse was on another cell, the first again.
    Press(At(12, 7), Qt::RightButton);
    Release(At(12, 7), Qt::RightButton);
    EXPECT_EQ(Page().Right, Cells({QPoint(12, 7)}));
    Move(At(13, 7));
    Move(At(12, 7));
    Press(At(12, 7));
    Release(At(12, 7));
    EXPECT_EQ(Page().Left, Cells({QPoint(12, 7), QPoint(12, 7)}));
    // Without DragPaint a press closes its edit at once (statistics and side lists).
    EXPECT_EQ(Host.SideListRefreshes, 3);

    // With DragPaint a held button acts once on every cell entered, and the statistics wait for
    // the release.
    Page().Plain.SetIdle(DragPaint);
    Page().Left.clear();
    Move(At(15, 8));
    Press(At(15, 8));
    for (int x : {15, 16, 16, 17, 16})
        Move(At(x, 8) + QPoint(x % 3, 1), Qt::LeftButton);
    EXPECT_EQ(Page().Left, Cells({QPoint(15, 8), QPoint(16, 8), QPoint(17, 8), QPoint(16, 8)}));
    const int refreshes = Host.SideListRefreshes;
    Release(At(16, 8));
    EXPECT_EQ(Host.SideListRefreshes, refreshes + 1);
}

TEST_F(MapView, AFastStrokeReachesEveryCellBetweenTwoPositions) {
    Page().Plain.SetIdle(DragPaint);
    Move(At(1, 1));
    Press(At(1, 1));
    // One move from (1, 1) to (6, 4): the cells of the line between them, in order, each once.
    Move(At(6, 4), Qt::LeftButton);
    EXPECT_EQ(Page().Left, Cells({QPoint(1, 1), QPoint(2, 2), QPoint(3, 2), QPoint(4, 3), QPoint(5, 3),
                                  QPoint(6, 4)}));
    // Back again, steeply, with the right button held instead.
    Release(At(6, 4));
    Press(At(6, 4), Qt::RightButton);
    Move(At(5, 0), Qt::RightButton);
    EXPECT_EQ(Page().Right, Cells({QPoint(6, 4), QPoint(6, 3), QPoint(5, 2), QPoint(5, 1), QPoint(5, 0)}));
    Release(At(5, 0), Qt::RightButton);
    // A stroke that leaves the view acts only where the view shows the level.
    Page().Left.clear();
    Move(At(10, 1));
    Press(At(10, 1));
    Move(QPoint(32 * 14 + 5, 40), Qt::LeftButton);   // two cells right of the view
    for (const QPoint& c : Page().Left) EXPECT_LT(c.x(), 12) << c.x();
    Release(At(11, 1));
}

TEST_F(MapView, ASelectionHandsItsRectangleToThePage) {
    // Shift makes a press start a selection.
    Page().Shifted.Set(AreaSelect);
    Move(At(5, 2), Qt::NoButton, Qt::ShiftModifier);
    Press(At(5, 2), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(View->Selecting);
    Move(At(2, 6), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(Host.Status[1], "4 x 5");
    Release(At(2, 6), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_FALSE(View->Selecting);
    EXPECT_TRUE(Page().Left.empty());
    ASSERT_EQ(Page().Selections.size(), 1u);
    const TMapArea& a = Page().Selections[0];
    EXPECT_EQ(QRect(QPoint(a.Left, a.Top), QPoint(a.Right, a.Bottom)), QRect(QPoint(2, 2), QPoint(5, 6)));
    EXPECT_EQ(a.Button, Qt::LeftButton);
    EXPECT_TRUE(a.Shift.Shift());
    EXPECT_EQ(Host.Status[1], "");
}

TEST_F(MapView, TheRightButtonDragsTheViewInBlockMode) {
    Page().Plain.Set(BlockMode).Set(RightDragScroll);
    View->MapScrollH->setValue(10);
    View->MapScrollV->setValue(10);
    Move(At(15, 14));
    Press(At(15, 14), Qt::RightButton);
    // The mouse goes three cells left and one up: the level moves with it, the grabbed cell stays
    // under the mouse.
    Move(At(12, 13), Qt::RightButton);
    EXPECT_EQ(View->ScrollX, 13);
    EXPECT_EQ(View->ScrollY, 11);
    EXPECT_EQ(View->CursorX, 15);
    EXPECT_EQ(View->CursorY, 14);
    Release(At(12, 13), Qt::RightButton);
    EXPECT_TRUE(Page().Right.empty());
    EXPECT_TRUE(Page().Left.empty());
}

TEST_F(MapView, ZoomKeepsThePointUnderTheMouse) {
    View->MapScrollH->setValue(20);
    View->MapScrollV->setValue(12);
    const QPoint at(32 * 7 + 10, 32 * 3 + 20);
    const TViewGeometry before = View->Geometry();
    const QPoint level(before.CanvasToLevel(at.x(), View->ScrollX), before.CanvasToLevel(at.y(), View->ScrollY));
    // Ctrl and a wheel notch up over the canvas: one step in, around the pointer.
    const QPoint global = View->MapCanvas->mapToGlobal(at);
    QWheelEvent wheel(QPointF(at), QPointF(global), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QCursor::setPos(global);
    EXPECT_TRUE(View->MapWheel(&wheel));
    const TViewGeometry& after = View->Geometry();
    EXPECT_EQ(after.Percent(), 300);
    EXPECT_EQ(Host.ScaleShown, 300);
    EXPECT_EQ(Engine->Settings.ViewScale, 300);
    // The level pixel under the pointer is still under it, as near as whole cells allow.
    const int cell = after.CellPixels();
    EXPECT_LE(std::abs(after.LevelToCanvas(level.x(), View->ScrollX) - at.x()), cell / 2) << View->ScrollX;
    EXPECT_LE(std::abs(after.LevelToCanvas(level.y(), View->ScrollY) - at.y()), cell / 2) << View->ScrollY;
    EXPECT_EQ(View->ViewWidth, 8);   // 384 pixels of 48-pixel cells
    EXPECT_EQ(View->MapCanvas->width(), 8 * 48);
    // And out again: the view is back where it was.
    View->SetViewScale(before, &at);
    EXPECT_EQ(View->ScrollX, 20);
    EXPECT_EQ(View->ScrollY, 12);
}

TEST_F(MapView, TheOverlayFollowsThePointerAskingThePageOncePerEvent) {
    Page().Plain.SetIdle(DragPaint);
    const QImage clean = View->MapCanvas->Picture.copy();
    auto changed = [&](const QRect& inside) {
        int in = 0, out = 0;
        const QImage& shown = View->MapCanvas->Picture;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != clean.pixel(x, y)) ++(inside.contains(x, y) ? in : out);
        return std::make_pair(in, out);
    };
    const int asked = Page().ModesAsked;
    Move(At(3, 2));
    EXPECT_EQ(Page().ModesAsked, asked + 1);
    EXPECT_EQ(Host.Status[0], "x: 3 y: 2");
    // The brush's outline over cell (3, 2), nothing else.
    auto [in, out] = changed(QRect(96, 64, 33, 33));
    EXPECT_GT(in, 0);
    EXPECT_EQ(out, 0);
    Move(At(6, 5));
    std::tie(in, out) = changed(QRect(192, 160, 33, 33));
    EXPECT_GT(in, 0);
    EXPECT_EQ(out, 0);
    // Off the map: the overlay is gone and the cursor is outside every level.
    QCursor::setPos(5000, 5000);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(View->MapCanvas, &leave);
    EXPECT_EQ(View->CursorX, 264);
    EXPECT_EQ(Host.Status[0], "");
    EXPECT_EQ(View->MapCanvas->Picture, clean);
}
