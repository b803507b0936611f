#pragma once
// The Switches page: the level's switches, the selected switch's kind and two properties, Add
// new and Remove last. A switch that transforms tiles shows the transformation block panel.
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

class TSwitchesPage : public QWidget {
public:
    TSwitchesPage(TPageHost& host, TMap& map);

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
    // The transformation block panel, which moves between this page and the Locks page.
    TTransBlockPanel* TransBlocks = nullptr;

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

private:
    TPageHost& Host;
    TMap& Map;
    TShownEntry Shown;
    bool PanelHere() const;
    int Count() const;
};
