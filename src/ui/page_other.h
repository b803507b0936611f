#pragma once
// The Other page: the capsule count, the level's four scrolling borders and where the player
// appears on the world map after the level. The window puts the five item buttons on it.
#include <QWidget>
#include <array>

class QLabel;
class TMap;
class TPageHost;
class TSpinEdit;

class TOtherPage : public QWidget {
public:
    TOtherPage(TPageHost& host, TMap& map);

    QLabel* lbCapsuleCount = nullptr;
    TSpinEdit* seCapsuleCount = nullptr;
    std::array<QLabel*, 4> lbBorder{};          // Left, Right, Top, Bottom
    std::array<TSpinEdit*, 4> seBorder{};
    QLabel* lbMapFinishPos = nullptr;
    QLabel* lbMapFinishPixelX = nullptr;
    TSpinEdit* seMapFinishPixelX = nullptr;
    QLabel* lbMapFinishPixelY = nullptr;
    TSpinEdit* seMapFinishPixelY = nullptr;

    // The page's values from the level; the border limits follow the level's size.
    void Fill();

    void seCapsuleCountChange();
    void seBorderChange();

private:
    TPageHost& Host;
    TMap& Map;
};
