#pragma once
// The main menu as one table: its menus in menu-bar order, and the items of each in the order
// they are shown, with their captions, keyboard mnemonics and shortcuts. The window builds its
// menus from it, and the manual page lists the menus from it, so the two always agree.
//
// A caption carries its mnemonic as '&' before the letter ("&File": Alt+F opens the menu;
// "&New map": N picks the item while the menu is open). No Alt+letter of the menu bar is a key of
// the window's own key table, so the menus never take a key that edits the level.
#include <QString>
#include <vector>

struct TMenuTitle {
    const char* Name;      // the menu's object name ("File1")
    const char* Caption;   // "&File"
};

struct TMenuEntry {
    const char* Menu;        // the object name of the menu it is in
    const char* Name;        // the item's object name; "-" for a separator
    const char* Caption;     // with its mnemonic; empty for an item whose caption the window sets
    const char* Shortcuts;   // "Ctrl+N", several separated by "; ", or empty
    const char* Help;        // what it does, for the manual page
};

const std::vector<TMenuTitle>& MenuTitles();
const std::vector<TMenuEntry>& MenuEntries();
// The entry of an item or submenu, or nullptr.
const TMenuEntry* FindMenuEntry(const QString& name);

// A caption as the editor's texts name it: without its '&'.
QString PlainCaption(const QString& caption);
// `text` (a caption that changes, such as "Undo painting") with the mnemonic of item `name`
// put on the first occurrence of its letter; `text` unchanged when the letter is not in it.
QString WithMnemonic(const QString& text, const QString& name);
// The mnemonic letter of a caption, upper case, or 0.
QChar MnemonicOf(const QString& caption);
