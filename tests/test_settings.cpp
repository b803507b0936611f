// The editor's settings file: defaults, paths, the two start-up phases and the full write at close.
#include "_errors.h"
#include "_settings.h"
#include "raw_archive.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Windows at their designed positions; records every value applied, in order.
struct FakeWindows : TSettingsWindows {
    // Designed main-window bounds. When a key is missing or unreadable, Load applies the current
    // value taken from here.
    QRect Main{190, 60, 950, 650};
    bool AllLayers = false;
    bool UsePredefined = false;
    // Indexed by dialog number, as the expected keys show: 0 is BlockPresetDialog, 1 is SetDialog
    // and 2 is LevelPropertiesDialog.
    QPoint Dialogs[3] = {{192, 114}, {365, 188}, {192, 114}};
    // Logs every setter call in order, so tests can check both which values Load applied and the
    // order it applied them.
    QStringList Applied;

    QRect MainWindowBounds() const override { return Main; }
    // Each setter also moves Main, so a later Save reads back what Load applied.
    void SetMainWindowLeft(int v) override { Main.moveLeft(v); Applied << QString("Left=%1").arg(v); }
    void SetMainWindowTop(int v) override { Main.moveTop(v); Applied << QString("Top=%1").arg(v); }
    void SetMainWindowWidth(int v) override { Main.setWidth(v); Applied << QString("Width=%1").arg(v); }
    void SetMainWindowHeight(int v) override { Main.setHeight(v); Applied << QString("Height=%1").arg(v); }
    bool AllLayersChecked() const override { return AllLayers; }
    void SetAllLayersChecked(bool v) override { AllLayers = v; Applied << QString("AllLayers=%1").arg(v); }
    bool UsePredefinedTilesChecked() const override { return UsePredefined; }
    void SetUsePredefinedTilesChecked(bool v) override {
        UsePredefined = v;
        Applied << QString("UsePredefined=%1").arg(v);
    }
    QPoint DialogPosition(int d) const override { return Dialogs[d]; }
    void SetDialogLeft(int d, int v) override { Dialogs[d].setX(v); Applied << QString("D%1.Left=%2").arg(d).arg(v); }
    void SetDialogTop(int d, int v) override { Dialogs[d].setY(v); Applied << QString("D%1.Top=%2").arg(d).arg(v); }
};

struct SettingsTest : ::testing::Test {
    QTemporaryDir Dir;
    // Initialised after Dir because Dir is declared first. Folder is the temporary path with a
    // trailing slash.
    QString Folder = Dir.path() + '/';
    TSettings Settings;
    FakeWindows Windows;

    // EditorFolder is set before WriteIni or Load use FileName(), so the tests read and write the
    // file in the temporary folder.
    SettingsTest() { Settings.EditorFolder = Folder; }
    void WriteIni(const QByteArray& text) { raw::WriteFile(Settings.FileName(), text); }
    QByteArray ReadIni() const { return raw::ReadFile(Settings.FileName()); }
    // Runs the two start-up phases in order: main window and preferences first, then dialog
    // positions.
    void Start() {
        Settings.Load(&Windows);
        Settings.LoadDialogPositions(&Windows);
    }
};

