#pragma once
// The demo game that comes with the editor: three tilesets of procedurally drawn tiles, one
// episode of nine levels, a save-game file and a small stand-in game program. Everything is built
// deterministically: the same bytes on every run.
#include "_builder.h"
#include <QByteArray>
#include <QString>
#include <vector>

// The name under which config/versions.ini lists the demo release.
inline const char* const DemoReleaseName = "Demo";
// The archive entry of the demo's first level (First_Level_File_Index of its release file). The
// stand-in game program has it built in, as the game has its own.
inline constexpr int DemoFirstLevelEntry = 12;

// The three demo tilesets ("Meadow", "Castle", "Caverns"), 256 tiles each (see _demo_tiles.h).
std::vector<TGameTileset> DemoTilesets();
// The whole demo game: tilesets, the nine levels and the archive layout.
TGameDescription DemoGameDescription();

// DATA.DAT: 1,000 bytes, a save-game file with three saved games.
QByteArray DemoSaveGameFile();
// QUORBEL.EXE: a DOS program that says the level test was launched and shows the saved game that
// the editor prepared in DATA.DAT, then finds in QUORBEL.LBR the level that the save names (the
// first of the save's level group whose finish position is the save's world-map position) and
// shows its number and start position, then waits for a key (any command-line argument skips the
// wait).
QByteArray DemoGameProgram();

struct TDemoGame {
    QByteArray Archive;    // QUORBEL.LBR
    QByteArray SaveGame;   // DATA.DAT
    QByteArray Program;    // QUORBEL.EXE
};
TDemoGame BuildDemoGame();

// Writes QUORBEL.LBR, DATA.DAT and QUORBEL.EXE into `folder` (created when needed). Throws
// EInOutError.
void WriteDemoGame(const QString& folder);
