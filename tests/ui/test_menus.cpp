// The menus by keyboard and the key table: the window's menus are the menu table's (captions,
// mnemonics, shortcuts, order); Alt+letter and F10 open them and the arrows move through them
// without touching the map; the key table names exactly the keys the key handler uses.
#include "block_preset_dialog.h"
#include "editor_fixture.h"
#include "input_helpers.h"
#include "key_table.h"
#include "menu_table.h"
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <gtest/gtest.h>

namespace {

TGameDescription WideGame() {
    TGameDescription g;
    g.Tilesets.push_back(TGameTileset::Plain("Rock", 40, {30, 31}));
    TLevelData& l = g.AddLevel("Wide", 0, 120, 80).Level;
    l.FillBackground(0, 0, 120, 80, 1);
    return g;
}

QString Describe(QKeyCombination c) { return QKeySequence(c).toString(); }

}  // namespace

class Menus : public ::testing::Test, public TInputHelpers {
protected:
    Menus() : F(WideGame()) {
        Window = &F.W();
        W().OpenLevel(0);
        QApplication::processEvents();
    }
    ~Menus() override {
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
    QMenu* MenuNamed(const char* name) { return W().menuBar()->findChild<QMenu*>(name); }
    TEditorFixture F;
};

TEST_F(Menus, TheMenusAreTheTablesInOrderWithTheirShortcuts) {
    const QList<QAction*> bar = W().menuBar()->actions();
    ASSERT_EQ(bar.size(), qsizetype(MenuTitles().size()));
    for (size_t m = 0; m < MenuTitles().size(); ++m) {
        const TMenuTitle& t = MenuTitles()[m];
        SCOPED_TRACE(t.Name);
        QMenu* menu = bar[qsizetype(m)]->menu();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->objectName(), t.Name);
        EXPECT_EQ(menu->title(), t.Caption);
        QStringList shown, expected;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) {
                shown << "-";
                continue;
            }
            const QString name = a->menu() ? a->menu()->objectName() : a->objectName();
            shown << name + " " + a->text() + " " + QKeySequence::listToString(a->shortcuts());
        }
        for (const TMenuEntry& e : MenuEntries()) {
            if (QLatin1String(e.Menu) != QLatin1String(t.Name)) continue;
            if (QLatin1String(e.Name) == QLatin1String("-")) {
                expected << "-";
                continue;
            }
            // The scale line shows the scale; Undo and Redo name no step with the option off.
            const QString caption = *e.Caption ? QString(e.Caption) : W().Viewscale1->text();
            expected << QString(e.Name) + " " + caption + " " + QString(e.Shortcuts);
        }
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(Menus, MnemonicsAreUniquePerMenuAndTheBarsAltKeysAreNoKeysOfTheKeyTable) {
    QSet<QChar> barLetters;
    for (const TMenuTitle& t : MenuTitles()) {
        const QChar m = MnemonicOf(t.Caption);
        ASSERT_FALSE(m.isNull()) << t.Caption;
        EXPECT_FALSE(barLetters.contains(m)) << t.Caption;
        barLetters.insert(m);
        QSet<QChar> letters;
        for (const TMenuEntry& e : MenuEntries()) {
            if (QLatin1String(e.Menu) != QLatin1String(t.Name) || !*e.Caption) continue;
            const QChar l = MnemonicOf(e.Caption);
            EXPECT_FALSE(l.isNull()) << e.Caption;
            EXPECT_FALSE(letters.contains(l)) << e.Caption;
            letters.insert(l);
        }
    }
    // No letter with Alt edits the level: the letters with Alt are the menu bar's.
    for (const TKeyRow& row : KeyTable())
        for (QKeyCombination c : row.Combinations)
            EXPECT_FALSE((c.keyboardModifiers() & Qt::AltModifier) && c.key() >= Qt::Key_A && c.key() <= Qt::Key_Z)
                << row.Keys;
    // A caption that changes keeps its letter; a '&' of its own stays a character.
    EXPECT_EQ(WithMnemonic("Undo painting", "Undo1"), "&Undo painting");
    EXPECT_EQ(WithMnemonic("Redo Door 3 & 4", "Redo1"), "&Redo Door 3 && 4");
    EXPECT_EQ(PlainCaption("Save map &as..."), "Save map as...");
}

