// Undo of items in the level model, on the largest level (264 x 136), the renderer listening:
//
//   ItemEdit/0, ItemEdit/1   one item edit with "Undo covers items" off (0) and on (1): in turn an
//                            object's property, an object placed, a door's entrance with its
//                            partner's destination and a level border, each changing the level;
//                            on, each records its step (the ring and the byte pool full and
//                            dropping their oldest steps, as after long work)
//   Undo1000MixedSteps       1,000 steps undone one by one: one-cell and 8 x 8 stamps, object
//                            properties and places, door entrances and level borders in turn
#include "_engine.h"
#include "_prompts.h"
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct TBenchLevel {
    TScriptedPrompts Prompts;
    std::unique_ptr<TEngine> Engine = TEngine::Create(Prompts);
    TMap& Map = Engine->Map;
    TBenchLevel() {
        Map.NewLevel(0, MaxMapWidth, MaxMapHeight);
        for (int i = 0; i < MaxObjects; ++i) Map.SetObjectType(i, 1);
        for (int i = 0; i < MaxDoors; ++i) Map.AddDoor();
        Map.ResetUndo();
    }
    // Item edit i (each changes the level).
    void ItemEdit(int i) {
        const int slot = i % MaxObjects;
        switch (i % 4) {
        case 0: Map.SetObjectField(slot, TObjectField::Var3, uint32_t(i)); break;
        case 1: Map.PlaceObject(slot, uint32_t(i % 4000), uint32_t(i % 2000)); break;
        case 2: Map.SetDoorEntrance(i % MaxDoors, i % 200, i % 100, i % 200 + 1, i % 100 + 2, true); break;
        case 3: Map.SetLevelField(TLevelField::BorderRight, uint32_t(i % 264)); break;
        }
    }
};

void BM_ItemEdit(benchmark::State& state) {
    TBenchLevel b;
    b.Map.UndoItems = state.range(0) != 0;
    int i = 0;
    // The ring full already: every edit also drops the oldest step.
    for (; i < UndoCapacity; ++i) b.ItemEdit(i);
    for (auto _ : state) b.ItemEdit(i++);
    benchmark::DoNotOptimize(b.Map.Block);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ItemEdit)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

void BM_Undo1000MixedSteps(benchmark::State& state) {
    TBenchLevel b;
    b.Map.UndoItems = true;
    for (auto _ : state) {
        state.PauseTiming();
        b.Map.ResetUndo();
        for (int i = 0; i < 1000; ++i) {
            switch (i % 4) {
            case 0: b.Map.FillArea(i % MaxMapWidth, i % MaxMapHeight, 1, 1, uint16_t(i % 400 + 1)); break;
            case 1: b.Map.FillArea(i % 250, i % 120, 8, 8, uint16_t(i % 400 + 1)); break;
            default: b.ItemEdit(i / 4 * 2 + i % 4 - 2); break;   // each kind in turn
            }
        }
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) b.Map.Undo();
        benchmark::DoNotOptimize(b.Map.Cells[0]);
    }
}
BENCHMARK(BM_Undo1000MixedSteps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
