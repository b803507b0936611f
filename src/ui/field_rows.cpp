/*
 * Binds controls to level fields through rows. Fill copies each row's field of record n into its
 * control, with the caller's updating flag raised so that change handlers store nothing back.
 * Store goes the other way: it reads the controls, cuts each value to its field's width, and
 * applies it through the row's setter inside one undo step. FilledFrom, shared by both Fill
 * overloads, tells whether a fill repeats the last record, which is the only case in which a
 * focused spin edit is left alone.
 */
#include "field_rows.h"
#include "spin_edit.h"
#include <QComboBox>
#include <QLabel>

TFieldRow& TFieldRows::AddLabel(QLabel* label, std::function<QString(int)> text, const QString& none) {
    TFieldRow& row = List.emplace_back();
    row.Label = label;
    row.Text = std::move(text);
    row.NoneText = none;
    return row;
}

namespace {
// The low `bits` bits set; for example, 16 gives 0xFFFF. 32 or more is handled apart because
// shifting a 32-bit value by 32 is undefined.
uint32_t WidthMask(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }
}  // namespace

void TFieldRows::Fill(int n, bool& updating) const {
    // FilledFrom is updated before the loop, so the single-row Fill compares against this record
    // from now on.
    const bool same = n == FilledFrom;
    FilledFrom = n;
    for (const TFieldRow& row : List) FillRow(row, n, same, updating);
}

void TFieldRows::Fill(const TFieldRow& row, int n, bool& updating) const {
    FillRow(row, n, n == FilledFrom, updating);
}

void TFieldRows::FillRow(const TFieldRow& row, int n, bool sameRecord, bool& updating) const {
    // The field being typed in shows what the record holds: its text stays as typed.
    if (row.Spin && sameRecord && n >= 0 && row.Spin->hasFocus() && row.Get &&
        (uint32_t(int64_t(row.Spin->Number()) * row.Scale) & WidthMask(row.Bits)) == row.Get(n))
        return;
    // The flag is saved and restored rather than cleared, so that a fill nested inside another
    // fill leaves the outer one's flag raised.
    const bool was = updating;
    updating = true;
    if (row.Spin) {
        // The stored value is divided by Scale: stored 300 with Scale 100 shows 3.
        row.Spin->setValue(n < 0 ? 0 : int(row.Get(n) / uint32_t(row.Scale)));
    } else if (row.Choice) {
        int index = -1;
        if (n >= 0) {
            const uint32_t v = row.Get(n);
            if (row.ByData)
                index = row.Choice->findData(int(v));
            else if (v < uint32_t(row.Choice->count()))
                index = int(v);
        }
        // An index of -1 leaves no entry chosen, which happens for no record or for a value that
        // no entry has.
        row.Choice->setCurrentIndex(index);
    } else if (row.Label) {
        row.Label->setText(n < 0 ? row.NoneText : row.Text(n));
    }
    updating = was;
}

TStored TFieldRows::Store(int n, int group) const {
    if (!Level) return {};
    // The rows stored together are one undo step.
    const TItemStep step(*Level);
    TStored stored;
    for (const TFieldRow& row : List)
        if (group == AllGroups || row.Group == group) stored |= Store(n, row);
    return stored;
}

TStored TFieldRows::Store(int n, const TFieldRow& row) const {
    if (!row.Set) return {};
    int64_t value = 0;
    if (row.Spin) {
        // Scale is applied before the width is cut: shown 3 with Scale 100 stores 300.
        value = int64_t(row.Spin->Number()) * row.Scale;
    } else if (row.Choice) {
        const int index = row.Choice->currentIndex();
        if (index < 0)
            value = row.NoneValue;
        else
            value = row.ByData ? row.Choice->itemData(index).toInt() : index;
        if (value < 0) return {};   // no entry chosen: the field keeps its value
    } else {
        return {};
    }
    // A value still being typed into a spin edit joins the undo step of its first digits.
    const TTypingJoin join(*Level, row.Spin && row.Spin->Continues());
    // Only a setter that reports Changed counts; an unchanged or refused value adds nothing to the
    // result.
    if (row.Set(n, uint32_t(value) & WidthMask(row.Bits)) != TEdit::Changed) return {};
    return {true, row.MapFollows && (!row.FollowsIf || row.FollowsIf(n)), row.Refresh};
}
