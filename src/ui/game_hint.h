#pragma once
// What the empty map area shows when no game was found: the folder that was searched, the
// settings file that names it, and the ways on: choosing the game's folder and making the demo
// game, and, when the folder itself is missing (an unplugged drive, an unmounted share), trying
// it again. It lies over the map area as the window is sized.
#include <QFrame>
#include <functional>
#include <vector>

class QKeyEvent;
class QLabel;
class QPushButton;

class TGameHint : public QFrame {
public:
    explicit TGameHint(QWidget* area);
    // Shows the hint for `folder` (searched) and `settingsFile`; `missing`: the folder itself
    // does not exist, and "Try again" is offered first.
    void ShowFor(const QString& folder, const QString& settingsFile, bool missing = false);
    // The keyboard while the hint is shown (the window's Tab switches pages, so the hint keeps its
    // own): Tab, Right and Left, Shift+Tab move the focus to the next or the previous button
    // (into the hint when it is elsewhere), Return, Enter and Space press the focused one. True
    // when `e` was used.
    bool TakeKey(QWidget* focused, const QKeyEvent& e);
    std::function<void()> OnTryAgain;
    std::function<void()> OnChooseFolder;
    std::function<void()> OnCreateDemo;
    QLabel* Text = nullptr;
    QPushButton* TryAgain = nullptr;
    QPushButton* ChooseFolder = nullptr;
    QPushButton* CreateDemo = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Place();
    // The buttons shown, in their order.
    std::vector<QPushButton*> Shown() const;
    QWidget* Area;
};
