#include "page_switches.h"
#include "_map.h"
#include "page_host.h"
#include "page_parts.h"
#include "page_transblocks.h"
#include <QFrame>
#include <cstring>

using namespace PageParts;

TSwitchesPage::TSwitchesPage(TPageHost& host, TMap& map) : Host(host), Map(map) {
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

    seSwitchVar1->OnChange = [this] { SwitchPropertyChange(); };
    seSwitchVar2->OnChange = [this] { SwitchPropertyChange(); };
    Shown.Bind(lstSwitchList, this, [this](int row) { ShowSwitch(row); });
    connect(lstSwitchList, &QListWidget::doubleClicked, this, [this] { lstSwitchListDblClick(); });
    connect(cbxSwitchType, &QComboBox::activated, this, [this] { cbxSwitchTypeChange(); });
    connect(btnSwitchAdd, &QPushButton::clicked, this, [this] { btnSwitchAddClick(); });
    connect(btnSwitchRemove, &QPushButton::clicked, this, [this] { btnSwitchRemoveClick(); });
}

int TSwitchesPage::Count() const { return std::min<int>(Map.Block.SwitchCount, 25); }

QString TSwitchesPage::EntryText(const TMap& map, int index) {
    const TSwitch& s = map.Block.Switches[index];
    QString text = QString("Switch %1").arg(index);
    if (s.Kind <= 5) text += QString(" [%1]").arg(QChar("UAUTRO"[s.Kind]));
    return text + QString(" (%1 , %2)").arg(s.X).arg(s.Y);
}

void TSwitchesPage::FillList() {
    QStringList texts;
    for (int i = 0; i < Count(); ++i) texts << EntryText(Map, i);
    ShowSwitch(ReplaceEntries(lstSwitchList, texts));
}

int TSwitchesPage::SelectedSwitch() const { return Shown.Index(); }

// The block panel is this page's to show or hide only while it lies on this page.
bool TSwitchesPage::PanelHere() const {
    return TransBlocks && TransBlocks->parentWidget() == this;
}

void TSwitchesPage::ShowSwitch(int n) {
    Shown.Showing(n < Count() ? n : -1);
    bool& updating = Host.PageUpdating();
    const bool was = updating;
    if (n < 0 || n >= Count()) {
        lbSwitchNumber->setText("Switch");
        lbSwitchPosition->setText(QString());
        cbxSwitchType->setCurrentIndex(-1);
        if (PanelHere()) TransBlocks->hide();
        updating = true;
        seSwitchVar1->setValue(0);
        seSwitchVar2->setValue(0);
        updating = was;
        return;
    }
    const TSwitch& s = Map.Block.Switches[n];
    lbSwitchNumber->setText(QString("Switch %1").arg(n));
    lbSwitchPosition->setText(QString("Position: (%1 , %2)").arg(s.X).arg(s.Y));
    cbxSwitchType->setCurrentIndex(s.Kind <= 5 ? int(s.Kind) : -1);
    if (PanelHere()) {
        TransBlocks->setVisible(s.Kind == 3);
        if (s.Kind == 3) TransBlocks->SelectBlock(s.Var1);
    }
    updating = true;
    seSwitchVar1->setValue(s.Var1);
    seSwitchVar2->setValue(s.Var2);
    updating = was;
}

void TSwitchesPage::lstSwitchListClick() { ShowSwitch(Selected(lstSwitchList)); }

void TSwitchesPage::lstSwitchListDblClick() {
    const int n = SelectedSwitch();
    if (n < 0 || n >= Count()) return;
    Host.PageCenterViewOn(Map.Block.Switches[n].X, Map.Block.Switches[n].Y);
}

void TSwitchesPage::cbxSwitchTypeChange() {
    const int n = SelectedSwitch();
    // Choosing the kind the switch already has keeps its properties.
    if (n >= 0 && n < Count() && Map.Block.Switches[n].Kind == cbxSwitchType->currentIndex()) return;
    // A new kind starts with both properties 0.
    bool& updating = Host.PageUpdating();
    const bool was = updating;
    updating = true;
    seSwitchVar1->setValue(0);
    seSwitchVar2->setValue(0);
    updating = was;
    SwitchPropertyChange();
    Map.RefreshFlags |= rfSwitches;
    Host.PageRefreshSideLists();
}

void TSwitchesPage::SwitchPropertyChange() {
    if (Host.PageUpdating()) return;
    const int n = SelectedSwitch();
    if (n < 0 || n >= Count()) return;
    TSwitch& s = Map.Block.Switches[n];
    const TSwitch before = s;
    // A kind that the box cannot show (none chosen) stays as it is stored.
    if (cbxSwitchType->currentIndex() >= 0) s.Kind = uint16_t(cbxSwitchType->currentIndex());
    s.Var1 = uint16_t(seSwitchVar1->Number());
    s.Var2 = uint16_t(seSwitchVar2->Number());
    if (std::memcmp(&before, &s, sizeof s) != 0) Map.NoteChange();
    // The picture follows property 1 while it is typed.
    if (s.Kind == 3 && PanelHere()) TransBlocks->SelectBlock(s.Var1);
    // The map marks the area of a switch that removes foreground tiles.
    if (s.Kind == 4 || before.Kind == 4) Host.PageRedrawMap();
}

void TSwitchesPage::btnSwitchAddClick() {
    TLevelBlock& b = Map.Block;
    if (!Map.Loaded || b.SwitchCount >= 25) return;
    TSwitch& s = b.Switches[b.SwitchCount];
    s = TSwitch{};
    s.Aux = 1;
    s.Kind = 1;
    ++b.SwitchCount;
    Map.RefreshFlags |= rfSwitches;
    Map.NoteChange();
    Host.PageRefreshSideLists();
    ShowSwitch(b.SwitchCount - 1);
    // The new switch's mark at the level's corner.
    Host.PageRedrawMap();
}

void TSwitchesPage::btnSwitchRemoveClick() {
    TLevelBlock& b = Map.Block;
    if (!Map.Loaded || b.SwitchCount == 0) return;
    b.SwitchCount = uint16_t(Count() - 1);
    Map.RefreshFlags |= rfSwitches;
    Map.NoteChange();
    Host.PageRedrawMap();
    Host.PageRefreshSideLists();
}
