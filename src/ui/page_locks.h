#pragma once
// The Locks page: the level's locks, the selected lock's colour and target transformation
// block, Add new and Remove last, with the transformation block panel below.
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

class TLocksPage : public QWidget {
public:
    TLocksPage(TPageHost& host, TMap& map);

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
    TTransBlockPanel* TransBlocks = nullptr;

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

private:
    TPageHost& Host;
    TMap& Map;
    TShownEntry Shown;
    int Count() const;
};
