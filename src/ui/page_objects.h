#pragma once
// The Objects page: the 150 object slots of the level, the shown slot's type, position,
// behaviour and five properties (its field rows), Clear and Copy; on the map, a left click places
// the shown object (with Shift a copy of it), the middle button shows the object under the mouse
// and the right button frees it.
#include "map_page.h"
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

class TObjectsPage : public QWidget, public TMapPage {
public:
    // Its place among the pages and its tab's caption.
    static constexpr TPage Kind = TPage::Objects;
    static constexpr const char* Caption = "Objects";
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
    // The first slot in use, in slot order, whose hit box holds level pixel (px, py); -1 for
    // none. The box runs from (X, Y) to (X + LastX, Y + LastY) exclusive, LastX and LastY of the
    // type's sprite entry (a type beyond the sprite table: the box of one tile).
    int ObjectAt(int px, int py) const;

    void lstObjectListClick();
    void lstObjectListDblClick();
    void cbxObjectTypeChange();
    void cbxObjectBehaviorChange();
    void ObjectPropertyChange();
    void btnObjectClearClick();
    void btnObjectCopyClick();

    // ---- TMapPage
    TMapModes Modes(const TShiftState&) const override { return TMapModes().Set(PixelPlace); }
    bool MapLeftDown(const TMapPress& p) override;
    bool MapRightDown(const TMapPress& p) override;
    void MapMiddleDown(const TMapPress& p) override;
    // The chosen type's sprite box, centred on the mouse; with "Align to floor + " its bottom on
    // the cell boundary above the mouse's cell, raised by the spin edit's pixels. Without a
    // chosen type, the box of a one-tile object.
    QRect PlacementBox(const TMapCursor& c) const override;
    TOverlayMark PlacementMark() const override;
    void RefreshLists() override;
    void RefreshAlways() override;
    void ShowEntry(int index) override { ShowObject(index); }

private:
    TPageHost& Host;
    TMap& Map;
    TShownEntry Shown;
    const TFieldRow* TypeRow = nullptr;
    const TFieldRow* BehaviorRow = nullptr;
    void Follow(const TStored& stored);
};
