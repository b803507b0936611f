// Start-up and level opening.
//
// Startup: quorbel-editor started with the largest demo level on its command line, beside
// bare_window, a bare Qt window of the editor's size with a menu bar, a label and a status bar;
// the two are started in turn, so that both see the same machine. Two moments of each start are
// taken from the start of the process: its main window mapped on the X server (seen by an X client
// of the benchmark's own, when the platform is xcb), and its first painted frame (the editor's
// first frame that shows the level: started with QUORBEL_EXIT_AFTER_FIRST_PAINT=1 it prints a line
// then and ends without writing anything). The counters give the medians and the ratios, and the
// editor's own figure (from its main() to the paint). The platform is the environment's (an X
// server under bench/run.sh, else offscreen, where nothing is mapped).
//
// OpenLargestLevel*: reading the largest demo level from the archive, and reading it plus the
// whole first drawing of the view and the minimap that opening it in the editor does.
//
// The editor runs as a copy in a temporary editor folder with the demo game (bench_folder.h).
#include "bench_folder.h"
#include "_engine.h"
#include "_prompts.h"
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <vector>
#if QUORBEL_BENCH_XCB
#include <poll.h>
#include <xcb/xcb.h>
#endif

namespace {
struct TBenchGame {
    TBenchEditorFolder Folder{true};
    TScriptedPrompts Prompts;
    std::unique_ptr<TEngine> Engine;
    int Largest = -1;
    QString Error;

