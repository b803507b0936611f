#pragma once
// The transformation block panel: the list of the level's transformation blocks and a picture
// of the selected block's tiles. It is shown on the Locks page and, for a switch that transforms
// tiles, on the Switches page.
#include <QFrame>
#include "shown_entry.h"
#include <QStringList>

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
