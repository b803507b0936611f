#pragma once
// The Other page: the capsule count, the level's four scrolling borders and where the player
// appears on the world map after the level (its field rows), and the five item buttons. On the
// map a left click places a tile of the pressed item button's kind, the right button erases the
// foreground of the cell, and a held button goes on doing so on every cell the mouse enters.
#include "map_page.h"
#include "field_rows.h"
#include <QWidget>
#include <array>
#include <random>

class QLabel;
class QToolButton;
class TMap;
class TPageHost;
class TSpinEdit;
class TTileset;

class TOtherPage : public QWidget, public TMapPage {
public:
    // Its place among the pages and its tab's caption.
    static constexpr TPage Kind = TPage::Other;
    static constexpr const char* Caption = "Other";
    TOtherPage(TPageHost& host, TMap& map, const TTileset& tileset);

    QLabel* lbCapsuleCount = nullptr;
    TSpinEdit* seCapsuleCount = nullptr;
    std::array<QLabel*, 4> lbBorder{};          // Left, Right, Top, Bottom
    std::array<TSpinEdit*, 4> seBorder{};
    QLabel* lbMapFinishPos = nullptr;
    QLabel* lbMapFinishPixelX = nullptr;
    TSpinEdit* seMapFinishPixelX = nullptr;
    QLabel* lbMapFinishPixelY = nullptr;
    TSpinEdit* seMapFinishPixelY = nullptr;

    // The item buttons: capsule, 100, 250, 500 and 1000 points, one of them down (exclusive
    // group 10), and the index of the one that is down.
    std::array<QToolButton*, ItemKinds> ItemButtons{};
    QToolButton* PressedItemButton = nullptr;
    int32_t ItemKind = 0;

    // The page's values from the level; the border limits follow the level's size.
    void Fill();
    // Makes the item buttons (when the window is created) with their pictures; button 0 is down.
    void CreateItemButtons();
    // Picture i is the first tile of item kind i in the current tileset (an empty framed square
    // for tile 0).
    void DrawItemButtonGlyphs();
    // A random tile of item kind `kind`: from the lower of its two tiles up to, not including,
    // the higher one (the one tile when both are the same).
    uint16_t RandomItemTile(int kind);

    void seCapsuleCountChange();
    void seBorderChange();
    void sbObjectClick(int index);

    // ---- TMapPage
    TMapModes Modes(const TShiftState&) const override { return TMapModes().Set(DragPaint).Set(TileMarker); }
    bool MapLeftDown(const TMapPress& p) override;
    bool MapRightDown(const TMapPress& p) override;
    TOverlayMark CellMark() const override { return {true, QColor(255, 128, 128)}; }
    void RefreshLists() override;

private:
    TPageHost& Host;
    TMap& Map;
    const TTileset& Tileset;
    // The level-wide values: one record, the level.
    TFieldRows Fields;
    enum { CapsuleGroup, BorderGroup };
    // Seeded once, when the page is made.
    std::mt19937 Random;
};
