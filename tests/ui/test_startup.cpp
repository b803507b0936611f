// Start-up, closing, Exit, dropped files, help boxes, the general error report and the
// shortcuts that follow the window's activation.
#include "_errors.h"
#include "_gamefiles.h"
#include "application.h"
#include "block_preset_dialog.h"
#include "editor_fixture.h"
#include "game_hint.h"
#include <QAction>
#include <QFile>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace {
QByteArray ExportedLevel(const TTempGame& game, int level, uint8_t tileset) {
    return BuildStandaloneLevel(game.Game.Levels[level].Level, tileset);
}
// The tool windows share their parent's activation in Qt: wait for the window itself.
bool WaitActive(QWidget* window) {
    // activateWindow only asks for activation. qWaitFor polls until the application reports this
    // window as active, and returns false if that does not happen within its timeout, so callers
    // assert on the result.
    window->activateWindow();
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == window; });
}
}  // namespace

// The editor as it starts with no level and no command line: title, status panels, disabled undo
// and redo, the default difficulty and item choice, and no box of any kind.
TEST(StartUp, ShowsTheDesignedStateWithoutALevel) {
    TEditorFixture f;
    TMainWindow& w = f.W();
    EXPECT_EQ(w.windowTitle(), "Quorbel Level Editor");
    EXPECT_EQ(w.StatusBar->Text(2), "Tileset name");
    EXPECT_EQ(w.StatusBar->Text(4), "No map loaded");
    EXPECT_EQ(w.StatusBar->Text(7), "alpha 0.5");
    // Panel 4 takes whatever the client width leaves after 720 pixels, so it grows and shrinks
    // with the window.
    EXPECT_EQ(w.StatusBar->PanelWidth(4), w.ClientWidth() - 720);
    EXPECT_FALSE(w.Undo1->isEnabled());
    EXPECT_FALSE(w.Redo1->isEnabled());
    EXPECT_TRUE(w.Moderate1->isChecked());
    EXPECT_TRUE(w.Page<TOtherPage>().ItemButtons[0]->isChecked());
    EXPECT_FALSE(w.Page<TOtherPage>().ItemButtons[1]->isChecked());
    EXPECT_EQ(w.Page<TOtherPage>().ItemButtons[4]->toolTip(), "1000 Points");
    // The behaviour list is filled at start-up, even before any level is open.
    EXPECT_EQ(w.Page<TObjectsPage>().cbxObjectBehavior->count(), 50);
    EXPECT_EQ(w.minimumSize(), QSize(528, 544));
    EXPECT_TRUE(f.Prompts.Boxes.empty());
    EXPECT_FALSE(f.Map().Loaded);
}

// QGuiApplication::applicationDisplayName falls back to applicationName while no display name has
// been set.
TEST(StartUp, CaptionsAreNotSuffixedWithTheApplicationTitle) {
    // The desktop appends an application display name, when one is set, to every window and box
    // caption ("Quorbel Level Editor - QuorbelEditor"). The editor's is its name, nothing more:
    // it follows the name.
    const QString name = QCoreApplication::applicationName();
    EXPECT_EQ(name, "QuorbelEditor");
    // Setting a probe name and reading the display name back shows whether a display name was ever
    // set. A set one would not follow the probe.
    QCoreApplication::setApplicationName("Probe");
    const QString displayName = QGuiApplication::applicationDisplayName();
    // The real name is restored before the check, so a failing expectation cannot leave later
    // tests with the probe name.
    QCoreApplication::setApplicationName(name);
    EXPECT_EQ(displayName, "Probe");
}

TEST(StartUp, TestMapDifficultyChecksItsMenuItem) {
    struct TCase {
        const char* Value;
        const char* Checked;
    };
    // "0" and "2" pick Easy and Hard. "7" is out of range and "x" is not a number, and both fall
    // back to Moderate.
    for (const TCase& c : {TCase{"0", "Easy1"}, TCase{"2", "Hard1"}, TCase{"7", "Moderate1"},
                           TCase{"x", "Moderate1"}}) {
        // The second fixture argument is the settings file's text, written before the window is
        // made.
        TEditorFixture f(SmallGame(), QByteArray("[Preferences]\nTestMapDifficulty=") + c.Value + "\n");
        // Exactly one of the three difficulty items is checked, the one the case names.
        for (QAction* item : {f.W().Easy1, f.W().Moderate1, f.W().Hard1})
            EXPECT_EQ(item->isChecked(), item->objectName() == c.Checked) << c.Value << " " << c.Checked;
    }
}

