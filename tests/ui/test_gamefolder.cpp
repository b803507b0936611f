// "Choose game folder..." with good, empty and unreadable folders, and the empty map area's way
// on when no game was found.
#include "editor_fixture.h"
#include "game_hint.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Another game of the same release: its first level is all tile 7, so that an opened level
// shows which archive was read.
TGameDescription OtherGame() {
    TGameDescription g = SmallGame();
    g.Levels[0].Level.FillBackground(0, 0, 4, 3, 7);
    return g;
}

QStringList Rows(const QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    return rows;
}

}  // namespace

class GameFolder : public ::testing::Test {
protected:
    GameFolder() { F.W().OpenLevel(0); }
    TEditorFixture F;
    TMainWindow& W() { return F.W(); }
    QString Ini() { return QString::fromUtf8(F.Game.ReadFile("QuorbelEditor.ini")); }
    // Chooses `folder` in the folder chooser of "Choose game folder...".
    void Choose(const QString& folder) {
        F.Prompts.FileNames = {folder};
        W().Choosegamefolder1->trigger();
    }
};

// A good folder becomes the game folder without a restart: archive, tilesets and lists are the
// new game's, the level of the old game is closed, the settings name the folder at once.
TEST_F(GameFolder, AGoodFolderIsLoadedAsAtStartUp) {
    TTempGame other(OtherGame());
    Choose(other.Folder.chopped(1));   // given without its slash
    ASSERT_EQ(F.Prompts.Dialogs.size(), 1u);
    EXPECT_EQ(F.Prompts.Dialogs[0].Title, "Choose game folder...");
    EXPECT_EQ(F.Prompts.Dialogs[0].InitialDir, F.Game.Folder);
    EXPECT_EQ(F.Engine->Settings.GameFolder, other.Folder);
    EXPECT_EQ(F.Engine->Archive.FileName, other.ArchivePath());
    EXPECT_FALSE(F.Map().Loaded);
    EXPECT_EQ(W().StatusBar->Text(4), "No map loaded");
    EXPECT_EQ(W().StatusBar->Text(5), "");
    EXPECT_EQ(Rows(W().SetDialog->LevelSelection_List).size(), 2);
    EXPECT_TRUE(Ini().contains("GameFolder=" + other.Folder + "\n")) << Ini().toStdString();
    EXPECT_FALSE(W().GameHint->isVisible());
    // Its levels open.
    W().OpenLevel(0);
    EXPECT_TRUE(F.Map().Loaded);
    EXPECT_EQ(CellBackground(F.Map().Cell(3, 2)), 7);
}

// An empty folder, a folder whose QUORBEL.LBR is a folder and a damaged archive are refused:
// the game, the level and the settings stay as they were.
TEST_F(GameFolder, AFolderWithoutAReadableArchiveIsRefused) {
    TTempGame empty;
    TTempGame notAFile;
    QDir(notAFile.Folder).mkdir("QUORBEL.LBR");
    TTempGame damaged(OtherGame());
    damaged.WriteFile("QUORBEL.LBR", damaged.ReadArchive().left(10));
    const QString ini = Ini();
    struct TCase {
        QString Folder;
        QString Says;
    } cases[] = {
        {empty.Folder, empty.Folder + " has no QUORBEL.LBR, the game's archive; the game folder stays " + F.Game.Folder + "."},
        {notAFile.Folder, notAFile.Folder + " has no QUORBEL.LBR"},
        {damaged.Folder, damaged.ArchivePath()},
        {empty.Folder + "no/such/folder", empty.Folder + "no/such/folder/ cannot be read"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Folder.toStdString());
        F.Prompts.Boxes.clear();
        Choose(c.Folder);
        ASSERT_FALSE(F.Prompts.Boxes.empty());
        EXPECT_TRUE(F.Prompts.Boxes.back().Text.contains(c.Says)) << F.Prompts.Boxes.back().Text.toStdString();
        EXPECT_EQ(F.Engine->Settings.GameFolder, F.Game.Folder);
        EXPECT_EQ(F.Engine->Archive.FileName, F.Game.ArchivePath());
        EXPECT_EQ(Ini(), ini);
        EXPECT_TRUE(Rows(W().SetDialog->LevelSelection_List).join(' ').contains("One"));
    }
    // The refusals of a missing archive are one line each.
    Choose(empty.Folder);
    EXPECT_FALSE(F.Prompts.Boxes.back().Text.contains('\r'));
}

