#pragma once
// The game's own files that the editor writes into (the archive QUORBEL.LBR and the save-game
// file DATA.DAT): one backup copy per run before the first write into each, in-place writes that
// put the old bytes back when they fail part-way, and the refusal to write any other output
// (a level file, a picture) over them.
#include <QString>
#include <QStringList>
#include <cstdint>

class TGameFileBackups {
public:
    // Cleared for scripts that keep copies of their own (quorbel-tool --no-backup).
    bool Enabled = true;

    // The copy beside the file: "QUORBEL.LBR" -> "QUORBEL.LBR.bak".
    static QString BackupPath(const QString& file) { return file + ".bak"; }
    // The first time in this run that it is called for `file` (and backups are enabled), copies
    // the file whole to its backup path, replacing an older backup; afterwards it does nothing.
    // `source` is an open handle of the file that is about to be written, read for the copy
    // (-1: the file is opened by its name). The copy is complete and synced before it replaces
    // the older one. A copy that cannot be made throws EInOutError saying why, so that the caller
    // writes nothing.
    void BeforeFirstWrite(const QString& file, int source = -1);
    // Whether this run has made the backup of `file`.
    bool Made(const QString& file) const;

private:
    QStringList Done;   // canonical paths
};

// A file as found on disk at one moment. A write into the archive first checks that the file
// is still the one that was read (same size and modification time, and the same file).
struct TFileStamp {
    bool Valid = false;
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = -1;
    int64_t ModifiedNs = 0;

    static TFileStamp OfPath(const QString& path);   // Valid is false when there is no such file
    static TFileStamp OfHandle(int fd);
    bool SameFile(const TFileStamp& o) const {
        return Valid && o.Valid && Device == o.Device && Inode == o.Inode && Size == o.Size &&
               ModifiedNs == o.ModifiedNs;
    }
};

// What an in-place write did.
struct TInPlaceResult {
    bool Ok = true;
    QString Error;          // what failed (the system's words)
    int64_t Written = 0;    // new bytes that reached the file before the failure
    bool Restored = true;   // the old bytes are back (or nothing had been written)
    QString RestoreError;   // why they could not be put back
};

// Overwrites `count` bytes at `offset` of the open file `fd` with `data` in one write and syncs
// the file. `old` holds the bytes that were there before: when the write or the sync fails,
// whatever part of the new bytes was written is overwritten with them again (and synced).
TInPlaceResult WriteInPlace(int fd, int64_t offset, const uint8_t* data, const uint8_t* old,
                            int64_t count);

// The rollback record (journal) of an in-place write, beside the file written ("QUORBEL.LBR" ->
// "QUORBEL.LBR.journal"): the offset and the old bytes of the place being written, with
// checksums. It is written and synced before the write and removed once the write is synced, so
// one that is found later tells of a write that was cut off (a killed process, a power cut).
QString JournalPath(const QString& file);

// Writes the journal for replacing `count` bytes at `offset` of `file`: `old` are the bytes there
// now, `data` the new ones. Synced, with its folder, before it returns; throws EInOutError.
void WriteJournal(const QString& file, int64_t offset, const uint8_t* old, const uint8_t* data,
                  int64_t count);
// Removes the journal of `file` (and syncs its folder). False when there was one that could not be
// removed.
bool RemoveJournal(const QString& file);

// What a journal found beside a file told, and what was done about it.
struct TJournalRecovery {
    enum TOutcome {
        None,         // there was no journal
        Discarded,    // the write it was for never began (or the journal itself was cut off)
        Completed,    // the write had gone through whole: the new bytes stay
        RolledBack,   // the write was cut off part-way: the old bytes were put back
    };
    TOutcome Outcome = None;
    int64_t Offset = 0;
    int64_t Count = 0;
};

// Settles the journal left beside `file`, which is open for reading and writing as `fd` (and
// locked with LockForWriting): a torn write gets its old bytes back (synced), and the journal is
// removed. Throws EInOutError, leaving the journal where it is, when the old bytes cannot be put
// back (or the journal does not fit the file).
TJournalRecovery SettleJournal(const QString& file, int fd);

// Takes the advisory write lock of an open file, waiting up to `waitMs` for another writer of the
// editor or the tool to finish. False when it stayed taken.
bool LockForWriting(int fd, int waitMs = 10000);
void UnlockForWriting(int fd);

// Throws EInOutError when `output` is one of `protectedFiles` on disk (whatever the path, a link
// or a different spelling that leads to the same file). `what` names the output in the message
// ("the level file", "the picture").
void RefuseOutputOver(const QString& output, const QStringList& protectedFiles, const QString& what);
