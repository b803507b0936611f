#pragma once
// What the empty map area shows when no game was found: the folder that was searched, the
// settings file that names it, and two ways on: choosing the game's folder and making the demo
// game. It lies over the map area as the window is sized.
#include <QFrame>
#include <functional>

class QKeyEvent;
class QLabel;
class QPushButton;

class TGameHint : public QFrame {
public:
    explicit TGameHint(QWidget* area);
    // Shows the hint for `folder` (searched) and `settingsFile`.
    void ShowFor(const QString& folder, const QString& settingsFile);
    // The keyboard while the hint is shown (the window's Tab switches pages, so the hint keeps its
    // own): Tab, Shift+Tab, Left and Right move the focus between the two buttons (into the hint
    // when it is elsewhere), Return, Enter and Space press the focused one. True when `e` was used.
    bool TakeKey(QWidget* focused, const QKeyEvent& e);
    std::function<void()> OnChooseFolder;
    std::function<void()> OnCreateDemo;
    QLabel* Text = nullptr;
    QPushButton* ChooseFolder = nullptr;
    QPushButton* CreateDemo = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Place();
    QWidget* Area;
};
