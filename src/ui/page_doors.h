#pragma once
// The Doors page: the level's doors, the shown door's entrance, destination and scrolling borders
// (its field rows), the choice of what the map sets, Add new and Remove last. On the map, with
// "Set entrance" down a selection sets the shown door's entrance (and its partner's
// destination), with "Set dest." down a click sets its destination.
#include "map_page.h"
#include "shown_entry.h"
#include <QWidget>
#include <array>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class TMap;
class TPageHost;
class TSpinEdit;

class TDoorsPage : public QWidget, public TMapPage {
public:
    // Its place among the pages and its tab's caption.
    static constexpr TPage Kind = TPage::Doors;
    static constexpr const char* Caption = "Doors";
    TDoorsPage(TPageHost& host, TMap& map);

    QListWidget* lstDoorList = nullptr;
    QLabel* lbDoorNumber = nullptr;
    QLabel* lbDoorEntrance = nullptr;
    QLabel* lbDoorDestination = nullptr;
    QToolButton* sbDoorEntrance = nullptr;
    QToolButton* sbDoorDestination = nullptr;
    QCheckBox* cbDoorAutoSet = nullptr;
    QPushButton* btnDoorAdd = nullptr;
    QPushButton* btnDoorRemove = nullptr;
    std::array<QLabel*, 4> lbDoorBorder{};      // Left, Right, Top, Bottom
    std::array<TSpinEdit*, 4> seDoorBorder{};

    static QString EntryText(const TMap& map, int door);
    // The door list anew, selecting the entry selected before (0 when none) and showing it.
    void FillList();
    // The door shown, which the list has selected and the edits act on; -1 for none.
    int SelectedDoor() const;
    // Shows door `door` (none when there is no such door) and selects its entry.
    void ShowDoor(int door);

    void lstDoorListClick();
    void lstDoorListDblClick();
    void btnDoorAddClick();
    void btnDoorRemoveClick();
    void seDoorBorderChange();

    // ---- TMapPage
    TMapModes Modes(const TShiftState& s) const override;
    bool MapLeftDown(const TMapPress& p) override;
    bool MapSelectionDone(const TMapArea& a) override;
    // The destination box of a door, 20 x 38 level pixels centred on the mouse.
    QRect PlacementBox(const TMapCursor& c) const override;
    TOverlayMark PlacementMark() const override { return {true, QColor(128, 64, 192)}; }
    QColor SelectionColor(const TShiftState&) const override { return QColor(128, 64, 192); }
    int DoorOnMap() const override { return SelectedDoor(); }
    void RefreshLists() override;
    void ShowEntry(int index) override { ShowDoor(index); }

private:
    TPageHost& Host;
    TMap& Map;
    TShownEntry Shown;
};
