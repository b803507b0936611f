// The test launch: its checks and messages, the DATA.DAT bytes, and what a stand-in DOSBox
// receives; and the level check before saving.
#include "editor_fixture.h"
#include "fake_dosbox.h"
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
// Builds 1000 bytes where byte i is (i * 7 + 3) % 251, so neighbouring bytes differ (byte 0 is 3,
// byte 1 is 10) and any byte the launch rewrites or keeps can be told apart when compared with
// this copy.
QByteArray OldSaveGame() {
    QByteArray data(1000, '\0');
    for (int i = 0; i < data.size(); ++i) data[i] = char((i * 7 + 3) % 251);
    return data;
}

uint8_t Byte(const QByteArray& a, int i) { return uint8_t(a[i]); }
// Reads a little-endian 16-bit word: the low byte at i, the high byte at i + 1, so bytes 0x34,
// 0x12 give 0x1234.
int Word(const QByteArray& a, int i) { return Byte(a, i) | (Byte(a, i + 1) << 8); }
}  // namespace

class Launch : public ::testing::Test {
protected:
    Launch() {
        F.Game.WriteFile("QUORBEL.EXE", QByteArray("MZ stand-in"));
        F.Game.WriteFile("DATA.DAT", OldSaveGame());
        S().DosboxPath = WriteFakeDosbox(F.Game);
        S().GameExecutable = F.Game.Path("QUORBEL.EXE");
    }

    TSettings& S() { return F.Engine->Settings; }
    TMainWindow& W() { return F.W(); }

    // The arguments the stand-in received, once it has run.
    QStringList DosboxArguments() { return FakeDosboxArguments(F.Game); }
    QString DosboxFolder() { return FakeDosboxFolder(F.Game); }

    TEditorFixture F;
};

TEST_F(Launch, ChecksStopAtTheFirstFailureWithItsMessage) {
    const QString exe = S().GameExecutable;
    const QString dosbox = S().DosboxPath;
    // Clearing the boxes before each trigger makes the size check count only the box of this one
    // launch, so a second message would fail it.
    auto launchAndExpect = [&](const QString& text) {
        F.Prompts.Boxes.clear();
        W().LaunchGame1->trigger();
        ASSERT_EQ(F.Prompts.Boxes.size(), 1u) << text.toStdString();
        EXPECT_EQ(F.Prompts.Boxes[0].Title, "Cannot test map");
        EXPECT_EQ(F.Prompts.Boxes[0].Text, text);
        EXPECT_EQ(F.Prompts.Boxes[0].Icon, TPromptIcon::Error);
    };
    launchAndExpect("No map to test.");

    // The two scripted answers pick tileset 0 and a 4 x 3 size; the new map then has no slot in
    // the archive, which is the second check's failure.
    F.AnswerSetDialog({[](TSetDialog& d) {
                           d.TilesetSelection_List->setCurrentRow(0);
                           return true;
                       },
                       [](TSetDialog& d) {
                           d.SetMapSize_Width->setValue(4);
                           d.SetMapSize_Height->setValue(3);
                           return true;
                       }});
    W().Newmap1->trigger();
    launchAndExpect("Map is not saved in the game archive.");

    W().OpenLevel(0);
    // A saved level is open here, so the launch gets past the map checks and reaches the
    // executable check; its message embeds the missing path.
    S().GameExecutable = F.Game.Path("missing/QUORBEL.EXE");
    launchAndExpect("Cannot find game executable (" + S().GameExecutable + ")");
    S().GameExecutable = exe;
    S().DosboxPath = F.Game.Path("no-dosbox");
    launchAndExpect("Cannot find Dosbox. Please specify full path to Dosbox in QuorbelEditor.ini file.");
    S().DosboxPath = dosbox;
    // After all four failures DATA.DAT is byte for byte the old one and dosbox-run.args is absent.
    EXPECT_EQ(F.Game.ReadFile("DATA.DAT"), OldSaveGame());
    EXPECT_FALSE(QFileInfo::exists(F.Game.Path("dosbox-run.args")));
}

