// quorbel-tool diff / text: two levels compared in words, and a level as text for version control
// (git's textconv). A level is one of the game by name or number, a level file (.qbl) or a Tiled
// map (.tmx, .tmj, .json); files need no game.
#include "_errors.h"
#include "_level_text.h"
#include "_tmx.h"
#include "tool.h"
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

void ExpectArgs(const QStringList& args, int count) {
    for (const QString& a : args)
        if (a.startsWith("--")) throw EUsageError(qPrintable("unknown option " + a));
    if (args.size() != count) throw EUsageError("wrong number of arguments");
}

// The level that `arg` names: a file by its extension, else a level of the game.
TLevelImage LevelNamed(TToolContext& ctx, const QString& arg) {
    const QString suffix = QFileInfo(arg).suffix().toLower();
    if (suffix == QLatin1String("qbl")) {
        // Read by the level model, as Import map reads it, on an engine of its own: no game
        // folder is needed, and the file's tileset is only named.
        TConsolePrompts prompts;
        const std::unique_ptr<TEngine> engine = TEngine::Create(prompts);
        engine->Map.ImportFile(arg);
        QFile f(arg);
        int tileset = -1;
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray header = f.read(TMap::QblHeaderSize);
            if (header.size() == TMap::QblHeaderSize) tileset = uint8_t(header[3]);
        }
        return LevelImageOf(engine->Map, tileset, false);
    }
    if (IsTiledMapName(arg)) return LevelImageOf(ReadTmx(arg));
    // Only the record: no tileset is decoded, no mask cache written.
    const int level = ctx.LevelArg(arg);
    ctx.Engine->Map.LoadFromArchive(level);
    return LevelImageOf(ctx.Engine->Map, ctx.Engine->Archive.Levels[level].Tileset, true);
}

void PrintLines(const QStringList& lines) {
    QByteArray out;
    for (const QString& line : lines) out += line.toUtf8() + '\n';
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
}

int RunDiff(TToolContext& ctx, const QStringList& args) {
    ExpectArgs(args, 2);
    const TLevelImage from = LevelNamed(ctx, args[0]);
    const TLevelImage to = LevelNamed(ctx, args[1]);
    const QStringList changes = LevelDiff(from, to);
    PrintLines(changes);
    return changes.isEmpty() ? 0 : 1;
}

int RunText(TToolContext& ctx, const QStringList& args) {
    ExpectArgs(args, 1);
    PrintLines(LevelText(LevelNamed(ctx, args[0])));
    return 0;
}

const TRegisterCommand DiffCommand({
    "diff", "LEVEL LEVEL",
    "Prints in words what differs between two levels, a line to a change: the size, each "
    "level-wide value (\"CapsuleCount 2 -> 3\"), the changed cells of each layer as rectangles "
    "with their old and new tiles (\"background 3, 2 to 7, 5 (5 x 4): mixed 0-15 -> 9\"; a few "
    "different tiles are named with slashes, more by their range, \"none\" is no foreground "
    "tile), and each changed field of the objects, doors, switches, locks, transformation blocks, "
    "tile classes, animations, sprites and raw values, by the names the Tiled map and the pages "
    "give them (\"door 0: DestX 96 -> 112\", \"object 3 (BAT) added: ...\"). A LEVEL is a level "
    "of the game by name or number, a level file (.qbl) or a Tiled map (.tmx, .tmj, .json); files "
    "need no game. A .qbl file carries no transformation block data: against a level that has "
    "some, the other level's is taken for both, as importing the file would bring it back. "
    "Prints nothing and exits with 0 when the levels are the same, 1 when they differ, 2 on an "
    "error.",
    RunDiff, "level+file:qbl|tmx|tmj|json level+file:qbl|tmx|tmj|json"});

const TRegisterCommand TextCommand({
    "text", "LEVEL",
    "Prints the whole level as text, a line to a record and the same text for the same level, for "
    "reading and for version control: its size, its level-wide values, its tile rows "
    "(\"background row 0: ...\"), then its objects, doors, switches, locks, transformation "
    "blocks, tile classes, animations, sprite table and raw values. Every byte of the level shows "
    "in it. LEVEL as for diff: with git, '*.qbl diff=quorbel' in .gitattributes and 'git config "
    "diff.quorbel.textconv \"quorbel-tool text\"' make git diff show an edit of a level file as "
    "the lines that changed.",
    RunText, "level+file:qbl|tmx|tmj|json"});

}  // namespace
