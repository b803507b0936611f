// Keys typed on a real X keyboard (the server's US layout, through xdotool) into the editor on an
// X server: Qt then reports Shift's symbols ('#' for Shift+3) as a keyboard does, which the
// offscreen tests cannot show. Skipped when there is no X display or no xdotool.
#include "block_preset_dialog.h"
#include "editor_fixture.h"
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
    EXPECT_TRUE(Until([&] { return w.tbBrushWidth->value() == 3; }));
    EXPECT_EQ(w.tbBrushHeight->value(), 3);
    ASSERT_TRUE(Type(&w, {"shift+8"}));
    EXPECT_TRUE(Until([&] { return w.tbBrushWidth->value() == 8; }));

    // In pattern mode the ; key of the main window chooses preset 29, and so does the preset
    // window's, with and without Shift.
    w.rbPatternMode->click();
    ASSERT_TRUE(Type(&w, {"semicolon"}));
    EXPECT_TRUE(Until([&] { return w.PatternPresetIndex == 29; }));
    w.Settings.HidePresetWindow = false;
    for (const QStringList& keys : {QStringList{"slash"}, QStringList{"semicolon"}, QStringList{"period"},
                                    QStringList{"shift+comma"}}) {
        w.ShowPresetWindow();
        ASSERT_TRUE(Until([&] { return w.BlockPresetDialog->isVisible(); }));
        w.PatternPresetIndex = -1;
        ASSERT_TRUE(Type(w.BlockPresetDialog, keys));
        const int want = keys[0] == "slash" ? 39 : keys[0] == "semicolon" ? 29 : keys[0] == "period" ? 38 : 37;
        EXPECT_TRUE(Until([&] { return w.PatternPresetIndex == want; })) << keys[0].toStdString();
    }
}
