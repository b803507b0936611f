#pragma once
// A save into the archive cut off part-way by quorbel-tool under the cut shim
// (tests/shim/cut_write.cpp): the torn archive, its rollback record and the good backup, and the
// ways in which a record found beside an archive can differ from the one that this archive's
// cut save left. Shared by the tool's and the editor's tests of the opener.
#include "_builder.h"
#include "fixture_game.h"
#include "tool_run.h"
#include <QFile>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Level One with room behind its record, so that it is not the archive's last entry.
inline TGameDescription CutGame() {
    TGameDescription g = SmallGame();
    g.Levels[0].Level.Leftover = QByteArray(300, '\x11');
    return g;
}
// Level One changed at its start (the tiles) and near its end (an object slot), so that half a
// write of it is neither the old record nor the new one.
inline TLevelData PaintedOne(const TGameDescription& g) {
    TLevelData l = g.Levels[0].Level;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) l.SetBackground(x, y, uint16_t(9 + x));
    l.Block->Objects[149].Var1 = 77;
    return l;
}
inline QByteArray ArchiveWithRecord(const TGameDescription& g, int level, const TLevelData& data) {
    QByteArray archive = g.BuildArchive();
    const QByteArray record = BuildLevelRecord(data);
    archive.replace(int(g.Layout().LevelOffset[level]), record.size(), record);
    return archive;
}

// The environment that makes quorbel-tool's first write stop as `cut` says.
inline QList<QPair<QString, QString>> CutEnv(const QString& cut, const QString& variable = "QUORBEL_CUT") {
    // A sanitizer runtime must otherwise come first among the preloaded libraries.
    QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    if (!asan.isEmpty()) asan += ':';
    return {{"LD_PRELOAD", QUORBEL_CUT_SHIM}, {variable, cut},
            {"ASAN_OPTIONS", asan + "verify_asan_link_order=0"}};
}

// A run of the tool that ends at once or fails: a run that waits (for a writer of a pipe, say)
// is killed after a minute and counts as a crash.
constexpr int PromptRunMs = 60000;

// Imports level One painted into slot 0 of the game in `game`'s folder with the tool, cut off as
// `cut` says: the archive is left as the cut leaves it, with the rollback record and the backup.
inline void CutSave(const TTempGame& game, const char* cut = "half") {
    const QString tool = game.Path("quorbel-tool");
    if (!QFile::exists(tool)) {
        QFile::copy(BuiltTool(), tool);
        QFile::setPermissions(tool, QFile::permissions(tool) | QFile::ExeOwner);
    }
    game.WriteFile("one.qbl", BuildStandaloneLevel(PaintedOne(game.Game), 0));
    const TToolRun r = RunTool(tool, {"import", "one.qbl", "0"}, game.Folder, CutEnv(cut), PromptRunMs);
    EXPECT_EQ(r.Exit, -1) << "the tool was not killed: " << qPrintable(r.Err);
}

// A record found beside the archive after a cut save, and what an opener does with it.
struct TRecordCase {
    const char* Name;
    // Runs after the cut: puts the record (or something in its place) beside an archive.
    std::function<void(const TTempGame&)> Make;
    bool RollsBack;     // the record is the archive's own: its old bytes go back
    const char* Says;   // part of the one line that the opener says
};

inline void FlipByte(const TTempGame& game, const QString& name, qint64 at) {
    QByteArray b = game.ReadFile(name);
    ASSERT_LT(at, b.size());
    b[at] = char(b[at] ^ 0x40);
    game.WriteFile(name, b);
}

inline std::vector<TRecordCase> RecordCases() {
    const char* const record = "QUORBEL.LBR.journal";
    // Another copy of the game, whose level One was edited since (at its tiles, which the cut
    // save's new bytes change too).
    auto edited = [](const TTempGame& game) {
        TLevelData l = game.Game.Levels[0].Level;
        l.SetBackground(1, 1, 15);
        return ArchiveWithRecord(game.Game, 0, l);
    };
    return {
        {"the archive's own record", [](const TTempGame&) {}, true, "a save into it was cut off part-way"},
        {"a record copied from another copy of the game",
         [=](const TTempGame& game) { game.WriteFile("QUORBEL.LBR", edited(game)); }, false,
         "does not belong to QUORBEL.LBR as it is"},
        {"a restored older copy of the archive",
         [](const TTempGame& game) {
             TLevelData older = game.Game.Levels[0].Level;
             older.SetBackground(0, 0, 3);
             older.Block->Objects[149].Var1 = 5;
             game.WriteFile("QUORBEL.LBR", ArchiveWithRecord(game.Game, 0, older));
         },
         false, "does not belong to QUORBEL.LBR as it is"},
        {"a record beside an archive of another size",
         [](const TTempGame& game) {
             TGameDescription other = game.Game;
             other.Levels[0].Level.Leftover = QByteArray(400, '\x11');
             game.WriteFile("QUORBEL.LBR", other.BuildArchive());
             game.WriteFile("config/versions.ini", other.VersionsIni().toUtf8());
         },
         false, "was written for a file of"},
        {"damaged at the header (the archive's size)", [=](const TTempGame& game) { FlipByte(game, record, 9); },
         false, "its header is damaged"},
        {"damaged at the range (its offset)", [=](const TTempGame& game) { FlipByte(game, record, 17); },
         false, "its header is damaged"},
        {"damaged in the old bytes", [=](const TTempGame& game) { FlipByte(game, record, 60); }, false,
         "its bytes do not match their checksums"},
        {"damaged in the new bytes",
         [=](const TTempGame& game) { FlipByte(game, record, game.ReadFile(record).size() - 40); }, false,
         "its bytes do not match their checksums"},
        {"cut off",
         [=](const TTempGame& game) { game.WriteFile(record, game.ReadFile(record).chopped(100)); }, false,
         "cut off at"},
        {"extended",
         [=](const TTempGame& game) { game.WriteFile(record, game.ReadFile(record) + QByteArray(10, 'x')); },
         // Its range is level One's whole slot, the archive's largest: no record can be longer.
         false, "more than a record for this archive can be"},
        {"not a rollback record", [=](const TTempGame& game) { game.WriteFile(record, "QJNLhello"); }, false,
         "cut off at 9 bytes"},
        {"a named pipe",
         [=](const TTempGame& game) {
             QFile::remove(game.Path(record));
             ASSERT_EQ(::mkfifo(QFile::encodeName(game.Path(record)).constData(), 0644), 0);
         },
         false, "a named pipe, not a file"},
        {"a link to /dev/zero",
         [=](const TTempGame& game) {
             QFile::remove(game.Path(record));
             ASSERT_TRUE(QFile::link("/dev/zero", game.Path(record)));
         },
         false, "a device, not a file"},
    };
}
