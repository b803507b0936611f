#pragma once
// Helpers for the level model's tests: listeners that record what the model reports, a
// snapshot of the whole level to show that a failed operation changed nothing, and an engine
// with a level of a given size and no game files.
#include "_engine.h"
#include "_prompts.h"
#include <QString>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The Undo/Redo menu items and status panels as the main window would show them.
class TRecordingView : public TMapViewListener {
public:
    bool UndoEnabled = false;
    bool RedoEnabled = false;
    bool Modified = false;
    QString Panel5, Panel6;
    int StatsShown = 0;
    int UndoNotices = 0, RedoNotices = 0, ModifiedNotices = 0;

    void SetUndoEnabled(bool e) override {
        UndoEnabled = e;
        ++UndoNotices;
    }
    void SetRedoEnabled(bool e) override {
        RedoEnabled = e;
        ++RedoNotices;
    }
    void SetModified(bool m) override {
        Modified = m;
        ++ModifiedNotices;
    }
    void ShowStats(const QString& p5, const QString& p6) override {
        Panel5 = p5;
        Panel6 = p6;
        ++StatsShown;
    }
};

// What the renderer hears.
class TRecordingChanges : public TMapChangeListener {
public:
    int BeginChanges = 0;
    std::vector<std::pair<int, int>> Invalidated;

    void BeginChange() override { ++BeginChanges; }
    void InvalidateTile(uint16_t x, uint16_t y) override { Invalidated.emplace_back(x, y); }
};

// Everything a load, import or new may change; compared whole.
struct TMapSnapshot {
    explicit TMapSnapshot(const TMap& m)
        : Loaded(m.Loaded), LevelIndex(m.LevelIndex), Width(m.Width), Height(m.Height),
          Cells(m.Cells, m.Cells + MaxMapWidth * MaxMapHeight),
          Block(reinterpret_cast<const char*>(&m.Block), sizeof m.Block),
          Trans(reinterpret_cast<const char*>(m.TransBlockData), sizeof m.TransBlockData),
          TransSize(m.TransBlockDataSize), TransIndexed(m.TransBlockIndexed),
          Undo{m.UndoOldest, m.UndoPos, m.UndoTop}, RefreshFlags(m.RefreshFlags) {}

    bool Loaded;
    int LevelIndex;
    int Width, Height;
    std::vector<TMapCell> Cells;
    std::string Block, Trans;
    int TransSize, TransIndexed;
    uint32_t Undo[3];
    int RefreshFlags;

    bool operator==(const TMapSnapshot& o) const {
        return Loaded == o.Loaded && LevelIndex == o.LevelIndex && Width == o.Width &&
               Height == o.Height && Cells == o.Cells && Block == o.Block && Trans == o.Trans &&
               TransSize == o.TransSize && TransIndexed == o.TransIndexed &&
               std::memcmp(Undo, o.Undo, sizeof Undo) == 0 && RefreshFlags == o.RefreshFlags;
    }
};

// An engine whose level is a new, empty level of width x height (no game files: the level block
// is the clean one), with the given tiles masked (foreground tiles) and the listeners attached.
struct TMapBench {
    TScriptedPrompts Prompts;
    std::unique_ptr<TEngine> Engine = TEngine::Create(Prompts);
    TMap& Map = Engine->Map;
    TRecordingView View;
    TRecordingChanges Changes;

    TMapBench(int width, int height, std::initializer_list<int> masked = {}) {
        for (int t : masked) Engine->Tileset.MaskedTiles.set(size_t(t));
        Map.NewLevel(0, width, height);
        Map.SetViewListener(&View);
        Map.SetChangeListener(&Changes);
    }
    uint16_t Bg(int x, int y) const { return CellBackground(Map.Cell(x, y)); }
    uint16_t Fg(int x, int y) const { return CellForeground(Map.Cell(x, y)); }
    int UndoCount() const { return int((Map.UndoPos + UndoCapacity - Map.UndoOldest) % UndoCapacity); }
};
