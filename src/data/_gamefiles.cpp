#include "_gamefiles.h"

#include "_errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

void TGameFileBackups::BeforeFirstWrite(const QString& file) {
    if (!Enabled || Made(file)) return;
    const QString backup = BackupPath(file);
    auto fail = [&](const QString& why) {
        throw EInOutError(QString("Cannot make the backup copy %1 (%2), so nothing was written "
                                  "into %3.")
                              .arg(backup, why, file));
    };
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) fail("cannot read " + file + ": " + source.errorString());
    QSaveFile copy(backup);
    if (!copy.open(QIODevice::WriteOnly)) fail(copy.errorString());
    QByteArray chunk;
    for (;;) {
        chunk = source.read(1 << 20);
        if (source.error() != QFileDevice::NoError)
            fail("cannot read " + file + ": " + source.errorString());
        if (chunk.isEmpty()) break;
        if (copy.write(chunk) != chunk.size()) fail(copy.errorString());
    }
    if (!copy.commit()) fail(copy.errorString());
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
