// quorbel-tool export, import, stats and check, run as a program on small fixture games.
#include "_builder.h"
#include "engine_fixture.h"
#include "fixture_game.h"
#include "tool_run.h"
#include "_prompts.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// SmallGame with room to spare behind level Two, a third level of tileset 0 with transformation
// block data of its own, and a level too large for the small slots.
TGameDescription ToolGame() {
    TGameDescription g = SmallGame();
    g.Levels[0].Level.Block->ItemFirstTile[1] = 16;   // tile 16 is a 100 points item
    g.Levels[0].Level.Block->ItemLastTile[1] = 16;
    g.Levels[1].Level.Leftover = QByteArray(100, '\0');
    TLevelData& three = g.AddLevel("Three", 0, 4, 3).Level;
    three.SetSprite(0, "START", 16, 16, 0);
    three.AddObject(0, 0, 0, 0);
    three.AddTransBlock(1, 1, 1, 2, {7, 8});
    three.Leftover = QByteArray(30, '\0');
    TLevelData& wide = g.AddLevel("Wide", 1, 30, 20).Level;
    wide.SetSprite(0, "START", 16, 16, 0);
    wide.AddObject(0, 0, 0, 0);
    return g;
}

}  // namespace

TEST(LevelTool, StatsPrintsThePanelTexts) {
    TToolGame t(ToolGame());
    const TToolRun r = t.Run({"stats", "One"});
    EXPECT_EQ(r.Exit, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, "Caps: 0  Tre: 1  Heal: 0/0  Mon: 0  Obj: 1\nPoints: 100\n");
}

TEST(LevelTool, ExportWritesTheLevelAndImportPutsItBack) {
    TToolGame t(ToolGame());
    const QByteArray before = t.Game.ReadArchive();
    const TToolRun e = t.Run({"export", "0", "one.qbl"});
    ASSERT_EQ(e.Exit, 0) << e.Err.toStdString();
    EXPECT_EQ(t.Game.ReadFile("one.qbl"), BuildStandaloneLevel(t.Game.Game.Levels[0].Level, 0));
    const TToolRun i = t.Run({"import", "one.qbl", "0"});
    EXPECT_EQ(i.Exit, 0) << i.Err.toStdString();
    EXPECT_EQ(t.Game.ReadArchive(), before);
}

TEST(LevelTool, ImportKeepsTheSlotsTransformationBlocks) {
    TToolGame t(ToolGame());
    ASSERT_EQ(t.Run({"export", "One", "one.qbl"}).Exit, 0);
    const TToolRun r = t.Run({"import", "one.qbl", "Three"});
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();

    TScriptedPrompts prompts;
    auto e = LoadEngine(t.Game, prompts);
    e->Map.LoadFromArchive(2);
    const TLevelData& one = t.Game.Game.Levels[0].Level;
    const TLevelData& three = t.Game.Game.Levels[2].Level;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) EXPECT_EQ(e->Map.Cell(x, y), one.Cell(x, y));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(e->Map.TransBlockData), three.TransData.size()),
              three.TransData);
    EXPECT_EQ(e->Map.TransBlockTile(0, 1), 8);
}

TEST(LevelTool, ImportRefusesAnotherTilesetUnlessForcedAndARecordThatDoesNotFit) {
    TToolGame t(ToolGame());
    ASSERT_EQ(t.Run({"export", "One", "one.qbl"}).Exit, 0);
    ASSERT_EQ(t.Run({"export", "Wide", "wide.qbl"}).Exit, 0);
    const QByteArray before = t.Game.ReadArchive();

    TToolRun r = t.Run({"import", "one.qbl", "Two"});   // tileset 0 into a level of tileset 1
    EXPECT_EQ(r.Exit, 2);
    EXPECT_TRUE(r.Err.contains("--force")) << r.Err.toStdString();
    EXPECT_EQ(t.Game.ReadArchive(), before);

    r = t.Run({"import", "wide.qbl", "Two"});   // same tileset, but 30 x 20 into a 1 x 1 slot
    EXPECT_EQ(r.Exit, 2);
    EXPECT_TRUE(r.Err.contains("bytes too long")) << r.Err.toStdString();
    EXPECT_EQ(r.Err.count('\n'), 1);
    EXPECT_EQ(t.Game.ReadArchive(), before);

    r = t.Run({"import", "one.qbl", "Two", "--force"});   // 4 x 3 fits the slack
    EXPECT_EQ(r.Exit, 0) << r.Err.toStdString();
    EXPECT_NE(t.Game.ReadArchive(), before);
}

