// A write into the archive that is cut off (the process killed, the power gone) is rolled back
// by whoever opens the archive next, and a file put in the archive's place during a save does
// not get the bytes. quorbel-tool runs as a program here, with a preloaded library that kills it
// in the middle of its write (tests/shim/cut_write.cpp).
#include "_builder.h"
#include "fixture_game.h"
#include "tool_run.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Level One with room behind its record, so that it is not the archive's last entry, and level
// One painted as the level file that the tool imports.
TGameDescription Game() {
    TGameDescription g = SmallGame();
    g.Levels[0].Level.Leftover = QByteArray(300, '\x11');
    return g;
}
// Changed at its start (the tiles) and near its end (an object slot), so that half a write of
// it is neither the old record nor the new one.
TLevelData Painted(const TGameDescription& g) {
    TLevelData l = g.Levels[0].Level;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) l.SetBackground(x, y, uint16_t(9 + x));
    l.Block->Objects[149].Var1 = 77;
    return l;
}
QByteArray ArchiveWithRecord(const TGameDescription& g, int level, const TLevelData& data) {
    QByteArray archive = g.BuildArchive();
    const QByteArray record = BuildLevelRecord(data);
    archive.replace(int(g.Layout().LevelOffset[level]), record.size(), record);
    return archive;
}

// The environment that makes the tool's first write stop as `cut` says.
QList<QPair<QString, QString>> Cut(const QString& cut, const QString& variable = "QUORBEL_CUT") {
    // A sanitizer runtime must otherwise come first among the preloaded libraries.
    QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    if (!asan.isEmpty()) asan += ':';
    return {{"LD_PRELOAD", QUORBEL_CUT_SHIM}, {variable, cut},
            {"ASAN_OPTIONS", asan + "verify_asan_link_order=0"}};
}

}  // namespace

// Killed before, during and after its write, or while its rollback record was being written:
// the next run finds the archive old or new, never torn; a torn one is rolled back (and the
// run says so in one line) before anything else, so the good backup is never replaced by it.
TEST(CutWrite, TheNextRunFindsTheArchiveOldOrNewAndKeepsTheGoodBackup) {
    struct TCase {
        const char* Cut;
        bool NewAfter;      // the new record survives
        bool Said;          // the next run says that it rolled back
    };
    const TCase cases[] = {
        {"before", false, false},
        {"half", false, true},
        {"after", true, false},
        {"journal", false, false},
    };
    const TGameDescription g = Game();
    const QByteArray original = g.BuildArchive();
    const QByteArray painted = ArchiveWithRecord(g, 0, Painted(g));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Cut);
        TToolGame t(g);
        t.Game.WriteFile("one.qbl", BuildStandaloneLevel(Painted(g), 0));

        TToolRun r = t.Run({"import", "one.qbl", "0"}, Cut(c.Cut));
        ASSERT_EQ(r.Exit, -1) << "the tool was not killed: " << qPrintable(r.Err);
        EXPECT_EQ(t.Game.ReadFile("QUORBEL.LBR.bak"), original);
        const QByteArray cutOff = t.Game.ReadArchive();
        if (std::string(c.Cut) == "half") {
            EXPECT_NE(cutOff, original);
            EXPECT_NE(cutOff, painted);
        }

        // The next run: another import, which makes its backup only after the roll-back.
        r = t.Run({"import", "one.qbl", "0"});
        ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
        const QByteArray before = c.NewAfter ? painted : original;
        EXPECT_EQ(t.Game.ReadFile("QUORBEL.LBR.bak"), before);
        EXPECT_EQ(t.Game.ReadArchive(), painted);
        EXPECT_FALSE(QFile::exists(t.Path("QUORBEL.LBR.journal")));
        if (c.Said) {
            ASSERT_EQ(r.ErrLines().size(), 1) << qPrintable(r.Err);
            EXPECT_TRUE(r.Err.contains("a save into it was cut off part-way")) << qPrintable(r.Err);
            EXPECT_TRUE(r.Err.contains("the old bytes were put back")) << qPrintable(r.Err);
        } else {
            EXPECT_TRUE(r.Err.isEmpty()) << qPrintable(r.Err);
        }
    }
}

// A run that only reads rolls a torn archive back too, and one that cannot put the old bytes
// back (here: a file-size limit below them) writes nothing, keeps the record for the next run,
// and leaves the good backup alone.
TEST(CutWrite, ARollBackThatCannotBeDoneWritesNothing) {
    const TGameDescription g = Game();
    const QByteArray original = g.BuildArchive();
    TToolGame t(g);
    t.Game.WriteFile("one.qbl", BuildStandaloneLevel(Painted(g), 0));
    ASSERT_EQ(t.Run({"import", "one.qbl", "0"}, Cut("half")).Exit, -1);
    const QByteArray torn = t.Game.ReadArchive();
    ASSERT_NE(torn, original);

    const qint64 start = g.Layout().LevelOffset[0];
    const TToolRun limited = RunTool("prlimit", {QString("--fsize=%1").arg(start), t.Path("quorbel-tool"),
                                                 "import", "one.qbl", "0"},
                                     t.Game.Folder);
    EXPECT_EQ(limited.Exit, 2) << qPrintable(limited.Err);
    EXPECT_TRUE(limited.Err.contains("cannot put back the old bytes")) << qPrintable(limited.Err);
    EXPECT_TRUE(limited.Err.contains("File too large")) << qPrintable(limited.Err);
    EXPECT_EQ(t.Game.ReadArchive(), torn);
    EXPECT_EQ(t.Game.ReadFile("QUORBEL.LBR.bak"), original);
    EXPECT_TRUE(QFile::exists(t.Path("QUORBEL.LBR.journal")));

    const TToolRun next = t.Run({"info"});
    EXPECT_EQ(next.Exit, 0) << qPrintable(next.Err);
    EXPECT_TRUE(next.Err.contains("the old bytes were put back")) << qPrintable(next.Err);
    EXPECT_EQ(t.Game.ReadArchive(), original);
    EXPECT_FALSE(QFile::exists(t.Path("QUORBEL.LBR.journal")));
}

// Another program puts a file in the archive's place while a save is under way (after the
// changed-on-disk check by name, before the write): the write would land in the old file, which
// no longer has a name. The open file is checked against the one read immediately before the
// write, so nothing is written into either file.
TEST(CutWrite, AFilePutInTheArchivesPlaceDuringTheSaveGetsNothing) {
    const TGameDescription g = Game();
    TToolGame t(g);
    t.Game.WriteFile("one.qbl", BuildStandaloneLevel(Painted(g), 0));
    QByteArray other = g.BuildArchive();
    other[other.size() - 1] = char(0x7E);
    t.Game.WriteFile("other.lbr", other);
    const TToolRun r = t.Run({"import", "one.qbl", "0"}, Cut(t.Path("other.lbr"), "QUORBEL_REPLACE"));
    EXPECT_EQ(r.Exit, 2) << qPrintable(r.Err);
    ASSERT_EQ(r.ErrLines().size(), 1) << qPrintable(r.Err);
    EXPECT_TRUE(r.Err.contains("changed on disk since it was read")) << qPrintable(r.Err);
    EXPECT_FALSE(QFile::exists(t.Path("other.lbr")));   // it was put in place
    EXPECT_EQ(t.Game.ReadArchive(), other);
    EXPECT_FALSE(QFile::exists(t.Path("QUORBEL.LBR.journal")));
}
