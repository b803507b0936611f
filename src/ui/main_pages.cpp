// The six pages of EditorPages: the Tiles page, the window's side of the other pages (which are
// classes of their own, page_*.cpp), the side list refresh and the item buttons' pictures.
#include "main.h"
#include "level_props_dialog.h"
#include "tile_props_dialog.h"
#include "page_doors.h"
#include "page_locks.h"
#include "page_objects.h"
#include "page_other.h"
#include "page_parts.h"
#include "page_switches.h"
#include "page_transblocks.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

using namespace PageParts;

void TMainWindow::CreatePages() {
    PageTiles = new QWidget();
    PageTiles->setObjectName("PageTiles");
    PageObjects = PgObjects = new TObjectsPage(*this, Map);
    PageDoors = PgDoors = new TDoorsPage(*this, Map);
    PageSwitches = PgSwitches = new TSwitchesPage(*this, Map);
    PageLocks = PgLocks = new TLocksPage(*this, Map);
    PageOther = PgOther = new TOtherPage(*this, Map);
    const std::pair<QWidget*, const char*> pages[6] = {
        {PageTiles, "Tiles"},       {PageObjects, "Objects"}, {PageDoors, "Doors"},
        {PageSwitches, "Switches"}, {PageLocks, "Locks"},     {PageOther, "Other"}};
    for (const auto& [page, caption] : pages) EditorPages->addTab(page, caption);
    // The transformation block panel starts on the Locks page.
    pnTansblock = new TTransBlockPanel(PageLocks, *this, Map, Tileset);
    PgSwitches->TransBlocks = pnTansblock;
    PgLocks->TransBlocks = pnTansblock;
    CreateTilesPage();
}

void TMainWindow::CreateTilesPage() {
    QWidget* p = PageTiles;
    BlockImageFrame = Named(new QFrame(p), "BlockImageFrame");
    BlockImageFrame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    BlockImageFrame->setGeometry(4, 4, 260, 260);
    BlockImage = Named(new TImageWidget(p), "BlockImage");
    BlockImage->setGeometry(6, 6, 256, 256);
    BlockImage->Picture = QImage(256, 256, QImage::Format_RGB32);
    BlockImage->Picture.fill(palette().color(QPalette::Button));

    rbTileMode = Named(new QRadioButton("Tile mode", p), "rbTileMode");
    rbTileMode->setGeometry(8, 270, 120, 20);
    rbPatternMode = Named(new QRadioButton("Pattern mode", p), "rbPatternMode");
    rbPatternMode->setGeometry(8, 290, 120, 20);
    rbBlockMode = Named(new QRadioButton("Block mode", p), "rbBlockMode");
    rbBlockMode->setGeometry(8, 310, 120, 20);
    rbTileMode->setChecked(true);
    cbAllLayers = Named(new QCheckBox("All layers mode", p), "cbAllLayers");
    cbAllLayers->setGeometry(8, 334, 124, 20);
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{rbTileMode, rbPatternMode, rbBlockMode, cbAllLayers}) {
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QAbstractButton::clicked, this, [this] { Guard([this] { EditingModeChange(); }); });
    }

    lbBrushWidth = Label(p, "lbBrushWidth", "Brush width:", 136, 270);
    lbBrushHeight = Label(p, "lbBrushHeight", "Brush height:", 136, 310);
    auto makeTrack = [&](const char* name, int y) {
        auto* t = Named(new QSlider(Qt::Horizontal, p), name);
        t->setRange(1, 8);
        t->setValue(1);
        t->setPageStep(1);
        t->setTickPosition(QSlider::TicksBelow);
        t->setTickInterval(1);
        t->setFocusPolicy(Qt::NoFocus);
        t->setGeometry(132, y, 104, 22);
        connect(t, &QSlider::valueChanged, this, [this] { Guard([this] { tbBrushSizeChange(); }); });
        return t;
    };
    tbBrushWidth = makeTrack("tbBrushWidth", 286);
    tbBrushHeight = makeTrack("tbBrushHeight", 326);
    lbBrushWidthVal = Label(p, "lbBrushWidthVal", "1", 242, 289);
    lbBrushHeightVal = Label(p, "lbBrushHeightVal", "1", 242, 329);

    btnSavePreset = Button(p, "btnSavePreset", MainTexts::SavePatternAsPreset, QRect(140, 356, 121, 21));
    // Wide enough for either caption in the window's face: the button grows to the left, its
    // right edge where the layout puts it.
    int width = btnSavePreset->width();
    for (const char* caption : {MainTexts::SaveBlockAsPreset, MainTexts::SavePatternAsPreset}) {
        btnSavePreset->setText(caption);
        width = std::max(width, btnSavePreset->sizeHint().width());
    }
    btnSavePreset->setGeometry(261 - width, 356, width, 21);
    btnSavePreset->hide();
}

// ---------------------------------------------------------------------------------------------

