// Editing on the map with the mouse: painting, erasing, rectangles, patterns and blocks taken
// from the map, block placement and the map drag, flood fill by double click, item tiles, the
// window-edge trace, and what a press that the map never saw does.
#include "block_preset_dialog.h"
#include "editor_fixture.h"
#include "input_helpers.h"
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Tileset "Rock": 40 tiles, 30 to 39 foreground tiles; window-edge pieces 20 to 27.
// Level "Field" 40 x 30 of background tile 1, with a foreground tile 30 at (5, 5).
TGameDescription EditGame() {
    TGameDescription g;
    std::vector<int> masked;
    for (int t = 30; t < 40; ++t) masked.push_back(t);
    g.Tilesets.push_back(TGameTileset::Plain("Rock", 40, masked));
    TLevelData& l = g.AddLevel("Field", 0, 40, 30).Level;
    l.FillBackground(0, 0, 40, 30, 1);
    l.SetForeground(5, 5, 30);
    l.Block->ItemFirstTile[0] = 7;
    l.Block->ItemLastTile[0] = 7;
    l.Block->ItemFirstTile[1] = 12;
    l.Block->ItemLastTile[1] = 9;
    return g;
}

const QByteArray RockDefinition =
    "[Tiles]\r\n"
    "Background=1.2.3.4.5.6.7.8\r\n"
    "Window_Edge=20.21.22.23.24.25.26.27.255\r\n";

}  // namespace

class Editing : public ::testing::Test, public TInputHelpers {
protected:
    Editing() : F(EditGame(), {}, {}, {{"tilesets/Rock.ini", RockDefinition}}) {
        Window = &F.W();
        W().OpenLevel(0);
        QApplication::processEvents();
    }
    TEditorFixture F;
    TMap& Map() { return F.Map(); }
    uint16_t Bg(int x, int y) { return CellBackground(Map().Cell(x, y)); }
    uint16_t Fg(int x, int y) { return CellForeground(Map().Cell(x, y)); }
    // Whether the map view shows the level as it is now, as the whole-level picture does.
    bool ViewShowsCells() {
        const QImage whole = F.Engine->Renderer.RenderLevelPicture(W().CurrentRenderSettings());
        const QImage part = whole.copy(32 * W().ScrollX, 32 * W().ScrollY, 32 * W().ViewWidth, 32 * W().ViewHeight);
        // Without the brush's overlay: the mouse leaves the map first.
        QCursor::setPos(5000, 5000);
        W().UpdateCursorOverlay();
        return W().MapCanvas->Picture.convertToFormat(QImage::Format_RGB32) == part.convertToFormat(QImage::Format_RGB32);
    }
    // Cells of the level whose background is `tile`.
    int CountBg(uint16_t tile) {
        int n = 0;
        for (int x = 0; x < Map().Width; ++x)
            for (int y = 0; y < Map().Height; ++y) n += Bg(x, y) == tile;
        return n;
    }
};

TEST_F(Editing, DraggingPaintsOncePerTileAsOneStepEach) {
    W().SelectedTile = 3;
    Drag({{2, 2}, {3, 2}, {3, 2}, {4, 2}, {3, 2}, {5, 2}, {6, 2}});
    // Each tile entered is a print of its own; moving inside a tile paints nothing more. Going
    // back to tile 3 enters it again, and the move from 3 to 5 passes tile 4 again.
    EXPECT_EQ(CountBg(3), 5);
    EXPECT_EQ(UndoSteps(Map()), 7);
    for (int x = 2; x <= 6; ++x) EXPECT_EQ(Bg(x, 2), 3) << x;

    // The press that started it, and a second press on the same tile: one print.
    W().SelectedTile = 4;
    Click(10, 10);
    Press(10, 10);
    Release(10, 10);
    EXPECT_EQ(UndoSteps(Map()), 8);
    // The right button then erases the foreground there and around.
    Click(5, 5, Qt::RightButton);
    EXPECT_EQ(Fg(5, 5), 0);
    EXPECT_EQ(UndoSteps(Map()), 9);
}

