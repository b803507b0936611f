#include "page_objects.h"
#include "_map.h"
#include "page_host.h"
#include "page_parts.h"
#include <QAbstractItemView>
#include <QCheckBox>
#include <QFrame>
#include <cstring>

using namespace PageParts;

TObjectsPage::TObjectsPage(TPageHost& host, TMap& map) : Host(host), Map(map) {
    setObjectName("PageObjects");
    lstObjectList = List(this, "lstObjectList", QRect(2, 2, 112, 380));
    lbObjectNumber = TextLabel(this, "lbObjectNumber", "Object 0", QRect(120, 6, 148, 16));
    cbxObjectType = Combo(this, "cbxObjectType", QRect(118, 24, 150, 24));
    lbObjectPosX = TextLabel(this, "lbObjectPosX", "X = 0 (0)", QRect(120, 54, 74, 16));
    lbObjectPosY = TextLabel(this, "lbObjectPosY", "Y = 0 (0)", QRect(198, 54, 70, 16));
    btnObjectClear = Button(this, "btnObjectClear", "Clear", QRect(118, 74, 74, 24));
    btnObjectCopy = Button(this, "btnObjectCopy", "Copy", QRect(194, 74, 74, 24));
    cbObjectAlignToFloor = Named(new QCheckBox("Align to floor + ", this), "cbObjectAlignToFloor");
    cbObjectAlignToFloor->setGeometry(118, 104, 110, 22);
    seObjectAlignToFloor = Spin(this, "seObjectAlignToFloor", -15, 15, QRect(228, 103, 40, 24));
    lbObjectBehavior = Label(this, "lbObjectBehavior", "Behavior:", 120, 134);
    cbxObjectBehavior = Combo(this, "cbxObjectBehavior", QRect(118, 152, 150, 24));
    for (int i = 0; i < 5; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        pnObjectVar[i] = Named(new QFrame(this), QByteArray("pnObjectVar" + n).constData());
        pnObjectVar[i]->setGeometry(118, 184 + 30 * i, 150, 28);
        lbObjectVar[i] = Label(pnObjectVar[i], QByteArray("lbObjectVar" + n).constData(),
                               QString("Property %1:").arg(i + 1), 2, 6);
        seObjectVar[i] = Spin(pnObjectVar[i], QByteArray("seObjectVar" + n).constData(), 0,
                              i < 2 ? 255 : 65535, QRect(70, 2, 80, 24));
        seObjectVar[i]->OnChange = [this] { ObjectPropertyChange(); };
    }
    // The placement rectangle follows the floor alignment.
    connect(cbObjectAlignToFloor, &QCheckBox::toggled, this, [this] { Host.PageUpdateCursorOverlay(); });
    seObjectAlignToFloor->OnChange = [this] { Host.PageUpdateCursorOverlay(); };

    Shown.Bind(lstObjectList, this, [this](int row) { ShowObject(row); });
    connect(lstObjectList, &QListWidget::doubleClicked, this, [this] { lstObjectListDblClick(); });
    // The combo boxes act on the user's choice only.
    connect(cbxObjectType, &QComboBox::activated, this, [this] { cbxObjectTypeChange(); });
    connect(cbxObjectBehavior, &QComboBox::activated, this, [this] { cbxObjectBehaviorChange(); });
    connect(btnObjectClear, &QPushButton::clicked, this, [this] { btnObjectClearClick(); });
    connect(btnObjectCopy, &QPushButton::clicked, this, [this] { btnObjectCopyClick(); });
}

void TObjectsPage::FillTypeChoices() {
    cbxObjectType->clear();
    cbxObjectType->addItem("0 - START", 0);
    for (int t = 1; t < 30; ++t) {
        const TLevelSprite& sprite = Map.Block.Sprites[t];
        if (sprite.Name[0] == 0) continue;
        cbxObjectType->addItem(QString("%1 - %2").arg(t).arg(SpriteName(sprite.Name)), t);
    }
    cbxObjectType->setCurrentIndex(-1);
}

int TObjectsPage::ChosenType() const {
    const int i = cbxObjectType->currentIndex();
    return i < 0 ? -1 : cbxObjectType->itemData(i).toInt();
}

QString TObjectsPage::ObjectEntryText(int slot, uint16_t type) const {
    if (type == 65535) return QString::number(slot);
    if (type == 0) return QString("%1 - START").arg(slot);
    if (type >= 30) return QString("%1 - ").arg(slot);
    return QString("%1 - %2").arg(slot).arg(SpriteName(Map.Block.Sprites[type].Name));
}

void TObjectsPage::FillList() {
    QStringList texts;
    texts.reserve(150);
    for (int i = 0; i < 150; ++i) texts << ObjectEntryText(i, Map.Block.Objects[i].ObjType);
    const int k = ReplaceEntries(lstObjectList, texts);
    ShowObject(k);
}

int TObjectsPage::SelectedSlot() const { return Shown.Index(); }

