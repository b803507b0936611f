#include "page_locks.h"
#include "_map.h"
#include "page_host.h"
#include "page_parts.h"
#include "page_transblocks.h"
#include <QFrame>

using namespace PageParts;

TLocksPage::TLocksPage(TPageHost& host, TMap& map) : Host(host), Map(map) {
    setObjectName("PageLocks");
    lstLockList = List(this, "lstLockList", QRect(2, 2, 130, 150));
    lbLockNumber = TextLabel(this, "lbLockNumber", "Lock", QRect(140, 6, 128, 16));
    lbLockPosition = TextLabel(this, "lbLockPosition", "", QRect(140, 24, 128, 16));
    lbLockType = Label(this, "lbLockType", "Type:", 140, 44);
    cbxLockType = Combo(this, "cbxLockType", QRect(138, 60, 130, 24));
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

    Shown.Bind(lstLockList, this, [this](int row) { ShowLock(row); });
    connect(lstLockList, &QListWidget::doubleClicked, this, [this] { lstLockListDblClick(); });
    connect(cbxLockType, &QComboBox::activated, this, [this] { cbxLockTypeChange(); });
    connect(cbxLockTransblock, &QComboBox::activated, this, [this] { cbxLockTransblockChange(); });
    connect(btnLockAdd, &QPushButton::clicked, this, [this] { btnLockAddClick(); });
    connect(btnLockRemove, &QPushButton::clicked, this, [this] { btnLockRemoveClick(); });
}

int TLocksPage::Count() const { return std::min<int>(Map.Block.LockCount, 15); }

QString TLocksPage::EntryText(const TMap& map, int index) {
    const TLock& k = map.Block.Locks[index];
    QString text = QString("Lock %1").arg(index);
    if (k.Color <= 3) text += QString(" [%1]").arg(QChar("YRGB"[k.Color]));
    return text + QString(" (%1 , %2)").arg(k.X).arg(k.Y);
}

void TLocksPage::SetTransBlockChoices(const QStringList& texts) {
    cbxLockTransblock->clear();
    cbxLockTransblock->addItems(texts);
    cbxLockTransblock->setCurrentIndex(-1);
}

void TLocksPage::FillList() {
    QStringList texts;
    for (int i = 0; i < Count(); ++i) texts << EntryText(Map, i);
    ShowLock(ReplaceEntries(lstLockList, texts));
}

int TLocksPage::SelectedLock() const { return Shown.Index(); }

void TLocksPage::ShowLock(int n) {
    Shown.Showing(n < Count() ? n : -1);
    if (n < 0 || n >= Count()) {
        lbLockNumber->setText("Lock");
        lbLockPosition->setText(QString());
        cbxLockType->setCurrentIndex(-1);
        cbxLockTransblock->setCurrentIndex(-1);
        return;
    }
    const TLock& k = Map.Block.Locks[n];
    lbLockNumber->setText(QString("Lock %1").arg(n));
    lbLockPosition->setText(QString("Position: (%1 , %2)").arg(k.X).arg(k.Y));
    cbxLockType->setCurrentIndex(k.Color < cbxLockType->count() ? int(k.Color) : -1);
    cbxLockTransblock->setCurrentIndex(k.TransBlock < cbxLockTransblock->count() ? int(k.TransBlock) : -1);
    if (TransBlocks) TransBlocks->SelectBlock(k.TransBlock == 65535 ? -1 : int(k.TransBlock));
}

void TLocksPage::lstLockListClick() { ShowLock(Selected(lstLockList)); }

void TLocksPage::lstLockListDblClick() {
    const int n = SelectedLock();
    if (n < 0 || n >= Count()) return;
    Host.PageCenterViewOn(Map.Block.Locks[n].X, Map.Block.Locks[n].Y);
}

void TLocksPage::cbxLockTypeChange() {
    const int n = SelectedLock();
    if (n < 0 || n >= Count() || cbxLockType->currentIndex() < 0) return;
    TLock& k = Map.Block.Locks[n];
    const uint16_t color = uint16_t(cbxLockType->currentIndex());
    if (k.Color == color) return;
    k.Color = color;
    Map.NoteChange();
    Map.RefreshFlags |= rfLocks;
    Host.PageRefreshSideLists();
}

void TLocksPage::cbxLockTransblockChange() {
    const int chosen = cbxLockTransblock->currentIndex();
    if (TransBlocks) TransBlocks->SelectBlock(chosen);
    const int n = SelectedLock();
    if (n < 0 || n >= Count()) return;
    TLock& k = Map.Block.Locks[n];
    const uint16_t target = chosen < 0 ? 65535 : uint16_t(chosen);
    if (k.TransBlock == target) return;
    k.TransBlock = target;
    Map.NoteChange();
}

void TLocksPage::btnLockAddClick() {
    TLevelBlock& b = Map.Block;
    if (!Map.Loaded || b.LockCount >= 15) return;
    TLock& k = b.Locks[b.LockCount];
    k = TLock{};
    k.TransBlock = 65535;
    ++b.LockCount;
    Map.RefreshFlags |= rfLocks;
    Map.NoteChange();
    Host.PageRefreshSideLists();
    ShowLock(b.LockCount - 1);
    // The new lock's mark at the level's corner.
    Host.PageRedrawMap();
}

void TLocksPage::btnLockRemoveClick() {
    TLevelBlock& b = Map.Block;
    if (!Map.Loaded || b.LockCount == 0) return;
    b.LockCount = uint16_t(Count() - 1);
    Map.RefreshFlags |= rfLocks;
    Map.NoteChange();
    Host.PageRedrawMap();
    Host.PageRefreshSideLists();
}
