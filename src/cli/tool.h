#pragma once
// quorbel-tool: the editor's engine from the command line.
#include "_engine.h"
#include "_prompts.h"
#include <QString>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <vector>

// Boxes the engine would show become lines on stderr.
class TConsolePrompts : public TPrompts {
public:
    TPromptAnswer MessageBox(const QString& title, const QString& text, TPromptIcon icon,
                             TPromptButtons buttons) override;
    QString OpenFileDialog(const QString&, const QString&, const QString&, const QString&) override {
        return QString();
    }
    QString SaveFileDialog(const QString&, const QString&, const QString&, const QString&) override {
        return QString();
    }
};

// A usage error: printed with the command's usage, exit status 2.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The engine objects, created in the editor's order and loaded on first use.
class TToolContext {
public:
    TToolContext();
    ~TToolContext();

    QString EditorFolder;        // the tool's own folder, ending in '/'
    QString GameFolderOverride;  // from --game-folder, empty when not given
    bool NoBackup = false;       // --no-backup: no QUORBEL.LBR.bak before the first write

    TConsolePrompts Prompts;
    std::unique_ptr<TEngine> Engine;

    // Reads the settings and the archive (once); throws EEditorError when the archive is missing.
    void LoadGame();
    // Only the settings and the archive's entry table and release configuration (the names of
    // its levels and tilesets): what a quick look needs.
    void LoadArchive();
    bool GameLoaded = false;
    // A level or tileset named by index or by name (letter case ignored); throws EUsageError.
    int LevelArg(const QString& arg);
    int TilesetArg(const QString& arg);
    // Opens level `index` as the editor does: load the record, select its tileset.
    void OpenLevel(int index);
    // Throws EInOutError when `path` is one of the game's files (the archive, DATA.DAT or their
    // backups): no output of the tool is written over them.
    void CheckOutput(const QString& path, const QString& what);
};

using TCommandFn = int (*)(TToolContext& ctx, const QStringList& args);

struct TCommand {
    const char* Name;
    const char* Usage;   // arguments after the command name
    const char* Help;    // one paragraph
    TCommandFn Run;
    // What each argument of the usage takes, for the shell's completion, where its word does not
    // say it (see ArgumentKinds).
    const char* Arguments = nullptr;
    // Left out of the usage, the manual page and the completion's commands: for the completion.
    bool Hidden = false;
};

std::vector<TCommand>& ToolCommands();
// Puts the table in the order of the command names (as usage and manual list them).
void SortToolCommands();

// What the positional arguments of `c` take, one word each: "level", "tileset", "dir",
// "file:EXT|EXT" (files of these extensions), "level+file:EXT|..." (either); a last one ending in
// "..." may repeat. Taken from c.Arguments, else from the usage's words: LEVEL, TILESET, DIR, and
// NAME.EXT alternatives (OUT.bmp|OUT.png).
QStringList ArgumentKinds(const TCommand& c);

// The values that the options of the commands take, for the help texts and the completion.
struct TOptionValues {
    const char* Option;   // "--scale"
    QStringList Values;
    bool List;            // several of them, separated by commas
};
const std::vector<TOptionValues>& OptionValues();

// The options that come before the command.
struct TToolOption {
    const char* Name;
    const char* Argument;   // nullptr for a flag
    const char* Help;
};
const std::vector<TToolOption>& GlobalOptions();
extern const char* const ToolSummary;       // one line, for the manual page's name
extern const char* const ToolDescription;   // one paragraph
extern const char* const ExitStatusHelp;
// The usage text of `quorbel-tool --help`.
void PrintUsage(FILE* out);

// Each command file registers its commands with a static TRegisterCommand.
struct TRegisterCommand {
    explicit TRegisterCommand(const TCommand& c) { ToolCommands().push_back(c); }
};

// Takes "--name" flags out of args; returns whether it was there.
bool TakeFlag(QStringList& args, const QString& name);
// Takes "--name VALUE" (or "--name=VALUE"); returns whether it was there.
bool TakeOption(QStringList& args, const QString& name, QString& value);