    TBenchGame() {
        if (!Folder.Error.isEmpty()) {
            Error = Folder.Error;
            return;
        }
        const QString bin = Folder.Path;
        Engine = TEngine::Create(Prompts);
        Engine->Settings.EditorFolder = bin;
        Engine->Settings.GameFolder = bin;
        Engine->Archive.Load();
        Engine->Renderer.Initialize();
        Engine->Tileset.Initialize();
        // The largest level: the most cells.
        int best = -1;
        for (int i = 0; i < int(Engine->Archive.Levels.size()); ++i) {
            Engine->Map.LoadFromArchive(i);
            const int cells = Engine->Map.Width * Engine->Map.Height;
            if (cells > best) {
                best = cells;
                Largest = i;
            }
        }
        if (Largest < 0) Error = "the demo archive holds no level";
    }
};

// Made by the first benchmark that runs; its folder goes when the program ends.
TBenchGame& Game() {
    static TBenchGame game;
    return game;
}

// Watches the X server for the first window mapped on its root window: a top-level window, or
// the frame that a window manager puts around one.
class TMapWatch {
public:
#if QUORBEL_BENCH_XCB
    TMapWatch() {
        if (qgetenv("QT_QPA_PLATFORM") != "xcb") return;
        int screen = 0;
        Connection = xcb_connect(nullptr, &screen);
        if (xcb_connection_has_error(Connection)) {
            xcb_disconnect(Connection);
            Connection = nullptr;
            return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(Connection));
        for (int i = 0; i < screen; ++i) xcb_screen_next(&it);
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(Connection, it.data->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(Connection);
    }
    ~TMapWatch() {
        if (Connection) xcb_disconnect(Connection);
    }
    bool Active() const { return Connection != nullptr; }
    void Forget() {
        while (xcb_generic_event_t* e = xcb_poll_for_event(Connection)) std::free(e);
    }
    // Seconds on `timer` when a window was mapped, or -1 after `waitMs` without one.
    double WaitForMap(const QElapsedTimer& timer, int waitMs) {
        while (timer.elapsed() < waitMs) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(Connection)) {
                const bool mapped = (e->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                                    !reinterpret_cast<xcb_map_notify_event_t*>(e)->override_redirect;
                std::free(e);
                if (mapped) return double(timer.nsecsElapsed()) / 1e9;
            }
            pollfd p = {xcb_get_file_descriptor(Connection), POLLIN, 0};
            poll(&p, 1, 20);
        }
        return -1;
    }

private:
    xcb_connection_t* Connection = nullptr;
#else
    bool Active() const { return false; }
    void Forget() {}
    double WaitForMap(const QElapsedTimer&, int) { return -1; }
#endif
};

struct TStart {
    double Mapped = -1;   // seconds from the start; -1 when not seen
    double Painted = -1;
    double OwnMs = 0;     // the program's own figure (from its main())
};

// Runs `program` until it prints its first-paint line.
TStart Start(TMapWatch& watch, const QString& program, const QStringList& args, bool editor) {
    TStart s;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (editor) env.insert("QUORBEL_EXIT_AFTER_FIRST_PAINT", "1");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    if (watch.Active()) watch.Forget();
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    if (watch.Active()) s.Mapped = watch.WaitForMap(timer, 20000);
    QByteArray out = process.readAllStandardOutput();
    while (!out.contains('\n') && process.waitForReadyRead(20000)) out += process.readAllStandardOutput();
    // A line already there when the window was seen: the time it arrived is not known any better.
    s.Painted = double(timer.nsecsElapsed()) / 1e9;
    if (!process.waitForFinished(20000)) process.kill();
    if (!out.startsWith("first-paint-ms")) {
        s.Painted = -1;
        return s;
    }
    s.OwnMs = out.mid(15).trimmed().toDouble();
    return s;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void Startup(benchmark::State& state) {
    TBenchGame& g = Game();
    if (!g.Error.isEmpty()) {
        state.SkipWithError(g.Error.toStdString().c_str());
        return;
    }
    const QString bare = QFileInfo("/proc/self/exe").canonicalPath() + "/bare_window";
    if (!QFileInfo(bare).isExecutable()) {
        state.SkipWithError("bare_window is not built");
        return;
    }
    const QString level = g.Folder.Path + "largest.qbl";
    g.Engine->Map.LoadFromArchive(g.Largest);
    g.Engine->Map.ExportFile(level);

    TMapWatch watch;
    std::vector<double> editorMapped, bareMapped, editorPainted, barePainted, own;
    for (auto _ : state) {
        const TStart b = Start(watch, bare, {}, false);
        const TStart e = Start(watch, g.Folder.Editor, {level}, true);
        if (e.Painted < 0 || b.Painted < 0) {
            state.SkipWithError(e.Painted < 0 ? "the editor did not report its first paint"
                                              : "bare_window did not report its first paint");
            return;
        }
        if (watch.Active() && (e.Mapped < 0 || b.Mapped < 0)) {
            state.SkipWithError("no window was seen mapped on the X server");
            return;
        }
        state.SetIterationTime(watch.Active() ? e.Mapped : e.Painted);
        editorMapped.push_back(1000 * e.Mapped);
        bareMapped.push_back(1000 * b.Mapped);
        editorPainted.push_back(1000 * e.Painted);
        barePainted.push_back(1000 * b.Painted);
        own.push_back(e.OwnMs);
    }
    if (watch.Active()) {
        state.counters["editor_mapped_ms"] = Median(editorMapped);
        state.counters["bare_mapped_ms"] = Median(bareMapped);
        state.counters["mapped_ratio"] = Median(editorMapped) / Median(bareMapped);
    }
    state.counters["editor_painted_ms"] = Median(editorPainted);
    state.counters["bare_painted_ms"] = Median(barePainted);
    state.counters["painted_ratio"] = Median(editorPainted) / Median(barePainted);
    state.counters["in_editor_ms"] = Median(own);
}
BENCHMARK(Startup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(15));

void OpenLargestLevelRecord(benchmark::State& state) {
    TBenchGame& g = Game();
    if (!g.Error.isEmpty()) {
        state.SkipWithError(g.Error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        g.Engine->Map.LoadFromArchive(g.Largest);
        benchmark::DoNotOptimize(g.Engine->Map.Cells[0]);
    }
    state.counters["cells"] = g.Engine->Map.Width * g.Engine->Map.Height;
}
BENCHMARK(OpenLargestLevelRecord)->Unit(benchmark::kMillisecond);

// The record, its tileset, and the first whole drawing of a 20 x 18 view (the default window)
// and of the minimap.
void OpenLargestLevelAndDraw(benchmark::State& state) {
    TBenchGame& g = Game();
    if (!g.Error.isEmpty()) {
        state.SkipWithError(g.Error.toStdString().c_str());
        return;
    }
    TEngine& e = *g.Engine;
    QImage view(32 * 20, 32 * 18, QImage::Format_RGB32);
    QImage mini(264, 136, QImage::Format_RGB32);
    for (auto _ : state) {
        e.Map.LoadFromArchive(g.Largest);
        e.Tileset.Select(e.Archive.Levels[g.Largest].Tileset);
        e.Renderer.ResetView();   // a whole drawing
        e.Renderer.DrawMiniMap(mini, e.Map.Cells, e.Map.Width, e.Map.Height);
        e.Renderer.DrawMap(view, 0, 0, std::min<int>(20, e.Map.Width), std::min<int>(18, e.Map.Height), 0,
                           0, e.Map.Cells, -1, TRenderSettings(), true);
        benchmark::DoNotOptimize(view.constBits());
    }
}
BENCHMARK(OpenLargestLevelAndDraw)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