// A folder that its user cannot read (root reads every folder: not checked then).
TEST_F(GameFolder, AnUnreadableFolderIsRefused) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    TTempGame other(OtherGame());
    QFile::setPermissions(other.Folder, QFileDevice::WriteOwner);
    Choose(other.Folder);
    QFile::setPermissions(other.Folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_FALSE(F.Prompts.Boxes.empty());
    EXPECT_TRUE(F.Prompts.Boxes.back().Text.contains("cannot be read"));
    EXPECT_EQ(F.Engine->Settings.GameFolder, F.Game.Folder);
}

// Unsaved changes are asked about first; Cancel keeps the game and the level.
TEST_F(GameFolder, UnsavedChangesAreAskedAboutFirst) {
    TTempGame other(OtherGame());
    F.Map().FillArea(0, 0, 1, 1, 3);
    F.Prompts.Answers = {TPromptAnswer::Cancel};
    Choose(other.Folder);
    ASSERT_FALSE(F.Prompts.Boxes.empty());
    EXPECT_EQ(F.Prompts.Boxes.back().Buttons, TPromptButtons::SaveDiscardCancel);
    EXPECT_EQ(F.Engine->Settings.GameFolder, F.Game.Folder);
    EXPECT_TRUE(F.Map().Loaded && F.Map().Modified());
}

// No game at start-up: the "Fatal Error" box, then the map area names the folder searched and the
// settings file and offers both ways on; "Create the demo game" makes the demo in the user's
// data folder and switches to it; a demo made before is kept.
TEST(NoGame, TheMapAreaOffersAFolderAndTheDemo) {
    TTempGame data;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.Folder.toUtf8());
    {
        TEditorFixture f(SmallGame(), {}, {}, {}, [](const TTempGame& g) {
            InstallDemoGame(g);
            QFile::remove(g.ArchivePath());
        });
        ASSERT_FALSE(f.Prompts.Boxes.empty());
        EXPECT_EQ(f.Prompts.Boxes[0].Title, "Fatal Error");
        TMainWindow& w = f.W();
        ASSERT_TRUE(w.GameHint);
        EXPECT_TRUE(w.GameHint->isVisible());
        const QString text = w.GameHint->Text->text();
        EXPECT_TRUE(text.contains(f.Game.Folder)) << text.toStdString();
        EXPECT_TRUE(text.contains(f.Engine->Settings.FileName())) << text.toStdString();
        EXPECT_EQ(w.GameHint->ChooseFolder->text(), "Choose game folder...");
        EXPECT_EQ(w.GameHint->CreateDemo->text(), "Create the demo game");

        // By keyboard (the window's Tab switches pages, not here): the first way on has the
        // focus, Tab and the arrows move between the two, Return presses the focused one.
        EXPECT_EQ(w.focusWidget(), w.GameHint->ChooseFolder);
        const std::pair<Qt::Key, QPushButton*> moves[] = {{Qt::Key_Tab, w.GameHint->CreateDemo},
                                                          {Qt::Key_Left, w.GameHint->ChooseFolder},
                                                          {Qt::Key_Right, w.GameHint->CreateDemo},
                                                          {Qt::Key_Backtab, w.GameHint->ChooseFolder}};
        for (const auto& [key, to] : moves) {
            QTest::keyClick(w.focusWidget(), key);
            EXPECT_EQ(w.focusWidget(), to) << key;
        }
        TTempGame notAGame;
        f.Prompts.FileNames = {notAGame.Folder};
        QTest::keyClick(w.focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(f.Prompts.FileNames.empty());   // the folder chooser was asked
        EXPECT_TRUE(w.GameHint->isVisible());
        EXPECT_EQ(f.Engine->Settings.GameFolder, f.Game.Folder);

        // The hint's chooser is the menu's: an empty folder is refused and the hint stays.
        TTempGame empty;
        f.Prompts.FileNames = {empty.Folder};
        w.GameHint->ChooseFolder->click();
        EXPECT_TRUE(w.GameHint->isVisible());

        const QString demo = data.Folder + "quorbel-editor/demo/";
        w.GameHint->CreateDemo->click();
        EXPECT_TRUE(QFile::exists(demo + "QUORBEL.LBR"));
        EXPECT_EQ(f.Engine->Settings.GameFolder, demo);
        EXPECT_EQ(f.Engine->Settings.DosboxParameters, "-exit");
        EXPECT_TRUE(f.Engine->Archive.Exists);
        EXPECT_FALSE(w.GameHint->isVisible());
        EXPECT_EQ(w.SetDialog->LevelSelection_List->count(), 9);
        w.OpenLevel(0);
        EXPECT_TRUE(f.Map().Loaded);

        // Made again, the demo that is there is kept.
        const qint64 before = QFileInfo(demo + "QUORBEL.LBR").size();
        {
            QFile archive(demo + "QUORBEL.LBR");
            ASSERT_TRUE(archive.open(QIODevice::Append));
            archive.write("user");
        }
        f.Map().MarkSaved();
        w.Guard([&] { w.CreateDemoGameClick(); });
        EXPECT_EQ(QFileInfo(demo + "QUORBEL.LBR").size(), before + 4);
    }
    if (oldData.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldData);
}

