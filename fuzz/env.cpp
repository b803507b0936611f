#include "env.h"
#include "_builder.h"
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

void FuzzCheckFailed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, file, line);
    std::abort();
}

namespace {
void Quiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}
}  // namespace

const QString& FuzzFolder() {
    static QTemporaryDir* dir = [] {
        // Memory-backed when the system has it: every input writes a few files.
        const QString base = QDir("/dev/shm").exists() ? QString("/dev/shm") : QDir::tempPath();
        return new QTemporaryDir(base + "/quorbel-fuzz-XXXXXX");
    }();
    static const QString folder = [] {
        const QString f = dir->path() + '/';
        QDir().mkpath(f + "config");
        QDir().mkpath(f + "tilesets");
        return f;
    }();
    return folder;
}

void FuzzStart() {
    static bool started = false;
    if (started) return;
    started = true;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(Quiet);
    static int argc = 1;
    static char name[] = "quorbel-fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    FuzzFolder();
}

void WriteFuzzFile(const QString& name, const QByteArray& data) {
    QFile f(FuzzFolder() + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) FuzzCheckFailed("scratch file", __FILE__, __LINE__);
    f.write(data);
}

QByteArray ReadFuzzFile(const QString& name) {
    QFile f(FuzzFolder() + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteRelease(const QByteArray& releaseIni) {
    WriteFuzzFile("config/versions.ini", "[Versions]\nFuzz=1\n");
    WriteFuzzFile("config/Fuzz.ini", releaseIni);
}

TFuzzEngine::TFuzzEngine(bool loadArchive) {
    FuzzStart();
    Engine = TEngine::Create(Prompts);
    Engine->Settings.EditorFolder = FuzzFolder();
    Engine->Settings.GameFolder = FuzzFolder();
    Engine->Archive.Backups.Enabled = false;
    Engine->Renderer.Initialize();
    Engine->Tileset.Initialize();
    if (loadArchive) Engine->Archive.Load();
}

QByteArray FixedPalette() {
    static const QByteArray palette = BuildPalette(TestPalette());
    return palette;
}

QByteArray FixedTiles() {
    static const QByteArray tiles = [] {
        std::vector<TTileImage> t;
        for (int i = 0; i < 24; ++i) {
            TTileImage img = i < 16 ? TTileImage::Solid(uint8_t(i * 9)) : TTileImage::MaskedSolid(uint8_t(i));
            if (i >= 16)
                for (int k = 0; k < 16; ++k) img.Erase(k, (k + i) % 16);
            t.push_back(img);
        }
        return BuildTileGraphics(t);
    }();
    return tiles;
}

void DrawSome(TEngine& e, const TMapCell* grid, int scrollX, int scrollY, int cols, int rows,
              bool miniMap) {
    if (cols <= 0 || rows <= 0) return;
    QImage canvas(32 * cols, 32 * rows, QImage::Format_RGB32);
    canvas.fill(0);
    TRenderSettings all;
    all.MarkTiles = true;
    all.ShowGrid = true;
    e.Renderer.DrawMap(canvas, uint16_t(scrollX), uint16_t(scrollY), uint16_t(cols), uint16_t(rows), 0, 0,
                       grid, 0, all, false);
    TRenderSettings plain;
    plain.TransparentForeground = false;
    e.Renderer.DrawMap(canvas, uint16_t(scrollX), uint16_t(scrollY), uint16_t(cols), uint16_t(rows), 0, 0,
                       grid, -1, plain, true);
    if (!miniMap) return;
    QImage mini(MiniMapWidth, MiniMapHeight, QImage::Format_RGB32);
    e.Renderer.DrawMiniMap(mini, grid, e.Map.Width, e.Map.Height);
}

const TFuzzTarget* FuzzTargets(size_t& count) {
    static const TFuzzTarget targets[] = {
        {"archive", FuzzArchive},
        {"tiles", FuzzTiles},
        {"level_record", FuzzLevelRecord},
        {"qbl", FuzzQbl},
        {"ini", FuzzIni},
        {"custom_image", FuzzCustomImage},
        {"clipboard", FuzzClipboard},
        {"tmx", FuzzTmx},
    };
    count = sizeof targets / sizeof targets[0];
    return targets;
}
