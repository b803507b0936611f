// The items and level-wide values of the level block: doors, switches, locks, objects, the Other
// page's values, tile classes and animations, sprite properties, raw values and the
// transformation block words. Every write of them goes through here; none records an undo step.
#include "_map.h"
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace {

// Where a field lies in its record and how many bytes it takes.
struct TFieldPlace {
    uint16_t Offset;
    uint8_t Bytes;
};

#define QUORBEL_FIELD(record, name) TFieldPlace{offsetof(record, name), sizeof(record::name)}

// In the order of the field enumerations of _map.h.
constexpr TFieldPlace DoorFields[] = {
    QUORBEL_FIELD(TDoor, EntranceLeft), QUORBEL_FIELD(TDoor, EntranceRight),
    QUORBEL_FIELD(TDoor, EntranceTop),  QUORBEL_FIELD(TDoor, EntranceBottom),
    QUORBEL_FIELD(TDoor, DestX),        QUORBEL_FIELD(TDoor, DestY),
    QUORBEL_FIELD(TDoor, BorderLeft),   QUORBEL_FIELD(TDoor, BorderRight),
    QUORBEL_FIELD(TDoor, BorderTop),    QUORBEL_FIELD(TDoor, BorderBottom),
};
constexpr TFieldPlace SwitchFields[] = {
    QUORBEL_FIELD(TSwitch, X),    QUORBEL_FIELD(TSwitch, Y),    QUORBEL_FIELD(TSwitch, Aux),
    QUORBEL_FIELD(TSwitch, Kind), QUORBEL_FIELD(TSwitch, Var1), QUORBEL_FIELD(TSwitch, Var2),
    QUORBEL_FIELD(TSwitch, AreaWidth), QUORBEL_FIELD(TSwitch, AreaHeight),
};
constexpr TFieldPlace LockFields[] = {
    QUORBEL_FIELD(TLock, CornerX), QUORBEL_FIELD(TLock, CornerY), QUORBEL_FIELD(TLock, X),
    QUORBEL_FIELD(TLock, Y),       QUORBEL_FIELD(TLock, Aux),     QUORBEL_FIELD(TLock, TransBlock),
    QUORBEL_FIELD(TLock, Color),
};
constexpr TFieldPlace ObjectFields[] = {
    QUORBEL_FIELD(TMapObject, ObjType), QUORBEL_FIELD(TMapObject, X),    QUORBEL_FIELD(TMapObject, Y),
    QUORBEL_FIELD(TMapObject, Var1),    QUORBEL_FIELD(TMapObject, Var2), QUORBEL_FIELD(TMapObject, Var3),
    QUORBEL_FIELD(TMapObject, Var4),    QUORBEL_FIELD(TMapObject, Var5),
    QUORBEL_FIELD(TMapObject, Behavior),
};
constexpr TFieldPlace LevelFields[] = {
    QUORBEL_FIELD(TLevelBlock, CapsuleCount), QUORBEL_FIELD(TLevelBlock, BorderLeft),
    QUORBEL_FIELD(TLevelBlock, BorderTop),    QUORBEL_FIELD(TLevelBlock, BorderRight),
    QUORBEL_FIELD(TLevelBlock, BorderBottom), QUORBEL_FIELD(TLevelBlock, FinishX),
    QUORBEL_FIELD(TLevelBlock, FinishY),
};
#undef QUORBEL_FIELD

// Each table covers its enumeration, and each field is as wide as FieldBits says.
template <class TField, size_t N>
constexpr bool Matches(const TFieldPlace (&places)[N], TField last) {
    if (size_t(last) + 1 != N) return false;
    for (size_t i = 0; i < N; ++i)
        if (places[i].Bytes * 8 != FieldBits(TField(i))) return false;
    return true;
}
static_assert(Matches(DoorFields, TDoorField::BorderBottom));
static_assert(Matches(SwitchFields, TSwitchField::AreaHeight));
static_assert(Matches(LockFields, TLockField::Color));
static_assert(Matches(ObjectFields, TObjectField::Behavior));
static_assert(Matches(LevelFields, TLevelField::FinishY));

template <class TField, size_t N>
bool Known(const TFieldPlace (&)[N], TField f) {
    return size_t(f) < N;
}

// Writes the low bytes of `value` into the field; true when they differ from what it held.
bool WriteField(void* record, TFieldPlace f, uint32_t value) {
    uint8_t* p = static_cast<uint8_t*>(record) + f.Offset;
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    if (std::memcmp(p, bytes, f.Bytes) == 0) return false;
    std::memcpy(p, bytes, f.Bytes);
    return true;
}

uint32_t ReadField(const void* record, TFieldPlace f) {
    const uint8_t* p = static_cast<const uint8_t*>(record) + f.Offset;
    return f.Bytes == 1 ? p[0] : uint32_t(p[0] | (p[1] << 8));
}

template <class T>
bool Differ(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) != 0;
}