TEST(StartUp, SettingsPlaceTheWindowAndDialogs) {
    // The [GUI] keys restore the main window's rectangle, a checked menu item and a dialog's
    // position.
    TEditorFixture f(SmallGame(),
                     "[GUI]\nMainWindow.Left=33\nMainWindow.Top=44\nMainWindow.Width=800\n"
                     "MainWindow.Height=600\nMainWindow.Usepredefinedtiles1.Checked=1\n"
                     "SetDialog.Left=400\nSetDialog.Top=300\n");
    EXPECT_EQ(static_cast<TSettingsWindows&>(f.W()).MainWindowBounds(), QRect(33, 44, 800, 600));
    EXPECT_TRUE(f.W().Usepredefinedtiles1->isChecked());
    EXPECT_EQ(static_cast<TSettingsWindows&>(f.W()).DialogPosition(sdSet), QPoint(400, 300));
}

TEST(StartUp, CommandLineLevelFileIsOpened) {
    TTempGame files;
    TGameDescription g = SmallGame();
    files.WriteFile("cave.qbl", BuildStandaloneLevel(g.Levels[0].Level, 0));
    // The third fixture argument is the command line. Here it is one level file outside the game
    // folder.
    TEditorFixture f(g, {}, {files.Path("cave.qbl")});
    EXPECT_TRUE(f.Map().Loaded);
    // A LevelIndex of -1 marks a level with no slot in the game's archive, as a file opened on its
    // own has.
    EXPECT_EQ(f.Map().LevelIndex, -1);
    EXPECT_EQ(f.ShownTitle(), "Quorbel Level Editor - cave.qbl");
    EXPECT_EQ(f.W().StatusBar->Text(4), files.Path("cave.qbl"));
    EXPECT_EQ(f.W().StatusBar->Text(3), "4 x 3");
    // The file was built with tileset 0, which the small game names Rock.
    EXPECT_EQ(f.W().StatusBar->Text(2), "Rock");
    EXPECT_TRUE(f.Prompts.Boxes.empty());
}

// A save of an earlier run that was cut off part-way left its rollback record: the editor puts
// the old bytes back before it reads anything, says so in one line, and the level reads as it
// was before that save.
TEST(StartUp, ASaveCutOffBeforeIsRolledBack) {
    const TGameDescription g = SmallGame();
    const QByteArray original = g.BuildArchive();
    const qint64 start = g.Layout().LevelOffset[0];
    TLevelData painted = g.Levels[0].Level;
    painted.SetBackground(1, 1, 9);
    painted.Block->Objects[149].Var1 = 77;
    const QByteArray record = BuildLevelRecord(painted);
    // These are the original bytes that the new record overwrites. The journal keeps them so they
    // can be put back.
    const QByteArray old = original.mid(start, record.size());
    auto prepare = [&](const TTempGame& game) {
        // The journal holds the archive's size, the offset, and the old and new bytes of the same
        // length.
        WriteJournal(game.ArchivePath(), original.size(), start, reinterpret_cast<const uint8_t*>(old.constData()),
                     reinterpret_cast<const uint8_t*>(record.constData()), record.size());
        QByteArray torn = original;
        // Only the first half of the new record is written over the archive. This is a save
        // stopped part-way, with the rest still old.
        torn.replace(int(start), int(record.size() / 2), record.left(record.size() / 2));
        game.WriteFile("QUORBEL.LBR", torn);
    };
    // The fifth fixture argument runs on the game folder before the editor starts. That is why the
    // journal is found during start-up.
    TEditorFixture f(g, {}, {}, {}, prepare);
    ASSERT_EQ(f.Prompts.Boxes.size(), 1u);
    EXPECT_EQ(f.Prompts.Boxes[0].Icon, TPromptIcon::Warning);
    // Help texts split lines on '\r'. Having none here keeps the report to the single line the
    // test above asks for.
    EXPECT_FALSE(f.Prompts.Boxes[0].Text.contains('\r'));
    EXPECT_TRUE(f.Prompts.Boxes[0].Text.contains("a save into it was cut off part-way"))
        << qPrintable(f.Prompts.Boxes[0].Text);
    // After start-up the archive matches the original byte for byte, and the journal file is gone.
    EXPECT_EQ(f.Game.ReadArchive(), original);
    EXPECT_FALSE(QFile::exists(f.Game.Path("QUORBEL.LBR.journal")));
    f.W().OpenLevel(0);
    // Cell (1, 1) was painted with background 9 in the torn save. It now shows the original
    // background.
    EXPECT_EQ(CellBackground(f.Map().Cell(1, 1)), CellBackground(g.Levels[0].Level.Cell(1, 1)));
}

