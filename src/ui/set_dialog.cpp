/*
 * Builds one fixed-height dialog with four hidden panels above an OK and a Cancel button, and
 * shows one panel for each mode. FillLists has to run before a list mode is shown, because it
 * measures the names and stores the widths that ModeWidth reads. ShowMode sets the caption, widens
 * the dialog through LayOut, shows the mode's panel, focuses its first control, and then runs the
 * modal loop or ModalHook. An event filter on the dialog and on the children that exist at
 * construction turns Return, Enter and Escape into OK or Cancel from any control.
 */
#include "set_dialog.h"
#include "prompts.h"
#include "_archive.h"
#include "_types.h"
#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>

namespace {
// Indexed by mode 1 to 5. Entry 0 is never shown, because ShowMode rejects mode 0.
const char* const ModeCaptions[] = {"", "Set map size", "Shift map", "Select level",
                                    "Select Tileset", "Map size"};

// The designed client size. The height stays fixed, while ModeWidth and LayOut may widen the
// dialog.
constexpr int DesignWidth = 176;
constexpr int DesignHeight = 159;
// A list wider than this shows long names cut (their tool tips show them whole).
constexpr int MaxWidth = 960;

// A list box whose entries flow top to bottom into `columns` columns of equal width.
QListWidget* MakeColumnList(QWidget* parent, const char* name, int columns, const QRect& r) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setGeometry(r);
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setUniformItemSizes(true);
    // A cell is one text line plus 2 pixels high and gets an equal share of the width less 4. For
    // example, 168 wide with 4 columns gives cells 41 pixels wide.
    const int rowHeight = list->fontMetrics().height() + 2;
    list->setGridSize(QSize((r.width() - 4) / columns, rowHeight));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Wrapping top to bottom with no vertical scroll bar makes further entries start new columns,
    // which are reached by scrolling sideways.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return list;
}

QFrame* MakePanel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    // Each panel covers the area above the buttons, which sit at y 128. LayOut widens the panel of
    // the mode shown.
    panel->setGeometry(0, 0, 176, 124);
    panel->hide();
    return panel;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int x, int y) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// A spin edit in which a typed number above the largest value stops at the largest value:
// typing 300 into the width gives 264, never 30 with the last digit refused.
class TLimitedSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    QValidator::State validate(QString& input, int& pos) const override {
        // Only a text that the base validator refuses is looked at again. Every other text keeps
        // the base verdict.
        const QValidator::State state = QSpinBox::validate(input, pos);
        if (state != QValidator::Invalid) return state;
        const QString digits = input.trimmed();
        // A sign or any other non-digit keeps the text Invalid, so only an all-digit number is
        // clamped.
        if (digits.isEmpty() ||
            !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= '0' && c <= '9'; }))
            return state;
        bool ok = false;
        const qlonglong v = digits.toLongLong(&ok);
        // When toLongLong fails on a number too long for 64 bits, ok stays false, and that text is
        // clamped as well.
        if (ok && v <= maximum()) return state;
        // For example, 300 typed into a field whose maximum is 264 becomes "264", with the cursor
        // after its last digit.
        input = QString::number(maximum());
        pos = int(input.size());
        return QValidator::Acceptable;
    }
};

QSpinBox* MakeSpin(QWidget* parent, const char* name, int min, int max, int value, int x, int y) {
    auto* spin = new TLimitedSpinBox(parent);
    spin->setObjectName(name);
    // The range is set before the value, so that a start value such as 160 is not clamped to
    // QSpinBox's default maximum of 99.
    spin->setRange(min, max);
    spin->setValue(value);
    spin->setGeometry(x, y, 64, 24);
    return spin;
}
}  // namespace