// The tile range of a tile class, none for the others.
template <class TBlock>
auto RangeOf(TBlock& b, int tileClass) -> decltype(&b.ItemTiles) {
    switch (tileClass) {
    case tcBoundary: return &b.BoundaryTiles;
    case tcFront: return &b.FrontTiles;
    case tcTransparent: return &b.TransparentTiles;
    case tcItem: return &b.ItemTiles;
    case tcClimbable: return &b.ClimbableTiles;
    case tcLadder: return &b.LadderTiles;
    case tcRail: return &b.RailTiles;
    case tcItemAnimations: return &b.ItemAnimTiles;
    default: return nullptr;
    }
}

// The animation of a tile class, none for the others.
template <class TBlock>
auto AnimOf(TBlock& b, int tileClass) -> decltype(&b.ItemAnims[0]) {
    if (tileClass >= tcCapsuleAnim && tileClass < tcCapsuleAnim + ItemKinds)
        return &b.ItemAnims[tileClass - tcCapsuleAnim];
    if (tileClass >= tcAnimation0 && tileClass < tcAnimation0 + MaxTileAnims)
        return &b.TileAnims[tileClass - tcAnimation0];
    return nullptr;
}

// The item kind (0 to 4) of a tile class, -1 for the others.
int ItemKindOf(int tileClass) {
    return tileClass >= tcCapsuleItem && tileClass < tcCapsuleItem + ItemKinds ? tileClass - tcCapsuleItem : -1;
}

}  // namespace

// ---- Start values

TDoor NewDoor(const TLevelBlock& block) {
    TDoor d{};
    d.BorderRight = block.BorderRight;
    d.BorderBottom = block.BorderBottom;
    return d;
}

TSwitch NewSwitch() {
    TSwitch s{};
    s.Aux = 1;
    s.Kind = 1;   // "1 - Activate object"
    return s;
}

TLock NewLock() {
    TLock k{};
    k.TransBlock = NoTransBlock;
    return k;
}

TMapObject FreedObject() {
    TMapObject o{};
    o.ObjType = FreeSlot;
    return o;
}

TEdit TMap::Commit(bool changed, uint8_t flags) {
    if (!changed) return TEdit::Unchanged;
    RefreshFlags |= flags;
    NoteChange();
    return TEdit::Changed;
}

// ---- Doors

TEdit TMap::AddDoor() {
    if (!Loaded || Block.DoorCount >= MaxDoors) return TEdit::Refused;
    Block.Doors[Block.DoorCount] = NewDoor(Block);
    ++Block.DoorCount;
    return Commit(true, rfDoors);
}

TEdit TMap::RemoveLastDoor() {
    if (!Loaded || Block.DoorCount == 0) return TEdit::Refused;
    Block.DoorCount = uint16_t(DoorsInUse() - 1);
    return Commit(true, rfDoors);
}