TEST(StartUp, MissingCommandLineFileStartsEmptyAndSilent) {
    // A missing file on the command line leaves no level loaded and shows no box.
    TEditorFixture f(SmallGame(), {}, {"/nonexistent/level.qbl"});
    EXPECT_FALSE(f.Map().Loaded);
    EXPECT_EQ(f.W().windowTitle(), "Quorbel Level Editor");
    EXPECT_TRUE(f.Prompts.Boxes.empty());
}

TEST(StartUp, ErrorInCreationIsReportedAndTheWindowStillWorks) {
    TGameDescription g = SmallGame();
    TTempGame game(g);
    // An archive whose entry table runs past the end of the file.
    game.WriteFile("QUORBEL.LBR", game.ReadArchive().left(10));
    TScriptedPrompts prompts;
    // The window is built by hand rather than by the fixture, so the error raised while it is made
    // lands in these prompts.
    auto engine = TEngine::Create(prompts);
    TMainWindow w(*engine, prompts, game.Folder);
    w.show();
    ASSERT_FALSE(prompts.Boxes.empty());
    const auto& box = prompts.Boxes.back();
    // The error box carries the application name as its title.
    EXPECT_EQ(box.Title, "QuorbelEditor");
    EXPECT_EQ(box.Icon, TPromptIcon::Error);
    EXPECT_FALSE(box.Text.isEmpty());
    // The parts after the failing step have an empty start.
    EXPECT_TRUE(w.Page<TOtherPage>().ItemButtons[0] && w.Page<TOtherPage>().ItemButtons[0]->isChecked());
    // FinishStartUp and Exit must still run on the half-made window without throwing.
    w.FinishStartUp({});
    w.Exit1Click();
}

TEST(Close, AsksWhenALevelIsLoadedAndNoKeepsEverything) {
    TEditorFixture f;
    f.W().OpenLevel(0);
    // The scripted answer No is given to the quit question.
    f.Prompts.Answers = {TPromptAnswer::No};
    // QWidget::close returns false when the close is refused.
    EXPECT_FALSE(f.W().close());
    ASSERT_EQ(f.Prompts.Boxes.size(), 1u);
    EXPECT_EQ(f.Prompts.Boxes[0].Title, "QuorbelEditor");
    EXPECT_EQ(f.Prompts.Boxes[0].Text, "Do you really want to quit?");
    EXPECT_EQ(f.Prompts.Boxes[0].Icon, TPromptIcon::Question);
    EXPECT_EQ(f.Prompts.Boxes[0].Buttons, TPromptButtons::YesNo);
    EXPECT_TRUE(f.W().isVisible());
    // A refused close writes no settings file.
    EXPECT_FALSE(QFile::exists(f.Game.Path("QuorbelEditor.ini")));
}

TEST(Close, WritesTheSettingsWithTheChosenDifficulty) {
    TEditorFixture f;
    f.W().OpenLevel(0);
    // Hard is difficulty 2, matching the "2" case read at start-up.
    f.W().Hard1->trigger();
    f.Prompts.Answers = {TPromptAnswer::Yes};
    EXPECT_TRUE(f.W().close());
    const QByteArray ini = f.Game.ReadFile("QuorbelEditor.ini");
    EXPECT_TRUE(ini.contains("TestMapDifficulty=2")) << ini.constData();
    // The window and dialog bounds are written along with the preferences.
    EXPECT_TRUE(ini.contains("MainWindow.Width=950")) << ini.constData();
    EXPECT_TRUE(ini.contains("SetDialog.Left=365")) << ini.constData();
}

TEST(Close, WithoutALevelClosesWithoutAsking) {
    // The settings file starts with an unrelated [Extra] section. Closing must keep it when the
    // file is rewritten.
    TEditorFixture f(SmallGame(), "[Extra]\nKeep=me\n");
    EXPECT_TRUE(f.W().close());
    EXPECT_TRUE(f.Prompts.Boxes.empty());
    const QByteArray ini = f.Game.ReadFile("QuorbelEditor.ini");
    EXPECT_TRUE(ini.contains("[Extra]")) << ini.constData();
    // The quit question setting is written even though it was not asked this time.
    EXPECT_TRUE(ini.contains("AlwaysAskOnQuit=1")) << ini.constData();
}

