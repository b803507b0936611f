#pragma once
// The engine on a fixture game. Kept apart from fixture_game.h so that tests that only need the
// files need none of the engine's units.
#include "_engine.h"
#include "fixture_game.h"
#include <memory>

// A fresh engine whose EditorFolder and GameFolder are the fixture's folder and whose archive is
// loaded (release detection, configuration, entry table). Nothing else is read.
inline std::unique_ptr<TEngine> LoadEngine(const TTempGame& game, TPrompts& prompts) {
    auto engine = TEngine::Create(prompts);
    engine->Settings.EditorFolder = game.Folder;
    engine->Settings.GameFolder = game.Folder;
    engine->Archive.Load();
    return engine;
}
