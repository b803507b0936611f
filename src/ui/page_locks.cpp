/*
 * Builds the Locks page and ties it to the level model and to the window's shared transformation
 * block panel. A list click goes through Shown to ShowLock, which fills the colour and target rows
 * and has the panel select the lock's target block. The panel in turn refills the target box
 * through OnListFilled whenever its own list is filled. The panel is docked here when the page is
 * built and again on every Entering. Left clicks on the map place the shown lock; middle clicks
 * show the switch or lock on the cell.
 */
#include "page_locks.h"
#include "_map.h"
#include "page_host.h"
#include "page_parts.h"
#include "page_transblocks.h"
#include <QFrame>

using namespace PageParts;

TLocksPage::TLocksPage(TPageHost& host, TMap& map, TTransBlockPanel& panel)
    : Host(host), Map(map), Panel(panel) {
    setObjectName("PageLocks");
    lstLockList = List(this, "lstLockList", QRect(2, 2, 130, 150));
    lbLockNumber = TextLabel(this, "lbLockNumber", "Lock", QRect(140, 6, 128, 16));
    lbLockPosition = TextLabel(this, "lbLockPosition", "", QRect(140, 24, 128, 16));
    lbLockType = Label(this, "lbLockType", "Type:", 140, 44);
    cbxLockType = Combo(this, "cbxLockType", QRect(138, 60, 130, 24));
    // The items are in colour-number order, matching the letters of EntryText; no item is chosen
    // until a lock is shown.
    cbxLockType->addItems({"0 - Yellow", "1 - Red", "2 - Green", "3 - Blue"});
    cbxLockType->setCurrentIndex(-1);
    btnLockAdd = Button(this, "btnLockAdd", "Add new", QRect(138, 96, 130, 24));
    btnLockRemove = Button(this, "btnLockRemove", "Remove last", QRect(138, 126, 130, 24));
    // The block entries are long: the target box takes the page's width.
    lbLockTransblock = Label(this, "lbLockTransblock", "Target transformation block:", 6, 160);
    cbxLockTransblock = Combo(this, "cbxLockTransblock", QRect(4, 178, 264, 24));
    Bevel1 = Named(new QFrame(this), "Bevel1");
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    Bevel1->setGeometry(2, 208, 266, 4);

    // The fields of the shown lock; the colour is listed (a letter), the target is not.
    TFieldRows& f = Shown.Fields;
    f.AddLabel(lbLockNumber, [](int n) { return QString("Lock %1").arg(n); }, "Lock");
    f.AddLabel(lbLockPosition, [this](int n) {
        const TLock& k = Map.Block.Locks[n];
        return QString("Position: (%1 , %2)").arg(k.X).arg(k.Y);
    });
    f.Add(cbxLockType, Map, TLockField::Color).InGroup(ColorGroup);
    // Colour and target are separate groups, so a change of one box stores only its own field; the
    // target stores NoTransBlock when no item is chosen.
    f.Add(cbxLockTransblock, Map, TLockField::TransBlock).InGroup(TargetGroup).WhenNoneChosen(NoTransBlock);
    // The target box lists the blocks of the block list.
    Panel.OnListFilled = [this](const QStringList& texts) { SetTransBlockChoices(texts); };
    // The panel starts on this page.
    Panel.DockOn(this, PanelPlace);

    Shown.Bind(lstLockList, this, [this](int row) { ShowLock(row); });
    connect(lstLockList, &QListWidget::doubleClicked, this, [this] { lstLockListDblClick(); });
    connect(cbxLockType, &QComboBox::activated, this, [this] { cbxLockTypeChange(); });
    connect(cbxLockTransblock, &QComboBox::activated, this, [this] { cbxLockTransblockChange(); });
    connect(btnLockAdd, &QPushButton::clicked, this, [this] { btnLockAddClick(); });
    connect(btnLockRemove, &QPushButton::clicked, this, [this] { btnLockRemoveClick(); });
}

