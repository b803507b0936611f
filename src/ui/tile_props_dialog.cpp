#include "tile_props_dialog.h"
#include "_archive.h"
#include "_map.h"
#include "_tileset.h"
#include "main.h"   // TImageWidget
#include "spin_edit.h"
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
constexpr int GridRows = 36;

const char* const RowCaptions[GridRows] = {
    "Solid tiles",      "Platform tiles",   "Boundary tiles",   "Front tiles",
    "Transparent tiles", "Item tiles",      "Climbable tiles",  "Ladder tiles",
    "Rail tiles",       "Capsule item",     "100 Points item",  "250 Points item",
    "500 Points item",  "1000 Points item", "Item animations",  "Capsule anim.",
    "100 Points anim.", "250 Points anim.", "500 Points anim.", "1000 Points anim.",
    "No animation"};   // rows 22 to 36: "Animation 0" to "Animation 14"

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, QRect r) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setGeometry(r);
    return l;
}

// The tile range of rows 3 to 9 and 15.
TTileRange* RangeOfRow(TLevelBlock& b, int row) {
    switch (row) {
    case 3: return &b.BoundaryTiles;
    case 4: return &b.FrontTiles;
    case 5: return &b.TransparentTiles;
    case 6: return &b.ItemTiles;
    case 7: return &b.ClimbableTiles;
    case 8: return &b.LadderTiles;
    case 9: return &b.RailTiles;
    case 15: return &b.ItemAnimTiles;
    default: return nullptr;
    }
}

// The animation of rows 16 to 20 and 22 to 36.
TTileAnim* AnimOfRow(TLevelBlock& b, int row) {
    if (row >= 16 && row <= 20) return &b.ItemAnims[row - 16];
    if (row >= 22 && row <= 36) return &b.TileAnims[row - 22];
    return nullptr;
}
}  // namespace

TTilePropertiesDialog::TTilePropertiesDialog(const TTileset& tileset, const TArchive& archive, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), Tileset(tileset), Archive(archive) {
    setObjectName("TilePropertiesDialog");
    setWindowTitle("Tile properties");
    setModal(false);
    setFixedSize(793, 442);
    setMouseTracking(true);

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
    TilePropsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TilePropsGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TilePropsGrid->viewport()->setMouseTracking(true);
    TilePropsGrid->viewport()->installEventFilter(this);

    TilePropsImage = new TImageWidget(this);
    TilePropsImage->setObjectName("TilePropsImage");
    TilePropsImage->setGeometry(312, 8, 320, 400);
    TilePropsImage->setMouseTracking(true);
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
    PaletteImage->Picture = QImage(144, 144, QImage::Format_RGB32);
    PaletteImage->Picture.fill(palette().color(QPalette::Window));
    lbPaletteIndex = MakeLabel(this, "lbPaletteIndex", "Color: 0", QRect(640, 296, 145, 16));

    connect(TilePropsGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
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
    connect(lstPaletteAnims, &QListWidget::currentRowChanged, this, [this] { lstPaletteAnimsClick(); });
    // The window sees Escape before its controls.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { close(); });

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
        const QString caption = row <= 21 ? RowCaptions[row - 1] : QString("Animation %1").arg(row - 22);
        auto* item = new QTableWidgetItem(caption);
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
    SelectedRow = 1;
    TilePropsGrid->setCurrentCell(0, 1);
}

bool TTilePropertiesDialog::HaveLevel() const { return Map && Map->Loaded; }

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
    SetCell(1, 1, 0);
    SetCell(1, 2, int(b.SolidTileEnd) - 1);
    SetCell(2, 1, b.SolidTileEnd);
    SetCell(2, 2, int(b.PlatformTileEnd) - 1);
    for (int row : {3, 4, 5, 6, 7, 8, 9, 15}) {
        const TTileRange r = *RangeOfRow(map.Block, row);
        SetCell(row, 1, r.First);
        SetCell(row, 2, r.Last);
    }
    for (int i = 0; i < 5; ++i) {
        SetCell(10 + i, 1, b.ItemFirstTile[i]);
        SetCell(10 + i, 2, b.ItemLastTile[i]);
    }
    for (int row = 16; row <= 36; ++row) {
        if (row == 21) continue;
        const TTileAnim a = *AnimOfRow(map.Block, row);
        SetCell(row, 1, a.FirstTile);
        SetCell(row, 2, a.LastTile);
        SetCell(row, 3, a.Extra);
    }
    SetCell(21, 1, 0);
    SetCell(21, 2, b.NoAnimLastTile);
    // The counts as the level holds them; the fill itself writes nothing back.
    Loading = true;
    seUsedAnimations->setValue(b.TileAnimCount);
    sePaletteAnims->setValue(b.PaletteAnimCount);
    Loading = false;
    FillPaletteAnimList();
    DrawTileSheet();
    DrawPalette();
    Modified = false;
}

