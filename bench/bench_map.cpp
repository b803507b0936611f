// The level model's heavy operations on the largest level (264 x 136): flood fill and its undo,
// 70,000 recorded changes, load and save of the largest record, shift, resize and statistics.
#include "_builder.h"
#include "_engine.h"
#include "_prompts.h"
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Members are built in declaration order, so Prompts must come before Engine, which is made from
// it, and Engine before Map, which binds to its model.
struct TBenchEngine {
    TScriptedPrompts Prompts;
    std::unique_ptr<TEngine> Engine = TEngine::Create(Prompts);
    TMap& Map = Engine->Map;
    TBenchEngine() { Map.NewLevel(0, MaxMapWidth, MaxMapHeight); }
};

void BM_FloodFillWholeLevelAndUndo(benchmark::State& state) {
    TBenchEngine b;
    for (auto _ : state) {
        // Undo puts the level back after each fill, so every iteration fills from the same
        // starting level. (131, 67) lies near the middle of the 264 x 136 level.
        b.Map.FloodFill(131, 67, 7);
        b.Map.Undo();
        benchmark::DoNotOptimize(b.Map.Cells[0]);
    }
    state.SetItemsProcessed(state.iterations() * MaxMapWidth * MaxMapHeight);
}
BENCHMARK(BM_FloodFillWholeLevelAndUndo)->Unit(benchmark::kMillisecond);

void BM_FloodFillWholeLevel(benchmark::State& state) {
    TBenchEngine b;
    uint16_t tile = 1;
    // Alternating between tiles 1 and 2 means no fill ever repeats the tile the previous one laid
    // down.
    for (auto _ : state) {
        b.Map.FloodFill(131, 67, tile);
        tile = tile == 1 ? 2 : 1;
    }
    state.SetItemsProcessed(state.iterations() * MaxMapWidth * MaxMapHeight);
}
BENCHMARK(BM_FloodFillWholeLevel)->Unit(benchmark::kMillisecond);

void BM_SetCell70000(benchmark::State& state) {
    TBenchEngine b;
    for (auto _ : state) {
        for (int i = 0; i < 70000; ++i) {
            // Set before every call so that each of the 70,000 changes is recorded by itself.
            b.Map.NewStep = true;
            // Walks the cells row by row and wraps past the 35,904-cell level. For example, i =
            // 35904 gives (0, 0) again, and i = 69999 gives x = 39 and y = 265 % 136 = 129.
            b.Map.SetCell(i % MaxMapWidth, (i / MaxMapWidth) % MaxMapHeight, TMapCell(i));
        }
        benchmark::DoNotOptimize(b.Map.UndoPos);
    }
    state.SetItemsProcessed(state.iterations() * 70000);
}
BENCHMARK(BM_SetCell70000)->Unit(benchmark::kMillisecond);

// A game whose only level is the largest one, with 512 bytes of transformation block data.
struct TBenchGame {
    // Declared first so that the folder outlives the engine that reads from it.
    QTemporaryDir Dir;
    TScriptedPrompts Prompts;
    std::unique_ptr<TEngine> Engine;

    TBenchGame() {
        TGameDescription g;
        g.Tilesets.push_back(TGameTileset::Plain("Rock", 40));
        TLevelData& l = g.AddLevel("Big", 0, MaxMapWidth, MaxMapHeight).Level;
        for (int x = 0; x < MaxMapWidth; ++x)
            for (int y = 0; y < MaxMapHeight; ++y) l.Cell(x, y) = MakeCell(uint16_t((x * 7 + y) % 40), uint16_t(y % 3 ? 0 : 20));
        l.Leftover = QByteArray(512, '\0');
        const QString folder = Dir.path() + "/";
        // The game and the configuration share one folder, and both settings point at it before
        // Archive.Load.
        g.WriteGame(folder);
        g.WriteConfig(folder);
        Engine = TEngine::Create(Prompts);
        Engine->Settings.EditorFolder = folder;
        Engine->Settings.GameFolder = folder;
        Engine->Archive.Load();
    }
};