TEST_F(SettingsTest, MissingFileGivesDefaultsAndTheFirstCloseWritesEveryKey) {
    Start();
    EXPECT_TRUE(Settings.PreserveGUISettings && Settings.HidePresetWindow &&
                Settings.CheckMapErrorsOnSave && Settings.CheckMapErrorsOnTest &&
                Settings.AlwaysAskOnQuit && Settings.DrawObjectBrush && Settings.DrawPaintBrush);
    EXPECT_EQ(Settings.TestMapDifficulty, 1);
    EXPECT_EQ(Settings.DosboxParameters, "");
    EXPECT_EQ(Settings.GameFolder, Folder);
    EXPECT_EQ(Settings.GameExecutable, Folder + "QUORBEL.EXE");
    EXPECT_EQ(Settings.DosboxPath, DefaultDosboxPath(Folder));
    // With no file, Load leaves the window at its designed bounds.
    EXPECT_EQ(Windows.Main, QRect(190, 60, 950, 650));   // defaults are the current values

    // Save takes these new values from the window getters, not from anything Load applied.
    Windows.Main = QRect(10, 20, 800, 600);
    Windows.AllLayers = true;
    Windows.Dialogs[2] = QPoint(-3, 4);
    Settings.TestMapDifficulty = 2;
    Settings.Save(&Windows);
    // Sections come in the order Preferences, Paths, Folders, GUI, with LF line ends and one blank
    // line between sections. Booleans are written as 1 or 0, and empty lists as an empty value.
    EXPECT_EQ(ReadIni(),
              "[Preferences]\nPreserveGUISettings=1\nHidePresetWindow=1\nCheckMapErrorsOnSave=1\n"
              "CheckMapErrorsOnTest=1\nAlwaysAskOnQuit=1\nDrawObjectBrush=1\nDrawPaintBrush=1\n"
              "TestMapDifficulty=2\nDosboxParameters=\nViewScale=200\nMiniMapShowsTiles=0\nUndoWholeStrokes=0\nShowLevelCheck=0\nUndoCoversItems=0\nPictureScale=200\n\n[Paths]\nGameFolder=" + Folder.toUtf8() +
                  "\nGameExecutable=" + Folder.toUtf8() + "QUORBEL.EXE\nDosboxPath=" +
                  Settings.DosboxPath.toUtf8() +
                  "\n\n[Folders]\nLevels=\nTiledMaps=\nPictures=\nGameFolders=\n\n[GUI]\nMainWindow.Left=10\nMainWindow.Top=20\nMainWindow.Width=800\n"
                  "MainWindow.Height=600\nMainWindow.cbAllLayers.Checked=1\n"
                  "MainWindow.Usepredefinedtiles1.Checked=0\nBlockPresetDialog.Left=192\n"
                  "BlockPresetDialog.Top=114\nSetDialog.Left=365\nSetDialog.Top=188\n"
                  "LevelPropertiesDialog.Left=-3\nLevelPropertiesDialog.Top=4\n");
}

TEST_F(SettingsTest, ValuesAreReadAndUnreadableOnesGiveTheirDefaults) {
    // Nonzero numbers such as 7 and -1 read as true and 0 as false. Text such as "no", an empty
    // value and "hard" falls back to the default: true for the flags, 1 for the difficulty.
    WriteIni("[Preferences]\nPreserveGUISettings=7\nHidePresetWindow=0\nCheckMapErrorsOnSave=no\n"
             "CheckMapErrorsOnTest=-1\nAlwaysAskOnQuit=0\nDrawObjectBrush=\nDrawPaintBrush=0\n"
             "TestMapDifficulty=hard\nDosboxParameters=-conf my.conf\n"
             "[Paths]\nGameExecutable=/games/q/run.exe\nDosboxPath=/opt/dosbox\n");
    Start();
    EXPECT_TRUE(Settings.PreserveGUISettings);
    EXPECT_FALSE(Settings.HidePresetWindow);
    EXPECT_TRUE(Settings.CheckMapErrorsOnSave);
    EXPECT_TRUE(Settings.CheckMapErrorsOnTest);
    EXPECT_FALSE(Settings.AlwaysAskOnQuit);
    EXPECT_TRUE(Settings.DrawObjectBrush);
    EXPECT_FALSE(Settings.DrawPaintBrush);
    EXPECT_EQ(Settings.TestMapDifficulty, 1);
    EXPECT_EQ(Settings.DosboxParameters, "-conf my.conf");
    EXPECT_EQ(Settings.GameExecutable, "/games/q/run.exe");
    EXPECT_EQ(Settings.DosboxPath, "/opt/dosbox");
}

TEST_F(SettingsTest, GameFolderGetsItsSlashAndTheExecutableIsFoundInAnyCase) {
    struct Case {
        QByteArray Value;     // the "GameFolder" line, or nothing
        QString Expected;     // GameFolder in memory
    };
    const QString game = Folder + "Games/Q";
    QDir().mkpath(game);
    // The executable exists only in lower case, so finding it shows the lookup ignores letter
    // case. Its content does not matter.
    raw::WriteFile(game + "/quorbel.exe", "MZ");
    // A folder with or without a trailing slash is kept with exactly one. An empty or absent value
    // gives the editor's folder, whose executable stays Folder + "QUORBEL.EXE".
    const Case cases[] = {
        {"GameFolder=" + game.toUtf8() + "\n", game + '/'},
        {"GameFolder=" + game.toUtf8() + "/\n", game + '/'},
        {"GameFolder=\n", Folder},   // empty: the editor's own folder
        {"", Folder},
    };
    for (const Case& c : cases) {
        WriteIni("[Paths]\n" + c.Value);
        TSettings s;
        s.EditorFolder = Folder;
        // Both phases accept a null window set.
        s.Load(nullptr);
        s.LoadDialogPositions(nullptr);
        EXPECT_EQ(s.GameFolder, c.Expected) << c.Value.constData();
        const QString exe = c.Expected == Folder ? Folder + "QUORBEL.EXE" : game + "/quorbel.exe";
        EXPECT_EQ(s.GameExecutable, exe) << c.Value.constData();
        s.Save(nullptr);
        // Save writes the folder as held in memory, slash included.
        EXPECT_TRUE(ReadIni().contains("GameFolder=" + c.Expected.toUtf8() + "\n")) << ReadIni().constData();
    }
}

