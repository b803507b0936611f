#include "_gamefiles.h"

#include "_errors.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

QString CanonicalOrAbsolute(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

TFileStamp FromStat(const struct stat& st) {
    TFileStamp s;
    s.Valid = true;
    s.Device = uint64_t(st.st_dev);
    s.Inode = uint64_t(st.st_ino);
    s.Size = int64_t(st.st_size);
    s.ModifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
    return s;
}

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Writes all of `count` bytes at `offset`; returns the bytes written and sets `error` (errno)
// when it stops short.
int64_t WriteAll(int fd, int64_t offset, const uint8_t* data, int64_t count, int& error) {
    int64_t done = 0;
    error = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(fd, data + done, size_t(count - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        if (n == 0) {
            error = EIO;
            break;
        }
        done += n;
    }
    return done;
}

// Closes a descriptor when it goes out of scope.
struct TFd {
    int Fd = -1;
    ~TFd() {
        if (Fd >= 0) ::close(Fd);
    }
    // Closes now; the error of the close (a write that the system could not finish shows here).
    int Close() {
        const int fd = Fd;
        Fd = -1;
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }
};

// Syncs the folder of `path`, so that a file made, renamed or removed in it stays so after a
// power cut. Folders that cannot be synced (some file systems refuse) are left as they are.
void SyncFolder(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    TFd dir{::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.Fd >= 0) (void)::fsync(dir.Fd);
}

}  // namespace

void TGameFileBackups::BeforeFirstWrite(const QString& file, int source) {
    if (!Enabled || Made(file)) return;
    const QString backup = BackupPath(file);
    auto fail = [&](const QString& why) {
        throw EInOutError(QString("Cannot make the backup copy %1 (%2), so nothing was written "
                                  "into %3.")
                              .arg(backup, why, file));
    };
    TFd own;
    int in = source;
    if (in < 0) {
        own.Fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        if (own.Fd < 0) fail("cannot read " + file + ": " + SystemError(errno));
        in = own.Fd;
    }
    struct stat st;
    if (::fstat(in, &st) != 0) fail("cannot read " + file + ": " + SystemError(errno));

    // The copy is made whole in a file of its own beside the backup, synced, and only then takes
    // the backup's name: an older backup is never replaced by half a copy.
    QByteArray temp = QFile::encodeName(backup) + ".XXXXXX";
    TFd out{::mkstemp(temp.data())};
    if (out.Fd < 0) fail(SystemError(errno));
    bool done = false;
    struct TRemove {
        const QByteArray& Path;
        const bool& Done;
        ~TRemove() {
            if (!Done) ::unlink(Path.constData());
        }
    } removeUnlessDone{temp, done};
    (void)::fchmod(out.Fd, st.st_mode & 0666);
    std::vector<uint8_t> chunk(size_t(1) << 20);
    int64_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(in, chunk.data(), chunk.size(), off_t(at));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot read " + file + ": " + SystemError(errno));
        }
        if (n == 0) break;
        int error = 0;
        if (WriteAll(out.Fd, at, chunk.data(), n, error) != n) fail(SystemError(error));
        at += n;
    }
    if (::fsync(out.Fd) != 0) fail(SystemError(errno));
    if (const int error = out.Close()) fail(SystemError(error));
    if (::rename(temp.constData(), QFile::encodeName(backup).constData()) != 0) fail(SystemError(errno));
    done = true;
    SyncFolder(backup);
    Done << CanonicalOrAbsolute(file);
}

bool TGameFileBackups::Made(const QString& file) const {
    return Done.contains(CanonicalOrAbsolute(file));
}

TFileStamp TFileStamp::OfPath(const QString& path) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return FromStat(st);
}

TFileStamp TFileStamp::OfHandle(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return {};
    return FromStat(st);
}

