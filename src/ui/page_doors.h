#pragma once
// The Doors page: the level's doors, the selected door's entrance, destination and scrolling
// borders, the choice of what a click on the map sets, Add new and Remove last.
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

class TDoorsPage : public QWidget {
public:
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
    // The map view was last drawn with the selected door's borders (the Doors page active).
    bool BordersShown = false;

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

private:
    TPageHost& Host;
    TMap& Map;
    TShownEntry Shown;
};