TEdit TMap::SetDoorEntrance(int door, int x1, int y1, int x2, int y2, bool setPartnerDest) {
    if (!Loaded || door < 0 || door >= DoorsInUse()) return TEdit::Refused;
    TDoor before[MaxDoors];
    std::copy(std::begin(Block.Doors), std::end(Block.Doors), before);
    TDoor& d = Block.Doors[door];
    const int left = std::min(x1, x2), top = std::min(y1, y2);
    d.EntranceLeft = uint16_t(left);
    d.EntranceRight = uint16_t(std::max(x1, x2));
    d.EntranceTop = uint16_t(top);
    d.EntranceBottom = uint16_t(std::max(y1, y2));
    const int partner = DoorPartner(door);
    if (setPartnerDest && partner >= 0 && partner < MaxDoors) {
        Block.Doors[partner].DestX = uint16_t(int64_t(left) * 16 + 6);
        Block.Doors[partner].DestY = uint16_t(int64_t(top) * 16 + 10);
    }
    return Commit(std::memcmp(before, Block.Doors, sizeof before) != 0, rfDoors);
}

TEdit TMap::SetDoorDestination(int door, uint32_t x, uint32_t y) {
    if (!Loaded || door < 0 || door >= DoorsInUse()) return TEdit::Refused;
    TDoor& d = Block.Doors[door];
    const bool changedX = WriteField(&d, DoorFields[size_t(TDoorField::DestX)], x);
    const bool changedY = WriteField(&d, DoorFields[size_t(TDoorField::DestY)], y);
    return Commit(changedX || changedY, rfDoors);
}

TEdit TMap::SetDoorField(int door, TDoorField field, uint32_t value) {
    if (!Loaded || door < 0 || door >= DoorsInUse() || !Known(DoorFields, field)) return TEdit::Refused;
    return Commit(WriteField(&Block.Doors[door], DoorFields[size_t(field)], value), rfDoors);
}

uint32_t TMap::DoorField(int door, TDoorField field) const {
    if (door < 0 || door >= DoorsInUse() || !Known(DoorFields, field)) return 0;
    return ReadField(&Block.Doors[door], DoorFields[size_t(field)]);
}

// ---- Switches

TEdit TMap::AddSwitch() {
    if (!Loaded || Block.SwitchCount >= MaxSwitches) return TEdit::Refused;
    Block.Switches[Block.SwitchCount] = NewSwitch();
    ++Block.SwitchCount;
    return Commit(true, rfSwitches);
}

TEdit TMap::RemoveLastSwitch() {
    if (!Loaded || Block.SwitchCount == 0) return TEdit::Refused;
    Block.SwitchCount = uint16_t(SwitchesInUse() - 1);
    return Commit(true, rfSwitches);
}

TEdit TMap::SetSwitchPosition(int index, uint32_t x, uint32_t y) {
    if (!Loaded || index < 0 || index >= SwitchesInUse()) return TEdit::Refused;
    TSwitch& s = Block.Switches[index];
    const bool changedX = WriteField(&s, SwitchFields[size_t(TSwitchField::X)], x);
    const bool changedY = WriteField(&s, SwitchFields[size_t(TSwitchField::Y)], y);
    return Commit(changedX || changedY, rfSwitches);
}

TEdit TMap::SetSwitchKind(int index, uint32_t kind) {
    if (!Loaded || index < 0 || index >= SwitchesInUse()) return TEdit::Refused;
    TSwitch& s = Block.Switches[index];
    if (s.Kind == uint16_t(kind)) return TEdit::Unchanged;
    s.Kind = uint16_t(kind);
    s.Var1 = 0;
    s.Var2 = 0;
    return Commit(true, rfSwitches);
}

TEdit TMap::SetSwitchField(int index, TSwitchField field, uint32_t value) {
    if (!Loaded || index < 0 || index >= SwitchesInUse() || !Known(SwitchFields, field)) return TEdit::Refused;
    return Commit(WriteField(&Block.Switches[index], SwitchFields[size_t(field)], value), rfSwitches);
}

uint32_t TMap::SwitchField(int index, TSwitchField field) const {
    if (index < 0 || index >= SwitchesInUse() || !Known(SwitchFields, field)) return 0;
    return ReadField(&Block.Switches[index], SwitchFields[size_t(field)]);
}

// ---- Locks

