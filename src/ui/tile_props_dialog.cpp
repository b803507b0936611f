/*
 * Runs the tile properties window over one level. The grid has one row per tile class, with
 * columns for the caption, first tile, last tile and extra value. The tile sheet shows 20 tiles of
 * 16 px per row and the palette shows 16 cells of 9 px per row. Until LoadFromLevel binds a map,
 * HaveLevel is false and the drawing and editing handlers do nothing. Clicks on the sheet or
 * palette and changes in the spin edits go to the map's setters, then the grid, the list and the
 * pictures are redrawn from the map. Hiding the window reports pending tile edits through
 * OnLevelTilesChanged.
 */
#include "tile_props_dialog.h"
#include "_archive.h"
#include "_map.h"
#include "_tileset.h"
#include "spin_edit.h"
#include "widgets.h"
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QTableWidget>

namespace {
constexpr int GridRows = TileClassCount;

// Only the first 21 entries are listed and the rest of the array stays null; TileClassCaption
// reads only indices below tcAnimation0, which the static_assert below fixes at 21.
const char* const RowCaptions[GridRows] = {
    "Solid tiles",      "Platform tiles",   "Boundary tiles",   "Front tiles",
    "Transparent tiles", "Item tiles",      "Climbable tiles",  "Ladder tiles",
    "Rail tiles",       "Capsule item",     "100 Points item",  "250 Points item",
    "500 Points item",  "1000 Points item", "Item animations",  "Capsule anim.",
    "100 Points anim.", "250 Points anim.", "500 Points anim.", "1000 Points anim.",
    "No animation"};   // then "Animation 0" to "Animation 14"

// The label is created with `parent` as its Qt parent, which owns and deletes it.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, QRect r) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setGeometry(r);
    return l;
}

// Grid row r (1 to 36) shows tile class r - 1 of the level model.
constexpr int ClassOfRow(int row) { return row - 1; }
constexpr int RowOfClass(int tileClass) { return tileClass + 1; }
// The check ties the grid to the model: the last row is the last class, and row 22 is
// tcAnimation0, so the 21 listed captions end exactly where the numbered animations begin.
static_assert(ClassOfRow(GridRows) == TileClassCount - 1 && ClassOfRow(22) == tcAnimation0);
}  // namespace

// An index outside the classes gives an empty string; for example, tcAnimation0 + 3 gives
// "Animation 3".
QString TileClassCaption(int tileClass) {
    if (tileClass < 0 || tileClass >= TileClassCount) return QString();
    return tileClass < tcAnimation0 ? RowCaptions[tileClass] : QString("Animation %1").arg(tileClass - tcAnimation0);
}

void TTilePropertiesDialog::ShowTileClass(int tileClass) {
    if (tileClass < 0 || tileClass >= TileClassCount) return;
    // Grid row r is table row r - 1, which is why this is simply `tileClass`. Column 1 is chosen
    // because a change of current cell emits currentCellChanged, which selects the row and redraws
    // the sheet.
    TilePropsGrid->setCurrentCell(RowOfClass(tileClass) - 1, 1);
}