void BM_LoadLargestRecord(benchmark::State& state) {
    TBenchGame g;
    for (auto _ : state) g.Engine->Map.LoadFromArchive(0);
    state.SetBytesProcessed(state.iterations() * g.Engine->Map.RecordSize());
}
BENCHMARK(BM_LoadLargestRecord)->Unit(benchmark::kMillisecond);

void BM_SaveLargestRecord(benchmark::State& state) {
    TBenchGame g;
    // Loaded once so that every save writes the same record.
    g.Engine->Map.LoadFromArchive(0);
    for (auto _ : state) g.Engine->Map.SaveToArchive(0);
    state.SetBytesProcessed(state.iterations() * g.Engine->Map.RecordSize());
}
BENCHMARK(BM_SaveLargestRecord)->Unit(benchmark::kMillisecond);

void BM_ShiftLargestLevel(benchmark::State& state) {
    TBenchEngine b;
    // Gives the first 150 objects a type so that the shift has objects to move along with the
    // cells. d cycles 0, 1, 2, 3.
    for (int i = 0; i < 150; ++i) b.Map.Block.Objects[i].ObjType = 1;
    int d = 0;
    for (auto _ : state) {
        b.Map.Shift(d, 3);
        d = (d + 1) % 4;
    }
}
BENCHMARK(BM_ShiftLargestLevel)->Unit(benchmark::kMillisecond);

void BM_ResizeLargestLevel(benchmark::State& state) {
    TBenchEngine b;
    bool small = false;
    for (auto _ : state) {
        // Shrinking keeps the cells; growing back clears the ones that come back.
        b.Map.Resize(small ? MaxMapWidth : 10, small ? MaxMapHeight : 10);
        small = !small;
    }
}
BENCHMARK(BM_ResizeLargestLevel)->Unit(benchmark::kMillisecond);

void BM_UpdateStatsLargestLevel(benchmark::State& state) {
    TBenchEngine b;
    // Every third row gets 25, which lies inside the 20..30 range set here, so the counts have
    // cells to find.
    b.Map.Block.ItemFirstTile[0] = 20;
    b.Map.Block.ItemLastTile[0] = 30;
    for (int x = 0; x < MaxMapWidth; ++x)
        for (int y = 0; y < MaxMapHeight; y += 3) b.Map.Cell(x, y) = MakeCell(0, 25);
    for (auto _ : state) b.Map.UpdateStats();
    state.SetItemsProcessed(state.iterations() * MaxMapWidth * MaxMapHeight);
}
BENCHMARK(BM_UpdateStatsLargestLevel)->Unit(benchmark::kMicrosecond);

// The level check of the largest level with every table full: 150 objects, 10 doors, 25
// switches and 15 locks, some of them wrong, and wide foreground tiles in every third row.
void BM_LevelCheckLargestLevel(benchmark::State& state) {
    TBenchEngine b;
    TLevelBlock& k = b.Map.Block;
    for (int i = 0; i < MaxObjects; ++i) {
        k.Objects[i].ObjType = uint16_t(i % 3);
        // Positions spread with the index. For example, object 149 gets X 5960 and Y 2533.
        k.Objects[i].X = uint16_t(i * 40);
        k.Objects[i].Y = uint16_t(i * 17);
    }
    k.DoorCount = 10;
    k.SwitchCount = 25;
    k.LockCount = 15;
    for (int i = 0; i < 25; ++i) {
        k.Switches[i].X = uint16_t(i * 11);
        k.Switches[i].Kind = 3;
        k.Switches[i].Var1 = uint16_t(i);
    }
    for (int x = 0; x < MaxMapWidth; ++x)
        for (int y = 0; y < MaxMapHeight; y += 3) b.Map.Cell(x, y) = MakeCell(1, 300);
    // DoNotOptimize keeps the unused check result from being dropped.
    for (auto _ : state) benchmark::DoNotOptimize(b.Map.CheckProblems());
    state.SetItemsProcessed(state.iterations() * MaxMapWidth * MaxMapHeight);
}
BENCHMARK(BM_LevelCheckLargestLevel)->Unit(benchmark::kMicrosecond);

}  // namespace

// The library's own main, which creates no Qt application object, unlike the other benchmark
// programs.
BENCHMARK_MAIN();
