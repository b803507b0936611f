/*
 * A non-modal tool window that places every widget at a fixed pixel position and shows the TMap's
 * block as four two-column tables of key and value. RefreshLevelProperties fills the sprite list
 * and all tables. Choosing a sprite refills the sprite table. Editing a value cell goes through
 * ValueListEditorStringsChange to a TMap setter, and the cell is then rewritten with what the
 * level stored. The Filling flag is set around every fill done in code, so the change signals that
 * fill raises do not write back into the level.
 */
#include "level_props_dialog.h"
#include "_map.h"
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

namespace {
// The name is read up to its first NUL or at most 16 bytes, as Latin-1, so a name filling all 16
// bytes still ends; sprite 3 named "BAT" shows "3 - BAT".
QString SpriteEntryText(const TLevelSprite& sprite, int n) {
    return QString("%1 - %2").arg(n).arg(QString::fromLatin1(sprite.Name, int(qstrnlen(sprite.Name, 16))));
}

// The number a value cell holds; 0 when it is not a whole number.
int CellNumber(const QString& text) {
    // Surrounding spaces are allowed; "12a", an empty cell or a number too big for an int all give
    // 0.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}
}  // namespace

TLevelPropertiesDialog::TLevelPropertiesDialog(TMap& map, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), Map(map) {
    setObjectName("LevelPropertiesDialog");
    setWindowTitle(Caption);
    setModal(false);
    // The fixed size matches the fixed child geometries below, which assume this exact window
    // size.
    setFixedSize(768, 430);
    move(192, 114);

    gbUsedSprites = new QGroupBox(" Sprite properties ", this);
    gbUsedSprites->setObjectName("gbUsedSprites");
    gbUsedSprites->setGeometry(8, 4, 348, 418);
    lstSpriteList = new QListWidget(gbUsedSprites);
    lstSpriteList->setObjectName("lstSpriteList");
    lstSpriteList->setGeometry(8, 20, 170, 358);
    btnClearMonster = new QPushButton("Clear monster", gbUsedSprites);
    btnClearMonster->setObjectName("btnClearMonster");
    btnClearMonster->setGeometry(8, 384, 100, 24);
    btnClearMonster->setFocusPolicy(Qt::NoFocus);
    // The table is made as a child of the dialog and then moved into the group box, so its
    // rectangle counts from the box's corner, not the dialog's.
    ValueListEditor3 = MakeEditor("ValueListEditor3", QRect(186, 20, 154, 388));
    ValueListEditor3->setParent(gbUsedSprites);

    // Each label sits at y 8 above the table at the same x, whose top is at y 26.
    auto label = [this](const char* name, const QString& caption, int x) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(name);
        l->setGeometry(x, 8, 130, 16);
        return l;
    };
    lbValues1 = label("lbValues1", "Values A", 364);
    ValueListEditor1 = MakeEditor("ValueListEditor1", QRect(364, 26, 130, 396));
    lbValues2 = label("lbValues2", "Values B", 500);
    ValueListEditor2 = MakeEditor("ValueListEditor2", QRect(500, 26, 130, 396));
    lbValues4 = label("lbValues4", "Transformation blocks", 636);
    ValueListEditor4 = MakeEditor("ValueListEditor4", QRect(636, 26, 130, 396));

    // Changing the row from code (during a refresh) does not refill the sprite table, because
    // RefreshLevelProperties does that itself after the list is filled.
    connect(lstSpriteList, &QListWidget::currentRowChanged, this, [this] {
        if (!Filling) lstSpriteListClick();
    });
    for (QTableWidget* editor : {ValueListEditor1, ValueListEditor2, ValueListEditor3, ValueListEditor4})
        connect(editor, &QTableWidget::itemChanged, this, [this, editor](QTableWidgetItem* item) {
            // Only the value column writes back; the key cells are created without the editable
            // flag.
            if (!Filling && item->column() == 1) ValueListEditorStringsChange(editor, item->row());
        });
}

QTableWidget* TLevelPropertiesDialog::MakeEditor(const char* name, QRect r) {
    // Starts with no rows; FillEditor sets the row count on every fill.
    auto* t = new QTableWidget(0, 2, this);
    t->setObjectName(name);
    t->setGeometry(r);
    t->setHorizontalHeaderLabels({"Key", "Value"});
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(18);
    t->horizontalHeader()->setStretchLastSection(true);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    t->setColumnWidth(0, 44);
    t->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing start an edit without a double click first.
    t->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed);
    return t;
}

void TLevelPropertiesDialog::FillEditor(QTableWidget* editor, int rows, int keyStep,
                                        const std::function<int(int)>& value) {
    // Every itemChanged raised until Filling is reset is ignored by the handler in the
    // constructor.
    Filling = true;
    // setRowCount keeps the items of the rows that remain, so they are reused below; when
    // shrinking it deletes the extra rows.
    editor->setRowCount(rows);
    for (int i = 0; i < rows; ++i) {
        auto* key = editor->item(i, 0);
        if (!key) {
            key = new QTableWidgetItem();
            key->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            editor->setItem(i, 0, key);
        }
        // The key is the row times keyStep: row 5 shows 10 in the word tables (step 2) and 5 in
        // the sprite table (step 1).
        key->setText(QString::number(keyStep * i));
        auto* cell = editor->item(i, 1);
        if (!cell) {
            cell = new QTableWidgetItem();
            editor->setItem(i, 1, cell);
        }
        cell->setText(QString::number(value(i)));
    }
    Filling = false;
}

