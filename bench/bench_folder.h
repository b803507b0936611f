#pragma once
// What the benchmark programs share: an editor folder of their own in a temporary folder (the
// build's configuration and tileset definitions copied, the demo game written beside them),
// removed when the program ends, so that no benchmark writes into the build's editor folder; and
// the iteration counts, cut to one for the quick runs that the tests make.
#include "_demo.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

// The build's editor folder (build/bin), from a benchmark in build/bench.
inline QString BuildEditorFolder() {
    const QString exe = QFileInfo("/proc/self/exe").canonicalFilePath();
    return QDir::cleanPath(QFileInfo(exe).dir().absoluteFilePath("../bin")) + "/";
}

// QUORBEL_BENCH_QUICK=1 (set by the tests): every benchmark runs once, only to show it works.
inline bool QuickBenchRun() {
    const char* v = std::getenv("QUORBEL_BENCH_QUICK");
    return v && *v && *v != '0';
}
inline int BenchIterations(int normal) { return QuickBenchRun() ? 1 : normal; }

class TBenchEditorFolder {
public:
    // The configuration and tileset definitions of the build, the demo game, and with
    // `withEditor` a copy of the editor program (so that it takes the copy's folder as its own).
    explicit TBenchEditorFolder(bool withEditor = false) {
        const QString from = BuildEditorFolder();
        if (!QFileInfo::exists(from + "config/versions.ini")) {
            Error = "no editor folder with config/ at " + from + " (build quorbel_assets first)";
            return;
        }
        if (!Dir.isValid()) {
            Error = "cannot make a temporary folder";
            return;
        }
        Path = Dir.path() + "/";
        QDir to(Path);
        to.mkpath("config");
        to.mkpath("tilesets");
        const struct {
            const char* Folder;
            const char* Pattern;
        } copies[] = {{"config", "*.ini"}, {"tilesets", "*.ini"}};
        for (const auto& c : copies)
            for (const QString& name : QDir(from + c.Folder).entryList({c.Pattern}, QDir::Files))
                QFile::copy(from + c.Folder + "/" + name, Path + c.Folder + "/" + name);
        if (withEditor) {
            Editor = Path + "quorbel-editor";
            if (!QFile::copy(from + "quorbel-editor", Editor)) {
                Error = "quorbel-editor is not built";
                return;
            }
        }
        WriteDemoGame(Path);
    }
    QTemporaryDir Dir;
    QString Path;     // ends in '/'
    QString Editor;   // the copy of the editor program, when asked for
    QString Error;
};
