// The key codes of the key table and what decides whose a key is: a text field's or the window's.
#include "key_filter.h"
#include "spin_edit.h"
#include <QAction>
#include <QGuiApplication>
#include <QLineEdit>
#include <QValidator>
#include <algorithm>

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

// A number or text field with the focus keeps the characters it accepts, whatever keys a layout
// types them with (on French AZERTY the digits need Shift), and its select-all key; the window's
// keys act everywhere else. Tab is the window's.
bool FieldTakesKey(QWidget* target, const QKeyEvent& e) {
    auto* lineEdit = qobject_cast<QLineEdit*>(target);
    auto* spin = dynamic_cast<TSpinEdit*>(target);
    if (!spin && lineEdit) spin = dynamic_cast<TSpinEdit*>(lineEdit->parentWidget());
    if (spin) lineEdit = spin->findChild<QLineEdit*>();
    if (!lineEdit || lineEdit->isReadOnly() || e.key() == Qt::Key_Tab || e.key() == Qt::Key_Backtab) return false;
    if (e.matches(QKeySequence::SelectAll)) return true;
    if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = e.text();
    if (text.isEmpty() || std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isPrint(); })) return false;
    if (spin) return spin->Takes(text);
    if (const QValidator* v = lineEdit->validator()) {
        QString typed = lineEdit->text();
        int at = lineEdit->hasSelectedText() ? lineEdit->selectionStart() : lineEdit->cursorPosition();
        if (lineEdit->hasSelectedText()) typed.remove(at, lineEdit->selectedText().size());
        typed.insert(at, text);
        at += int(text.size());
        return v->validate(typed, at) != QValidator::Invalid;
    }
    return true;
}

bool IsMenuShortcut(const std::vector<QAction*>& items, const QKeyEvent& e) {
    const QKeySequence pressed(e.keyCombination());
    for (QAction* item : items)
        if (item->isEnabled() && item->shortcuts().contains(pressed)) return true;
    return false;
}
