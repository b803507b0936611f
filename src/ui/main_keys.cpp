// The keyboard: the window's key handler (the key codes it reads: key_filter.h).
#include "main.h"
#include "key_filter.h"
#include "block_preset_dialog.h"
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

// Returns true when the key is used here. Tab switches between the Tiles and Objects pages; on any
// other page Tab is still used up and does nothing. Every other key returns false.
bool TMainWindow::CMDialogKey(int key) {
    if (key != Qt::Key_Tab) return false;
    if (ActivePage() == TPage::Tiles)
        SetActivePage(TPage::Objects);
    else if (ActivePage() == TPage::Objects)
        SetActivePage(TPage::Tiles);
    return true;   // Tab never moves the focus in the main window
}

// Returns true when the key was handled; for Space and plain arrows on the Tiles page it also sets
// key to 0. The checks run in a fixed order: Space, arrows, F1 to F4, Shift, Ctrl, preset
// characters, then directions. A Shift or Ctrl combination returns before the preset and direction
// handling.
bool TMainWindow::FormKeyDown(int& key, Qt::KeyboardModifiers modifiers) {
    // The view gets the modifiers before any branch; Shift plus an arrow sets them back to none
    // further down.
    View().SetKeys(modifiers);
    bool shift = modifiers & Qt::ShiftModifier;
    bool ctrl = modifiers & Qt::ControlModifier;
    const bool keypad = modifiers & Qt::KeypadModifier;
    TTilesPage& tiles = Tiles();
    const bool tilesPage = ActivePage() == TPage::Tiles;

    // Space: the preset window.
    if (key == Qt::Key_Space && tilesPage) {
        if (shift) tiles.SetModeButton(tiles.rbPatternMode, true);
        // Shift picks Pattern mode. Ctrl, or Tile mode, picks Block mode; since this call comes
        // second, Ctrl+Shift ends in Block mode.
        if (ctrl || tiles.Mode() == TTilesPage::TMode::Tile) tiles.SetModeButton(tiles.rbBlockMode, true);
        ShowPresetWindow();
        key = 0;
        return true;
    }

    // Arrows scroll the map on the Tiles page; with Shift they are the keypad's 4, 8, 6 and 2.
    int num = 0;
    if (keypad && (key == Qt::Key_2 || key == Qt::Key_4 || key == Qt::Key_6 || key == Qt::Key_8))
        num = key - Qt::Key_0;
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
    if (arrow && shift) {
        num = key == Qt::Key_Left ? 4 : key == Qt::Key_Up ? 8 : key == Qt::Key_Right ? 6 : 2;
        // Shift is cleared so that the Shift branch below does not take the key and return before
        // the direction is used.
        shift = ctrl = false;
        View().SetKeys(Qt::NoModifier);
    } else if (arrow && tilesPage) {
        // On other pages a plain arrow is not taken here, and it ends with the result false.
        const int step = (key == Qt::Key_Left || key == Qt::Key_Up) ? -1 : 1;
        if (key == Qt::Key_Left || key == Qt::Key_Right)
            View().ScrollBy(step, 0);
        else
            View().ScrollBy(0, step);
        key = 0;
        return true;
    }

    bool used = false;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F4) {
        // F1 to F4: the Tiles, Objects, Doors and Switches pages.
        constexpr TPage functionKeyPages[4] = {TPage::Tiles, TPage::Objects, TPage::Doors, TPage::Switches};
        // Qt's F-keys are consecutive, so F3 gives index 2, which is the Doors page. The key is
        // marked used but does not return yet.
        SetActivePage(functionKeyPages[key - Qt::Key_F1]);
        used = true;
    }

    if (shift) {
        // Keypad digits are left out because they are directions. For example, Shift+3 (which
        // arrives as the 3 key) sets a 3×3 brush.
        if (!keypad && key >= Qt::Key_1 && key <= Qt::Key_8) {
            const int size = key - Qt::Key_0;
            tiles.tbBrushWidth->setValue(size);
            tiles.tbBrushHeight->setValue(size);
            View().UpdateCursorOverlay();
            return true;
        }
        switch (key) {
        case Qt::Key_A: tiles.SetModeButton(tiles.cbAllLayers, !tiles.cbAllLayers->isChecked()); return true;
        case Qt::Key_C: tiles.SetModeButton(tiles.rbBlockMode, true); return true;
        case Qt::Key_D: tiles.SetModeButton(tiles.rbPatternMode, true); return true;
        case Qt::Key_E: tiles.SetModeButton(tiles.rbTileMode, true); return true;
        case Qt::Key_S:
            // Shift+S saves a preset only while the save button is shown.
            if (tiles.btnSavePreset->isHidden()) return used;
            tiles.btnSavePresetClick();
            return true;
        default: return used;
        }
    }

    if (ctrl) {
        QToolButton* toggle = nullptr;
        switch (key) {
        case Qt::Key_A: toggle = sbTransparentDraw; break;
        case Qt::Key_B: toggle = sbBackgroundLayer; break;
        case Qt::Key_F: toggle = sbForegroundLayer; break;
        case Qt::Key_G: toggle = sbShowGrid; break;
        case Qt::Key_J: toggle = sbShowObjects; break;
        case Qt::Key_M: toggle = sbMarkTiles; break;
        default: return used;
        }
        // One toggle is followed by one redraw of the map.
        toggle->setChecked(!toggle->isChecked());
        RenderSettingChange();
        return true;
    }

    const TTilesPage::TMode mode = tiles.Mode();
    // Alt+letter is the menu bar's, never a preset key.
    const bool alt = modifiers & Qt::AltModifier;
    // Keypad keys are left out so that keypad digits stay directions.
    if ((mode == TTilesPage::TMode::Pattern || mode == TTilesPage::TMode::Block) && !keypad && !alt) {
        if (const char c = PresetKeyCharacter(key)) {
            tiles.PresetChosen(tiles.PresetKind, TTileset::PresetIndexForKey(c));
            return true;
        }
    }

    if (num != 0) {
        switch (mode) {
        case TTilesPage::TMode::Tile:
            if (!Usepredefinedtiles1->isChecked()) {
                const int d = num == 2 ? 16 : num == 4 ? -1 : num == 6 ? 1 : -16;
                // Tiles move in a grid 16 wide on a range of 256 and wrap around. For example,
                // tile 3 going up gives (3 − 16) % 256 = −13, then + 256 and % 256 = 243. The
                // second modulo corrects C++'s negative remainder.
                tiles.SelectedTile = uint16_t(((tiles.SelectedTile + d) % 256 + 256) % 256);
            } else {
                // Predefined tiles wrap in the same way, on a grid 8 wide with 64 entries.
                const int d = num == 2 ? 8 : num == 4 ? -1 : num == 6 ? 1 : -8;
                tiles.PredefinedTileIndex = ((tiles.PredefinedTileIndex + d) % 64 + 64) % 64;
            }
            tiles.BrushChanged();
            return true;
        case TTilesPage::TMode::Pattern:
            // The argument per direction is 4 → 0, 8 → 1, 6 → 2 and 2 → 3. After rotating, the
            // pattern no longer counts as a preset, and the rotated copy is stored.
            Map.RotatePattern(num == 2 ? 3 : num == 4 ? 0 : num == 6 ? 2 : 1);
            tiles.DrawBrushPreview();
            tiles.PatternPresetIndex = -1;
            tiles.StoredPattern = Map.Pattern;
            return true;
        case TTilesPage::TMode::Block:
            // The block cursor moves one cell: 4 is left, 6 is right, 8 is up and 2 is down.
            View().MoveBlockCursor(num == 4 ? -1 : num == 6 ? 1 : 0, num == 2 ? 1 : num == 8 ? -1 : 0);
            return true;
        case TTilesPage::TMode::None: break;
        }
    }
    return used;
}
