// Writes into the game's own files: the backup before the first write of a run, the check that
// the archive is still the one read, the old bytes put back after a failed write, and the
// refusal to write other outputs over the game's files.
#include "_errors.h"
#include "_savegame.h"
#include "engine_fixture.h"
#include "fixture_game.h"
#include "map_fixture.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

QString Message(const std::function<void()>& action) {
    try {
        action();
    } catch (const EEditorError& e) {
        return e.Message;
    }
    return QString();
}

// Sets the file's modification time `seconds` into the future, leaving its bytes alone.
void Touch(const QString& path, int seconds) {
    const time_t t = time(nullptr) + seconds;
    utimbuf times{t, t};
    ASSERT_EQ(utime(QFile::encodeName(path).constData(), &times), 0);
}

}  // namespace

TEST(Backup, TheFirstWriteOfARunCopiesTheArchiveOnce) {
    TTempGame game(SmallGame());
    game.WriteFile("QUORBEL.LBR.bak", "an older backup");
    const QByteArray original = game.ReadArchive();
    TScriptedPrompts prompts;
    auto e = LoadEngine(game, prompts);
    TMap& m = e->Map;

    m.LoadFromArchive(0);
    m.FillArea(0, 0, 1, 1, 5);
    m.SaveToArchive(0);
    EXPECT_EQ(game.ReadFile("QUORBEL.LBR.bak"), original);
    EXPECT_NE(game.ReadArchive(), original);
    // Later writes of the same run leave the copy as it was before the run's first write.
    m.FillArea(1, 0, 1, 1, 6);
    m.SaveToArchive(0);
    m.LoadFromArchive(1);
    m.SaveToArchive(1);
    EXPECT_EQ(game.ReadFile("QUORBEL.LBR.bak"), original);

    // A new run makes a new copy, of the archive as that run found it.
    const QByteArray second = game.ReadArchive();
    auto next = LoadEngine(game, prompts);
    next->Map.LoadFromArchive(0);
    next->Map.SaveToArchive(0);
    EXPECT_EQ(game.ReadFile("QUORBEL.LBR.bak"), second);
}

TEST(Backup, ACopyThatCannotBeMadeStopsTheWrite) {
    TTempGame game(SmallGame());
    ASSERT_TRUE(QDir(game.Folder).mkdir("QUORBEL.LBR.bak"));   // a folder where the copy would go
    const QByteArray original = game.ReadArchive();
    TScriptedPrompts prompts;
    auto e = LoadEngine(game, prompts);
    e->Map.LoadFromArchive(0);
    e->Map.FillArea(0, 0, 1, 1, 5);
    const QString m = Message([&] { e->Map.SaveToArchive(0); });
    EXPECT_TRUE(m.contains("Cannot make the backup copy " + game.Path("QUORBEL.LBR.bak"))) << m.toStdString();
    EXPECT_TRUE(m.contains("nothing was written")) << m.toStdString();
    EXPECT_EQ(game.ReadArchive(), original);
    EXPECT_TRUE(e->Map.Modified());
    // Without backups (the tool's --no-backup) the same save goes through.
    e->Archive.Backups.Enabled = false;
    e->Map.SaveToArchive(0);
    EXPECT_NE(game.ReadArchive(), original);
}

