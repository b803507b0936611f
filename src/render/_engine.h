#pragma once
// The editor's six global objects, created empty in their documented order and wired to each
// other. Nothing is read until the start-up code (or a test, or the tool) asks for it.
// TMap is large (grid and undo ring), so a TEngine always lives on the heap.
#include "_archive.h"
#include "_map.h"
#include "_objectinfo.h"
#include "_renderer.h"
#include "_settings.h"
#include "_tileset.h"
#include <memory>

class TPrompts;

struct TEngine {
    explicit TEngine(TPrompts& prompts) : Archive(Settings, prompts) {
        Map.SetChangeListener(&Renderer);
    }
    TEngine(const TEngine&) = delete;
    TEngine& operator=(const TEngine&) = delete;

    // Members are constructed in declaration order; references to later members are only
    // stored, never used, during construction.
    TRenderer Renderer{Map, Tileset};
    TMap Map{Archive, Tileset};
    TTileset Tileset{Archive, Settings, Renderer};
    TSettings Settings;
    TArchive Archive;
    TObjectInfo ObjectInfo{Settings};

    static std::unique_ptr<TEngine> Create(TPrompts& prompts) {
        return std::make_unique<TEngine>(prompts);
    }
};
