// The "Level properties" and "Tile properties" windows: what they show of the level, the values
// and tiles they store (with their bit widths), the tile sheet and palette outlines, hurting
// tiles, the map and minimap following, Escape, and round trips through "Save map".
#include "level_props_dialog.h"
#include "page_fixture.h"
#include "tile_props_dialog.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QTableWidget>

namespace {
// Types into a value cell of a key/value editor and commits it, as Enter does.
void EditValue(QTableWidget* editor, int row, const QString& text) {
    // setText makes the table emit itemChanged, and the dialog's storing is tested through that
    // signal. The tests then read the same cell back to see the value as it was stored.
    editor->item(row, 1)->setText(text);
}
// Collects the texts of one column, with empty strings for missing items. A negative `rows` means
// all rows; otherwise it is capped at rowCount, so asking for 3 rows of a 13-row table gives 3
// texts.
QStringList Column(const QTableWidget* t, int column, int rows = -1) {
    QStringList texts;
    const int n = rows < 0 ? t->rowCount() : std::min(rows, t->rowCount());
    for (int i = 0; i < n; ++i) texts << (t->item(i, column) ? t->item(i, column)->text() : QString());
    return texts;
}

// Each test starts with the test level open and the window shown through its menu action.
class LevelProperties : public PagesTest {
protected:
    void SetUp() override {
        Open();
        W().Levelproperties1->trigger();
    }
    TLevelPropertiesDialog& D() { return *W().LevelPropertiesDialog; }
};

class TileProperties : public PagesTest {
protected:
    void SetUp() override {
        Open();
        W().Tileproperties1->trigger();
        // Counts redraws of the map that the window asks for.
        auto redraw = D().OnLevelTilesChanged;
        // The wrapper chains to the dialog's own handler, so the map still redraws while Redraws
        // counts each request.
        D().OnLevelTilesChanged = [this, redraw] {
            ++Redraws;
            redraw();
        };
    }
    TTilePropertiesDialog& D() { return *W().TilePropertiesDialog; }
    // Tests number grid rows from 1, as Cell does (row 1 is "Solid tiles"), while the table counts
    // from 0. Column 1 is the first-tile column.
    void SelectRow(int row) { D().TilePropsGrid->setCurrentCell(row - 1, 1); }
    void ClickTile(int tile, Qt::MouseButton button = Qt::LeftButton) {
        // The sheet is 20 tiles wide with 16-pixel tiles, and the click lands 5 pixels inside the
        // tile: tile 45 is column 5, row 2, clicked at (85, 37).
        QTest::mouseClick(D().TilePropsImage, button, {}, QPoint(16 * (tile % 20) + 5, 16 * (tile / 20) + 5));
    }
    void ClickColor(int k, Qt::MouseButton button = Qt::LeftButton) {
        // The palette has 16 colours per row in 9-pixel cells: colour 37 is column 5, row 2,
        // clicked at (49, 22).
        QTest::mouseClick(D().PaletteImage, button, {}, QPoint(9 * (k % 16) + 4, 9 * (k / 16) + 4));
    }
    // Whether tile n of the sheet carries a red frame.
    bool Outlined(int n) {
        const QImage& img = D().TilePropsImage->Picture;
        const int x = 16 * (n % 20), y = 16 * (n / 20);
        // Checks the middle of all four edges of the tile for pure red. 8 is the tile's middle and
        // 15 its last pixel, so a frame on only some sides does not count.
        return img.pixel(x + 8, y) == qRgb(255, 0, 0) && img.pixel(x, y + 8) == qRgb(255, 0, 0) &&
               img.pixel(x + 15, y + 8) == qRgb(255, 0, 0) && img.pixel(x + 8, y + 15) == qRgb(255, 0, 0);
    }
    bool ColorOutlined(int k) {
        const QImage& img = D().PaletteImage->Picture;
        // Only the middle of the cell's left edge is checked.
        return img.pixel(9 * (k % 16), 9 * (k / 16) + 4) == qRgb(255, 0, 0);
    }
    int Redraws = 0;
};
}  // namespace

