#pragma once
// The window's keys as one table: what the manual page lists, and what a test holds the key
// handler to (every key the handler uses is named here, and every key named here is used).
// Menu shortcuts are the menu table's.
#include <QKeyCombination>
#include <vector>

struct TKeyRow {
    const char* Keys;        // as the manual shows them
    const char* Condition;   // where or when they act
    const char* Effect;
    std::vector<QKeyCombination> Combinations;   // the keys the row stands for (keypad keys carry
                                                 // Qt::KeypadModifier)
    bool ByHandler = true;   // used by the key handler; false: by the window around it (F10, Menu)
};

const std::vector<TKeyRow>& KeyTable();