TInPlaceResult WriteInPlace(int fd, int64_t offset, const uint8_t* data, const uint8_t* old,
                            int64_t count) {
    TInPlaceResult r;
    int error = 0;
    r.Written = WriteAll(fd, offset, data, count, error);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (error == 0) return r;

    r.Ok = false;
    r.Error = SystemError(error);
    // The old bytes go back over whatever part of the new ones reached the file (after a failed
    // sync, all of them).
    const int64_t back = r.Written;
    int restoreError = 0;
    if (back > 0) {
        const int64_t restored = WriteAll(fd, offset, old, back, restoreError);
        if (restoreError == 0 && restored == back && ::fsync(fd) != 0) restoreError = errno;
    }
    if (restoreError != 0) {
        r.Restored = false;
        r.RestoreError = SystemError(restoreError);
    }
    return r;
}

void RefuseOutputOver(const QString& output, const QStringList& protectedFiles, const QString& what) {
    const TFileStamp out = TFileStamp::OfPath(output);
    if (!out.Valid) return;   // a new file cannot be one of them
    for (const QString& file : protectedFiles) {
        const TFileStamp p = TFileStamp::OfPath(file);
        if (p.Valid && p.Device == out.Device && p.Inode == out.Inode)
            throw EInOutError(QString("%1 is the game's file %2: %3 is not written over it. "
                                      "Nothing was written.")
                                  .arg(output, QFileInfo(file).fileName(), what));
    }
}

// ---------------------------------------------------------------------------------------------
// The rollback record of an in-place write
//
// "QJNL", u32 version 1, u64 offset, u64 count, u32 CRC-32 of the old bytes, u32 CRC-32 of the
// new bytes, u64 0; the old bytes; u32 CRC-32 of everything before it. Little-endian.

