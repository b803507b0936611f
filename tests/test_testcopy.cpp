// The test copy of the game: the level as the editor holds it goes into a copy of the game folder,
// with the start moved when asked, and nothing of the user's game is written.
#include "_prompts.h"
#include "_savegame.h"
#include "_testcopy.h"
#include "engine_fixture.h"
#include "fixture_game.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The demo game with its first level open and painted on (unsaved), copies made below a
// temporary folder of the test's own.
class TestCopy : public ::testing::Test {
protected:
    TestCopy() {
        InstallDemoGame(Game);
        Engine = LoadEngine(Game, Prompts);
        S().GameExecutable = Game.Path("QUORBEL.EXE");
        S().DosboxPath = "/usr/bin/dosbox-stand-in";
        S().DosboxParameters = "-exit -c \"echo a b\"";
        S().TestMapDifficulty = 2;
        Map().LoadFromArchive(0);
        Map().FillArea(1, 1, 2, 2, 3);
        TTestCopy::Root = Roots.path();
        Archive = Game.ReadArchive();
        DataDat = Game.ReadFile("DATA.DAT");
    }
    ~TestCopy() override { TTestCopy::WriteFault = nullptr; }

    TSettings& S() { return Engine->Settings; }
    TMap& Map() { return Engine->Map; }
    QStringList Copies() const { return QDir(Roots.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }
    QByteArray Read(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // The user's game is as it was before the test: archive, save game, no backups, no copies
    // in it, and the level still unsaved.
    void ExpectUserGameUntouched() {
        EXPECT_EQ(Game.ReadArchive(), Archive);
        EXPECT_EQ(Game.ReadFile("DATA.DAT"), DataDat);
        EXPECT_FALSE(QFileInfo::exists(Game.Path("QUORBEL.LBR.bak")));
        EXPECT_FALSE(QFileInfo::exists(Game.Path("DATA.DAT.bak")));
        EXPECT_TRUE(Map().Modified());
    }

    TTempGame Game;
    TScriptedPrompts Prompts;
    std::unique_ptr<TEngine> Engine;
    QTemporaryDir Roots;
    QByteArray Archive, DataDat;
};

}  // namespace

TEST(TestCopyPlacement, StandsOnTheCellCentredWithItsBottomOnTheCellsBottomEdge) {
    struct TCase {
        int Width, Height, Column, Row;
        QPoint Expected;
    } cases[] = {
        {16, 32, 10, 5, {160, 64}},   // the demo's start: two cells high, its feet in row 5
        {16, 16, 3, 4, {48, 64}},
        {24, 20, 3, 4, {44, 60}},     // wider than a cell: centred, overhanging both sides
        {8, 8, 0, 0, {4, 8}},
        {32, 48, 0, 1, {0, 0}},       // would stick out above and left of the level
    };
    for (const TCase& c : cases)
        EXPECT_EQ(StartPlacement(c.Width, c.Height, c.Column, c.Row), c.Expected)
            << c.Width << "x" << c.Height << " at " << c.Column << "," << c.Row;
}

// The copy's archive is exactly what saving the edited level with its start moved gives; the
// user's files and the level's unsaved state stay as they were.
TEST_F(TestCopy, CopyHoldsTheEditedLevelWithTheStartMovedAndTheUsersGameIsUntouched) {
    const int slot = StartObjectSlot(Map());
    ASSERT_GE(slot, 0);
    const TMapObject before = Map().Block.Objects[slot];
    const TTestCopyResult r = TTestCopy::Make(Map(), Engine->Archive, S(), QPoint(10, 5));
    ASSERT_EQ(r.Error, "");
    ExpectUserGameUntouched();
    EXPECT_EQ(Map().Block.Objects[slot].X, before.X);
    EXPECT_EQ(Map().Block.Objects[slot].Y, before.Y);

    // The same level saved, with the start placed by hand, into another copy of the game.
    TTempGame expected;
    InstallDemoGame(expected);
    TScriptedPrompts prompts;
    auto other = LoadEngine(expected, prompts);
    other->Archive.Backups.Enabled = false;
    other->Map.LoadFromArchive(0);
    other->Map.FillArea(1, 1, 2, 2, 3);
    ASSERT_EQ(other->Map.PlaceObject(slot, 160, 64), TEdit::Changed);   // START is 16 x 32
    other->Map.SaveToArchive(0);
    EXPECT_TRUE(Read(r.Run.Folder + "QUORBEL.LBR") == expected.ReadArchive());

    // DATA.DAT as "Launch game" prepares it, at the chosen difficulty.
    WriteTestSave(FindDataDat(expected.Folder), other->Map, 2, other->Archive.Backups);
    EXPECT_TRUE(Read(r.Run.Folder + "DATA.DAT") == expected.ReadFile("DATA.DAT"));

    // DOSBox runs the copy's program in the copy, with the user's parameters.
    EXPECT_TRUE(r.Run.Folder.startsWith(Roots.path() + "/"));
    EXPECT_EQ(r.Run.Program, "/usr/bin/dosbox-stand-in");
    EXPECT_EQ(r.Run.Arguments, (QStringList{r.Run.Folder + "QUORBEL.EXE", "-exit", "-c", "echo a b"}));
    EXPECT_EQ(Read(r.Run.Folder + "QUORBEL.EXE"), Game.ReadFile("QUORBEL.EXE"));
}

TEST_F(TestCopy, WithoutACellTheStartStaysWhereTheLevelHasIt) {
    const TTestCopyResult r = TTestCopy::Make(Map(), Engine->Archive, S(), std::nullopt);
    ASSERT_EQ(r.Error, "");
    qint64 offset = 0;
    const std::vector<uint8_t> record = Map().ArchiveRecord(0, offset);
    const QByteArray copied = Read(r.Run.Folder + "QUORBEL.LBR");
    EXPECT_TRUE(copied.mid(offset, qsizetype(record.size())) ==
                QByteArray(reinterpret_cast<const char*>(record.data()), qsizetype(record.size())));
    EXPECT_EQ(copied.size(), Archive.size());
    ExpectUserGameUntouched();
}

// The game folder's files are copied, subfolders too; the editor's backups and rollback records
// are not.
TEST_F(TestCopy, CopiesTheGameFolderWithoutTheEditorsBackups) {
    Game.WriteFile("SOUNDS/BOOM.VOC", "boom");
    Game.WriteFile("QUORBEL.LBR.bak", "old");
    Game.WriteFile("QUORBEL.LBR.bak.a1B2c3", "cut");
    Game.WriteFile("DATA.DAT.journal", "j");
    const TTestCopyResult r = TTestCopy::Make(Map(), Engine->Archive, S(), std::nullopt);
    ASSERT_EQ(r.Error, "");
    EXPECT_EQ(Read(r.Run.Folder + "SOUNDS/BOOM.VOC"), "boom");
    EXPECT_TRUE(QFileInfo::exists(r.Run.Folder + "config"));
    for (const char* name : {"QUORBEL.LBR.bak", "QUORBEL.LBR.bak.a1B2c3", "DATA.DAT.journal"})
        EXPECT_FALSE(QFileInfo::exists(r.Run.Folder + name)) << name;
}

// Each failure says its line, leaves no copy behind and writes nothing of the user's game.
TEST_F(TestCopy, FailuresSayTheirLineAndLeaveNothing) {
    struct TCase {
        const char* Name;
        std::function<void()> Prepare;
        QString Line;   // the error, or how it begins
    };
    const TCase cases[] = {
        {"no start", [&] { Map().ClearObject(StartObjectSlot(Map())); }, "The level has no start (object type 0)."},
        {"no archive slot", [&] { Map().LevelIndex = -1; }, "Save the level into the game once before testing it."},
        {"the disk fills while the archive is copied",
         [&] {
             TTestCopy::WriteFault = [](const QString& path) {
                 return path.endsWith("/QUORBEL.LBR") ? QString("No space left on device") : QString();
             };
         },
         "Cannot copy " + Game.Path("QUORBEL.LBR") + " into the test copy (No space left on device)."},
        {"the level cannot be written into the copy's archive",
         [&] {
             int seen = 0;
             TTestCopy::WriteFault = [seen](const QString& path) mutable {
                 return path.endsWith("/QUORBEL.LBR") && ++seen == 2 ? QString("Input/output error") : QString();
             };
         },
         "Cannot write the level into the test copy's "},
        {"the game has no save-game file", [&] { QFile::remove(Game.Path("DATA.DAT")); },
         "DATA.DAT: the save-game file does not exist"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Map().LoadFromArchive(0);
        Map().FillArea(1, 1, 1, 1, 3);
        Game.WriteFile("DATA.DAT", DataDat);
        TTestCopy::WriteFault = nullptr;
        c.Prepare();
        const TTestCopyResult r = TTestCopy::Make(Map(), Engine->Archive, S(), QPoint(5, 5));
        if (c.Line.endsWith('.'))
            EXPECT_EQ(r.Error, c.Line);
        else
            EXPECT_TRUE(r.Error.startsWith(c.Line) || r.Error.endsWith(c.Line)) << r.Error.toStdString();
        EXPECT_FALSE(r.Error.contains('\n') || r.Error.contains('\r'));
        EXPECT_TRUE(r.Run.Program.isEmpty());
        EXPECT_EQ(Copies(), QStringList());
        EXPECT_EQ(Game.ReadArchive(), Archive);
    }
}

// Copies of this editor go when it asks (its start and close); those of editors that no longer
// run go at any start; those of a running editor stay.
TEST_F(TestCopy, OldCopiesAreRemovedButNotThoseOfARunningEditor) {
    ASSERT_EQ(TTestCopy::Make(Map(), Engine->Archive, S(), std::nullopt).Error, "");
    QDir root(Roots.path());
    const QString gone = QString(TTestCopy::Prefix) + "2147483600-AbCdEf";   // no such process
    const QString running = QString(TTestCopy::Prefix) + "1-XyZabc";           // init runs
    const QString other = "quorbel-something-else";
    for (const QString& name : {gone, running, other}) {
        ASSERT_TRUE(root.mkpath(name + "/SUB"));
        QFile f(root.filePath(name + "/SUB/FILE"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(Copies().size(), 4);

    EXPECT_EQ(TTestCopy::RemoveOldCopies(false), 1);
    EXPECT_EQ(Copies().size(), 3);
    EXPECT_FALSE(Copies().contains(gone));
    EXPECT_EQ(TTestCopy::RemoveOldCopies(true), 1);
    EXPECT_EQ(Copies(), (QStringList{other, running}));
}
