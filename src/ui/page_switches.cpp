#include "page_switches.h"
#include "_map.h"
#include "page_host.h"
#include "page_parts.h"
#include "page_transblocks.h"
#include <QFrame>

using namespace PageParts;

TSwitchesPage::TSwitchesPage(TPageHost& host, TMap& map, TTransBlockPanel& panel)
    : Host(host), Map(map), Panel(panel) {
    setObjectName("PageSwitches");
    lstSwitchList = List(this, "lstSwitchList", QRect(2, 2, 130, 150));
    lbSwitchNumber = TextLabel(this, "lbSwitchNumber", "Switch", QRect(140, 6, 128, 16));
    lbSwitchPosition = TextLabel(this, "lbSwitchPosition", "Position: (0, 0)", QRect(140, 24, 128, 16));
    lbSwitchType = Label(this, "lbSwitchType", "Type:", 140, 44);
    cbxSwitchType = Combo(this, "cbxSwitchType", QRect(138, 60, 130, 24));
    cbxSwitchType->addItems({"0 - (unknown)", "1 - Activate object", "2 - (unknown)",
                             "3 - Transform tiles", "4 - Remove fg.tiles", "5 - Remove objects"});
    cbxSwitchType->setCurrentIndex(-1);
    pnSwitchVar1 = Named(new QFrame(this), "pnSwitchVar1");
    pnSwitchVar1->setGeometry(136, 88, 134, 28);
    lbSwitchVar1 = Label(pnSwitchVar1, "lbSwitchVar1", "Property 1:", 4, 6);
    seSwitchVar1 = Spin(pnSwitchVar1, "seSwitchVar1", 0, 65535, QRect(68, 2, 64, 24));
    pnSwitchVar2 = Named(new QFrame(this), "pnSwitchVar2");
    pnSwitchVar2->setGeometry(136, 118, 134, 28);
    lbSwitchVar2 = Label(pnSwitchVar2, "lbSwitchVar2", "Property 2:", 4, 6);
    seSwitchVar2 = Spin(pnSwitchVar2, "seSwitchVar2", 0, 65535, QRect(68, 2, 64, 24));
    btnSwitchAdd = Button(this, "btnSwitchAdd", "Add new", QRect(2, 156, 62, 24));
    btnSwitchRemove = Button(this, "btnSwitchRemove", "Remove last", QRect(68, 156, 84, 24));

    // The fields of the shown switch, stored all at once when one of them changes. The map marks
    // the area of a switch that removes foreground tiles, which its properties give.
    TFieldRows& f = Shown.Fields;
    f.AddLabel(lbSwitchNumber, [](int n) { return QString("Switch %1").arg(n); }, "Switch");
    f.AddLabel(lbSwitchPosition, [this](int n) {
        const TSwitch& s = Map.Block.Switches[n];
        return QString("Position: (%1 , %2)").arg(s.X).arg(s.Y);
    });
    f.Add(cbxSwitchType, Map, TSwitchField::Kind);
    auto removesTiles = [this](int n) { return Map.SwitchField(n, TSwitchField::Kind) == 4; };
    f.Add(seSwitchVar1, Map, TSwitchField::Var1).FollowsWhen(removesTiles);
    f.Add(seSwitchVar2, Map, TSwitchField::Var2).FollowsWhen(removesTiles);

    seSwitchVar1->OnChange = [this] { SwitchPropertyChange(); };
    seSwitchVar2->OnChange = [this] { SwitchPropertyChange(); };
    Shown.Bind(lstSwitchList, this, [this](int row) { ShowSwitch(row); });
    connect(lstSwitchList, &QListWidget::doubleClicked, this, [this] { lstSwitchListDblClick(); });
    connect(cbxSwitchType, &QComboBox::activated, this, [this] { cbxSwitchTypeChange(); });
    connect(btnSwitchAdd, &QPushButton::clicked, this, [this] { btnSwitchAddClick(); });
    connect(btnSwitchRemove, &QPushButton::clicked, this, [this] { btnSwitchRemoveClick(); });
}

QString TSwitchesPage::EntryText(const TMap& map, int index) {
    const TSwitch& s = map.Block.Switches[index];
    QString text = QString("Switch %1").arg(index);
    if (s.Kind <= 5) text += QString(" [%1]").arg(QChar("UAUTRO"[s.Kind]));
    return text + QString(" (%1 , %2)").arg(s.X).arg(s.Y);
}

