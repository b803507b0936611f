/*
 * Builds the Doors page's controls at fixed positions and ties them to the level model through the
 * page host. A list click goes through Shown to ShowDoor, which fills the field rows from the
 * door's record and has the map redrawn for its scrolling borders. Spin-box edits store the rows
 * back. Add and remove go through TMap and then refresh the side lists. On the map, the tool
 * button that is down decides whether a selection sets the shown door's entrance or a click sets
 * its destination. RefreshLists rebuilds the list only when the model's door refresh flag is set.
 */
#include "page_doors.h"
#include "_map.h"
#include "page_host.h"
#include "page_parts.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QToolButton>

using namespace PageParts;

TDoorsPage::TDoorsPage(TPageHost& host, TMap& map) : Host(host), Map(map) {
    setObjectName("PageDoors");
    lstDoorList = List(this, "lstDoorList", QRect(2, 2, 130, 150));
    lbDoorNumber = TextLabel(this, "lbDoorNumber", "Door 0", QRect(140, 6, 128, 16));
    auto* group = new QButtonGroup(this);
    // In an exclusive group one button is down at a time; with "Set entrance" checked at the
    // start, exactly one of the two is always down, which Holds and the map handlers depend on.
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
        StyleToolButton(b);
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
    // The four arrays are parallel and indexed Left, Right, Top, Bottom like lbDoorBorder and
    // seDoorBorder; each row sits 28 pixels below the one before.
    const char* labels[4] = {"lbDoorBorderLeft", "lbDoorBorderRight", "lbDoorBorderTop", "lbDoorBorderBottom"};
    const char* spins[4] = {"seDoorBorderLeft", "seDoorBorderRight", "seDoorBorderTop", "seDoorBorderBottom"};
    const char* captions[4] = {"Left scrolling border:", "Right scrolling border:",
                               "Top scrolling border:", "Bottom scrolling border:"};
    const TDoorField fields[4] = {TDoorField::BorderLeft, TDoorField::BorderRight, TDoorField::BorderTop,
                                  TDoorField::BorderBottom};
    for (int i = 0; i < 4; ++i) {
        lbDoorBorder[i] = Label(this, labels[i], captions[i], 6, 258 + 28 * i);
        seDoorBorder[i] = Spin(this, spins[i], SpinMin, SpinMax, QRect(176, 254 + 28 * i, 90, 24));
        // All four spin boxes share one handler, which stores every group at once.
        seDoorBorder[i]->OnChange = [this] { seDoorBorderChange(); };
    }

    // The fields of the shown door; the map draws its scrolling borders.
    TFieldRows& f = Shown.Fields;
    f.AddLabel(lbDoorNumber, [](int n) { return QString("Door %1").arg(n); }, "Door");
    f.AddLabel(lbDoorEntrance, [this](int n) {
        const TDoor& d = Map.Block.Doors[n];
        return QString::asprintf("Entrance: %d : %d , %d : %d", d.EntranceLeft, d.EntranceRight, d.EntranceTop,
                                 d.EntranceBottom);
    });
    f.AddLabel(lbDoorDestination, [this](int n) {
        const TDoor& d = Map.Block.Doors[n];
        // DestX and DestY are level pixels: /16 gives the cell and %16 the pixel within it, so a
        // DestX of 100 shows as 6.4.
        return QString::asprintf("Destination: %d.%d , %d.%d", d.DestX / 16, d.DestX % 16, d.DestY / 16, d.DestY % 16);
    });
    // The border rows are marked Follows so that storing a changed border can ask for a map
    // redraw, which seDoorBorderChange checks.
    for (int i = 0; i < 4; ++i) f.Add(seDoorBorder[i], Map, fields[i]).Follows();

    // Shown calls ShowDoor with the row the list selects.
    Shown.Bind(lstDoorList, this, [this](int row) { ShowDoor(row); });
    connect(lstDoorList, &QListWidget::doubleClicked, this, [this] { lstDoorListDblClick(); });
    connect(btnDoorAdd, &QPushButton::clicked, this, [this] { btnDoorAddClick(); });
    connect(btnDoorRemove, &QPushButton::clicked, this, [this] { btnDoorRemoveClick(); });
}

QString TDoorsPage::EntryText(const TMap& map, int door) {
    const TDoor& d = map.Block.Doors[door];
    // The entry shows the entrance's left and top cells, for example "Door 2  (10 , 4)".
    return QString("Door %1  (%2 , %3)").arg(door).arg(d.EntranceLeft).arg(d.EntranceTop);
}

