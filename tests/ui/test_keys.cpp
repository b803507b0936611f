// The main window's keys: the menu shortcuts, Tab, and every row of the key handler's table, with
// the keys reaching the window through a focused control as they do on a keyboard.
#include "block_preset_dialog.h"
#include "editor_fixture.h"
#include "input_helpers.h"
#include "key_filter.h"
#include "level_props_dialog.h"
#include "spin_edit.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TGameDescription KeyGame() {
    TGameDescription g;
    g.Tilesets.push_back(TGameTileset::Plain("Rock", 40, {30, 31}));
    TLevelData& l = g.AddLevel("Wide", 0, 80, 60).Level;
    l.FillBackground(0, 0, 80, 60, 1);
    return g;
}

// Pattern presets 1 x 1 of tile 1 + n, block presets 1 x 1 of tile 10 + n, 40 of each; the
// predefined background tiles 100 + i (the tile picker is not consulted by these tests).
QByteArray Definition() {
    QByteArray d = "[Tiles]\r\nBackground=";
    for (int i = 0; i < 64; ++i) d += (i ? "." : "") + QByteArray::number(100 + i);
    d += "\r\n[Patterns_Background]\r\n";
    for (int n = 0; n < 40; ++n) d += QByteArray::number(n + 1) + "=1.1." + QByteArray::number(1 + n % 30) + "\r\n";
    d += "[Blocks_Background]\r\n";
    for (int n = 0; n < 40; ++n) d += QByteArray::number(n + 1) + "=2.1." + QByteArray::number(n % 30) + ".5\r\n";
    return d;
}

}  // namespace

class Keys : public ::testing::Test, public TInputHelpers {
protected:
    Keys() : F(KeyGame(), {}, {}, {{"tilesets/Rock.ini", Definition()}}) {
        Window = &F.W();
        W().OpenLevel(0);
        QApplication::processEvents();
    }
    TEditorFixture F;
};

TEST_F(Keys, SpaceOpensThePresetWindowInTheModeItAsksFor) {
    struct TCase {
        QAbstractButton* Start;
        Qt::KeyboardModifiers Mods;
        QAbstractButton* End;
    };
    const TCase cases[] = {
        {W().Tiles().rbTileMode, Qt::NoModifier, W().Tiles().rbBlockMode},
        {W().Tiles().rbPatternMode, Qt::NoModifier, W().Tiles().rbPatternMode},
        {W().Tiles().rbTileMode, Qt::ShiftModifier, W().Tiles().rbPatternMode},
        {W().Tiles().rbBlockMode, Qt::ShiftModifier, W().Tiles().rbPatternMode},
        {W().Tiles().rbPatternMode, Qt::ControlModifier, W().Tiles().rbBlockMode},
        {W().Tiles().rbTileMode, Qt::ShiftModifier | Qt::ControlModifier, W().Tiles().rbBlockMode},
    };
    for (const TCase& c : cases) {
        W().BlockPresetDialog->hide();
        c.Start->click();
        Key(Qt::Key_Space, c.Mods);
        EXPECT_TRUE(c.End->isChecked()) << c.End->text().toStdString();
        EXPECT_TRUE(W().BlockPresetDialog->isVisible());
        EXPECT_EQ(W().BlockPresetDialog->windowTitle(),
                  c.End == W().Tiles().rbPatternMode ? "Preset selection - Patterns_Background"
                                             : "Preset selection - Blocks_Background");
    }
}

TEST_F(Keys, ArrowsScrollTheMapOnTheTilesPageAndActAsTheKeypadWithShift) {
    W().View().MapScrollH->setValue(5);
    W().View().MapScrollV->setValue(5);
    Key(Qt::Key_Right);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(W().View().ScrollX, 6);
    EXPECT_EQ(W().View().ScrollY, 7);
    Key(Qt::Key_Left);
    Key(Qt::Key_Up);
    EXPECT_EQ(W().View().ScrollX, 5);
    EXPECT_EQ(W().View().ScrollY, 6);

    // Shift+Right in pattern mode rolls the pattern right and toggles nothing.
    W().Tiles().rbPatternMode->click();
    TPattern p = {};
    p.Width = 3;
    p.Height = 1;
    p.Tiles[0][0] = 1;
    p.Tiles[1][0] = 2;
    p.Tiles[2][0] = 3;
    W().Map.SetPattern(p);
    const bool allLayers = W().Tiles().cbAllLayers->isChecked();
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(W().Map.Pattern.Tiles[0][0], 3);
    EXPECT_EQ(W().Map.Pattern.Tiles[1][0], 1);
    EXPECT_EQ(W().Tiles().PatternPresetIndex, -1);
    EXPECT_EQ(W().Tiles().StoredPattern.Tiles[0][0], 3);
    EXPECT_EQ(W().Tiles().cbAllLayers->isChecked(), allLayers);
    EXPECT_EQ(W().View().ScrollX, 5);
}

