// quorbel-tool info / sheet / make-demo: what the archive holds, a tileset's decoded tile sheet,
// and the demo game folder.
#include "_demo.h"
#include "_errors.h"
#include "_ini.h"
#include "tool.h"
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonArray>
#include <QSaveFile>
#include <cstdio>

namespace {

// Any argument that begins with "--" is refused, including a bare "--", so each command must take
// its own flags out with TakeFlag or TakeOption before calling this.
void NoOptions(const QStringList& args) {
    for (const QString& a : args)
        if (a.startsWith("--")) throw EUsageError(qPrintable("unknown option " + a));
}

// Options are checked before the count, so a stray "--foo" is reported as an unknown option rather
// than as a wrong number of arguments.
void ExpectCount(const QStringList& args, int count) {
    NoOptions(args);
    if (args.size() != count) throw EUsageError("wrong number of arguments");
}

// A JSON string literal with the escapes JSON needs.
QString JsonString(const QString& s) {
    // Qt escapes the string as the one element of a compact array, for example ["he said \"hi\""].
    // Cutting the first and last character removes only the brackets, so the result keeps its
    // quotes and can be pasted in as a JSON value.
    QString array = QString::fromUtf8(QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact));
    return array.mid(1, array.size() - 2);
}

// The flag is taken off a copy of the arguments, and then no argument may remain. This command
// calls LoadGame, while names only calls LoadArchive.
int RunInfo(TToolContext& ctx, const QStringList& argsIn) {
    QStringList args = argsIn;
    const bool json = TakeFlag(args, "--json");
    ExpectCount(args, 0);
    ctx.LoadGame();
    const TArchive& a = ctx.Engine->Archive;
    // A level whose tileset number lies outside the list, such as -1 or the list's size, prints as
    // "(none)" and is never used to index Tilesets.
    auto tilesetName = [&](int i) {
        return i >= 0 && i < int(a.Tilesets.size()) ? a.Tilesets[i].Name : QString("(none)");
    };

    // The object is built by hand. Every string goes through JsonString, and FileSize is cast to
    // qint64 so that the 64-bit arg() overload formats it.
    if (json) {
        QString out = "{\"VersionName\":" + JsonString(a.VersionName) +
                      QString(",\"FileSize\":%1,\"EntryCount\":%2,\"FirstLevelEntry\":%3,\"Tilesets\":[")
                          .arg(qint64(a.FileSize)).arg(a.EntryCount).arg(a.FirstLevelEntry);
        for (size_t i = 0; i < a.Tilesets.size(); ++i) {
            const TTilesetInfo& t = a.Tilesets[i];
            // A comma goes before every element but the first, so the array never ends in a
            // trailing comma.
            out += QString("%1{\"Name\":%2,\"TilesEntry\":%3,\"PaletteEntry\":%4}")
                       .arg(i ? "," : "", JsonString(t.Name)).arg(t.TilesEntry).arg(t.PaletteEntry);
        }
        out += "],\"Levels\":[";
        for (size_t i = 0; i < a.Levels.size(); ++i)
            out += QString("%1{\"Name\":%2,\"Tileset\":%3}")
                       .arg(i ? "," : "", JsonString(a.Levels[i].Name)).arg(a.Levels[i].Tileset);
        out += "]}\n";
        std::fputs(out.toUtf8().constData(), stdout);
        return 0;
    }

    // An empty VersionName is how the archive reports that its size matched no known release.
    if (a.VersionName.isEmpty())
        std::printf("Release:           not recognised - the QUORBEL.LBR file size does not match "
                    "any known size\n");
    else
        std::printf("Release:           %s\n", qPrintable(a.VersionName));
    std::printf("Archive:           %s\n", qPrintable(a.FileName));
    std::printf("Archive size:      %lld bytes\n", static_cast<long long>(a.FileSize));
    std::printf("Entries:           %d\n", a.EntryCount);
    std::printf("First level entry: %d\n", a.FirstLevelEntry);
    std::printf("Tilesets (%d):\n", int(a.Tilesets.size()));
    for (size_t i = 0; i < a.Tilesets.size(); ++i)
        std::printf("  %2d  %-20s tiles entry %d, palette entry %d\n", int(i),
                    qPrintable(a.Tilesets[i].Name), a.Tilesets[i].TilesEntry,
                    a.Tilesets[i].PaletteEntry);
    std::printf("Levels (%d):\n", int(a.Levels.size()));
    // A level's entry is printed as FirstLevelEntry plus its index. With a first level entry of
    // 10, level 3 shows entry 13.
    for (size_t i = 0; i < a.Levels.size(); ++i)
        std::printf("  %2d  %-20s entry %d, tileset %d (%s)\n", int(i), qPrintable(a.Levels[i].Name),
                    a.FirstLevelEntry + int(i), a.Levels[i].Tileset,
                    qPrintable(tilesetName(a.Levels[i].Tileset)));
    return 0;
}

