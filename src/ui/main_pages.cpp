// The six pages of EditorPages, the brush picture and the item buttons.
#include "main.h"
#include "level_props_dialog.h"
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
#include <climits>

namespace {
template <class T>
T* Named(T* w, const char* name) {
    w->setObjectName(name);
    return w;
}

QLabel* Label(QWidget* parent, const char* name, const QString& caption, int x, int y) {
    auto* l = Named(new QLabel(caption, parent), name);
    l->move(x, y);
    l->adjustSize();
    return l;
}

QSpinBox* Spin(QWidget* parent, const char* name, int min, int max, QRect r) {
    auto* s = Named(new QSpinBox(parent), name);
    s->setRange(min, max);
    s->setGeometry(r);
    return s;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, QRect r) {
    auto* b = Named(new QPushButton(caption, parent), name);
    b->setGeometry(r);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QListWidget* List(QWidget* parent, const char* name, QRect r) {
    auto* l = Named(new QListWidget(parent), name);
    l->setGeometry(r);
    return l;
}

QComboBox* Combo(QWidget* parent, const char* name, QRect r) {
    auto* c = Named(new QComboBox(parent), name);
    c->setGeometry(r);
    return c;
}

constexpr int SpinMin = INT_MIN / 2;   // spin edits "without limits"
constexpr int SpinMax = INT_MAX / 2;
}  // namespace

void TMainWindow::CreatePages() {
    const char* names[6] = {"PageTiles", "PageObjects", "PageDoors", "PageSwitches", "PageLocks",
                            "PageOther"};
    const char* captions[6] = {"Tiles", "Objects", "Doors", "Switches", "Locks", "Other"};
    QWidget** pages[6] = {&PageTiles, &PageObjects, &PageDoors, &PageSwitches, &PageLocks, &PageOther};
    for (int i = 0; i < 6; ++i) {
        *pages[i] = new QWidget();
        (*pages[i])->setObjectName(names[i]);
        EditorPages->addTab(*pages[i], captions[i]);
    }
    CreateTilesPage();
    CreateObjectsPage();
    CreateDoorsPage();
    CreateSwitchesPage();
    CreateLocksPage();
    CreateOtherPage();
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

    btnSavePreset = Button(p, "btnSavePreset", "Save pattern as preset", QRect(140, 356, 121, 21));
    btnSavePreset->hide();
}

void TMainWindow::CreateObjectsPage() {
    QWidget* p = PageObjects;
    lstObjectList = List(p, "lstObjectList", QRect(2, 2, 92, 380));
    lbObjectNumber = Label(p, "lbObjectNumber", "Object 0", 102, 6);
    cbxObjectType = Combo(p, "cbxObjectType", QRect(100, 24, 164, 24));
    lbObjectPosX = Label(p, "lbObjectPosX", "X = 0 (0)", 102, 54);
    lbObjectPosY = Label(p, "lbObjectPosY", "Y = 0 (0)", 186, 54);
    btnObjectClear = Button(p, "btnObjectClear", "Clear", QRect(100, 74, 80, 24));
    btnObjectCopy = Button(p, "btnObjectCopy", "Copy", QRect(184, 74, 80, 24));
    cbObjectAlignToFloor = Named(new QCheckBox("Align to floor + ", p), "cbObjectAlignToFloor");
    cbObjectAlignToFloor->setGeometry(100, 104, 116, 22);
    seObjectAlignToFloor = Spin(p, "seObjectAlignToFloor", -15, 15, QRect(216, 103, 48, 24));
    lbObjectBehavior = Label(p, "lbObjectBehavior", "Behavior:", 102, 134);
    cbxObjectBehavior = Combo(p, "cbxObjectBehavior", QRect(100, 152, 164, 24));
    for (int i = 0; i < 5; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        pnObjectVar[i] = Named(new QFrame(p), QByteArray("pnObjectVar" + n).constData());
        pnObjectVar[i]->setGeometry(100, 184 + 30 * i, 164, 28);
        lbObjectVar[i] = Label(pnObjectVar[i], QByteArray("lbObjectVar" + n).constData(),
                               QString("Property %1:").arg(i + 1), 2, 6);
        seObjectVar[i] = Spin(pnObjectVar[i], QByteArray("seObjectVar" + n).constData(), 0,
                              i < 2 ? 255 : 65535, QRect(84, 2, 78, 24));
    }
}

void TMainWindow::CreateDoorsPage() {
    QWidget* p = PageDoors;
    lstDoorList = List(p, "lstDoorList", QRect(2, 2, 120, 150));
    lbDoorNumber = Label(p, "lbDoorNumber", "Door 0", 130, 6);
    lbDoorEntrance = Label(p, "lbDoorEntrance", "", 130, 28);
    lbDoorDestination = Label(p, "lbDoorDestination", "", 130, 48);
    auto* group = new QButtonGroup(p);
    group->setExclusive(true);
    sbDoorEntrance = Named(new QToolButton(p), "sbDoorEntrance");
    sbDoorEntrance->setText("Set entrance");
    sbDoorEntrance->setGeometry(128, 72, 76, 24);
    sbDoorDestination = Named(new QToolButton(p), "sbDoorDestination");
    sbDoorDestination->setText("Set dest.");
    sbDoorDestination->setGeometry(206, 72, 60, 24);
    for (QToolButton* b : {sbDoorEntrance, sbDoorDestination}) {
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        group->addButton(b);
    }
    sbDoorEntrance->setChecked(true);
    cbDoorAutoSet = Named(new QCheckBox("Auto-set opposite dest.", p), "cbDoorAutoSet");
    cbDoorAutoSet->setGeometry(6, 158, 200, 22);
    cbDoorAutoSet->setChecked(true);
    btnDoorAdd = Button(p, "btnDoorAdd", "Add new", QRect(128, 102, 66, 24));
    btnDoorRemove = Button(p, "btnDoorRemove", "Remove last", QRect(196, 102, 70, 24));
    const char* labels[4] = {"lbDoorBorderLeft", "lbDoorBorderRight", "lbDoorBorderTop", "lbDoorBorderBottom"};
    const char* spins[4] = {"seDoorBorderLeft", "seDoorBorderRight", "seDoorBorderTop", "seDoorBorderBottom"};
    const char* captions[4] = {"Left scrolling border:", "Right scrolling border:",
                               "Top scrolling border:", "Bottom scrolling border:"};
    for (int i = 0; i < 4; ++i) {
        lbDoorBorder[i] = Label(p, labels[i], captions[i], 6, 194 + 30 * i);
        seDoorBorder[i] = Spin(p, spins[i], SpinMin, SpinMax, QRect(176, 190 + 30 * i, 88, 24));
    }
}

void TMainWindow::CreateSwitchesPage() {
    QWidget* p = PageSwitches;
    lstSwitchList = List(p, "lstSwitchList", QRect(2, 2, 120, 150));
    lbSwitchNumber = Label(p, "lbSwitchNumber", "Switch", 130, 6);
    lbSwitchPosition = Label(p, "lbSwitchPosition", "Position: (0, 0)", 130, 28);
    lbSwitchType = Label(p, "lbSwitchType", "Type:", 130, 50);
    cbxSwitchType = Combo(p, "cbxSwitchType", QRect(128, 68, 136, 24));
    cbxSwitchType->addItems({"0 - (unknown)", "1 - Activate object", "2 - (unknown)",
                             "3 - Transform tiles", "4 - Remove fg.tiles", "5 - Remove objects"});
    cbxSwitchType->setCurrentIndex(-1);
    pnSwitchVar1 = Named(new QFrame(p), "pnSwitchVar1");
    pnSwitchVar1->setGeometry(126, 96, 140, 28);
    lbSwitchVar1 = Label(pnSwitchVar1, "lbSwitchVar1", "Property 1:", 2, 6);
    seSwitchVar1 = Spin(pnSwitchVar1, "seSwitchVar1", 0, 65535, QRect(70, 2, 68, 24));
    pnSwitchVar2 = Named(new QFrame(p), "pnSwitchVar2");
    pnSwitchVar2->setGeometry(126, 126, 140, 28);
    lbSwitchVar2 = Label(pnSwitchVar2, "lbSwitchVar2", "Property 2:", 2, 6);
    seSwitchVar2 = Spin(pnSwitchVar2, "seSwitchVar2", 0, 65535, QRect(70, 2, 68, 24));
    btnSwitchAdd = Button(p, "btnSwitchAdd", "Add new", QRect(128, 158, 66, 24));
    btnSwitchRemove = Button(p, "btnSwitchRemove", "Remove last", QRect(196, 158, 70, 24));

    // The transformation block panel starts on the Locks page.
    pnTansblock = Named(new QFrame(PageLocks), "pnTansblock");
    pnTansblock->setGeometry(0, 190, 268, 140);
    lstTransblockList = List(pnTansblock, "lstTransblockList", QRect(2, 2, 124, 134));
    lbTransblockNumber = Label(pnTansblock, "lbTransblockNumber", "Transformation Block", 132, 2);
    imgTransblock = Named(new TImageWidget(pnTansblock), "imgTransblock");
    imgTransblock->setGeometry(134, 18, 128, 128);
    imgTransblock->Picture = QImage(128, 128, QImage::Format_RGB32);
    imgTransblock->Picture.fill(palette().color(QPalette::Button));
}

void TMainWindow::CreateLocksPage() {
    QWidget* p = PageLocks;
    lstLockList = List(p, "lstLockList", QRect(2, 2, 120, 150));
    lbLockNumber = Label(p, "lbLockNumber", "Lock", 130, 6);
    lbLockPosition = Label(p, "lbLockPosition", "", 130, 28);
    lbLockType = Label(p, "lbLockType", "Type:", 130, 50);
    cbxLockType = Combo(p, "cbxLockType", QRect(128, 68, 136, 24));
    cbxLockType->addItems({"0 - Yellow", "1 - Red", "2 - Green", "3 - Blue"});
    cbxLockType->setCurrentIndex(-1);
    lbLockTransblock = Label(p, "lbLockTransblock", "Target transformation block:", 130, 98);
    lbLockTransblock->setWordWrap(true);
    lbLockTransblock->setGeometry(130, 96, 136, 30);
    cbxLockTransblock = Combo(p, "cbxLockTransblock", QRect(128, 128, 136, 24));
    btnLockAdd = Button(p, "btnLockAdd", "Add new", QRect(128, 156, 66, 24));
    btnLockRemove = Button(p, "btnLockRemove", "Remove last", QRect(196, 156, 70, 24));
    Bevel1 = Named(new QFrame(p), "Bevel1");
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    Bevel1->setGeometry(2, 184, 264, 4);
}

void TMainWindow::CreateOtherPage() {
    QWidget* p = PageOther;
    lbCapsuleCount = Label(p, "lbCapsuleCount", "Capsule count:", 6, 64);
    seCapsuleCount = Spin(p, "seCapsuleCount", SpinMin, SpinMax, QRect(176, 60, 88, 24));
    const char* labels[4] = {"lbBorderLeft", "lbBorderRight", "lbBorderTop", "lbBorderBottom"};
    const char* spins[4] = {"seBorderLeft", "seBorderRight", "seBorderTop", "seBorderBottom"};
    const char* captions[4] = {"Left scrolling border:", "Right scrolling border:",
                               "Top scrolling border:", "Bottom scrolling border:"};
    for (int i = 0; i < 4; ++i) {
        lbBorder[i] = Label(p, labels[i], captions[i], 6, 98 + 30 * i);
        seBorder[i] = Spin(p, spins[i], 0, 0, QRect(176, 94 + 30 * i, 88, 24));
    }
    lbMapFinishPos = Label(p, "lbMapFinishPos", "Where you appear on MAP after you finish this level:", 6, 220);
    lbMapFinishPos->setWordWrap(true);
    lbMapFinishPos->setGeometry(6, 218, 258, 34);
    lbMapFinishPixelX = Label(p, "lbMapFinishPixelX", "X:", 6, 262);
    seMapFinishPixelX = Spin(p, "seMapFinishPixelX", SpinMin, SpinMax, QRect(24, 258, 80, 24));
    lbMapFinishPixelY = Label(p, "lbMapFinishPixelY", "Y:", 120, 262);
    seMapFinishPixelY = Spin(p, "seMapFinishPixelY", SpinMin, SpinMax, QRect(138, 258, 80, 24));
}

// ---------------------------------------------------------------------------------------------

void TMainWindow::EditorPagesChange() {
    if (IsMode(SwitchesPage)) {
        pnTansblock->setParent(PageSwitches);
        // Shown for a switch that transforms tiles only.
        pnTansblock->setVisible(lstSwitchList->currentItem() != nullptr && cbxSwitchType->currentIndex() == 3);
    } else if (IsMode(LocksPage)) {
        pnTansblock->setParent(PageLocks);
        pnTansblock->show();
    }
    BrushChanged();
    RefreshSideLists();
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
    // The lists of the side pages are filled by the page code that edits them; nothing is
    // listed yet.
}

void TMainWindow::RefreshLevelProperties() {
    // The level properties window fills its value lists from the level when it is built out.
}

int TMainWindow::ChosenObjectType() const { return cbxObjectType->currentIndex(); }

QString TMainWindow::ObjectEntryText(int slot, uint16_t type) const {
    if (type == 65535) return QString::number(slot);
    if (type == 0) return QString("%1 - START").arg(slot);
    if (type >= 30) return QString("%1 - ").arg(slot);
    const TLevelSprite& sprite = Map.Block.Sprites[type];
    return QString("%1 - %2").arg(slot).arg(QString::fromLatin1(sprite.Name, int(qstrnlen(sprite.Name, 16))));
}

void TMainWindow::ShowObject(int) {}
void TMainWindow::ShowDoor(int) {}
void TMainWindow::ShowSwitch(int) {}
void TMainWindow::ShowLock(int) {}
void TMainWindow::lstObjectListClick() { ShowObject(lstObjectList->currentRow()); }
void TMainWindow::lstDoorListClick() { ShowDoor(lstDoorList->currentRow()); }
void TMainWindow::lstSwitchListClick() { ShowSwitch(lstSwitchList->currentRow()); }
void TMainWindow::lstLockListClick() { ShowLock(lstLockList->currentRow()); }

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