void TLevelPropertiesDialog::RefreshLevelProperties() {
    // Without a level the tables keep whatever they showed last.
    if (!Map.Loaded) return;
    Filling = true;
    lstSpriteList->clear();
    for (int n = 0; n < MaxSprites; ++n) lstSpriteList->addItem(SpriteEntryText(Map.Block.Sprites[n], n));
    // Set while Filling is true, so the row change does not call lstSpriteListClick;
    // ShowSpriteProps runs right after instead.
    lstSpriteList->setCurrentRow(0);
    Filling = false;
    ShowSpriteProps();
    FillEditor(ValueListEditor1, RawValuesACount, 2, [this](int i) { return Map.Block.RawValuesA[i]; });
    FillEditor(ValueListEditor2, RawValuesBCount, 2, [this](int i) { return Map.Block.RawValuesB[i]; });
    // The size is clamped to 0 up to the capacity and then halved with the remainder dropped: 7
    // bytes give 3 rows, a negative size gives none.
    const int words = std::clamp(Map.TransBlockDataSize, 0, TransBlockCapacity) / 2;
    FillEditor(ValueListEditor4, words, 2, [this](int i) { return int(Map.TransBlockWord(i)); });
}

void TLevelPropertiesDialog::ShowSpriteProps() {
    const int n = lstSpriteList->currentRow();
    // No selection or an out-of-range row empties the sprite table.
    if (n < 0 || n >= MaxSprites) {
        FillEditor(ValueListEditor3, 0, 1, [](int) { return 0; });
        return;
    }
    FillEditor(ValueListEditor3, SpritePropCount, 1, [this, n](int i) { return Map.Block.Sprites[n].Props[i]; });
}

void TLevelPropertiesDialog::lstSpriteListClick() { ShowSpriteProps(); }

void TLevelPropertiesDialog::ShowValue(QTableWidget* editor, int row, int sprite) {
    // Changing the sprite refills the sprite table through currentRowChanged before the row is
    // chosen, so `row` refers to the new sprite's properties.
    if (editor == ValueListEditor3 && sprite >= 0 && sprite < lstSpriteList->count())
        lstSpriteList->setCurrentRow(sprite);   // its properties follow
    // Checked after any sprite change, against the rows the table has now.
    if (row < 0 || row >= editor->rowCount()) return;
    editor->setCurrentCell(row, 1);
    editor->scrollToItem(editor->item(row, 1));
}

void TLevelPropertiesDialog::ValueListEditorStringsChange(QTableWidget* editor, int row) {
    if (!Map.Loaded || row < 0) return;
    QTableWidgetItem* cell = editor->item(row, 1);
    if (!cell) return;
    // The int is cast to uint32_t before the setter sees it, so -1 arrives as 4294967295.
    const uint32_t number = uint32_t(CellNumber(cell->text()));
    // Stored through the level model, cut to the element's width; the cell then shows what the
    // level holds.
    TEdit edit;
    int stored;
    if (editor == ValueListEditor1) {
        edit = Map.SetRawValueA(row, number);
        // The stored value is read back from the block; a row beyond the array shows 0.
        stored = row < RawValuesACount ? Map.Block.RawValuesA[row] : 0;
    } else if (editor == ValueListEditor2) {
        edit = Map.SetRawValueB(row, number);
        stored = row < RawValuesBCount ? Map.Block.RawValuesB[row] : 0;
    } else if (editor == ValueListEditor3) {
        const int sprite = lstSpriteList->currentRow();
        edit = Map.SetSpriteProp(sprite, row, number);
        // The sprite entry is read only when the edit was accepted, since the current row may be
        // -1 when no sprite is selected.
        stored = edit == TEdit::Refused ? 0 : Map.Block.Sprites[sprite].Props[row];
    } else if (editor == ValueListEditor4) {
        edit = Map.SetTransBlockWord(row, number);
        stored = Map.TransBlockWord(row);
    } else {
        return;
    }
    // A refused edit leaves the cell with the text as typed.
    if (edit == TEdit::Refused) return;
    // Rewriting the text raises itemChanged again; Filling keeps that from calling this method a
    // second time.
    Filling = true;
    cell->setText(QString::number(stored));
    Filling = false;
    // The block list, the lock targets and the map's block marks follow the data, which the
    // level model indexed anew.
    if (edit == TEdit::Changed && editor == ValueListEditor4 && OnTransBlockDataChanged) OnTransBlockDataChanged();
}

void TLevelPropertiesDialog::keyPressEvent(QKeyEvent* e) {
    // Escape closes the window here; every other key gets QDialog's default handling.
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}