namespace {

constexpr char JournalMagic[4] = {'Q', 'J', 'N', 'L'};
constexpr uint32_t JournalVersion = 1;
constexpr int64_t JournalHeader = 40;
constexpr int64_t MaxJournalSize = int64_t(256) << 20;

uint32_t Crc(const uint8_t* data, int64_t count) {
    uLong crc = crc32(0, nullptr, 0);
    while (count > 0) {
        const uInt n = uInt(std::min<int64_t>(count, 1 << 30));
        crc = crc32(crc, data, n);
        data += n;
        count -= n;
    }
    return uint32_t(crc);
}

void Put32(QByteArray& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}
void Put64(QByteArray& b, uint64_t v) {
    for (int i = 0; i < 8; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}
uint64_t Get(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

struct TJournal {
    int64_t Offset = 0;
    int64_t Count = 0;
    uint32_t NewCrc = 0;
    const uint8_t* Old = nullptr;
};

// Reads a journal's bytes; false for one that is cut off or damaged.
bool ParseJournal(const QByteArray& bytes, TJournal& j) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    const int64_t size = bytes.size();
    if (size < JournalHeader + 4 || std::memcmp(p, JournalMagic, 4) != 0 || Get(p + 4, 4) != JournalVersion)
        return false;
    const uint64_t offset = Get(p + 8, 8), count = Get(p + 16, 8);
    if (offset > uint64_t(INT64_MAX / 2) || count != uint64_t(size - JournalHeader - 4)) return false;
    if (Get(p + size - 4, 4) != Crc(p, size - 4)) return false;
    j.Offset = int64_t(offset);
    j.Count = int64_t(count);
    j.Old = p + JournalHeader;
    j.NewCrc = uint32_t(Get(p + 28, 4));
    return Crc(j.Old, j.Count) == uint32_t(Get(p + 24, 4));
}

}  // namespace

QString JournalPath(const QString& file) { return file + ".journal"; }

void WriteJournal(const QString& file, int64_t offset, const uint8_t* old, const uint8_t* data,
                  int64_t count) {
    const QString path = JournalPath(file);
    QByteArray b(JournalMagic, 4);
    Put32(b, JournalVersion);
    Put64(b, uint64_t(offset));
    Put64(b, uint64_t(count));
    Put32(b, Crc(old, count));
    Put32(b, Crc(data, count));
    Put64(b, 0);
    b.append(reinterpret_cast<const char*>(old), qsizetype(count));
    Put32(b, Crc(reinterpret_cast<const uint8_t*>(b.constData()), b.size()));

    const QByteArray name = QFile::encodeName(path);
    auto fail = [&](int error) {
        ::unlink(name.constData());
        throw EInOutError(QString("%1: cannot write the rollback record %2 (%3), so nothing was "
                                  "written into the file.")
                              .arg(file, path, SystemError(error)));
    };
    TFd fd{::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (fd.Fd < 0) fail(errno);
    int error = 0;
    if (WriteAll(fd.Fd, 0, reinterpret_cast<const uint8_t*>(b.constData()), b.size(), error) != b.size())
        fail(error);
    if (::fsync(fd.Fd) != 0) fail(errno);
    if ((error = fd.Close()) != 0) fail(error);
    SyncFolder(path);
}

bool RemoveJournal(const QString& file) {
    const QString path = JournalPath(file);
    if (::unlink(QFile::encodeName(path).constData()) != 0) return errno == ENOENT;
    SyncFolder(path);
    return true;
}

TJournalRecovery SettleJournal(const QString& file, int fd) {
    const QString path = JournalPath(file);
    TJournalRecovery r;
    QFile journal(path);
    if (!journal.exists()) return r;
    auto fail = [&](const QString& what) {
        throw EInOutError(QString("%1: %2. Nothing is written into the file while the rollback record "
                                  "%3 is there.")
                              .arg(file, what, path));
    };
    auto remove = [&](TJournalRecovery::TOutcome outcome) {
        if (!RemoveJournal(file)) fail("cannot remove the rollback record (" + SystemError(errno) + ")");
        r.Outcome = outcome;
        return r;
    };
    if (!journal.open(QIODevice::ReadOnly))
        fail("cannot read the rollback record of a save that was cut off (" + journal.errorString() + ")");
    // One larger than any record of ours, or damaged, or cut off itself: the write it was for had
    // not begun (the record is synced before a write begins).
    if (journal.size() > MaxJournalSize) return remove(TJournalRecovery::Discarded);
    const QByteArray bytes = journal.readAll();
    journal.close();
    TJournal j;
    if (!ParseJournal(bytes, j)) return remove(TJournalRecovery::Discarded);
    r.Offset = j.Offset;
    r.Count = j.Count;

    struct stat st;
    if (::fstat(fd, &st) != 0) fail("cannot read the file (" + SystemError(errno) + ")");
    if (j.Offset + j.Count > int64_t(st.st_size))
        fail(QString("a save that was cut off wrote %1 bytes at offset %2, past the end of the file "
                     "(%3 bytes): the file is not the one it was written into (remove the rollback "
                     "record if it was replaced on purpose)")
                 .arg(j.Count).arg(j.Offset).arg(int64_t(st.st_size)));
    std::vector<uint8_t> now(size_t(j.Count));
    int64_t got = 0;
    while (got < j.Count) {
        const ssize_t n = ::pread(fd, now.data() + got, size_t(j.Count - got), off_t(j.Offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("cannot read the file (" + SystemError(n < 0 ? errno : EIO) + ")");
        got += n;
    }
    if (std::memcmp(now.data(), j.Old, size_t(j.Count)) == 0) return remove(TJournalRecovery::Discarded);
    if (Crc(now.data(), j.Count) == j.NewCrc) return remove(TJournalRecovery::Completed);
    int error = 0;
    if (WriteAll(fd, j.Offset, j.Old, j.Count, error) != j.Count || ::fsync(fd) != 0)
        fail(QString("cannot put back the old bytes of a save that was cut off (%1 bytes at offset "
                     "%2): %3")
                 .arg(j.Count).arg(j.Offset).arg(SystemError(error ? error : errno)));
    return remove(TJournalRecovery::RolledBack);
}

bool LockForWriting(int fd, int waitMs) {
    for (int waited = 0;; waited += 20) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        // A file system without locks: there is nothing to wait for.
        if (errno != EWOULDBLOCK) return true;
        if (waited >= waitMs) return false;
        QThread::msleep(20);
    }
}

void UnlockForWriting(int fd) { (void)::flock(fd, LOCK_UN); }
