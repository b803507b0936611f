// quorbel-manual OUT_DIR: writes, at build time, what the package installs beside the programs and
// what must say the same as they do: the manual pages quorbel-tool.1 (from the tool's command
// table, options and help texts) and quorbel-editor.1 (with the editor's own key and mouse help),
// and the bash completion of quorbel-tool (its commands, their options and the file types their
// arguments name). Nothing of it is written twice by hand.
#include "main_texts.h"
#include "tool.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <cstdio>

namespace {

const char* const Version = QUORBEL_VERSION;

// Text for a roff line: backslashes and hyphens escaped (so that options and names read and copy
// as typed), a leading dot or quote kept from being read as a request.
QString Roff(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (out.startsWith('.') || out.startsWith('\''))
        out.prepend("\\&");
    return out;
}

// A usage string with its words in italics and its options in bold ("LEVEL OUT.bmp [--force]").
QString RoffUsage(const QString& usage) {
    QStringList words;
    for (const QString& w : usage.split(' ', Qt::SkipEmptyParts)) {
        QString r;
        for (const QString& part : w.split(QRegularExpression("(?=[\\[\\]|])|(?<=[\\[\\]|])"))) {
            if (part.isEmpty()) continue;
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

QString Header(const char* name, const char* title) {
    // The release date of the editor dates both pages, so that a rebuild writes the same bytes.
    return QString(".TH %1 1 \"%2\" \"Quorbel Level Editor %3\" \"%4\"\n")
        .arg(QString(name).toUpper(), MainTexts::ReleaseDate, Version, title);
}

QString ToolPage(const std::vector<TCommand>& commands) {
    QString m = Header("quorbel-tool", "User Commands");
    m += ".SH NAME\nquorbel\\-tool \\- " + Roff(ToolSummary) + "\n";
    m += ".SH SYNOPSIS\n.B quorbel\\-tool\n";
    for (const TToolOption& o : GlobalOptions())
        if (QString(o.Name) != "--help")
            m += QString("[\\fB%1\\fR%2]\n").arg(Roff(o.Name), o.Argument ? " \\fI" + Roff(o.Argument) + "\\fR" : "");
    m += "\\fICOMMAND\\fR [\\fIARGS\\fR...]\n.br\n.B quorbel\\-tool\n\\fICOMMAND\\fR \\fB\\-\\-help\\fR\n";
    m += ".SH DESCRIPTION\n" + Roff(ToolDescription) + "\n";
    m += ".SH OPTIONS\n";
    for (const TToolOption& o : GlobalOptions()) {
        m += ".TP\n\\fB" + Roff(o.Name) + "\\fR";
        if (o.Argument) m += " \\fI" + Roff(o.Argument) + "\\fR";
        m += "\n" + Roff(o.Help) + "\n";
    }
    m += ".SH COMMANDS\n";
    for (const TCommand& c : commands)
        m += ".TP\n\\fB" + Roff(c.Name) + "\\fR " + RoffUsage(c.Usage) + "\n" + Roff(c.Help) + "\n";
    m += ".SH EXIT STATUS\n" + Roff(ExitStatusHelp) + "\n";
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
    const QStringList lines = text.split('\r');
    for (qsizetype i = 0; i < lines.size();) {
        QStringList group;
        for (; i < lines.size() && !lines[i].isEmpty(); ++i) group << lines[i];
        for (; i < lines.size() && lines[i].isEmpty(); ++i) {
        }
        if (group.isEmpty()) continue;
        qsizetype first = 0;
        if (group[0].endsWith(':') && !group[0].contains(" = ")) {
            const QString heading = group[0].chopped(1);
            first = 1;
            const bool items = group.size() > 1 && group[1].contains(" = ");
            if (!items) {
                m += ".TP\n\\fB" + Roff(heading) + "\\fR\n" + Roff(group.mid(1).join('\x1f')).replace('\x1f', "\n.br\n") + "\n";
                continue;
            }
            m += ".SS \"" + Roff(heading) + "\"\n";
        }
        for (qsizetype k = first; k < group.size(); ++k) {
            const QString& line = group[k];
            const qsizetype eq = line.indexOf(" = ");
            if (eq > 0)
                m += ".TP\n\\fB" + Roff(line.left(eq)) + "\\fR\n" + Roff(line.mid(eq + 3)) + "\n";
            else
                m += ".PP\n" + Roff(line) + "\n";
        }
    }
    return m;
}

QString EditorPage() {
    QString m = Header("quorbel-editor", "User Commands");
    m += ".SH NAME\nquorbel\\-editor \\- level editor for the DOS platform game Quorbel\n";
    m += ".SH SYNOPSIS\n.B quorbel\\-editor\n[\\fILEVEL.qbl\\fR | \\fIMAP.tmx\\fR]\n";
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
    m += ".SH KEYS\n" + HelpSection(MainTexts::KeyHelpText());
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

// The completion of quorbel-tool in bash, through the bash-completion helpers.
QString Completion(const std::vector<TCommand>& commands) {
    QStringList names, globals;
    for (const TCommand& c : commands) names << c.Name;
    for (const TToolOption& o : GlobalOptions()) globals << o.Name;
    QString cases;
    for (const TCommand& c : commands) {
        const QString usage = c.Usage;
        QStringList options;
        for (const QRegularExpressionMatch& m : QRegularExpression("--[a-z-]+").globalMatch(usage))
            if (!options.contains(m.captured())) options << m.captured();
        options << "--help";
        QStringList types;
        for (const QRegularExpressionMatch& m :
             QRegularExpression("\\b[A-Z]+\\.([a-z]+)\\b").globalMatch(usage))
            if (!types.contains(m.captured(1))) types << m.captured(1);
        QString files = types.isEmpty() ? QString() : types.size() == 1 ? types[0] : "@(" + types.join('|') + ")";
        if (files.isEmpty() && QRegularExpression("\\bDIR\\b").match(usage).hasMatch()) files = "/";
        cases += QString("        %1) options='%2' files='%3' ;;\n").arg(c.Name, options.join(' '), files);
    }
    return QString(
               "# bash completion for quorbel-tool, written from its command table when it was built\n"
               "_quorbel_tool() {\n"
               "    local cur prev words cword\n"
               "    _init_completion || return\n"
               "\n"
               "    # The command: the first word that is not an option (or the value of one).\n"
               "    local i command=\n"
               "    for ((i = 1; i < cword; i++)); do\n"
               "        case ${words[i]} in\n"
               "            --game-folder) ((i++)) ;;\n"
               "            -*) ;;\n"
               "            *) command=${words[i]}; break ;;\n"
               "        esac\n"
               "    done\n"
               "    if [[ $prev == --game-folder ]]; then\n"
               "        _filedir -d\n"
               "        return\n"
               "    fi\n"
               "    if [[ -z $command ]]; then\n"
               "        if [[ $cur == -* ]]; then\n"
               "            COMPREPLY=($(compgen -W '%1' -- \"$cur\"))\n"
               "        else\n"
               "            COMPREPLY=($(compgen -W '%2' -- \"$cur\"))\n"
               "        fi\n"
               "        return\n"
               "    fi\n"
               "\n"
               "    # Per command: its options, and the files its arguments name (a folder: /).\n"
               "    local options= files=\n"
               "    case $command in\n"
               "%3"
               "    esac\n"
               "    if [[ $cur == -* ]]; then\n"
               "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
               "    elif [[ $files == / ]]; then\n"
               "        _filedir -d\n"
               "    elif [[ -n $files ]]; then\n"
               "        _filedir \"$files\"\n"
               "    fi\n"
               "} &&\n"
               "    complete -F _quorbel_tool quorbel-tool\n")
        .arg(globals.join(' '), names.join(' '), cases);
}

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
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorbel-manual OUT_DIR\n");
        return 2;
    }
    SortToolCommands();
    const std::vector<TCommand>& commands = ToolCommands();
    QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath("man1") || !out.mkpath("completions")) {
        std::fprintf(stderr, "quorbel-manual: cannot make %s\n", argv[1]);
        return 1;
    }
    const bool ok = Write(out.filePath("man1/quorbel-tool.1"), ToolPage(commands)) &&
                    Write(out.filePath("man1/quorbel-editor.1"), EditorPage()) &&
                    Write(out.filePath("completions/quorbel-tool"), Completion(commands));
    return ok ? 0 : 1;
}
