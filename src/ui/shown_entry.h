#pragma once
// The record a side page shows, tied to the page's list box, with the field rows that show it.
#include "field_rows.h"
#include <QListWidget>
#include <QSignalBlocker>
#include <functional>

// The entry that a page shows is the entry that its list box has current, and the one that the
// page's edits and the map clicks act on. Whatever makes a row current (a click, the arrow keys,
// Home and End, Page Up and Down, typing an entry's first letters) shows that row; a page that
// shows an entry itself (after a rebuild, a copy, a click on the map) makes it the current row.
// The page's field rows are filled from the entry shown and store into it: they take no record
// number from anywhere else, so the record shown is always the record edited.
class TShownEntry {
public:
    // The fields of the shown record.
    TFieldRows Fields;

    // `show` is the page's show operation; it calls Showing first.
    void Bind(QListWidget* list, QObject* context, std::function<void(int)> show) {
        List = list;
        QObject::connect(list, &QListWidget::currentRowChanged, context, [this, show](int row) {
            if (row != Shown) show(row);
        });
    }
    // Entry n (none when the list has no such entry) is shown from now on and is the list's
    // current row.
    void Showing(int n) {
        Shown = n >= 0 && n < List->count() ? n : -1;
        if ((List->currentItem() ? List->currentRow() : -1) == Shown) return;
        const QSignalBlocker quiet(List);   // the caller shows it
        List->setCurrentRow(Shown);
    }
    // The entry shown, -1 for none.
    int Index() const { return Shown; }

    // Fills the field rows from the shown record (their state for none when nothing is shown).
    void FillFields(bool& updating) const { Fields.Fill(Shown, updating); }
    void FillField(const TFieldRow& row, bool& updating) const { Fields.Fill(row, Shown, updating); }
    // Stores the rows of `group` (TFieldRows::AllGroups: every row), or one row, into the shown
    // record; nothing while none is shown.
    TStored StoreFields(int group) const { return Shown < 0 ? TStored{} : Fields.Store(Shown, group); }
    TStored StoreField(const TFieldRow& row) const { return Shown < 0 ? TStored{} : Fields.Store(Shown, row); }

private:
    QListWidget* List = nullptr;
    int Shown = -1;
};
