#include "page_objects.h"
#include "_map.h"
#include "page_host.h"
#include "page_parts.h"
#include <algorithm>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QFrame>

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

    // The fields of the shown slot, stored all at once when one of them changes. The map draws
    // an object's box by its type.
    TFieldRows& f = Shown.Fields;
    f.AddLabel(lbObjectNumber, [](int n) { return QString("Object %1").arg(n); });
    TypeRow = &f.Add(cbxObjectType, Map, TObjectField::ObjType).ChoiceByData().Follows();
    f.AddLabel(lbObjectPosX, [this](int n) {
        const uint16_t x = Map.Block.Objects[n].X;
        return QString("X = %1.%2").arg(x / 16).arg(x % 16);
    });
    f.AddLabel(lbObjectPosY, [this](int n) {
        const uint16_t y = Map.Block.Objects[n].Y;
        return QString("Y = %1.%2").arg(y / 16).arg(y % 16);
    });
    BehaviorRow = &f.Add(cbxObjectBehavior, Map, TObjectField::Behavior);
    const TObjectField vars[5] = {TObjectField::Var1, TObjectField::Var2, TObjectField::Var3, TObjectField::Var4,
                                  TObjectField::Var5};
    for (int i = 0; i < 5; ++i) f.Add(seObjectVar[i], Map, vars[i]);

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
    for (int t = 1; t < MaxSprites; ++t) {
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
    if (type == FreeSlot) return QString::number(slot);
    if (type == 0) return QString("%1 - START").arg(slot);
    if (type >= MaxSprites) return QString("%1 - ").arg(slot);
    return QString("%1 - %2").arg(slot).arg(SpriteName(Map.Block.Sprites[type].Name));
}

void TObjectsPage::FillList() {
    QStringList texts;
    texts.reserve(MaxObjects);
    for (int i = 0; i < MaxObjects; ++i) texts << ObjectEntryText(i, Map.Block.Objects[i].ObjType);
    const int k = ReplaceEntries(lstObjectList, texts);
    ShowObject(k);
}

int TObjectsPage::SelectedSlot() const { return Shown.Index(); }

void TObjectsPage::ShowObject(int slot) {
    Shown.Showing(slot);
    if (Shown.Index() < 0) return;
    Shown.FillFields(Host.PageUpdating());
    // The placement box's size follows the type.
    Host.PageUpdateCursorOverlay();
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
    const int chosen = ChosenType();
    lstObjectList->item(n)->setText(ObjectEntryText(n, chosen < 0 ? FreeSlot : uint16_t(chosen)));
    // The type first: a new object gets its type's default behaviour, which the behaviour box
    // then shows; then every field as the page shows it.
    TStored stored = Shown.StoreField(*TypeRow);
    Shown.FillField(*BehaviorRow, Host.PageUpdating());
    stored |= Shown.StoreFields(TFieldRows::AllGroups);
    Follow(stored);
}

void TObjectsPage::cbxObjectBehaviorChange() { ObjectPropertyChange(); }

void TObjectsPage::ObjectPropertyChange() {
    if (Host.PageUpdating()) return;
    // A type or behaviour that the boxes cannot show (none chosen) stays as it is stored, so
    // that typing a property never frees the slot or loses its behaviour.
    Follow(Shown.StoreFields(TFieldRows::AllGroups));
}

// The statistics follow a change of type in the level model; the map draws the object's box.
void TObjectsPage::Follow(const TStored& stored) {
    if (stored.MapFollows) Host.PageRedrawMap();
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
    if (QListWidgetItem* item = lstObjectList->item(slot)) item->setText(ObjectEntryText(slot, FreeSlot));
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

int TObjectsPage::ObjectAt(int px, int py) const {
    for (int slot = 0; slot < MaxObjects; ++slot) {
        const TMapObject& o = Map.Block.Objects[slot];
        if (o.ObjType == FreeSlot) continue;
        // A type beyond the sprite table is drawn with the box of one tile; it is hit there.
        int lastX = 15, lastY = 15;
        if (o.ObjType < MaxSprites) {
            lastX = Map.Block.Sprites[o.ObjType].LastX;
            lastY = Map.Block.Sprites[o.ObjType].LastY;
        }
        if (px >= o.X && px < o.X + lastX && py >= o.Y && py < o.Y + lastY) return slot;
    }
    return -1;
}

// ---- The map

bool TObjectsPage::Holds(TEditorMode mode, const TShiftState&, bool) const { return mode == PixelPlace; }

bool TObjectsPage::MapLeftDown(const TMapPress& p) {
    const QRect place = PlacementBox(p.Cursor);
    const int selected = SelectedSlot();
    if (p.Shift.Shift()) {
        // A copy of the shown object in the first free slot, which is shown then.
        if (CopyObject(selected, uint16_t(place.x()), uint16_t(place.y())) == -1) return false;
    } else if (selected >= 0) {
        Map.PlaceObject(selected, uint16_t(place.x()), uint16_t(place.y()));
        ShowObject(selected);
    }
    return true;
}

bool TObjectsPage::MapRightDown(const TMapPress& p) {
    const int n = ObjectAt(p.Cursor.PixelX, p.Cursor.PixelY);
    if (n == -1) return false;
    FreeObject(n);
    return true;
}

void TObjectsPage::MapMiddleDown(const TMapPress& p) {
    const int n = ObjectAt(p.Cursor.PixelX, p.Cursor.PixelY);
    if (n != -1) ShowObject(n);
}

QRect TObjectsPage::PlacementBox(const TMapCursor& c) const {
    // Without a chosen type the box of a one-tile object is used; the slot stays free until a
    // type is chosen. Sizes and positions are unsigned 16-bit values, like the stored ones.
    const int type = ChosenType();
    uint16_t w = 16, h = 16;
    if (type >= 0 && type < MaxSprites) {
        w = uint16_t(Map.Block.Sprites[type].LastX + 1);
        h = uint16_t(Map.Block.Sprites[type].LastY + 1);
    }
    const uint16_t x = uint16_t(c.PixelX - w / 2);
    uint16_t y;
    if (cbObjectAlignToFloor->isChecked())
        y = uint16_t(16 * c.Y - (h % 16) - std::clamp(seObjectAlignToFloor->Number(), -15, 15));
    else
        y = uint16_t(c.PixelY - h / 2);
    return QRect(x, y, w, h);
}

// No box while no type is chosen.
TOverlayMark TObjectsPage::PlacementMark() const { return {ChosenType() >= 0, QColor(255, 0, 0)}; }

void TObjectsPage::RefreshLists() {
    if (Map.TakeRefresh(rfObjects)) FillList();
}

// The type choices follow the level's sprite table whichever page is active.
void TObjectsPage::RefreshAlways() {
    if (Map.TakeRefresh(rfObjectTypes)) FillTypeChoices();
}