TEST_F(LevelProperties, TheWindowShowsTheLevelsRawValues) {
    EXPECT_TRUE(D().isVisible());
    EXPECT_FALSE(D().isModal());
    EXPECT_EQ(D().gbUsedSprites->title(), " Sprite properties ");
    EXPECT_EQ(D().btnClearMonster->text(), "Clear monster");
    // The level lists 30 sprites, and unnamed ones show an empty name after the dash.
    ASSERT_EQ(D().lstSpriteList->count(), 30);
    EXPECT_EQ(Entries(D().lstSpriteList).mid(0, 6),
              QStringList({"0 - START", "1 - SLIME", "2 - ", "3 - BAT", "4 - ", "5 - KEY"}));
    EXPECT_EQ(D().lstSpriteList->currentRow(), 0);
    EXPECT_EQ(D().ValueListEditor3->rowCount(), 102);
    EXPECT_EQ(D().ValueListEditor1->rowCount(), 13);
    EXPECT_EQ(D().ValueListEditor2->rowCount(), 570);
    EXPECT_EQ(D().ValueListEditor4->rowCount(), 28);   // 56 bytes of block data
    // The 13-row editor's keys step by 2, while the sprite-property editor's keys step by 1.
    EXPECT_EQ(Column(D().ValueListEditor1, 0, 3), QStringList({"0", "2", "4"}));
    EXPECT_EQ(Column(D().ValueListEditor3, 0, 3), QStringList({"0", "1", "2"}));
    // Block 0's header: X 1, Y 1, width 2, height 1, 4 bytes of tiles.
    EXPECT_EQ(Column(D().ValueListEditor4, 1, 5), QStringList({"1", "1", "2", "1", "4"}));
    // Selecting another sprite refills the property editor with that sprite's values.
    D().lstSpriteList->setCurrentRow(1);
    EXPECT_EQ(Column(D().ValueListEditor3, 1, 1), QStringList({"7"}));
    // An odd number of block data bytes lists the whole words.
    W().OpenLevel(OddLevel);
    EXPECT_EQ(D().ValueListEditor4->rowCount(), 18);
}

TEST_F(LevelProperties, ValueEditsStoreWithTheirWidths) {
    // A non-zero value makes the later "abc" edit, which stores 0, a visible change. The refresh
    // shows the value before editing.
    B().RawValuesB[100] = 8;
    W().RefreshLevelProperties();
    struct TCase {
        QTableWidget* Editor;
        int Row;
        const char* Text;
        const char* Shown;
    };
    D().lstSpriteList->setCurrentRow(4);
    // Sprite 4 is selected, so property rows address Sprites[4].Props. The numbers show the
    // widths: 70000 in a 16-bit value keeps 70000 - 65536 = 4464, 65535 fits, "abc" reads as 0,
    // 300 in a byte keeps 44, and -1 becomes 255.
    const TCase cases[] = {
        {D().ValueListEditor1, 12, "70000", "4464"},
        {D().ValueListEditor2, 569, "65535", "65535"},
        {D().ValueListEditor2, 100, "abc", "0"},
        {D().ValueListEditor3, 101, "300", "44"},
        {D().ValueListEditor3, 0, "-1", "255"},
    };
    for (const TCase& c : cases) {
        EditValue(c.Editor, c.Row, c.Text);
        EXPECT_EQ(c.Editor->item(c.Row, 1)->text(), c.Shown) << c.Text;
    }
    EXPECT_EQ(B().RawValuesA[12], 4464);
    EXPECT_EQ(B().RawValuesB[569], 65535);
    EXPECT_EQ(B().RawValuesB[100], 0);
    EXPECT_EQ(B().Sprites[4].Props[101], 44);
    EXPECT_EQ(B().Sprites[4].Props[0], 255);
    // Sprite 3 is untouched, so the edits went to the selected sprite only.
    EXPECT_EQ(B().Sprites[3].Props[101], 0);
}