void TObjectsPage::ShowObject(int slot) {
    Shown.Showing(slot);
    if (slot < 0 || slot >= 150) return;
    bool& updating = Host.PageUpdating();
    const bool was = updating;
    updating = true;
    const TMapObject& o = Map.Block.Objects[slot];
    lbObjectNumber->setText(QString("Object %1").arg(slot));
    cbxObjectType->setCurrentIndex(o.ObjType == 65535 ? -1 : cbxObjectType->findData(int(o.ObjType)));
    cbxObjectTypeChange();
    lbObjectPosX->setText(QString("X = %1.%2").arg(o.X / 16).arg(o.X % 16));
    lbObjectPosY->setText(QString("Y = %1.%2").arg(o.Y / 16).arg(o.Y % 16));
    cbxObjectBehavior->setCurrentIndex(o.Behavior < cbxObjectBehavior->count() ? int(o.Behavior) : -1);
    cbxObjectBehaviorChange();
    const int vars[5] = {o.Var1, o.Var2, o.Var3, o.Var4, o.Var5};
    for (int i = 0; i < 5; ++i) seObjectVar[i]->setValue(vars[i]);
    updating = was;
}

void TObjectsPage::lstObjectListClick() { ShowObject(Selected(lstObjectList)); }

void TObjectsPage::lstObjectListDblClick() {
    const int n = SelectedSlot();
    if (n < 0) return;
    const TMapObject& o = Map.Block.Objects[n];
    Host.PageCenterViewOn(o.X / 16, o.Y / 16);
}

void TObjectsPage::cbxObjectTypeChange() {
    Host.PageUpdateCursorOverlay();
    if (Host.PageUpdating()) return;
    const int n = SelectedSlot();
    if (n < 0) return;
    TMapObject& o = Map.Block.Objects[n];
    const int chosen = ChosenType();
    lstObjectList->item(n)->setText(ObjectEntryText(n, chosen < 0 ? 65535 : uint16_t(chosen)));
    if (o.ObjType == 65535 && chosen >= 0 && o.Behavior == 0) {
        // A new object gets its type's default behaviour, also one that has no entry.
        const uint8_t behavior = Map.Block.Sprites[chosen].Props[0];
        o.Behavior = behavior;
        cbxObjectBehavior->setCurrentIndex(behavior < cbxObjectBehavior->count() ? behavior : -1);
        cbxObjectBehaviorChange();
    } else {
        ObjectPropertyChange();
    }
}

void TObjectsPage::cbxObjectBehaviorChange() { ObjectPropertyChange(); }

void TObjectsPage::ObjectPropertyChange() {
    if (Host.PageUpdating()) return;
    const int n = SelectedSlot();
    if (n < 0) return;
    TMapObject& o = Map.Block.Objects[n];
    const TMapObject before = o;
    // A type or behaviour that the boxes cannot show (none chosen) stays as it is stored, so
    // that typing a property never frees the slot or loses its behaviour.
    const int type = ChosenType();
    if (type >= 0) o.ObjType = uint16_t(type);
    o.Var1 = uint8_t(seObjectVar[0]->Number());
    o.Var2 = uint8_t(seObjectVar[1]->Number());
    o.Var3 = uint16_t(seObjectVar[2]->Number());
    o.Var4 = uint16_t(seObjectVar[3]->Number());
    o.Var5 = uint16_t(seObjectVar[4]->Number());
    const int behavior = cbxObjectBehavior->currentIndex();
    if (behavior >= 0) o.Behavior = uint16_t(behavior);
    if (std::memcmp(&before, &o, sizeof o) != 0) Map.NoteChange();
    if (o.ObjType != before.ObjType) {
        // The object's box and the statistics follow its type.
        Map.UpdateStats();
        Host.PageRedrawMap();
    }
}

int TObjectsPage::CopyObject(int source, uint16_t x, uint16_t y) {
    const int n = Map.AddObjectCopy(source, x, y);   // a change of the level (and its statistics)
    if (n < 0) return -1;
    if (QListWidgetItem* item = lstObjectList->item(n)) item->setText(ObjectEntryText(n, Map.Block.Objects[n].ObjType));
    ShowObject(n);
    return n;
}

void TObjectsPage::FreeObject(int slot) {
    Map.ClearObject(slot);   // a change of the level (and its statistics)
    if (QListWidgetItem* item = lstObjectList->item(slot)) item->setText(ObjectEntryText(slot, 65535));
    if (slot == SelectedSlot()) ShowObject(slot);
}

void TObjectsPage::btnObjectClearClick() {
    const int n = SelectedSlot();
    if (n < 0 || !Map.Loaded) return;
    FreeObject(n);
    Host.PageRedrawMap();
}

void TObjectsPage::btnObjectCopyClick() {
    const int source = SelectedSlot();
    if (source < 0 || !Map.Loaded) return;
    if (CopyObject(source, 0, 0) >= 0) Host.PageRedrawMap();
}
