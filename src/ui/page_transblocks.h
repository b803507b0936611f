#pragma once
// The transformation block panel pnTansblock: the list of the level's transformation blocks and
// a picture of the shown block's tiles. The window makes it; it lies on the Locks page and, while
// the Switches page is active, on that page (for a switch that transforms tiles): each of the
// two pages docks it at its own place when it becomes active.
#include "shown_entry.h"
#include <QFrame>
#include <QStringList>
#include <functional>

class QLabel;
class QListWidget;
class TImageWidget;
class TMap;
class TPageHost;
class TTileset;

class TTransBlockPanel : public QFrame {
public:
    TTransBlockPanel(QWidget* parent, TPageHost& host, TMap& map, const TTileset& tileset);

    QListWidget* lstTransblockList = nullptr;
    QLabel* lbTransblockNumber = nullptr;
    TImageWidget* imgTransblock = nullptr;

    // Runs after the block list was filled anew, with its entries (the Locks page's target box
    // lists the same).
    std::function<void(const QStringList&)> OnListFilled;

    // Puts the panel onto `page` at `place` and shows it there.
    void DockOn(QWidget* page, QPoint place);
    // "B i  [Width x Height] (X , Y)" for every block of the level.
    QStringList EntryTexts() const;
    // The block list anew, selecting the entry selected before (0 when none) and showing it.
    void FillList();
    // Selects entry n (none when there is no such entry) and shows the selection.
    void SelectBlock(int n);
    // The block shown, which the list has selected; -1 for none.
    int SelectedBlock() const;
    // Shows block n (none when there is no such block) and selects its entry.
    void ShowTransBlock(int n);

    void lstTransblockListClick();
    void lstTransblockListDblClick();

private:
    TPageHost& Host;
    TMap& Map;
    const TTileset& Tileset;
    TShownEntry Shown;
    int BlockCount() const;
};
