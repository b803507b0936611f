// Start-up and level opening.
//
// StartupToFirstPaint: the time from starting quorbel-editor with the largest demo level on its
// command line to its first painted frame of that level, beside the same for bare_window, a bare
// Qt window of the editor's size with a menu bar, a label and a status bar. The two are started
// in turn, so that both see the same machine. The editor, started with
// QUORBEL_EXIT_AFTER_FIRST_PAINT=1, prints a line at its first paint of a level and ends without
// writing anything; the time runs from the start of the process to that line. The counters give
// the medians of both and their ratio, and the editor's own figure (from its main() to the paint).
// The platform is the environment's (an X server under bench/run.sh, else offscreen).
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
#include <memory>
#include <vector>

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

// Runs `program` with `args` until it prints its first-paint line; returns the seconds from its
// start to that line (negative when it printed none) and its own figure in `ownMs`.
double TimeToFirstPaint(const QString& program, const QStringList& args, bool editor, double& ownMs) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (editor) env.insert("QUORBEL_EXIT_AFTER_FIRST_PAINT", "1");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    QByteArray out;
    while (!out.contains('\n') && process.waitForReadyRead(20000)) out += process.readAllStandardOutput();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!process.waitForFinished(20000)) process.kill();
    if (!out.startsWith("first-paint-ms")) return -1;
    ownMs = out.mid(15).trimmed().toDouble();
    return seconds;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void StartupToFirstPaint(benchmark::State& state) {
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

    std::vector<double> editorMs, bareMs, ownMs;
    for (auto _ : state) {
        double own = 0, bareOwn = 0;
        const double b = TimeToFirstPaint(bare, {}, false, bareOwn);
        const double e = TimeToFirstPaint(g.Folder.Editor, {level}, true, own);
        if (e < 0 || b < 0) {
            state.SkipWithError(e < 0 ? "the editor did not report its first paint"
                                      : "bare_window did not report its first paint");
            return;
        }
        state.SetIterationTime(e);
        editorMs.push_back(1000 * e);
        bareMs.push_back(1000 * b);
        ownMs.push_back(own);
    }
    const double em = Median(editorMs), bm = Median(bareMs);
    state.counters["editor_ms"] = em;
    state.counters["bare_ms"] = bm;
    state.counters["ratio"] = bm > 0 ? em / bm : 0;
    state.counters["in_editor_ms"] = Median(ownMs);
}
BENCHMARK(StartupToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(15));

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
        e.Renderer.LastScrollX = e.Renderer.LastScrollY = 0xFFFF;   // a whole drawing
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