TEST_F(Launch, AFailedLevelCheckWritesNothing) {
    W().OpenLevel(1);   // level "Two" has no player start
    // The archive is read before the launch so the failed level check can be shown to have written
    // nothing to it.
    const QByteArray archive = F.Game.ReadArchive();
    W().LaunchGame1->trigger();
    ASSERT_EQ(F.Prompts.Boxes.size(), 1u);
    EXPECT_EQ(F.Prompts.Boxes[0].Title, "Map error");
    EXPECT_EQ(F.Prompts.Boxes[0].Icon, TPromptIcon::Warning);
    EXPECT_FALSE(F.Prompts.Boxes[0].Text.isEmpty());
    EXPECT_EQ(F.Game.ReadArchive(), archive);
    EXPECT_EQ(F.Game.ReadFile("DATA.DAT"), OldSaveGame());

    // Without the check the launch goes on.
    S().CheckMapErrorsOnTest = false;
    F.Prompts.Boxes.clear();
    W().LaunchGame1->trigger();
    EXPECT_TRUE(F.Prompts.Boxes.empty());
    EXPECT_EQ(DosboxArguments(), QStringList{S().GameExecutable});
}

TEST_F(Launch, SavesPreparesTheSaveGameAndStartsDosboxInTheGameFolder) {
    W().OpenLevel(0);
    // The tile change and the finish position make the level differ from the archive, so the save
    // into its slot can be seen.
    F.Engine->Map.FillArea(3, 0, 1, 1, 2);
    F.Engine->Map.Block.FinishX = 0x1234;
    F.Engine->Map.Block.FinishY = 0x0456;
    // Hard sets TestMapDifficulty to 2, which the save game receives as the word 1 at offset 28.
    W().Hard1->trigger();
    EXPECT_EQ(S().TestMapDifficulty, 2);
    W().LaunchGame1->trigger();
    EXPECT_TRUE(F.Prompts.Boxes.empty());

    // The level went into its slot first.
    TLevelData saved = F.Game.Game.Levels[0].Level;
    // The expected record is the archive's original level with the same edits applied, built the
    // way the editor builds one.
    saved.SetBackground(3, 0, 2);
    saved.Block->FinishX = 0x1234;
    saved.Block->FinishY = 0x0456;
    const QByteArray record = BuildLevelRecord(saved);
    EXPECT_EQ(F.Game.ReadArchive().mid(int(F.Game.Game.Layout().LevelOffset[0]), record.size()), record);

    const QByteArray old = OldSaveGame();
    const QByteArray now = F.Game.ReadFile("DATA.DAT");
    ASSERT_EQ(now.size(), old.size());
    // The save game is checked range by range: rewritten bytes take their new values and every
    // untouched range still matches the old copy.
    const uint8_t name[7] = {45, 30, 44, 45, 38, 26, 41};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Byte(now, i), name[i]);
    for (int i = 7; i < 24; ++i) EXPECT_EQ(Byte(now, i), 0) << i;
    EXPECT_EQ(Word(now, 24), 0x1234);
    EXPECT_EQ(Word(now, 26), 0x0456);
    EXPECT_EQ(Word(now, 28), 1);   // hard
    EXPECT_EQ(now.mid(30, 4), old.mid(30, 4));
    EXPECT_EQ(Word(now, 34), 0);   // level 0 of group 0
    EXPECT_EQ(Word(now, 36), 9);
    for (int i = 38; i < 65; ++i) EXPECT_EQ(Byte(now, i), 0) << i;
    EXPECT_EQ(now.mid(65, 37), old.mid(65, 37));
    EXPECT_EQ(Byte(now, 102), 0);
    for (int i = 103; i < 109; ++i) EXPECT_EQ(Byte(now, i), 255) << i;
    EXPECT_EQ(now.mid(109), old.mid(109));

    EXPECT_EQ(DosboxArguments(), QStringList{S().GameExecutable});
    // Comparing canonical paths lets two spellings of the same game folder match.
    EXPECT_EQ(QFileInfo(DosboxFolder()).canonicalFilePath(), QFileInfo(F.Game.Folder).canonicalFilePath());
}

