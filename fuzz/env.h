#pragma once
// What every fuzz target shares: the Qt application (pictures and labels need one), a scratch
// folder that serves as editor folder and game folder, one engine per process that each input
// gets back in the state of a fresh one, and the checks that stop the run when an invariant of
// the editor does not hold.
#include "_engine.h"
#include "_prompts.h"
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

// Stops the run (a crash for libFuzzer, a failed test for the replay) when `condition` is false.
#define FUZZ_CHECK(condition) \
    ((condition) ? (void)0 : FuzzCheckFailed(#condition, __FILE__, __LINE__))
[[noreturn]] void FuzzCheckFailed(const char* what, const char* file, int line);

// The scratch folder, ending in '/'; created once per process, with config/ and tilesets/.
const QString& FuzzFolder();
// Prepares the process once: the offscreen Qt application, quiet Qt messages, the folder.
void FuzzStart();

void WriteFuzzFile(const QString& name, const QByteArray& data);   // below FuzzFolder()
// The same, left out when the file holds `data` already: WriteFuzzFile wrote it last, and no input
// since went through the parts that write files (FuzzWrites).
void WriteFuzzFileIfChanged(const QString& name, const QByteArray& data);
QByteArray ReadFuzzFile(const QString& name);

// The release configuration that the engine reads: versions.ini naming release "Fuzz" (any
// archive size falls back to it) and config/Fuzz.ini with `releaseIni`. Written only when it is
// not already what the files hold.
void WriteRelease(const QByteArray& releaseIni);

// Whether this input goes through the parts that write files and sync them (saves into the
// archive, exports, settings and presets written): 1 input in 64, chosen by a hash of the input
// so that a rerun of it does the same; every input when FuzzWriteEveryInput is set (the replay
// of the regression corpus). A target asks before anything of the editor writes a file.
bool FuzzWrites(const uint8_t* data, size_t size);
extern bool FuzzWriteEveryInput;

// The engine of the process, built once, on the scratch folder with backups off (the fuzzed
// writes are into scratch files). Each TFuzzEngine puts it back into the state of a fresh
// engine: the level model reset (TMap::ResetToFresh), settings, archive, tileset, behaviour
// names and prompts made anew, the renderer's view forgotten (its tile caches, keyed by the tile
// sheets they came from, are kept). The archive is loaded when `loadArchive`.
// With `tileset` (an index, for targets whose archive holds the same palette and tile graphics
// for every input) the engine starts with that tileset selected, as the editor has one once a
// level is open: kept from the last input when it is still the one selected (its decoding and
// mask are the same every time), else selected anew.
struct TFuzzEngine {
    TScriptedPrompts& Prompts;
    TEngine* Engine;
    explicit TFuzzEngine(bool loadArchive, int tileset = -1);
    TFuzzEngine(const TFuzzEngine&) = delete;
    TFuzzEngine& operator=(const TFuzzEngine&) = delete;
    TEngine* operator->() { return Engine; }
};

// A small fixed game used around the fuzzed piece: palette (entry 0), a 24-tile graphics entry
// with masked tiles 16 to 23 (entry 1).
QByteArray FixedPalette();
QByteArray FixedTiles();

// Draws `cols` x `rows` cells of `grid` from (`scrollX`, `scrollY`) with every render setting on,
// then again incrementally with others (opaque foreground tiles, no marks), and the minimap when
// asked: what the map view does.
void DrawSome(TEngine& e, const TMapCell* grid, int scrollX, int scrollY, int cols, int rows,
              bool miniMap = true);
// The part of a level that the targets draw: every kind of cell, mark and label shows in a few
// cells as well as in many, and the pixels cost the fuzzer most of a run.
constexpr int DrawCols = 6, DrawRows = 4;

// The fuzz targets: each takes one input and returns 0.
int FuzzArchive(const uint8_t* data, size_t size);
int FuzzTiles(const uint8_t* data, size_t size);
int FuzzLevelRecord(const uint8_t* data, size_t size);
int FuzzQbl(const uint8_t* data, size_t size);
int FuzzIni(const uint8_t* data, size_t size);
int FuzzCustomImage(const uint8_t* data, size_t size);
int FuzzClipboard(const uint8_t* data, size_t size);
int FuzzTmx(const uint8_t* data, size_t size);

struct TFuzzTarget {
    const char* Name;
    int (*Run)(const uint8_t*, size_t);
};
// name -> function, for the replay and the seed writer.
const TFuzzTarget* FuzzTargets(size_t& count);
