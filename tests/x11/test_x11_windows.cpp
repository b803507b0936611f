// The editor's windows under a real window manager (openbox on the test's X server): which window
// has the keyboard after a gesture. Skipped when there is no X display, no xdotool or no openbox.
#include "block_preset_dialog.h"
#include "editor_fixture.h"
#include <QElapsedTimer>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

TGameDescription PresetGame() {
    TGameDescription g;
    g.Tilesets.push_back(TGameTileset::Plain("Rock", 40));
    g.AddLevel("Field", 0, 60, 40).Level.FillBackground(0, 0, 60, 40, 1);
    return g;
}

QByteArray BlockPresets() {
    QByteArray d = "[Blocks_Background]\r\n";
    for (int n = 0; n < 10; ++n) d += QByteArray::number(n + 1) + "=1.1." + QByteArray::number(n + 2) + "\r\n";
    return d;
}

bool Until(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A window manager on the test's display for as long as the object lives.
class TWindowManager {
public:
    TWindowManager() {
        Process.start("openbox", {"--sm-disable"});
        Started = Process.waitForStarted(3000);
        // openbox names itself on the root window once it manages the screen.
        Until([] { return QProcess::execute("sh", {"-c", "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window"}) == 0; });
    }
    ~TWindowManager() {
        Process.terminate();
        Process.waitForFinished(3000);
    }
    bool Started = false;

private:
    QProcess Process;
};

}  // namespace

// Space over the map shows the preset window, which takes the keyboard: a preset's key chooses
// in it (and the window hides as the settings ask), Esc closes it, and neither reaches the main
// window.
TEST(X11Windows, ThePresetWindowTakesTheKeyboardWhenItShows) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X display";
    for (const char* tool : {"xdotool", "openbox", "xprop"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << "no " << tool;
    TWindowManager wm;
    ASSERT_TRUE(wm.Started);
    TEditorFixture f(PresetGame(), {}, {}, {{"tilesets/Rock.ini", BlockPresets()}});
    TMainWindow& w = f.W();
    w.show();
    w.OpenLevel(0);
    w.Settings.HidePresetWindow = true;
    for (const char* closeKey : {"5", "Escape"}) {
        SCOPED_TRACE(closeKey);
        w.BlockPresetIndex = -1;
        w.activateWindow();
        ASSERT_TRUE(Until([&] { return QApplication::activeWindow() == &w; }));
        QProcess::execute("xdotool", {"key", "--delay", "30", "space"});
        ASSERT_TRUE(Until([&] { return w.BlockPresetDialog->isVisible(); }));
        EXPECT_TRUE(Until([&] { return QApplication::activeWindow() == w.BlockPresetDialog; }));
        EXPECT_TRUE(w.rbBlockMode->isChecked());
        QProcess::execute("xdotool", {"key", "--delay", "30", closeKey});
        EXPECT_TRUE(Until([&] { return !w.BlockPresetDialog->isVisible(); }));
        EXPECT_EQ(w.BlockPresetIndex, QString(closeKey) == "5" ? 4 : -1);
    }
}