TEST_F(Launch, EasyWritesMinusOneAndParametersArriveWordForWordWithoutAShell) {
    W().OpenLevel(0);
    W().Easy1->trigger();
    // The quoted part must arrive as one argument without its quotes, and the shell tokens must
    // arrive as plain words, as the expected list shows.
    S().DosboxParameters = "-conf \"my games.conf\" -noconsole ; touch pwned $(touch pwned2)";
    W().LaunchGame1->trigger();
    EXPECT_EQ(DosboxArguments(),
              (QStringList{S().GameExecutable, "-conf", "my games.conf", "-noconsole", ";", "touch", "pwned",
                           "$(touch", "pwned2)"}));
    const QByteArray now = F.Game.ReadFile("DATA.DAT");
    // Easy is written as -1, so both bytes of the difficulty word are 255.
    EXPECT_EQ(Byte(now, 28), 255);
    EXPECT_EQ(Byte(now, 29), 255);
    EXPECT_FALSE(QFileInfo::exists(F.Game.Path("pwned")));
    EXPECT_FALSE(QFileInfo::exists(F.Game.Path("pwned2")));
}

TEST_F(Launch, AMissingSaveGameFileIsReportedAfterTheSave) {
    W().OpenLevel(0);
    // DATA.DAT is removed only after the level is open, so the launch still saves the level before
    // it finds the file missing.
    QFile::remove(F.Game.Path("DATA.DAT"));
    F.Engine->Map.FillArea(0, 0, 1, 1, 3);
    W().LaunchGame1->trigger();
    ASSERT_EQ(F.Prompts.Boxes.size(), 1u);
    EXPECT_EQ(F.Prompts.Boxes[0].Title, "QuorbelEditor");
    EXPECT_EQ(F.Prompts.Boxes[0].Icon, TPromptIcon::Error);
    EXPECT_FALSE(QFileInfo::exists(F.Game.Path("DATA.DAT")));
    QTest::qWait(200);
    EXPECT_FALSE(QFileInfo::exists(F.Game.Path("dosbox-run.args")));
    // The level had been saved.
    TLevelData saved = F.Game.Game.Levels[0].Level;
    saved.SetBackground(0, 0, 3);
    const QByteArray record = BuildLevelRecord(saved);
    EXPECT_EQ(F.Game.ReadArchive().mid(int(F.Game.Game.Layout().LevelOffset[0]), record.size()), record);
}

// Saving a level without a player start shows the report with only an Ok button and still writes
// the record to slot 1.
TEST(LevelCheck, SaveShowsTheReportAndStillSaves) {
    TEditorFixture f;
    f.W().OpenLevel(1);   // no player start
    f.Map().FillArea(0, 0, 1, 1, 5);
    f.W().Savemap1->trigger();
    ASSERT_EQ(f.Prompts.Boxes.size(), 1u);
    EXPECT_EQ(f.Prompts.Boxes[0].Title, "Map error");
    EXPECT_EQ(f.Prompts.Boxes[0].Buttons, TPromptButtons::Ok);
    TLevelData saved = f.Game.Game.Levels[1].Level;
    saved.SetBackground(0, 0, 5);
    const QByteArray record = BuildLevelRecord(saved);
    EXPECT_EQ(f.Game.ReadArchive().mid(int(f.Game.Game.Layout().LevelOffset[1]), record.size()), record);

    // Switched off in the settings: no check, no box.
    f.Engine->Settings.CheckMapErrorsOnSave = false;
    f.Prompts.Boxes.clear();
    f.W().Savemap1->trigger();
    EXPECT_TRUE(f.Prompts.Boxes.empty());
}