// The dialog keeps references to the tileset and the archive, so both must outlive it.
TTilePropertiesDialog::TTilePropertiesDialog(const TTileset& tileset, const TArchive& archive, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), Tileset(tileset), Archive(archive) {
    setObjectName("TilePropertiesDialog");
    setWindowTitle("Tile properties");
    setModal(false);
    // All child geometries below are absolute pixel rectangles sized for this fixed window.
    setFixedSize(793, 442);
    setMouseTracking(true);

    // The four columns are the caption, the first tile, the last tile and the extra value.
    TilePropsGrid = new QTableWidget(GridRows, 4, this);
    TilePropsGrid->setObjectName("TilePropsGrid");
    TilePropsGrid->setGeometry(8, 8, 297, 402);
    TilePropsGrid->verticalHeader()->hide();
    TilePropsGrid->verticalHeader()->setDefaultSectionSize(18);
    TilePropsGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    TilePropsGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    TilePropsGrid->horizontalHeader()->setHighlightSections(false);
    TilePropsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    TilePropsGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // No cell can be edited in place; clicks on the sheet are the only way to change the grid.
    TilePropsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TilePropsGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TilePropsGrid->viewport()->setMouseTracking(true);
    // Mouse moves over the grid reach eventFilter, which clears the index labels there.
    TilePropsGrid->viewport()->installEventFilter(this);

    TilePropsImage = new TImageWidget(this);
    TilePropsImage->setObjectName("TilePropsImage");
    TilePropsImage->setGeometry(312, 8, 320, 400);
    TilePropsImage->setMouseTracking(true);
    // The 320 x 400 picture holds 20 x 25 tile positions of 16 px each.
    TilePropsImage->Picture = QImage(320, 400, QImage::Format_RGB32);
    TilePropsImage->Picture.fill(palette().color(QPalette::Window));
    lbTileIndex = MakeLabel(this, "lbTileIndex", "Tile: 0", QRect(312, 419, 120, 16));
    cbHurtTilesMode = new QCheckBox("Edit hurting tiles", this);
    cbHurtTilesMode->setObjectName("cbHurtTilesMode");
    cbHurtTilesMode->setGeometry(8, 417, 120, 20);
    lbUsedAnimations = MakeLabel(this, "lbUsedAnimations", "Used animations:", QRect(138, 419, 100, 16));
    seUsedAnimations = new TSpinEdit(this, 0, 15);
    seUsedAnimations->setObjectName("seUsedAnimations");
    seUsedAnimations->setGeometry(240, 415, 65, 22);

    lbPaletteAnims = MakeLabel(this, "lbPaletteAnims", "Palette animations:", QRect(640, 8, 145, 16));
    lstPaletteAnims = new QListWidget(this);
    lstPaletteAnims->setObjectName("lstPaletteAnims");
    lstPaletteAnims->setGeometry(640, 24, 145, 81);
    lbPaletteAnimsNum = MakeLabel(this, "lbPaletteAnimsNum", "Used animations:", QRect(640, 116, 98, 16));
    sePaletteAnims = new TSpinEdit(this, 0, 5);
    sePaletteAnims->setObjectName("sePaletteAnims");
    sePaletteAnims->setGeometry(740, 112, 45, 22);
    PaletteImage = new TImageWidget(this);
    PaletteImage->setObjectName("PaletteImage");
    PaletteImage->setGeometry(640, 144, 144, 144);
    PaletteImage->setMouseTracking(true);
    // 144 px is 16 cells of 9 px per side.
    PaletteImage->Picture = QImage(144, 144, QImage::Format_RGB32);
    PaletteImage->Picture.fill(palette().color(QPalette::Window));
    lbPaletteIndex = MakeLabel(this, "lbPaletteIndex", "Color: 0", QRect(640, 296, 145, 16));

    connect(TilePropsGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        // Qt passes the 0-based table row, or -1 when no cell is current; +1 turns it into the
        // 1-based grid row.
        if (row >= 0) TilePropsGridSelectCell(row + 1);
    });
    TilePropsImage->OnMouseDown = [this](QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        TilePropsImageMouseDown(e->button(), p.x(), p.y());
    };
    TilePropsImage->OnMouseMove = [this](QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        TilePropsImageMouseMove(p.x(), p.y());
    };
    PaletteImage->OnMouseDown = [this](QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        PaletteImageMouseDown(e->button(), p.x(), p.y());
    };
    PaletteImage->OnMouseMove = [this](QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        PaletteImageMouseMove(p.x(), p.y());
    };
    connect(cbHurtTilesMode, &QCheckBox::clicked, this, [this] { cbHurtTilesModeClick(); });
    seUsedAnimations->OnChange = [this] { seUsedAnimationsChange(); };
    sePaletteAnims->OnChange = [this] { sePaletteAnimsChange(); };
    // FillPaletteAnimList blocks this list's signals while it refills, so this redraw runs only
    // for a row change made by the user or by code outside that refill.
    connect(lstPaletteAnims, &QListWidget::currentRowChanged, this, [this] { lstPaletteAnimsClick(); });
    // The window sees Escape before its controls.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { close(); });

    // FormCreate fills items into the grid, so it must run after the grid exists.
    FormCreate();
}

