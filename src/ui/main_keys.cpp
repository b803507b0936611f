// The keyboard: the window's key handler and the key codes it reads.
#include "main.h"
#include "main_keys.h"
#include "block_preset_dialog.h"
#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

int PhysicalKey(const QKeyEvent& e) {
    const int key = e.key();
    if (e.modifiers() & Qt::KeypadModifier) return key;
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    // The keys of the digit row are the digits on every layout, with Shift or without (French
    // AZERTY gives "&", "é", ... there without Shift, and the digits with it): the X key code
    // tells which key it is.
    if (x11) {
        const quint32 code = e.nativeScanCode();
        if (code >= 10 && code <= 18) return Qt::Key_1 + int(code - 10);
        if (code == 19) return Qt::Key_0;
    }
    switch (key) {
    case Qt::Key_Exclam: return Qt::Key_1;
    case Qt::Key_At: return Qt::Key_2;
    case Qt::Key_NumberSign: return Qt::Key_3;
    case Qt::Key_Dollar: return Qt::Key_4;
    case Qt::Key_Percent: return Qt::Key_5;
    case Qt::Key_AsciiCircum: return Qt::Key_6;
    case Qt::Key_Ampersand: return Qt::Key_7;
    case Qt::Key_Asterisk: return Qt::Key_8;
    case Qt::Key_ParenLeft: return Qt::Key_9;
    case Qt::Key_ParenRight: return Qt::Key_0;
    case Qt::Key_Colon: return Qt::Key_Semicolon;
    case Qt::Key_Less: return Qt::Key_Comma;
    case Qt::Key_Greater: return Qt::Key_Period;
    case Qt::Key_Question: return Qt::Key_Slash;
    case Qt::Key_Backtab: return Qt::Key_Tab;
    default: break;
    }
    // Another layout's symbol on a shifted key of ; , . / : the X key code tells which key of a
    // US keyboard it is.
    if ((e.modifiers() & Qt::ShiftModifier) && x11) {
        const quint32 code = e.nativeScanCode();
        switch (code) {
        case 47: return Qt::Key_Semicolon;
        case 59: return Qt::Key_Comma;
        case 60: return Qt::Key_Period;
        case 61: return Qt::Key_Slash;
        default: break;
        }
    }
    return key;
}

char PresetKeyCharacter(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return char('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return char('A' + (key - Qt::Key_A));
    switch (key) {
    case Qt::Key_Semicolon: return ':';
    case Qt::Key_Comma: return '<';
    case Qt::Key_Period: return '>';
    case Qt::Key_Slash: return '?';
    default: return 0;
    }
}

void TMainWindow::SetModeButton(QAbstractButton* button, bool checked) {
    if (button->isChecked() == checked) return;
    button->setChecked(checked);
    EditingModeChange();
}

// The preset window takes the keyboard when it shows: its keys (a preset's key, Esc) reach it,
// not the main window.
void TMainWindow::ShowPresetWindow() {
    BlockPresetDialog->show();
    BlockPresetDialog->raise();
    BlockPresetDialog->activateWindow();
}

bool TMainWindow::CMDialogKey(int key) {
    if (key != Qt::Key_Tab) return false;
    if (IsMode(TilesPage))
        SetActivePage(TPage::Objects);
    else if (IsMode(ObjectsPage))
        SetActivePage(TPage::Tiles);
    return true;   // Tab never moves the focus in the main window
}

bool TMainWindow::FormKeyDown(int& key, Qt::KeyboardModifiers modifiers) {
    LastShift.Keys = modifiers;
    bool shift = modifiers & Qt::ShiftModifier;
    bool ctrl = modifiers & Qt::ControlModifier;
    const bool keypad = modifiers & Qt::KeypadModifier;

    // Space: the preset window.
    if (key == Qt::Key_Space && IsMode(TilesPage)) {
        if (shift) SetModeButton(rbPatternMode, true);
        if (ctrl || IsMode(TileMode)) SetModeButton(rbBlockMode, true);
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
        shift = ctrl = false;
        LastShift.Keys = Qt::NoModifier;
    } else if (arrow && IsMode(TilesPage)) {
        QScrollBar* bar = (key == Qt::Key_Left || key == Qt::Key_Right) ? MapScrollH : MapScrollV;
        bar->setValue(bar->value() + ((key == Qt::Key_Left || key == Qt::Key_Up) ? -1 : 1));
        key = 0;
        return true;
    }

    bool used = false;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F4) {
        // F1 to F4: the Tiles, Objects, Doors and Switches pages.
        constexpr TPage functionKeyPages[4] = {TPage::Tiles, TPage::Objects, TPage::Doors, TPage::Switches};
        SetActivePage(functionKeyPages[key - Qt::Key_F1]);
        used = true;
    }

    if (shift) {
        if (!keypad && key >= Qt::Key_1 && key <= Qt::Key_8) {
            const int size = key - Qt::Key_0;
            tbBrushWidth->setValue(size);
            tbBrushHeight->setValue(size);
            UpdateCursorOverlay();
            return true;
        }
        switch (key) {
        case Qt::Key_A:
            cbAllLayers->setChecked(!cbAllLayers->isChecked());
            EditingModeChange();
            return true;
        case Qt::Key_C: SetModeButton(rbBlockMode, true); return true;
        case Qt::Key_D: SetModeButton(rbPatternMode, true); return true;
        case Qt::Key_E: SetModeButton(rbTileMode, true); return true;
        case Qt::Key_S:
            if (btnSavePreset->isHidden()) return used;
            btnSavePresetClick();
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
        toggle->setChecked(!toggle->isChecked());
        RenderSettingChange();
        return true;
    }

    if (IsMode(TilesPage) && (rbPatternMode->isChecked() || rbBlockMode->isChecked()) && !keypad) {
        if (const char c = PresetKeyCharacter(key)) {
            const int i = TTileset::PresetIndexForKey(c);
            if (PresetKind == 0)
                PatternPresetIndex = i;
            else
                BlockPresetIndex = i;
            BrushChanged();
            return true;
        }
    }

    if (num != 0) {
        if (IsMode(TileMode) && !Usepredefinedtiles1->isChecked()) {
            const int d = num == 2 ? 16 : num == 4 ? -1 : num == 6 ? 1 : -16;
            SelectedTile = uint16_t(((SelectedTile + d) % 256 + 256) % 256);
            BrushChanged();
            return true;
        }
        if (IsMode(TileMode)) {
            const int d = num == 2 ? 8 : num == 4 ? -1 : num == 6 ? 1 : -8;
            PredefinedTileIndex = ((PredefinedTileIndex + d) % 64 + 64) % 64;
            BrushChanged();
            return true;
        }
        if (IsMode(PatternMode)) {
            Map.RotatePattern(num == 2 ? 3 : num == 4 ? 0 : num == 6 ? 2 : 1);
            DrawBrushPreview();
            PatternPresetIndex = -1;
            StoredPattern = Map.Pattern;
            return true;
        }
        if (IsMode(BlockMode)) {
            MoveBlockCursor(num == 4 ? -1 : num == 6 ? 1 : 0, num == 2 ? 1 : num == 8 ? -1 : 0);
            return true;
        }
    }
    return used;
}
