// Editing through the main window on the largest demo level, end to end: the mouse events into
// the map canvas, the level model, the renderer's incremental drawing of the view, the minimap
// and the cursor overlay, and the widgets' repaint (offscreen, flushed by processing events).
//
//   OneCellStamp       a left press with a 1 x 1 brush that changes the cell
//   Stamp8x8           the same with an 8 x 8 brush
//   FloodFillLevel     a double click that fills the whole 264 x 136 level (press, release,
//                      double click, release as Qt delivers it)
//   BlockPasteLevel    a left click that places a 264 x 136 block with all layers
//   PaintMove          a mouse move with the button held onto the next cell: one step of a
//                      stroke (status bar, overlay and the stamp)
//   ScaleStamp/N       OneCellStamp with the view at N percent
//   PaintMove25        PaintMove with the view at 25 percent
//   WholeViewAt25      the whole view drawn again and shown at 25 percent in a 1600 x 1000
//                      window (the whole level in view), tile marks and grid on
//   ZoomStep           Ctrl+= or Ctrl+- (200 <-> 300 percent) to the finished repaint
//
// The editor works on a copy of the build's editor folder with the demo game, in a temporary
// folder; the level is changed in memory only.
#include "bench_folder.h"
#include "_engine.h"
#include "_prompts.h"
#include "main.h"
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>
#include <QScrollBar>
#include <QToolButton>
#include <QSlider>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
struct TBenchEditor {
    TBenchEditorFolder Folder;
    TScriptedPrompts Prompts;
    std::unique_ptr<TEngine> Engine;
    std::unique_ptr<TMainWindow> Window;
    QString Error;

    TBenchEditor() {
        if (!Folder.Error.isEmpty()) {
            Error = Folder.Error;
            return;
        }
        Engine = TEngine::Create(Prompts);
        Window = std::make_unique<TMainWindow>(*Engine, Prompts, Folder.Path);
        Window->resize(1280, 860);
        Window->show();
        QApplication::processEvents();
        int largest = -1, cells = 0;
        for (int i = 0; i < int(Engine->Archive.Levels.size()); ++i) {
            Engine->Map.LoadFromArchive(i);
            if (Engine->Map.Width * Engine->Map.Height > cells) {
                cells = Engine->Map.Width * Engine->Map.Height;
                largest = i;
            }
        }
        if (largest < 0) {
            Error = "the demo archive holds no level";
            return;
        }
        Window->OpenLevel(largest);
        QApplication::processEvents();
    }
    ~TBenchEditor() {
        if (Window) Window->Exit1Click();
    }