TSetDialog::TSetDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("SetDialog");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(DesignWidth, DesignHeight);
    move(365, 188);

    SetMapSize_Menu = MakePanel(this, "SetMapSize_Menu");
    SetMapSize_LbWidth = MakeLabel(SetMapSize_Menu, "SetMapSize_LbWidth", "Map width", 16, 28);
    // The size fields never offer 0: a level has at least one column and one row.
    SetMapSize_Width = MakeSpin(SetMapSize_Menu, "SetMapSize_Width", 1, 264, 160, 96, 24);
    SetMapSize_LbHeight = MakeLabel(SetMapSize_Menu, "SetMapSize_LbHeight", "Map height", 16, 64);
    SetMapSize_Height = MakeSpin(SetMapSize_Menu, "SetMapSize_Height", 1, 136, 60, 96, 60);

    ShiftMap_Menu = MakePanel(this, "ShiftMap_Menu");
    // The group makes the four radios exclusive. The tag of each radio is the value ShiftDirection
    // takes when it is clicked.
    auto* directions = new QButtonGroup(this);
    auto makeRadio = [&](const char* name, const QString& caption, int tag, int x, int y) {
        auto* rb = new QRadioButton(caption, ShiftMap_Menu);
        rb->setObjectName(name);
        rb->move(x, y);
        rb->adjustSize();
        directions->addButton(rb, tag);
        // Only a click sets ShiftDirection, because setChecked sends no clicked signal. FormCreate
        // therefore sets 0 to match Left, which is checked at the start.
        connect(rb, &QRadioButton::clicked, this, [this, tag] { ShiftMap_SelectDirection(tag); });
        return rb;
    };
    ShiftMap_RbUp = makeRadio("ShiftMap_RbUp", "Up", 1, 64, 6);
    ShiftMap_RbLeft = makeRadio("ShiftMap_RbLeft", "Left", 0, 12, 30);
    ShiftMap_RbRight = makeRadio("ShiftMap_RbRight", "Right", 2, 104, 30);
    ShiftMap_RbDown = makeRadio("ShiftMap_RbDown", "Down", 3, 64, 54);
    ShiftMap_RbLeft->setChecked(true);
    ShiftMap_LbNumTiles = MakeLabel(ShiftMap_Menu, "ShiftMap_LbNumTiles", "Tiles count:", 12, 92);
    ShiftMap_NumTiles = MakeSpin(ShiftMap_Menu, "ShiftMap_NumTiles", 0, 128, 1, 96, 88);

    LevelSelection_Menu = MakePanel(this, "LevelSelection_Menu");
    LevelSelection_List = MakeColumnList(LevelSelection_Menu, "LevelSelection_List", 4,
                                         QRect(4, 4, 168, 116));
    TilesetSelection_Menu = MakePanel(this, "TilesetSelection_Menu");
    TilesetSelection_List = MakeColumnList(TilesetSelection_Menu, "TilesetSelection_List", 2,
                                           QRect(4, 4, 168, 116));
    // A double click accepts the dialog like OK does, with the clicked entry as the current one.
    connect(LevelSelection_List, &QListWidget::itemDoubleClicked, this, [this] { BtnOKClick(); });
    connect(TilesetSelection_List, &QListWidget::itemDoubleClicked, this, [this] { BtnOKClick(); });

    BtnOK = new QPushButton("OK", this);
    BtnOK->setObjectName("BtnOK");
    BtnOK->setGeometry(8, 128, 75, 25);
    // Neither button is auto-default, so Return and Enter reach OK only through the event filter.
    BtnOK->setAutoDefault(false);
    BtnCancel = new QPushButton("Cancel", this);
    BtnCancel->setObjectName("BtnCancel");
    BtnCancel->setGeometry(93, 128, 75, 25);
    BtnCancel->setAutoDefault(false);
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });

    // The form sees keys before its controls.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    installEventFilter(this);

    // Runs once the spin boxes exist, because it sets the size fields' maxima to the map limits.
    FormCreate();
}

void TSetDialog::FormCreate() {
    SetMapSize_Width->setMaximum(MaxMapWidth);
    SetMapSize_Height->setMaximum(MaxMapHeight);
    ShiftDirection = 0;
}

bool TSetDialog::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The key is consumed, so a spin box or list never handles Return, Enter or Escape itself.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            BtnOKClick();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            BtnCancelClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// done sets result() and ends exec. Under ModalHook it only sets the result.
void TSetDialog::BtnOKClick() { done(QDialog::Accepted); }
void TSetDialog::BtnCancelClick() { done(QDialog::Rejected); }
void TSetDialog::ShiftMap_SelectDirection(int tag) { ShiftDirection = tag; }

int TSetDialog::FitColumns(QListWidget* list, int columns) {
    // Every name whole: the columns are as wide as the longest name, and the list and the
    // dialog grow for them.
    const QFontMetrics fm = list->fontMetrics();
    int widest = 0;
    for (int i = 0; i < list->count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(list->item(i)->text()));
    const int frame = 2 * list->frameWidth();
    // A column is the larger of the designed share and the widest name plus 12. For example, with
    // a 1-pixel frame, 4 columns and a widest name of 80, the column is max(41, 92) = 92.
    const int column = std::max((DesignWidth - 8 - frame) / columns, widest + 12);
    // Continuing the example, the width is max(176, 8 + 2 + 4 * 92) = 378. Any width is capped at
    // MaxWidth.
    const int width = std::min(std::max(DesignWidth, 8 + frame + columns * column), MaxWidth);
    // The grid is recomputed from the final width, so that when MaxWidth caps the width the
    // columns shrink to fit it again.
    list->setGridSize(QSize((width - 8 - frame) / columns, fm.height() + 2));
    return width;
}

