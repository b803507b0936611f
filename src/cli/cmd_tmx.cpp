// quorbel-tool tmx / import-tmx: a level out to Tiled and back into its archive slot, as a map in
// either of Tiled's formats.
#include "_errors.h"
#include "_tmx.h"
#include "tool.h"
#include <cstdio>

namespace {

// Any word still starting with "--" after the caller has taken out its own flags is refused as an
// unknown option before the count is checked. A misspelt flag is therefore reported by name, not
// as a wrong argument count. Both cases throw EUsageError, which main prints together with the
// command's usage.
void ExpectArgs(const QStringList& args, int count) {
    for (const QString& a : args)
        if (a.startsWith("--")) throw EUsageError(qPrintable("unknown option " + a));
    if (args.size() != count) throw EUsageError("wrong number of arguments");
}

// Formats a tileset index for error messages as "index (name)". An index outside the archive's
// tileset list gets "(none)": with five tilesets, 2 gives "2 (X)" when tileset 2 is named X, and 7
// gives "7 (none)". A level configured with the number 0 has tileset -1 and also lands here.
QString TilesetName(const TArchive& a, int index) {
    if (index >= 0 && index < int(a.Tilesets.size()))
        return QString("%1 (%2)").arg(index).arg(a.Tilesets[index].Name);
    return QString("%1 (none)").arg(index);
}

int RunTmx(TToolContext& ctx, const QStringList& args) {
    ExpectArgs(args, 2);
    const int level = ctx.LevelArg(args[0]);
    // OpenLevel loads the level's record into e.Map and selects its tileset into e.Tileset, which
    // is what ExportTiledMap reads.
    ctx.OpenLevel(level);
    TEngine& e = *ctx.Engine;
    ExportTiledMap(args[1], e.Map, e.Tileset, e.Archive);
    return 0;
}

// The flags are taken from a copy because argsIn is const. TakeFlag finds them anywhere among the
// arguments, not only after LEVEL.
int RunImportTmx(TToolContext& ctx, const QStringList& argsIn) {
    QStringList args = argsIn;
    const bool force = TakeFlag(args, "--force");
    // This is set before LevelArg first loads the archive. LoadArchive copies NoBackup into the
    // backup setting only on that first load and returns early on later calls.
    if (TakeFlag(args, "--no-backup")) ctx.NoBackup = true;
    ExpectArgs(args, 2);
    const QString file = args[0];
    const int level = ctx.LevelArg(args[1]);
    TEngine& e = *ctx.Engine;

    // The whole map is read and checked before the archive is touched.
    const TTmxLevel map = ReadTmx(file);
    // The slot's tileset comes from the release configuration's level list, not from the stored
    // level record. map.Tileset is what ReadTmx took from the file.
    const int slotTileset = e.Archive.Levels[level].Tileset;
    // --force skips only this check; every check inside ReadTmx still applies.
    if (map.Tileset != slotTileset && !force)
        throw EEditorError(QString("%1 was made with tileset %2, but level %3 (%4) uses tileset %5; "
                                   "use --force to import it anyway")
                               .arg(file, TilesetName(e.Archive, map.Tileset)).arg(level)
                               .arg(e.Archive.Levels[level].Name, TilesetName(e.Archive, slotTileset)));

    // Saved as an imported .qbl file is: into the slot's place in the archive, refused when
    // it does not fit.
    ctx.OpenLevel(level);
    // This has to come after OpenLevel, which loads the slot's own record into e.Map and would
    // otherwise replace the imported content.
    TakeTmxLevel(e.Map, map);
    e.Map.SaveToArchive(level);
    // This is reached only when the save returned without throwing, so a refused map prints
    // nothing on stdout.
    std::printf("%s -> level %d (%s)\n", qPrintable(file), level,
                qPrintable(e.Archive.Levels[level].Name));
    return 0;
}

// A static registration: the constructor pushes the command into ToolCommands during static
// initialization, and main sorts the table before using it. The help text is what "quorbel-tool
// tmx --help" prints.
const TRegisterCommand TmxCommand({
    "tmx", "LEVEL OUT.tmx|OUT.tmj|OUT.json",
    "Writes the level as a Tiled map, in Tiled's JSON map format when the name ends in .tmj or "
    ".json, else in its XML format (.tmx): orthogonal, 16 x 16 tiles, tile layers \"background\" and "
    "\"foreground\", and an object layer \"objects\" with the level's scrolling borders, doors "
    "and their destinations, switches and their areas, locks, transformation blocks and objects, "
    "their fields as custom properties. The capsule count, borders and finish position are map "
    "properties; what Tiled cannot show (sprite table, tile classes, raw values, transformation "
    "block data) travels in the map property \"quorbel-data\". The tile sheet goes beside it as "
    "OUT_tiles.png; its key colour (1, 0, 0) is the foreground's transparent colour. "
    "import-tmx brings the map back.",
    RunTmx});

const TRegisterCommand ImportTmxCommand({
    "import-tmx", "IN.tmx|IN.tmj|IN.json LEVEL [--force] [--no-backup]",
    "Reads a map written by tmx and edited in Tiled, in either of Tiled's map formats, XML (.tmx) "
    "or JSON (.tmj, .json), told apart by the file's first character, and saves it into the "
    "archive slot of level LEVEL. Painted tiles, moved, added, copied or deleted objects, doors, switches and locks, "
    "moved transformation blocks, and changed properties come back; a map that was not changed "
    "gives back the level byte for byte. Tile layers may be stored as CSV (in JSON a list of "
    "ids), base64, or base64 with zlib, gzip or zstd: every format Tiled writes. A map that the "
    "level cannot hold is refused with one line and nothing is written: a file that is no Tiled "
    "map or is cut short, values of the wrong kind, larger than 264 x 136, tile ids outside the level's tileset, a "
    "missing layer, an unknown object type, more objects, doors, switches or locks than a level "
    "holds, or a record too large for the slot. A map made with another tileset than the slot's "
    "level uses is refused unless --force is given. The archive is first copied to QUORBEL.LBR.bak "
    "unless --no-backup is given.",
    RunImportTmx});

}  // namespace