TEST(Close, ExitAsksNothingAndWritesNothing) {
    const QByteArray before = "[Preferences]\nTestMapDifficulty=0\n";
    TEditorFixture f(SmallGame(), before);
    f.W().OpenLevel(0);
    // The difficulty changes before Exit. The settings file still ends unchanged, so Exit saves
    // nothing.
    f.W().Hard1->trigger();
    f.W().Exit1->trigger();
    EXPECT_TRUE(f.Prompts.Boxes.empty());
    EXPECT_FALSE(f.W().isVisible());
    EXPECT_EQ(f.Game.ReadFile("QuorbelEditor.ini"), before);
}

TEST(Drop, OnlyTheFirstFileIsOpened) {
    TEditorFixture f;
    TTempGame files;
    // The two level files differ in level and tileset, so the shown map tells which one was
    // opened.
    files.WriteFile("a.qbl", ExportedLevel(f.Game, 1, 1));
    files.WriteFile("b.qbl", ExportedLevel(f.Game, 0, 0));
    files.WriteFile("c.txt", "text");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(files.Path("a.qbl")), QUrl::fromLocalFile(files.Path("b.qbl")),
                  QUrl::fromLocalFile(files.Path("c.txt"))});
    // The drag is accepted even though the list also holds a file that is not a level.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.W(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.W(), &drop);
    EXPECT_EQ(f.ShownTitle(), "Quorbel Level Editor - a.qbl");
    // A width of 1 is level 1, from a.qbl. Level 0 of the small game is 4 wide.
    EXPECT_EQ(f.Map().Width, 1);
    EXPECT_TRUE(f.Prompts.Boxes.empty());
}

TEST(Help, BoxesShowTheirTexts) {
    TEditorFixture f;
    f.W().KeyShortcuts1->trigger();
    f.W().Mouseactions1->trigger();
    f.W().About1->trigger();
    ASSERT_EQ(f.Prompts.Boxes.size(), 3u);
    const auto& keys = f.Prompts.Boxes[0];
    EXPECT_EQ(keys.Title, "Key Shortcuts");
    EXPECT_EQ(keys.Icon, TPromptIcon::Information);
    EXPECT_EQ(keys.Buttons, TPromptButtons::Ok);
    // Each help text uses '\r' as its line separator, so splitting on it gives the shown lines.
    const QStringList keyLines = keys.Text.split('\r');
    EXPECT_EQ(keyLines.size(), 26);
    EXPECT_EQ(keyLines.first(), "Space = Open preset window");
    EXPECT_EQ(keyLines[7], "");
    EXPECT_EQ(keyLines.last(), "0 - 9, A - Z = Select block/pattern preset");

    const auto& mouse = f.Prompts.Boxes[1];
    EXPECT_EQ(mouse.Title, "Mouse Actions");
    EXPECT_EQ(mouse.Icon, TPromptIcon::Information);
    const QStringList mouseLines = mouse.Text.split('\r');
    EXPECT_EQ(mouseLines.size(), 34);
    EXPECT_EQ(mouseLines[4], "Double click = Fill area (\"Bucket\")");
    EXPECT_EQ(mouseLines.last(), "Hold right button while selecting to scroll map.");

    const auto& about = f.Prompts.Boxes[2];
    EXPECT_EQ(about.Title, "QuorbelEditor");
    EXPECT_EQ(about.Icon, TPromptIcon::None);
    const QStringList aboutLines = about.Text.split('\r');
    // The first three lines of the About box are the name, a blank line and the version.
    EXPECT_EQ(aboutLines.mid(0, 3), (QStringList{"Quorbel Level Editor", "", "Alpha 0.5"}));
    EXPECT_TRUE(aboutLines[3].startsWith("Date: 20"));
    EXPECT_EQ(aboutLines[5], "Game version: Test");
}