    TMainWindow& W() { return *Window; }
    QPoint Cell(int x, int y) {
        const int c = W().View().Geometry().CellPixels();
        return QPoint(c * (x - W().View().ScrollX) + c / 2, c * (y - W().View().ScrollY) + c / 2);
    }
    // The view at `percent` in a window of `width` x `height` (the benchmarks' usual size when
    // not given), processed.
    void Scale(int percent, int width = 1280, int height = 860) {
        W().resize(width, height);
        W().View().SetViewScale(TViewGeometry::Nearest(percent));
        QApplication::processEvents();
    }
    void Send(QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
        QWidget* target = W().View().MapCanvas;   // mouse events pass through the block cursor
        const QPoint local = p;
        const QPoint global = target->mapToGlobal(local);
        QCursor::setPos(global);
        QMouseEvent e(type, QPointF(local), QPointF(global), b, held, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    void Click(QPoint p) {
        Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    void TileMode(int brush) {
        W().Tiles().rbTileMode->click();
        W().Tiles().tbBrushWidth->setValue(brush);
        W().Tiles().tbBrushHeight->setValue(brush);
        W().View().MapScrollH->setValue(10);
        W().View().MapScrollV->setValue(10);
        QApplication::processEvents();
    }
};

// Made by the first benchmark that runs (none for --benchmark_list_tests), and ended before the
// application object, which its windows need.
std::unique_ptr<TBenchEditor> TheEditor;
TBenchEditor& Editor() {
    if (!TheEditor) TheEditor = std::make_unique<TBenchEditor>();
    return *TheEditor;
}

// One left press on a cell, the mouse kept still: the press acts again because the stamp
// alternates between two tiles and the press cycle is opened between stamps (as a move onto
// another tile would).
void Stamp(benchmark::State& state, int brush, bool repaint = true) {
    TBenchEditor& e = Editor();
    if (!e.Error.isEmpty()) {
        state.SkipWithError(e.Error.toStdString().c_str());
        return;
    }
    e.TileMode(brush);
    const QPoint p = e.Cell(14, 12);
    e.Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    QApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        e.W().Tiles().SelectedTile = uint16_t(n % 2 ? 3 : 5);
        e.W().View().OpenPress();
        e.Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        if (repaint) QApplication::processEvents();
        ++n;
    }
    e.Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
}
void OneCellStamp(benchmark::State& state) { Stamp(state, 1); }
void Stamp8x8(benchmark::State& state) { Stamp(state, 8); }
// The editor's own part of a one-cell stamp: the widgets' repaint left out.
void OneCellStampWithoutRepaint(benchmark::State& state) { Stamp(state, 1, false); }
BENCHMARK(OneCellStampWithoutRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneCellStamp)->Unit(benchmark::kMicrosecond);
BENCHMARK(Stamp8x8)->Unit(benchmark::kMicrosecond);

void PaintMove(benchmark::State& state) {
    TBenchEditor& e = Editor();
    if (!e.Error.isEmpty()) {
        state.SkipWithError(e.Error.toStdString().c_str());
        return;
    }
    e.TileMode(1);
    e.W().Tiles().SelectedTile = 7;
    e.Send(QEvent::MouseMove, e.Cell(11, 14), Qt::NoButton, Qt::NoButton);
    e.Send(QEvent::MouseButtonPress, e.Cell(11, 14), Qt::LeftButton, Qt::LeftButton);
    int n = 0;
    for (auto _ : state) {
        e.W().Tiles().SelectedTile = uint16_t(n % 16 < 8 ? 3 : 5);
        e.Send(QEvent::MouseMove, e.Cell(12 + n % 8, 14), Qt::NoButton, Qt::LeftButton);
        QApplication::processEvents();
        ++n;
    }
    e.Send(QEvent::MouseButtonRelease, e.Cell(12, 14), Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(PaintMove)->Unit(benchmark::kMicrosecond);

void FloodFillLevel(benchmark::State& state) {
    TBenchEditor& e = Editor();
    if (!e.Error.isEmpty()) {
        state.SkipWithError(e.Error.toStdString().c_str());
        return;
    }
    e.TileMode(1);
    TMap& m = e.W().Map;
    m.FillArea(0, 0, m.Width, m.Height, 3);
    e.W().View().RedrawMiniMap();
    e.W().View().RedrawMap();
    QApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        e.W().Tiles().SelectedTile = uint16_t(n % 2 ? 3 : 5);
        const QPoint p = e.Cell(15 + n % 2, 15);
        e.Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        e.Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        e.Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        e.Send(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
        e.Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
        ++n;
    }
    state.counters["cells"] = m.Width * m.Height;
}
BENCHMARK(FloodFillLevel)->Unit(benchmark::kMillisecond);

void BlockPasteLevel(benchmark::State& state) {
    TBenchEditor& e = Editor();
    if (!e.Error.isEmpty()) {
        state.SkipWithError(e.Error.toStdString().c_str());
        return;
    }
    TMainWindow& w = e.W();
    TMap& m = w.Map;
    w.Tiles().rbBlockMode->click();
    if (!w.Tiles().cbAllLayers->isChecked()) w.Tiles().cbAllLayers->click();
    m.CopyBlock(0, 0, m.Width, m.Height, 0, true, *w.Tiles().CurrentBlock);
    w.Tiles().DrawBlockCursor();
    w.View().MapScrollH->setValue(0);
    w.View().MapScrollV->setValue(0);
    QApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        e.Click(e.Cell(n % 2, 0));   // another tile each time, so that every click places
        QApplication::processEvents();
        ++n;
    }
    state.counters["cells"] = w.Tiles().CurrentBlock->Width * w.Tiles().CurrentBlock->Height;
}
BENCHMARK(BlockPasteLevel)->Unit(benchmark::kMillisecond);
void ScaleStamp(benchmark::State& state) {
    TBenchEditor& e = Editor();
    if (!e.Error.isEmpty()) {
        state.SkipWithError(e.Error.toStdString().c_str());
        return;
    }
    e.Scale(int(state.range(0)));
    Stamp(state, 1);
    e.Scale(200);
}
BENCHMARK(ScaleStamp)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Arg(300)->Arg(400)->Unit(benchmark::kMicrosecond);

void PaintMove25(benchmark::State& state) {
    TBenchEditor& e = Editor();
    if (!e.Error.isEmpty()) {
        state.SkipWithError(e.Error.toStdString().c_str());
        return;
    }
    e.Scale(25);
    PaintMove(state);
    e.Scale(200);
}
BENCHMARK(PaintMove25)->Unit(benchmark::kMicrosecond);

void WholeViewAt25(benchmark::State& state) {
    TBenchEditor& e = Editor();
    if (!e.Error.isEmpty()) {
        state.SkipWithError(e.Error.toStdString().c_str());
        return;
    }
    TMainWindow& w = e.W();
    e.Scale(25, 1600, 1000);
    if (!w.sbMarkTiles->isChecked()) w.sbMarkTiles->click();
    if (!w.sbShowGrid->isChecked()) w.sbShowGrid->click();
    QApplication::processEvents();
    for (auto _ : state) {
        w.Renderer.ResetView();   // forget everything drawn: a whole drawing
        w.View().RedrawMap();
        w.View().MapCanvas->update();
        QApplication::processEvents();
    }
    state.counters["cells"] = w.View().ViewWidth * w.View().ViewHeight;
    w.sbMarkTiles->click();
    w.sbShowGrid->click();
    e.Scale(200);
}
BENCHMARK(WholeViewAt25)->Unit(benchmark::kMillisecond);

void ZoomStep(benchmark::State& state) {
    TBenchEditor& e = Editor();
    if (!e.Error.isEmpty()) {
        state.SkipWithError(e.Error.toStdString().c_str());
        return;
    }
    TMainWindow& w = e.W();
    e.Scale(200, 1600, 1000);
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
    int n = 0;
    for (auto _ : state) {
        // Through the shortcut map, as a key from the keyboard goes.
        QTest::keyClick(target, n % 2 ? Qt::Key_Minus : Qt::Key_Equal, Qt::ControlModifier);
        QApplication::processEvents();
        ++n;
    }
    state.counters["percent"] = w.View().Geometry().Percent();
    e.Scale(200);
}
BENCHMARK(ZoomStep)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TheEditor.reset();
    return 0;
}