TEST_F(SettingsTest, GuiKeysAreAppliedInOrderInTwoPhases) {
    // The keys are given out of order, and Top cannot be read as a number.
    WriteIni("[GUI]\nMainWindow.Width=1000\nMainWindow.Left=5\nMainWindow.Top=abc\n"
             "MainWindow.cbAllLayers.Checked=1\nSetDialog.Top=77\nBlockPresetDialog.Left=8\n");
    Settings.Load(&Windows);
    // Load applies all six main-window values in a fixed order whatever the file's order. The
    // unreadable Top and the missing Height keep their current 60 and 650, and dialogs wait for
    // the second phase.
    EXPECT_EQ(Windows.Applied, QStringList({"Left=5", "Top=60", "Width=1000", "Height=650",
                                            "AllLayers=1", "UsePredefined=0"}));
    Windows.Applied.clear();
    Settings.LoadDialogPositions(&Windows);
    // Each dialog in index order gets Left then Top. SetDialog.Top=77 reaches D1 and
    // BlockPresetDialog.Left=8 reaches D0.
    EXPECT_EQ(Windows.Applied, QStringList({"D0.Left=8", "D0.Top=114", "D1.Left=365", "D1.Top=77",
                                            "D2.Left=192", "D2.Top=114"}));
}

TEST_F(SettingsTest, WithoutPreserveGuiSettingsPositionsAreWrittenButNeverRead) {
    WriteIni("[Preferences]\nPreserveGUISettings=0\n[GUI]\nMainWindow.Left=1\nMainWindow.Top=2\n"
             "SetDialog.Left=3\nMainWindow.cbAllLayers.Checked=1\n");
    Start();
    // With PreserveGUISettings off, neither phase calls any setter.
    EXPECT_TRUE(Windows.Applied.isEmpty());
    EXPECT_EQ(Windows.Main, QRect(190, 60, 950, 650));
    EXPECT_FALSE(Windows.AllLayers);
    Settings.Save(&Windows);
    const QByteArray text = ReadIni();
    EXPECT_TRUE(text.contains("PreserveGUISettings=0\n"));
    // Save still writes the windows' current values, 190 and 60, not the 1 and 2 in the file.
    EXPECT_TRUE(text.contains("MainWindow.Left=190\nMainWindow.Top=60\n")) << text.constData();
    EXPECT_TRUE(text.contains("SetDialog.Left=365\n")) << text.constData();
    EXPECT_TRUE(text.contains("MainWindow.cbAllLayers.Checked=0\n")) << text.constData();
}

TEST_F(SettingsTest, UnknownSectionsAndKeysSurviveTheClose) {
    // The file has CRLF line ends, a comment line, an unknown key and an unknown section.
    WriteIni("; my notes\r\n[Preferences]\r\nMyOwnKey=42\r\nTestMapDifficulty=0\r\n\r\n"
             "[Extra]\r\nsomething=else\r\n");
    Start();
    EXPECT_EQ(Settings.TestMapDifficulty, 0);
    Settings.Save(&Windows);
    const QByteArray text = ReadIni();
    // The comment, the unknown key and the original key order survive at the start of the file.
    // Keys Save adds also end in CRLF, so no LF-only blank line appears.
    EXPECT_TRUE(text.startsWith("; my notes\r\n[Preferences]\r\nMyOwnKey=42\r\nTestMapDifficulty=0\r\n"))
        << text.constData();
    EXPECT_TRUE(text.contains("\r\n[Extra]\r\nsomething=else\r\n")) << text.constData();
    EXPECT_FALSE(text.contains("\n\n"));   // DOS line ends throughout
}