TEST_F(Menus, AltLetterAndF10OpenMenusAndTheArrowsMoveThroughThemNotTheMap) {
    W().activateWindow();
    QApplication::processEvents();
    const uint16_t scrollX = W().View().ScrollX;

    Key(Qt::Key_F, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), MenuNamed("File1"));
    // Right and Left inside a menu go to the next menu and back; the map stays where it was.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Right);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), MenuNamed("Edit1"));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Left);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), MenuNamed("File1"));
    EXPECT_EQ(W().View().ScrollX, scrollX);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QApplication::processEvents();

    Key(Qt::Key_F10);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), MenuNamed("File1"));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QApplication::processEvents();

    // Alt+S (Test) in pattern mode opens the menu and chooses no preset.
    W().Tiles().SetModeButton(W().Tiles().rbPatternMode, true);
    const int preset = W().Tiles().PatternPresetIndex;
    Key(Qt::Key_S, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), MenuNamed("Test1"));
    EXPECT_EQ(W().Tiles().PatternPresetIndex, preset);
}

// Every key of the universe below, in every state a key can depend on: a key the handler uses
// in some state is in the key table, and every key of the table is used in some state.
TEST_F(Menus, TheKeyTableNamesExactlyTheKeysTheHandlerUses) {
    std::vector<QKeyCombination> universe;
    std::vector<int> keys;
    for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k) keys.push_back(k);
    for (int k = Qt::Key_0; k <= Qt::Key_9; ++k) keys.push_back(k);
    for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k) keys.push_back(k);
    for (int k : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Space, Qt::Key_Tab,
                  Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Return,
                  Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Insert, Qt::Key_Semicolon, Qt::Key_Comma,
                  Qt::Key_Period, Qt::Key_Slash, Qt::Key_Minus, Qt::Key_Equal, Qt::Key_BracketLeft,
                  Qt::Key_Apostrophe, Qt::Key_Plus})
        keys.push_back(k);
    for (int k : keys)
        for (Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                        Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::AltModifier)})
            universe.emplace_back(m, Qt::Key(k));
    for (int k = Qt::Key_0; k <= Qt::Key_9; ++k) universe.emplace_back(Qt::KeypadModifier, Qt::Key(k));
    universe.emplace_back(Qt::KeypadModifier, Qt::Key_Plus);
    universe.emplace_back(Qt::KeypadModifier, Qt::Key_Minus);

    TTilesPage& tiles = W().Tiles();
    struct TState {
        TPage Page;
        QAbstractButton* Mode;
        bool Predefined;
        bool SaveShown;   // "Save pattern as preset" shown (a pattern of the user's own)
    };
    const TState states[] = {
        {TPage::Tiles, tiles.rbTileMode, false, false},    {TPage::Tiles, tiles.rbTileMode, true, false},
        {TPage::Tiles, tiles.rbPatternMode, false, false}, {TPage::Tiles, tiles.rbPatternMode, false, true},
        {TPage::Tiles, tiles.rbBlockMode, false, false},   {TPage::Objects, tiles.rbTileMode, false, false},
        {TPage::Doors, tiles.rbPatternMode, false, false},
    };
    QSet<int> used;
    for (const TState& s : states) {
        for (QKeyCombination c : universe) {
            W().SetActivePage(s.Page);
            tiles.SetModeButton(s.Mode, true);
            W().Usepredefinedtiles1->setChecked(s.Predefined);
            if (s.SaveShown) tiles.btnSavePreset->setVisible(true);
            int key = c.key();
            const bool u = key == Qt::Key_Tab ? W().CMDialogKey(key) : W().FormKeyDown(key, c.keyboardModifiers());
            if (u) used.insert(c.toCombined());
            if (W().BlockPresetDialog && W().BlockPresetDialog->isVisible()) W().BlockPresetDialog->hide();
        }
    }
    QSet<int> named;
    for (const TKeyRow& row : KeyTable())
        if (row.ByHandler)
            for (QKeyCombination c : row.Combinations) named.insert(c.toCombined());
    for (int c : used)
        EXPECT_TRUE(named.contains(c)) << "used but not in the key table: "
                                       << Describe(QKeyCombination::fromCombined(c)).toStdString();
    for (int c : named)
        EXPECT_TRUE(used.contains(c)) << "in the key table but never used: "
                                      << Describe(QKeyCombination::fromCombined(c)).toStdString();
}