TEST_F(LevelProperties, ASpritesFirstPropertyIsTheDefaultBehaviourOfNewObjects) {
    D().lstSpriteList->setCurrentRow(3);
    EditValue(D().ValueListEditor3, 0, "12");
    ShowPage(1);
    ClickEntry(W().Page<TObjectsPage>().lstObjectList, 20);
    // Picks the object-type entry whose data is 3, the sprite whose first property was just set to
    // 12.
    Choose(W().Page<TObjectsPage>().cbxObjectType, W().Page<TObjectsPage>().cbxObjectType->findData(3));
    EXPECT_EQ(B().Objects[20].Behavior, 12);
}

TEST_F(LevelProperties, BlockDataEditsIndexTheBlocksAnew) {
    ShowPage(4);
    // Block 1 begins at byte 18: its width is word 11.
    EditValue(D().ValueListEditor4, 11, "3");
    // Word 11 covers bytes 22 and 23, low byte first, so a width of 3 lands in byte 22.
    EXPECT_EQ(M().TransBlockData[22], 3);
    // The label reads block number, [width x height], then (X , Y).
    EXPECT_EQ(W().pnTansblock->lstTransblockList->item(1)->text(), "B 1  [3 x 2] (4 , 4)");
    EXPECT_EQ(W().Page<TLocksPage>().cbxLockTransblock->itemText(1), "B 1  [3 x 2] (4 , 4)");
    // A block that no longer fits the data is not listed, and nothing reads beyond the data.
    EditValue(D().ValueListEditor4, 2, "200");   // block 0's width
    EXPECT_EQ(M().TransBlockIndexed, 0);
    EXPECT_EQ(W().pnTansblock->lstTransblockList->count(), 0);
    // With no block left, the label falls back to its plain caption.
    EXPECT_EQ(W().pnTansblock->lbTransblockNumber->text(), "Transformation Block");
    EXPECT_TRUE(ViewShowsTheLevel(F));
}

TEST_F(LevelProperties, EscapeClosesTheWindow) {
    QTest::keyClick(&D(), Qt::Key_Escape);
    EXPECT_FALSE(D().isVisible());
}

TEST_F(LevelProperties, EditsReachTheArchiveAndTheExportedLevel) {
    EditValue(D().ValueListEditor1, 0, "513");
    D().lstSpriteList->setCurrentRow(29);
    EditValue(D().ValueListEditor3, 50, "77");
    EditValue(D().ValueListEditor4, 7, "4096");   // block 0's first tile
    TLevelData expected = Original();
    expected.Block->RawValuesA[0] = 513;
    expected.Block->Sprites[29].Props[50] = 77;
    // Word 7 holds bytes 14 and 15 low byte first, so 4096 is stored as 0 and 16.
    expected.TransData[14] = 0;
    expected.TransData[15] = 16;
    ExpectSavedAs(expected);
    // The exported level must carry the same block bytes as the saved archive.
    EXPECT_EQ(ExportedBlock(F.Game, PagesLevel), BlockBytes(*expected.Block));
}