void TTilePropertiesDialog::FormCreate() {
    // The captions take more room than the numbers: every caption shows whole.
    TilePropsGrid->setColumnWidth(0, 112);
    TilePropsGrid->setColumnWidth(1, 58);
    TilePropsGrid->setColumnWidth(2, 58);
    TilePropsGrid->setColumnWidth(3, 42);
    TilePropsGrid->setHorizontalHeaderLabels({"", "First tile", "Last tile", ""});
    const QBrush fixed = palette().brush(QPalette::Button);
    for (int row = 1; row <= GridRows; ++row) {
        auto* item = new QTableWidgetItem(TileClassCaption(ClassOfRow(row)));
        // The caption column looks like the titles; a click on it chooses its row like any other.
        item->setBackground(fixed);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        TilePropsGrid->setItem(row - 1, 0, item);
        for (int column = 1; column < 4; ++column) {
            auto* cell = new QTableWidgetItem();
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            TilePropsGrid->setItem(row - 1, column, cell);
        }
    }
    // SelectedRow is set directly because setCurrentCell emits no signal when the current cell
    // does not change.
    SelectedRow = 1;
    TilePropsGrid->setCurrentCell(0, 1);
}

// A map must be bound and its Loaded flag set; every draw and edit handler checks this first.
bool TTilePropertiesDialog::HaveLevel() const { return Map && Map->Loaded; }

// A missing item gives an empty string, which toInt reads as 0.
QString TTilePropertiesDialog::Cell(int row, int column) const {
    const QTableWidgetItem* item = TilePropsGrid->item(row - 1, column);
    return item ? item->text() : QString();
}

void TTilePropertiesDialog::SetCell(int row, int column, const QString& text) {
    if (QTableWidgetItem* item = TilePropsGrid->item(row - 1, column)) item->setText(text);
}

void TTilePropertiesDialog::LoadFromLevel(TMap& map) {
    Map = &map;
    const TLevelBlock& b = map.Block;
    for (int row = 1; row <= GridRows; ++row) {
        const int tileClass = ClassOfRow(row);
        SetCell(row, 1, map.TileClassFirst(tileClass));
        SetCell(row, 2, map.TileClassLast(tileClass));
        // A negative extra value means the class has none, and the cell is left as it was.
        if (const int extra = map.TileClassExtra(tileClass); extra >= 0) SetCell(row, 3, extra);
    }
    // The counts as the level holds them; the fill itself writes nothing back.
    Loading = true;
    seUsedAnimations->setValue(b.TileAnimCount);
    sePaletteAnims->setValue(b.PaletteAnimCount);
    Loading = false;
    // FillPaletteAnimList already ends with DrawPalette; the second call repaints the same
    // picture.
    FillPaletteAnimList();
    DrawTileSheet();
    DrawPalette();
    // Filling the dialog is not an edit, so a later hide reports nothing.
    Modified = false;
}

void TTilePropertiesDialog::DrawTileSheet() {
    if (!HaveLevel()) return;
    QImage& image = TilePropsImage->Picture;
    // Any part of the picture that the sheet does not cover keeps the key color.
    image.fill(KeyColor);
    QPainter p(&image);
    if (!Tileset.TileSheet.isNull()) p.drawImage(0, 0, Tileset.TileSheet);
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.setBrush(Qt::NoBrush);
    // The rectangle for tile n starts at (16·(n%20), 16·(n/20)); for example, n = 45 gives (80,
    // 32). A 15 px rect with a 1 px pen spans the whole 16 px tile.
    auto outline = [&](int n) { p.drawRect(16 * (n % 20), 16 * (n / 20), 15, 15); };
    if (cbHurtTilesMode->isChecked()) {
        // The hurt flags are read only for decoded tiles, and never past TileCount.
        const int count = std::clamp(Tileset.DecodedTileCount, 0, TileCount);
        for (int n = 0; n < count; ++n)
            if (Map->Block.HurtFlags[n] == 0) outline(n);
    } else {
        // The range is read back from the grid text. If last < first, nothing is outlined.
        const int first = Cell(SelectedRow, 1).toInt();
        const int last = Cell(SelectedRow, 2).toInt();
        for (int n = std::max(first, 0); n <= std::min(last, TileCount - 1); ++n) outline(n);
    }
    p.end();
    TilePropsImage->update();
}

