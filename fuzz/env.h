#pragma once
// What every fuzz target shares: the Qt application (pictures and labels need one), a scratch
// folder that serves as editor folder and game folder, a fresh engine per input, and the checks
// that stop the run when an invariant of the editor does not hold.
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
QByteArray ReadFuzzFile(const QString& name);

// The release configuration that the engine reads: versions.ini naming release "Fuzz" (any
// archive size falls back to it) and config/Fuzz.ini with `releaseIni`.
void WriteRelease(const QByteArray& releaseIni);

// A fresh engine on the scratch folder, backups off (the fuzzed writes are into scratch files);
// the archive is loaded when `loadArchive`.
struct TFuzzEngine {
    TScriptedPrompts Prompts;
    std::unique_ptr<TEngine> Engine;
    explicit TFuzzEngine(bool loadArchive);
    TEngine* operator->() { return Engine.get(); }
};

// A small fixed game used around the fuzzed piece: palette (entry 0), a 24-tile graphics entry
// with masked tiles 16 to 23 (entry 1).
QByteArray FixedPalette();
QByteArray FixedTiles();

// Draws `cols` x `rows` cells of `grid` from (`scrollX`, `scrollY`) with every render setting on,
// then again incrementally with others, and the minimap when asked: what the map view does.
void DrawSome(TEngine& e, const TMapCell* grid, int scrollX, int scrollY, int cols, int rows,
              bool miniMap = true);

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