QString TLocksPage::EntryText(const TMap& map, int index) {
    const TLock& k = map.Block.Locks[index];
    QString text = QString("Lock %1").arg(index);
    // Only colours 0 to 3 get a letter; for example, lock 3 with colour 1 at (12, 5) reads "Lock 3
    // [R] (12 , 5)".
    if (k.Color <= 3) text += QString(" [%1]").arg(QChar("YRGB"[k.Color]));
    return text + QString(" (%1 , %2)").arg(k.X).arg(k.Y);
}

void TLocksPage::SetTransBlockChoices(const QStringList& texts) {
    cbxLockTransblock->clear();
    cbxLockTransblock->addItems(texts);
    // The cleared box chooses nothing; the shown lock's target comes back only when the lock is
    // filled again, as Entered and RefreshLists do.
    cbxLockTransblock->setCurrentIndex(-1);
}

void TLocksPage::FillList() {
    QStringList texts;
    for (int i = 0; i < Map.LocksInUse(); ++i) texts << EntryText(Map, i);
    ShowLock(ReplaceEntries(lstLockList, texts));
}

int TLocksPage::SelectedLock() const { return Shown.Index(); }

void TLocksPage::ShowLock(int n) {
    Shown.Showing(n < Map.LocksInUse() ? n : -1);
    Shown.FillFields(Host.PageUpdating());
    const int shown = Shown.Index();
    // With no lock shown, the panel keeps its current selection.
    if (shown < 0) return;
    // The block list shows the target (none for one beyond the blocks).
    const uint16_t target = Map.Block.Locks[shown].TransBlock;
    Panel.SelectBlock(target == NoTransBlock ? -1 : int(target));
}

void TLocksPage::lstLockListClick() { ShowLock(Selected(lstLockList)); }

void TLocksPage::lstLockListDblClick() {
    const int n = SelectedLock();
    if (n < 0) return;
    // Lock positions are cells, so they go to the view without the division by 16 that door
    // destinations need.
    Host.PageCenterViewOn(Map.Block.Locks[n].X, Map.Block.Locks[n].Y);
}

void TLocksPage::cbxLockTypeChange() {
    // The list entry's letter follows the colour.
    if (Shown.StoreFields(ColorGroup).Refresh) Host.PageRefreshSideLists();
}

void TLocksPage::cbxLockTransblockChange() {
    // The box's items are the panel's entries, so the box index is also the block index; only the
    // target group is stored.
    Panel.SelectBlock(cbxLockTransblock->currentIndex());
    Shown.StoreFields(TargetGroup);
}

void TLocksPage::btnLockAddClick() {
    if (Map.AddLock() != TEdit::Changed) return;
    Host.PageRefreshSideLists();
    // The new lock is shown so that the next click on the map places it.
    ShowLock(Map.LocksInUse() - 1);
    // The new lock's mark at the level's corner.
    Host.PageRedrawMap();
}

void TLocksPage::btnLockRemoveClick() {
    if (Map.RemoveLastLock() != TEdit::Changed) return;
    Host.PageRedrawMap();
    Host.PageRefreshSideLists();
}

// ---- The map

bool TLocksPage::MapLeftDown(const TMapPress& p) {
    // The lock's cell, and its corner one cell up and left; with no lock shown nothing at all.
    if (Map.SetLockPosition(SelectedLock(), uint32_t(p.X), uint32_t(p.Y)) == TEdit::Refused) return false;
    // The list is refreshed because each entry's text shows the position; a refused placement
    // returns false with nothing refreshed.
    Host.PageRefreshSideLists();
    return true;
}

void TLocksPage::MapMiddleDown(const TMapPress& p) { ShowSwitchOrLockAt(Host, Map, p.X, p.Y); }

// The panel is docked again on every entry because the Switches page takes it while that page is
// active.
void TLocksPage::Entering() { Panel.DockOn(this, PanelPlace); }

void TLocksPage::RefreshLists() {
    // The blocks come first: refilling the panel refills the target box, so the lock list that
    // follows shows its lock's target among the new items.
    if (Map.TakeRefresh(rfTransBlocks)) Panel.FillList();
    if (Map.TakeRefresh(rfLocks)) FillList();
}
