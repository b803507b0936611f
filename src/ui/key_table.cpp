/*
 * Builds the window's key table once and hands out the same static vector on every call. The
 * helpers in the anonymous namespace expand a modifier set and a list of keys into QKeyCombination
 * lists, which each row stores as the keys it stands for. With pairs one modifier set with each
 * key, Join concatenates several such lists so one row can cover more than one modifier set, and
 * PresetKeys lists the unmodified preset keys.
 */
#include "key_table.h"

namespace {

// One combination per key, in the order given, all carrying `mods`: With(Qt::ShiftModifier,
// {Qt::Key_A, Qt::Key_C}) gives Shift+A, Shift+C. An empty key list gives an empty vector.
std::vector<QKeyCombination> With(Qt::KeyboardModifiers mods, std::initializer_list<Qt::Key> keys) {
    std::vector<QKeyCombination> out;
    for (Qt::Key k : keys) out.emplace_back(mods, k);
    return out;
}

// The parts are appended in the order given and nothing is merged, so a key listed in two parts
// appears twice.
std::vector<QKeyCombination> Join(std::initializer_list<std::vector<QKeyCombination>> parts) {
    std::vector<QKeyCombination> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// 10 digits, 26 letters and the four keys ; , . / make 40 combinations, all without a modifier, in
// the order 0 to 9, A to Z, then ; , . /. These are the keys PresetKeyCharacter turns into preset
// characters.
std::vector<QKeyCombination> PresetKeys() {
    std::vector<QKeyCombination> out;
    // Counting from Qt::Key_0 to Qt::Key_9 (and Qt::Key_A to Qt::Key_Z below) works because Qt
    // gives these keys consecutive codes, the ASCII ones.
    for (int k = Qt::Key_0; k <= Qt::Key_9; ++k) out.emplace_back(Qt::NoModifier, Qt::Key(k));
    for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k) out.emplace_back(Qt::NoModifier, Qt::Key(k));
    for (Qt::Key k : {Qt::Key_Semicolon, Qt::Key_Comma, Qt::Key_Period, Qt::Key_Slash})
        out.emplace_back(Qt::NoModifier, k);
    return out;
}

}  // namespace

