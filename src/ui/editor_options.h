/*
 * Holds the command-line synopsis, the argument's help and the option list as constants.
 * EditorHelpText joins them into the usage text, giving each option one line.
 */
#pragma once
// How quorbel-editor is started: what --help prints, and what its manual page lists.
#include <QString>

struct TEditorOption {
    const char* Name;
    const char* Help;
};

inline constexpr const char* EditorSynopsis = "quorbel-editor [LEVEL.qbl | MAP.tmx | MAP.tmj]";
inline constexpr const char* EditorArgumentHelp =
    "A level file (.qbl) or a Tiled map (.tmx, .tmj or .json) named first on the command line is "
    "opened at start; a name that is no such file starts the editor without a level.";
inline constexpr TEditorOption EditorOptions[] = {
    {"--help", "Prints how the editor is started and its options, then ends."},
    {"--version", "Prints the editor's version, then ends."},
};

// The text --help prints.
inline QString EditorHelpText() {
    QString t = QString("Usage: %1\n\nThe Quorbel Level Editor.\n%2\n\nOptions:\n").arg(EditorSynopsis, EditorArgumentHelp);
    // Each option's name is padded to 10 characters so that the help texts line up in one column:
    // "--help" gets four spaces, "--version" one.
    for (const TEditorOption& o : EditorOptions) t += QString("  %1  %2\n").arg(QString(o.Name).leftJustified(10), o.Help);
    t += "\nThe keys, the menus and the mouse: man quorbel-editor, or the Help menu.\n";
    return t;
}