void TSwitchesPage::FillList() {
    QStringList texts;
    for (int i = 0; i < Map.SwitchesInUse(); ++i) texts << EntryText(Map, i);
    ShowSwitch(ReplaceEntries(lstSwitchList, texts));
}

int TSwitchesPage::SelectedSwitch() const { return Shown.Index(); }

// The block panel is this page's to show or hide only while it lies on this page.
bool TSwitchesPage::PanelHere() const { return Panel.parentWidget() == this; }

void TSwitchesPage::ShowSwitch(int n) {
    Shown.Showing(n < Map.SwitchesInUse() ? n : -1);
    Shown.FillFields(Host.PageUpdating());
    const int shown = Shown.Index();
    // A switch that transforms tiles shows its block: property 1.
    const bool transforms = shown >= 0 && Map.Block.Switches[shown].Kind == 3;
    if (PanelHere()) {
        Panel.setVisible(transforms);
        if (transforms) Panel.SelectBlock(Map.Block.Switches[shown].Var1);
    }
}

void TSwitchesPage::lstSwitchListClick() { ShowSwitch(Selected(lstSwitchList)); }

void TSwitchesPage::lstSwitchListDblClick() {
    const int n = SelectedSwitch();
    if (n < 0) return;
    Host.PageCenterViewOn(Map.Block.Switches[n].X, Map.Block.Switches[n].Y);
}

void TSwitchesPage::cbxSwitchTypeChange() {
    const int kind = cbxSwitchType->currentIndex();
    if (kind < 0) return;
    const int n = SelectedSwitch();
    const int before = n >= 0 ? int(Map.SwitchField(n, TSwitchField::Kind)) : -1;
    // A new kind starts with both properties 0; the kind the switch has keeps them.
    switch (Map.SetSwitchKind(n, uint32_t(kind))) {
    case TEdit::Unchanged: return;
    case TEdit::Refused: ShowSwitch(n); return;   // no switch: the page shows none again
    case TEdit::Changed: break;
    }
    // The map marks the area of a switch that removes foreground tiles.
    if (kind == 4 || before == 4) Host.PageRedrawMap();
    // The list letter changes; the switch is shown again, and with it the block panel.
    Host.PageRefreshSideLists();
}

void TSwitchesPage::SwitchPropertyChange() {
    if (Host.PageUpdating()) return;
    const TStored stored = Shown.StoreFields(TFieldRows::AllGroups);
    const int n = SelectedSwitch();
    if (n < 0) return;
    // The picture follows property 1 while it is typed.
    if (Map.Block.Switches[n].Kind == 3 && PanelHere()) Panel.SelectBlock(Map.Block.Switches[n].Var1);
    if (stored.MapFollows) Host.PageRedrawMap();
}

void TSwitchesPage::btnSwitchAddClick() {
    if (Map.AddSwitch() != TEdit::Changed) return;
    Host.PageRefreshSideLists();
    ShowSwitch(Map.SwitchesInUse() - 1);
    // The new switch's mark at the level's corner.
    Host.PageRedrawMap();
}

void TSwitchesPage::btnSwitchRemoveClick() {
    if (Map.RemoveLastSwitch() != TEdit::Changed) return;
    Host.PageRedrawMap();
    Host.PageRefreshSideLists();
}

// ---- The map

bool TSwitchesPage::MapLeftDown(const TMapPress& p) {
    // With no switch shown the press does nothing at all.
    if (Map.SetSwitchPosition(SelectedSwitch(), uint32_t(p.X), uint32_t(p.Y)) == TEdit::Refused) return false;
    Host.PageRefreshSideLists();
    return true;
}

void TSwitchesPage::MapMiddleDown(const TMapPress& p) { ShowSwitchOrLockAt(Host, Map, p.X, p.Y); }

void TSwitchesPage::Entering() {
    Panel.DockOn(this, PanelPlace);
    // Shown for a switch that transforms tiles only.
    ShowSwitch(SelectedSwitch());
}

void TSwitchesPage::RefreshLists() {
    // The block list is rebuilt whatever its flag says (and with it the Locks page's targets).
    Map.TakeRefresh(rfTransBlocks);
    Panel.FillList();
    if (Map.TakeRefresh(rfSwitches)) FillList();
}
