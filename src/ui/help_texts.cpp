// The Help menu's texts.
#include "help_texts.h"
#include "main_texts.h"
#include <QStringList>

namespace MainTexts {

// Each string becomes one line, and an empty string becomes a blank line between groups, because
// join puts '\r' between each pair of entries and adds none after the last. The lines are fixed
// text, not built from KeyTable(), so a key changed there does not change here.
QString KeyHelpText() {
    return QStringList{
        "Space = Open preset window",
        "Shift + Space = Pattern presets",
        "Ctrl + Space = Block presets",
        "Arrows = Scroll map",
        "F1 - F4 = Select layer",
        "Tab = Toggle background/foreground layer",
        "Num +/- = Change object numbers in selected block",
        "",
        "Num 2/4/6/8 or Shift + Arrows:",
        "Tile mode: Change selected tile",
        "Pattern mode: Rotate pattern",
        "Block mode: Move block",
        "",
        "Shift + 1 - 8 = Change brush size",
        "Shift + E = Tile mode",
        "Shift + D = Pattern mode",
        "Shift + C = Block mode",
        "Shift + A = All layers mode",
        "Shift + S = Save pattern/block as preset",
        "",
        "Ctrl + A = Toggle foreground and hidden layer",
        "Ctrl + B/F/H/J = Toggle specific layer",
        "Ctrl + M = Show markers",
        "Ctrl + G = Show grid",
        "",
        "0 - 9, A - Z = Select block/pattern preset",
        "",
        "Shift + F8 = Test from here (the cell under the pointer)",
        "Menu key over the map = Test from here / Test without saving",
    }.join('\r');
}

// Grouped by mode, each group under a heading line that ends in ':', with a blank line between
// groups.
QString MouseHelpText() {
    return QStringList{
        "Tile mode:",
        "Left = Paint tile",
        "Right = Erase tile",
        "Middle = Copy tile",
        "Double click = Fill area (\"Bucket\")",
        "Shift + click = Auto-place window edge",
        "Ctrl + Select (Left) = Fill selected area",
        "Ctrl + Select (Right) = Erase selected area",
        "",
        "Pattern mode:",
        "Left = Paint pattern",
        "Right = Erase tile",
        "Middle = Copy single tile",
        "Double click = Fill area (\"Bucket\")",
        "Ctrl + Select = Fill selected area",
        "Shift + Select = Copy pattern from map",
        "",
        "Block mode:",
        "Left = Place block",
        "Right + Move = Scroll map",
        "Middle = Select empty block",
        "Shift + Select = Copy block from map",
        "",
        "Object mode:",
        "Left = Place object",
        "Right = Erase object",
        "Middle = Copy object",
        "",
        "Preset selection window:",
        "Left = Select preset",
        "Right = Delete preset",
        "Middle = Show/hide keys",
        "",
        "Hold right button while selecting to scroll map.",
    }.join('\r');
}

// `versionName` goes in unchanged after "Game version: ". Wrapping the date's label in QString
// makes the + a QString concatenation even when ReleaseDate is a plain character string. The
// adjacent literals at the end form a single entry, so they stay one line of the joined text.
QString AboutText(const QString& versionName) {
    return QStringList{
        "Quorbel Level Editor",
        "",
        "Alpha 0.5",
        QString("Date: ") + ReleaseDate,
        "",
        "Game version: " + versionName,
        "",
        "Made for the people who build levels for Quorbel. Thanks to everyone who mapped the "
        "game's level records, tile graphics and save games, and to the testers of the early "
        "versions.",
    }.join('\r');
}
}  // namespace MainTexts
