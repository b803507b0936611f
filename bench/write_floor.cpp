// The floor of writing a picture file: start a GUI application object as quorbel-tool does, then
// write SIZE bytes to OUT through a temporary file that is synced to disk and renamed over OUT
// (what the editor's pictures go through). bench/peer.sh sets our pictures' times against it.
//
//   write_floor OUT SIZE
#include <QGuiApplication>
#include <QSaveFile>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_floor OUT SIZE\n");
        return 2;
    }
    const long long size = std::atoll(argv[2]);
    std::vector<char> chunk(1 << 20);
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = char(i * 7 + i / 251);
    QSaveFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly)) return 1;
    for (long long left = size; left > 0;) {
        const qint64 n = qint64(std::min<long long>(left, (long long)chunk.size()));
        if (out.write(chunk.data(), n) != n) return 1;
        left -= n;
    }
    return out.commit() ? 0 : 1;
}
