// What quorbel-tool's commands share: the command table, the option helpers, the console
// prompts, and what the tool says about itself (its usage text and its manual page).
#include "tool.h"
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

// The table is a function-local static, so it exists when the first TRegisterCommand constructor
// in another file runs, whatever order the files are initialized in.
std::vector<TCommand>& ToolCommands() {
    static std::vector<TCommand> commands;
    return commands;
}

// Each box becomes one line on stderr, with the engine's '\r' line breaks turned into spaces. It
// answers at once without waiting: Yes to yes/no questions, Cancel to save/discard/cancel, and Ok
// otherwise. The icon is ignored.
TPromptAnswer TConsolePrompts::MessageBox(const QString& title, const QString& text, TPromptIcon,
                                          TPromptButtons buttons) {
    QString t = text;
    t.replace('\r', ' ');
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(t));
    switch (buttons) {
    case TPromptButtons::YesNo: return TPromptAnswer::Yes;
    case TPromptButtons::SaveDiscardCancel: return TPromptAnswer::Cancel;   // nothing is thrown away
    case TPromptButtons::Ok: break;
    }
    return TPromptAnswer::Ok;
}

// Only the first occurrence is removed. A flag given twice leaves one copy, which ExpectArgs then
// refuses as an unknown option.
bool TakeFlag(QStringList& args, const QString& name) {
    int i = args.indexOf(name);
    if (i < 0) return false;
    args.removeAt(i);
    return true;
}

// The first occurrence in either form wins. ["--scale", "2", "a"] gives "2" and leaves ["a"];
// ["--scale=2"] gives "2" and leaves []. A trailing "--scale" with nothing after it throws, and
// "--scale=" gives an empty value.
bool TakeOption(QStringList& args, const QString& name, QString& value) {
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            if (i + 1 >= args.size()) throw EUsageError(qPrintable(name + " needs a value"));
            value = args[i + 1];
            args.remove(i, 2);
            return true;
        }
        // Requiring the '=' keeps a longer option that shares the prefix, such as "--scaled", from
        // matching.
        if (args[i].startsWith(name + "=")) {
            value = args[i].mid(name.size() + 1);
            args.removeAt(i);
            return true;
        }
    }
    return false;
}

QStringList ArgumentKinds(const TCommand& c) {
    // An explicit Arguments string is taken word for word, with no parsing of the usage.
    if (c.Arguments) return QString(c.Arguments).split(' ', Qt::SkipEmptyParts);
    QStringList kinds;
    QString usage = c.Usage;
    // Options and their values are not positional arguments; an optional list of them is.
    usage.remove(QRegularExpression("\\[--[^\\]]*\\]"));
    // For "IN.tmx|IN.tmj|IN.json LEVEL [--force] [--no-backup]" the options are gone by now. What
    // remains gives "file:tmx|tmj|json" and "level".
    for (QString word : usage.split(' ', Qt::SkipEmptyParts)) {
        const bool repeated = word.contains("...");
        // The brackets are stripped, so an optional argument gets the same kind as a required one.
        // The "..." marker survives only as the suffix added below.
        word.remove('[').remove(']').remove("...");
        QString kind;
        if (word == "LEVEL") kind = "level";
        else if (word == "TILESET") kind = "tileset";
        else if (word == "DIR") kind = "dir";
        else {
            QStringList exts;
            for (const QString& part : word.split('|')) {
                const qsizetype dot = part.lastIndexOf('.');
                // A part with no dot, or whose only dot is its first character, adds no extension.
                // An extension is listed once, e.g. "OUT.json|IN.json" gives "file:json". A word
                // with no extensions at all becomes "any".
                if (dot > 0 && !exts.contains(part.mid(dot + 1))) exts << part.mid(dot + 1);
            }
            kind = exts.isEmpty() ? QString("any") : "file:" + exts.join('|');
        }
        kinds << kind + (repeated ? "..." : "");
    }
    return kinds;
}

void SortToolCommands() {
    // qstrcmp compares bytes, so uppercase names sort before lowercase ones. main calls this
    // before printing usage or looking up a command.
    std::sort(ToolCommands().begin(), ToolCommands().end(),
              [](const TCommand& a, const TCommand& b) { return qstrcmp(a.Name, b.Name) < 0; });
}

const char* const ToolSummary = "the Quorbel Level Editor's engine on the command line";

const char* const ToolDescription =
    "quorbel-tool works on the game's data as the editor does, for modders and for scripts: it "
    "lists the release's levels and tilesets, moves levels between the archive and standalone "
    "level files or Tiled maps, checks them, compares them and prints them as text (for version "
    "control), draws pictures of them and writes the demo game. It "
    "reads the configuration and tileset definitions of its own folder, like the editor, and "
    "the game folder that the editor's settings name. Levels and tilesets may be named by index "
    "or by name.";

const char* const ExitStatusHelp =
    "0 on success, 1 when a check finds problems or diff finds differences, 2 on bad usage or an "
    "error (one line on stderr).";

const std::vector<TToolOption>& GlobalOptions() {
    static const std::vector<TToolOption> options = {
        {"--game-folder", "DIR",
         "Works on the game in DIR (the folder of QUORBEL.LBR) instead of the game folder that "
         "the settings name."},
        {"--no-backup", nullptr,
         "No QUORBEL.LBR.bak is made before the first write into the archive (for scripts that "
         "keep copies of their own)."},
        {"--help", nullptr, "Prints the usage; after a command, the command's help."},
    };
    return options;
}

// Commands marked Hidden are left out. Names are padded to ten columns, so a longer name pushes
// its usage text to the right.
void PrintUsage(FILE* out) {
    std::fprintf(out, "usage: quorbel-tool [--game-folder DIR] [--no-backup] COMMAND [ARGS...]\n\n");
    for (const TToolOption& o : GlobalOptions()) {
        // A flag (Argument nullptr) prints its name alone; an option with a value prints "name
        // ARG", e.g. "--game-folder DIR".
        const QString name = QString(o.Name) + (o.Argument ? QString(" ") + o.Argument : QString());
        std::fprintf(out, "%s: %s\n", qPrintable(name), o.Help);
    }
    std::fprintf(out, "\ncommands:\n");
    for (const TCommand& c : ToolCommands())
        if (!c.Hidden) std::fprintf(out, "  %-10s %s\n", c.Name, c.Usage);
    std::fprintf(out, "\n'quorbel-tool COMMAND --help' tells more about a command.\n"
                      "Levels and tilesets may be named by index or by name.\n"
                      "Exit status: %s\n", ExitStatusHelp);
}