// A settings file with bytes that are not UTF-8 (a note in an old code page) and an editor in a
// folder named in Cyrillic: the folder name is read and written whole, the note keeps its bytes.
TEST(SettingsEncoding, ACyrillicFolderAndANonUtf8FileSurviveASave) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QString::fromUtf8("/Игры/");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The note's bytes are not valid UTF-8. The test only needs them back unchanged.
    const QByteArray note = "; \xc8\xe3\xf0\xfb (cp1251)\n";
    struct TCase {
        const char* Name;
        QByteArray Paths;    // the [Paths] lines of the file
    };
    const TCase cases[] = {
        {"game folder written by the editor (the default: the editor's own folder)", ""},
        {"game folder given in the file", "[Paths]\nGameFolder=" + QString::fromUtf8("/srv/Квест").toUtf8() + "\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSettings settings;
        settings.EditorFolder = folder;
        raw::WriteFile(settings.FileName(), note + c.Paths);
        settings.Load(nullptr);
        const QString game = settings.GameFolder;
        // The first case defaults to the Cyrillic editor folder and the second reads the Cyrillic
        // folder from the file.
        EXPECT_TRUE(game.contains(QString::fromUtf8("Игры")) || game.contains(QString::fromUtf8("Квест")))
            << game.toStdString();
        settings.Save(nullptr);
        const QByteArray written = raw::ReadFile(settings.FileName());
        EXPECT_TRUE(written.startsWith(note)) << written.constData();
        EXPECT_TRUE(written.contains("GameFolder=" + game.toUtf8() + "\n")) << written.constData();
        // No '?' appears, so no character was replaced in a lossy conversion.
        EXPECT_FALSE(written.contains('?')) << written.constData();
        // A fresh load of the saved file must give the same folder and executable.
        TSettings again;
        again.EditorFolder = folder;
        again.Load(nullptr);
        EXPECT_EQ(again.GameFolder, game);
        EXPECT_EQ(again.GameExecutable, settings.GameExecutable);
    }
}

// Window bounds outside any screen coordinate count as unreadable: the designed values stay.
TEST_F(SettingsTest, WindowBoundsBeyondAnyScreenGiveTheirDefaults) {
    // Left and Top at the int limits, a width of 99999, a height of -1 and dialog values of ±40000
    // are all rejected. BlockPresetDialog.Left of -32768 is accepted.
    WriteIni("[GUI]\nMainWindow.Left=2147483647\nMainWindow.Top=-2147483648\nMainWindow.Width=99999\n"
             "MainWindow.Height=-1\nSetDialog.Left=40000\nSetDialog.Top=-40000\n"
             "BlockPresetDialog.Left=-32768\n");
    Start();
    EXPECT_EQ(Windows.Main, QRect(190, 60, 950, 650));
    // SetDialog keeps both designed coordinates. The block preset dialog takes -32768 and keeps
    // its designed Top of 114, since no Top is given.
    EXPECT_EQ(Windows.Dialogs[sdSet], QPoint(365, 188));
    EXPECT_EQ(Windows.Dialogs[sdBlockPreset], QPoint(-32768, 114));
}

TEST_F(SettingsTest, SaveWithoutWindowsWritesNoGuiKeys) {
    Settings.Load(nullptr);
    Settings.LoadDialogPositions(nullptr);
    // Without windows, Save writes no [GUI] section at all, while [Paths] is still written.
    Settings.Save(nullptr);
    EXPECT_TRUE(ReadIni().contains("[Paths]"));
    EXPECT_FALSE(ReadIni().contains("[GUI]"));
}

TEST_F(SettingsTest, UnwritableFileIsAnErrorThatLeavesItAsItWas) {
    const QByteArray original = "[Preferences]\nTestMapDifficulty=2\n";
    WriteIni(original);
    // Read-only for the owner, so Save cannot open the file for writing.
    QFile::setPermissions(Settings.FileName(), QFile::ReadOwner);
    Start();
    // A changed value gives Save something that would differ from the file.
    Settings.TestMapDifficulty = 0;
    try {
        Settings.Save(&Windows);
        ADD_FAILURE() << "saved over a read-only file";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message.contains(Settings.FileName())) << e.what();
    }
    // After the failed save, the file holds exactly its original bytes.
    EXPECT_EQ(ReadIni(), original);
}

TEST(DefaultDosboxPath, PrefersTheDosboxOnThePath) {
    QTemporaryDir bin;
    const QByteArray oldPath = qgetenv("PATH");
    // PATH holds only an empty temporary folder, so no dosbox can be found on it.
    qputenv("PATH", bin.path().toUtf8());
    // The fallback is relative to the editor folder: "/editor/" + "../dosbox/dosbox".
    EXPECT_EQ(DefaultDosboxPath("/editor/"), "/editor/../dosbox/dosbox");
    const QString dosbox = bin.path() + "/dosbox";
    raw::WriteFile(dosbox, "#!/bin/sh\n");
    // The owner-execute bit is set, and this file is what the next lookup on PATH must return.
    QFile::setPermissions(dosbox, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(DefaultDosboxPath("/editor/"), dosbox);
    // Restores the caller's PATH so later tests are unaffected.
    qputenv("PATH", oldPath);
}

}  // namespace
