// Undo and redo: the Edit menu's "Undo" and "Redo", the "Undo covers items" option, the items'
// captions that name the step, and the record that an undone or redone item step changed, shown
// by the page or window that owns it.
#include "main.h"
#include "menu_table.h"
#include "level_props_dialog.h"
#include "page_other.h"
#include "tile_props_dialog.h"
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>

namespace {

const QString UndoCaption = QStringLiteral("Undo");
const QString RedoCaption = QStringLiteral("Redo");

QString ObjectFieldText(int field) {
    switch (TObjectField(field)) {
    case TObjectField::ObjType: return "type";
    case TObjectField::X:
    case TObjectField::Y: return "position";
    case TObjectField::Var1: return "property 1";
    case TObjectField::Var2: return "property 2";
    case TObjectField::Var3: return "property 3";
    case TObjectField::Var4: return "property 4";
    case TObjectField::Var5: return "property 5";
    case TObjectField::Behavior: return "behavior";
    }
    return "value";
}

QString DoorFieldText(int field) {
    switch (TDoorField(field)) {
    case TDoorField::EntranceLeft:
    case TDoorField::EntranceRight:
    case TDoorField::EntranceTop:
    case TDoorField::EntranceBottom: return "entrance";
    case TDoorField::DestX:
    case TDoorField::DestY: return "destination";
    case TDoorField::BorderLeft: return "left scrolling border";
    case TDoorField::BorderRight: return "right scrolling border";
    case TDoorField::BorderTop: return "top scrolling border";
    case TDoorField::BorderBottom: return "bottom scrolling border";
    }
    return "value";
}

QString SwitchFieldText(int field) {
    switch (TSwitchField(field)) {
    case TSwitchField::X:
    case TSwitchField::Y: return "position";
    case TSwitchField::Aux: return "aux value";
    case TSwitchField::Kind: return "type";
    case TSwitchField::Var1: return "property 1";
    case TSwitchField::Var2: return "property 2";
    case TSwitchField::AreaWidth: return "area width";
    case TSwitchField::AreaHeight: return "area height";
    }
    return "value";
}

QString LockFieldText(int field) {
    switch (TLockField(field)) {
    case TLockField::CornerX:
    case TLockField::CornerY: return "corner";
    case TLockField::X:
    case TLockField::Y: return "position";
    case TLockField::Aux: return "aux value";
    case TLockField::TransBlock: return "target";
    case TLockField::Color: return "type";
    }
    return "value";
}

QString LevelFieldText(int field) {
    switch (TLevelField(field)) {
    case TLevelField::CapsuleCount: return "capsule count";
    case TLevelField::BorderLeft: return "left scrolling border";
    case TLevelField::BorderTop: return "top scrolling border";
    case TLevelField::BorderRight: return "right scrolling border";
    case TLevelField::BorderBottom: return "bottom scrolling border";
    case TLevelField::FinishX: return "finish position X";
    case TLevelField::FinishY: return "finish position Y";
    }
    return "value";
}

}  // namespace

// What a step did, as the Edit menu names it after "Undo" and "Redo".
QString TMainWindow::StepText(TStepName step) {
    const int n = step.Index;
    const QString object = QString("Object %1 ").arg(n), door = QString("Door %1 ").arg(n);
    const QString sw = QString("Switch %1 ").arg(n), lock = QString("Lock %1 ").arg(n);
    switch (step.Kind) {
    case TStepKind::None: return QString();
    case TStepKind::Painting: return "painting";
    case TStepKind::BlockPlacement: return "block placement";
    case TStepKind::Fill: return "fill";
    case TStepKind::WindowEdge: return "window edge";
    case TStepKind::ObjectField: return object + ObjectFieldText(step.Field);
    case TStepKind::ObjectPlace: return object + "position";
    case TStepKind::ObjectCopy: return QString("copy of Object %1").arg(step.Field);
    case TStepKind::ObjectClear: return QString("clearing Object %1").arg(n);
    case TStepKind::DoorAdd: return QString("adding Door %1").arg(n);
    case TStepKind::DoorRemove: return QString("removing Door %1").arg(n);
    case TStepKind::DoorEntrance: return door + "entrance";
    case TStepKind::DoorDestination: return door + "destination";
    case TStepKind::DoorField: return door + DoorFieldText(step.Field);
    case TStepKind::SwitchAdd: return QString("adding Switch %1").arg(n);
    case TStepKind::SwitchRemove: return QString("removing Switch %1").arg(n);
    case TStepKind::SwitchPosition: return sw + "position";
    case TStepKind::SwitchField: return sw + SwitchFieldText(step.Field);
    case TStepKind::LockAdd: return QString("adding Lock %1").arg(n);
    case TStepKind::LockRemove: return QString("removing Lock %1").arg(n);
    case TStepKind::LockPosition: return lock + "position";
    case TStepKind::LockField: return lock + LockFieldText(step.Field);
    case TStepKind::LevelField: return LevelFieldText(step.Field);
    case TStepKind::TileClass:
        return TileClassCaption(n) + (step.Field ? " (last tile)" : " (first tile)");
    case TStepKind::TileHurts: return QString("hurting tile %1").arg(n);
    case TStepKind::TileAnimCount: return "used animations";
    case TStepKind::PaletteAnimCount: return "used palette animations";
    case TStepKind::PaletteAnim: return QString("palette animation %1").arg(n);
    // The value tables show each value under its key, the byte offset of a word.
    case TStepKind::SpriteProp: return QString("Sprite %1 property %2").arg(n).arg(step.Field);
    case TStepKind::RawValueA: return QString("Values A %1").arg(2 * n);
    case TStepKind::RawValueB: return QString("Values B %1").arg(2 * n);
    case TStepKind::TransBlockWord: return QString("Transformation blocks %1").arg(2 * n);
    }
    return QString();
}

