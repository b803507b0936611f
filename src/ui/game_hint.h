#pragma once
// What the empty map area shows when no game was found: the folder that was searched, the
// settings file that names it, and two ways on: choosing the game's folder and making the demo
// game. It lies over the map area as the window is sized.
#include <QFrame>
#include <functional>

class QLabel;
class QPushButton;

class TGameHint : public QFrame {
public:
    explicit TGameHint(QWidget* area);
    // Shows the hint for `folder` (searched) and `settingsFile`.
    void ShowFor(const QString& folder, const QString& settingsFile);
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