TEdit TMap::AddLock() {
    if (!Loaded || Block.LockCount >= MaxLocks) return TEdit::Refused;
    Block.Locks[Block.LockCount] = NewLock();
    ++Block.LockCount;
    return Commit(true, rfLocks);
}

TEdit TMap::RemoveLastLock() {
    if (!Loaded || Block.LockCount == 0) return TEdit::Refused;
    Block.LockCount = uint16_t(LocksInUse() - 1);
    return Commit(true, rfLocks);
}

TEdit TMap::SetLockPosition(int index, uint32_t x, uint32_t y) {
    if (!Loaded || index < 0 || index >= LocksInUse()) return TEdit::Refused;
    TLock& k = Block.Locks[index];
    const TLock before = k;
    k.X = uint16_t(x);
    k.Y = uint16_t(y);
    k.CornerX = uint16_t(k.X - 1);
    k.CornerY = uint16_t(k.Y - 1);
    return Commit(Differ(before, k), rfLocks);
}

TEdit TMap::SetLockField(int index, TLockField field, uint32_t value) {
    if (!Loaded || index < 0 || index >= LocksInUse() || !Known(LockFields, field)) return TEdit::Refused;
    return Commit(WriteField(&Block.Locks[index], LockFields[size_t(field)], value), rfLocks);
}

uint32_t TMap::LockField(int index, TLockField field) const {
    if (index < 0 || index >= LocksInUse() || !Known(LockFields, field)) return 0;
    return ReadField(&Block.Locks[index], LockFields[size_t(field)]);
}

// ---- Objects

int TMap::AddObjectCopy(int source, uint16_t px, uint16_t py) {
    if (!Loaded || source < 0 || source >= MaxObjects) return -1;
    for (int slot = 0; slot < MaxObjects; ++slot) {
        if (Block.Objects[slot].ObjType != FreeSlot) continue;
        TMapObject copy = Block.Objects[source];
        copy.X = px;
        copy.Y = py;
        const bool changed = Differ(copy, Block.Objects[slot]);
        Block.Objects[slot] = copy;
        Commit(changed, rfObjects);
        UpdateStats();
        return slot;
    }
    return -1;
}

TEdit TMap::ClearObject(int slot) {
    if (!Loaded || slot < 0 || slot >= MaxObjects) return TEdit::Refused;
    const TMapObject freed = FreedObject();
    const bool changed = Differ(freed, Block.Objects[slot]);
    Block.Objects[slot] = freed;
    const TEdit result = Commit(changed, rfObjects);
    if (changed) UpdateStats();
    return result;
}

TEdit TMap::PlaceObject(int slot, uint32_t px, uint32_t py) {
    if (!Loaded || slot < 0 || slot >= MaxObjects) return TEdit::Refused;
    TMapObject& o = Block.Objects[slot];
    const bool changedX = WriteField(&o, ObjectFields[size_t(TObjectField::X)], px);
    const bool changedY = WriteField(&o, ObjectFields[size_t(TObjectField::Y)], py);
    return Commit(changedX || changedY, rfObjects);
}

TEdit TMap::SetObjectType(int slot, uint32_t type) {
    if (!Loaded || slot < 0 || slot >= MaxObjects) return TEdit::Refused;
    TMapObject& o = Block.Objects[slot];
    const TMapObject before = o;
    o.ObjType = uint16_t(type);
    // A new object gets its type's default behaviour, also one that has no name.
    if (before.ObjType == FreeSlot && o.ObjType < MaxSprites && o.Behavior == 0)
        o.Behavior = Block.Sprites[o.ObjType].Props[0];
    const TEdit result = Commit(Differ(before, o), rfObjects);
    if (o.ObjType != before.ObjType) UpdateStats();
    return result;
}

TEdit TMap::SetObjectField(int slot, TObjectField field, uint32_t value) {
    if (!Loaded || slot < 0 || slot >= MaxObjects || !Known(ObjectFields, field)) return TEdit::Refused;
    const bool changed = WriteField(&Block.Objects[slot], ObjectFields[size_t(field)], value);
    const TEdit result = Commit(changed, rfObjects);
    // The statistics count the slots in use.
    if (changed && field == TObjectField::ObjType) UpdateStats();
    return result;
}