void TMainWindow::AddUndoItems() {
    auto* edit = menuBar()->findChild<QMenu*>("Edit1");
    Undocoversitems1 = AddMenuItem(edit, "Undocoversitems1", &TMainWindow::Undocoversitems1Click);
    Undocoversitems1->setCheckable(true);
}

void TMainWindow::ShowUndoSettings() {
    Undocoversitems1->setChecked(Settings.UndoCoversItems);
    Map.UndoItems = Settings.UndoCoversItems;
    UndoStepsChanged();
}

// The history is kept as it is: item steps recorded while the option was on can still be undone
// after it is switched off; from then on item edits record nothing.
void TMainWindow::Undocoversitems1Click() {
    Settings.UndoCoversItems = Undocoversitems1->isChecked();
    Map.UndoItems = Settings.UndoCoversItems;
    UndoStepsChanged();
}

void TMainWindow::UndoStepsChanged() {
    if (!Undo1 || !Redo1) return;
    if (!Settings.UndoCoversItems) {
        if (CaptionsName) {
            Undo1->setText(WithMnemonic(UndoCaption, "Undo1"));
            Redo1->setText(WithMnemonic(RedoCaption, "Redo1"));
            CaptionsName = false;
        }
        return;
    }
    CaptionsName = true;
    auto caption = [](const QString& command, TStepName step) {
        const QString text = StepText(step);
        return text.isEmpty() ? command : command + ' ' + text;
    };
    Undo1->setText(WithMnemonic(caption(UndoCaption, Map.UndoStepName()), "Undo1"));
    Redo1->setText(WithMnemonic(caption(RedoCaption, Map.RedoStepName()), "Redo1"));
}

void TMainWindow::Undo1Click() {
    const uint32_t before = Map.UndoPos;
    Map.Undo();
    View().RedrawMiniMap();
    View().RedrawMap();
    RefreshSideLists();
    View().OpenPress();
    if (Map.UndoPos != before) ShowStepRecord(Map.RedoStepName());
}

void TMainWindow::Redo1Click() {
    const uint32_t before = Map.UndoPos;
    Map.Redo();
    View().RedrawMiniMap();
    View().RedrawMap();
    RefreshSideLists();
    View().OpenPress();
    if (Map.UndoPos != before) ShowStepRecord(Map.UndoStepName());
}

// After an item step was undone or redone, the page that owns the record it changed shows that
// record (its list moves to it); the property windows show the value. Tile steps change nothing
// here.
void TMainWindow::ShowStepRecord(TStepName step) {
    const int n = step.Index;
    // A record that an undone "Add new" (or a redone "Remove last") took away: the last one left.
    auto within = [](int index, int count) { return std::min(index, count - 1); };
    switch (step.Kind) {
    case TStepKind::ObjectField:
    case TStepKind::ObjectPlace:
    case TStepKind::ObjectCopy:
    case TStepKind::ObjectClear: PageShowEntry(TPage::Objects, n); break;
    case TStepKind::DoorAdd:
    case TStepKind::DoorRemove:
    case TStepKind::DoorEntrance:
    case TStepKind::DoorDestination:
    case TStepKind::DoorField: PageShowEntry(TPage::Doors, within(n, Map.DoorsInUse())); break;
    case TStepKind::SwitchAdd:
    case TStepKind::SwitchRemove:
    case TStepKind::SwitchPosition:
    case TStepKind::SwitchField: PageShowEntry(TPage::Switches, within(n, Map.SwitchesInUse())); break;
    case TStepKind::LockAdd:
    case TStepKind::LockRemove:
    case TStepKind::LockPosition:
    case TStepKind::LockField: PageShowEntry(TPage::Locks, within(n, Map.LocksInUse())); break;
    case TStepKind::LevelField: PageShowEntry(TPage::Other, 0); break;
    case TStepKind::TileClass:
    case TStepKind::TileHurts:
    case TStepKind::TileAnimCount:
    case TStepKind::PaletteAnimCount:
    case TStepKind::PaletteAnim:
        TilePropertiesDialog->LoadFromLevel(Map);
        if (step.Kind == TStepKind::TileClass) TilePropertiesDialog->ShowTileClass(n);
        if (step.Kind == TStepKind::PaletteAnim && n < TilePropertiesDialog->lstPaletteAnims->count())
            TilePropertiesDialog->lstPaletteAnims->setCurrentRow(n);
        // The item buttons show the first tile of each item kind.
        Page<TOtherPage>().DrawItemButtonGlyphs();
        break;
    case TStepKind::SpriteProp:
        RefreshLevelProperties();
        LevelPropertiesDialog->ShowValue(LevelPropertiesDialog->ValueListEditor3, step.Field, n);
        break;
    case TStepKind::RawValueA:
        RefreshLevelProperties();
        LevelPropertiesDialog->ShowValue(LevelPropertiesDialog->ValueListEditor1, n);
        break;
    case TStepKind::RawValueB:
        RefreshLevelProperties();
        LevelPropertiesDialog->ShowValue(LevelPropertiesDialog->ValueListEditor2, n);
        break;
    case TStepKind::TransBlockWord:
        RefreshLevelProperties();
        LevelPropertiesDialog->ShowValue(LevelPropertiesDialog->ValueListEditor4, n);
        break;
    default: break;   // tile steps, or none
    }
}