// The function-local static is built on the first call only, and C++ makes that first construction
// happen once even with several threads; later calls skip straight to the return.
const std::vector<TKeyRow>& KeyTable() {
    using Qt::Key;
    // `auto` with a braced list deduces std::initializer_list<Qt::Key>, which With takes directly;
    // the order Left, Up, Right, Down is the order the combinations get in each row that uses it.
    const auto arrows = {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down};
    // Rows may share combinations and then differ only in Condition: F4 without a modifier has its
    // own row apart from the F1 to F4 row, and Num 2/4/6/8 has one row each for tile, pattern and
    // block mode. Only the F10 and Menu rows pass false for ByHandler; every other row keeps the
    // default true.
    static const std::vector<TKeyRow> rows = {
        {"Space (also with Alt)", "Tiles page",
         "Opens the preset window in the current mode; tile mode first switches to block mode.",
         Join({With(Qt::NoModifier, {Qt::Key_Space}), With(Qt::AltModifier, {Qt::Key_Space})})},
        {"Shift+Space", "Tiles page", "Pattern mode, then the preset window (pattern presets).",
         With(Qt::ShiftModifier, {Qt::Key_Space})},
        {"Ctrl+Space", "Tiles page", "Block mode, then the preset window (block presets).",
         With(Qt::ControlModifier, {Qt::Key_Space})},
        {"Left, Up, Right, Down (also with Ctrl or Alt)", "Tiles page", "Scroll the map by one tile.",
         Join({With(Qt::NoModifier, arrows), With(Qt::ControlModifier, arrows), With(Qt::AltModifier, arrows)})},
        {"Shift+Left, Shift+Up, Shift+Right, Shift+Down", "any page", "Act as Num 4, Num 8, Num 6 and Num 2.",
         With(Qt::ShiftModifier, arrows)},
        {"F1, F2, F3; F1 to F4 with Shift, Ctrl or Alt", "any page",
         "Make the Tiles, Objects or Doors page (F4: the Switches page) active.",
         Join({With(Qt::NoModifier, {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3}),
               With(Qt::ShiftModifier, {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4}),
               With(Qt::ControlModifier, {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4}),
               With(Qt::AltModifier, {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4})})},
        {"F4", "any page",
         "Level properties... (the menu's shortcut); in the preset window, the Switches page.",
         With(Qt::NoModifier, {Qt::Key_F4})},
        {"Shift+1 ... Shift+8", "any page", "Brush width and height both 1 ... 8.",
         With(Qt::ShiftModifier, {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6,
                                  Qt::Key_7, Qt::Key_8})},
        {"Shift+A", "any page", "Toggles \"All layers mode\".", With(Qt::ShiftModifier, {Qt::Key_A})},
        {"Shift+C", "any page", "Block mode.", With(Qt::ShiftModifier, {Qt::Key_C})},
        {"Shift+D", "any page", "Pattern mode.", With(Qt::ShiftModifier, {Qt::Key_D})},
        {"Shift+E", "any page", "Tile mode.", With(Qt::ShiftModifier, {Qt::Key_E})},
        {"Shift+S", "any page, in pattern or block mode",
         "\"Save pattern as preset\" or \"Save block as preset\".", With(Qt::ShiftModifier, {Qt::Key_S})},
        {"Ctrl+A", "any page", "Toggles transparent drawing of the foreground (\"Tran\").",
         With(Qt::ControlModifier, {Qt::Key_A})},
        {"Ctrl+B", "any page", "Toggles the background layer (\"Bgnd\").", With(Qt::ControlModifier, {Qt::Key_B})},
        {"Ctrl+F", "any page", "Toggles the foreground layer (\"Fgnd\").", With(Qt::ControlModifier, {Qt::Key_F})},
        {"Ctrl+G", "any page", "Toggles the grid (\"Grid\").", With(Qt::ControlModifier, {Qt::Key_G})},
        {"Ctrl+J", "any page", "Toggles the objects (\"Obj\").", With(Qt::ControlModifier, {Qt::Key_J})},
        {"Ctrl+M", "any page", "Toggles the marking of tiles by class (\"Tiles\").",
         With(Qt::ControlModifier, {Qt::Key_M})},
        {"0 ... 9, A ... Z, ; , . / (no modifier)", "pattern or block mode",
         "Select the preset of that key: the presets lie as the keys of a US keyboard, four rows "
         "of ten, from 1 to /.",
         PresetKeys()},
        {"Num 2, Num 4, Num 6, Num 8", "tile mode",
         "Move the selected tile (or predefined tile) down, left, right or up in its picker.",
         With(Qt::KeypadModifier, {Qt::Key_2, Qt::Key_4, Qt::Key_6, Qt::Key_8})},
        {"Num 2, Num 4, Num 6, Num 8", "pattern mode", "Roll the pattern one tile down, left, right or up.",
         With(Qt::KeypadModifier, {Qt::Key_2, Qt::Key_4, Qt::Key_6, Qt::Key_8})},
        {"Num 2, Num 4, Num 6, Num 8", "block mode", "Move the block preview one tile down, left, right or up.",
         With(Qt::KeypadModifier, {Qt::Key_2, Qt::Key_4, Qt::Key_6, Qt::Key_8})},
        {"Tab (also with Shift, Ctrl or Alt)", "any page",
         "On the Tiles page shows the Objects page and back; never moves the focus.",
         Join({With(Qt::NoModifier, {Qt::Key_Tab}), With(Qt::ShiftModifier, {Qt::Key_Tab}),
               With(Qt::ControlModifier, {Qt::Key_Tab}), With(Qt::AltModifier, {Qt::Key_Tab})})},
        {"F10", "any page", "Opens the menu bar; the arrows move through the menus, Esc closes them.",
         With(Qt::NoModifier, {Qt::Key_F10}), false},
        {"Menu", "pointer over the map",
         "Offers \"Test from here\" and \"Test without saving\" at the pointed cell.",
         With(Qt::NoModifier, {Qt::Key_Menu}), false},
    };
    // The vector is const and lives to the end of the program, so callers may keep the returned
    // reference.
    return rows;
}