// The output path is checked before anything is decoded, so a bad target fails before any work on
// the archive.
int RunSheet(TToolContext& ctx, const QStringList& args) {
    ExpectCount(args, 2);
    const int index = ctx.TilesetArg(args[0]);
    ctx.CheckOutput(args[1], "a tile sheet");
    TEngine& e = *ctx.Engine;
    // Decode only: selecting the tileset would also write its mask cache beside the tool.
    QImage sheet;
    // The archive decodes into the local image and the engine's Tileset, and that fills the
    // DecodedTileCount tested next.
    e.Archive.DecodeTiles(sheet, e.Tileset, index);
    // A tileset with no tiles throws here, so no empty picture file is ever created.
    if (e.Tileset.DecodedTileCount == 0)
        throw EEditorError(QString("tileset %1 (%2) has no tiles: there is no sheet to write")
                               .arg(index)
                               .arg(e.Archive.Tilesets[index].Name));
    // The file extension picks the format. For BMP, QSaveFile writes to a temporary file and
    // replaces the target only on commit, so a failure at open, save or commit leaves any old file
    // as it was.
    if (IsPngFileName(args[1])) {
        SavePng(sheet, args[1]);
    } else {
        QSaveFile f(args[1]);
        if (!f.open(QIODevice::WriteOnly) || !sheet.save(&f, "BMP") || !f.commit())
            throw EInOutError("Cannot write the picture " + args[1] + ": " + f.errorString());
    }
    std::printf("Tileset %d (%s): %d tiles, %d x %d pixels, written to %s\n", index,
                qPrintable(e.Archive.Tilesets[index].Name), e.Tileset.DecodedTileCount,
                sheet.width(), sheet.height(), qPrintable(args[1]));
    return 0;
}