// A game folder that the settings name but that is missing (an unplugged drive): the map area
// names it and offers "Try again" first; nothing changes the setting but the user's choice, also
// when the window closes; once the folder is back, "Try again" loads its game.
TEST(NoGame, AMissingGameFolderIsNamedKeptAndTriedAgain) {
    TTempGame elsewhere;
    const QString gone = elsewhere.Folder + "usb/quorbel/";
    TEditorFixture f(SmallGame(), "[Paths]\r\nGameFolder=" + gone.toUtf8() + "\r\n");
    TMainWindow& w = f.W();
    ASSERT_TRUE(w.GameHint);
    EXPECT_TRUE(w.GameHint->isVisible());
    const QString text = w.GameHint->Text->text();
    EXPECT_TRUE(text.startsWith("The game folder " + gone + " is missing.")) << text.toStdString();
    EXPECT_TRUE(text.contains(f.Engine->Settings.FileName())) << text.toStdString();
    EXPECT_TRUE(w.GameHint->TryAgain->isVisible());
    EXPECT_EQ(w.GameHint->TryAgain->text(), "Try again");
    EXPECT_EQ(w.focusWidget(), w.GameHint->TryAgain);
    // Three ways on by keyboard, round and round.
    const std::pair<Qt::Key, QPushButton*> moves[] = {{Qt::Key_Tab, w.GameHint->ChooseFolder},
                                                      {Qt::Key_Right, w.GameHint->CreateDemo},
                                                      {Qt::Key_Tab, w.GameHint->TryAgain},
                                                      {Qt::Key_Left, w.GameHint->CreateDemo},
                                                      {Qt::Key_Backtab, w.GameHint->ChooseFolder}};
    for (const auto& [key, to] : moves) {
        QTest::keyClick(w.focusWidget(), key);
        EXPECT_EQ(w.focusWidget(), to) << key;
    }

    // Still missing: the hint stays as it was.
    w.GameHint->TryAgain->click();
    EXPECT_TRUE(w.GameHint->isVisible());
    EXPECT_FALSE(f.Engine->Archive.Exists);
    f.Engine->Settings.Save(&w);
    EXPECT_TRUE(QString::fromUtf8(f.Game.ReadFile("QuorbelEditor.ini")).contains("GameFolder=" + gone))
        << f.Game.ReadFile("QuorbelEditor.ini").toStdString();

    // The drive is back.
    ASSERT_TRUE(QDir().mkpath(gone));
    ASSERT_TRUE(QFile::copy(f.Game.ArchivePath(), gone + "QUORBEL.LBR"));
    w.GameHint->TryAgain->click();
    EXPECT_TRUE(f.Engine->Archive.Exists);
    EXPECT_EQ(f.Engine->Archive.FileName, gone + "QUORBEL.LBR");
    EXPECT_FALSE(w.GameHint->isVisible());
    w.OpenLevel(0);
    EXPECT_TRUE(f.Map().Loaded);
}