void TDoorsPage::FillList() {
    QStringList texts;
    // Only the first DoorsInUse records are listed; records past the count are not shown.
    for (int i = 0; i < Map.DoorsInUse(); ++i) texts << EntryText(Map, i);
    ShowDoor(ReplaceEntries(lstDoorList, texts));
}

int TDoorsPage::SelectedDoor() const { return Shown.Index(); }

void TDoorsPage::ShowDoor(int n) {
    // An index at or past the count becomes -1, which shows no door; -1 itself stays -1.
    Shown.Showing(n < Map.DoorsInUse() ? n : -1);
    // FillFields gets the Updating guard so the controls' change handlers do not write the values
    // back while they are filled.
    Shown.FillFields(Host.PageUpdating());
    // The map shows the scrolling borders of the door shown.
    if (Shown.Index() >= 0) Host.PageRedrawMap();
}

void TDoorsPage::lstDoorListClick() { ShowDoor(Selected(lstDoorList)); }

void TDoorsPage::lstDoorListDblClick() {
    const int n = SelectedDoor();
    if (n < 0) return;
    const TDoor& d = Map.Block.Doors[n];
    // The view centres on the entrance's top-left cell or on the destination's cell, whichever
    // tool button is down.
    if (sbDoorEntrance->isChecked())
        Host.PageCenterViewOn(d.EntranceLeft, d.EntranceTop);
    else
        Host.PageCenterViewOn(d.DestX / 16, d.DestY / 16);
}

void TDoorsPage::btnDoorAddClick() {
    // When the model refuses the add, or nothing changes, the page stays as it is.
    if (Map.AddDoor() != TEdit::Changed) return;
    Host.PageRefreshSideLists();
    // The new door is the one shown, so that its fields and a drag on the map edit it.
    ShowDoor(Map.DoorsInUse() - 1);
}

void TDoorsPage::btnDoorRemoveClick() {
    // Only the count shrinks: the record stays as it is until a door is added again.
    if (Map.RemoveLastDoor() != TEdit::Changed) return;
    Host.PageRedrawMap();
    Host.PageRefreshSideLists();
}

void TDoorsPage::seDoorBorderChange() {
    // This skips changes that come from ShowDoor filling the spin boxes.
    if (Host.PageUpdating()) return;
    if (Shown.StoreFields(TFieldRows::AllGroups).MapFollows) Host.PageRedrawMap();
}

// ---- The map

bool TDoorsPage::Holds(TEditorMode mode, const TShiftState&, bool) const {
    // A selection counts only under "Set entrance" and a pixel placement only under "Set dest.";
    // every other mode returns false.
    switch (mode) {
    case AreaSelect: return sbDoorEntrance->isChecked();
    case PixelPlace: return sbDoorDestination->isChecked();
    default: return false;
    }
}

// Reached only while "Set dest." is down ("Set entrance" makes a press start a selection).
bool TDoorsPage::MapLeftDown(const TMapPress& p) {
    const int door = SelectedDoor();
    const QRect place = PlacementBox(p.Cursor);
    // The destination is the box's top-left corner in level pixels; the door is shown again only
    // when the model accepts it. The press counts as handled in every case.
    if (Map.SetDoorDestination(door, uint16_t(place.x()), uint16_t(place.y())) != TEdit::Refused) ShowDoor(door);
    return true;
}

// The selection made under "Set entrance": the shown door's entrance, and with "Auto-set
// opposite dest." its partner's destination just inside it.
bool TDoorsPage::MapSelectionDone(const TMapArea& a) {
    // The checkbox tells the model whether to set the partner's destination as well. The side
    // lists are refreshed because each entry's text shows the entrance.
    if (Map.SetDoorEntrance(SelectedDoor(), a.Left, a.Top, a.Right, a.Bottom, cbDoorAutoSet->isChecked()) !=
        TEdit::Refused)
        Host.PageRefreshSideLists();
    return true;
}

QRect TDoorsPage::PlacementBox(const TMapCursor& c) const {
    // For example, PixelX 100 and PixelY 50 give (90, 31, 20, 38); the uint16_t cast wraps
    // positions left of or above the level's edge to large values.
    return QRect(uint16_t(c.PixelX - 10), uint16_t(c.PixelY - 19), 20, 38);
}

void TDoorsPage::RefreshLists() {
    // The list is rebuilt only when the door refresh flag is set.
    if (Map.TakeRefresh(rfDoors)) FillList();
}
