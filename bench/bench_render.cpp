// The renderer's costs: a whole 40 x 25 view, a one-cell edit, a one-column scroll, the whole
// minimap, and the 264 x 136 level picture written as a BMP file; a 1600 x 1000 view and a
// one-cell edit at each of the view's scales; the picture minimap built whole and after one edit.
#include "bench_folder.h"
#include "_engine.h"
#include "_prompts.h"
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr QRgb Key = 0xff010000;

// A level of 264 x 136 cells with 500 tiles, a third of the cells with a foreground tile, doors,
// switches, locks and 120 objects: a busy but plausible level.
struct TBenchLevel {
    TScriptedPrompts Prompts;
    std::unique_ptr<TEngine> E = TEngine::Create(Prompts);
    QTemporaryDir Dir;

    TBenchLevel() {
        QImage sheet(320, 16 * 25, QImage::Format_RGB32);
        uint32_t seed = 12345;
        auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x) {
                const int tile = 20 * (y / 16) + x / 16;
                const bool hole = tile >= 250 && ((x / 2 + y / 3) % 3 == 0);
                sheet.setPixel(x, y, hole ? Key : QRgb(0xff000000u | (next() & 0xfefefeu)));
            }
        E->Tileset.TileSheet = sheet;
        E->Renderer.BuildMask(sheet, E->Tileset.MaskSheet, Dir.filePath("bench_mask.bmp"));
        E->Renderer.Initialize();

        TMap& m = E->Map;
        m.Loaded = true;
        m.Width = MaxMapWidth;
        m.Height = MaxMapHeight;
        for (int x = 0; x < m.Width; ++x)
            for (int y = 0; y < m.Height; ++y)
                m.Cell(x, y) = MakeCell(uint16_t(next() % 250),
                                        next() % 3 == 0 ? uint16_t(250 + next() % 250) : 0);
        TLevelBlock& b = m.Block;
        std::memset(static_cast<void*>(&b), 0, sizeof b);
        std::memset(b.HurtFlags, 1, sizeof b.HurtFlags);
        b.SolidTileEnd = 60;
        b.PlatformTileEnd = 80;
        b.ItemTiles = {400, 420};
        b.BorderRight = m.Width;
        b.BorderBottom = m.Height;
        b.DoorCount = 10;
        for (int i = 0; i < 10; ++i)
            b.Doors[i] = {uint16_t(20 * i + 3), uint16_t(20 * i + 4), uint16_t(10 + i),
                          uint16_t(11 + i), uint16_t(320 * i), uint16_t(100 + 8 * i), 0, 0, 0, 0};
        b.SwitchCount = 25;
        for (int i = 0; i < 25; ++i)
            b.Switches[i] = {uint16_t(10 * i), uint16_t(5 + i % 7), 1, uint16_t(i % 5),
                             uint16_t(10 * i + 2), 3, 4, 2, {}};
        b.LockCount = 15;
        for (int i = 0; i < 15; ++i)
            b.Locks[i] = {0, 0, uint16_t(17 * i), uint16_t(20 + i), 0, 65535, 0, {}};
        for (int t = 0; t < 30; ++t) {
            b.Sprites[t].LastX = uint16_t(15 + t);
            b.Sprites[t].LastY = uint16_t(31);
        }
        for (int i = 0; i < 150; ++i) {
            b.Objects[i].ObjType = i < 120 ? uint16_t(i % 30) : 65535;
            b.Objects[i].X = uint16_t(next() % (16 * m.Width));
            b.Objects[i].Y = uint16_t(next() % (16 * m.Height));
        }
    }
};

TBenchLevel& Level() {
    static TBenchLevel level;
    return level;
}

constexpr int Cols = 40, Rows = 25;