void TTilePropertiesDialog::TilePropsGridSelectCell(int row) {
    SelectedRow = row;
    DrawTileSheet();
}

void TTilePropertiesDialog::TilePropsImageMouseDown(Qt::MouseButton button, int x, int y) {
    if (!HaveLevel() || x < 0 || y < 0) return;
    // For example, x = 40 and y = 20 give 2 + 20·1 = 22.
    const int n = x / 16 + 20 * (y / 16);
    if (n >= TileCount) return;
    const int row = SelectedRow;
    // This guards the class index passed to the map.
    if (row < 1 || row > GridRows) return;
    const int tileClass = ClassOfRow(row);
    if (cbHurtTilesMode->isChecked()) {
        // The left button: the tile hurts; the others: it does not.
        Map->SetTileHurts(n, button == Qt::LeftButton);
    } else if (button == Qt::LeftButton) {
        // The first tile; that of the solid, platform and no-animation rows is fixed or follows
        // from another row.
        if (Map->SetTileClassFirst(tileClass, n) == TEdit::Refused) return;
        SetCell(row, 1, n);
    } else {
        // Any button other than the left one sets the last tile.
        Map->SetTileClassLast(tileClass, n);
        // The platform tiles begin after the last solid tile.
        if (tileClass == tcSolid) SetCell(RowOfClass(tcPlatform), 1, n + 1);
        SetCell(row, 2, n);
    }
    DrawTileSheet();
    // The hide of the window then sends one more notification through FormClose.
    Modified = true;
    // The tile marks and the minimap follow at once, beside the open window.
    if (OnLevelTilesChanged) OnLevelTilesChanged();
}

void TTilePropertiesDialog::TilePropsImageMouseMove(int x, int y) {
    // The pointer position is not range-checked here; the label only shows the index under the
    // pointer.
    lbTileIndex->setText(QString("Tile: %1").arg(x / 16 + 20 * (y / 16)));
}

void TTilePropertiesDialog::FormMouseMove() {
    // The labels are cleared when the pointer moves over the dialog itself or over the grid.
    lbTileIndex->clear();
    lbPaletteIndex->clear();
}

void TTilePropertiesDialog::cbHurtTilesModeClick() {
    DrawTileSheet();
    // While hurt flags are being edited, the row selection plays no part, so the grid is disabled.
    TilePropsGrid->setEnabled(!cbHurtTilesMode->isChecked());
}

void TTilePropertiesDialog::seUsedAnimationsChange() {
    if (Loading || !HaveLevel()) return;
    // At most the animations that the level block holds; a number typed digit by digit is one
    // undo step.
    const TTypingJoin join(*Map, seUsedAnimations->Continues());
    Map->SetTileAnimCount(seUsedAnimations->Number());
}

void TTilePropertiesDialog::FillPaletteAnimList() {
    if (!HaveLevel()) return;
    // The current row is kept across the refill and clamped to the new count. For example, row 4
    // with 3 entries becomes row 2, and -1 becomes 0.
    const int remembered = lstPaletteAnims->currentRow();
    // Without this, clearing and refilling would fire lstPaletteAnimsClick once per change.
    lstPaletteAnims->blockSignals(true);
    lstPaletteAnims->clear();
    const int count = Map->PaletteAnimsInUse();
    for (int i = 0; i < count; ++i) {
        const TPaletteAnim& a = Map->Block.PaletteAnims[i];
        lstPaletteAnims->addItem(QString::asprintf("Entry %d: %d -> %d", i, a.FirstColor, a.LastColor));
    }
    if (count > 0) lstPaletteAnims->setCurrentRow(std::min(std::max(remembered, 0), count - 1));
    lstPaletteAnims->blockSignals(false);
    // The palette is redrawn here because the row-change signal was blocked.
    DrawPalette();
}