TEST_F(TileProperties, TheGridShowsTheLevelsTileClasses) {
    EXPECT_EQ(D().windowTitle(), "Tile properties");
    EXPECT_EQ(D().size(), QSize(793, 442));
    // 36 rows: the tile classes, then "No animation" at row 21 and Animation 0 to 14 in rows 22 to
    // 36.
    EXPECT_EQ(D().TilePropsGrid->rowCount(), 36);
    EXPECT_EQ(D().Cell(1, 0), "Solid tiles");
    EXPECT_EQ(D().Cell(14, 0), "1000 Points item");
    EXPECT_EQ(D().Cell(21, 0), "No animation");
    EXPECT_EQ(D().Cell(22, 0), "Animation 0");
    EXPECT_EQ(D().Cell(36, 0), "Animation 14");
    EXPECT_EQ(D().TilePropsGrid->horizontalHeaderItem(1)->text(), "First tile");
    EXPECT_EQ(D().TilePropsGrid->horizontalHeaderItem(2)->text(), "Last tile");
    // A level whose SolidTileEnd is 0 shows -1 as its last solid tile and outlines nothing.
    EXPECT_EQ(D().Cell(1, 1), "0");
    EXPECT_EQ(D().Cell(1, 2), "-1");
    EXPECT_EQ(D().SelectedRow, 1);
    // Only the first 40 tiles are checked for outlines.
    for (int n = 0; n < 40; ++n) EXPECT_FALSE(Outlined(n)) << n;
    // The sheet shows the tiles 1:1.
    const QImage& sheet = F.Engine->Tileset.TileSheet;
    // Tile 7's centre pixel equals the tileset sheet's pixel at the same place.
    EXPECT_EQ(D().TilePropsImage->Picture.pixel(16 * 7 + 8, 8), sheet.pixel(16 * 7 + 8, 8));
}

TEST_F(TileProperties, ClicksOnTheSheetSetFirstAndLastTiles) {
    struct TCase {
        int Row;
        int Tile;
        Qt::MouseButton Button;
        int Column;
    };
    // A left click sets the first tile (column 1); right and middle clicks set the last tile
    // (column 2). Row 1's 45 % 40 is tile 5.
    const TCase cases[] = {
        {1, 45 % 40, Qt::RightButton, 2}, {3, 4, Qt::LeftButton, 1}, {3, 9, Qt::RightButton, 2},
        {10, 6, Qt::LeftButton, 1},       {10, 8, Qt::MiddleButton, 2}, {17, 11, Qt::LeftButton, 1},
        {17, 12, Qt::RightButton, 2},     {21, 13, Qt::RightButton, 2}, {36, 14, Qt::RightButton, 2},
        {2, 20, Qt::RightButton, 2},      {15, 2, Qt::LeftButton, 1},
    };
    for (const TCase& c : cases) {
        SelectRow(c.Row);
        ClickTile(c.Tile, c.Button);
        EXPECT_EQ(D().Cell(c.Row, c.Column), QString::number(c.Tile)) << c.Row;
    }
    // The solid class stores one past its last tile: last tile 5 gives an end of 6, which also
    // becomes row 2's first tile. Last platform tile 20 likewise gives an end of 21.
    EXPECT_EQ(B().SolidTileEnd, 6);
    EXPECT_EQ(D().Cell(2, 1), "6");   // the first platform tile follows
    EXPECT_EQ(B().PlatformTileEnd, 21);
    EXPECT_EQ(B().BoundaryTiles.First, 4);
    EXPECT_EQ(B().BoundaryTiles.Last, 9);
    EXPECT_EQ(B().ItemFirstTile[0], 6);
    EXPECT_EQ(B().ItemLastTile[0], 8);
    EXPECT_EQ(B().ItemAnims[1].FirstTile, 11);
    EXPECT_EQ(B().ItemAnims[1].LastTile, 12);
    EXPECT_EQ(B().NoAnimLastTile, 13);
    EXPECT_EQ(B().TileAnims[14].LastTile, 14);
    EXPECT_EQ(B().ItemAnimTiles.First, 2);
    // The selected row's tiles are outlined.
    SelectRow(3);
    // Reselecting row 3 outlines exactly its range, tiles 4 to 9.
    for (int n = 0; n < 40; ++n) EXPECT_EQ(Outlined(n), n >= 4 && n <= 9) << n;
    EXPECT_TRUE(D().Modified);
}