TEST_F(Keys, TheKeypadMovesTheSelectedTileAndWrapsAround) {
    struct TCase {
        bool Predefined;
        int From, Key, To;
    };
    const TCase cases[] = {
        {false, 255, Qt::Key_6, 0}, {false, 3, Qt::Key_8, 243}, {false, 20, Qt::Key_2, 36},
        {false, 0, Qt::Key_4, 255}, {true, 60, Qt::Key_2, 4},   {true, -1, Qt::Key_6, 0},
        {true, 0, Qt::Key_8, 56},   {true, 63, Qt::Key_6, 0},
    };
    for (const TCase& c : cases) {
        W().Usepredefinedtiles1->setChecked(c.Predefined);
        W().Usepredefinedtiles1Click();
        if (c.Predefined)
            W().Tiles().PredefinedTileIndex = c.From;
        else
            W().Tiles().SelectedTile = uint16_t(c.From);
        Key(c.Key, Qt::KeypadModifier);
        if (c.Predefined) {
            EXPECT_EQ(W().Tiles().PredefinedTileIndex, c.To) << c.From;
            EXPECT_EQ(W().Tiles().SelectedTile, 100 + c.To);
        } else {
            EXPECT_EQ(W().Tiles().SelectedTile, c.To) << c.From;
        }
    }
}

TEST_F(Keys, PresetKeysChooseThePresetOfTheirPlaceOnTheKeyboard) {
    W().Tiles().rbPatternMode->click();
    struct TCase {
        int Key;
        Qt::KeyboardModifiers Mods;
        int Index;
    };
    const TCase cases[] = {{Qt::Key_9, {}, 8},          {Qt::Key_0, {}, 9},          {Qt::Key_Q, {}, 10},
                           {Qt::Key_L, {}, 28},         {Qt::Key_Semicolon, {}, 29}, {Qt::Key_Comma, {}, 37},
                           {Qt::Key_Period, {}, 38},    {Qt::Key_Slash, {}, 39},     {Qt::Key_1, {}, 0}};
    for (const TCase& c : cases) {
        Key(c.Key, c.Mods);
        EXPECT_EQ(W().Tiles().PatternPresetIndex, c.Index) << c.Key;
        EXPECT_EQ(W().Map.Pattern.Tiles[0][0], 1 + c.Index % 30) << c.Key;
    }
    W().Tiles().rbBlockMode->click();
    Key(Qt::Key_W);
    EXPECT_EQ(W().Tiles().BlockPresetIndex, 11);
    EXPECT_EQ(W().Tiles().CurrentBlock->Width, 2);
    EXPECT_EQ(CellBackground(W().Tiles().CurrentBlock->Cells[0]), 11);
    // In tile mode the letters do not choose presets.
    W().Tiles().rbTileMode->click();
    Key(Qt::Key_E);
    EXPECT_EQ(W().Tiles().BlockPresetIndex, 11);
}