// Both flags come off a copy, and then exactly one argument, the folder, must remain. The folder
// is made absolute and given a trailing slash.
int RunMakeDemo(TToolContext& ctx, const QStringList& argsIn) {
    QStringList args = argsIn;
    const bool force = TakeFlag(args, "--force");
    const bool use = TakeFlag(args, "--use");
    ExpectCount(args, 1);
    const QString folder = QDir(args[0]).absolutePath() + "/";
    // Never overwrite a game folder by accident: its archive may hold somebody's levels.
    const char* names[3] = {"QUORBEL.LBR", "DATA.DAT", "QUORBEL.EXE"};
    QString paths[3];
    // The same three paths serve both the existence check and the writes below.
    for (int i = 0; i < 3; ++i) paths[i] = FindFileNoCase(folder, names[i]);
    // With --use, a folder that holds a game already (a demo made earlier, whose levels may hold
    // the user's work) is only named as the game folder.
    const bool keep = use && !force && QFileInfo(paths[0]).isFile();
    // All three files are checked before mkpath or any write. One existing file without --force
    // therefore aborts with nothing changed.
    for (int i = 0; i < 3 && !keep; ++i)
        if (QFileInfo::exists(paths[i]) && !force)
            throw EInOutError(paths[i] + " exists already; give --force to overwrite it");
    if (keep) {
        std::printf("%s holds a game already; it is kept as it is\n", qPrintable(folder));
    } else {
        // QDir::mkpath also succeeds when the folder exists already.
        if (!QDir().mkpath(folder)) throw EInOutError("Cannot create the folder " + folder);
        TDemoGame g = BuildDemoGame();
        WriteWholeFile(paths[0], g.Archive);
        WriteWholeFile(paths[1], g.SaveGame);
        WriteWholeFile(paths[2], g.Program);
        std::printf("Demo game written to %s: QUORBEL.LBR (%lld bytes), DATA.DAT, QUORBEL.EXE\n",
                    qPrintable(folder), static_cast<long long>(g.Archive.size()));
    }
    // The settings are updated whether the demo was just written or kept.
    if (use) {
        // The editor's settings name the demo as the game; DOSBox closes when the stand-in game
        // ends, so a test launch comes back to the editor. Other settings stay as they are, and
        // DOSBox parameters that the user set are kept.
        TSettings settings;
        settings.EditorFolder = ctx.EditorFolder;
        TIniFile ini(settings.FileName());
        ini.WriteString("Paths", "GameFolder", folder);
        ini.WriteString("Paths", "GameExecutable", paths[2]);
        // A value made only of blanks counts as unset and becomes -exit. Any other value is left
        // alone.
        if (ini.ReadString("Preferences", "DosboxParameters", QString()).trimmed().isEmpty())
            ini.WriteString("Preferences", "DosboxParameters", "-exit");
        // The file is saved to the same path it was read from.
        ini.Save(settings.FileName());
        std::printf("The editor's game folder is now %s (%s)\n", qPrintable(folder),
                    qPrintable(settings.FileName()));
    }
    return 0;
}

// The names of the game's levels or tilesets, one a line, for the shell's completion.
int RunNames(TToolContext& ctx, const QStringList& args) {
    ExpectCount(args, 1);
    if (args[0] != "levels" && args[0] != "tilesets") throw EUsageError("names takes levels or tilesets");
    // Only the archive is loaded, which is enough for the two name lists.
    ctx.LoadArchive();
    QByteArray out;
    const TArchive& a = ctx.Engine->Archive;
    // The names are collected as UTF-8 and written with a single fwrite. An empty list writes
    // nothing and still exits with 0.
    if (args[0] == "levels")
        for (const TLevelInfo& l : a.Levels) out += l.Name.toUtf8() + '\n';
    else
        for (const TTilesetInfo& t : a.Tilesets) out += t.Name.toUtf8() + '\n';
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}

const TRegisterCommand RegisterNames({"names", "levels|tilesets",
    "Prints the names of the game's levels or tilesets, one a line, in their order (the numbers "
    "that name them too count from 0): what the shell's completion offers.",
    RunNames, nullptr, true});

const TRegisterCommand RegisterInfo({"info", "[--json]",
    "Shows the recognised release (or that the archive's size matches no known release), the "
    "archive's size and entry count, the first level entry, and the tilesets and levels of the "
    "release configuration. --json prints the same as one JSON object.",
    RunInfo});

const TRegisterCommand RegisterSheet({"sheet", "TILESET OUT.bmp|OUT.png",
    "Decodes a tileset (named by index or by name) from the archive and writes its tile sheet, "
    "20 tiles to a row, as a BMP picture (PNG when the name ends in .png); pixels that no tile draws keep the key colour "
    "(red 1, green 0, blue 0).",
    RunSheet});

const TRegisterCommand RegisterMakeDemo({"make-demo", "DIR [--force] [--use]",
    "Writes the demo game into DIR (made when needed): the archive QUORBEL.LBR with three "
    "tilesets and nine levels, the save-game file DATA.DAT and the stand-in game program "
    "QUORBEL.EXE. Existing game files are only overwritten with --force. --use also makes DIR "
    "the editor's game folder in its settings file (QuorbelEditor.ini) and, unless DOSBox "
    "parameters are set there already, starts DOSBox with -exit, so that a test launch returns "
    "to the editor when the stand-in game ends. With --use and without --force, a DIR that "
    "holds a QUORBEL.LBR already is kept as it is and only named as the game folder.",
    RunMakeDemo});

}  // namespace
