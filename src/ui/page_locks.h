#pragma once
// The Locks page: the level's locks, the shown lock's colour and target transformation block
// (its field rows), Add new and Remove last, with the transformation block panel below. On the
// map a left click puts the shown lock on the cell; the middle button shows the switch and the
// lock on the cell.
#include "map_page.h"
#include "shown_entry.h"
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class TMap;
class TPageHost;
class TTransBlockPanel;

class TLocksPage : public QWidget, public TMapPage {
public:
    // Its place among the pages and its tab's caption.
    static constexpr TPage Kind = TPage::Locks;
    static constexpr const char* Caption = "Locks";
    TLocksPage(TPageHost& host, TMap& map, TTransBlockPanel& panel);

    QListWidget* lstLockList = nullptr;
    QLabel* lbLockNumber = nullptr;
    QLabel* lbLockPosition = nullptr;
    QLabel* lbLockType = nullptr;
    QComboBox* cbxLockType = nullptr;
    QLabel* lbLockTransblock = nullptr;
    QComboBox* cbxLockTransblock = nullptr;
    QPushButton* btnLockAdd = nullptr;
    QPushButton* btnLockRemove = nullptr;
    QFrame* Bevel1 = nullptr;

    static QString EntryText(const TMap& map, int index);
    // The items of the target box: the entries of the block list. None is chosen afterwards.
    void SetTransBlockChoices(const QStringList& texts);
    void FillList();
    // The lock shown, which the list has selected and the edits act on; -1 for none.
    int SelectedLock() const;
    // Shows lock `index` (none when there is no such lock) and selects its entry.
    void ShowLock(int index);

    void lstLockListClick();
    void lstLockListDblClick();
    void cbxLockTypeChange();
    void cbxLockTransblockChange();
    void btnLockAddClick();
    void btnLockRemoveClick();

    // ---- TMapPage
    TMapModes Modes(const TShiftState&) const override { return TMapModes().Set(TileMarker); }
    bool MapLeftDown(const TMapPress& p) override;
    void MapMiddleDown(const TMapPress& p) override;
    TOverlayMark CellMark() const override { return {SelectedLock() >= 0, QColor(0, 160, 64)}; }
    // The transformation block panel comes onto this page, below the line (Entering); the lock
    // shown shows its target again (Entered: the Switches page rebuilds the target box).
    void Entering() override;
    void Entered() override { ShowLock(SelectedLock()); }
    void RefreshLists() override;
    void ShowEntry(int index) override { ShowLock(index); }

private:
    TPageHost& Host;
    TMap& Map;
    TShownEntry Shown;
    // The transformation block panel (the window's), shown on this page and moved to the
    // Switches page while that page is active.
    TTransBlockPanel& Panel;
    // Where the panel lies on this page: below the line.
    static constexpr QPoint PanelPlace{0, 214};
    enum { ColorGroup, TargetGroup };
};
