// quorbel-tool export / import / stats / check: standalone level files out of and into archive
// slots, the level statistics and the level check.
#include "_errors.h"
#include "tool.h"
#include <QFile>
#include <cstdio>

namespace {

// Options are refused first. The count must then lie in [min, max], both ends included.
void ExpectArgs(const QStringList& args, int min, int max) {
    for (const QString& a : args)
        if (a.startsWith("--")) throw EUsageError(qPrintable("unknown option " + a));
    if (args.size() < min || args.size() > max) throw EUsageError("wrong number of arguments");
}

// The result is formatted as "3 (name)", or "7 (none)" when the number is outside the tileset
// list, as a file's header byte can be.
QString TilesetName(const TArchive& a, int index) {
    if (index >= 0 && index < int(a.Tilesets.size()))
        return QString("%1 (%2)").arg(index).arg(a.Tilesets[index].Name);
    return QString("%1 (none)").arg(index);
}

// The text is split on carriage returns, and empty pieces are dropped, so "a\r\rb" prints as two
// lines, each one indented.
void PrintLines(const QString& text, const char* indent) {
    for (const QString& line : text.split('\r', Qt::SkipEmptyParts))
        std::printf("%s%s\n", indent, qPrintable(line));
}

// The level is opened first, because ExportFile writes whatever level the engine's map holds.
int RunExport(TToolContext& ctx, const QStringList& args) {
    ExpectArgs(args, 2, 2);
    const int level = ctx.LevelArg(args[0]);
    ctx.OpenLevel(level);
    ctx.Engine->Map.ExportFile(args[1]);
    return 0;
}

int RunImport(TToolContext& ctx, const QStringList& argsIn) {
    QStringList args = argsIn;
    const bool force = TakeFlag(args, "--force");
    // --no-backup is passed on through the context, which decides the backup copy on the first
    // write.
    if (TakeFlag(args, "--no-backup")) ctx.NoBackup = true;
    ExpectArgs(args, 2, 2);
    const QString file = args[0];
    const int level = ctx.LevelArg(args[1]);
    TEngine& e = *ctx.Engine;

    // The file names the tileset it was made with in its fourth byte.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(file + ": cannot open the level file (" + f.errorString() + ")");
    // Only the four-byte header is read; the file is closed again before the archive is touched.
    const QByteArray header = f.read(4);
    f.close();
    // A shorter file, for example three bytes, is refused here, before any level is opened or
    // written.
    if (header.size() < 4)
        throw EInOutError(QString("%1: the file holds %2 bytes, too few for a level file")
                              .arg(file).arg(header.size()));
    // The byte is cast through uint8_t so that values above 127 read as 128 to 255, not as
    // negative numbers.
    const int fileTileset = uint8_t(header[3]);
    const int slotTileset = e.Archive.Levels[level].Tileset;
    // The mismatch is checked before OpenLevel, so a refused import loads and writes nothing.
    if (fileTileset != slotTileset && !force)
        throw EEditorError(QString("%1 was made with tileset %2, but level %3 (%4) uses tileset %5; "
                                   "use --force to import it anyway")
                               .arg(file, TilesetName(e.Archive, fileTileset)).arg(level)
                               .arg(e.Archive.Levels[level].Name, TilesetName(e.Archive, slotTileset)));

    // Open the slot's level first, as a user would: a .qbl carries no transformation block
    // data, so the slot's own data goes back with the imported level.
    ctx.OpenLevel(level);
    // ImportFile replaces the opened map, and SaveToArchive then writes that map into the same
    // slot.
    e.Map.ImportFile(file);
    e.Map.SaveToArchive(level);
    std::printf("%s -> level %d (%s)\n", qPrintable(file), level, qPrintable(e.Archive.Levels[level].Name));
    return 0;
}

int RunStats(TToolContext& ctx, const QStringList& args) {
    ExpectArgs(args, 1, 1);
    const int level = ctx.LevelArg(args[0]);
    ctx.OpenLevel(level);
    std::printf("%s\n%s\n", qPrintable(ctx.Engine->Map.StatsText()),
                qPrintable(ctx.Engine->Map.PointsText()));
    return 0;
}

int RunCheck(TToolContext& ctx, const QStringList& args) {
    // The upper bound of 1 << 20 only keeps ExpectArgs from limiting how many levels may be named.
    ExpectArgs(args, 0, 1 << 20);
    ctx.LoadGame();
    std::vector<int> levels;
    // With no arguments, every level from 0 to the count minus one is checked. Named levels are
    // checked in the order given, so a level named twice is checked twice.
    if (args.isEmpty())
        for (int i = 0; i < int(ctx.Engine->Archive.Levels.size()); ++i) levels.push_back(i);
    for (const QString& a : args) levels.push_back(ctx.LevelArg(a));

    bool problems = false, errors = false;
    for (int level : levels) {
        const QString name = ctx.Engine->Archive.Levels[level].Name;
        QString text;
        // Only EEditorError is caught, so any other exception still ends the whole command.
        try {
            ctx.OpenLevel(level);
            text = ctx.Engine->Map.CheckErrors();
        } catch (const EEditorError& err) {
            // A level that cannot be read is reported and the others are still checked.
            QString m = err.Message;
            // Carriage returns become spaces so that a message of several lines stays on one
            // output line.
            m.replace('\r', ' ');
            std::printf("%d %s: cannot be checked: %s\n", level, qPrintable(name), qPrintable(m));
            errors = true;
            continue;
        }
        if (text.isEmpty()) {
            std::printf("%d %s: ok\n", level, qPrintable(name));
        } else {
            problems = true;
            std::printf("%d %s:\n", level, qPrintable(name));
            PrintLines(text, "  ");
        }
    }
    std::fflush(stdout);
    // Unreadable levels outrank problems: any read failure gives 2, even when other levels also
    // had problems.
    return errors ? 2 : problems ? 1 : 0;
}

const TRegisterCommand RegisterExport({"export", "LEVEL OUT.qbl",
    "Writes level LEVEL of the archive to the standalone level file OUT.qbl, as \"Export map\" "
    "does. The file carries the level's tileset number; it carries no transformation block data.",
    RunExport});

const TRegisterCommand RegisterImport({"import", "IN.qbl LEVEL [--force] [--no-backup]",
    "Imports the standalone level file IN.qbl and saves it into the archive slot of level LEVEL. "
    "The slot's level is opened first, so its transformation block data goes back with the "
    "imported level. A file made with another tileset than the slot's level uses is refused "
    "unless --force is given. A level that does not fit its slot is refused and nothing is "
    "written. Before the first write the archive is copied to QUORBEL.LBR.bak beside it "
    "(replacing an older copy), unless --no-backup is given.",
    RunImport});

const TRegisterCommand RegisterStats({"stats", "LEVEL",
    "Prints the statistics of level LEVEL as the status bar shows them: the item and object "
    "counts on the first line, the point total on the second.",
    RunStats});

const TRegisterCommand RegisterCheck({"check", "[LEVEL...]",
    "Runs the level check on the named levels, or on every level of the archive when none is "
    "named, and prints each level's problems. Exit status 1 when any level has problems, 2 when "
    "a level cannot be read.",
    RunCheck});

}  // namespace
