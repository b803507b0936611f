#pragma once
// The Objects page: the 150 object slots of the level, the selected slot's type, position,
// behaviour and five properties, Clear and Copy.
#include "shown_entry.h"
#include <QWidget>
#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class TMap;
class TPageHost;
class TSpinEdit;

class TObjectsPage : public QWidget {
public:
    TObjectsPage(TPageHost& host, TMap& map);

    QListWidget* lstObjectList = nullptr;
    QLabel* lbObjectNumber = nullptr;
    QComboBox* cbxObjectType = nullptr;
    QLabel* lbObjectPosX = nullptr;
    QLabel* lbObjectPosY = nullptr;
    QPushButton* btnObjectClear = nullptr;
    QPushButton* btnObjectCopy = nullptr;
    QCheckBox* cbObjectAlignToFloor = nullptr;
    TSpinEdit* seObjectAlignToFloor = nullptr;
    QLabel* lbObjectBehavior = nullptr;
    QComboBox* cbxObjectBehavior = nullptr;
    std::array<QFrame*, 5> pnObjectVar{};
    std::array<QLabel*, 5> lbObjectVar{};
    std::array<TSpinEdit*, 5> seObjectVar{};

    // The type choices: "0 - START", then every named sprite table entry t as "t - Name". Each
    // choice carries its own type number, so that a gap in the named entries never shifts the
    // types that are shown, stored and placed.
    void FillTypeChoices();
    // The type number of the chosen entry, -1 when none is chosen.
    int ChosenType() const;
    // The 150 entries, selecting the entry selected before (0 when none) and showing it.
    void FillList();
    QString ObjectEntryText(int slot, uint16_t type) const;
    // The slot shown, which the list has selected and the edits act on; -1 for none.
    int SelectedSlot() const;
    // Shows slot `slot` and selects its entry.
    void ShowObject(int slot);
    // Copies slot `source` into the first free slot with its position at (x, y), lists the copy
    // and selects and shows it; returns the copy's slot, -1 when no slot is free.
    int CopyObject(int source, uint16_t x, uint16_t y);
    // Frees slot `slot` and lists it free; shows it again when it is the selected one.
    void FreeObject(int slot);

    void lstObjectListClick();
    void lstObjectListDblClick();
    void cbxObjectTypeChange();
    void cbxObjectBehaviorChange();
    void ObjectPropertyChange();
    void btnObjectClearClick();
    void btnObjectCopyClick();

private:
    TPageHost& Host;
    TMap& Map;
    TShownEntry Shown;
};
