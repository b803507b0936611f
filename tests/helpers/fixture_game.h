#pragma once
// Test fixtures: a small game (archive + release configuration) written into a temporary folder
// that serves as both the editor's folder and the game folder.
//
//   TGameDescription g = SmallGame();                 // or build one with the builder API
//   g.Levels[0].Level.Leftover = QByteArray(40, 0);   // shape it to show the fault
//   TTempGame game(g);
//   TScriptedPrompts prompts;
//   auto engine = LoadEngine(game, prompts);          // engine_fixture.h: archive loaded
#include "_builder.h"
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TTempGame {
public:
    // Writes the archive and the configuration of `game` (and makes the folder tilesets/).
    explicit TTempGame(const TGameDescription& game);
    // An empty temporary folder (no archive, no configuration).
    TTempGame();

    TGameDescription Game;
    QString Folder;   // ends in '/'

    QString Path(const QString& name) const { return Folder + name; }
    QString ArchivePath() const { return Path("QUORBEL.LBR"); }
    QByteArray ReadFile(const QString& name) const;
    QByteArray ReadArchive() const { return ReadFile("QUORBEL.LBR"); }
    void WriteFile(const QString& name, const QByteArray& data) const;

private:
    QTemporaryDir Dir;
};

// Writes the demo game (QUORBEL.LBR, DATA.DAT, QUORBEL.EXE) into the fixture's folder together
// with the configuration and tileset definitions that come with the editor (assets/), so that the
// folder looks like the editor's folder after `quorbel-tool make-demo`.
void InstallDemoGame(const TTempGame& game);

// A small game for most tests: release "Test"; tileset "Rock" of 21 tiles (tiles 16 to 20 are
// masked) and tileset "Ice" of 40 plain tiles; level "One" (tileset 0, 4 x 3, some tiles, one
// object of type 0, a transformation block) and level "Two" (tileset 1, 1 x 1).
TGameDescription SmallGame();