TEST_F(Editing, ABrushReachingPastTheLevelPaintsOnlyInside) {
    W().tbBrushWidth->setValue(3);
    W().tbBrushHeight->setValue(2);
    W().SelectedTile = 6;
    W().MapScrollH->setValue(W().MapScrollH->maximum());
    Click(39, 3);
    EXPECT_EQ(CountBg(6), 2);
    EXPECT_EQ(Bg(39, 3), 6);
    EXPECT_EQ(Bg(39, 4), 6);
}

TEST_F(Editing, CtrlRectanglesFillWhenCtrlIsStillHeldAtRelease) {
    W().SelectedTile = 5;
    Drag({{10, 5}, {8, 7}, {7, 9}}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(CountBg(5), 4 * 5);
    for (int x = 7; x <= 10; ++x)
        for (int y = 5; y <= 9; ++y) EXPECT_EQ(Bg(x, y), 5);
    EXPECT_TRUE(W().StatusBar->Text(1).isEmpty());

    // Ctrl let go before the button: the selection ends without an edit.
    Drag({{12, 12}, {14, 14}}, Qt::LeftButton, Qt::ControlModifier, Qt::NoModifier);
    EXPECT_EQ(CountBg(5), 20);
    EXPECT_FALSE(W().Selecting);

    // The right button erases the rectangle's foreground.
    Map().FillArea(20, 20, 3, 3, 31);
    Drag({{20, 20}, {21, 21}}, Qt::RightButton, Qt::ControlModifier);
    EXPECT_EQ(Fg(20, 20), 0);
    EXPECT_EQ(Fg(21, 21), 0);
    EXPECT_EQ(Fg(22, 22), 31);
}

TEST_F(Editing, PatternsAndBlocksTakenFromTheMap) {
    Map().FillArea(0, 10, 12, 3, 2);
    W().rbPatternMode->click();
    Drag({{0, 10}, {11, 12}}, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(Map().Pattern.Width, 8);
    EXPECT_EQ(Map().Pattern.Height, 3);
    EXPECT_EQ(W().PatternPresetIndex, -1);
    EXPECT_FALSE(W().btnSavePreset->isHidden());
    EXPECT_EQ(W().btnSavePreset->text(), "Save pattern as preset");

    // Block mode: 9 x 2 is copied but not offered as a preset; 8 x 8 is, unless all layers.
    struct TCase {
        int W, H;
        bool AllLayers, Offered;
    };
    for (const TCase& c : {TCase{9, 2, false, false}, TCase{8, 8, false, true}, TCase{8, 8, true, false}}) {
        W().rbBlockMode->click();
        if (W().cbAllLayers->isChecked() != c.AllLayers) W().cbAllLayers->click();
        EXPECT_TRUE(W().btnSavePreset->isHidden());   // a mode change hides it
        Drag({{1, 1}, {1 + c.W - 1, 1 + c.H - 1}}, Qt::LeftButton, Qt::ShiftModifier);
        EXPECT_EQ(W().CurrentBlock->Width, c.W);
        EXPECT_EQ(W().CurrentBlock->Height, c.H);
        EXPECT_EQ(W().CurrentBlock->AllLayers, c.AllLayers ? 1 : 0);
        EXPECT_EQ(W().BlockPresetIndex, -1);
        EXPECT_EQ(!W().btnSavePreset->isHidden(), c.Offered) << c.W << "x" << c.H << " " << c.AllLayers;
        if (c.Offered) EXPECT_EQ(W().btnSavePreset->text(), "Save block as preset");
        EXPECT_EQ(std::memcmp(W().StoredBlock.get(), W().CurrentBlock.get(), sizeof(TMapBlock)), 0);
    }
}

TEST_F(Editing, CtrlShiftCutsTheBlockAndAllLayersTakesTwoUndoSteps) {
    Map().FillArea(3, 3, 2, 2, 32);
    const int before = UndoSteps(Map());
    W().rbBlockMode->click();
    Drag({{3, 3}, {4, 4}}, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(CellForeground(W().CurrentBlock->Cells[CellIndex(1, 1)]), 32);
    EXPECT_EQ(Fg(4, 4), 0);
    EXPECT_EQ(UndoSteps(Map()), before + 1);

    Map().FillArea(3, 3, 2, 2, 32);
    W().cbAllLayers->click();
    const int steps = UndoSteps(Map());
    Drag({{3, 3}, {4, 4}}, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(UndoSteps(Map()), steps + 2);
    W().Undo1Click();
    EXPECT_EQ(Fg(3, 3), 0);
    W().Undo1Click();
    EXPECT_EQ(Fg(3, 3), 32);
}

TEST_F(Editing, BlockModePlacesAtThePreviewAndTheRightButtonDragsTheMap) {
    W().rbBlockMode->click();
    Map().FillArea(0, 0, 2, 1, 8);
    Drag({{0, 0}, {1, 0}}, Qt::LeftButton, Qt::ShiftModifier);   // a 2 x 1 block of tile 8
    Click(10, 10);
    EXPECT_EQ(Bg(10, 10), 8);
    EXPECT_EQ(Bg(11, 10), 8);
    EXPECT_EQ(Bg(12, 10), 1);

    // The right button never edits: it drags the map so that the grabbed tile stays under the
    // mouse.
    W().MapScrollH->setValue(5);
    W().MapScrollV->setValue(4);
    const auto cells = std::vector<TMapCell>(Map().Cells, Map().Cells + MaxMapWidth * MaxMapHeight);
    MoveTo(12, 12);
    Press(12, 12, Qt::RightButton);
    MoveCanvas(CellPoint(12, 12) - QPoint(3 * 32, 2 * 32), Qt::RightButton);
    Release(9, 10, Qt::RightButton);
    EXPECT_EQ(W().ScrollX, 8);
    EXPECT_EQ(W().ScrollY, 6);
    EXPECT_EQ(std::vector<TMapCell>(Map().Cells, Map().Cells + MaxMapWidth * MaxMapHeight), cells);

    // A middle click empties the block: no preview, and a left click places nothing.
    Click(12, 12, Qt::MiddleButton);
    EXPECT_EQ(W().CurrentBlock->Width, 0);
    EXPECT_FALSE(W().CursorImage->isVisible());
    const int steps = UndoSteps(Map());
    Click(14, 14);
    EXPECT_EQ(Bg(14, 14), 1);
    EXPECT_EQ(UndoSteps(Map()), steps);
}

TEST_F(Editing, KeypadMovesTheBlockPreviewAndTheClickPlacesThere) {
    W().rbBlockMode->click();
    Map().FillArea(0, 0, 1, 1, 8);
    Drag({{0, 0}, {0, 0}}, Qt::LeftButton, Qt::ShiftModifier);
    MoveTo(6, 6);
    Key(Qt::Key_6, Qt::KeypadModifier);
    Key(Qt::Key_6, Qt::KeypadModifier);
    Press(6, 6);
    Release(6, 6);
    EXPECT_EQ(Bg(8, 6), 8);
    EXPECT_EQ(Bg(6, 6), 1);
}

TEST_F(Editing, ASelectionGoesOnWhileTheRightButtonDragsTheMap) {
    W().rbPatternMode->click();
    W().MapScrollH->setValue(2);
    MoveTo(4, 4, Qt::ShiftModifier);
    Press(4, 4, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_TRUE(W().Selecting);
    MoveCanvas(CellPoint(6, 5), Qt::LeftButton, Qt::ShiftModifier);
    // The right button joins: the map is dragged one tile left.
    Press(6, 5, Qt::RightButton, Qt::ShiftModifier, Qt::LeftButton | Qt::RightButton);
    MoveCanvas(CellPoint(6, 5) - QPoint(32, 0), Qt::LeftButton | Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(W().ScrollX, 3);
    Release(6, 5, Qt::RightButton, Qt::ShiftModifier, Qt::LeftButton);
    EXPECT_TRUE(W().Selecting);
    Release(6, 5, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_FALSE(W().Selecting);
    EXPECT_EQ(Map().Pattern.Width, 3);
    EXPECT_EQ(Map().Pattern.Height, 2);
}

TEST_F(Editing, ADoubleClickFillsOnceAfterTheStampIsUndone) {
    Map().FillArea(0, 0, 40, 30, 1);
    Map().ResetUndo();
    W().SelectedTile = 2;
    W().tbBrushWidth->setValue(2);
    DoubleClick(6, 6);
    // The first press's stamp is gone, the fill is one step, the last press did nothing.
    EXPECT_EQ(CountBg(2), 40 * 30);
    EXPECT_EQ(UndoSteps(Map()), 1);
    W().Undo1Click();
    EXPECT_EQ(CountBg(1), 40 * 30);

    // Pattern mode fills with the pattern; block mode does not fill.
    W().rbBlockMode->click();
    DoubleClick(6, 6);
    EXPECT_EQ(CountBg(1), 40 * 30);
}

TEST_F(Editing, OnlyTheLeftButtonsDoubleClickFills) {
    // The others' double clicks are their two presses: the second, on the same tile, does
    // nothing more.
    struct TCase {
        Qt::MouseButton Button;
        int Filled;         // cells of tile 2 afterwards
        int Steps;          // undo steps
        uint16_t Fg55;      // the foreground at (5, 5)
        uint16_t Selected;  // the tile the brush paints afterwards
    };
    for (const TCase& c : {TCase{Qt::LeftButton, 40 * 30, 1, 30, 2}, TCase{Qt::RightButton, 0, 1, 0, 2},
                           TCase{Qt::MiddleButton, 0, 0, 30, 1}}) {
        SCOPED_TRACE(int(c.Button));
        Map().FillArea(0, 0, 40, 30, 1);
        Map().FillArea(5, 5, 1, 1, 30);
        Map().ResetUndo();
        W().SelectedTile = 2;
        DoubleClick(5, 5, c.Button);
        EXPECT_EQ(CountBg(2), c.Filled);
        EXPECT_EQ(UndoSteps(Map()), c.Steps);
        EXPECT_EQ(Fg(5, 5), c.Fg55);
        EXPECT_EQ(W().SelectedTile, c.Selected);
    }
}

TEST_F(Editing, AStrokeStampsEveryCellBetweenMovesThatArriveFarApart) {
    W().SelectedTile = 3;
    // The moves of a fast hand, or of a busy editor: ten cells right, then four down-right.
    MoveTo(2, 2);
    Press(2, 2);
    MoveCanvas(CellPoint(12, 2), Qt::LeftButton);
    MoveCanvas(CellPoint(16, 6), Qt::LeftButton);
    Release(16, 6);
    for (int x = 2; x <= 12; ++x) EXPECT_EQ(Bg(x, 2), 3) << x;
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(Bg(12 + i, 2 + i), 3) << i;
    EXPECT_EQ(CountBg(3), 15);
    // Each cell is a stamp of its own, in order along the line: the last undo takes back the
    // last cell only.
    EXPECT_EQ(UndoSteps(Map()), 15);
    W().Undo1Click();
    EXPECT_EQ(Bg(16, 6), 1);
    EXPECT_EQ(Bg(15, 5), 3);
    // The view and the status bar show where the stroke ended.
    EXPECT_EQ(W().StatusBar->Text(0), "x: 16 y: 6");
    EXPECT_TRUE(ViewShowsCells());

    // The right button erases along its line the same way.
    Map().FillArea(0, 12, 40, 1, 31);
    MoveTo(1, 12);
    Press(1, 12, Qt::RightButton);
    MoveCanvas(CellPoint(9, 12), Qt::RightButton);
    Release(9, 12, Qt::RightButton);
    for (int x = 0; x < 40; ++x) EXPECT_EQ(Fg(x, 12), x >= 1 && x <= 9 ? 0 : 31) << x;
}

TEST_F(Editing, AStrokePaintsOnlyWhatTheViewShows) {
    W().SelectedTile = 3;
    const int vw = W().ViewWidth;
    ASSERT_LT(vw + 10, Map().Width);
    // Out over the side panel, down, and back in lower down.
    MoveTo(vw - 3, 4);
    Press(vw - 3, 4);
    MoveCanvas(QPoint(32 * vw + 300, CellPoint(0, 4).y()), Qt::LeftButton);
    MoveCanvas(QPoint(32 * vw + 300, CellPoint(0, 8).y()), Qt::LeftButton);
    MoveCanvas(CellPoint(vw - 2, 8), Qt::LeftButton);
    Release(vw - 2, 8);
    for (int x = 0; x < Map().Width; ++x) {
        EXPECT_EQ(Bg(x, 4) == 3, x >= vw - 3 && x < vw) << x;
        EXPECT_EQ(Bg(x, 8) == 3, x >= vw - 2 && x < vw) << x;
    }
    EXPECT_EQ(CountBg(3), 5);

    // Left of the canvas, in a scrolled view: the column left of the view stays as it is.
    W().MapScrollH->setValue(5);
    MoveTo(7, 10);
    Press(7, 10);
    MoveCanvas(QPoint(-40, CellPoint(7, 10).y()), Qt::LeftButton);
    MoveCanvas(QPoint(-40, CellPoint(7, 12).y()), Qt::LeftButton);
    Release(5, 12);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(Bg(x, 10) == 3, x == 5 || x == 6 || x == 7) << x;
    EXPECT_EQ(CountBg(3), 8);
}

TEST_F(Editing, TheKeypadKeepsTheBlockPreviewInTheViewWhichFollowsIt) {
    W().rbBlockMode->click();
    Map().FillArea(0, 0, 2, 1, 8);
    Drag({{0, 0}, {1, 0}}, Qt::LeftButton, Qt::ShiftModifier);   // a 2 x 1 block of tile 8
    const int vw = W().ViewWidth;
    MoveTo(3, 3);
    const QPoint mouse = CellPoint(3, 3);
    auto previewColumn = [&] { return W().ScrollX + (W().CursorImage->x() - W().MapCanvas->x()) / 32; };
    for (int i = 0; i < vw + 4; ++i) {
        Key(Qt::Key_6, Qt::KeypadModifier);
        const int c = (W().CursorImage->x() - W().MapCanvas->x()) / 32;
        ASSERT_GE(W().CursorImage->x(), W().MapCanvas->x()) << i;
        ASSERT_LT(c, vw) << i;
        EXPECT_EQ(previewColumn(), 3 + i + 1) << i;
        EXPECT_TRUE(W().CursorImage->isVisible());
    }
    EXPECT_EQ(W().ScrollX, 3 + vw + 4 - vw + 1);
    // The click places the block where the preview is seen.
    Send(QEvent::MouseButtonPress, mouse, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    Send(QEvent::MouseButtonRelease, mouse, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    const int placed = 3 + vw + 4;
    EXPECT_EQ(Bg(placed, 3), 8);
    EXPECT_EQ(Bg(placed + 1, 3), 8);
    EXPECT_EQ(CountBg(8), 4);

    // At the level's edge the view cannot follow: the preview stops at the last column, and
    // going up past the top row it stops at row 0.
    for (int i = 0; i < 40; ++i) Key(Qt::Key_6, Qt::KeypadModifier);
    EXPECT_EQ(previewColumn(), Map().Width - 1);
    for (int i = 0; i < 10; ++i) Key(Qt::Key_8, Qt::KeypadModifier);
    EXPECT_EQ(W().CursorImage->y(), W().MapCanvas->y());
    EXPECT_TRUE(W().CursorImage->isVisible());
}

TEST_F(Editing, ItemTilesOnTheOtherPage) {
    W().SetActivePage(TPage::Other);
    // Kind 0: first and last tile 7: always 7.
    for (int x = 0; x < 5; ++x) Click(x, 1);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Bg(x, 1), 7) << x;
    // Kind 1: tiles 9 to 12 given high to low: 9, 10 or 11, never 12.
    W().Page<TOtherPage>().sbObjectClick(1);
    EXPECT_EQ(W().Page<TOtherPage>().ItemKind, 1);
    for (int x = 0; x < 30; ++x) Click(x, 3);
    for (int x = 0; x < 30; ++x) EXPECT_TRUE(Bg(x, 3) >= 9 && Bg(x, 3) <= 11) << x << ": " << Bg(x, 3);
    // The right button erases the foreground of one cell.
    Click(5, 5, Qt::RightButton);
    EXPECT_EQ(Fg(5, 5), 0);
}

TEST_F(Editing, ADoubleClickOnTheOtherPagePlacesOneItemAndNeverFills) {
    // Tile mode stays checked on the Tiles page with another tile chosen: a fill would spread it.
    W().SelectedTile = 2;
    W().SetActivePage(TPage::Other);
    Map().ResetUndo();
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
        SCOPED_TRACE(int(b));
        DoubleClick(8, 8, b);
        EXPECT_EQ(CountBg(2), 0);
    }
    // The left double click placed the item once, the right one erased the cell's foreground.
    EXPECT_EQ(Bg(8, 8), 7);
    EXPECT_EQ(CountBg(7), 1);
    EXPECT_EQ(UndoSteps(Map()), 2);
}

TEST_F(Editing, ShiftClickTracesTheWindowEdge) {
    Map().FillArea(0, 0, 6, 6, 0);
    Map().FillArea(2, 2, 2, 2, 255);
    Click(1, 1, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(Bg(1, 1), 24);
    EXPECT_EQ(Bg(2, 1), 21);
    EXPECT_EQ(Bg(4, 4), 27);
    EXPECT_EQ(Bg(1, 2), 20);
}

TEST_F(Editing, APressThatTheMapNeverSawPaintsNothing) {
    W().SelectedTile = 6;
    // The button went down in another window (a dialog closed by a double click) and is still
    // reported as held when the mouse comes over the map.
    MoveCanvas(CellPoint(3, 3), Qt::LeftButton);
    MoveCanvas(CellPoint(4, 3), Qt::LeftButton);
    EXPECT_EQ(CountBg(6), 0);
    EXPECT_EQ(W().CursorX, 4);
    EXPECT_EQ(W().StatusBar->Text(0), "x: 4 y: 3");
}

TEST_F(Editing, EditsAreSavedIntoTheLevelsSlot) {
    W().SelectedTile = 4;
    Click(1, 1);
    W().rbBlockMode->click();
    Drag({{1, 1}, {1, 1}}, Qt::LeftButton, Qt::ShiftModifier);
    Click(3, 2);
    W().Savemap1Click();
    TMap reread(F.Engine->Archive, F.Engine->Tileset);
    reread.LoadFromArchive(0);
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 30; ++y) {
            const uint16_t want = (x == 1 && y == 1) || (x == 3 && y == 2) ? 4 : 1;
            ASSERT_EQ(CellBackground(reread.Cell(x, y)), want) << x << "," << y;
        }
    EXPECT_EQ(CellForeground(reread.Cell(5, 5)), 30);
}
