#include "page_doors.h"
#include "_map.h"
#include "page_host.h"
#include "page_parts.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QToolButton>
#include <cstring>

using namespace PageParts;

TDoorsPage::TDoorsPage(TPageHost& host, TMap& map) : Host(host), Map(map) {
    setObjectName("PageDoors");
    lstDoorList = List(this, "lstDoorList", QRect(2, 2, 130, 150));
    lbDoorNumber = TextLabel(this, "lbDoorNumber", "Door 0", QRect(140, 6, 128, 16));
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    sbDoorEntrance = Named(new QToolButton(this), "sbDoorEntrance");
    sbDoorEntrance->setText("Set entrance");
    sbDoorEntrance->setGeometry(138, 28, 130, 24);
    sbDoorDestination = Named(new QToolButton(this), "sbDoorDestination");
    sbDoorDestination->setText("Set dest.");
    sbDoorDestination->setGeometry(138, 56, 130, 24);
    for (QToolButton* b : {sbDoorEntrance, sbDoorDestination}) {
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        group->addButton(b);
    }
    sbDoorEntrance->setChecked(true);
    btnDoorAdd = Button(this, "btnDoorAdd", "Add new", QRect(2, 156, 62, 24));
    btnDoorRemove = Button(this, "btnDoorRemove", "Remove last", QRect(68, 156, 84, 24));
    lbDoorEntrance = TextLabel(this, "lbDoorEntrance", "", QRect(6, 188, 262, 16));
    lbDoorDestination = TextLabel(this, "lbDoorDestination", "", QRect(6, 206, 262, 16));
    cbDoorAutoSet = Named(new QCheckBox("Auto-set opposite dest.", this), "cbDoorAutoSet");
    cbDoorAutoSet->setGeometry(6, 226, 200, 20);
    cbDoorAutoSet->setChecked(true);
    const char* labels[4] = {"lbDoorBorderLeft", "lbDoorBorderRight", "lbDoorBorderTop", "lbDoorBorderBottom"};
    const char* spins[4] = {"seDoorBorderLeft", "seDoorBorderRight", "seDoorBorderTop", "seDoorBorderBottom"};
    const char* captions[4] = {"Left scrolling border:", "Right scrolling border:",
                               "Top scrolling border:", "Bottom scrolling border:"};
    for (int i = 0; i < 4; ++i) {
        lbDoorBorder[i] = Label(this, labels[i], captions[i], 6, 258 + 28 * i);
        seDoorBorder[i] = Spin(this, spins[i], SpinMin, SpinMax, QRect(176, 254 + 28 * i, 90, 24));
        seDoorBorder[i]->OnChange = [this] { seDoorBorderChange(); };
    }
    Shown.Bind(lstDoorList, this, [this](int row) { ShowDoor(row); });
    connect(lstDoorList, &QListWidget::doubleClicked, this, [this] { lstDoorListDblClick(); });
    connect(btnDoorAdd, &QPushButton::clicked, this, [this] { btnDoorAddClick(); });
    connect(btnDoorRemove, &QPushButton::clicked, this, [this] { btnDoorRemoveClick(); });
}

QString TDoorsPage::EntryText(const TMap& map, int door) {
    const TDoor& d = map.Block.Doors[door];
    return QString("Door %1  (%2 , %3)").arg(door).arg(d.EntranceLeft).arg(d.EntranceTop);
}

void TDoorsPage::FillList() {
    QStringList texts;
    const int count = std::min<int>(Map.Block.DoorCount, 10);
    for (int i = 0; i < count; ++i) texts << EntryText(Map, i);
    ShowDoor(ReplaceEntries(lstDoorList, texts));
}

int TDoorsPage::SelectedDoor() const { return Shown.Index(); }

void TDoorsPage::ShowDoor(int n) {
    Shown.Showing(n < std::min<int>(Map.Block.DoorCount, 10) ? n : -1);
    bool& updating = Host.PageUpdating();
    const bool was = updating;
    updating = true;
    if (n < 0 || n >= std::min<int>(Map.Block.DoorCount, 10)) {
        lbDoorNumber->setText("Door");
        lbDoorEntrance->setText(QString());
        lbDoorDestination->setText(QString());
        for (TSpinEdit* s : seDoorBorder) s->setValue(0);
        updating = was;
        return;
    }
    const TDoor& d = Map.Block.Doors[n];
    lbDoorNumber->setText(QString("Door %1").arg(n));
    lbDoorEntrance->setText(QString::asprintf("Entrance: %d : %d , %d : %d", d.EntranceLeft,
                                              d.EntranceRight, d.EntranceTop, d.EntranceBottom));
    lbDoorDestination->setText(QString::asprintf("Destination: %d.%d , %d.%d", d.DestX / 16,
                                                 d.DestX % 16, d.DestY / 16, d.DestY % 16));
    const int borders[4] = {d.BorderLeft, d.BorderRight, d.BorderTop, d.BorderBottom};
    for (int i = 0; i < 4; ++i) seDoorBorder[i]->setValue(borders[i]);
    updating = was;
    // The map shows the scrolling borders of the selected door.
    Host.PageRedrawMap();
}

void TDoorsPage::lstDoorListClick() { ShowDoor(Selected(lstDoorList)); }

void TDoorsPage::lstDoorListDblClick() {
    const int n = SelectedDoor();
    if (n < 0 || n >= std::min<int>(Map.Block.DoorCount, 10)) return;
    const TDoor& d = Map.Block.Doors[n];
    if (sbDoorEntrance->isChecked())
        Host.PageCenterViewOn(d.EntranceLeft, d.EntranceTop);
    else
        Host.PageCenterViewOn(d.DestX / 16, d.DestY / 16);
}

void TDoorsPage::btnDoorAddClick() {
    TLevelBlock& b = Map.Block;
    if (!Map.Loaded || b.DoorCount >= 10) return;
    TDoor& d = b.Doors[b.DoorCount];
    d = TDoor{};
    d.BorderRight = b.BorderRight;
    d.BorderBottom = b.BorderBottom;
    ++b.DoorCount;
    Map.RefreshFlags |= rfDoors;
    Map.NoteChange();
    Host.PageRefreshSideLists();
}

void TDoorsPage::btnDoorRemoveClick() {
    TLevelBlock& b = Map.Block;
    if (!Map.Loaded || b.DoorCount == 0) return;
    // Only the count shrinks: the record stays as it is until a door is added again.
    b.DoorCount = uint16_t(std::min<int>(b.DoorCount, 10) - 1);
    Map.RefreshFlags |= rfDoors;
    Map.NoteChange();
    Host.PageRedrawMap();
    Host.PageRefreshSideLists();
}

void TDoorsPage::seDoorBorderChange() {
    if (Host.PageUpdating()) return;
    const int n = SelectedDoor();
    if (n < 0 || n >= std::min<int>(Map.Block.DoorCount, 10)) return;
    TDoor& d = Map.Block.Doors[n];
    const TDoor before = d;
    d.BorderLeft = uint16_t(seDoorBorder[0]->Number());
    d.BorderRight = uint16_t(seDoorBorder[1]->Number());
    d.BorderTop = uint16_t(seDoorBorder[2]->Number());
    d.BorderBottom = uint16_t(seDoorBorder[3]->Number());
    if (std::memcmp(&before, &d, sizeof d) == 0) return;
    Map.NoteChange();
    Host.PageRedrawMap();
}
