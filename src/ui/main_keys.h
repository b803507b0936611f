#pragma once
// Key codes as the editor's key table means them: the keys of a US keyboard.
#include <QKeyEvent>

// The key that was pressed, with Shift's symbols taken back to their keys: Shift+3 arrives as
// '#' and counts as the 3 key, Shift+; as ':' and counts as the ; key. Keypad keys stay as they
// are (they carry the keypad modifier).
int PhysicalKey(const QKeyEvent& e);
// The character of the preset key table that `key` (a physical key) stands for, or 0:
// digits, letters, and ';' ',' '.' '/' read as ':' '<' '>' '?'.
char PresetKeyCharacter(int key);