uint32_t TMap::ObjectField(int slot, TObjectField field) const {
    if (slot < 0 || slot >= MaxObjects || !Known(ObjectFields, field)) return 0;
    return ReadField(&Block.Objects[slot], ObjectFields[size_t(field)]);
}

// ---- Level-wide values

TEdit TMap::SetLevelField(TLevelField field, uint32_t value) {
    if (!Loaded || !Known(LevelFields, field)) return TEdit::Refused;
    return Commit(WriteField(&Block, LevelFields[size_t(field)], value), rfOther);
}

uint32_t TMap::LevelField(TLevelField field) const {
    if (!Known(LevelFields, field)) return 0;
    return ReadField(&Block, LevelFields[size_t(field)]);
}

// ---- Tile classes and animations

int TMap::TileClassFirst(int tileClass) const {
    if (tileClass == tcSolid || tileClass == tcNoAnimation) return 0;
    if (tileClass == tcPlatform) return Block.SolidTileEnd;
    if (const TTileRange* r = RangeOf(Block, tileClass)) return r->First;
    if (const int k = ItemKindOf(tileClass); k >= 0) return Block.ItemFirstTile[k];
    if (const TTileAnim* a = AnimOf(Block, tileClass)) return a->FirstTile;
    return 0;
}

int TMap::TileClassLast(int tileClass) const {
    if (tileClass == tcSolid) return int(Block.SolidTileEnd) - 1;
    if (tileClass == tcPlatform) return int(Block.PlatformTileEnd) - 1;
    if (tileClass == tcNoAnimation) return Block.NoAnimLastTile;
    if (const TTileRange* r = RangeOf(Block, tileClass)) return r->Last;
    if (const int k = ItemKindOf(tileClass); k >= 0) return Block.ItemLastTile[k];
    if (const TTileAnim* a = AnimOf(Block, tileClass)) return a->LastTile;
    return 0;
}

int TMap::TileClassExtra(int tileClass) const {
    const TTileAnim* a = AnimOf(Block, tileClass);
    return a ? a->Extra : -1;
}

TEdit TMap::SetTileClassFirst(int tileClass, int tile) {
    if (!Loaded || tile < 0 || tile >= TileCount) return TEdit::Refused;
    const TLevelBlock before = Block;
    const int kind = ItemKindOf(tileClass);
    if (TTileRange* r = RangeOf(Block, tileClass))
        r->First = uint16_t(tile);
    else if (kind >= 0)
        Block.ItemFirstTile[kind] = uint8_t(tile);
    else if (TTileAnim* a = AnimOf(Block, tileClass))
        a->FirstTile = uint16_t(tile);
    else
        return TEdit::Refused;   // fixed, follows from another class, or no class
    const bool changed = Differ(before, Block);
    const TEdit result = Commit(changed, 0);
    if (changed && kind >= 0) UpdateStats();
    return result;
}

TEdit TMap::SetTileClassLast(int tileClass, int tile) {
    if (!Loaded || tile < 0 || tile >= TileCount) return TEdit::Refused;
    const TLevelBlock before = Block;
    const int kind = ItemKindOf(tileClass);
    if (tileClass == tcSolid)
        Block.SolidTileEnd = uint16_t(tile + 1);
    else if (tileClass == tcPlatform)
        Block.PlatformTileEnd = uint16_t(tile + 1);
    else if (tileClass == tcNoAnimation)
        Block.NoAnimLastTile = uint16_t(tile);
    else if (TTileRange* r = RangeOf(Block, tileClass))
        r->Last = uint16_t(tile);
    else if (kind >= 0)
        Block.ItemLastTile[kind] = uint8_t(tile);
    else if (TTileAnim* a = AnimOf(Block, tileClass))
        a->LastTile = uint16_t(tile);
    else
        return TEdit::Refused;
    const bool changed = Differ(before, Block);
    const TEdit result = Commit(changed, 0);
    if (changed && kind >= 0) UpdateStats();
    return result;
}