TEST(LevelTool, CheckReportsEachLevelAndExitsOneOnProblems) {
    TToolGame t(ToolGame());
    TToolRun r = t.Run({"check", "One", "2"});
    EXPECT_EQ(r.Exit, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, "0 One: ok\n2 Three: ok\n");

    r = t.Run({"check"});   // Two has no player start
    EXPECT_EQ(r.Exit, 1);
    EXPECT_EQ(r.Out, "0 One: ok\n1 Two:\n  The level has no player start (no object of type 0).\n"
                     "2 Three: ok\n3 Wide: ok\n");
}

TEST(LevelTool, BadUsageExitsTwo) {
    TToolGame t(ToolGame());
    for (const QStringList& args : {QStringList{"stats"}, QStringList{"check", "9"},
                                    QStringList{"export", "0"}, QStringList{"import", "x.qbl", "0", "--forse"},
                                    QStringList{"import", "missing.qbl", "0"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const TToolRun r = t.Run(args);
        EXPECT_EQ(r.Exit, 2);
        EXPECT_FALSE(r.Err.isEmpty());
    }
}

// ---------------------------------------------------------------------------------------------
// Nothing lost: the backup, the refusal to write over the game's files, writes cut short, and
// numbers of the configuration that no arithmetic can trust.

TEST(LevelTool, TheFirstImportLeavesABackupOfTheArchiveAsItWas) {
    TToolGame t(ToolGame());
    ASSERT_EQ(t.Run({"export", "One", "one.qbl"}).Exit, 0);
    const QByteArray original = t.Game.ReadArchive();
    TToolRun r = t.Run({"import", "one.qbl", "Three"});
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    EXPECT_EQ(t.Game.ReadFile("QUORBEL.LBR.bak"), original);
    const QByteArray afterFirst = t.Game.ReadArchive();
    ASSERT_NE(afterFirst, original);

    // Each run copies the archive it found, replacing the older copy; --no-backup copies nothing.
    ASSERT_EQ(t.Run({"import", "one.qbl", "One"}).Exit, 0);
    EXPECT_EQ(t.Game.ReadFile("QUORBEL.LBR.bak"), afterFirst);
    const QByteArray afterSecond = t.Game.ReadArchive();
    for (const QStringList& args : {QStringList{"--no-backup", "import", "one.qbl", "Three"},
                                    QStringList{"import", "one.qbl", "Three", "--no-backup"}}) {
        r = t.Run(args);
        EXPECT_EQ(r.Exit, 0) << r.Err.toStdString();
        EXPECT_EQ(t.Game.ReadFile("QUORBEL.LBR.bak"), afterFirst);
    }
    // Commands that write nothing into the archive make no copy.
    QFile::remove(t.Path("QUORBEL.LBR.bak"));
    ASSERT_EQ(t.Run({"export", "Two", "two.qbl"}).Exit, 0);
    ASSERT_EQ(t.Run({"stats", "One"}).Exit, 0);
    EXPECT_FALSE(QFile::exists(t.Path("QUORBEL.LBR.bak")));
    (void)afterSecond;
}

TEST(LevelTool, NoOutputIsWrittenOverTheGamesFiles) {
    TToolGame t(ToolGame());
    t.Game.WriteFile("DATA.DAT", QByteArray(700, '\x02'));
    const QByteArray archive = t.Game.ReadArchive();
    const QStringList commands[] = {
        {"export", "0", "QUORBEL.LBR"},
        {"export", "One", "./QUORBEL.LBR"},
        {"export", "0", t.Game.ArchivePath()},
        {"export", "0", "DATA.DAT"},
        {"sheet", "0", "QUORBEL.LBR"},
        {"render", "0", "QUORBEL.LBR"},
        {"minimap", "0", "DATA.DAT"},
        {"tmx", "0", "QUORBEL.LBR"},
    };
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const TToolRun r = t.Run(args);
        EXPECT_EQ(r.Exit, 2);
        EXPECT_EQ(r.ErrLines().size(), 1) << r.Err.toStdString();
        EXPECT_TRUE(r.Err.contains("is the game's file")) << r.Err.toStdString();
        EXPECT_EQ(t.Game.ReadArchive(), archive);
        EXPECT_EQ(t.Game.ReadFile("DATA.DAT"), QByteArray(700, '\x02'));
    }
}

// A file-size limit cuts the write of the record part-way: the old bytes go back and the error
// says so in one line. With backups on, the copy (a whole file) is what the limit stops first,
// and nothing is written at all.
TEST(LevelTool, AWriteCutShortByAFileSizeLimitLeavesTheArchiveAsItWas) {
    TToolGame t(ToolGame());
    ASSERT_EQ(t.Run({"export", "One", "one.qbl"}).Exit, 0);
    const QByteArray original = t.Game.ReadArchive();
    const TGameLayout layout = t.Game.Game.Layout();
    const qint64 start = layout.LevelOffset[2];   // level Three
    const qint64 blocks = start / 1024 + 1;       // bash counts the limit in 1,024-byte blocks
    ASSERT_LT(blocks * 1024, start + 13000);
    auto limited = [&](const QString& options) {
        return RunTool("/bin/bash",
                       {"-c", QString("ulimit -f %1 && exec ./quorbel-tool %2 import one.qbl Three")
                                  .arg(blocks)
                                  .arg(options)},
                       t.Game.Folder);
    };

    TToolRun r = limited("--no-backup");
    EXPECT_EQ(r.Exit, 2);
    ASSERT_EQ(r.ErrLines().size(), 1) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains("could not write")) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains("File too large")) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains("The old bytes were put back")) << r.Err.toStdString();
    EXPECT_EQ(t.Game.ReadArchive(), original);

    r = limited("");
    EXPECT_EQ(r.Exit, 2);
    ASSERT_EQ(r.ErrLines().size(), 1) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains("Cannot make the backup copy")) << r.Err.toStdString();
    EXPECT_EQ(t.Game.ReadArchive(), original);
    EXPECT_FALSE(QFile::exists(t.Path("QUORBEL.LBR.bak")));
}

