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
    // A copy that cannot be made throws EInOutError, so that the caller writes nothing.
    void BeforeFirstWrite(const QString& file);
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

// Throws EInOutError when `output` is one of `protectedFiles` on disk (whatever the path, a link
// or a different spelling that leads to the same file). `what` names the output in the message
// ("the level file", "the picture").
void RefuseOutputOver(const QString& output, const QStringList& protectedFiles, const QString& what);