TEdit TMap::SetTileHurts(int tile, bool hurts) {
    if (!Loaded || tile < 0 || tile >= TileCount) return TEdit::Refused;
    const uint8_t flag = hurts ? 0 : 1;
    const bool changed = Block.HurtFlags[tile] != flag;
    Block.HurtFlags[tile] = flag;
    return Commit(changed, 0);
}

TEdit TMap::SetTileAnimCount(int count) {
    if (!Loaded) return TEdit::Refused;
    const uint16_t n = uint16_t(std::clamp(count, 0, MaxTileAnims));
    const bool changed = Block.TileAnimCount != n;
    Block.TileAnimCount = n;
    return Commit(changed, 0);
}

TEdit TMap::SetPaletteAnimCount(int count) {
    if (!Loaded) return TEdit::Refused;
    const uint16_t n = uint16_t(std::clamp(count, 0, MaxPaletteAnims));
    const bool changed = Block.PaletteAnimCount != n;
    Block.PaletteAnimCount = n;
    return Commit(changed, 0);
}

TEdit TMap::SetPaletteAnimFirst(int anim, int color) {
    if (!Loaded || anim < 0 || anim >= PaletteAnimsInUse() || color < 0 || color > 255) return TEdit::Refused;
    TPaletteAnim& a = Block.PaletteAnims[anim];
    const TPaletteAnim before = a;
    a.FirstColor = uint16_t(color);
    a.FirstColorCopy = uint16_t(color);
    return Commit(Differ(before, a), 0);
}

TEdit TMap::SetPaletteAnimLast(int anim, int color) {
    if (!Loaded || anim < 0 || anim >= PaletteAnimsInUse() || color < 0 || color > 255) return TEdit::Refused;
    TPaletteAnim& a = Block.PaletteAnims[anim];
    const bool changed = a.LastColor != color;
    a.LastColor = uint16_t(color);
    return Commit(changed, 0);
}

// ---- Raw values

TEdit TMap::SetSpriteProp(int sprite, int index, uint32_t value) {
    if (!Loaded || sprite < 0 || sprite >= MaxSprites || index < 0 || index >= SpritePropCount)
        return TEdit::Refused;
    uint8_t& p = Block.Sprites[sprite].Props[index];
    const bool changed = p != uint8_t(value);
    p = uint8_t(value);
    return Commit(changed, 0);
}

TEdit TMap::SetRawValueA(int index, uint32_t value) {
    if (!Loaded || index < 0 || index >= RawValuesACount) return TEdit::Refused;
    const bool changed = Block.RawValuesA[index] != uint16_t(value);
    Block.RawValuesA[index] = uint16_t(value);
    return Commit(changed, 0);
}

TEdit TMap::SetRawValueB(int index, uint32_t value) {
    if (!Loaded || index < 0 || index >= RawValuesBCount) return TEdit::Refused;
    const bool changed = Block.RawValuesB[index] != uint16_t(value);
    Block.RawValuesB[index] = uint16_t(value);
    return Commit(changed, 0);
}

TEdit TMap::SetTransBlockWord(int index, uint32_t value) {
    if (!Loaded || index < 0 || 2 * index + 1 >= std::clamp(TransBlockDataSize, 0, TransBlockCapacity))
        return TEdit::Refused;
    if (TransBlockWord(index) == uint16_t(value)) return TEdit::Unchanged;
    TransBlockData[2 * index] = uint8_t(value);
    TransBlockData[2 * index + 1] = uint8_t(value >> 8);
    // A block's size or place may have changed: the index describes the data as it is now.
    IndexTransBlocks();
    return Commit(true, rfTransBlocks | rfSwitches | rfLocks);
}

uint16_t TMap::TransBlockWord(int index) const {
    if (index < 0 || 2 * index + 1 >= std::clamp(TransBlockDataSize, 0, TransBlockCapacity)) return 0;
    return uint16_t(TransBlockData[2 * index] | (TransBlockData[2 * index + 1] << 8));
}
