#include "spin_edit.h"
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>

namespace {
// An optional minus sign and up to ten digits: the texts that may stand in the field.
const QRegularExpression& NumberPattern() {
    static const QRegularExpression pattern("^-?[0-9]{0,10}$");
    return pattern;
}
}  // namespace

TSpinEdit::TSpinEdit(QWidget* parent, int minimum, int maximum) : QSpinBox(parent) {
    setRange(minimum, maximum);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    LastText = text();
    // Every change of the text: typed (also an intermediate text that QSpinBox keeps to itself)
    // and set through the value (the arrows, setValue), which QSpinBox writes into the field
    // without a signal of the field's own.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { TextChanged(); });
    connect(this, &QSpinBox::textChanged, this, [this] { TextChanged(); });
}

void TSpinEdit::TextChanged() {
    if (text() == LastText) return;
    LastText = text();
    ++Changes;
    if (OnChange) OnChange();
}

int TSpinEdit::Number() const {
    bool ok = false;
    const int n = cleanText().toInt(&ok);
    return ok ? n : 0;
}

QValidator::State TSpinEdit::validate(QString& text, int&) const {
    if (!NumberPattern().match(text).hasMatch()) return QValidator::Invalid;
    bool ok = false;
    const int n = text.toInt(&ok);
    if (ok && n >= minimum() && n <= maximum()) return QValidator::Acceptable;
    return QValidator::Intermediate;
}

void TSpinEdit::fixup(QString& text) const {
    bool ok = false;
    const int n = text.toInt(&ok);
    text = textFromValue(std::clamp(ok ? n : 0, minimum(), maximum()));
}

bool TSpinEdit::Takes(const QString& typed) const {
    QString text = lineEdit()->text();
    int at = lineEdit()->cursorPosition();
    if (lineEdit()->hasSelectedText()) {
        at = lineEdit()->selectionStart();
        text.remove(at, lineEdit()->selectedText().size());
    }
    text.insert(at, typed);
    int pos = at + int(typed.size());
    return validate(text, pos) != QValidator::Invalid;
}

void TSpinEdit::Settle() {
    bool ok = false;
    const int n = cleanText().toInt(&ok);
    // setValue puts the value's text into the field also when the value itself stays.
    // A text that is not a number counts as 0: shown as 0 (or the limit nearest to it).
    setValue(std::clamp(ok ? n : 0, minimum(), maximum()));
    TextChanged();
    // The value is committed: what is typed next begins a new value.
    Changes = 0;
}

void TSpinEdit::focusInEvent(QFocusEvent* e) {
    Changes = 0;
    QSpinBox::focusInEvent(e);
}

void TSpinEdit::focusOutEvent(QFocusEvent* e) {
    Settle();
    QSpinBox::focusOutEvent(e);
}

void TSpinEdit::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) Settle();
    QSpinBox::keyPressEvent(e);
}
