// Replays the regression corpus (every input that ever made a target fail, and the seeds) through
// the fuzz targets in an ordinary build, so that the tests catch a regression without clang.
//   quorbel_fuzz_replay CORPUS_FOLDER [TARGET]
// runs every file of CORPUS_FOLDER/<target>/ through <target>, each with the writes that the fuzzers
// only try on a sample of inputs; a failing input aborts the run.
#include "env.h"
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: quorbel_fuzz_replay CORPUS_FOLDER [TARGET]\n");
        return 2;
    }
    FuzzStart();
    FuzzWriteEveryInput = true;   // every check on every input of the corpus
    size_t count = 0;
    const TFuzzTarget* targets = FuzzTargets(count);
    int ran = 0;
    for (size_t i = 0; i < count; ++i) {
        if (argc == 3 && std::strcmp(argv[2], targets[i].Name) != 0) continue;
        ++ran;
        const QDir dir(QString::fromLocal8Bit(argv[1]) + '/' + targets[i].Name);
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        if (files.isEmpty()) {
            std::fprintf(stderr, "%s: no inputs in %s\n", targets[i].Name, qPrintable(dir.path()));
            return 1;
        }
        for (const QString& name : files) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(f.fileName()));
                return 1;
            }
            const QByteArray input = f.readAll();
            std::fprintf(stderr, "%s: %s\n", targets[i].Name, qPrintable(name));
            targets[i].Run(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
        }
        std::printf("%s: %lld inputs replayed\n", targets[i].Name, static_cast<long long>(files.size()));
    }
    if (ran == 0) {
        std::fprintf(stderr, "no fuzz target named %s\n", argv[2]);
        return 2;
    }
    return 0;
}
