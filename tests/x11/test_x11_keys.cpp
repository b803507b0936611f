// Keys typed on a real X keyboard (through xdotool, with the server's layout set by setxkbmap)
// into the editor on an X server: Qt then reports Shift's symbols ('#' for Shift+3) and the
// layout's characters as a keyboard does, which the offscreen tests cannot show. Skipped when
// there is no X display or no xdotool.
#include "block_preset_dialog.h"
#include "editor_fixture.h"
#include "page_objects.h"
#include "spin_edit.h"
#include <QElapsedTimer>
#include <QProcess>
#include <QSlider>
#include <QStandardPaths>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

TGameDescription KeyGame() {
    TGameDescription g;
    g.Tilesets.push_back(TGameTileset::Plain("Rock", 40));
    g.AddLevel("Field", 0, 60, 40).Level.FillBackground(0, 0, 60, 40, 1);
    return g;
}

QByteArray Presets() {
    QByteArray d = "[Patterns_Background]\r\n";
    for (int n = 0; n < 40; ++n) d += QByteArray::number(n + 1) + "=1.1." + QByteArray::number(n % 30) + "\r\n";
    return d;
}

bool Xdotool(const QStringList& args) { return QProcess::execute("xdotool", args) == 0; }

// Focuses `w` on the X server and types `keys` (xdotool key names).
bool Type(QWidget* w, const QStringList& keys) {
    QApplication::processEvents();
    if (!Xdotool({"windowfocus", "--sync", QString::number(w->winId())})) return false;
    QApplication::processEvents();
    return Xdotool(QStringList{"key", "--delay", "30"} + keys);
}

// Types `text` as a user would on the present layout (xdotool adds Shift where it needs it).
bool TypeText(QWidget* w, const QString& text) {
    QApplication::processEvents();
    if (!Xdotool({"windowfocus", "--sync", QString::number(w->winId())})) return false;
    QApplication::processEvents();
    return Xdotool({"type", "--delay", "30", text});
}

// Sets the X keyboard layout and lets the editor hear of it.
bool Layout(const QString& name) {
    if (QProcess::execute("setxkbmap", {name}) != 0) return false;
    QTest::qWait(200);
    return true;
}

// Lets events arrive for a moment (for checks that something did not happen).
void Settle() { QTest::qWait(300); }

// Lets the keys arrive until `done` holds (or two seconds have passed).
bool Until(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace

TEST(X11Keys, ShiftDigitsAndThePunctuationKeysAreTheKeysOfTheTable) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X display";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "no xdotool";
    TEditorFixture f(KeyGame(), {}, {}, {{"tilesets/Rock.ini", Presets()}});
    TMainWindow& w = f.W();
    w.OpenLevel(0);

    // Shift+3: brush 3 x 3 (the key arrives as '#').
    ASSERT_TRUE(Type(&w, {"shift+3"}));
    EXPECT_TRUE(Until([&] { return w.Tiles().tbBrushWidth->value() == 3; }));
    EXPECT_EQ(w.Tiles().tbBrushHeight->value(), 3);
    ASSERT_TRUE(Type(&w, {"shift+8"}));
    EXPECT_TRUE(Until([&] { return w.Tiles().tbBrushWidth->value() == 8; }));

    // In pattern mode the ; key of the main window chooses preset 29, and so does the preset
    // window's, with and without Shift.
    w.Tiles().rbPatternMode->click();
    ASSERT_TRUE(Type(&w, {"semicolon"}));
    EXPECT_TRUE(Until([&] { return w.Tiles().PatternPresetIndex == 29; }));
    w.Settings.HidePresetWindow = false;
    for (const QStringList& keys : {QStringList{"slash"}, QStringList{"semicolon"}, QStringList{"period"},
                                    QStringList{"shift+comma"}}) {
        w.ShowPresetWindow();
        ASSERT_TRUE(Until([&] { return w.BlockPresetDialog->isVisible(); }));
        w.Tiles().PatternPresetIndex = -1;
        ASSERT_TRUE(Type(w.BlockPresetDialog, keys));
        const int want = keys[0] == "slash" ? 39 : keys[0] == "semicolon" ? 29 : keys[0] == "period" ? 38 : 37;
        EXPECT_TRUE(Until([&] { return w.Tiles().PatternPresetIndex == want; })) << keys[0].toStdString();
    }
}

// On French AZERTY the digits are Shift and a key of the digit row: typed into a number field
// they are stored, and do not set the brush; Ctrl+A there selects the text and leaves "Tran"
// alone. With the focus elsewhere, Shift and the key of 5 sets the brush on every layout, and
// in pattern mode the key of 1 (which types "&" on AZERTY) chooses preset 0.
TEST(X11Keys, DigitsReachANumberFieldOnEveryLayout) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X display";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "no xdotool";
    if (QStandardPaths::findExecutable("setxkbmap").isEmpty()) GTEST_SKIP() << "no setxkbmap";
    TEditorFixture f(KeyGame(), {}, {}, {{"tilesets/Rock.ini", Presets()}});
    TMainWindow& w = f.W();
    w.OpenLevel(0);
    struct TCase {
        const char* Layout;
        const char* Digits;
        int Value;
        const char* FiveKey;   // the key that types 5 with Shift
    };
    for (const TCase& c : {TCase{"fr", "57", 57, "parenleft"}, TCase{"de", "68", 68, "5"}, TCase{"us", "42", 42, "5"}}) {
        SCOPED_TRACE(c.Layout);
        ASSERT_TRUE(Layout(c.Layout));
        w.SetActivePage(TPage::Objects);
        TSpinEdit* field = w.Page<TObjectsPage>().seObjectVar[3];   // "Property 4" of slot 0
        field->setFocus();
        field->selectAll();
        ASSERT_TRUE(TypeText(&w, c.Digits));
        EXPECT_TRUE(Until([&] { return w.Map.Block.Objects[0].Var4 == c.Value; })) << w.Map.Block.Objects[0].Var4;
        EXPECT_EQ(field->text(), QString(c.Digits));
        EXPECT_EQ(w.Tiles().tbBrushWidth->value(), 1);

        const bool transparent = w.sbTransparentDraw->isChecked();
        ASSERT_TRUE(Type(&w, {"ctrl+a"}));
        Settle();
        EXPECT_EQ(w.sbTransparentDraw->isChecked(), transparent);

        w.Page<TObjectsPage>().lstObjectList->setFocus();
        ASSERT_TRUE(Type(&w, {QString("shift+") + c.FiveKey}));
        EXPECT_TRUE(Until([&] { return w.Tiles().tbBrushWidth->value() == 5; }));
        w.Tiles().tbBrushWidth->setValue(1);
        w.Tiles().tbBrushHeight->setValue(1);
    }

    ASSERT_TRUE(Layout("fr"));
    w.SetActivePage(TPage::Tiles);
    w.Tiles().rbPatternMode->click();
    w.Tiles().PatternPresetIndex = 9;
    ASSERT_TRUE(Type(&w, {"ampersand"}));
    EXPECT_TRUE(Until([&] { return w.Tiles().PatternPresetIndex == 0; })) << w.Tiles().PatternPresetIndex;
    ASSERT_TRUE(Layout("us"));
}
