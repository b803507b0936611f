#pragma once
// The fields of the record a side page shows, one row each. A row binds a named control (a spin
// edit shows a number, a drop-down list the entry of a value, a label a text) to a field of the
// level block: its getter and its setter, which is a level model operation, its stored width,
// the refresh flag its change sets (the flag of the list that shows it, ListFlag of _map.h) and
// whether the map view draws it. A page fills its controls and stores its edits by looping over
// its rows; adding a field to a page is adding one row. TShownEntry (shown_entry.h) ties the
// rows to the record that the page's list shows.
#include "_map.h"
#include <QString>
#include <deque>
#include <functional>

class QComboBox;
class QLabel;
class TSpinEdit;

// What storing rows did to the level.
struct TStored {
    bool Changed = false;      // a field changed
    bool MapFollows = false;   // a changed field is drawn on the map: the map view follows
    uint8_t Refresh = 0;       // the flags of the lists that show a changed field
    TStored& operator|=(const TStored& o) {
        Changed = Changed || o.Changed;
        MapFollows = MapFollows || o.MapFollows;
        Refresh = uint8_t(Refresh | o.Refresh);
        return *this;
    }
};

struct TFieldRow {
    // The control: one of the three.
    TSpinEdit* Spin = nullptr;
    QComboBox* Choice = nullptr;
    QLabel* Label = nullptr;
    // The rows stored together when one of them changes.
    int Group = 0;
    // The field of record n as the level holds it, and its setter (a level model operation);
    // a label has neither.
    std::function<uint32_t(int)> Get;
    std::function<TEdit(int, uint32_t)> Set;
    int Bits = 16;              // the stored width: a value is stored cut to it
    int Scale = 1;              // the control shows stored / Scale and stores shown x Scale
    uint8_t Refresh = 0;        // the flag a change sets: the page's lists follow
    bool MapFollows = false;    // the map view draws the field
    std::function<bool(int)> FollowsIf;   // ... only while this holds for the record
    // Drop-down lists: each entry carries its value as item data (else the entry's position is
    // the value), and the value stored while no entry is chosen (-1: the field keeps its value).
    bool ByData = false;
    int64_t NoneValue = -1;
    // Labels: the text for record n, and the text while no record is shown.
    std::function<QString(int)> Text;
    QString NoneText;

    TFieldRow& InGroup(int group) {
        Group = group;
        return *this;
    }
    TFieldRow& Follows() {
        MapFollows = true;
        return *this;
    }
    TFieldRow& FollowsWhen(std::function<bool(int)> condition) {
        MapFollows = true;
        FollowsIf = std::move(condition);
        return *this;
    }
    TFieldRow& Scaled(int scale) {
        Scale = scale;
        return *this;
    }
    TFieldRow& ChoiceByData() {
        ByData = true;
        return *this;
    }
    TFieldRow& WhenNoneChosen(uint32_t value) {
        NoneValue = value;
        return *this;
    }
};

class TFieldRows {
public:
    static constexpr int AllGroups = -1;

    // A spin edit or a drop-down list bound to field `field` of the records of `map`, with the
    // field's width and refresh flag.
    template <class TField>
    TFieldRow& Add(TSpinEdit* spin, TMap& map, TField field) {
        TFieldRow& row = AddField(map, field);
        row.Spin = spin;
        return row;
    }
    template <class TField>
    TFieldRow& Add(QComboBox* choice, TMap& map, TField field) {
        TFieldRow& row = AddField(map, field);
        row.Choice = choice;
        return row;
    }
    // A label showing `text` of the record, `none` while no record is shown.
    TFieldRow& AddLabel(QLabel* label, std::function<QString(int)> text, const QString& none = QString());

    // Fills every control from record n (-1: no record: spin edits 0, no entry chosen, labels
    // their text for none), under `updating`, so that the controls' change handlers store
    // nothing back. A spin edit that the user is typing in (it has the focus, shows record n
    // already, and what it shows is what the record holds) is left as it is: a list rebuilt
    // after an edit never takes back the digits being typed.
    void Fill(int n, bool& updating) const;
    // Fills one row's control.
    void Fill(const TFieldRow& row, int n, bool& updating) const;
    // Stores the rows of `group` (AllGroups: every row) from their controls into record n, each
    // through its setter: a spin edit's text as a number (0 when it is not one), a drop-down
    // list's chosen entry. What they change is one undo step; a spin edit's value that the user
    // is still typing joins the step of its first digits (TSpinEdit::Continues).
    TStored Store(int n, int group) const;
    TStored Store(int n, const TFieldRow& row) const;

    const std::deque<TFieldRow>& Rows() const { return List; }

private:
    // Rows keep their place: a page holds references to the rows it treats apart.
    std::deque<TFieldRow> List;
    // The record the controls were last filled from (-2: never).
    mutable int FilledFrom = -2;
    // The level that the setters edit (none while the rows are labels only).
    TMap* Level = nullptr;
    void FillRow(const TFieldRow& row, int n, bool sameRecord, bool& updating) const;

    template <class TField>
    TFieldRow& AddField(TMap& map, TField field) {
        TFieldRow& row = List.emplace_back();
        row.Get = [&map, field](int n) { return map.Field(n, field); };
        row.Set = [&map, field](int n, uint32_t v) { return map.SetField(n, field, v); };
        Level = &map;
        row.Bits = FieldBits(field);
        row.Refresh = ListFlag(field);
        return row;
    }
};