TEST(Help, AboutOfAnUnrecognisedArchiveEndsTheVersionLineAfterTheColon) {
    TEditorFixture f;
    // A versions.ini that names no release of this size.
    f.Game.WriteFile("config/versions.ini", "[Versions]\nTest=12\n");
    // Reloading the archive rereads versions.ini. The boxes from that load are then cleared, so
    // only About's box is counted.
    f.Engine->Archive.Load();
    f.Prompts.Boxes.clear();
    f.W().About1Click();
    ASSERT_EQ(f.Prompts.Boxes.size(), 1u);
    // With no match, nothing follows the colon before the line break.
    EXPECT_TRUE(f.Prompts.Boxes[0].Text.contains("\rGame version: \r")) << f.Prompts.Boxes[0].Text.toStdString();
}

TEST(ErrorReport, AnErrorOfAnEventHandlerIsShownAndTheProgramGoesOn) {
    struct TThrower : QObject {
        // Only User events throw. Every other event takes QObject's usual path.
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User) throw EInOutError("QUORBEL.LBR: cannot read 6 bytes at offset 2");
            return QObject::event(e);
        }
    } thrower;
    auto* app = static_cast<TEditorApplication*>(QCoreApplication::instance());
    TScriptedPrompts prompts;
    // The application's error report goes to these scripted prompts while the event is sent.
    app->Prompts = &prompts;
    QEvent e(QEvent::User);
    // Once the exception is caught and reported, sendEvent returns false.
    EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &e));
    // The pointer is cleared before the assertions, so a failed ASSERT does not leave the
    // application pointing at a local object.
    app->Prompts = nullptr;
    ASSERT_EQ(prompts.Boxes.size(), 1u);
    EXPECT_EQ(prompts.Boxes[0].Title, "QuorbelEditor");
    EXPECT_EQ(prompts.Boxes[0].Text, "QUORBEL.LBR: cannot read 6 bytes at offset 2");
    EXPECT_EQ(prompts.Boxes[0].Icon, TPromptIcon::Error);
}

TEST(Activation, EditShortcutsActOnlyWhileTheMainWindowIsActive) {
    TEditorFixture f;
    TMainWindow& w = f.W();
    w.OpenLevel(0);
    const TMapCell before = f.Map().Cell(0, 0);
    // This fill is the one undoable edit that enables Undo.
    f.Map().FillArea(0, 0, 1, 1, 7);
    ASSERT_TRUE(w.Undo1->isEnabled());

    ASSERT_TRUE(WaitActive(&w));
    EXPECT_EQ(w.Undo1->shortcut(), QKeySequence("Ctrl+Z"));
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
    // Ctrl+Z restores the whole cell. Ctrl+Y then brings back the filled background 7.
    EXPECT_EQ(f.Map().Cell(0, 0), before);
    QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(CellBackground(f.Map().Cell(0, 0)), 7);

    w.BlockPresetDialog->show();
    ASSERT_TRUE(WaitActive(w.BlockPresetDialog));
    // While the dialog is active, the edit actions carry no shortcut, so its keys cannot reach the
    // map.
    for (QAction* item : {w.Undo1, w.Redo1, w.Copy1, w.Paste1}) EXPECT_TRUE(item->shortcut().isEmpty());
    QTest::keyClick(w.BlockPresetDialog, Qt::Key_Z, Qt::ControlModifier);
    // Ctrl+Z typed into the dialog leaves the fill in place.
    EXPECT_EQ(CellBackground(f.Map().Cell(0, 0)), 7);

    w.BlockPresetDialog->hide();
    ASSERT_TRUE(WaitActive(&w));
    // Activating the main window again gives the shortcuts back.
    EXPECT_EQ(w.Paste1->shortcut(), QKeySequence("Ctrl+V"));
}

TEST(Close, ASettingsFileThatCannotBeWrittenIsReportedAndTheEditorStillCloses) {
    // AlwaysAskOnQuit=0 means no quit question, so the single box expected below is the write
    // error.
    const QByteArray ini = "[Preferences]\nAlwaysAskOnQuit=0\n";
    TEditorFixture f(SmallGame(), ini);
    const QString path = f.Game.Path("QuorbelEditor.ini");
    // Only read permissions remain, so the settings file cannot be rewritten.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    f.W().OpenLevel(0);
    EXPECT_TRUE(f.W().close());
    ASSERT_EQ(f.Prompts.Boxes.size(), 1u);
    EXPECT_EQ(f.Prompts.Boxes[0].Title, "QuorbelEditor");
    EXPECT_EQ(f.Prompts.Boxes[0].Icon, TPromptIcon::Error);
    EXPECT_TRUE(f.Prompts.Boxes[0].Text.contains("QuorbelEditor.ini"));
    // The file keeps its old text, and the close still succeeds.
    EXPECT_EQ(f.Game.ReadFile("QuorbelEditor.ini"), ini);
}