void BM_FullView(benchmark::State& state) {
    TBenchLevel& l = Level();
    QImage canvas(32 * Cols, 32 * Rows, QImage::Format_RGB32);
    TRenderSettings s;
    for (auto _ : state) {
        l.E->Renderer.DrawMap(canvas, 100, 50, Cols, Rows, 0, 0, l.E->Map.Cells, -1, s, false);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_FullView)->Unit(benchmark::kMicrosecond);

void BM_OneCellEdit(benchmark::State& state) {
    TBenchLevel& l = Level();
    TRenderer& r = l.E->Renderer;
    QImage canvas(32 * Cols, 32 * Rows, QImage::Format_RGB32);
    TRenderSettings s;
    r.DrawMap(canvas, 100, 50, Cols, Rows, 0, 0, l.E->Map.Cells, -1, s, true);
    for (auto _ : state) {
        r.BeginChange();
        r.InvalidateTile(120, 60);
        r.DrawMap(canvas, 100, 50, Cols, Rows, 0, 0, l.E->Map.Cells, -1, s, true);
    }
}
BENCHMARK(BM_OneCellEdit)->Unit(benchmark::kMicrosecond);

void BM_OneColumnScroll(benchmark::State& state) {
    TBenchLevel& l = Level();
    TRenderer& r = l.E->Renderer;
    QImage canvas(32 * Cols, 32 * Rows, QImage::Format_RGB32);
    TRenderSettings s;
    uint16_t x = 100;
    r.DrawMap(canvas, x, 50, Cols, Rows, 0, 0, l.E->Map.Cells, -1, s, true);
    for (auto _ : state) {
        x = x == 100 ? 101 : 100;
        r.DrawMap(canvas, x, 50, Cols, Rows, 0, 0, l.E->Map.Cells, -1, s, true);
    }
}
BENCHMARK(BM_OneColumnScroll)->Unit(benchmark::kMicrosecond);

void BM_FullMiniMap(benchmark::State& state) {
    TBenchLevel& l = Level();
    QImage canvas(264, 136, QImage::Format_RGB32);
    l.E->Renderer.ResetView();   // nothing pending: the whole minimap each time
    for (auto _ : state) {
        l.E->Renderer.DrawMiniMap(canvas, l.E->Map.Cells, l.E->Map.Width, l.E->Map.Height);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_FullMiniMap)->Unit(benchmark::kMicrosecond);

// A 1600 x 1000 view at each scale (at 25 % the whole largest level, 1056 x 544 pixels), drawn
// whole; the second argument turns the tile marks and the grid on.
void BM_ViewAtScale(benchmark::State& state) {
    TBenchLevel& l = Level();
    const TViewGeometry g = TViewGeometry::Nearest(int(state.range(0)));
    const int cols = std::min(g.CoveredCells(1600), int(l.E->Map.Width));
    const int rows = std::min(g.CoveredCells(1000), int(l.E->Map.Height));
    const int sx = std::min(100, l.E->Map.Width - cols), sy = std::min(50, l.E->Map.Height - rows);
    QImage canvas(g.CellPixels() * cols, g.CellPixels() * rows, QImage::Format_RGB32);
    TRenderSettings s;
    s.MarkTiles = s.ShowGrid = state.range(1) != 0;
    l.E->Renderer.DrawMapAt(g, canvas, uint16_t(sx), uint16_t(sy), uint16_t(cols), uint16_t(rows),
                            0, 0, l.E->Map.Cells, -1, s);   // the scale's tiles made once
    for (auto _ : state) {
        l.E->Renderer.DrawMapAt(g, canvas, uint16_t(sx), uint16_t(sy), uint16_t(cols),
                                uint16_t(rows), 0, 0, l.E->Map.Cells, -1, s);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_ViewAtScale)
    ->ArgsProduct({{25, 50, 100, 200, 300, 400}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// A one-cell edit redrawn in a 1600 x 1000 view at each scale, with everything on.
void BM_OneCellEditAtScale(benchmark::State& state) {
    TBenchLevel& l = Level();
    TRenderer& r = l.E->Renderer;
    const TViewGeometry g = TViewGeometry::Nearest(int(state.range(0)));
    r.SetGeometry(g);
    const int cols = std::min(g.CoveredCells(1600), int(l.E->Map.Width));
    const int rows = std::min(g.CoveredCells(1000), int(l.E->Map.Height));
    const int sx = std::min(100, l.E->Map.Width - cols), sy = std::min(50, l.E->Map.Height - rows);
    QImage canvas(g.CellPixels() * cols, g.CellPixels() * rows, QImage::Format_RGB32);
    TRenderSettings s;
    s.MarkTiles = s.ShowGrid = true;
    r.DrawMap(canvas, uint16_t(sx), uint16_t(sy), uint16_t(cols), uint16_t(rows), 0, 0,
              l.E->Map.Cells, -1, s, true);
    for (auto _ : state) {
        r.BeginChange();
        r.InvalidateTile(uint16_t(sx + 5), uint16_t(sy + 5));
        r.DrawMap(canvas, uint16_t(sx), uint16_t(sy), uint16_t(cols), uint16_t(rows), 0, 0,
                  l.E->Map.Cells, -1, s, true);
    }
    r.SetGeometry(TViewGeometry());
}
BENCHMARK(BM_OneCellEditAtScale)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Arg(300)->Arg(400)
    ->Unit(benchmark::kMicrosecond);

// The picture minimap: the whole 264 x 136 build (tile colours already decided), and one edited
// cell painted again.
void BM_TilesMiniMapFull(benchmark::State& state) {
    TBenchLevel& l = Level();
    TRenderer& r = l.E->Renderer;
    QImage canvas(264, 136, QImage::Format_RGB32);
    r.MiniMapKind = TMiniMapKind::Tiles;
    r.ResetView();
    r.DrawMiniMap(canvas, l.E->Map.Cells, l.E->Map.Width, l.E->Map.Height);
    for (auto _ : state) {
        r.DrawMiniMap(canvas, l.E->Map.Cells, l.E->Map.Width, l.E->Map.Height);
        benchmark::DoNotOptimize(canvas.constBits());
    }
    r.MiniMapKind = TMiniMapKind::TileClasses;
}
BENCHMARK(BM_TilesMiniMapFull)->Unit(benchmark::kMicrosecond);

void BM_TilesMiniMapOneCell(benchmark::State& state) {
    TBenchLevel& l = Level();
    TRenderer& r = l.E->Renderer;
    TMap& m = l.E->Map;
    QImage canvas(264, 136, QImage::Format_RGB32);
    r.MiniMapKind = TMiniMapKind::Tiles;
    r.ResetView();
    r.DrawMiniMap(canvas, m.Cells, m.Width, m.Height);
    const TMapCell was = m.Cell(120, 60);
    uint16_t tile = 0;
    for (auto _ : state) {
        tile = uint16_t((tile + 1) % 250);
        m.Cell(120, 60) = MakeCell(tile, 0);
        r.BeginChange();
        r.InvalidateTile(120, 60);
        benchmark::DoNotOptimize(r.DrawMiniMap(canvas, m.Cells, m.Width, m.Height));
        r.ResetView();   // the view takes the change, as after its own redraw
    }
    m.Cell(120, 60) = was;
    r.MiniMapKind = TMiniMapKind::TileClasses;
}
BENCHMARK(BM_TilesMiniMapOneCell)->Unit(benchmark::kMicrosecond);

// The picture drawn and written band by band (what quorbel-tool render does).
void BM_WholeLevelBmp(benchmark::State& state) {
    TBenchLevel& l = Level();
    const QString path = l.Dir.filePath("level.bmp");
    TRenderSettings s;
    for (auto _ : state) l.E->Renderer.SaveLevelPicture(s, path);
}
BENCHMARK(BM_WholeLevelBmp)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

// The same bands written as PNG (render LEVEL OUT.png): colours looked up on this thread,
// compressed on two others.
void BM_WholeLevelPng(benchmark::State& state) {
    TBenchLevel& l = Level();
    const QString path = l.Dir.filePath("level.png");
    TRenderSettings s;
    for (auto _ : state) l.E->Renderer.SaveLevelPicture(s, path);
}
BENCHMARK(BM_WholeLevelPng)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

// The baseline: the whole 147 MB picture in memory, then written.
void BM_WholeLevelBmpInOnePiece(benchmark::State& state) {
    TBenchLevel& l = Level();
    const QString path = l.Dir.filePath("level.bmp");
    TRenderSettings s;
    for (auto _ : state) SaveBmp24(l.E->Renderer.RenderLevelPicture(s), path);
}
BENCHMARK(BM_WholeLevelBmpInOnePiece)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

void BM_WholeLevelPictureOnly(benchmark::State& state) {
    TBenchLevel& l = Level();
    TRenderSettings s;
    for (auto _ : state) benchmark::DoNotOptimize(l.E->Renderer.RenderLevelPicture(s));
}
BENCHMARK(BM_WholeLevelPictureOnly)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

} // namespace

int main(int argc, char** argv) {
    // Labels need a GUI application object for their font, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