TEST_F(TileProperties, LeftClicksOnFixedFirstTilesChangeNothing) {
    const QByteArray before = BlockBytes(B());
    // Rows 1, 2 and 21 have fixed first tiles, so a left click must change no byte, set no
    // Modified flag and ask for no redraw.
    for (int row : {1, 2, 21}) {
        SelectRow(row);
        ClickTile(7);
    }
    EXPECT_EQ(BlockBytes(B()), before);
    EXPECT_FALSE(D().Modified);
    EXPECT_EQ(Redraws, 0);
}

TEST_F(TileProperties, AnItemTileKeepsItsLowBitsButShowsWhatWasClicked) {
    SelectRow(11);
    // Calls the handler directly with the top-left pixel of tile 300. The stored first tile keeps
    // the low byte, 300 - 256 = 44, while the grid shows 300.
    D().TilePropsImageMouseDown(Qt::LeftButton, 16 * (300 % 20), 16 * (300 / 20));
    EXPECT_EQ(B().ItemFirstTile[1], 44);
    EXPECT_EQ(D().Cell(11, 1), "300");
}

TEST_F(TileProperties, HurtingTilesMode) {
    // In this mode, a flag of 0 marks a hurting tile and draws it outlined.
    B().HurtFlags[3] = 0;
    B().HurtFlags[45] = 0;   // beyond the 40 decoded tiles
    D().cbHurtTilesMode->click();
    EXPECT_FALSE(D().TilePropsGrid->isEnabled());
    EXPECT_TRUE(Outlined(3));
    // Tile 45 has flag 0 but lies beyond the 40 decoded tiles, so it is not outlined.
    EXPECT_FALSE(Outlined(45));
    // A left click sets the flag to 0, and a right or middle click sets it to 1. The grid stays
    // disabled until the mode is switched off.
    ClickTile(7);
    EXPECT_EQ(B().HurtFlags[7], 0);
    EXPECT_TRUE(Outlined(7));
    ClickTile(3, Qt::RightButton);
    EXPECT_EQ(B().HurtFlags[3], 1);
    EXPECT_FALSE(Outlined(3));
    ClickTile(7, Qt::MiddleButton);
    EXPECT_EQ(B().HurtFlags[7], 1);
    D().cbHurtTilesMode->click();
    EXPECT_TRUE(D().TilePropsGrid->isEnabled());
}

TEST_F(TileProperties, PaletteAnimations) {
    EXPECT_EQ(D().lstPaletteAnims->count(), 0);
    const QByteArray before = BlockBytes(B());
    // With no palette animations, a palette click changes no byte.
    ClickColor(17);
    EXPECT_EQ(BlockBytes(B()), before);

    B().PaletteAnims[0] = {10, 12, 10, 0};
    B().PaletteAnims[1] = {40, 41, 40, 0};
    // Typing a count lists that many entries and selects the first. Entry 0's colours, 10 to 12,
    // are the only ones outlined.
    Type(D().sePaletteAnims, "2");
    EXPECT_EQ(B().PaletteAnimCount, 2);
    EXPECT_EQ(Entries(D().lstPaletteAnims), QStringList({"Entry 0: 10 -> 12", "Entry 1: 40 -> 41"}));
    EXPECT_EQ(D().lstPaletteAnims->currentRow(), 0);
    for (int k : {9, 10, 11, 12, 13}) EXPECT_EQ(ColorOutlined(k), k >= 10 && k <= 12) << k;
    // The palette is drawn from the archive's colours: colour 37 sits at column 5, row 2.
    EXPECT_EQ(D().PaletteImage->Picture.pixel(9 * 5 + 4, 9 * 2 + 4), F.Engine->Archive.Palette[37]);

    D().lstPaletteAnims->setCurrentRow(1);
    // A left click sets both the first colour and its copy, and a right click sets the last. The
    // middle click on 50 changes neither, unlike on the tile sheet. The list row stays selected.
    ClickColor(33);
    ClickColor(36, Qt::RightButton);
    ClickColor(50, Qt::MiddleButton);
    EXPECT_EQ(B().PaletteAnims[1].FirstColor, 33);
    EXPECT_EQ(B().PaletteAnims[1].FirstColorCopy, 33);
    EXPECT_EQ(B().PaletteAnims[1].LastColor, 36);
    EXPECT_EQ(D().lstPaletteAnims->item(1)->text(), "Entry 1: 33 -> 36");
    EXPECT_EQ(D().lstPaletteAnims->currentRow(), 1);
    // At most the five entries the level holds.
    Type(D().sePaletteAnims, "9");
    EXPECT_EQ(B().PaletteAnimCount, 5);
    Type(D().seUsedAnimations, "20");
    EXPECT_EQ(B().TileAnimCount, 15);
    Type(D().seUsedAnimations, "4");
    EXPECT_EQ(B().TileAnimCount, 4);

    // Only sheet clicks redraw the map when the window closes.
    D().close();
    EXPECT_EQ(Redraws, 0);
}

