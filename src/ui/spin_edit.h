#pragma once
// The spin edit of the side pages and the property windows. While a number is typed its text may
// hold any whole number, also one beyond the limits: the change handler reads the text as it
// stands (a text that is not a number counts as 0) and stores it cut to its field's width.
// Leaving the field, or Enter, brings the text within the limits (a text that is not a number
// becomes 0, or the limit nearest to 0), which is a change of its own.
#include <QSpinBox>
#include <functional>

class TSpinEdit : public QSpinBox {
public:
    TSpinEdit(QWidget* parent, int minimum, int maximum);

    // The number the text shows; 0 when it is not a whole number.
    int Number() const;
    // Runs after every change of the text, typed or set.
    std::function<void()> OnChange;
    // While OnChange runs: whether the change goes on with a value being entered, that is, an
    // earlier change of the field (typed, or stepped with the arrows) came before it with no
    // commit (Enter, leaving the field) between. The first change after a commit does not.
    bool Continues() const { return Changes > 1; }

    // Brings the text within the limits (a text that is not a number becomes 0, or the limit
    // nearest to it).
    void Settle();
    // Whether typing `typed` here now (over the selection, at the cursor) gives a text that the
    // field may hold.
    bool Takes(const QString& typed) const;

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString LastText;   // the text that OnChange last ran for
    int Changes = 0;    // changes of the text since the last commit
    void TextChanged();
};