TEST(Close, PresetsThatCannotBeWrittenKeepTheEditorOpen) {
    TEditorFixture f(SmallGame(), "[Preferences]\nAlwaysAskOnQuit=0\n");
    f.Game.WriteFile("tilesets/Rock.ini", "[Tiles]\nBackground=1.2.3\n");
    f.W().OpenLevel(0);
    TPattern preset{};
    preset.Width = 1;
    preset.Height = 1;
    preset.Tiles[0][0] = 4;
    // The test needs AddPreset to return 0 before it makes the tileset file read-only.
    ASSERT_EQ(f.Engine->Tileset.AddPreset(preset, 0, 0), 0);
    const QString definition = f.Game.Path("tilesets/Rock.ini");
    QFile::setPermissions(definition, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    // Unlike the settings file, a preset that cannot be stored stops the close.
    EXPECT_FALSE(f.W().close());
    ASSERT_EQ(f.Prompts.Boxes.size(), 1u);
    EXPECT_EQ(f.Prompts.Boxes[0].Icon, TPromptIcon::Error);
    EXPECT_TRUE(f.Prompts.Boxes[0].Text.contains("Rock.ini"));
    EXPECT_TRUE(f.W().isVisible());
    // Once the file can be written, closing stores the preset.
    QFile::setPermissions(definition, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.Prompts.Boxes.clear();
    EXPECT_TRUE(f.W().close());
    EXPECT_TRUE(f.Prompts.Boxes.empty());
    // The stored preset appears as a [Patterns_Background] section in the tileset file.
    EXPECT_TRUE(f.Game.ReadFile("tilesets/Rock.ini").contains("[Patterns_Background]"));
}

// The editor's own start-up shows the window once it has its controls and bounds, then reads the
// game's data and makes the dialogs: it ends as a window made all at once, with a game and
// without one (the "Fatal Error" box then comes over the shown window).
TEST(StartUp, AWindowShownBeforeTheGameIsReadEndsAsOneMadeAtOnce) {
    for (const bool withGame : {true, false}) {
        SCOPED_TRACE(withGame ? "game" : "no game");
        // The game is removed for the second case by deleting the archive from its folder.
        TTempGame game(SmallGame());
        if (!withGame) QFile::remove(game.ArchivePath());
        TScriptedPrompts prompts;
        std::unique_ptr<TEngine> engine = TEngine::Create(prompts);
        // AfterShow holds back the dialogs. Before show the window has no SetDialog and has shown
        // no box.
        TMainWindow w(*engine, prompts, game.Folder, nullptr, TMainWindow::TDialogs::AfterShow);
        EXPECT_FALSE(w.SetDialog);
        EXPECT_TRUE(prompts.Boxes.empty());
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // The dialogs are made, and start-up finished, only after the window has been exposed.
        w.CreateDialogs();
        w.FinishStartUp({});
        QApplication::processEvents();

        EXPECT_EQ(engine->Archive.Exists, withGame);
        ASSERT_EQ(prompts.Boxes.size(), withGame ? 0u : 1u);
        if (!withGame) {
            EXPECT_EQ(prompts.Boxes[0].Title, "Fatal Error");
        }
        ASSERT_TRUE(w.SetDialog && w.BlockPresetDialog && w.LevelPropertiesDialog && w.TilePropertiesDialog);
        // The level list is filled only when an archive exists.
        EXPECT_EQ(w.SetDialog->LevelSelection_List->count() > 0, withGame);
        EXPECT_TRUE(w.Page<TOtherPage>().ItemButtons[0] && w.Page<TOtherPage>().ItemButtons[0]->isChecked());
        if (withGame) {
            EXPECT_EQ(w.Page<TObjectsPage>().cbxObjectBehavior->count(), 50);
        }
        // The game hint is shown only when there is no game.
        EXPECT_EQ(w.GameHint && w.GameHint->isVisible(), !withGame);
        // The save bitmap is made with or without a game.
        EXPECT_FALSE(engine->Renderer.SaveBitmap.isNull());
        // Still a working window: a level of the game opens.
        if (withGame) {
            w.OpenLevel(0);
            EXPECT_TRUE(engine->Map.Loaded);
            // The opened level is marked saved before Exit.
            engine->Map.MarkSaved();
        }
        w.Exit1Click();
    }
}
