#pragma once
// Key codes as the editor's key table means them (the keys of a US keyboard), and whose a key
// is: the focused field's or the window's.
#include <QKeyEvent>
#include <vector>

class QAction;
class QWidget;

// The key that was pressed, with Shift's symbols taken back to their keys: Shift+3 arrives as
// '#' and counts as the 3 key, Shift+; as ':' and counts as the ; key. Keypad keys stay as they
// are (they carry the keypad modifier).
int PhysicalKey(const QKeyEvent& e);
// The character of the preset key table that `key` (a physical key) stands for, or 0:
// digits, letters, and ';' ',' '.' '/' read as ':' '<' '>' '?'.
char PresetKeyCharacter(int key);
// Whether the focused `target` (a number or text field, or a spin edit's field) keeps the key as
// typing: the characters it accepts, on any keyboard layout, and its select-all key. Tab is never
// a field's, nor is a key with Ctrl, Alt or Meta.
bool FieldTakesKey(QWidget* target, const QKeyEvent& e);
// Whether the key is the shortcut of one of the enabled `items`.
bool IsMenuShortcut(const std::vector<QAction*>& items, const QKeyEvent& e);
