// quorbel-tool diff and text, run as the user (and git) runs them: a table of level pairs that
// differ in one thing each gives the expected lines and exit status; levels named in the game,
// as .qbl files and as Tiled maps compare alike; and git diff with the README's textconv shows an
// edit of a level file in words.
#include "tiled_maps.h"
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

using namespace TiledMaps;

namespace {

// Splitting with SkipEmptyParts drops the trailing newline and any blank lines, so empty output
// gives an empty list, which is what the "same level" case expects.
QStringList Lines(const QString& out) { return out.split('\n', Qt::SkipEmptyParts); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// diff

TEST(LevelDiff, ATableOfEditsGivesTheExpectedLinesAndExitStatus) {
    // The first level of the fixture game is the base that every case edits; it is written once,
    // with tileset 0, as the left side of each diff.
    TToolGame t(YardGame());
    const TLevelData yard = t.Game.Game.Levels[0].Level;
    t.Game.WriteFile("yard.qbl", BuildStandaloneLevel(yard, 0));
    // b and door1 refer into the unedited level, so expected lines for values the table does not
    // set itself (door 1's EntranceTop and DestY, the ladder tiles, sprite and raw values) follow
    // whatever the fixture holds.
    const TLevelBlock& b = *yard.Block;
    const TDoor& door1 = b.Doors[1];

    // Says holds the whole expected output; empty means the two files are the same level. Tileset
    // goes to BuildStandaloneLevel for the edited file only, so the tileset case changes no level
    // data and writes tileset 1.
    struct TCase {
        const char* Name;
        std::function<void(TLevelData&)> Edit;
        QStringList Says;   // the whole output, line by line
        uint8_t Tileset = 0;
    };
    // A fill of one value over a rectangle collapses into one line with inclusive corners and its
    // size: FillBackground(0, 0, 3, 2, 9) covers x 0 to 2 and y 0 to 1, shown as "0, 0 to 2, 1 (3
    // x 2)". Unused2[3] is reported as Unnamed[5], so the diff numbers an object's unnamed bytes
    // as one run.
    const std::vector<TCase> cases = {
        {"the same level", [](TLevelData&) {}, {}},
        {"one background cell", [](TLevelData& l) { l.SetBackground(3, 2, 9); }, {"background 3, 2: 5 -> 9"}},
        {"one foreground tile erased", [](TLevelData& l) { l.SetForeground(4, 5, 0); },
         {"foreground 4, 5: 16 -> none"}},
        {"a painted rectangle over mixed tiles", [](TLevelData& l) { l.FillBackground(0, 0, 3, 2, 9); },
         {"background 0, 0 to 2, 1 (3 x 2): 0/1/2/3 -> 9"}},
        {"a rectangle over many tiles", [](TLevelData& l) { l.FillBackground(2, 1, 8, 6, 19); },
         {"background 2, 1 to 9, 6 (8 x 6): mixed 3-15 -> 19"}},
        {"two apart", [](TLevelData& l) {
             // Two cells that are not next to each other give two lines, not one rectangle around
             // both.
             l.SetForeground(0, 0, 17);
             l.SetForeground(11, 7, 18);
         },
         {"foreground 0, 0: none -> 17", "foreground 11, 7: none -> 18"}},
        {"the tileset", [](TLevelData&) {}, {"Tileset 0 -> 1"}, 1},
        {"a level-wide value", [](TLevelData& l) { l.Block->CapsuleCount = 5; }, {"CapsuleCount 2 -> 5"}},
        {"a scrolling border", [](TLevelData& l) { l.Block->BorderRight = 10; }, {"BorderRight 12 -> 10"}},
        {"an object's field", [](TLevelData& l) { l.Block->Objects[1].Var1 = 10; }, {"object 1 (BAT): Var1 9 -> 10"}},
        {"an object moved", [](TLevelData& l) { l.Block->Objects[2].X += 16; }, {"object 2 (BAT): X 128 -> 144"}},
        {"an object added", [](TLevelData& l) { l.AddObject(1, 32, 32, 3); },
         {"object 3 (BAT) added: ObjType 1, X 32, Y 32, Behavior 3, Var1 0, Var2 0, Var3 0, Var4 0, Var5 0"}},
        {"an object removed", [](TLevelData& l) { l.Block->Objects[0] = FreedObject(); },
         {"object 0 (START) removed (was ObjType 0, X 16, Y 80, Behavior 0, Var1 0, Var2 0, Var3 0, Var4 0, Var5 0)"}},
        {"an unnamed byte of an object", [](TLevelData& l) { l.Block->Objects[1].Unused2[3] = 0x5B; },
         {"object 1 (BAT): Unnamed[5] 5a -> 5b"}},
        {"a door's destination", [](TLevelData& l) { l.Block->Doors[0].DestX = 112; },
         {QString("door 0: DestX %1 -> 112").arg(yard.Block->Doors[0].DestX)}},
        {"a door removed", [](TLevelData& l) { l.Block->DoorCount = 1; },
         {QString("door 1 removed (was EntranceLeft 9, EntranceRight 9, EntranceTop %1, EntranceBottom 6, "
                  "DestX 32, DestY %2, BorderLeft 0, BorderRight 12, BorderTop 0, BorderBottom 8)")
              .arg(door1.EntranceTop)
              .arg(door1.DestY)}},
        {"a switch's kind", [](TLevelData& l) { l.Block->Switches[1].Kind = 3; }, {"switch 1: Kind 1 -> 3"}},
        {"a lock's colour and place", [](TLevelData& l) {
             // Two fields of one lock share one line, with X listed before Color although Color is
             // edited first.
             l.Block->Locks[0].Color = 1;
             l.Block->Locks[0].X = 11;
         },
         {"lock 0: X 10 -> 11, Color 2 -> 1"}},
        {"a tile class", [](TLevelData& l) { l.Block->LadderTiles = {40, 46}; },
         {QString("LadderTiles: First %1 -> 40, Last %2 -> 46").arg(b.LadderTiles.First).arg(b.LadderTiles.Last)}},
        {"a sprite property", [](TLevelData& l) { l.Block->Sprites[1].Props[2] = 0xA5; },
         {QString("sprite 1 (BAT): Props[2] %1 -> a5").arg(b.Sprites[1].Props[2], 2, 16, QChar('0'))}},
        {"raw values", [](TLevelData& l) {
             // The expected lines list HurtFlags before RawValuesB, the opposite of the edit
             // order, so the output follows the diff's own order.
             l.Block->RawValuesB[40] = 7777;
             l.Block->HurtFlags[160] = 9;
         },
         {QString("HurtFlags[160] %1 -> 9").arg(b.HurtFlags[160]), QString("RawValuesB[40] %1 -> 7777").arg(b.RawValuesB[40])}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a fresh copy of the level, so edits never pile up from one case to
        // the next.
        TLevelData edited = yard;
        c.Edit(edited);
        t.Game.WriteFile("edited.qbl", BuildStandaloneLevel(edited, c.Tileset));
        const TToolRun r = t.Run({"diff", "yard.qbl", "edited.qbl"});
        // Exit 0 means no difference and 1 means some; stderr is printed if the status is wrong.
        EXPECT_EQ(r.Exit, c.Says.isEmpty() ? 0 : 1) << qPrintable(r.Err);
        EXPECT_EQ(Lines(r.Out), c.Says);
        // Even when differences are found, nothing goes to stderr.
        EXPECT_TRUE(r.Err.isEmpty()) << qPrintable(r.Err);
    }
}

// A level of the game, its level file and its Tiled maps are the same level; a transformation
// block moved in the map and a level of another size show as such.
TEST(LevelDiff, LevelsFromTheGameFilesAndMapsCompareAlike) {
    TToolGame t(YardGame());
    // The same level is written three ways: as a level file by name, as a .tmx map by name, and as
    // a .tmj map by index.
    ASSERT_EQ(t.Run({"export", "Yard", "yard.qbl"}).Exit, 0);
    ASSERT_EQ(t.Run({"tmx", "Yard", "yard.tmx"}).Exit, 0);
    ASSERT_EQ(t.Run({"tmx", "0", "yard.tmj"}).Exit, 0);
    // The pairs mix names, indexes, level files and both map kinds, and one pair is given in both
    // orders.
    for (const QStringList& pair : {QStringList{"Yard", "0"}, QStringList{"Yard", "yard.qbl"}, QStringList{"yard.qbl", "Yard"},
                                    QStringList{"0", "yard.tmx"}, QStringList{"yard.tmj", "yard.tmx"}}) {
        const TToolRun r = t.Run(QStringList{"diff"} + pair);
        EXPECT_EQ(r.Exit, 0) << qPrintable(pair.join(' ')) << ": " << qPrintable(r.Out + r.Err);
        EXPECT_TRUE(r.Out.isEmpty()) << qPrintable(r.Out);
    }

    QString xml = QString::fromUtf8(ReadBytes(t.Path("yard.tmx")));
    // The object is moved 16 pixels, one cell, so the block's X goes from 7 to 8. The gid 1 + 2
    // means tile 2 counted from a first gid of 1, as Tiled numbers tiles.
    MoveObject(xml, "B 1", 16, 0);
    SetGid(xml, "background", 12, 0, 7, 1 + 2);
    WriteBytes(t.Path("moved.tmx"), xml.toUtf8());
    TToolRun r = t.Run({"diff", "Yard", "moved.tmx"});
    EXPECT_EQ(r.Exit, 1);
    EXPECT_EQ(Lines(r.Out), QStringList({"background 0, 7: 7 -> 2", "transformation block 1: X 7 -> 8"}));

    // Tiny is a 1 x 1 level, so the size line comes first and cells past its edges show as
    // "outside".
    r = t.Run({"diff", "Yard", "Tiny"});
    EXPECT_EQ(r.Exit, 1);
    ASSERT_FALSE(Lines(r.Out).isEmpty());
    EXPECT_EQ(Lines(r.Out).first(), "size 12 x 8 -> 1 x 1");
    EXPECT_TRUE(Lines(r.Out).contains("background 1, 0 to 11, 7 (11 x 8): mixed 0-15 -> outside")) << qPrintable(r.Out);
    // Records only the first level has come in their place: the blocks before the data behind them.
    const qsizetype block = Lines(r.Out).indexOf(QRegularExpression("transformation block 1 removed .*"));
    EXPECT_GE(block, 0);
    // value() returns an empty string when block + 1 is past the end, so a missing line fails the
    // check instead of reading out of range.
    EXPECT_EQ(Lines(r.Out).value(block + 1), "transformation data after the blocks 476 bytes -> 0 bytes");
}

TEST(LevelDiff, ErrorsExitWithTwoAndOneLine) {
    TToolGame t(YardGame());
    // A level file that ends after six bytes.
    t.Game.WriteFile("short.qbl", QByteArray("QBL\0\x02\0", 6));
    // A map file whose JSON stops part-way.
    t.Game.WriteFile("bad.tmj", "{\"width\": ");
    // The cases are a missing file, a short file, bad JSON, an unknown level name, text of a
    // missing map, and diff with one argument, which is a usage error.
    const QList<QStringList> cases = {{"diff", "Yard", "missing.qbl"}, {"diff", "short.qbl", "Yard"},
                                      {"diff", "Yard", "bad.tmj"},     {"diff", "Yard", "Nowhere"},
                                      {"text", "missing.tmx"},          {"diff", "Yard"}};
    for (const QStringList& args : cases) {
        SCOPED_TRACE(qPrintable(args.join(' ')));
        const TToolRun r = t.Run(args);
        // Every error exits 2 with nothing on stdout.
        EXPECT_EQ(r.Exit, 2);
        EXPECT_TRUE(r.Out.isEmpty()) << qPrintable(r.Out);
        EXPECT_GE(r.ErrLines().size(), 1);
        EXPECT_LE(r.ErrLines().size(), 2) << qPrintable(r.Err);   // a usage error adds the usage
        EXPECT_FALSE(DoubledPunctuation(r.Err)) << qPrintable(r.Err);
    }
}

// ---------------------------------------------------------------------------------------------
// text

TEST(LevelText, EveryByteShowsAndTheTextIsStable) {
    TToolGame t(YardGame());
    const TLevelData yard = t.Game.Game.Levels[0].Level;
    t.Game.WriteFile("yard.qbl", BuildStandaloneLevel(yard, 0));
    const TToolRun first = t.Run({"text", "yard.qbl"});
    ASSERT_EQ(first.Exit, 0) << qPrintable(first.Err);
    // A second run must give byte-for-byte the same text.
    EXPECT_EQ(t.Run({"text", "yard.qbl"}).Out, first.Out);
    const QStringList lines = Lines(first.Out);
    EXPECT_EQ(lines.value(0), "size 12 x 8");
    EXPECT_TRUE(lines.contains("background row 2: 2 3 4 5 6 7 8 9 10 11 12 13")) << qPrintable(first.Out);
    EXPECT_TRUE(lines.contains("object 1 (BAT): ObjType 1, X 64, Y 32, Behavior 3, Var1 9, Var2 0, Var3 0, Var4 0, "
                               "Var5 0, Unnamed 00 00 00 00 00 5a 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                               "00 00 00"))
        << qPrintable(first.Out);
    EXPECT_TRUE(lines.contains("CapsuleCount 2"));

    // Any byte of the level block or the planes changed changes the text, and only a line or two.
    const qsizetype blockAt = 8 + 3 * 12 * 8;
    const QByteArray file = t.Game.ReadFile("yard.qbl");
    // Two offsets fall before the block, one of them inside the planes at 8 + 192 + 5; the other
    // three fall inside the block.
    for (qsizetype at : {qsizetype(9), qsizetype(8 + 2 * 12 * 8 + 5), blockAt + 1811, blockAt + 3076 + 20 + 101, blockAt + 13337}) {
        SCOPED_TRACE(at);
        QByteArray changed = file;
        // XOR with 0x40 flips one bit, so the byte always differs from the original.
        changed[at] = char(changed[at] ^ 0x40);
        t.Game.WriteFile("changed.qbl", changed);
        const TToolRun r = t.Run({"text", "changed.qbl"});
        ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
        const QStringList now = Lines(r.Out);
        int differ = 0;
        // Counts lines of the new text that the old text lacks; a one-byte change must touch at
        // least one line and at most two.
        for (const QString& line : now) differ += !lines.contains(line);
        EXPECT_GE(differ, 1);
        EXPECT_LE(differ, 2);
    }
}

// The README's lines for git: with them, git diff of a level file shows the edit in words.
TEST(LevelText, GitDiffWithTheTextconvShowsAnEditInWords) {
    const QString git = QStandardPaths::findExecutable("git");
    // Without git there is nothing to run, so the test is skipped rather than failed.
    if (git.isEmpty()) GTEST_SKIP() << "git is not installed";
    TToolGame t(YardGame());
    QTemporaryDir repo;
    ASSERT_TRUE(repo.isValid());
    const QDir dir(repo.path());
    auto run = [&](const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME points into the temporary repository, and system and global configs are switched
        // off, so the user's own git settings cannot change the result.
        env.insert("HOME", repo.path());
        env.insert("GIT_CONFIG_NOSYSTEM", "1");
        env.insert("GIT_CONFIG_GLOBAL", "/dev/null");
        // The tool runs under git as the textconv filter, so Qt's offscreen platform keeps it from
        // needing a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(repo.path());
        // A name and email given with -c let the commit succeed with no git config at all.
        p.start(git, QStringList{"-c", "user.name=Level Maker", "-c", "user.email=maker@example.org"} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        // Every git command must succeed; its stderr is shown when one fails.
        EXPECT_EQ(p.exitCode(), 0) << qPrintable(args.join(' ')) << ": " << p.readAllStandardError().constData();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    run({"init", "-q"});
    // As the README shows them.
    {
        QFile f(dir.filePath(".gitattributes"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("*.qbl diff=quorbel\n");
    }
    // Git runs textconv through a shell and appends the file's name, so the tool's path is quoted
    // in case it holds spaces.
    run({"config", "diff.quorbel.textconv", "'" + t.Path("quorbel-tool") + "' text"});
    TLevelData level = t.Game.Game.Levels[0].Level;
    WriteBytes(dir.filePath("yard.qbl"), BuildStandaloneLevel(level, 0));
    run({"add", "."});
    // The unedited level is committed first, so the later git diff compares against it.
    run({"commit", "-q", "-m", "Yard"});

    level.Block->Doors[0].DestX = 112;
    level.SetBackground(3, 2, 9);
    WriteBytes(dir.filePath("yard.qbl"), BuildStandaloneLevel(level, 0));
    // git diff shows the working file against the commit, both passed through the textconv filter.
    const QStringList diff = Lines(run({"diff"}));
    EXPECT_TRUE(diff.contains("-background row 2: 2 3 4 5 6 7 8 9 10 11 12 13")) << qPrintable(diff.join('\n'));
    EXPECT_TRUE(diff.contains("+background row 2: 2 3 4 9 6 7 8 9 10 11 12 13")) << qPrintable(diff.join('\n'));
    EXPECT_TRUE(diff.filter(QRegularExpression("^\\+door 0: .*DestX 112,")).size() == 1) << qPrintable(diff.join('\n'));
    // "Binary files" would mean git compared the raw bytes and did not apply the textconv.
    EXPECT_FALSE(diff.join('\n').contains("Binary files")) << qPrintable(diff.join('\n'));
}
