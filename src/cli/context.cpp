/*
 * Builds the engine for the command-line tool lazily and in two stages. LoadArchive creates the
 * engine, reads the settings, applies --game-folder and reads the archive's table and release
 * configuration. LoadGame adds the renderer and tileset initialization on top. Each entry point
 * (LevelArg, TilesetArg, OpenLevel, CheckOutput) first calls the stage it needs, so commands may
 * call them in any order and each stage runs once.
 */
#include "_errors.h"
#include "tool.h"
#include <QDir>
#include <QFileInfo>

TToolContext::TToolContext() = default;
TToolContext::~TToolContext() = default;

void TToolContext::LoadArchive() {
    // A non-null Engine means everything is loaded. GameFolderOverride and NoBackup therefore have
    // an effect only if they are set before the first call.
    if (Engine) return;
    Engine = TEngine::Create(Prompts);
    TSettings& s = Engine->Settings;
    s.EditorFolder = EditorFolder;
    s.Load(nullptr);
    // The override replaces the folder read by s.Load. It is made absolute and ends in '/', the
    // same form EditorFolder has.
    if (!GameFolderOverride.isEmpty()) {
        QString f = QDir(GameFolderOverride).absolutePath();
        if (!f.endsWith('/')) f += '/';
        s.GameFolder = f;
    }
    // A missing archive is one error line, not the editor's box followed by the error.
    if (!QFileInfo(FindFileNoCase(s.GameFolder, "QUORBEL.LBR")).isFile())
        throw EInOutError("Could not find game data (QUORBEL.LBR) in " + s.GameFolder);
    Engine->Archive.Backups.Enabled = !NoBackup;
    Engine->Archive.ChangedOnDiskAdvice = "Run the command again to read it again.";
    Engine->Archive.Load();
    // The file found above can still be reported missing by Archive.Load, which looks it up again;
    // that case gets the same single-line error.
    if (!Engine->Archive.Exists)
        throw EInOutError("Could not find game data (QUORBEL.LBR) in " + s.GameFolder);
}

void TToolContext::LoadGame() {
    LoadArchive();
    if (GameLoaded) return;
    GameLoaded = true;
    Engine->Renderer.Initialize();
    Engine->Tileset.Initialize();
}

// A numeric argument is always taken as an index, so "3" means index 3 even if some level is named
// "3", and "-1" fails the range check. Otherwise the first name that matches, ignoring letter
// case, wins.
static int IndexArg(const QString& arg, const QStringList& names, const char* what) {
    bool ok = false;
    int i = arg.toInt(&ok);
    if (ok) {
        if (i < 0 || i >= names.size())
            throw EUsageError(QString("%1 %2 does not exist (there are %3)")
                                  .arg(what).arg(i).arg(names.size()).toStdString());
        return i;
    }
    for (int k = 0; k < names.size(); ++k)
        if (names[k].compare(arg, Qt::CaseInsensitive) == 0) return k;
    throw EUsageError(QString("no %1 named %2").arg(what, arg).toStdString());
}

int TToolContext::LevelArg(const QString& arg) {
    LoadArchive();
    QStringList names;
    for (const TLevelInfo& l : Engine->Archive.Levels) names << l.Name;
    return IndexArg(arg, names, "level");
}

int TToolContext::TilesetArg(const QString& arg) {
    LoadArchive();
    QStringList names;
    for (const TTilesetInfo& t : Engine->Archive.Tilesets) names << t.Name;
    return IndexArg(arg, names, "tileset");
}

void TToolContext::OpenLevel(int index) {
    LoadGame();
    // The record is loaded before the tileset that the release configuration assigns to this slot
    // is selected.
    Engine->Map.LoadFromArchive(index);
    Engine->Tileset.Select(Engine->Archive.Levels[index].Tileset);
}

void TToolContext::CheckOutput(const QString& path, const QString& what) {
    LoadGame();
    Engine->Archive.RefuseOutputOverGameFiles(path, what);
}
