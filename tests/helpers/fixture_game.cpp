/*
 * Sets up test game folders: each TTempGame owns a temporary folder, and the game constructor
 * fills it with a description's archive and configuration. Tests then read and write files
 * relative to that folder; InstallDemoGame instead fills it with the demo game and the editor's
 * bundled config and tileset files.
 */
#include "fixture_game.h"
#include "_demo.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

TTempGame::TTempGame() {
    if (!Dir.isValid()) throw std::runtime_error("cannot create a temporary folder");
    // The trailing slash lets Path join file names by plain concatenation.
    Folder = QDir(Dir.path()).absolutePath() + "/";
}

// Delegating first guarantees the folder exists before anything is written into it.
TTempGame::TTempGame(const TGameDescription& game) : TTempGame() {
    Game = game;
    Game.WriteGame(Folder);
    Game.WriteConfig(Folder);
}

QByteArray TTempGame::ReadFile(const QString& name) const {
    QFile f(Path(name));
    // A missing or unreadable file yields an empty array rather than an error.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

void TTempGame::WriteFile(const QString& name, const QByteArray& data) const {
    WriteWholeFile(Path(name), data);
}

TGameDescription SmallGame() {
    TGameDescription g;
    g.Tilesets.push_back(TGameTileset::Plain("Rock", 21, {16, 17, 18, 19, 20}));
    g.Tilesets.push_back(TGameTileset::Plain("Ice", 40));

    TLevelData& one = g.AddLevel("One", 0, 4, 3).Level;
    // Fills the bottom row (y = 2) with background tiles 1 to 4.
    for (int x = 0; x < 4; ++x) one.SetBackground(x, 2, uint16_t(1 + x));
    one.SetForeground(1, 1, 16);
    one.SetSprite(0, "START", 16, 32, 0);
    one.AddObject(0, 16, 0, 0);
    one.AddTransBlock(0, 0, 2, 1, {3, 4});

    g.AddLevel("Two", 1, 1, 1);
    return g;
}

void InstallDemoGame(const TTempGame& game) {
    WriteDemoGame(game.Folder);
    for (const char* sub : {"config", "tilesets"}) {
        QDir target(game.Folder + sub);
        target.mkpath(".");
        QDirIterator it(QString(QUORBEL_SOURCE_DIR) + "/assets/" + sub, QDir::Files);
        while (it.hasNext()) {
            QString file = it.next();
            // QFile::copy does not overwrite an existing file, so any earlier copy is removed
            // first.
            QFile::remove(target.filePath(QFileInfo(file).fileName()));
            if (!QFile::copy(file, target.filePath(QFileInfo(file).fileName())))
                throw std::runtime_error("cannot copy " + file.toStdString());
        }
    }
}
