/*
 * Holds the main menu as two read-only tables, built on first use and keyed by the menu's object
 * name, along with helpers that work on '&' mnemonic markers. FindMenuEntry looks up an item by
 * its object name. PlainCaption turns a caption into the text the editor's messages use.
 * MnemonicOf reads the letter after a single '&'. WithMnemonic puts an item's mnemonic letter into
 * a caption that the window changes at run time. The helpers share nothing but the tables, which
 * no call changes.
 */
#include "menu_table.h"

const std::vector<TMenuTitle>& MenuTitles() {
    // A function-local static is built on the first call and lives until the program ends, so the
    // returned reference stays valid for good; the entries follow menu-bar order.
    static const std::vector<TMenuTitle> titles = {
        {"File1", "&File"},   {"Edit1", "&Edit"},       {"View1", "&View"}, {"Map1", "&Map"},
        {"Tileset1", "&Tileset"}, {"Test1", "Te&st"}, {"Help1", "&Help"},
    };
    return titles;
}

const std::vector<TMenuEntry>& MenuEntries() {
    // Entries are grouped by Menu in the order each menu shows them; a Name of "-" marks a
    // separator, whose other fields are empty. Several shortcuts share one string, split by "; "
    // as in the zoom-in entry.
    static const std::vector<TMenuEntry> entries = {
        {"File1", "Newmap1", "&New map", "Ctrl+N", "Starts a new level in the chosen slot of the game's archive."},
        {"File1", "Openmap1", "&Open map", "Ctrl+O", "Opens a level of the game's archive."},
        {"File1", "Reopenmap1", "&Reopen map", "Ctrl+R", "Reads the open level again from the archive."},
        {"File1", "-", "", "", ""},
        {"File1", "Importmap1", "&Import map", "Ctrl+I",
         "Opens a level file (.qbl) or a Tiled map (.tmx, .tmj or .json)."},
        {"File1", "Savemap1", "&Save map", "Ctrl+S", "Saves the level into its slot of the archive."},
        {"File1", "Savemapas1", "Save map &as...", "", "Saves the level into another slot of the archive."},
        {"File1", "Exportmap1", "&Export map", "Ctrl+E", "Writes the level as a level file (.qbl)."},
        {"File1", "ExportTiledmap1", "Export as &Tiled map...", "",
         "Writes the level as a Tiled map (.tmx, or .tmj for Tiled's JSON format) with its tile sheet "
         "beside it."},
        {"File1", "-", "", "", ""},
        {"File1", "Savemapimage1", "Save &map image", "",
         "Writes a picture of the whole level (PNG or BMP) at a chosen scale."},
        {"File1", "-", "", "", ""},
        {"File1", "RecentMaps1", "Re&cent maps", "", "The levels and files opened last."},
        {"File1", "Choosegamefolder1", "Choose &game folder...", "", "Chooses the folder of the game to edit."},
        {"File1", "-", "", "", ""},
        {"File1", "Exit1", "E&xit", "", "Ends the editor at once, without saving the settings."},

        {"Edit1", "Undo1", "&Undo", "Ctrl+Z", "Undoes the last edit."},
        {"Edit1", "Redo1", "&Redo", "Ctrl+Y", "Redoes the last undone edit."},
        {"Edit1", "-", "", "", ""},
        {"Edit1", "Copy1", "&Copy", "Ctrl+C", "Copies the block brush to the clipboard."},
        {"Edit1", "Paste1", "&Paste", "Ctrl+V", "Makes the clipboard's block the brush."},
        {"Edit1", "-", "", "", ""},
        {"Edit1", "Undowholestrokes1", "Undo &whole strokes", "", "One undo step per mouse stroke."},
        {"Edit1", "Undocoversitems1", "Undo covers &items", "",
         "Undo and redo cover objects, doors, switches, locks and level values too."},

        {"View1", "Viewscale1", "", "", "Shows the map's scale."},
        {"View1", "-", "", "", ""},
        {"View1", "Zoomin1", "Zoom &in", "Ctrl+=; Ctrl++", "Shows the map larger."},
        {"View1", "Zoomout1", "Zoom &out", "Ctrl+-", "Shows the map smaller."},
        {"View1", "Normalsize1", "&Normal size", "Ctrl+0", "Shows the map at 200 %."},
        {"View1", "-", "", "", ""},
        {"View1", "Minimapshowstiles1", "&Minimap shows the tiles", "", "Draws the minimap from the tiles' colours."},
        {"View1", "-", "", "", ""},
        {"View1", "Levelcheck1", "Level &check", "", "Shows the level check's findings beside the map."},

        {"Map1", "Levelproperties1", "&Level properties...", "F4", "Opens the level's properties."},
        {"Map1", "Tileproperties1", "&Tile properties...", "F7", "Opens the tileset's tile properties."},
        {"Map1", "-", "", "", ""},
        {"Map1", "Setmapsize1", "Set map &size", "F5", "Changes the level's width and height."},
        {"Map1", "Shiftmap1", "S&hift map", "F6", "Moves the whole level by some tiles."},

        {"Tileset1", "Selecttileset1", "&Select tileset...", "", "Chooses the level's tileset."},
        {"Tileset1", "Selectnext1", "Select &next", "Ctrl+T", "Takes the next tileset."},
        {"Tileset1", "Loadcustomimage1", "&Load custom image", "", "Shows the tiles from a picture of your own."},
        {"Tileset1", "-", "", "", ""},
        {"Tileset1", "Usepredefinedtiles1", "&Use predefined tiles", "Ctrl+U", "Picks tiles from the tileset's predefined ones."},

        {"Test1", "LaunchGame1", "&Launch game", "F8", "Starts the game at the level under DOSBox."},
        {"Test1", "TestFromHere1", "Test &from here", "Shift+F8",
         "Starts a copy of the game with the level as it stands, the player at the pointed cell."},
        {"Test1", "TestWithoutSaving1", "Test &without saving", "",
         "Starts a copy of the game with the level as it stands."},
        {"Test1", "-", "", "", ""},
        {"Test1", "Easy1", "&Easy", "", "The difficulty the game starts with."},
        {"Test1", "Moderate1", "&Moderate", "", "The difficulty the game starts with."},
        {"Test1", "Hard1", "&Hard", "", "The difficulty the game starts with."},

        {"Help1", "KeyShortcuts1", "&Key Shortcuts", "", "Lists the keys."},
        {"Help1", "Mouseactions1", "&Mouse actions", "", "Lists what the mouse buttons do."},
        {"Help1", "-", "", "", ""},
        {"Help1", "About1", "&About...", "", "Shows the editor's version and the game's."},
    };
    return entries;
}

