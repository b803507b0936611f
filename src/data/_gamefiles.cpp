#include "_gamefiles.h"

#include "_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QThread>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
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
    if (!Enabled) return;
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
    const QString canonical = CanonicalOrAbsolute(file);
    const auto done = std::find_if(Done.begin(), Done.end(), [&](const TDone& d) { return d.Path == canonical; });
    if (done != Done.end() && done->Device == uint64_t(st.st_dev) && done->Inode == uint64_t(st.st_ino)) return;

    // The copy is made whole in a file of its own beside the backup, synced, and only then takes
    // the backup's name: an older backup is never replaced by half a copy.
    QByteArray temp = QFile::encodeName(backup) + ".XXXXXX";
    TFd out{::mkstemp(temp.data())};
    if (out.Fd < 0) fail(SystemError(errno));
    // Held while the copy is made: a later run removes only such files that nobody holds (the
    // archive's copy is also made under the archive's write lock, which that run takes first).
    (void)::flock(out.Fd, LOCK_EX | LOCK_NB);
    bool copied = false;
    struct TRemove {
        const QByteArray& Path;
        const bool& Done;
        ~TRemove() {
            if (!Done) ::unlink(Path.constData());
        }
    } removeUnlessDone{temp, copied};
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
    copied = true;
    SyncFolder(backup);
    const TDone made{canonical, uint64_t(st.st_dev), uint64_t(st.st_ino)};
    if (done != Done.end())
        *done = made;
    else
        Done.push_back(made);
}

bool TGameFileBackups::Made(const QString& file) const {
    const QString canonical = CanonicalOrAbsolute(file);
    const TFileStamp now = TFileStamp::OfPath(file);
    return std::any_of(Done.begin(), Done.end(), [&](const TDone& d) {
        return d.Path == canonical && now.Valid && now.Device == d.Device && now.Inode == d.Inode;
    });
}

namespace {

// The temporary files of backup copies of `file`: the backup's name, a full stop and the six
// letters and digits that mkstemp puts there.
QStringList LeftoverBackupCopies(const QString& file) {
    const QFileInfo backup(TGameFileBackups::BackupPath(file));
    const QString prefix = backup.fileName() + '.';
    QStringList found;
    // The folder is read straight from the system, as it is on every opening of the archive: the
    // names are looked at first, and only a name that fits is looked up. Every entry but a folder
    // (or a link to one) counts, hidden and special files and broken links too.
    const QDir dir = backup.dir();
    DIR* listing = ::opendir(QFile::encodeName(dir.path()).constData());
    if (!listing) return found;
    // Most names differ in their bytes already: only a name of the copies' length that starts
    // with the backup's name is decoded and looked at.
    const QByteArray rawPrefix = QFile::encodeName(prefix);
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strlen(entry->d_name) != size_t(rawPrefix.size()) + 6 ||
            std::memcmp(entry->d_name, rawPrefix.constData(), size_t(rawPrefix.size())) != 0)
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (!name.startsWith(prefix) || name.size() != prefix.size() + 6) continue;
        const QString tail = name.mid(prefix.size());
        if (!std::all_of(tail.begin(), tail.end(), [](QChar c) {
                return c.unicode() < 128 && std::isalnum(int(c.unicode()));
            }))
            continue;
        const QString path = dir.filePath(name);
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        found << path;
    }
    ::closedir(listing);
    found.sort(Qt::CaseInsensitive);
    return found;
}

}  // namespace

bool HasLeftoverBackupCopies(const QString& file) { return !LeftoverBackupCopies(file).isEmpty(); }

