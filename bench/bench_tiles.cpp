// Decoding every demo tileset and building its mask: the work done when a tileset is selected.
// The baseline is the single archive read of the tile entry that the decode starts with.
#include "_archive.h"
#include "_demo.h"
#include "_engine.h"
#include "_prompts.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

struct TDemoFixture {
    QTemporaryDir Dir;
    QString Folder = Dir.path() + '/';
    TScriptedPrompts Prompts;
    std::unique_ptr<TEngine> Engine;

    TDemoFixture() {
        DemoGameDescription().WriteConfig(Folder);
        WriteDemoGame(Folder);
        Engine = TEngine::Create(Prompts);
        Engine->Settings.EditorFolder = Folder;
        Engine->Settings.GameFolder = Folder;
        Engine->Archive.Load();
        Engine->Renderer.Initialize();
        Engine->Tileset.Initialize();
    }
    TArchive& Archive() { return Engine->Archive; }
};

TDemoFixture& Demo() {
    static TDemoFixture fixture;
    return fixture;
}

void TilesetArgs(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < int(Demo().Archive().Tilesets.size()); ++i) b->Arg(i);
}

void BM_ReadTileEntry(benchmark::State& state) {
    TArchive& a = Demo().Archive();
    const int entry = a.Tilesets[state.range(0)].TilesEntry;
    const qint64 start = a.EntryOffset(entry);
    std::vector<char> buffer(size_t(a.EntryEnd(entry) - start));
    for (auto _ : state) {
        a.ReadBytes(buffer.data(), start, qint64(buffer.size()));
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * qint64(buffer.size()));
}
BENCHMARK(BM_ReadTileEntry)->Apply(TilesetArgs)->Unit(benchmark::kMicrosecond);

void BM_DecodeTiles(benchmark::State& state) {
    TArchive& a = Demo().Archive();
    QImage sheet;
    int32_t count = 0;
    std::bitset<TileCount> masked;
    for (auto _ : state) {
        a.DecodeTileData(int(state.range(0)), sheet, count, masked);
        benchmark::DoNotOptimize(sheet.constBits());
    }
    state.counters["tiles"] = count;
}
BENCHMARK(BM_DecodeTiles)->Apply(TilesetArgs)->Unit(benchmark::kMicrosecond);

// Building the mask from the sheet and writing its cache file (the file is removed before each
// build so that every iteration builds).
void BM_BuildMask(benchmark::State& state) {
    TDemoFixture& d = Demo();
    QImage sheet, mask;
    int32_t count = 0;
    std::bitset<TileCount> masked;
    d.Archive().DecodeTileData(int(state.range(0)), sheet, count, masked);
    const QString path = d.Folder + "tilesets/bench_mask.bmp";
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        d.Engine->Renderer.BuildMask(sheet, mask, path);
        benchmark::DoNotOptimize(mask.constBits());
    }
}
BENCHMARK(BM_BuildMask)->Apply(TilesetArgs)->Unit(benchmark::kMicrosecond);

// A whole selection as the editor does it, alternating between two tilesets: definition file,
// decode, and the mask from its cache file.
void BM_SelectTileset(benchmark::State& state) {
    TTileset& t = Demo().Engine->Tileset;
    const int count = int(Demo().Archive().Tilesets.size());
    int next = 0;
    for (auto _ : state) {
        t.Select(next);
        next = (next + 1) % count;
    }
}
BENCHMARK(BM_SelectTileset)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
