#include "env.h"
#include "_builder.h"
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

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
    // Memory-backed when the system has it: every input writes a few files (never synced but on
    // a sample of inputs, see FuzzWrites). Removed when the process exits (libFuzzer ends a run
    // that reached its time or count through exit()): left behind, each run's folder would
    // hold on to memory until the next restart.
    static QTemporaryDir dir((QDir("/dev/shm").exists() ? QString("/dev/shm") : QDir::tempPath()) +
                             "/quorbel-fuzz-XXXXXX");
    static const QString folder = [] {
        const QString f = dir.path() + '/';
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
    // Nothing starts a program here: the search path is one scratch folder that holds none, so
    // that the settings' default DOSBox path (looked up on the path whenever an input leaves it
    // unset) costs one folder's lookup instead of the system's whole path.
    qputenv("PATH", QFile::encodeName(FuzzFolder() + "config"));
    qInstallMessageHandler(Quiet);
    static int argc = 1;
    static char name[] = "quorbel-fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    // No picture that an input may claim takes more than a megabyte (a custom tile picture of a
    // quarter of a million pixels, a tile mask of millions): more is refused as too large, as the
    // editor refuses what is beyond its own limit, instead of taking long to fill.
    QImageReader::setAllocationLimit(1);
    FuzzFolder();
}

namespace {
// What WriteFuzzFile last wrote into each file, for WriteRelease.
QHash<QString, QByteArray>& Written() {
    static QHash<QString, QByteArray> written;
    return written;
}

void WriteIfChanged(const QString& name, const QByteArray& data) {
    const auto it = Written().constFind(name);
    if (it == Written().cend() || *it != data) WriteFuzzFile(name, data);
}
}  // namespace

void WriteFuzzFile(const QString& name, const QByteArray& data) {
    // Straight through the system: a QFile costs more than the write of a few kilobytes.
    const QByteArray path = QFile::encodeName(FuzzFolder() + name);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) FuzzCheckFailed("scratch file", __FILE__, __LINE__);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n <= 0) break;
        done += n;
    }
    if (::close(fd) != 0 || done != data.size()) FuzzCheckFailed("scratch file", __FILE__, __LINE__);
    Written().insert(name, data);
}

void WriteFuzzFileIfChanged(const QString& name, const QByteArray& data) { WriteIfChanged(name, data); }

QByteArray ReadFuzzFile(const QString& name) {
    const QByteArray path = QFile::encodeName(FuzzFolder() + name);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return QByteArray();
    QByteArray bytes;
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(qsizetype(st.st_size) + 1);
    char piece[4096];
    for (;;) {
        const ssize_t n = ::read(fd, piece, sizeof piece);
        if (n <= 0) break;
        bytes.append(piece, qsizetype(n));
    }
    ::close(fd);
    return bytes;
}

void WriteRelease(const QByteArray& releaseIni) {
    // Nothing but WriteFuzzFile writes these two files.
    WriteIfChanged("config/versions.ini", "[Versions]\nFuzz=1\n");
    WriteIfChanged("config/Fuzz.ini", releaseIni);
}

bool FuzzWriteEveryInput = false;

bool FuzzWrites(const uint8_t* data, size_t size) {
    if (FuzzWriteEveryInput) {
        Written().clear();
        return true;
    }
    // The standard library's hash: not instrumented, so it adds nothing to the fuzzer's
    // picture of the input (the same on every run of one build).
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool writes = std::hash<std::string_view>{}(bytes) % 64 == 0;
    // The editor may now write any scratch file: none is known to hold what was written last.
    if (writes) Written().clear();
    return writes;
}

namespace {
struct TProcessEngine {
    TScriptedPrompts Prompts;
    std::unique_ptr<TEngine> Engine = TEngine::Create(Prompts);
    // The tileset's start pictures (TTileset::Initialize), made once and shared by every
    // input, so that the renderer's tile caches made from them stay valid.
    QImage StartSheet, StartMask;
    // The palette that the kept tileset's selection read into the archive.
    std::array<QRgb, 256> KeptPalette{};
};

TProcessEngine& ProcessEngine() {
    static TProcessEngine* p = [] {
        auto* made = new TProcessEngine;
        made->Engine->Renderer.Initialize();
        made->Engine->Tileset.Initialize();
        made->StartSheet = made->Engine->Tileset.TileSheet;
        made->StartMask = made->Engine->Tileset.MaskSheet;
        return made;
    }();
    return *p;
}

// Destroys `object` and makes a new one in its place from `args`.
template <class T, class... A>
void Remake(T& object, A&&... args) {
    std::destroy_at(&object);
    std::construct_at(&object, std::forward<A>(args)...);
}
}  // namespace

TFuzzEngine::TFuzzEngine(bool loadArchive, int tileset)
    : Prompts((FuzzStart(), ProcessEngine().Prompts)), Engine(ProcessEngine().Engine.get()) {
    TProcessEngine& p = ProcessEngine();
    TEngine& e = *Engine;
    const bool keepTileset = tileset >= 0 && loadArchive && e.Tileset.Current == tileset &&
                             !e.Tileset.PresetsModified;
    // The members that hold references to the others are made again in place: the references
    // to them (the level model's, the renderer's, the kept tileset's) then name the new objects.
    Remake(p.Prompts);
    Remake(e.ObjectInfo, e.Settings);
    if (!keepTileset) Remake(e.Tileset, e.Archive, e.Settings, e.Renderer);
    Remake(e.Archive, e.Settings, p.Prompts);
    Remake(e.Settings);
    e.Map.ResetToFresh();
    e.Renderer.ForgetViewKeepTiles();
    e.Settings.EditorFolder = FuzzFolder();
    e.Settings.GameFolder = FuzzFolder();
    e.Archive.Backups.Enabled = false;
    if (!keepTileset) {
        // As TTileset::Initialize leaves it, with the very same pictures.
        e.Tileset.TileSheet = p.StartSheet;
        e.Tileset.MaskSheet = p.StartMask;
        e.Tileset.Current = -1;
    }
    if (!loadArchive) return;
    e.Archive.Load();
    if (keepTileset) {
        e.Archive.Palette = p.KeptPalette;
    } else if (tileset >= 0) {
        e.Tileset.Select(tileset);
        p.KeptPalette = e.Archive.Palette;
    }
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
    // The pictures are made once per size and drawn over by every input: fresh ones would come
    // from the system as new pages each time.
    static QHash<QPair<int, int>, QImage> canvases;
    QImage& canvas = canvases[qMakePair(cols, rows)];
    if (canvas.isNull()) canvas = QImage(32 * cols, 32 * rows, QImage::Format_RGB32);
    canvas.fill(0);
    TRenderSettings all;
    all.MarkTiles = true;
    all.ShowGrid = true;
    e.Renderer.DrawMap(canvas, uint16_t(scrollX), uint16_t(scrollY), uint16_t(cols), uint16_t(rows), 0, 0,
                       grid, 0, all, false);
    // The items' marks and labels cost the most of a drawing and are drawn the same way in
    // both: the second drawing leaves them out.
    TRenderSettings plain;
    plain.TransparentForeground = false;
    plain.ShowMarkers = false;
    plain.ShowObjects = false;
    e.Renderer.DrawMap(canvas, uint16_t(scrollX), uint16_t(scrollY), uint16_t(cols), uint16_t(rows), 0, 0,
                       grid, -1, plain, true);
    if (!miniMap) return;
    static QImage mini(MiniMapWidth, MiniMapHeight, QImage::Format_RGB32);
    mini.fill(0);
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
