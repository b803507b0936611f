// The brush sources: the brush picture, the block cursor, presets and the preset window, and the
// block clipboard.
#include "block_preset_dialog.h"
#include "editor_fixture.h"
#include "input_helpers.h"
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <gtest/gtest.h>
#include <cstring>

namespace {

TGameDescription BrushGame() {
    TGameDescription g;
    g.Tilesets.push_back(TGameTileset::Plain("Rock", 40, {30, 31, 32}));
    TLevelData& l = g.AddLevel("Wide", 0, 80, 60).Level;
    l.FillBackground(0, 0, 80, 60, 1);
    for (int x = 0; x < 9; ++x) {
        l.SetBackground(x, 0, uint16_t(2 + x));
        l.SetForeground(x, 1, 30);
    }
    return g;
}

// Block presets: 0 is 5 x 1 (tiles 2 to 6), 1 is 4 x 4 of tile 7, 2 to 4 are 1 x 1 of tiles 8 to
// 10; one pattern preset.
const QByteArray Definition =
    "[Tiles]\r\nBackground=3.4.5\r\n"
    "[Patterns_Background]\r\n1=2.1.11.12\r\n"
    "[Blocks_Background]\r\n1=5.1.2.3.4.5.6\r\n2=4.4.7.7.7.7.7.7.7.7.7.7.7.7.7.7.7.7\r\n"
    "3=1.1.8\r\n4=1.1.9\r\n5=1.1.10\r\n";

QRgb SheetColor(const TTileset& t, int tile) {
    return t.TileSheet.pixel(16 * (tile % 20) + 8, 16 * (tile / 20) + 8);
}

QByteArray BlockBytes(const TMapBlock& b) {
    return QByteArray(reinterpret_cast<const char*>(&b), sizeof b);
}

void PutOnClipboard(const QByteArray& bytes) {
    auto* data = new QMimeData();
    data->setData("QuorbelEditorBlock", bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

// The brush picture with `text` where the picture writes its messages.
QImage PictureWithText(TMainWindow& w, const QString& text) {
    QImage img(256, 256, QImage::Format_RGB32);
    img.fill(w.palette().color(QPalette::Button));
    QPainter p(&img);
    p.setFont(w.font());
    p.setPen(w.palette().color(QPalette::WindowText));
    const QFontMetrics fm(p.font());
    p.drawText((256 - fm.horizontalAdvance(text)) / 2, 122 + fm.ascent(), text);
    return img;
}

}  // namespace

class Brush : public ::testing::Test, public TInputHelpers {
protected:
    Brush() : F(BrushGame(), {}, {}, {{"tilesets/Rock.ini", Definition}}) { Window = &F.W(); }
    void Open() {
        W().OpenLevel(0);
        QApplication::processEvents();
    }
    TEditorFixture F;
    const QImage& Picture() { return W().Tiles().BlockImage->Picture; }
};

TEST_F(Brush, WithoutALevelThePictureIsEmptyAndCopyPasteDoNothing) {
    const QColor face = W().palette().color(QPalette::Button);
    for (QAbstractButton* mode : {(QAbstractButton*)W().Tiles().rbTileMode, (QAbstractButton*)W().Tiles().rbPatternMode,
                                  (QAbstractButton*)W().Tiles().rbBlockMode}) {
        mode->click();
        for (int y = 0; y < 256; y += 15)
            for (int x = 0; x < 256; x += 15) ASSERT_EQ(Picture().pixel(x, y), face.rgb());
    }
    PutOnClipboard(QByteArray("keep"));
    W().Copy1Click();
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data("QuorbelEditorBlock"), QByteArray("keep"));
    W().Paste1Click();
    EXPECT_EQ(W().Tiles().CurrentBlock->Width, 0);
}

TEST_F(Brush, TheTilePickersOutlineTheSelectedTile) {
    Open();
    W().Tiles().SelectedTile = 21;
    W().Tiles().BrushChanged();
    const QRgb red = qRgb(255, 0, 0);
    // Tile 21 is the sixth of the second row of sixteen.
    EXPECT_EQ(Picture().pixel(16 * 5, 16), red);
    EXPECT_EQ(Picture().pixel(16 * 5 + 15, 31), red);
    EXPECT_EQ(Picture().pixel(16 * 5 + 8, 16 + 8), SheetColor(W().Tileset, 21));
    EXPECT_EQ(Picture().pixel(8, 8), SheetColor(W().Tileset, 0));
    // A click on the picture chooses the tile under it.
    QTest::mouseClick(W().Tiles().BlockImage, Qt::LeftButton, {}, QPoint(16 * 3 + 4, 16 * 2 + 4));
    EXPECT_EQ(W().Tiles().SelectedTile, 35);
    EXPECT_EQ(Picture().pixel(16 * 3, 32), red);
    EXPECT_NE(Picture().pixel(16 * 5, 16), red);

    // Predefined tiles: eight per row at 32 x 32.
    Key(Qt::Key_U, Qt::ControlModifier);
    ASSERT_TRUE(W().Usepredefinedtiles1->isChecked());
    QTest::mouseClick(W().Tiles().BlockImage, Qt::LeftButton, {}, QPoint(32 * 2 + 4, 4));
    EXPECT_EQ(W().Tiles().PredefinedTileIndex, 2);
    EXPECT_EQ(W().Tiles().SelectedTile, 5);
    EXPECT_EQ(Picture().pixel(64, 0), red);
    EXPECT_EQ(Picture().pixel(64 + 31, 31), red);
    EXPECT_EQ(Picture().pixel(32 + 16, 16), SheetColor(W().Tileset, 4));
    // A middle click on the map finds the tile among the predefined ones, or none.
    W().Map.Cell(0, 0) = MakeCell(4, 0);
    Click(0, 0, Qt::MiddleButton);
    EXPECT_EQ(W().Tiles().PredefinedTileIndex, 1);
    Click(1, 0, Qt::MiddleButton);
    EXPECT_EQ(W().Tiles().SelectedTile, 3);
    EXPECT_EQ(W().Tiles().PredefinedTileIndex, 0);
    Click(5, 0, Qt::MiddleButton);
    EXPECT_EQ(W().Tiles().PredefinedTileIndex, -1);
    EXPECT_EQ(W().Tiles().SelectedTile, 7);
}

TEST_F(Brush, BlockPictureTextsAndTheBlockCursor) {
    Open();
    W().Tiles().rbBlockMode->click();
    W().View().MapScrollH->setValue(0);
    W().View().MapScrollV->setValue(0);
    struct TCase {
        int W, H;
        const char* Text;
    };
    for (const TCase& c : {TCase{0, 5, "Empty block is selected."}, TCase{0, 9, "Block is too big to display it here."},
                           TCase{9, 2, "Block is too big to display it here."}}) {
        W().Tiles().CurrentBlock->Width = uint16_t(c.W);
        W().Tiles().CurrentBlock->Height = uint16_t(c.H);
        W().Tiles().DrawBrushPreview();
        EXPECT_EQ(Picture(), PictureWithText(W(), c.Text)) << c.W << "x" << c.H;
    }

    // A 9 x 2 block taken from the map: the cursor shows it whole, outlined.
    Drag({{0, 0}, {8, 1}}, Qt::LeftButton, Qt::ShiftModifier);
    MoveTo(2, 5);
    ASSERT_TRUE(W().View().CursorImage->isVisible());
    EXPECT_EQ(W().View().CursorImage->size(), QSize(32 * 9 + 1, 32 * 2 + 1));
    const QImage& cursor = W().View().CursorImage->Picture;
    for (int x = 0; x < 9; ++x) EXPECT_EQ(cursor.pixel(32 * x + 16, 16), SheetColor(W().Tileset, 2 + x)) << x;
    EXPECT_EQ(cursor.pixel(32 * 9, 40), qRgb(192, 32, 192));
    EXPECT_EQ(cursor.pixel(100, 0), qRgb(192, 32, 192));
    // The background layer only, unless all layers: then the foreground shows, outlined in dark red.
    const QRgb plain = cursor.pixel(16, 48);
    W().Tiles().cbAllLayers->click();
    Drag({{0, 0}, {8, 1}}, Qt::LeftButton, Qt::ShiftModifier);
    MoveTo(2, 5);
    EXPECT_EQ(W().View().CursorImage->Picture.pixel(16, 48), SheetColor(W().Tileset, 30));
    EXPECT_NE(plain, SheetColor(W().Tileset, 30));
    EXPECT_EQ(W().View().CursorImage->Picture.pixel(32 * 9, 40), qRgb(128, 0, 0));

    // Near the view's right edge the cursor is cut there, without the outline column.
    MoveTo(W().View().ViewWidth - 3, 5);
    EXPECT_EQ(W().View().CursorImage->width(), 3 * 32);
    EXPECT_EQ(W().View().CursorImage->height(), 2 * 32 + 1);

    // A block of 8 x 8 or less shows in the brush picture, centred.
    Drag({{0, 0}, {1, 0}}, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(Picture().pixel(128 - 32 + 16, 128 - 16 + 8), SheetColor(W().Tileset, 2));
    EXPECT_EQ(Picture().pixel(128 + 16, 128 - 16 + 8), SheetColor(W().Tileset, 3));
}

TEST_F(Brush, ThePresetWindowShowsChoosesAndDeletes) {
    Open();
    TBlockPresetDialog& d = *W().BlockPresetDialog;
    W().Tiles().rbBlockMode->click();
    EXPECT_EQ(d.windowTitle(), "Preset selection - Blocks_Background");
    EXPECT_TRUE(d.RepaintPending);
    QTest::mouseClick(W().Tiles().BlockImage, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(d.isVisible());
    EXPECT_FALSE(d.RepaintPending);
    const QImage& img = d.BlockPresetImage->Picture;
    EXPECT_EQ(d.size(), QSize(1280, 512));
    // Preset 0 (5 x 1) with 16-pixel tiles, centred; preset 1 (4 x 4) with 32-pixel tiles.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(img.pixel(24 + 16 * i + 8, 64), SheetColor(W().Tileset, 2 + i)) << i;
    EXPECT_EQ(img.pixel(20, 64), W().palette().color(QPalette::Button).rgb());
    EXPECT_EQ(img.pixel(128 + 1, 1), SheetColor(W().Tileset, 7));
    EXPECT_EQ(img.pixel(128 + 127, 127), SheetColor(W().Tileset, 7));
    // Black lines along each cell's top and left edges.
    EXPECT_EQ(img.pixel(128, 40), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(300, 128), qRgb(0, 0, 0));

    // Left: choose (the window hides, as the settings say by default).
    QTest::mouseClick(d.BlockPresetImage, Qt::LeftButton, {}, QPoint(128 + 5, 5));
    EXPECT_EQ(W().Tiles().BlockPresetIndex, 1);
    EXPECT_EQ(W().Tiles().CurrentBlock->Width, 4);
    EXPECT_FALSE(d.isVisible());

    // Right on preset 3 of 5, Yes: four are left and the former preset 4 is drawn in cell 3.
    W().ShowPresetWindow();
    F.Prompts.Answers = {TPromptAnswer::No, TPromptAnswer::Yes};
    QTest::mouseClick(d.BlockPresetImage, Qt::RightButton, {}, QPoint(3 * 128 + 60, 60));
    EXPECT_EQ(W().Tileset.PresetCounts[1][0], 5);
    QTest::mouseClick(d.BlockPresetImage, Qt::RightButton, {}, QPoint(3 * 128 + 60, 60));
    ASSERT_EQ(F.Prompts.Boxes.size(), 2u);
    EXPECT_EQ(F.Prompts.Boxes[1].Title, "Delete preset");
    EXPECT_EQ(F.Prompts.Boxes[1].Text, "Do you want to delete this preset?");
    EXPECT_EQ(F.Prompts.Boxes[1].Icon, TPromptIcon::Question);
    EXPECT_EQ(F.Prompts.Boxes[1].Buttons, TPromptButtons::YesNo);
    EXPECT_EQ(W().Tileset.PresetCounts[1][0], 4);
    EXPECT_EQ(img.pixel(3 * 128 + 64, 64), SheetColor(W().Tileset, 10));
    EXPECT_EQ(img.pixel(4 * 128 + 64, 64), W().palette().color(QPalette::Button).rgb());

    // Middle: the key characters show and hide.
    const QImage before = img.copy(0, 128, 128, 128);
    QTest::mouseClick(d.BlockPresetImage, Qt::MiddleButton, {}, QPoint(5, 5));
    EXPECT_TRUE(d.ShowKeys);
    EXPECT_NE(img.copy(0, 128, 128, 128), before);   // "Q" in row 1, column 0
    QTest::mouseClick(d.BlockPresetImage, Qt::MiddleButton, {}, QPoint(5, 5));
    EXPECT_EQ(img.copy(0, 128, 128, 128), before);

    // Pattern mode: the window shows the pattern presets, repainted when it is shown next.
    d.hide();
    W().Tiles().rbPatternMode->click();
    EXPECT_EQ(d.windowTitle(), "Preset selection - Patterns_Background");
    W().ShowPresetWindow();
    EXPECT_EQ(img.pixel(40, 64), SheetColor(W().Tileset, 11));
}

TEST_F(Brush, ThePresetWindowsKeys) {
    Open();
    W().Tiles().rbPatternMode->click();
    TBlockPresetDialog& d = *W().BlockPresetDialog;
    W().Settings.HidePresetWindow = false;
    W().ShowPresetWindow();
    struct TCase {
        int Key;
        Qt::KeyboardModifiers Mods;
        int Index;
    };
    for (const TCase& c : {TCase{Qt::Key_Semicolon, {}, 29}, TCase{Qt::Key_Comma, {}, 37}, TCase{Qt::Key_Period, {}, 38},
                           TCase{Qt::Key_Slash, {}, 39}, TCase{Qt::Key_Colon, Qt::ShiftModifier, 29},
                           TCase{Qt::Key_0, {}, 9}, TCase{Qt::Key_P, {}, 19}, TCase{Qt::Key_1, {}, 0}}) {
        QTest::keyClick(&d, Qt::Key(c.Key), c.Mods);
        EXPECT_EQ(W().Tiles().PatternPresetIndex, c.Index) << c.Key;
    }
    EXPECT_EQ(W().Map.Pattern.Width, 2);
    // Ctrl+Z there is no undo in the level, and Esc hides the window.
    W().Map.FillArea(0, 0, 1, 1, 5);
    QTest::keyClick(&d, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(CellBackground(W().Map.Cell(0, 0)), 5);
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
}

TEST_F(Brush, SavingBlocksAsPresets) {
    Open();
    W().Tiles().rbBlockMode->click();
    Drag({{0, 0}, {2, 1}}, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_FALSE(W().Tiles().btnSavePreset->isHidden());
    QTest::mouseClick(W().Tiles().btnSavePreset, Qt::LeftButton);
    EXPECT_EQ(W().Tileset.PresetCounts[1][0], 6);
    EXPECT_EQ(W().Tiles().BlockPresetIndex, 5);
    const TPattern& p = W().Tileset.Presets[1][0][5];
    EXPECT_EQ(p.Width, 3);
    EXPECT_EQ(p.Height, 2);
    EXPECT_EQ(p.Tiles[2][0], 4);
    EXPECT_EQ(p.Tiles[0][1], 1);   // background halves only
    EXPECT_TRUE(W().Tiles().btnSavePreset->isHidden());
}

TEST_F(Brush, TheClipboardCarriesExactlyTheBlockRecord) {
    Open();
    W().Tiles().rbBlockMode->click();
    W().Tiles().cbAllLayers->click();
    Drag({{0, 0}, {3, 1}}, Qt::LeftButton, Qt::ShiftModifier);
    const QByteArray copied = BlockBytes(*W().Tiles().CurrentBlock);
    Key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->formats(), QStringList{"QuorbelEditorBlock"});
    EXPECT_EQ(data->data("QuorbelEditorBlock"), copied);
    EXPECT_EQ(copied.size(), 143624);

    // Paste from the Objects page in pattern mode: block mode, all layers, Tiles page.
    W().Tiles().cbAllLayers->click();
    W().Tiles().rbPatternMode->click();
    W().SetActivePage(TPage::Objects);
    W().Tiles().CurrentBlock->Width = 0;
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(W().EditorPages->currentIndex(), 0);
    EXPECT_TRUE(W().Tiles().rbBlockMode->isChecked());
    EXPECT_TRUE(W().Tiles().cbAllLayers->isChecked());
    EXPECT_EQ(BlockBytes(*W().Tiles().CurrentBlock), copied);
    // Both layers show in the picture of a block of at most 8 x 8.
    EXPECT_EQ(Picture().pixel(128 - 64 + 16, 128 + 16), SheetColor(W().Tileset, 30));
    // The pasted block is no stored block: a mode change brings the stored one back.
    const QByteArray stored = BlockBytes(*W().Tiles().StoredBlock);
    W().Tiles().rbPatternMode->click();
    W().Tiles().rbBlockMode->click();
    EXPECT_EQ(BlockBytes(*W().Tiles().CurrentBlock), stored);

    // Items the editor cannot use change nothing.
    const QByteArray now = BlockBytes(*W().Tiles().CurrentBlock);
    QByteArray wide = copied;
    wide[0] = char(9);   // width 265
    wide[1] = char(1);
    for (const QByteArray& bad : {copied.left(1000), copied + QByteArray(1, 0), QByteArray(), wide}) {
        PutOnClipboard(bad);
        W().Paste1Click();
        EXPECT_EQ(BlockBytes(*W().Tiles().CurrentBlock), now) << bad.size();
    }
}

// A block preset holds background tiles only: placed with or without "All layers mode" it
// changes the backgrounds under it and keeps the foreground.
TEST_F(Brush, ABlockPresetKeepsTheForegroundInEitherMode) {
    Open();
    W().Tiles().rbBlockMode->click();
    for (const bool allLayers : {true, false}) {
        SCOPED_TRACE(allLayers ? "all layers" : "background");
        if (W().Tiles().cbAllLayers->isChecked() != allLayers) W().Tiles().cbAllLayers->click();
        Key(Qt::Key_1);   // block preset 0: tiles 2 to 6 in a row
        ASSERT_EQ(W().Tiles().BlockPresetIndex, 0);
        const int y = allLayers ? 1 : 2;
        W().Map.FillArea(0, 2, 9, 1, 31);
        Click(1, y);
        for (int x = 0; x < 9; ++x) {
            EXPECT_EQ(CellBackground(W().Map.Cell(x, y)), x >= 1 && x <= 5 ? 2 + x - 1 : 1) << x;
            EXPECT_EQ(CellForeground(W().Map.Cell(x, y)), y == 1 ? 30 : 31) << x;
        }
    }
    // What "Save map" stores.
    W().Savemap1Click();
    TMap reread(F.Engine->Archive, F.Engine->Tileset);
    reread.LoadFromArchive(0);
    for (int x = 0; x < 9; ++x) {
        EXPECT_EQ(CellForeground(reread.Cell(x, 1)), 30) << x;
        EXPECT_EQ(CellBackground(reread.Cell(x, 1)), x >= 1 && x <= 5 ? 2 + x - 1 : 1) << x;
    }
}