TEST_F(TileProperties, TheMapAndMinimapFollowASheetClick) {
    W().sbMarkTiles->click();
    SelectRow(1);
    // One sheet click asks for one redraw, after which the view and minimap match a fresh
    // rendering.
    ClickTile(3, Qt::RightButton);   // tiles 0 to 3 become solid
    EXPECT_EQ(Redraws, 1);
    EXPECT_TRUE(ViewShowsTheLevel(F));
    EXPECT_EQ(W().View().MiniMapBitmap, F.Engine->Renderer.RenderMiniMapPicture());
    // Escape from the grid closes the window, asks for one more redraw and clears Modified.
    QTest::keyClick(D().TilePropsGrid, Qt::Key_Escape);
    EXPECT_FALSE(D().isVisible());
    EXPECT_EQ(Redraws, 2);
    EXPECT_FALSE(D().Modified);
}

TEST_F(TileProperties, LoadingALevelFillsTheWindowAgain) {
    SelectRow(1);
    ClickTile(3, Qt::RightButton);
    // Opening a level refills the grid, shows the new level's solid range and clears Modified.
    W().OpenLevel(OddLevel);
    EXPECT_EQ(D().Cell(1, 2), "-1");
    EXPECT_FALSE(D().Modified);
}

TEST_F(TileProperties, EditsReachTheArchiveAndTheExportedLevel) {
    // Row 6's left and right clicks give ItemTiles {16, 19}. The click on tile 30 in hurting mode
    // sets its flag to 0.
    SelectRow(6);
    ClickTile(16);
    ClickTile(19, Qt::RightButton);
    D().cbHurtTilesMode->click();
    ClickTile(30);
    D().cbHurtTilesMode->click();
    Type(D().seUsedAnimations, "3");
    TLevelData expected = Original();
    expected.Block->ItemTiles = {16, 19};
    expected.Block->HurtFlags[30] = 0;
    expected.Block->TileAnimCount = 3;
    ExpectSavedAs(expected);
    EXPECT_EQ(ExportedBlock(F.Game, PagesLevel), BlockBytes(*expected.Block));
}

TEST(PropertyWindows, WithoutALevelTheyShowAndChangeNothing) {
    TEditorFixture f(PagesGame());
    f.W().Tileproperties1->trigger();
    f.W().Levelproperties1->trigger();
    TTilePropertiesDialog& d = *f.W().TilePropertiesDialog;
    const QByteArray before = BlockBytes(f.Map().Block);
    // Without a level, direct mouse-down calls and typed counts must leave every block byte as it
    // was, and the sprite list stays empty.
    d.TilePropsImageMouseDown(Qt::RightButton, 20, 20);
    d.PaletteImageMouseDown(Qt::LeftButton, 20, 20);
    Type(d.seUsedAnimations, "3");
    EXPECT_EQ(BlockBytes(f.Map().Block), before);
    EXPECT_EQ(f.W().LevelPropertiesDialog->lstSpriteList->count(), 0);
}
