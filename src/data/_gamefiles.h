#pragma once
// The game's own files that the editor writes into (the archive QUORBEL.LBR and the save-game
// file DATA.DAT): one backup copy per run before the first write into each, in-place writes that
// put the old bytes back when they fail part-way, and the refusal to write any other output
// (a level file, a picture) over them.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class TGameFileBackups {
public:
    // Cleared for scripts that keep copies of their own (quorbel-tool --no-backup).
    bool Enabled = true;

    // The copy beside the file: "QUORBEL.LBR" -> "QUORBEL.LBR.bak".
    static QString BackupPath(const QString& file) { return file + ".bak"; }
    // The first time in this run that it is called for `file` (and backups are enabled), copies
    // the file whole to its backup path, replacing an older backup; afterwards it does nothing
    // while the name leads to the same file (another file put in its place gets a backup of its
    // own before its first write). `source` is an open handle of the file that is about to be
    // written, read for the copy (-1: the file is opened by its name). The copy is complete and
    // synced before it replaces the older one; while it is made, its temporary file
    // ("QUORBEL.LBR.bak.XXXXXX") is locked, so that RemoveLeftoverBackupCopies leaves it alone. A
    // copy that cannot be made throws EInOutError saying why, so that the caller writes nothing.
    void BeforeFirstWrite(const QString& file, int source = -1);
    // Whether this run has made the backup of the file that `file` leads to now.
    bool Made(const QString& file) const;

private:
    struct TDone {
        QString Path;   // canonical
        uint64_t Device = 0;
        uint64_t Inode = 0;
    };
    std::vector<TDone> Done;
};

// Removes the temporary files of backup copies of `file` that were cut off in earlier runs
// ("QUORBEL.LBR.bak.XXXXXX" beside it). One that a copy under way holds locked is left alone.
// Returns how many were removed.
int RemoveLeftoverBackupCopies(const QString& file);
// Whether there are such files.
bool HasLeftoverBackupCopies(const QString& file);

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
// "QUORBEL.LBR.journal"). It says which file it belongs to (the file's size and the checksums of
// the range's bytes before and after the write) and holds both the old and the new bytes of the
// range, so that every byte found there later can be told as old or new. It is written and
// synced before the write and removed once the write is synced, so one that is found later tells
// of a write that was cut off (a killed process, a power cut).
QString JournalPath(const QString& file);
// Whether anything (a file, a link, a pipe) has the journal's name.
bool JournalPresent(const QString& file);

// Writes the journal for replacing `count` bytes at `offset` of `file`, whose size is
// `fileSize`: `old` are the bytes there now, `data` the new ones. Synced, with its folder, before
// it returns; throws EInOutError. Refuses (and leaves alone) anything that has the journal's name
// already.
void WriteJournal(const QString& file, int64_t fileSize, int64_t offset, const uint8_t* old,
                  const uint8_t* data, int64_t count);
// Removes the journal of `file` (and syncs its folder). False when there was one that could not be
// removed.
bool RemoveJournal(const QString& file);

// What a journal found beside a file told, and what was done about it.
struct TJournalRecovery {
    enum TOutcome {
        None,         // there was no journal
        Discarded,    // the range holds its old bytes: the write never began (journal removed)
        Completed,    // the range holds its new bytes: the write went through whole (removed)
        RolledBack,   // the write was cut off part-way: the old bytes were put back (removed)
        Kept,         // the journal cannot be read, or does not fit the file as it is: it is
                      // left where it is, and nothing may be written into the file
    };
    TOutcome Outcome = None;
    int64_t Offset = 0;
    int64_t Count = 0;
    QString Message;   // Kept: one line that says why and what the user can do
};

// Settles the journal left beside `file`, which is open as `fd` (for reading and writing when
// `writable`) and locked with LockForWriting. `largestRange` is the most bytes that one write
// into the file can have: a journal larger than one for it is not read. The journal is read as
// the file itself is: only a regular file (a pipe, a device or a folder is refused at once).
// It is applied only when the range holds exactly its old bytes, exactly its new bytes, or a
// write cut off between them: every 512-byte block of the range (counted from the file's start)
// holds its new bytes up to some point and its old bytes after it, which covers a write stopped
// part-way and blocks that a power cut kept or lost in any order. A torn range gets its old
// bytes back (synced). Anything else is Kept. Throws EInOutError, leaving the journal where it
// is, when the old bytes cannot be put back.
TJournalRecovery SettleJournal(const QString& file, int fd, bool writable, int64_t largestRange);

// Takes the advisory write lock of an open file, waiting up to `waitMs` for another writer of the
// editor or the tool to finish. False when it stayed taken.
bool LockForWriting(int fd, int waitMs = 10000);
void UnlockForWriting(int fd);

// Throws EInOutError when `output` is one of `protectedFiles` on disk (whatever the path, a link
// or a different spelling that leads to the same file). `what` names the output in the message
// ("the level file", "the picture").
void RefuseOutputOver(const QString& output, const QStringList& protectedFiles, const QString& what);
