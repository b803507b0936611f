// The undo steps' names: the record kind, its number and the field the step changed.
#include "undo_text.h"
#include "tile_props_dialog.h"

namespace {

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

QString StepText(TStepName step) {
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
