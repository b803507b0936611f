// Start-up and level opening.
//
// StartupToFirstPaint: the time from starting quorbel-editor (offscreen) with the largest demo
// level on its command line to the first painted frame of that level. The editor, started with
// QUORBEL_EXIT_AFTER_FIRST_PAINT=1, prints a line at its first paint of a level and ends without
// writing anything; the benchmark times from the start of the process to that line. The editor's
// own figure (from its main() to the paint) is reported as the counter "in_editor_ms".
//
// OpenLargestLevel*: reading the largest demo level from the archive, and reading it plus the
// whole first drawing of the view and the minimap that opening it in the editor does.
//
// The demo game is written into the editor's folder (build/bin) when it is not there yet.
#include "_demo.h"
#include "_engine.h"
#include "_prompts.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
QString BinFolder() {
    const QString exe = QFileInfo("/proc/self/exe").canonicalFilePath();
    return QFileInfo(exe).dir().absoluteFilePath("../bin") + "/";
}

struct TBenchGame {
    TScriptedPrompts Prompts;
    std::unique_ptr<TEngine> Engine;
    int Largest = -1;
    QString Error;

    TBenchGame() {
        const QString bin = QDir::cleanPath(BinFolder()) + "/";
        if (!QFileInfo::exists(bin + "config/versions.ini")) {
            Error = "no editor folder with config/ at " + bin + " (build quorbel_assets first)";
            return;
        }
        if (!QFileInfo::exists(bin + "QUORBEL.LBR")) WriteDemoGame(bin);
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

TBenchGame& Game() {
    static TBenchGame game;
    return game;
}

void StartupToFirstPaint(benchmark::State& state) {
    TBenchGame& g = Game();
    if (!g.Error.isEmpty()) {
        state.SkipWithError(g.Error.toStdString().c_str());
        return;
    }
    const QString editor = BinFolder() + "quorbel-editor";
    if (!QFileInfo(editor).isExecutable()) {
        state.SkipWithError("quorbel-editor is not built");
        return;
    }
    QTemporaryDir dir;
    const QString level = dir.filePath("largest.qbl");
    g.Engine->Map.LoadFromArchive(g.Largest);
    g.Engine->Map.ExportFile(level);

    double inEditor = 0;
    for (auto _ : state) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QUORBEL_EXIT_AFTER_FIRST_PAINT", "1");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer timer;
        timer.start();
        process.start(editor, {level});
        QByteArray out;
        while (!out.contains('\n') && process.waitForReadyRead(20000)) out += process.readAllStandardOutput();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        process.waitForFinished(20000);
        if (!out.startsWith("first-paint-ms")) {
            state.SkipWithError("the editor did not report its first paint");
            return;
        }
        inEditor += out.mid(15).trimmed().toDouble();
        state.SetIterationTime(seconds);
    }
    state.counters["in_editor_ms"] = benchmark::Counter(inEditor, benchmark::Counter::kAvgIterations);
}
BENCHMARK(StartupToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