void TTilePropertiesDialog::DrawPalette() {
    if (!HaveLevel()) return;
    QImage& image = PaletteImage->Picture;
    QPainter p(&image);
    // Color k is drawn at (9·(k%16), 9·(k/16)); for example, k = 35 is drawn at (27, 18).
    for (int k = 0; k < 256; ++k) p.fillRect(9 * (k % 16), 9 * (k / 16), 9, 9, QColor::fromRgb(Archive.Palette[k]));
    const int line = lstPaletteAnims->currentRow();
    if (line >= 0 && line < Map->PaletteAnimsInUse()) {
        const TPaletteAnim& a = Map->Block.PaletteAnims[line];
        p.setPen(QPen(QColor(255, 0, 0), 1));
        p.setBrush(Qt::NoBrush);
        // The outline is 8 x 8 inside the 9 px cell. If FirstColor > LastColor, no cell is
        // outlined.
        for (int k = a.FirstColor; k <= std::min<int>(a.LastColor, 255); ++k)
            p.drawRect(9 * (k % 16), 9 * (k / 16), 8, 8);
    }
    p.end();
    PaletteImage->update();
}

void TTilePropertiesDialog::PaletteImageMouseDown(Qt::MouseButton button, int x, int y) {
    if (!HaveLevel() || x < 0 || y < 0) return;
    const int line = lstPaletteAnims->currentRow();
    if (line < 0 || line >= Map->PaletteAnimsInUse()) return;
    const int k = x / 9 + 16 * (y / 9);
    // This rejects points below the 16 x 16 grid of cells.
    if (k > 255) return;
    if (button == Qt::LeftButton)
        Map->SetPaletteAnimFirst(line, k);
    else if (button == Qt::RightButton)
        Map->SetPaletteAnimLast(line, k);
    else
        return;
    // The refill brings the entry text ("first -> last") and the palette outline up to date.
    FillPaletteAnimList();
}

void TTilePropertiesDialog::PaletteImageMouseMove(int x, int y) {
    lbPaletteIndex->setText(QString("Color: %1").arg(x / 9 + 16 * (y / 9)));
}

void TTilePropertiesDialog::lstPaletteAnimsClick() { DrawPalette(); }

void TTilePropertiesDialog::sePaletteAnimsChange() {
    if (Loading || !HaveLevel()) return;
    // At most the entries that the level block holds.
    const TTypingJoin join(*Map, sePaletteAnims->Continues());
    Map->SetPaletteAnimCount(sePaletteAnims->Number());
    // Changing the count adds or removes list entries, so the list is rebuilt.
    FillPaletteAnimList();
}

void TTilePropertiesDialog::FormClose() {
    // Only tile sheet clicks set Modified; palette and spin edits never notify from here.
    if (!Modified) return;
    if (OnLevelTilesChanged) OnLevelTilesChanged();
    Modified = false;
}

void TTilePropertiesDialog::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    // FormClose runs on every hide, whether from Escape, close() or hide().
    FormClose();
}

void TTilePropertiesDialog::mouseMoveEvent(QMouseEvent* e) {
    FormMouseMove();
    QDialog::mouseMoveEvent(e);
}

bool TTilePropertiesDialog::eventFilter(QObject* watched, QEvent* e) {
    if (watched == TilePropsGrid->viewport() && e->type() == QEvent::MouseMove) FormMouseMove();
    // The base filter returns false, so grid mouse moves still reach the viewport.
    return QDialog::eventFilter(watched, e);
}