int RemoveLeftoverBackupCopies(const QString& file) {
    int removed = 0;
    for (const QString& path : LeftoverBackupCopies(file)) {
        const QByteArray name = QFile::encodeName(path);
        struct stat st;
        if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        TFd fd{::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
        struct stat open;
        if (fd.Fd < 0 || ::fstat(fd.Fd, &open) != 0 || open.st_dev != st.st_dev || open.st_ino != st.st_ino)
            continue;
        // A copy under way holds its file locked.
        if (::flock(fd.Fd, LOCK_EX | LOCK_NB) != 0) continue;
        if (::unlink(name.constData()) == 0) ++removed;
    }
    if (removed > 0) SyncFolder(TGameFileBackups::BackupPath(file));
    return removed;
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
// Little-endian:
//    0   4  "QJNL"
//    4   4  version 2
//    8   8  size of the file when the record was written (an in-place write does not change it)
//   16   8  offset of the range written
//   24   8  count: bytes in the range
//   32   4  CRC-32 of the range's old bytes
//   36   4  CRC-32 of its new bytes
//   40   4  0
//   44   4  CRC-32 of bytes 0 to 43
//   48      the old bytes (count), then the new bytes (count)
//   48 + 2 count   4  CRC-32 of every byte before it

namespace {

constexpr char JournalMagic[4] = {'Q', 'J', 'N', 'L'};
constexpr uint32_t JournalVersion = 2;
constexpr int64_t JournalHeader = 48;
constexpr int64_t JournalTrailer = 4;
// A write cut off by a power cut keeps or loses each block of the disk as a whole.
constexpr int64_t TornBlock = 512;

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

QString Bytes(int64_t n) { return QLocale::c().toString(qlonglong(n)) + " bytes"; }

// A journal as read. Its header can be whole while the rest is not (cut off, extended, damaged):
// then the header alone still tells whether the file holds the old or the new bytes.
struct TJournal {
    bool HeaderWhole = false;
    QString Damage;            // why the rest cannot be used; empty when the journal is whole
    int64_t FileSize = 0;
    int64_t Offset = 0;
    int64_t Count = 0;
    uint32_t OldCrc = 0;
    uint32_t NewCrc = 0;
    const uint8_t* Old = nullptr;
    const uint8_t* New = nullptr;
};

TJournal ParseJournal(const QByteArray& bytes) {
    TJournal j;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    const int64_t size = bytes.size();
    if (size < JournalHeader) {
        j.Damage = QString("cut off at %1, shorter than its header").arg(Bytes(size));
        return j;
    }
    if (std::memcmp(p, JournalMagic, 4) != 0 || Get(p + 4, 4) != JournalVersion) {
        j.Damage = "not a rollback record of this editor";
        return j;
    }
    if (Get(p + 44, 4) != Crc(p, 44)) {
        j.Damage = "its header is damaged";
        return j;
    }
    const uint64_t fileSize = Get(p + 8, 8), offset = Get(p + 16, 8), count = Get(p + 24, 8);
    if (fileSize > uint64_t(INT64_MAX / 4) || offset > fileSize || count > fileSize - offset) {
        j.Damage = "its header names a range outside the file it was written for";
        return j;
    }
    j.HeaderWhole = true;
    j.FileSize = int64_t(fileSize);
    j.Offset = int64_t(offset);
    j.Count = int64_t(count);
    j.OldCrc = uint32_t(Get(p + 32, 4));
    j.NewCrc = uint32_t(Get(p + 36, 4));
    const int64_t whole = JournalHeader + 2 * j.Count + JournalTrailer;
    if (size < whole) {
        j.Damage = QString("cut off at %1 of %2").arg(Bytes(size)).arg(Bytes(whole));
        return j;
    }
    if (size > whole) {
        j.Damage = QString("%1 longer than its header says").arg(Bytes(size - whole));
        return j;
    }
    j.Old = p + JournalHeader;
    j.New = j.Old + j.Count;
    if (Get(p + size - 4, 4) != Crc(p, size - 4) || Crc(j.Old, j.Count) != j.OldCrc ||
        Crc(j.New, j.Count) != j.NewCrc)
        j.Damage = "its bytes do not match their checksums";
    return j;
}

// Whether `now` is what a write of `next` over `old` that was cut off can leave: in every block
// of the disk, the new bytes up to some point and the old bytes after it. `offset` places the
// range in the file, so that the blocks are the file's.
bool TornBetween(const uint8_t* now, const uint8_t* old, const uint8_t* next, int64_t count, int64_t offset) {
    int64_t i = 0;
    while (i < count) {
        const int64_t end = std::min(count, i + (TornBlock - (offset + i) % TornBlock));
        // The new bytes as far as they go, then the old ones to the block's end.
        while (i < end && now[i] == next[i]) ++i;
        if (std::memcmp(now + i, old + i, size_t(end - i)) != 0) return false;
        i = end;
    }
    return true;
}

// Reads the journal as the file itself is read: a regular file of at most `cap` bytes. A pipe,
// a device or a folder is refused without being opened for long (nothing waits for a writer of
// a pipe), and nothing larger than `cap` is read.
bool ReadJournalFile(const QString& path, int64_t cap, QByteArray& bytes, QString& why) {
    const QByteArray name = QFile::encodeName(path);
    auto kind = [](mode_t mode) -> QString {
        if (S_ISFIFO(mode)) return "a named pipe, not a file";
        if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
        if (S_ISDIR(mode)) return "a folder, not a file";
        if (S_ISSOCK(mode)) return "a socket, not a file";
        return "not a regular file";
    };
    auto tooLarge = [&](int64_t size) {
        return QString("%1, more than a record for this archive can be (%2)").arg(Bytes(size)).arg(Bytes(cap));
    };
    struct stat st;
    if (::stat(name.constData(), &st) != 0) {
        why = "it cannot be opened: " + SystemError(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = kind(st.st_mode);
        return false;
    }
    if (int64_t(st.st_size) > cap) {
        why = tooLarge(int64_t(st.st_size));
        return false;
    }
    TFd fd{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (fd.Fd < 0 || ::fstat(fd.Fd, &st) != 0) {
        why = "it cannot be opened: " + SystemError(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {   // put in its place meanwhile
        why = kind(st.st_mode);
        return false;
    }
    bytes.resize(qsizetype(std::min<int64_t>(int64_t(st.st_size), cap) + 1));
    int64_t got = 0;
    while (got < int64_t(bytes.size())) {
        const ssize_t n = ::pread(fd.Fd, bytes.data() + got, size_t(bytes.size() - got), off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = "it cannot be read: " + SystemError(errno);
            return false;
        }
        if (n == 0) break;
        got += n;
    }
    if (got > cap) {   // it grew while it was read
        why = tooLarge(got);
        return false;
    }
    bytes.resize(qsizetype(got));
    return true;
}

// What the user can do about a journal that is kept: the end of every such message.
QString KeptAdvice(const QString& file) {
    const QString name = QFileInfo(file).fileName();
    const QString backup = TGameFileBackups::BackupPath(file);
    if (QFileInfo(backup).isFile())
        return QString("The backup %1 is kept; nothing is written into %2 until you restore that "
                       "backup or delete the record to accept %2 as it is.")
            .arg(backup, name);
    return QString("There is no backup %1; nothing is written into %2 until you delete the record "
                   "to accept %2 as it is.")
        .arg(backup, name);
}

}  // namespace

QString JournalPath(const QString& file) { return file + ".journal"; }

bool JournalPresent(const QString& file) {
    struct stat st;
    return ::lstat(QFile::encodeName(JournalPath(file)).constData(), &st) == 0;
}

void WriteJournal(const QString& file, int64_t fileSize, int64_t offset, const uint8_t* old,
                  const uint8_t* data, int64_t count) {
    const QString path = JournalPath(file);
    QByteArray b(JournalMagic, 4);
    Put32(b, JournalVersion);
    Put64(b, uint64_t(fileSize));
    Put64(b, uint64_t(offset));
    Put64(b, uint64_t(count));
    Put32(b, Crc(old, count));
    Put32(b, Crc(data, count));
    Put32(b, 0);
    Put32(b, Crc(reinterpret_cast<const uint8_t*>(b.constData()), b.size()));
    b.append(reinterpret_cast<const char*>(old), qsizetype(count));
    b.append(reinterpret_cast<const char*>(data), qsizetype(count));
    Put32(b, Crc(reinterpret_cast<const uint8_t*>(b.constData()), b.size()));

    const QByteArray name = QFile::encodeName(path);
    bool created = false;
    auto fail = [&](int error) {
        if (created) ::unlink(name.constData());
        throw EInOutError(QString("%1: cannot write the rollback record %2 (%3), so nothing was "
                                  "written into the file.")
                              .arg(file, path, SystemError(error)));
    };
    // A new file, never one that is there: whatever has the name (another run's record, a link)
    // is not written through.
    TFd fd{::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
    if (fd.Fd < 0) fail(errno);
    created = true;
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

TJournalRecovery SettleJournal(const QString& file, int fd, bool writable, int64_t largestRange) {
    const QString path = JournalPath(file);
    const QString name = QFileInfo(file).fileName();
    TJournalRecovery r;
    if (!JournalPresent(file)) return r;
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
    auto keep = [&](const QString& message) {
        r.Outcome = TJournalRecovery::Kept;
        r.Message = message + ' ' + KeptAdvice(file);
        return r;
    };
    auto unreadable = [&](const QString& why) {
        return keep(QString("%1: the rollback record %2 cannot be used (%3), so %4 may hold a save "
                            "that was cut off.")
                        .arg(file, path, why, name));
    };

    const int64_t cap = JournalHeader + 2 * std::max<int64_t>(largestRange, 0) + JournalTrailer;
    QByteArray bytes;
    QString why;
    if (!ReadJournalFile(path, cap, bytes, why)) return unreadable(why);
    const TJournal j = ParseJournal(bytes);
    if (!j.HeaderWhole) return unreadable(j.Damage);
    r.Offset = j.Offset;
    r.Count = j.Count;

    struct stat st;
    if (::fstat(fd, &st) != 0) fail("cannot read the file (" + SystemError(errno) + ")");
    if (int64_t(st.st_size) != j.FileSize)
        return keep(QString("%1: the rollback record %2 was written for a file of %3, and %4 has %5; "
                            "it does not belong to %4 as it is and was left alone.")
                        .arg(file, path, Bytes(j.FileSize), name, Bytes(int64_t(st.st_size))));
    std::vector<uint8_t> now(size_t(j.Count));
    int64_t got = 0;
    while (got < j.Count) {
        const ssize_t n = ::pread(fd, now.data() + got, size_t(j.Count - got), off_t(j.Offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("cannot read the file (" + SystemError(n < 0 ? errno : EIO) + ")");
        got += n;
    }
    // Exactly the old or the new bytes: nothing is to be put back, whatever else of the record
    // was lost (a record cut off while it was written tells of a write that never began).
    const uint32_t nowCrc = Crc(now.data(), j.Count);
    if (j.Damage.isEmpty() ? std::memcmp(now.data(), j.Old, size_t(j.Count)) == 0 : nowCrc == j.OldCrc)
        return remove(TJournalRecovery::Discarded);
    if (j.Damage.isEmpty() ? std::memcmp(now.data(), j.New, size_t(j.Count)) == 0 : nowCrc == j.NewCrc)
        return remove(TJournalRecovery::Completed);
    if (!j.Damage.isEmpty()) return unreadable(j.Damage);
    if (!TornBetween(now.data(), j.Old, j.New, j.Count, j.Offset))
        return keep(QString("%1: the rollback record %2 does not belong to %3 as it is (its %4 at offset "
                            "%5 are neither the bytes from before that save, nor those it wrote, nor "
                            "a save cut off between them) and was left alone.")
                        .arg(file, path, name, Bytes(j.Count))
                        .arg(j.Offset));
    if (!writable)
        fail(QString("cannot put back the old bytes of a save that was cut off (%1 at offset %2): the "
                     "file cannot be opened for writing")
                 .arg(Bytes(j.Count))
                 .arg(j.Offset));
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
