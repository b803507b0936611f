// quorbel-manual OUT_DIR: writes, at build time, what the package installs beside the programs and
// what must say the same as they do: the manual pages quorbel-tool.1 (from the tool's command
// table, options and help texts) and quorbel-editor.1 (with the editor's own key and mouse help),
// and the bash completion of quorbel-tool (its commands, their options and the file types their
// arguments name). Nothing of it is written twice by hand.
#include "editor_options.h"
#include "help_texts.h"
#include "key_table.h"
#include "main_texts.h"
#include "menu_table.h"
#include "tool.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <cstdio>

namespace {

// Taken from the build's QUORBEL_VERSION macro and written into the .TH line of both pages, after
// the editor's name.
const char* const Version = QUORBEL_VERSION;

// Text for a roff line: backslashes and hyphens escaped (so that options and names read and copy
// as typed), a leading dot or quote kept from being read as a request.
QString Roff(const QString& text) {
    QString out;
    // Each character is looked at alone: a backslash becomes \e, which roff prints as a backslash,
    // and a hyphen becomes \-, so "--force" comes out as "\-\-force" and prints as two real minus
    // signs.
    for (QChar c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // Only the start of the whole text is checked, because roff treats a dot or apostrophe in the
    // first column as a request. The zero-width \& in front makes it print as text.
    if (out.startsWith('.') || out.startsWith('\''))
        out.prepend("\\&");
    return out;
}

// A usage string with its words in italics and its options in bold ("LEVEL OUT.bmp [--force]").
QString RoffUsage(const QString& usage) {
    QStringList words;
    // Words are split at blanks, and runs of blanks are dropped, so "LEVEL  OUT.bmp" gives two
    // words joined again by a single space.
    for (const QString& w : usage.split(' ', Qt::SkipEmptyParts)) {
        QString r;
        // The lookahead and lookbehind split at both sides of each bracket or bar without
        // consuming it. For example, "[--force|--quiet]" gives "[", "--force", "|", "--quiet",
        // "]", possibly with empty pieces at the edges.
        for (const QString& part : w.split(QRegularExpression("(?=[\\[\\]|])|(?<=[\\[\\]|])"))) {
            // A split at the very start of the word, before a leading "[", leaves an empty first
            // piece, which would otherwise add an empty italic run.
            if (part.isEmpty()) continue;
            // Brackets and bars stay in roman. A piece starting with "--" is bold, and anything
            // else, such as "OUT.bmp", becomes \fIOUT.bmp\fR.
            if (part == "[" || part == "]" || part == "|")
                r += part;
            else if (part.startsWith("--"))
                r += "\\fB" + Roff(part) + "\\fR";
            else
                r += "\\fI" + Roff(part) + "\\fR";
        }
        words << r;
    }
    return words.join(' ');
}

// The page name is upper-cased for the title. For example, Header("quorbel-tool", "User Commands")
// gives .TH QUORBEL-TOOL 1 "<release date>" "Quorbel Level Editor <version>" "User Commands".
QString Header(const char* name, const char* title) {
    // The release date of the editor dates both pages, so that a rebuild writes the same bytes.
    return QString(".TH %1 1 \"%2\" \"Quorbel Level Editor %3\" \"%4\"\n")
        .arg(QString(name).toUpper(), MainTexts::ReleaseDate, Version, title);
}

QString ToolPage(const std::vector<TCommand>& commands) {
    // The sections are written in a fixed order: NAME, SYNOPSIS, DESCRIPTION, OPTIONS, COMMANDS,
    // EXIT STATUS, FILES, SEE ALSO.
    QString m = Header("quorbel-tool", "User Commands");
    m += ".SH NAME\nquorbel\\-tool \\- " + Roff(ToolSummary) + "\n";
    m += ".SH SYNOPSIS\n.B quorbel\\-tool\n";
    // The first synopsis form lists every global option in brackets, with its argument in italics
    // when it has one. --help is left out because it gets the second form below.
    for (const TToolOption& o : GlobalOptions())
        if (QString(o.Name) != "--help")
            m += QString("[\\fB%1\\fR%2]\n").arg(Roff(o.Name), o.Argument ? " \\fI" + Roff(o.Argument) + "\\fR" : "");
    // The .br puts the second synopsis form, COMMAND --help, on a line of its own.
    m += "\\fICOMMAND\\fR [\\fIARGS\\fR...]\n.br\n.B quorbel\\-tool\n\\fICOMMAND\\fR \\fB\\-\\-help\\fR\n";
    m += ".SH DESCRIPTION\n" + Roff(ToolDescription) + "\n";
    m += ".SH OPTIONS\n";
    // Unlike the synopsis, OPTIONS lists every global option, --help included, each as a tagged
    // paragraph.
    for (const TToolOption& o : GlobalOptions()) {
        m += ".TP\n\\fB" + Roff(o.Name) + "\\fR";
        if (o.Argument) m += " \\fI" + Roff(o.Argument) + "\\fR";
        m += "\n" + Roff(o.Help) + "\n";
    }
    m += ".SH COMMANDS\n";
    // Hidden commands are left out here, just as Completion leaves them out of the command names
    // and cases.
    for (const TCommand& c : commands)
        if (!c.Hidden) m += ".TP\n\\fB" + Roff(c.Name) + "\\fR " + RoffUsage(c.Usage) + "\n" + Roff(c.Help) + "\n";
    m += ".SH EXIT STATUS\n" + Roff(ExitStatusHelp) + "\n";
    // This text is fixed and not drawn from any table, so it must be changed by hand when the
    // tool's files move.
    m += ".SH FILES\n"
         ".TP\n\\fIconfig/\\fR, \\fItilesets/\\fR\n"
         "The release configuration and the tileset definitions, in the tool's own folder "
         "(\\fIlib/quorbel\\-editor/\\fR below the installation's prefix, such as \\fI/usr\\fR).\n"
         ".TP\n\\fIQuorbelEditor.ini\\fR\n"
         "The editor's settings, which name the game folder: in "
         "\\fI$XDG_CONFIG_HOME/quorbel\\-editor/\\fR for an installed tool (which never writes "
         "into its own folder), beside a tool in a folder of its own while that can be written.\n"
         ".TP\n\\fIQUORBEL.LBR\\fR, \\fIQUORBEL.LBR.bak\\fR\n"
         "The game's archive in the game folder, and the copy made before the first write into it.\n";
    m += ".SH SEE ALSO\n.BR quorbel\\-editor (1),\n.BR tiled (1)\n";
    return m;
}

// A help text (lines "Key = what it does" in groups separated by empty lines, a group perhaps
// headed by a line ending in a colon) as tagged paragraphs: a heading over "=" lines becomes a
// subsection, a heading over other lines the tag of those lines.
QString HelpSection(const QString& text) {
    QString m;
    // Lines in help texts are separated by carriage returns, not newlines.
    const QStringList lines = text.split('\r');
    // Each pass collects one group of non-empty lines and then skips the blank lines after it.
    // Because i moves past both, the loop always ends.
    for (qsizetype i = 0; i < lines.size();) {
        QStringList group;
        for (; i < lines.size() && !lines[i].isEmpty(); ++i) group << lines[i];
        for (; i < lines.size() && lines[i].isEmpty(); ++i) {
        }
        // An empty group comes only from blank lines at the start of the text, which the inner
        // skip has already passed.
        if (group.isEmpty()) continue;
        qsizetype first = 0;
        // A heading ends with a colon and is not itself an item. So "Shift+Drag = select:" still
        // counts as an item.
        if (group[0].endsWith(':') && !group[0].contains(" = ")) {
            const QString heading = group[0].chopped(1);
            first = 1;
            // Only the second line decides how the heading is used. With no " = " there, the whole
            // group is a single tagged paragraph headed by it.
            const bool items = group.size() > 1 && group[1].contains(" = ");
            if (!items) {
                // The lines are joined with \x1f before escaping, and Roff leaves that byte alone.
                // Afterwards each \x1f becomes a .br break, so "Drag:", "a", "b" gives the tag
                // Drag over "a" and "b" on separate lines.
                m += ".TP\n\\fB" + Roff(heading) + "\\fR\n" + Roff(group.mid(1).join('\x1f')).replace('\x1f', "\n.br\n") + "\n";
                continue;
            }
            // The quotes keep a heading with blanks together as one argument of .SS.
            m += ".SS \"" + Roff(heading) + "\"\n";
        }
        for (qsizetype k = first; k < group.size(); ++k) {
            const QString& line = group[k];
            const qsizetype eq = line.indexOf(" = ");
            // eq > 0 makes a line with no " = ", or one starting with it, a plain paragraph
            // instead of an item with an empty tag.
            if (eq > 0)
                m += ".TP\n\\fB" + Roff(line.left(eq)) + "\\fR\n" + Roff(line.mid(eq + 3)) + "\n";
            else
                m += ".PP\n" + Roff(line) + "\n";
        }
    }
    return m;
}

QString EditorPage() {
    // This page is built from the editor's option, key and menu tables and its mouse help text, so
    // it describes the same keys and menus the editor shows.
    QString m = Header("quorbel-editor", "User Commands");
    m += ".SH NAME\nquorbel\\-editor \\- level editor for the DOS platform game Quorbel\n";
    m += ".SH SYNOPSIS\n.B quorbel\\-editor\n[\\fILEVEL.qbl\\fR | \\fIMAP.tmx\\fR | \\fIMAP.tmj\\fR]\n"
         ".br\n.B quorbel\\-editor\n\\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR\n";
    m += ".SH DESCRIPTION\n"
         "The Quorbel Level Editor opens the levels of Quorbel straight out of the game's archive "
         "\\fIQUORBEL.LBR\\fR, paints their tiles with the game's own graphics, places objects, "
         "doors, switches and locks, undoes and redoes every tile edit, saves the level back "
         "into its slot of the archive or into a standalone level file, writes pictures of "
         "it, trades levels with the Tiled map editor, and starts the game under DOSBox to try a "
         "level at once.\n.PP\n"
         "A level file (\\fI.qbl\\fR) or a map written by \\fBquorbel\\-tool tmx\\fR and edited "
         "in Tiled (\\fI.tmx\\fR) named on the command line, or dropped on the window, is opened "
         "at start. On its first start an installed editor makes a demo game and works on it "
         "until the settings name the real game folder. A game folder that the settings name is "
         "never replaced: when it is missing, the empty map area names it and offers to try it "
         "again, to choose another or to make the demo game.\n";
    m += ".SH OPTIONS\n.TP\n\\fILEVEL.qbl\\fR, \\fIMAP.tmx\\fR, \\fIMAP.tmj\\fR\n" + Roff(EditorArgumentHelp) + "\n";
    for (const TEditorOption& o : EditorOptions) m += ".TP\n\\fB" + Roff(o.Name) + "\\fR\n" + Roff(o.Help) + "\n";
    m += ".SH KEYS\n"
         "The keys act while the main window is active and no text or number field has the "
         "focus (a field keeps the characters it takes). The menus' shortcuts are listed under "
         "MENUS.\n";
    // Each key row becomes a tag of its keys, with the row's condition in parentheses, over its
    // effect.
    for (const TKeyRow& k : KeyTable())
        m += ".TP\n\\fB" + Roff(k.Keys) + "\\fR (" + Roff(k.Condition) + ")\n" + Roff(k.Effect) + "\n";
    m += ".SH MENUS\n"
         "Alt with the underlined letter opens a menu (Alt+F the File menu), F10 the menu bar; "
         "in an open menu the underlined letter picks the item.\n";
    // For each menu title, every entry in the whole table is scanned and only those naming that
    // menu are kept, so entries appear in table order under each title.
    for (const TMenuTitle& t : MenuTitles()) {
        m += ".SS " + Roff(PlainCaption(t.Caption)) + " (Alt+" + MnemonicOf(t.Caption) + ")\n";
        for (const TMenuEntry& e : MenuEntries()) {
            // Separators (named "-") and entries with an empty caption get no paragraph.
            if (QLatin1String(e.Menu) != QLatin1String(t.Name) || QLatin1String(e.Name) == QLatin1String("-") ||
                !*e.Caption)
                continue;
            m += ".TP\n\\fB" + Roff(PlainCaption(e.Caption)) + "\\fR";
            // Several shortcuts stored as "Ctrl+Z; Ctrl+Backspace" are printed as "Ctrl+Z or
            // Ctrl+Backspace". Entries with no shortcut get no parentheses.
            if (*e.Shortcuts) m += " (" + Roff(QString(e.Shortcuts).replace("; ", " or ")) + ")";
            m += "\n" + Roff(e.Help) + "\n";
        }
    }
    // The mouse help goes through the same group rules as HelpSection, so its text must follow the
    // "Key = effect" layout.
    m += ".SH MOUSE\n" + HelpSection(MainTexts::MouseHelpText());
    m += ".SH FILES\n"
         ".TP\n\\fI$XDG_CONFIG_HOME/quorbel\\-editor/QuorbelEditor.ini\\fR\n"
         "(\\fI$XDG_CONFIG_HOME\\fR is \\fI~/.config\\fR unless set; likewise "
         "\\fI~/.cache\\fR and \\fI~/.local/share\\fR below.) The settings: the game folder (\\fB[Paths] GameFolder\\fR), the game program, the "
         "DOSBox program and its parameters, and the preferences. An installed editor never writes "
         "into its own folder; one in a folder of its own keeps its settings beside itself while "
         "it can write there.\n"
         ".TP\n\\fI$XDG_CONFIG_HOME/quorbel\\-editor/tilesets/\\fR\n"
         "Tileset definitions that hold the user's presets.\n"
         ".TP\n\\fI$XDG_CACHE_HOME/quorbel\\-editor/\\fR\n"
         "The cached tile masks.\n"
         ".TP\n\\fI$XDG_DATA_HOME/quorbel\\-editor/demo/\\fR\n"
         "The demo game made on the first start.\n"
         ".TP\n\\fIlib/quorbel\\-editor/\\fR below the installation's prefix (such as \\fI/usr\\fR)\n"
         "The programs, the release configuration and the tileset definitions that come with "
         "the editor.\n";
    m += ".SH SEE ALSO\n.BR quorbel\\-tool (1),\n.BR dosbox (1),\n.BR tiled (1)\n";
    return m;
}

// The completion of quorbel-tool in bash, through the bash-completion helpers: commands, options,
// the values of options, and for each positional argument what it takes: the game's levels or
// tilesets (their numbers and names, asked of the tool itself for the game folder it would use),
// folders, or files of the extensions the command reads or writes.
QString Completion(const std::vector<TCommand>& commands) {
    // --game-folder starts the list of options that take a value, but mid(1) drops it from the %4
    // pattern because the script handles it in arms of its own.
    QStringList names, globals, valued{"--game-folder"};
    for (const TCommand& c : commands)
        if (!c.Hidden) names << c.Name;
    for (const TToolOption& o : GlobalOptions()) globals << o.Name;
    QString values;
    // Each option with known values gets an arm of the "case $prev". "list" lets the word hold
    // several values separated by commas, and "one" completes a single value.
    for (const TOptionValues& v : OptionValues()) {
        valued << v.Option;
        values += QString("        %1) _quorbel_tool_values '%2' %3; return ;;\n")
                      .arg(v.Option, v.Values.join(' '), v.List ? "list" : "one");
    }
    QString cases;
    for (const TCommand& c : commands) {
        if (c.Hidden) continue;
        QStringList options;
        // A command's options are the --words in its usage string, each once and in order of first
        // appearance. --help is then added to every command.
        for (const QRegularExpressionMatch& m : QRegularExpression("--[a-z-]+").globalMatch(c.Usage))
            if (!options.contains(m.captured())) options << m.captured();
        options << "--help";
        QStringList kinds;
        // Each kind is quoted as one element of a bash array, such as 'level', 'dir', 'file:*.bmp'
        // or 'level+file:...'. A trailing "..." lets the last kind repeat for any further
        // arguments.
        for (const QString& k : ArgumentKinds(c)) kinds << "'" + k + "'";
        cases += QString("        %1) options='%2' kinds=(%3) ;;\n").arg(c.Name, options.join(' '), kinds.join(' '));
    }
    // A single multi-argument arg() fills %1 to %5 in one pass, so % signs in the inserted text
    // are not read again. The script's own % signs are never followed by a digit, and one that is
    // would be replaced too.
    return QString(
               "# bash completion for quorbel-tool, written from its command table when it was built\n"
               "\n"
               "# The word being completed as typed, without its quoting.\n"
               "_quorbel_tool_word() {\n"
               "    local w=${1//\\\\/}\n"
               "    w=${w#[\\\"\\']}\n"
               "    w=${w%[\\\"\\']}\n"
               "    printf '%s' \"$w\"\n"
               "}\n"
               "\n"
               "# The numbers and names of the game's levels or tilesets ($1) that begin with the word: the\n"
               "# tool names them, for the game folder of --game-folder on the line or of its settings.\n"
               "_quorbel_tool_names() {\n"
               "    local word tool=${words[0]} name n=0\n"
               "    word=$(_quorbel_tool_word \"$cur\")\n"
               "    [[ $tool == \"~/\"* ]] && tool=$HOME/${tool#\\~/}\n"
               "    local -a run=(\"$tool\")\n"
               "    [[ -n $folder ]] && run+=(--game-folder \"$folder\")\n"
               "    while IFS= read -r name; do\n"
               "        [[ $n == \"$word\"* ]] && COMPREPLY+=(\"$n\")\n"
               "        [[ $name == \"$word\"* ]] && COMPREPLY+=(\"$name\")\n"
               "        ((n++))\n"
               "    done < <(\"${run[@]}\" names \"$1\" 2>/dev/null)\n"
               "    # Readline quotes the blanks of a name, as it does a file's.\n"
               "    compopt -o filenames 2>/dev/null\n"
               "}\n"
               "\n"
               "# The values of an option ($1); \"list\" ($2): several, separated by commas.\n"
               "_quorbel_tool_values() {\n"
               "    local word head= value\n"
               "    word=$(_quorbel_tool_word \"$cur\")\n"
               "    if [[ $2 == list && $word == *,* ]]; then\n"
               "        head=${word%,*},\n"
               "        word=${word##*,}\n"
               "    fi\n"
               "    for value in $1; do\n"
               "        [[ $value == \"$word\"* ]] && COMPREPLY+=(\"$head$value\")\n"
               "    done\n"
               "    [[ $2 == list ]] && compopt -o nospace 2>/dev/null\n"
               "}\n"
               "\n"
               "_quorbel_tool() {\n"
               "    local cur prev words cword\n"
               "    _init_completion || return\n"
               "\n"
               "    # The command (the first word that is neither an option nor an option's value), the\n"
               "    # game folder, and the number of arguments before the word being completed.\n"
               "    local i command= folder= count=0\n"
               "    for ((i = 1; i < cword; i++)); do\n"
               "        case ${words[i]} in\n"
               "            --game-folder) folder=$(_quorbel_tool_word \"${words[i + 1]}\"); ((i++)) ;;\n"
               "            %4) ((i++)) ;;\n"
               "            -*) ;;\n"
               "            *) if [[ -z $command ]]; then command=${words[i]}; else ((count++)); fi ;;\n"
               "        esac\n"
               "    done\n"
               "    [[ $folder == \"~/\"* ]] && folder=$HOME/${folder#\\~/}\n"
               "    case $prev in\n"
               "        --game-folder) _filedir -d; return ;;\n"
               "%5"
               "    esac\n"
               "    if [[ -z $command ]]; then\n"
               "        if [[ $cur == -* ]]; then\n"
               "            COMPREPLY=($(compgen -W '%1' -- \"$cur\"))\n"
               "        else\n"
               "            COMPREPLY=($(compgen -W '%2' -- \"$cur\"))\n"
               "        fi\n"
               "        return\n"
               "    fi\n"
               "\n"
               "    # Per command: its options, and what each of its arguments takes.\n"
               "    local options= kind=\n"
               "    local -a kinds=()\n"
               "    case $command in\n"
               "%3"
               "        *) return ;;\n"
               "    esac\n"
               "    if [[ $cur == -* ]]; then\n"
               "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
               "        return\n"
               "    fi\n"
               "    if ((count < ${#kinds[@]})); then\n"
               "        kind=${kinds[count]}\n"
               "    elif ((${#kinds[@]})) && [[ ${kinds[-1]} == *... ]]; then\n"
               "        kind=${kinds[-1]}\n"
               "    fi\n"
               "    kind=${kind%...}\n"
               "    case $kind in\n"
               "        level) _quorbel_tool_names levels ;;\n"
               "        tileset) _quorbel_tool_names tilesets ;;\n"
               "        dir) _filedir -d ;;\n"
               "        file:*) _filedir \"@(${kind#file:})\" ;;\n"
               "        level+file:*)\n"
               "            _quorbel_tool_names levels\n"
               "            _filedir \"@(${kind#level+file:})\"\n"
               "            ;;\n"
               "    esac\n"
               "} &&\n"
               "    complete -F _quorbel_tool quorbel-tool\n")
        .arg(globals.join(' '), names.join(' '), cases, valued.mid(1).join('|'), values);
}

// The file is opened for writing, which truncates it, and gets the text as UTF-8. A failure is
// reported on stderr with the path.
bool Write(const QString& path, const QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0) {
        std::fprintf(stderr, "quorbel-manual: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Exit status 2 means wrong usage and 1 means a directory or file could not be made.
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorbel-manual OUT_DIR\n");
        return 2;
    }
    // The command table is sorted before it is read, so the manual page and the completion list
    // commands in the same order.
    SortToolCommands();
    const std::vector<TCommand>& commands = ToolCommands();
    // The directory argument is decoded with the local 8-bit encoding, as the shell passed it.
    QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath makes man1 and completions under OUT_DIR, along with any missing parent directories,
    // and succeeds when they already exist.
    if (!out.mkpath("man1") || !out.mkpath("completions")) {
        std::fprintf(stderr, "quorbel-manual: cannot make %s\n", argv[1]);
        return 1;
    }
    // The && chain stops at the first write that fails, so the later files are not written on that
    // run.
    const bool ok = Write(out.filePath("man1/quorbel-tool.1"), ToolPage(commands)) &&
                    Write(out.filePath("man1/quorbel-editor.1"), EditorPage()) &&
                    Write(out.filePath("completions/quorbel-tool"), Completion(commands));
    return ok ? 0 : 1;
}