TEST(LevelTool, NumbersOutOfRangeAreOneLineErrors) {
    struct TCase {
        const char* Name;
        QByteArray FirstLevelEntry;
        QStringList Args;
        const char* Says;
    };
    const TCase cases[] = {
        {"first level entry at the integer limit", "2147483647", {"info"}, "First_Level_File_Index"},
        {"... and a level opened", "2147483647", {"stats", "0"}, "First_Level_File_Index"},
        {"negative first level entry", "-1", {"info", "--json"}, "First_Level_File_Index"},
        {"first level entry past the table", "65535", {"stats", "0"}, "entry 65535 does not exist"},
        {"a tileset without tiles", "", {"sheet", "Empty", "empty.bmp"}, "has no tiles"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGameDescription g = ToolGame();
        g.Tilesets.push_back(TGameTileset::Plain("Empty", 0));
        TToolGame t(g);
        if (!c.FirstLevelEntry.isEmpty()) {
            QByteArray ini = t.Game.ReadFile("config/Test.ini");
            const qsizetype at = ini.indexOf("First_Level_File_Index=") + 23;
            ini.replace(at, ini.indexOf('\r', at) - at, c.FirstLevelEntry);
            t.Game.WriteFile("config/Test.ini", ini);
        }
        const TToolRun r = t.Run(c.Args);
        EXPECT_EQ(r.Exit, 2);
        EXPECT_EQ(r.ErrLines().size(), 1) << r.Err.toStdString();
        EXPECT_TRUE(r.Err.contains(c.Says)) << r.Err.toStdString();
        EXPECT_FALSE(QFile::exists(t.Path("empty.bmp")));
    }
}

// The mask cache is only a cache: with no folder to write it into, an import (which selects the
// level's tileset) still saves the level.
TEST(LevelTool, AMaskCacheThatCannotBeWrittenStopsNoImport) {
    TToolGame t(ToolGame());
    TLevelData painted = t.Game.Game.Levels[0].Level;
    painted.SetBackground(2, 2, 7);
    t.Game.WriteFile("one.qbl", BuildStandaloneLevel(painted, 0));
    ASSERT_TRUE(QDir(t.Path("tilesets")).removeRecursively());
    const TToolRun r = t.Run({"import", "one.qbl", "0"});
    EXPECT_EQ(r.Exit, 0) << qPrintable(r.Err);
    TGameDescription want = t.Game.Game;
    want.Levels[0].Level = painted;
    EXPECT_EQ(t.Game.ReadArchive(), want.BuildArchive());
    EXPECT_FALSE(QFile::exists(t.Path("tilesets/Rock_mask.bmp")));
}