const TMenuEntry* FindMenuEntry(const QString& name) {
    // A linear scan that returns the first entry whose Name matches; the pointer points into the
    // static vector, so it stays valid.
    for (const TMenuEntry& e : MenuEntries())
        if (name == QLatin1String(e.Name)) return &e;
    return nullptr;
}

QString PlainCaption(const QString& caption) {
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        // A '&' that has a character after it is dropped and that character is copied as is, so
        // "&&" yields one '&' and "Save map &as..." yields "Save map as..."; a lone '&' at the end
        // is kept.
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        out += caption[i];
    }
    return out;
}

QChar MnemonicOf(const QString& caption) {
    // The loop stops one character early because a marker needs a letter after it; for example,
    // "Te&st" finds '&' at index 2 and returns 'S'.
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] != '&') return caption[i + 1].toUpper();
        // "&&" is a literal ampersand, so the second '&' is skipped and not taken as a marker.
        ++i;
    }
    // A null QChar when the caption has no marker.
    return QChar();
}

// For example, text "Undo painting" with name "Undo1" (caption "&Undo") gives mnemonic 'U' and
// returns "&Undo painting". An unknown name or a caption with no mnemonic returns the text with
// its ampersands only escaped.
QString WithMnemonic(const QString& text, const QString& name) {
    const TMenuEntry* e = FindMenuEntry(name);
    const QChar m = e ? MnemonicOf(e->Caption) : QChar();
    QString out = text;
    // Every existing '&' is doubled first, so ampersands in the text show as characters and only
    // the one inserted below acts as a marker.
    out.replace('&', "&&");
    if (m.isNull()) return out;
    // The search runs on the escaped text, so the index fits the string that gets the '&'; it
    // ignores case, so 'U' also matches "undo".
    const int at = out.indexOf(m, 0, Qt::CaseInsensitive);
    if (at >= 0) out.insert(at, '&');
    return out;
}