void TMainWindow::EditorPagesChange() {
    // Below the buttons of the Switches page, below the target box and the line of the Locks page.
    if (IsMode(SwitchesPage)) {
        pnTansblock->setParent(PageSwitches);
        pnTansblock->move(0, 190);
        pnTansblock->show();
        // Shown for a switch that transforms tiles only.
        PgSwitches->ShowSwitch(PgSwitches->SelectedSwitch());
    } else if (IsMode(LocksPage)) {
        pnTansblock->setParent(PageLocks);
        pnTansblock->move(0, 214);
        pnTansblock->show();
    }
    BrushChanged();
    RefreshSideLists();
    // The map shows the selected door's scrolling borders while the Doors page is active.
    if (IsMode(DoorsPage) != PgDoors->BordersShown) {
        PgDoors->BordersShown = IsMode(DoorsPage);
        RedrawMap();
    }
    // The Switches page rebuilds the block list, and with it the target box of the Locks page:
    // back on the Locks page the selected lock shows its target again.
    if (IsMode(LocksPage)) PgLocks->ShowLock(PgLocks->SelectedLock());
}

void TMainWindow::EditingModeChange() {
    PresetKind = rbPatternMode->isChecked() ? 0 : 1;
    BrushChanged();
    if (isVisible()) EditorPages->setFocus();
    btnSavePreset->hide();
}

void TMainWindow::tbBrushSizeChange() {
    lbBrushWidthVal->setText(QString::number(tbBrushWidth->value()));
    lbBrushHeightVal->setText(QString::number(tbBrushHeight->value()));
}

void TMainWindow::RefreshSideLists() {
    uint8_t& flags = Map.RefreshFlags;
    auto take = [&](uint8_t flag) {
        const bool set = flags & flag;
        flags = uint8_t(flags & ~flag);
        return set;
    };
    if (take(rfObjectTypes)) PgObjects->FillTypeChoices();
    if (IsMode(ObjectsPage) && take(rfObjects)) PgObjects->FillList();
    if (IsMode(DoorsPage) && take(rfDoors)) PgDoors->FillList();
    // The Switches page rebuilds the block list whatever the flag says.
    if (IsMode(SwitchesPage) || (IsMode(LocksPage) && (flags & rfTransBlocks))) {
        take(rfTransBlocks);
        pnTansblock->FillList();
        PgLocks->SetTransBlockChoices(pnTansblock->EntryTexts());
    }
    if (IsMode(SwitchesPage) && take(rfSwitches)) PgSwitches->FillList();
    if (IsMode(LocksPage) && take(rfLocks)) PgLocks->FillList();
    if (IsMode(OtherPage) && take(rfOther)) PgOther->Fill();
}

void TMainWindow::RefreshLevelProperties() {
    if (LevelPropertiesDialog) LevelPropertiesDialog->RefreshLevelProperties();
}

int TMainWindow::ChosenObjectType() const { return PgObjects->ChosenType(); }

QString TMainWindow::ObjectEntryText(int slot, uint16_t type) const {
    return PgObjects->ObjectEntryText(slot, type);
}

void TMainWindow::ShowObject(int slot) { PgObjects->ShowObject(slot); }
void TMainWindow::ShowDoor(int door) { PgDoors->ShowDoor(door); }
void TMainWindow::ShowSwitch(int index) { PgSwitches->ShowSwitch(index); }
void TMainWindow::ShowLock(int index) { PgLocks->ShowLock(index); }
void TMainWindow::ShowTransBlock(int index) { pnTansblock->ShowTransBlock(index); }
void TMainWindow::lstObjectListClick() { PgObjects->lstObjectListClick(); }
void TMainWindow::lstDoorListClick() { PgDoors->lstDoorListClick(); }
void TMainWindow::lstSwitchListClick() { PgSwitches->lstSwitchListClick(); }
void TMainWindow::lstLockListClick() { PgLocks->lstLockListClick(); }

void TMainWindow::LinkPropertyDialogs() {
    TilePropertiesDialog->OnLevelTilesChanged = [this] {
        RedrawMiniMap();
        RedrawMap();
        // The item buttons show the first tile of each item kind.
        DrawItemButtonGlyphs();
    };
    LevelPropertiesDialog->OnTransBlockDataChanged = [this] {
        // The block list, the lock targets and the block marks on the map follow the data.
        Map.RefreshFlags |= rfTransBlocks | rfSwitches | rfLocks;
        RefreshSideLists();
        RedrawMap();
    };
}

// ---- TPageHost

void TMainWindow::PageRedrawMap() { RedrawMap(); }
void TMainWindow::PageUpdateCursorOverlay() { UpdateCursorOverlay(); }
void TMainWindow::PageCenterViewOn(int column, int row) { CenterViewOn(column, row); }
void TMainWindow::PageRefreshSideLists() { RefreshSideLists(); }

void TMainWindow::DrawItemButtonGlyphs() {
    const QImage& sheet = Tileset.TileSheet;
    for (int i = 0; i < 5; ++i) {
        QToolButton* b = ItemButtons[i];
        if (!b) continue;
        const int t = Map.Block.ItemFirstTile[i];
        QImage glyph(32, 32, QImage::Format_RGB32);
        glyph.fill(palette().color(QPalette::Button));
        QPainter p(&glyph);
        if (t == 0 || sheet.isNull()) {
            p.setPen(QPen(palette().color(QPalette::Dark), 0));
            p.drawRect(0, 0, 31, 31);
        } else {
            p.drawImage(QRect(0, 0, 32, 32), sheet, QRect((t % 20) * 16, (t / 20) * 16, 16, 16));
        }
        p.end();
        b->setIcon(QIcon(QPixmap::fromImage(glyph)));
    }
}
