#pragma once
// The Switches page: the level's switches, the shown switch's kind and two properties (its field
// rows), Add new and Remove last. A switch that transforms tiles shows the transformation block
// panel. On the map a left click puts the shown switch on the cell; the middle button shows the
// switch and the lock on the cell.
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
class TSpinEdit;
class TTransBlockPanel;

class TSwitchesPage : public QWidget, public TMapPage {
public:
    // Its place among the pages and its tab's caption.
    static constexpr TPage Kind = TPage::Switches;
    static constexpr const char* Caption = "Switches";
    TSwitchesPage(TPageHost& host, TMap& map, TTransBlockPanel& panel);

    QListWidget* lstSwitchList = nullptr;
    QLabel* lbSwitchNumber = nullptr;
    QLabel* lbSwitchPosition = nullptr;
    QLabel* lbSwitchType = nullptr;
    QComboBox* cbxSwitchType = nullptr;
    QFrame* pnSwitchVar1 = nullptr;
    QLabel* lbSwitchVar1 = nullptr;
    TSpinEdit* seSwitchVar1 = nullptr;
    QFrame* pnSwitchVar2 = nullptr;
    QLabel* lbSwitchVar2 = nullptr;
    TSpinEdit* seSwitchVar2 = nullptr;
    QPushButton* btnSwitchAdd = nullptr;
    QPushButton* btnSwitchRemove = nullptr;

    static QString EntryText(const TMap& map, int index);
    void FillList();
    // The switch shown, which the list has selected and the edits act on; -1 for none.
    int SelectedSwitch() const;
    // Shows switch `index` (none when there is no such switch) and selects its entry.
    void ShowSwitch(int index);

    void lstSwitchListClick();
    void lstSwitchListDblClick();
    void cbxSwitchTypeChange();
    void SwitchPropertyChange();
    void btnSwitchAddClick();
    void btnSwitchRemoveClick();

    // ---- TMapPage
    TMapModes Modes(const TShiftState&) const override { return TMapModes().Set(TileMarker); }
    bool MapLeftDown(const TMapPress& p) override;
    void MapMiddleDown(const TMapPress& p) override;
    TOverlayMark CellMark() const override { return {SelectedSwitch() >= 0, QColor(255, 255, 0)}; }
    // The transformation block panel comes onto this page, below its buttons.
    void Entering() override;
    void RefreshLists() override;
    void ShowEntry(int index) override { ShowSwitch(index); }

private:
    TPageHost& Host;
    TMap& Map;
    TShownEntry Shown;
    // The transformation block panel, which the window made and which moves between this page
    // and the Locks page; this page shows or hides it only while it lies here.
    TTransBlockPanel& Panel;
    // Where the panel lies on this page: below the Add and Remove buttons.
    static constexpr QPoint PanelPlace{0, 190};
    bool PanelHere() const;
};
