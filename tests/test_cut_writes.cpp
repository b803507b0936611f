// A write into the archive that is cut off (the process killed, the power gone) is rolled back
// by whoever opens the archive next, and a file put in the archive's place during a save does
// not get the bytes. quorbel-tool runs as a program here, with a preloaded library that kills it
// in the middle of its write (tests/shim/cut_write.cpp).
#include "_builder.h"
#include "cut_save.h"
#include "fixture_game.h"
#include "tool_run.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TGameDescription Game() { return CutGame(); }
TLevelData Painted(const TGameDescription& g) { return PaintedOne(g); }
QList<QPair<QString, QString>> Cut(const QString& cut, const QString& variable = "QUORBEL_CUT") {
    return CutEnv(cut, variable);
}
bool RecordThere(const TToolGame& t) {
    struct stat st;
    return ::lstat(QFile::encodeName(t.Path("QUORBEL.LBR.journal")).constData(), &st) == 0;
}

}  // namespace

// Killed before, during and after its write, or while its rollback record was being written, or
// with only some of the write's disk blocks there: the next run finds the archive old or new,
// never torn; a torn one is rolled back (and the run says so in one line) before anything else,
// so the good backup is never replaced by it.
TEST(CutWrite, TheNextRunFindsTheArchiveOldOrNewAndKeepsTheGoodBackup) {
    struct TCase {
        const char* Cut;
        bool NewAfter;      // the new record survives
        bool Said;          // the next run says that it rolled back
    };
    const TCase cases[] = {
        {"before", false, false},
        {"half", false, true},
        {"blocks", false, true},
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
        if (c.Said) {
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

// The record found beside the archive after a cut save, as it is or changed in every way the
// table names: the tool applies it only when it is the archive's own. Any other is kept, said in
// one line, and stops every write (the backup stays) until it is deleted, which accepts the
// archive as it is.
TEST(CutWrite, TheToolAppliesOnlyTheArchivesOwnRecordAndKeepsEveryOther) {
    const TGameDescription g = Game();
    const QByteArray original = g.BuildArchive();
    const QByteArray painted = ArchiveWithRecord(g, 0, Painted(g));
    for (const TRecordCase& c : RecordCases()) {
        SCOPED_TRACE(c.Name);
        TToolGame t(g);
        CutSave(t.Game);
        ASSERT_EQ(t.Game.ReadFile("QUORBEL.LBR.bak"), original);
        ASSERT_TRUE(RecordThere(t));
        c.Make(t.Game);
        const QByteArray before = t.Game.ReadArchive();

        // A command that only reads opens the archive.
        TToolRun r = t.Run({"info"}, {}, PromptRunMs);
        EXPECT_EQ(r.Exit, 0) << qPrintable(r.Err);
        ASSERT_EQ(r.ErrLines().size(), 1) << qPrintable(r.Err);
        EXPECT_TRUE(r.Err.contains(c.Says)) << qPrintable(r.Err);
        EXPECT_EQ(t.Game.ReadFile("QUORBEL.LBR.bak"), original);
        if (c.RollsBack) {
            EXPECT_EQ(t.Game.ReadArchive(), original);
            EXPECT_FALSE(RecordThere(t));
            r = t.Run({"import", "one.qbl", "0"});
            EXPECT_EQ(r.Exit, 0) << qPrintable(r.Err);
            EXPECT_EQ(t.Game.ReadArchive(), painted);
            continue;
        }
        EXPECT_EQ(t.Game.ReadArchive(), before);
        EXPECT_TRUE(RecordThere(t));
        EXPECT_TRUE(r.Err.contains("The backup " + t.Path("QUORBEL.LBR.bak") + " is kept")) << qPrintable(r.Err);
        EXPECT_TRUE(r.Err.contains("restore that backup or delete the record to accept QUORBEL.LBR as it is"))
            << qPrintable(r.Err);

        // No write, and no backup, while the record is there.
        r = t.Run({"import", "one.qbl", "0"}, {}, PromptRunMs);
        EXPECT_EQ(r.Exit, 2) << qPrintable(r.Err);
        ASSERT_EQ(r.ErrLines().size(), 2) << qPrintable(r.Err);
        EXPECT_TRUE(r.ErrLines()[1].contains(c.Says)) << qPrintable(r.Err);
        EXPECT_TRUE(r.ErrLines()[1].endsWith("Nothing was written.")) << qPrintable(r.Err);
        EXPECT_EQ(t.Game.ReadArchive(), before);
        EXPECT_EQ(t.Game.ReadFile("QUORBEL.LBR.bak"), original);
        EXPECT_TRUE(RecordThere(t));

        // The record deleted, the archive is taken as it is: its backup, then the write.
        ASSERT_EQ(::unlink(QFile::encodeName(t.Path("QUORBEL.LBR.journal")).constData()), 0);
        r = t.Run({"import", "one.qbl", "0"}, {}, PromptRunMs);
        EXPECT_EQ(r.Exit, 0) << qPrintable(r.Err);
        EXPECT_TRUE(r.Err.isEmpty()) << qPrintable(r.Err);
        EXPECT_EQ(t.Game.ReadFile("QUORBEL.LBR.bak"), before);
        EXPECT_NE(t.Game.ReadArchive(), before);
    }
}

// Backup copies cut off while they were made leave their temporary files; the next run removes
// them, but not one that a copy under way holds, nor any while a writer holds the archive.
TEST(CutWrite, CutBackupCopiesLeaveNoDebris) {
    const TGameDescription g = Game();
    const QByteArray original = g.BuildArchive();
    TToolGame t(g);
    t.Game.WriteFile("one.qbl", BuildStandaloneLevel(Painted(g), 0));
    // Each run removes what the one before left.
    const QStringList filter{"QUORBEL.LBR.bak.*"};
    const QDir folder(t.Game.Folder);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(t.Run({"import", "one.qbl", "0"}, Cut("backup")).Exit, -1);
        ASSERT_EQ(folder.entryList(filter, QDir::Files).size(), 1);
    }
    EXPECT_EQ(t.Game.ReadArchive(), original);
    EXPECT_FALSE(QFile::exists(t.Path("QUORBEL.LBR.bak")));

    // A copy under way (its file locked), and a file that only looks a little like one.
    t.Game.WriteFile("QUORBEL.LBR.bak.Live01", "copy under way");
    const int live = ::open(QFile::encodeName(t.Path("QUORBEL.LBR.bak.Live01")).constData(), O_RDONLY);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    t.Game.WriteFile("QUORBEL.LBR.bak.notes", "mine");

    // While another program writes (it holds the archive's lock), nothing is removed.
    const int writer = ::open(QFile::encodeName(t.Game.ArchivePath()).constData(), O_RDONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    TToolRun r = t.Run({"info"});
    EXPECT_EQ(r.Exit, 0) << qPrintable(r.Err);
    EXPECT_EQ(folder.entryList(filter, QDir::Files).size(), 3);
    ::close(writer);

    r = t.Run({"info"});
    EXPECT_EQ(r.Exit, 0) << qPrintable(r.Err);
    EXPECT_TRUE(r.Err.isEmpty()) << qPrintable(r.Err);
    EXPECT_EQ(folder.entryList(filter, QDir::Files),
              (QStringList{"QUORBEL.LBR.bak.Live01", "QUORBEL.LBR.bak.notes"}));
    ::close(live);
    EXPECT_EQ(t.Run({"import", "one.qbl", "0"}).Exit, 0);
    EXPECT_EQ(t.Game.ReadFile("QUORBEL.LBR.bak"), original);
}