// A copy that fails part-way says why in the system's words (here the file-size limit of a child
// process cuts it), leaves no part of it behind, and the older backup stays.
TEST(Backup, ACopyCutShortSaysWhy) {
    TGameDescription g = SmallGame();
    g.Levels[0].Level.Leftover = QByteArray(20000, '\x44');
    TTempGame game(g);
    game.WriteFile("QUORBEL.LBR.bak", "an older backup");
    const QByteArray original = game.ReadArchive();
    const QString report = game.Path("report.txt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TScriptedPrompts prompts;
        auto e = LoadEngine(game, prompts);
        e->Map.LoadFromArchive(0);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{rlim_t(original.size() / 2), rlim_t(original.size() / 2)};
        setrlimit(RLIMIT_FSIZE, &limit);
        const QString message = Message([&] { e->Map.SaveToArchive(0); });
        limit = {RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        QFile out(report);
        out.open(QIODevice::WriteOnly);
        out.write(message.toUtf8());
        out.close();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const QString m = QString::fromUtf8(game.ReadFile("report.txt"));
    EXPECT_TRUE(m.startsWith("Cannot make the backup copy " + game.Path("QUORBEL.LBR.bak") + " (File too large)"))
        << m.toStdString();
    EXPECT_FALSE(m.contains("Unknown error")) << m.toStdString();
    EXPECT_EQ(game.ReadFile("QUORBEL.LBR.bak"), "an older backup");
    EXPECT_EQ(game.ReadArchive(), original);
    EXPECT_EQ(QDir(game.Folder).entryList({"QUORBEL.LBR.bak.*"}, QDir::Files), QStringList());
}

TEST(Backup, TheSaveGameFileIsCopiedBeforeItsFirstWrite) {
    TTempGame game(SmallGame());
    QByteArray data(1000, '\0');
    for (int i = 0; i < data.size(); ++i) data[i] = char(i * 7);
    game.WriteFile("DATA.DAT", data);
    TScriptedPrompts prompts;
    auto e = LoadEngine(game, prompts);
    e->Map.LoadFromArchive(0);
    WriteTestSave(game.Path("DATA.DAT"), e->Map, 2, e->Archive.Backups);
    EXPECT_EQ(game.ReadFile("DATA.DAT.bak"), data);
    const QByteArray once = game.ReadFile("DATA.DAT");
    EXPECT_NE(once, data);
    WriteTestSave(game.Path("DATA.DAT"), e->Map, 0, e->Archive.Backups);
    EXPECT_EQ(game.ReadFile("DATA.DAT.bak"), data);
    // Bytes 28 and 29: the difficulty less one, wrapping as an unsigned 16-bit number for any
    // setting (the lowest integer included).
    WriteTestSave(game.Path("DATA.DAT"), e->Map, std::numeric_limits<int>::min(), e->Archive.Backups);
    const QByteArray wrapped = game.ReadFile("DATA.DAT");
    EXPECT_EQ(uint8_t(wrapped[28]), 0xFF);
    EXPECT_EQ(uint8_t(wrapped[29]), 0xFF);
}

// The archive is written only while it is still the file that was read: another program that
// changed it (or replaced it) in between would otherwise get part of a record written over its
// data.
TEST(ChangedOnDisk, AWriteIntoAChangedArchiveIsRefusedAndWritesNothing) {
    struct TCase {
        const char* Name;
        std::function<void(TTempGame&)> Change;
    };
    const TCase cases[] = {
        {"a byte longer", [](TTempGame& g) { g.WriteFile("QUORBEL.LBR", g.ReadArchive() + "x"); }},
        {"same size, newer", [](TTempGame& g) {
             QByteArray a = g.ReadArchive();
             a[a.size() - 1] = char(a[a.size() - 1] ^ 0x5A);
             QFile f(g.ArchivePath());
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write(a);
             f.close();
             Touch(g.ArchivePath(), 5);
         }},
        {"replaced by a copy with the same time", [](TTempGame& g) {
             // Another file of the same size and modification time: only its identity differs.
             struct stat st;
             ASSERT_EQ(stat(QFile::encodeName(g.ArchivePath()).constData(), &st), 0);
             g.WriteFile("copy", g.ReadArchive());
             const timespec times[2] = {st.st_atim, st.st_mtim};
             ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(g.Path("copy")).constData(), times, 0), 0);
             ASSERT_EQ(rename(QFile::encodeName(g.Path("copy")).constData(),
                              QFile::encodeName(g.ArchivePath()).constData()), 0);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempGame game(SmallGame());
        TScriptedPrompts prompts;
        auto e = LoadEngine(game, prompts);
        e->Map.LoadFromArchive(0);
        e->Map.FillArea(0, 0, 1, 1, 5);
        c.Change(game);
        const QByteArray changed = game.ReadArchive();
        const QString m = Message([&] { e->Map.SaveToArchive(0); });
        EXPECT_TRUE(m.contains("QUORBEL.LBR changed on disk since it was read; nothing was written. "
                               "Save again to read it again first (the map is kept)"))
            << m.toStdString();
        EXPECT_EQ(game.ReadArchive(), changed);
        EXPECT_FALSE(QFile::exists(game.Path("QUORBEL.LBR.bak")));
        EXPECT_TRUE(e->Map.Modified());
    }
}

// After another program changed the archive, reading it again (release, configuration, entry
// table) lets the level be saved into it, at its slot as the archive has it now; the other
// program's changes to the other levels stay.
TEST(ChangedOnDisk, AnArchiveReadAgainTakesTheWrite) {
    struct TCase {
        const char* Name;
        std::function<TGameDescription(TGameDescription)> Change;
    };
    const TCase cases[] = {
        {"touched", [](TGameDescription g) { return g; }},
        {"another level rewritten",
         [](TGameDescription g) {
             g.Levels[1].Level.SetBackground(0, 0, 33);
             return g;
         }},
        {"the entries moved",
         [](TGameDescription g) {
             g.Levels[0].Level.Leftover = QByteArray(40, '\x2B');
             g.Levels[1].Level.SetBackground(0, 0, 34);
             return g;
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempGame game(SmallGame());
        TScriptedPrompts prompts;
        auto e = LoadEngine(game, prompts);
        e->Map.LoadFromArchive(0);
        e->Map.FillArea(0, 0, 1, 1, 5);
        EXPECT_FALSE(e->Archive.ChangedOnDisk());

        const TGameDescription changed = c.Change(game.Game);
        game.WriteFile("QUORBEL.LBR", changed.BuildArchive());
        game.WriteFile("config/versions.ini", changed.VersionsIni().toUtf8());
        Touch(game.ArchivePath(), 5);
        EXPECT_TRUE(e->Archive.ChangedOnDisk());
        EXPECT_TRUE(Message([&] { e->Map.SaveToArchive(0); }).contains("changed on disk"));

        e->Archive.Reread();
        EXPECT_FALSE(e->Archive.ChangedOnDisk());
        EXPECT_TRUE(prompts.Boxes.empty());
        e->Map.SaveToArchive(0);
        TGameDescription want = changed;
        want.Levels[0].Level.SetBackground(0, 0, 5);
        EXPECT_EQ(game.ReadArchive(), want.BuildArchive());
        e->Map.LoadFromArchive(1);
        EXPECT_EQ(e->Map.Cell(0, 0), changed.Levels[1].Level.Cell(0, 0));
    }
}

TEST(ChangedOnDisk, TheEditorsOwnWritesDoNotCount) {
    TTempGame game(SmallGame());
    TScriptedPrompts prompts;
    auto e = LoadEngine(game, prompts);
    for (int i = 0; i < 3; ++i) {
        e->Map.LoadFromArchive(0);
        e->Map.FillArea(i, 0, 1, 1, uint16_t(5 + i));
        e->Map.SaveToArchive(0);
    }
    e->Map.LoadFromArchive(0);
    EXPECT_EQ(CellBackground(e->Map.Cell(2, 0)), 7);
}

// A write that fails part-way (here: the file-size limit of the process cuts it) puts the old
// bytes back, says what failed and names the backup. It runs in a child process, which alone
// gets the limit.
TEST(FailedWrite, TheOldBytesArePutBackAndTheMessageNamesTheBackup) {
    TGameDescription g = SmallGame();
    g.Levels[0].Level.Leftover = QByteArray(4000, '\x33');   // level One is not the last entry
    // The record lies farther into the archive than it is long: its rollback record (as long as
    // it) stays below the limit that cuts the write.
    g.ExtraEntries.push_back({QByteArray(20000, '\x22')});
    TTempGame game(g);
    const QByteArray original = game.ReadArchive();
    const qint64 start = g.Layout().LevelOffset[0];
    const QString report = game.Path("report.txt");

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TScriptedPrompts prompts;
        auto e = LoadEngine(game, prompts);
        e->Map.LoadFromArchive(0);
        e->Map.FillArea(0, 0, 4, 3, 9);
        e->Archive.Backups.BeforeFirstWrite(game.ArchivePath());   // made before the limit
        std::signal(SIGXFSZ, SIG_IGN);
        // The record starts below the limit and ends above it: the write is cut part-way.
        rlimit limit{rlim_t(start + 100), rlim_t(start + 100)};
        setrlimit(RLIMIT_FSIZE, &limit);
        QString message = Message([&] { e->Map.SaveToArchive(0); });
        QFile out(report);
        out.open(QIODevice::WriteOnly);
        out.write(message.toUtf8());
        out.close();
        _exit(e->Map.Modified() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const QString m = QString::fromUtf8(game.ReadFile("report.txt"));
    EXPECT_TRUE(m.startsWith(game.ArchivePath() + ": could not write")) << m.toStdString();
    EXPECT_TRUE(m.contains("File too large")) << m.toStdString();
    EXPECT_TRUE(m.contains("The old bytes were put back")) << m.toStdString();
    EXPECT_TRUE(m.contains(game.Path("QUORBEL.LBR.bak"))) << m.toStdString();
    EXPECT_EQ(game.ReadArchive(), original);
    EXPECT_FALSE(QFile::exists(game.Path("QUORBEL.LBR.journal")));
}

TEST(GameFileOutputs, NoLevelFileIsWrittenOverTheGamesFiles) {
    TTempGame game(SmallGame());
    game.WriteFile("DATA.DAT", QByteArray(700, '\x01'));
    TScriptedPrompts prompts;
    auto e = LoadEngine(game, prompts);
    e->Map.LoadFromArchive(0);
    e->Map.SaveToArchive(0);   // makes QUORBEL.LBR.bak
    QFile::link(game.ArchivePath(), game.Path("link.qbl"));
    QDir(game.Folder).mkdir("sub");
    const QString targets[] = {
        game.ArchivePath(),
        game.Folder + "sub/../QUORBEL.LBR",
        game.Path("link.qbl"),
        game.Path("DATA.DAT"),
        game.Path("QUORBEL.LBR.bak"),
    };
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        const QByteArray archive = game.ReadArchive(), data = game.ReadFile("DATA.DAT"),
                         backup = game.ReadFile("QUORBEL.LBR.bak");
        const QString m = Message([&] { e->Map.ExportFile(target); });
        EXPECT_TRUE(m.contains("is the game's file")) << m.toStdString();
        EXPECT_TRUE(m.contains("Nothing was written")) << m.toStdString();
        EXPECT_EQ(game.ReadArchive(), archive);
        EXPECT_EQ(game.ReadFile("DATA.DAT"), data);
        EXPECT_EQ(game.ReadFile("QUORBEL.LBR.bak"), backup);
    }
    // Any other file is written as before.
    e->Map.ExportFile(game.Path("one.qbl"));
    EXPECT_EQ(game.ReadFile("one.qbl").left(3), "QBL");
}

// The rollback record is applied only to what a write of it that was cut off can leave in its
// range: in every 512-byte block of the file, the new bytes up to some point and the old ones
// after it. The range here starts inside a block; its old and new bytes agree in places.
TEST(RollbackRecord, OnlyARangeOldNewOrTornBetweenThemIsWritten) {
    const qint64 offset = 300, count = 2000;
    QByteArray file(5000, '\0');
    for (int i = 0; i < file.size(); ++i) file[i] = char(i * 7 + 1);
    const QByteArray old = file.mid(offset, count);
    QByteArray next = old;
    for (int i = 0; i < count; ++i)
        if (i % 10 != 0) next[i] = char(next[i] ^ 0x5A);
    // New up to `k`, old after it.
    auto torn = [&](qint64 k) { return next.left(k) + old.mid(k); };
    // Range positions of the file's block boundaries: 212, 724, 1236, 1748.
    auto blockStart = [&](int block) { return qint64(512) * block - offset; };
    auto changed = [](QByteArray b, qint64 at, char value) {
        b[at] = value;
        return b;
    };
    using O = TJournalRecovery;
    struct TCase {
        const char* Name;
        QByteArray Range;
        O::TOutcome Outcome;
    };
    const TCase cases[] = {
        {"the old bytes", old, O::Discarded},
        {"the new bytes", next, O::Completed},
        {"new up to byte 2", torn(2), O::RolledBack},
        {"new up to a block boundary", torn(blockStart(1)), O::RolledBack},
        {"new up to the middle of a block", torn(900), O::RolledBack},
        {"new but for the last byte", torn(count - 1), O::RolledBack},
        {"only the second and fourth blocks new",
         old.left(blockStart(1)) + next.mid(blockStart(1), 512) + old.mid(blockStart(2), 512) +
             next.mid(blockStart(3), 512) + old.mid(blockStart(4)),
         O::RolledBack},
        {"a later block new up to its middle, the blocks before it old",
         old.left(blockStart(2)) + next.mid(blockStart(2), 100) + old.mid(blockStart(2) + 100), O::RolledBack},
        {"old up to the middle of a block, new after it", old.left(900) + next.mid(900), O::Kept},
        {"one byte neither old nor new", changed(torn(900), 1501, char(old[1501] ^ next[1501] ^ 0xFF)), O::Kept},
        {"one byte changed where old and new agree", changed(old, 1500, char(old[1500] ^ 1)), O::Kept},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempGame game;
        QByteArray now = file;
        now.replace(offset, count, c.Range);
        game.WriteFile("QUORBEL.LBR", now);
        WriteJournal(game.ArchivePath(), file.size(), offset, reinterpret_cast<const uint8_t*>(old.constData()),
                     reinterpret_cast<const uint8_t*>(next.constData()), count);
        QFile f(game.ArchivePath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const TJournalRecovery r = SettleJournal(game.ArchivePath(), f.handle(), true, file.size());
        f.close();
        EXPECT_EQ(r.Outcome, c.Outcome) << qPrintable(r.Message);
        EXPECT_EQ(game.ReadArchive(), c.Outcome == O::RolledBack ? file : now);
        EXPECT_EQ(JournalPresent(game.ArchivePath()), c.Outcome == O::Kept);
        if (c.Outcome == O::Kept) {
            EXPECT_TRUE(r.Message.contains("does not belong to QUORBEL.LBR as it is")) << qPrintable(r.Message);
            EXPECT_FALSE(r.Message.contains('\r') || r.Message.contains('\n'));
        }
    }
}

// A record larger than one for the archive can be is not read; a name taken by anything (here a
// link) is never written through by the next record.
TEST(RollbackRecord, OversizedRecordsAreNotReadAndTakenNamesNotWritten) {
    TTempGame game;
    const QByteArray file(1000, 'a'), next(100, 'b');
    game.WriteFile("QUORBEL.LBR", QByteArray(50, 'b') + file.mid(50));   // torn
    WriteJournal(game.ArchivePath(), file.size(), 0, reinterpret_cast<const uint8_t*>(file.constData()),
                 reinterpret_cast<const uint8_t*>(next.constData()), next.size());
    QFile f(game.ArchivePath());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const TJournalRecovery r = SettleJournal(game.ArchivePath(), f.handle(), true, 50);
    EXPECT_EQ(r.Outcome, TJournalRecovery::Kept);
    EXPECT_TRUE(r.Message.contains("252 bytes, more than a record for this archive can be (152 bytes)"))
        << qPrintable(r.Message);
    EXPECT_TRUE(r.Message.contains("There is no backup")) << qPrintable(r.Message);
    // Under a cap that lets it be read, a record longer than its header says is damaged (and the
    // torn range is left as it is).
    QFile record(game.Path("QUORBEL.LBR.journal"));
    ASSERT_TRUE(record.open(QIODevice::Append));
    record.write("more");
    record.close();
    const TJournalRecovery longer = SettleJournal(game.ArchivePath(), f.handle(), true, 1000);
    EXPECT_EQ(longer.Outcome, TJournalRecovery::Kept);
    EXPECT_TRUE(longer.Message.contains("cannot be used (4 bytes longer than its header says)"))
        << qPrintable(longer.Message);
    EXPECT_EQ(game.ReadArchive(), QByteArray(50, 'b') + file.mid(50));

    ASSERT_TRUE(RemoveJournal(game.ArchivePath()));
    game.WriteFile("target", "keep");
    ASSERT_TRUE(QFile::link(game.Path("target"), game.Path("QUORBEL.LBR.journal")));
    const QString m = Message([&] {
        WriteJournal(game.ArchivePath(), file.size(), 0, reinterpret_cast<const uint8_t*>(file.constData()),
                     reinterpret_cast<const uint8_t*>(next.constData()), next.size());
    });
    EXPECT_TRUE(m.contains("cannot write the rollback record")) << qPrintable(m);
    EXPECT_EQ(game.ReadFile("target"), "keep");
    EXPECT_TRUE(QFileInfo(game.Path("QUORBEL.LBR.journal")).isSymLink());
}