void TTilePropertiesDialog::DrawTileSheet() {
    if (!HaveLevel()) return;
    QImage& image = TilePropsImage->Picture;
    image.fill(KeyColor);
    QPainter p(&image);
    if (!Tileset.TileSheet.isNull()) p.drawImage(0, 0, Tileset.TileSheet);
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.setBrush(Qt::NoBrush);
    auto outline = [&](int n) { p.drawRect(16 * (n % 20), 16 * (n / 20), 15, 15); };
    if (cbHurtTilesMode->isChecked()) {
        const int count = std::clamp(Tileset.DecodedTileCount, 0, TileCount);
        for (int n = 0; n < count; ++n)
            if (Map->Block.HurtFlags[n] == 0) outline(n);
    } else {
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
    const int n = x / 16 + 20 * (y / 16);
    if (n >= TileCount) return;
    TLevelBlock& b = Map->Block;
    const int row = SelectedRow;
    bool itemsChanged = false;
    if (cbHurtTilesMode->isChecked()) {
        b.HurtFlags[n] = button == Qt::LeftButton ? 0 : 1;
    } else if (button == Qt::LeftButton) {
        if (row == 1 || row == 2 || row == 21 || row < 1 || row > GridRows) return;
        if (TTileRange* r = RangeOfRow(b, row)) {
            r->First = uint16_t(n);
        } else if (row >= 10 && row <= 14) {
            b.ItemFirstTile[row - 10] = uint8_t(n);
            itemsChanged = true;
        } else if (TTileAnim* a = AnimOfRow(b, row)) {
            a->FirstTile = uint16_t(n);
        }
        SetCell(row, 1, n);
    } else {
        if (row < 1 || row > GridRows) return;
        if (row == 1) {
            b.SolidTileEnd = uint16_t(n + 1);
            SetCell(2, 1, n + 1);
        } else if (row == 2) {
            b.PlatformTileEnd = uint16_t(n + 1);
        } else if (row == 21) {
            b.NoAnimLastTile = uint16_t(n);
        } else if (TTileRange* r = RangeOfRow(b, row)) {
            r->Last = uint16_t(n);
        } else if (row >= 10 && row <= 14) {
            b.ItemLastTile[row - 10] = uint8_t(n);
            itemsChanged = true;
        } else if (TTileAnim* a = AnimOfRow(b, row)) {
            a->LastTile = uint16_t(n);
        }
        SetCell(row, 2, n);
    }
    DrawTileSheet();
    Modified = true;
    Map->NoteChange();
    // The item kinds decide what the statistics count.
    if (itemsChanged) Map->UpdateStats();
    // The tile marks and the minimap follow at once, beside the open window.
    if (OnLevelTilesChanged) OnLevelTilesChanged();
}

void TTilePropertiesDialog::TilePropsImageMouseMove(int x, int y) {
    lbTileIndex->setText(QString("Tile: %1").arg(x / 16 + 20 * (y / 16)));
}

void TTilePropertiesDialog::FormMouseMove() {
    lbTileIndex->clear();
    lbPaletteIndex->clear();
}

void TTilePropertiesDialog::cbHurtTilesModeClick() {
    DrawTileSheet();
    TilePropsGrid->setEnabled(!cbHurtTilesMode->isChecked());
}

void TTilePropertiesDialog::seUsedAnimationsChange() {
    if (Loading || !HaveLevel()) return;
    // At most the 15 animations that the level block holds.
    const uint16_t count = uint16_t(std::clamp(seUsedAnimations->Number(), 0, 15));
    if (Map->Block.TileAnimCount == count) return;
    Map->Block.TileAnimCount = count;
    Map->NoteChange();
}

void TTilePropertiesDialog::FillPaletteAnimList() {
    if (!HaveLevel()) return;
    const int remembered = lstPaletteAnims->currentRow();
    lstPaletteAnims->blockSignals(true);
    lstPaletteAnims->clear();
    const int count = std::min<int>(Map->Block.PaletteAnimCount, 5);
    for (int i = 0; i < count; ++i) {
        const TPaletteAnim& a = Map->Block.PaletteAnims[i];
        lstPaletteAnims->addItem(QString::asprintf("Entry %d: %d -> %d", i, a.FirstColor, a.LastColor));
    }
    if (count > 0) lstPaletteAnims->setCurrentRow(std::min(std::max(remembered, 0), count - 1));
    lstPaletteAnims->blockSignals(false);
    DrawPalette();
}

void TTilePropertiesDialog::DrawPalette() {
    if (!HaveLevel()) return;
    QImage& image = PaletteImage->Picture;
    QPainter p(&image);
    for (int k = 0; k < 256; ++k) p.fillRect(9 * (k % 16), 9 * (k / 16), 9, 9, QColor::fromRgb(Archive.Palette[k]));
    const int line = lstPaletteAnims->currentRow();
    if (line >= 0 && line < std::min<int>(Map->Block.PaletteAnimCount, 5)) {
        const TPaletteAnim& a = Map->Block.PaletteAnims[line];
        p.setPen(QPen(QColor(255, 0, 0), 1));
        p.setBrush(Qt::NoBrush);
        for (int k = a.FirstColor; k <= std::min<int>(a.LastColor, 255); ++k)
            p.drawRect(9 * (k % 16), 9 * (k / 16), 8, 8);
    }
    p.end();
    PaletteImage->update();
}

void TTilePropertiesDialog::PaletteImageMouseDown(Qt::MouseButton button, int x, int y) {
    if (!HaveLevel() || x < 0 || y < 0) return;
    const int line = lstPaletteAnims->currentRow();
    if (line < 0 || line >= std::min<int>(Map->Block.PaletteAnimCount, 5)) return;
    const int k = x / 9 + 16 * (y / 9);
    if (k > 255) return;
    TPaletteAnim& a = Map->Block.PaletteAnims[line];
    if (button == Qt::LeftButton) {
        a.FirstColor = uint16_t(k);
        a.FirstColorCopy = uint16_t(k);
    } else if (button == Qt::RightButton) {
        a.LastColor = uint16_t(k);
    } else {
        return;
    }
    Map->NoteChange();
    FillPaletteAnimList();
}

void TTilePropertiesDialog::PaletteImageMouseMove(int x, int y) {
    lbPaletteIndex->setText(QString("Color: %1").arg(x / 9 + 16 * (y / 9)));
}

void TTilePropertiesDialog::lstPaletteAnimsClick() { DrawPalette(); }

void TTilePropertiesDialog::sePaletteAnimsChange() {
    if (Loading || !HaveLevel()) return;
    // At most the 5 entries that the level block holds.
    const uint16_t count = uint16_t(std::clamp(sePaletteAnims->Number(), 0, 5));
    if (Map->Block.PaletteAnimCount != count) {
        Map->Block.PaletteAnimCount = count;
        Map->NoteChange();
    }
    FillPaletteAnimList();
}

void TTilePropertiesDialog::FormClose() {
    if (!Modified) return;
    if (OnLevelTilesChanged) OnLevelTilesChanged();
    Modified = false;
}

void TTilePropertiesDialog::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    FormClose();
}

void TTilePropertiesDialog::mouseMoveEvent(QMouseEvent* e) {
    FormMouseMove();
    QDialog::mouseMoveEvent(e);
}

bool TTilePropertiesDialog::eventFilter(QObject* watched, QEvent* e) {
    if (watched == TilePropsGrid->viewport() && e->type() == QEvent::MouseMove) FormMouseMove();
    return QDialog::eventFilter(watched, e);
}
