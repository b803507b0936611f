// Cuts a write into the game's archive short, as a power cut or a killed process does. Loaded
// into quorbel-tool with LD_PRELOAD by the tests of the rollback record; it acts on the first
// write that its variables name, and lets every other write through.
//   QUORBEL_CUT=half      the write into QUORBEL.LBR puts half of its bytes there, then the
//                         process is killed
//   QUORBEL_CUT=before    the process is killed at that write, before any byte is written
//   QUORBEL_CUT=after     the write goes through whole, then the process is killed
//   QUORBEL_CUT=blocks    the write into QUORBEL.LBR puts all of its bytes there but those in
//                         its first 512-byte block of the file (as a power cut can keep later
//                         blocks and lose an earlier one), then the process is killed
//   QUORBEL_CUT=journal   the write of the rollback record QUORBEL.LBR.journal is cut in half
//   QUORBEL_CUT=backup    the copy into the backup's temporary file (QUORBEL.LBR.bak.XXXXXX) is
//                         cut in half
//   QUORBEL_REPLACE=PATH  at the write of the rollback record, the file PATH is renamed over
//                         QUORBEL.LBR (another program puts a file in the archive's place)
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace {

using TPwrite = ssize_t (*)(int, const void*, size_t, off_t);

std::string PathOf(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = readlink(link, path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

bool EndsWith(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool Is(const char* name, const char* value) {
    const char* v = std::getenv(name);
    return v && std::strcmp(v, value) == 0;
}

void Kill() {
    kill(getpid(), SIGKILL);
    _exit(99);   // not reached
}

ssize_t Write(TPwrite real, int fd, const void* data, size_t count, off_t offset) {
    static bool acted = false;
    if (acted) return real(fd, data, count, offset);
    const std::string path = PathOf(fd);
    if (EndsWith(path, "/QUORBEL.LBR.journal")) {
        if (const char* replacement = std::getenv("QUORBEL_REPLACE")) {
            acted = true;
            const std::string archive = path.substr(0, path.size() - std::strlen(".journal"));
            if (rename(replacement, archive.c_str()) != 0) _exit(98);
            return real(fd, data, count, offset);
        }
        if (Is("QUORBEL_CUT", "journal")) {
            acted = true;
            real(fd, data, count / 2, offset);
            Kill();
        }
    }
    if (path.find("/QUORBEL.LBR.bak.") != std::string::npos && Is("QUORBEL_CUT", "backup")) {
        real(fd, data, count / 2, offset);
        Kill();
    }
    if (EndsWith(path, "/QUORBEL.LBR")) {
        if (Is("QUORBEL_CUT", "before")) Kill();
        if (Is("QUORBEL_CUT", "half")) {
            real(fd, data, count / 2, offset);
            fsync(fd);
            Kill();
        }
        if (Is("QUORBEL_CUT", "blocks")) {
            const off_t skip = std::min<off_t>(off_t(count), (offset / 512 + 1) * 512 - offset);
            real(fd, static_cast<const char*>(data) + skip, count - size_t(skip), offset + skip);
            fsync(fd);
            Kill();
        }
        if (Is("QUORBEL_CUT", "after")) {
            real(fd, data, count, offset);
            fsync(fd);
            Kill();
        }
    }
    return real(fd, data, count, offset);
}

TPwrite Real(const char* name) {
    return reinterpret_cast<TPwrite>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t pwrite(int fd, const void* data, size_t count, off_t offset) {
    static const TPwrite real = Real("pwrite");
    return Write(real, fd, data, count, offset);
}

extern "C" ssize_t pwrite64(int fd, const void* data, size_t count, off_t offset) {
    static const TPwrite real = Real("pwrite64");
    return Write(real, fd, data, count, offset);
}