int TSetDialog::ModeWidth(int mode) const {
    int width = DesignWidth;
    // These widths stay 176 until FillLists has measured the names.
    if (mode == smSelectLevel) width = LevelListWidth;
    if (mode == smSelectTileset) width = TilesetListWidth;
    // The caption shows whole in the window's frame too.
    if (mode >= smMapSize && mode <= smNewMapSize)
        width = std::max(width, std::min(TitleWidth(ModeCaptions[mode]), MaxWidth));
    return width;
}

void TSetDialog::LayOut(int width, QFrame* panel) {
    setFixedSize(width, DesignHeight);
    if (panel) panel->setGeometry(0, 0, width, 124);
    // Only the list inside the given panel is resized. The other list is left as it is.
    for (QListWidget* list : {LevelSelection_List, TilesetSelection_List})
        if (list->parentWidget() == panel) list->setGeometry(4, 4, width - 8, 116);
    // The buttons stay side by side in the middle, where the designed dialog has them.
    BtnOK->move(width / 2 - 80, 128);
    BtnCancel->move(width / 2 + 5, 128);
}

void TSetDialog::FillLists(const TArchive& archive) {
    // A name that is cut all the same (longer than the widest dialog) shows whole in its tool
    // tip.
    auto add = [](QListWidget* list, const QString& name) {
        list->addItem(name);
        list->item(list->count() - 1)->setToolTip(name);
    };
    LevelSelection_List->clear();
    for (const TLevelInfo& level : archive.Levels) add(LevelSelection_List, level.Name);
    TilesetSelection_List->clear();
    for (const TTilesetInfo& tileset : archive.Tilesets) add(TilesetSelection_List, tileset.Name);
    // With no entries, no row is made current, and SelectedLevel or SelectedTileset return -1.
    if (LevelSelection_List->count() > 0) LevelSelection_List->setCurrentRow(0);
    if (TilesetSelection_List->count() > 0) TilesetSelection_List->setCurrentRow(0);
    // Runs after the items are added, because the widths come from the names just added.
    LevelListWidth = FitColumns(LevelSelection_List, 4);
    TilesetListWidth = FitColumns(TilesetSelection_List, 2);
}

void TSetDialog::ShowPanel(QFrame* panel) {
    for (QFrame* p : {SetMapSize_Menu, ShiftMap_Menu, LevelSelection_Menu, TilesetSelection_Menu})
        p->setVisible(p == panel);
}

bool TSetDialog::ShowMode(int mode, int levelWidth, int levelHeight) {
    // Every panel is hidden and Mode is stored before the range check. An unknown mode therefore
    // shows nothing and returns false without opening the dialog.
    ShowPanel(nullptr);
    Mode = mode;
    if (mode < smMapSize || mode > smNewMapSize) return false;
    setWindowTitle(ModeCaptions[mode]);
    // Indexed by mode: modes 1 and 5 share the size panel.
    QFrame* const panels[] = {nullptr, SetMapSize_Menu, ShiftMap_Menu, LevelSelection_Menu,
                              TilesetSelection_Menu, SetMapSize_Menu};
    LayOut(ModeWidth(mode), panels[mode]);
    QWidget* focus = nullptr;
    switch (mode) {
    case smMapSize:
        ShowPanel(SetMapSize_Menu);
        // Only mode 1 loads the given size, clamped to the fields' range. Mode 5 keeps whatever
        // values the fields already hold.
        SetMapSize_Width->setValue(levelWidth);
        SetMapSize_Height->setValue(levelHeight);
        focus = SetMapSize_Width;
        break;
    case smShiftMap:
        ShowPanel(ShiftMap_Menu);
        focus = ShiftMap_NumTiles;
        break;
    case smSelectLevel:
        ShowPanel(LevelSelection_Menu);
        focus = LevelSelection_List;
        break;
    case smSelectTileset:
        ShowPanel(TilesetSelection_Menu);
        focus = TilesetSelection_List;
        break;
    case smNewMapSize:
        ShowPanel(SetMapSize_Menu);
        focus = SetMapSize_Width;
        break;
    }
    // Each of modes 1 to 5 sets focus, so focus is never null here.
    focus->setFocus();
    // result() reads Rejected until OK is clicked, also under ModalHook, whose return value is
    // what ShowMode returns.
    setResult(QDialog::Rejected);
    if (ModalHook) return ModalHook(*this);
    return exec() == QDialog::Accepted;
}

int TSetDialog::SelectedLevel() const {
    // Gives -1 when the list is empty or has no current item.
    return LevelSelection_List->currentItem() ? LevelSelection_List->currentRow() : -1;
}

int TSetDialog::SelectedTileset() const {
    return TilesetSelection_List->currentItem() ? TilesetSelection_List->currentRow() : -1;
}