TEST_F(Keys, ShiftAndCtrlRowsActOnEveryPage) {
    for (int page : {0, 1, 5}) {
        W().SetActivePage(TPage(page));
        Key(Qt::Key_3, Qt::ShiftModifier);
        EXPECT_EQ(W().Tiles().tbBrushWidth->value(), 3);
        EXPECT_EQ(W().Tiles().tbBrushHeight->value(), 3);
        EXPECT_EQ(W().Tiles().lbBrushWidthVal->text(), "3");
        // The shifted symbol that a keyboard reports for Shift+7 counts as the 7 key.
        Key(Qt::Key_Ampersand, Qt::ShiftModifier);
        EXPECT_EQ(W().Tiles().tbBrushHeight->value(), 7);
        Key(Qt::Key_9, Qt::ShiftModifier);
        EXPECT_EQ(W().Tiles().tbBrushHeight->value(), 7);

        const bool all = W().Tiles().cbAllLayers->isChecked();
        Key(Qt::Key_A, Qt::ShiftModifier);
        EXPECT_NE(W().Tiles().cbAllLayers->isChecked(), all);
        Key(Qt::Key_C, Qt::ShiftModifier);
        EXPECT_TRUE(W().Tiles().rbBlockMode->isChecked());
        Key(Qt::Key_D, Qt::ShiftModifier);
        EXPECT_TRUE(W().Tiles().rbPatternMode->isChecked());
        Key(Qt::Key_E, Qt::ShiftModifier);
        EXPECT_TRUE(W().Tiles().rbTileMode->isChecked());
        EXPECT_EQ(W().EditorPages->currentIndex(), page);

        struct TToggle {
            int Key;
            QToolButton* Button;
        };
        for (const TToggle& t : {TToggle{Qt::Key_A, W().sbTransparentDraw}, TToggle{Qt::Key_B, W().sbBackgroundLayer},
                                 TToggle{Qt::Key_F, W().sbForegroundLayer}, TToggle{Qt::Key_G, W().sbShowGrid},
                                 TToggle{Qt::Key_J, W().sbShowObjects}, TToggle{Qt::Key_M, W().sbMarkTiles}}) {
            const bool down = t.Button->isChecked();
            Key(t.Key, Qt::ControlModifier);
            EXPECT_NE(t.Button->isChecked(), down) << t.Key;
        }
        // Ctrl+H and "Mark" have no key.
        const bool markers = W().sbShowMarkers->isChecked();
        Key(Qt::Key_H, Qt::ControlModifier);
        EXPECT_EQ(W().sbShowMarkers->isChecked(), markers);
    }
}

TEST_F(Keys, ShiftSSavesThePatternOnlyWhenTheButtonIsShown) {
    W().Tiles().rbPatternMode->click();
    const int before = W().Tileset.PresetCounts[0][0];
    Key(Qt::Key_S, Qt::ShiftModifier);
    EXPECT_EQ(W().Tileset.PresetCounts[0][0], before);
    // Forty presets already: taking a pattern from the map and saving it says so.
    Drag({{1, 1}, {2, 2}}, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_FALSE(W().Tiles().btnSavePreset->isHidden());
    Key(Qt::Key_S, Qt::ShiftModifier);
    ASSERT_EQ(F.Prompts.Boxes.size(), 1u);
    EXPECT_EQ(F.Prompts.Boxes[0].Title, "Error");
    EXPECT_EQ(F.Prompts.Boxes[0].Text, "Maximum number of presets was reached.");
    EXPECT_EQ(F.Prompts.Boxes[0].Icon, TPromptIcon::Error);
    EXPECT_EQ(W().Tiles().PatternPresetIndex, -1);
    EXPECT_EQ(W().Map.Pattern.Width, 2);

    // With room, the pattern becomes the last preset and is chosen.
    W().Tileset.DeletePreset(0, 0, 5);
    Key(Qt::Key_S, Qt::ShiftModifier);
    EXPECT_EQ(W().Tileset.PresetCounts[0][0], 40);
    EXPECT_EQ(W().Tiles().PatternPresetIndex, 39);
    EXPECT_TRUE(W().Tiles().btnSavePreset->isHidden());
    EXPECT_EQ(W().Tileset.Presets[0][0][39].Width, 2);
}

TEST_F(Keys, FunctionKeysAndTabSwitchPages) {
    Key(Qt::Key_F3);
    EXPECT_EQ(W().EditorPages->currentIndex(), 2);
    Key(Qt::Key_F4);   // the menu's "Level properties..." comes first
    EXPECT_EQ(W().EditorPages->currentIndex(), 2);
    EXPECT_TRUE(W().LevelPropertiesDialog->isVisible());
    W().LevelPropertiesDialog->hide();
    Key(Qt::Key_F2);
    EXPECT_EQ(W().EditorPages->currentIndex(), 1);
    Key(Qt::Key_Tab);
    EXPECT_EQ(W().EditorPages->currentIndex(), 0);
    Key(Qt::Key_Tab);
    EXPECT_EQ(W().EditorPages->currentIndex(), 1);
    // On the Doors page Tab does nothing, and the focus stays where it was.
    Key(Qt::Key_F3);
    QWidget* focus = QApplication::focusWidget();
    Key(Qt::Key_Tab);
    EXPECT_EQ(W().EditorPages->currentIndex(), 2);
    EXPECT_EQ(QApplication::focusWidget(), focus);
    // The preset window passes F1 to F4 on: there F4 shows the Switches page.
    W().ShowPresetWindow();
    QTest::keyClick(W().BlockPresetDialog, Qt::Key_F4);
    EXPECT_EQ(W().EditorPages->currentIndex(), 3);
    QTest::keyClick(W().BlockPresetDialog, Qt::Key_F1);
    EXPECT_EQ(W().EditorPages->currentIndex(), 0);
}

TEST_F(Keys, TheMenuComesBeforeAFocusedSpinEdit) {
    W().SetActivePage(TPage::Objects);
    W().Page<TObjectsPage>().seObjectAlignToFloor->setFocus();
    W().Map.FillArea(0, 0, 1, 1, 5);
    ASSERT_TRUE(W().Undo1->isEnabled());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(CellBackground(W().Map.Cell(0, 0)), 1);
    // Digits still reach the spin edit on a page other than the Tiles page.
    W().Page<TObjectsPage>().seObjectAlignToFloor->clear();
    Key(Qt::Key_7);
    EXPECT_EQ(W().Page<TObjectsPage>().seObjectAlignToFloor->text(), "7");
}

// A focused number field keeps the characters it accepts, however the layout types them (on
// French AZERTY a digit is Shift and the key), and its select-all key; what it refuses is the
// window's key as on any page.
TEST_F(Keys, AFocusedNumberFieldKeepsWhatItAccepts) {
    W().SetActivePage(TPage::Objects);
    TSpinEdit* field = W().Page<TObjectsPage>().seObjectVar[3];   // "Property 4" of slot 0
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    field->selectAll();
    Key(Qt::Key_5, Qt::ShiftModifier);   // what AZERTY sends for 5 and 7
    Key(Qt::Key_7, Qt::ShiftModifier);
    EXPECT_EQ(field->text(), "57");
    EXPECT_EQ(W().Map.Block.Objects[0].Var4, 57);
    EXPECT_EQ(W().Tiles().tbBrushWidth->value(), 1);

    // Ctrl+A selects the field's text and leaves "Tran" as it is.
    const bool transparent = W().sbTransparentDraw->isChecked();
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(W().sbTransparentDraw->isChecked(), transparent);
    EXPECT_EQ(field->findChild<QLineEdit*>()->selectedText(), "57");

    // Shift+3 of a US keyboard types "#", which the field refuses: the brush takes it.
    Key(Qt::Key_NumberSign, Qt::ShiftModifier);
    EXPECT_EQ(W().Tiles().tbBrushWidth->value(), 3);
    EXPECT_EQ(field->text(), "57");
    const bool all = W().Tiles().cbAllLayers->isChecked();
    Key(Qt::Key_A, Qt::ShiftModifier);
    EXPECT_NE(W().Tiles().cbAllLayers->isChecked(), all);

    // Where the focus is not in a field, Shift and a digit set the brush on every layout.
    W().Page<TObjectsPage>().lstObjectList->setFocus();
    Key(Qt::Key_5, Qt::ShiftModifier);
    EXPECT_EQ(W().Tiles().tbBrushWidth->value(), 5);
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_NE(W().sbTransparentDraw->isChecked(), transparent);
    EXPECT_EQ(W().Map.Block.Objects[0].Var4, 57);
}

TEST(KeyCodes, ShiftedSymbolsCountAsTheirKeysAndPresetCharacters) {
    struct TCase {
        int Reported;
        Qt::KeyboardModifiers Mods;
        int Key;
        char Preset;
    };
    const TCase cases[] = {
        {Qt::Key_NumberSign, Qt::ShiftModifier, Qt::Key_3, '3'},
        {Qt::Key_Exclam, Qt::ShiftModifier, Qt::Key_1, '1'},
        {Qt::Key_ParenRight, Qt::ShiftModifier, Qt::Key_0, '0'},
        {Qt::Key_Colon, Qt::ShiftModifier, Qt::Key_Semicolon, ':'},
        {Qt::Key_Less, Qt::ShiftModifier, Qt::Key_Comma, '<'},
        {Qt::Key_Greater, Qt::ShiftModifier, Qt::Key_Period, '>'},
        {Qt::Key_Question, Qt::ShiftModifier, Qt::Key_Slash, '?'},
        {Qt::Key_Semicolon, Qt::NoModifier, Qt::Key_Semicolon, ':'},
        {Qt::Key_2, Qt::KeypadModifier, Qt::Key_2, '2'},
        {Qt::Key_Backtab, Qt::ShiftModifier, Qt::Key_Tab, 0},
        {Qt::Key_F1, Qt::NoModifier, Qt::Key_F1, 0},
    };
    for (const TCase& c : cases) {
        const QKeyEvent e(QEvent::KeyPress, c.Reported, c.Mods);
        EXPECT_EQ(PhysicalKey(e), c.Key) << c.Reported;
        EXPECT_EQ(PresetKeyCharacter(PhysicalKey(e)), c.Preset) << c.Reported;
    }
}
