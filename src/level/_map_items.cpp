// The items and level-wide values of the level block: doors, switches, locks, objects, the Other
// page's values, tile classes and animations, sprite properties, raw values and the
// transformation block words. Every write of them goes through here, and with UndoItems set
// each operation that changes the level records its undo step here (TItemChange).
#include "_map.h"
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace {

// Where a field lies in its record, how many bytes it takes, and the words that name it in the
// names of undo steps ("Undo Door 2 entrance").
struct TFieldPlace {
    // Byte offset of the field from the start of its record, taken with offsetof; ReadField and
    // WriteField add it to the record's address.
    uint16_t Offset;
    // Width of the field in bytes. Matches requires Bytes * 8 to equal FieldBits for the field,
    // and ReadField and WriteField handle one byte or two little-endian bytes.
    uint8_t Bytes;
    // Appended by ItemStepText after the record and its number, so a door's EntranceTop step reads
    // "Door 2 entrance".
    const char* Words;
};

// Builds an entry from the member's offset and size, so a field's place follows the struct layout
// without hand-written numbers; it is undefined once the tables are built.
#define QUORBEL_FIELD(record, name, words) TFieldPlace{offsetof(record, name), sizeof(record::name), words}

// In the order of the field enumerations of _map.h.
constexpr TFieldPlace DoorFields[] = {
    QUORBEL_FIELD(TDoor, EntranceLeft, "entrance"),
    QUORBEL_FIELD(TDoor, EntranceRight, "entrance"),
    QUORBEL_FIELD(TDoor, EntranceTop, "entrance"),
    QUORBEL_FIELD(TDoor, EntranceBottom, "entrance"),
    QUORBEL_FIELD(TDoor, DestX, "destination"),
    QUORBEL_FIELD(TDoor, DestY, "destination"),
    QUORBEL_FIELD(TDoor, BorderLeft, "left scrolling border"),
    QUORBEL_FIELD(TDoor, BorderRight, "right scrolling border"),
    QUORBEL_FIELD(TDoor, BorderTop, "top scrolling border"),
    QUORBEL_FIELD(TDoor, BorderBottom, "bottom scrolling border"),
};
// Indexed by TSwitchField, like the other tables by their enumerations. Matches checks the length
// and each width, but not which member sits at which position.
constexpr TFieldPlace SwitchFields[] = {
    QUORBEL_FIELD(TSwitch, X, "position"),
    QUORBEL_FIELD(TSwitch, Y, "position"),
    QUORBEL_FIELD(TSwitch, Aux, "aux value"),
    QUORBEL_FIELD(TSwitch, Kind, "type"),
    QUORBEL_FIELD(TSwitch, Var1, "property 1"),
    QUORBEL_FIELD(TSwitch, Var2, "property 2"),
    QUORBEL_FIELD(TSwitch, AreaWidth, "area width"),
    QUORBEL_FIELD(TSwitch, AreaHeight, "area height"),
};
// Indexed by TLockField.
constexpr TFieldPlace LockFields[] = {
    QUORBEL_FIELD(TLock, CornerX, "corner"),
    QUORBEL_FIELD(TLock, CornerY, "corner"),
    QUORBEL_FIELD(TLock, X, "position"),
    QUORBEL_FIELD(TLock, Y, "position"),
    QUORBEL_FIELD(TLock, Aux, "aux value"),
    QUORBEL_FIELD(TLock, TransBlock, "target"),
    QUORBEL_FIELD(TLock, Color, "type"),
};
// Indexed by TObjectField.
constexpr TFieldPlace ObjectFields[] = {
    QUORBEL_FIELD(TMapObject, ObjType, "type"),
    QUORBEL_FIELD(TMapObject, X, "position"),
    QUORBEL_FIELD(TMapObject, Y, "position"),
    QUORBEL_FIELD(TMapObject, Var1, "property 1"),
    QUORBEL_FIELD(TMapObject, Var2, "property 2"),
    QUORBEL_FIELD(TMapObject, Var3, "property 3"),
    QUORBEL_FIELD(TMapObject, Var4, "property 4"),
    QUORBEL_FIELD(TMapObject, Var5, "property 5"),
    QUORBEL_FIELD(TMapObject, Behavior, "behavior"),
};
// Offsets here are from the start of TLevelBlock, which is why SetLevelField and LevelField pass
// &Block itself as the record.
constexpr TFieldPlace LevelFields[] = {
    QUORBEL_FIELD(TLevelBlock, CapsuleCount, "capsule count"),
    QUORBEL_FIELD(TLevelBlock, BorderLeft, "left scrolling border"),
    QUORBEL_FIELD(TLevelBlock, BorderTop, "top scrolling border"),
    QUORBEL_FIELD(TLevelBlock, BorderRight, "right scrolling border"),
    QUORBEL_FIELD(TLevelBlock, BorderBottom, "bottom scrolling border"),
    QUORBEL_FIELD(TLevelBlock, FinishX, "finish position X"),
    QUORBEL_FIELD(TLevelBlock, FinishY, "finish position Y"),
};
#undef QUORBEL_FIELD

// Each table covers its enumeration, and each field is as wide as FieldBits says.
template <class TField, size_t N>
constexpr bool Matches(const TFieldPlace (&places)[N], TField last) {
    // The last enumerator plus one must equal the table length. For example, DoorFields has 10
    // entries, so TDoorField::BorderBottom must be 9.
    if (size_t(last) + 1 != N) return false;
    // Each entry's width in bits must match FieldBits for the enumerator at the same index.
    for (size_t i = 0; i < N; ++i)
        if (places[i].Bytes * 8 != FieldBits(TField(i))) return false;
    // Both the length and every width agree.
    return true;
}
// A table that no longer matches its enumeration stops the build here, instead of reading or
// writing the wrong bytes at run time.
static_assert(Matches(DoorFields, TDoorField::BorderBottom));
static_assert(Matches(SwitchFields, TSwitchField::AreaHeight));
static_assert(Matches(LockFields, TLockField::Color));
static_assert(Matches(ObjectFields, TObjectField::Behavior));
static_assert(Matches(LevelFields, TLevelField::FinishY));

// The names of the steps of the item operations, by the kind of record: the record and its
// number (%1, the step's Index), then the words of the field the step changed, when the step
// names one (a field outside the table is a "value").
struct TStepWords {
    // ItemStepText looks this kind up, and the first entry with a matching kind wins.
    TStepKind Kind;
    // The "%1" in it is replaced by the step's Index. It may be empty, as for level-wide fields,
    // whose names are the field words alone.
    const char* Text;
    // Left null for steps that name no field; then no words are appended.
    const TFieldPlace* Fields = nullptr;
    // Checked against the step's Field before the table is indexed.
    size_t FieldCount = 0;
};
// Takes N from the array itself, so FieldCount always equals the table's length.
template <size_t N>
constexpr TStepWords FieldStep(TStepKind kind, const char* text, const TFieldPlace (&fields)[N]) {
    // The field words come last, which is why the texts of field steps end in a space.
    return {kind, text, fields, N};
}
// Kinds that have no entry here, such as ObjectCopy, TileClass or the raw values, get an empty
// text from ItemStepText.
constexpr TStepWords StepWords[] = {
    FieldStep(TStepKind::ObjectField, "Object %1 ", ObjectFields),
    {TStepKind::ObjectPlace, "Object %1 position"},
    {TStepKind::ObjectClear, "clearing Object %1"},
    {TStepKind::DoorAdd, "adding Door %1"},
    {TStepKind::DoorRemove, "removing Door %1"},
    {TStepKind::DoorEntrance, "Door %1 entrance"},
    {TStepKind::DoorDestination, "Door %1 destination"},
    FieldStep(TStepKind::DoorField, "Door %1 ", DoorFields),
    {TStepKind::SwitchAdd, "adding Switch %1"},
    {TStepKind::SwitchRemove, "removing Switch %1"},
    {TStepKind::SwitchPosition, "Switch %1 position"},
    FieldStep(TStepKind::SwitchField, "Switch %1 ", SwitchFields),
    {TStepKind::LockAdd, "adding Lock %1"},
    {TStepKind::LockRemove, "removing Lock %1"},
    {TStepKind::LockPosition, "Lock %1 position"},
    FieldStep(TStepKind::LockField, "Lock %1 ", LockFields),
    FieldStep(TStepKind::LevelField, "", LevelFields),
};

// Casting the enumerator to size_t turns a negative value into a huge one, so one comparison
// rejects values both below and above the table.
template <class TField, size_t N>
bool Known(const TFieldPlace (&)[N], TField f) {
    // True only for fields the table describes; callers refuse or return 0 otherwise.
    return size_t(f) < N;
}

// Reads a field through its place without knowing the record's type.
uint32_t ReadField(const void* record, TFieldPlace f) {
    const uint8_t* p = static_cast<const uint8_t*>(record) + f.Offset;
    // Two-byte fields are little-endian: bytes 0x34 then 0x12 read as 0x1234.
    return f.Bytes == 1 ? p[0] : uint32_t(p[0] | (p[1] << 8));
}

// The tile range of a tile class, none for the others.
template <class TBlock>
auto RangeOf(TBlock& b, int tileClass) -> decltype(&b.ItemTiles) {
    // The return type comes from &b.ItemTiles, so a const block yields a const pointer and a
    // mutable block a mutable one. The same template serves the getters and the setters.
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
    // Item animations come first: the class tcCapsuleAnim + k maps to ItemAnims[k], for k below
    // ItemKinds.
    if (tileClass >= tcCapsuleAnim && tileClass < tcCapsuleAnim + ItemKinds)
        return &b.ItemAnims[tileClass - tcCapsuleAnim];
    // Then the class tcAnimation0 + k maps to TileAnims[k].
    if (tileClass >= tcAnimation0 && tileClass < tcAnimation0 + MaxTileAnims)
        return &b.TileAnims[tileClass - tcAnimation0];
    // Classes outside both ranges have no animation.
    return nullptr;
}

// The item kind (0 to 4) of a tile class, -1 for the others.
int ItemKindOf(int tileClass) {
    // For example, tcCapsuleItem + 2 gives kind 2.
    return tileClass >= tcCapsuleItem && tileClass < tcCapsuleItem + ItemKinds ? tileClass - tcCapsuleItem : -1;
}

}  // namespace

// Builds an undo step's name. For example, a DoorField step with Index 2 and Field EntranceTop
// becomes "Door " + "2 " + "entrance". A kind missing from StepWords gives an empty string.
QString ItemStepText(TStepName step) {
    for (const TStepWords& w : StepWords) {
        if (w.Kind != step.Kind) continue;
        QString text = QString::fromLatin1(w.Text);
        // Texts without "%1" keep their number out, since arg would otherwise append a warning and
        // leave the text unchanged.
        if (text.contains(QLatin1String("%1"))) text = text.arg(step.Index);
        // A field index at or past the table's length is named "value".
        if (w.Fields) text += QLatin1String(step.Field < w.FieldCount ? w.Fields[step.Field].Words : "value");
        return text;
    }
    return QString();
}

// One item operation's undo step. Each part of the item space that the operation changes is put
// through here: its bytes as they were are recorded (with UndoItems set), then the new ones are
// written. The step begins with the first part that changes, so an operation that changes
// nothing records nothing. A field (up to 4 bytes) is recorded whole, so that a value typed
// digit by digit keeps one record of the same size; a larger part from its first to its last
// changed byte.
class TItemChange {
public:
    // Every record the operation makes carries this name.
    TItemChange(TMap& map, TStepName name) : Map(map), Name(name) {}
    template <class T>
    void Write(T& target, const T& value) {
        // Compares and copies the whole object byte by byte, so only the bytes that differ decide
        // whether anything is recorded.
        Put(&target, &value, int(sizeof(T)));
    }
    // The low bytes of `value` into field `f` of `record`.
    void WriteField(void* record, TFieldPlace f, uint32_t value) {
        // Splits the value into its low two bytes. A one-byte field takes only the first, so
        // writing 0x1FF stores 0xFF.
        const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
        Put(static_cast<uint8_t*>(record) + f.Offset, bytes, f.Bytes);
    }
    // The single path by which item bytes change: find the changed span, record its old bytes,
    // then copy the new ones.
    void Put(void* target, const void* value, int count) {
        auto* t = static_cast<uint8_t*>(target);
        const auto* v = static_cast<const uint8_t*>(value);
        int first = 0, last = count - 1;
        while (first < count && t[first] == v[first]) ++first;
        // Identical bytes: nothing is recorded and Changed stays as it was.
        if (first == count) return;
        while (t[last] == v[last]) --last;
        // Small fields are widened to the whole field. Changing 0x0102 to 0x0103 alters only the
        // low byte but records both, so later keystrokes record the same offset and size and can
        // join the step.
        if (count <= 4) first = 0, last = count - 1;
        const int n = last - first + 1;
        if (Map.UndoItems) {
            // Taken before the copy below, so the record captures the bytes as they were.
            const int offset = Map.ItemOffset(t + first);
            // Inside an operation that already recorded, or inside a bracket whose step has begun,
            // the record continues that step rather than starting one.
            if (Begun || Map.ItemStepBegun)   // the operation's or the bracket's step goes on
                Map.RecordItemBytes(Name, false, offset, n);
            else if (Map.JoinTyping && Map.JoinsNewestStep(Name, offset, n))
                ;   // the step holds the field's bytes from before it
            else
                Map.RecordItemBytes(Name, true, offset, n);
            // Any further part of this operation continues the same step.
            Begun = true;
            // Marks the open bracket so that later operations inside it join this step.
            if (Map.ItemStepDepth > 0) Map.ItemStepBegun = true;
        }
        // Only the changed span is copied; the bytes around it already match.
        std::memcpy(t + first, v + first, size_t(n));
        // Set even when UndoItems is off, so Commit still counts the change.
        Changed = true;
    }
    // The end of the operation: a change is counted and sets `flags`. The step stays open for a
    // typed edit to join; a tile edit that follows begins a step of its own, also inside a stroke.
    TEdit Commit(uint8_t flags) {
        // An unrecorded change closes the open item step, so a later typed edit cannot join a step
        // that no longer sits before it.
        if (Changed && !Begun) Map.ItemStepOpen = false;   // a change not recorded came after it
        // A recorded step stays open for typing. NewStep makes the next tile edit begin its own
        // step, and clearing StrokeStepBegun keeps a running stroke from joining the item step.
        if (Begun) {
            Map.ItemStepOpen = true;
            Map.NewStep = true;
            Map.StrokeStepBegun = false;
        }
        // Flags and the change note are applied only when something changed.
        return Map.Commit(Changed, flags);
    }
    // Lets callers run follow-up work, such as UpdateStats, only after a real change.
    bool Any() const { return Changed; }

private:
    // All of the operation's records go to this map.
    TMap& Map;
    TStepName Name;
    // True once this operation has recorded a part.
    bool Begun = false;
    // True once any byte was written, whether or not it was recorded.
    bool Changed = false;
};

namespace {

// The argument order differs from TStepName's: field is stored before index. For example,
// AddObjectCopy passes the source slot as field.
constexpr TStepName Step(TStepKind kind, int index, int field = 0) {
    // The field is narrowed to 8 bits and the index to 16 bits.
    return TStepName{kind, uint8_t(field), uint16_t(index)};
}

}  // namespace

// ---- Start values

TDoor NewDoor(const TLevelBlock& block) {
    // All zero apart from the two borders below.
    TDoor d{};
    // A new door starts with the level's right and bottom scrolling borders.
    d.BorderRight = block.BorderRight;
    d.BorderBottom = block.BorderBottom;
    return d;
}

TSwitch NewSwitch() {
    // A switch starts with Aux 1 and Kind 1, everything else zero.
    TSwitch s{};
    s.Aux = 1;
    s.Kind = 1;   // "1 - Activate object"
    return s;
}

TLock NewLock() {
    // Zeroed, except that its target starts as NoTransBlock.
    TLock k{};
    k.TransBlock = NoTransBlock;
    return k;
}

TMapObject FreedObject() {
    // A cleared slot is all zero apart from its type, FreeSlot, which AddObjectCopy looks for.
    TMapObject o{};
    o.ObjType = FreeSlot;
    return o;
}

// Shared end of every item operation: flags are merged into RefreshFlags, and the level is noted
// as changed only if bytes changed.
TEdit TMap::Commit(bool changed, uint8_t flags) {
    if (!changed) return TEdit::Unchanged;
    RefreshFlags |= flags;
    NoteChange();
    return TEdit::Changed;
}

// ---- Doors

TEdit TMap::AddDoor() {
    // Refused once the table is full.
    if (!Loaded || Block.DoorCount >= MaxDoors) return TEdit::Refused;
    const int n = Block.DoorCount;
    // The step is named by the new door's index.
    TItemChange c(*this, Step(TStepKind::DoorAdd, n));
    // The slot is written before the count, and both writes share one step, so undo removes the
    // door and its contents together.
    c.Write(Block.Doors[n], NewDoor(Block));
    c.Write(Block.DoorCount, uint16_t(n + 1));
    return c.Commit(rfDoors);
}

TEdit TMap::RemoveLastDoor() {
    // There must be a door to remove.
    if (!Loaded || Block.DoorCount == 0) return TEdit::Refused;
    // The index comes from DoorsInUse and only names the step.
    const int n = DoorsInUse() - 1;
    TItemChange c(*this, Step(TStepKind::DoorRemove, n));
    // Only the count drops; the door's bytes stay in the table, and undoing the count brings the
    // door back as it was.
    c.Write(Block.DoorCount, uint16_t(n));
    return c.Commit(rfDoors);
}

TEdit TMap::SetDoorEntrance(int door, int x1, int y1, int x2, int y2, bool setPartnerDest) {
    if (!Loaded || door < 0 || door >= DoorsInUse()) return TEdit::Refused;
    // Both doors in one step: the entrance and the partner's destination are one gesture.
    TDoor doors[MaxDoors];
    // Works on a copy of the whole table so that the entrance and the partner's destination go in
    // through one Write, as one span and one record.
    std::copy(std::begin(Block.Doors), std::end(Block.Doors), doors);
    TDoor& d = doors[door];
    // Corners are normalised: (5, 3) to (2, 7) gives left 2, right 5, top 3, bottom 7.
    const int left = std::min(x1, x2), top = std::min(y1, y2);
    d.EntranceLeft = uint16_t(left);
    d.EntranceRight = uint16_t(std::max(x1, x2));
    d.EntranceTop = uint16_t(top);
    d.EntranceBottom = uint16_t(std::max(y1, y2));
    const int partner = DoorPartner(door);
    if (setPartnerDest && partner >= 0 && partner < MaxDoors) {
        // The destination is in pixels, 16 per tile, offset into the entrance's top-left tile:
        // left 2, top 3 gives (38, 58). It is computed in 64 bits, then cut to 16.
        doors[partner].DestX = uint16_t(int64_t(left) * 16 + 6);
        doors[partner].DestY = uint16_t(int64_t(top) * 16 + 10);
    }
    TItemChange c(*this, Step(TStepKind::DoorEntrance, door));
    // Put records from the first to the last changed byte, which may span both doors.
    c.Write(Block.Doors, doors);
    return c.Commit(rfDoors);
}

TEdit TMap::SetDoorDestination(int door, uint32_t x, uint32_t y) {
    if (!Loaded || door < 0 || door >= DoorsInUse()) return TEdit::Refused;
    // The whole door is written, so only the changed bytes among DestX and DestY go into the
    // record.
    TDoor d = Block.Doors[door];
    d.DestX = uint16_t(x);
    d.DestY = uint16_t(y);
    TItemChange c(*this, Step(TStepKind::DoorDestination, door));
    c.Write(Block.Doors[door], d);
    return c.Commit(rfDoors);
}

TEdit TMap::SetDoorField(int door, TDoorField field, uint32_t value) {
    // The field also has to be in the table.
    if (!Loaded || door < 0 || door >= DoorsInUse() || !Known(DoorFields, field)) return TEdit::Refused;
    TItemChange c(*this, Step(TStepKind::DoorField, door, int(field)));
    c.WriteField(&Block.Doors[door], DoorFields[size_t(field)], value);
    return c.Commit(rfDoors);
}

uint32_t TMap::DoorField(int door, TDoorField field) const {
    // No Loaded check; out-of-range requests read as 0.
    if (door < 0 || door >= DoorsInUse() || !Known(DoorFields, field)) return 0;
    return ReadField(&Block.Doors[door], DoorFields[size_t(field)]);
}

// ---- Switches

TEdit TMap::AddSwitch() {
    // Same pattern as AddDoor: the slot is written, then the count, in one step.
    if (!Loaded || Block.SwitchCount >= MaxSwitches) return TEdit::Refused;
    const int n = Block.SwitchCount;
    TItemChange c(*this, Step(TStepKind::SwitchAdd, n));
    c.Write(Block.Switches[n], NewSwitch());
    c.Write(Block.SwitchCount, uint16_t(n + 1));
    return c.Commit(rfSwitches);
}

TEdit TMap::RemoveLastSwitch() {
    if (!Loaded || Block.SwitchCount == 0) return TEdit::Refused;
    // Only the count changes, as with doors.
    const int n = SwitchesInUse() - 1;
    TItemChange c(*this, Step(TStepKind::SwitchRemove, n));
    c.Write(Block.SwitchCount, uint16_t(n));
    return c.Commit(rfSwitches);
}

TEdit TMap::SetSwitchPosition(int index, uint32_t x, uint32_t y) {
    if (!Loaded || index < 0 || index >= SwitchesInUse()) return TEdit::Refused;
    // X and Y are cut to 16 bits.
    TSwitch s = Block.Switches[index];
    s.X = uint16_t(x);
    s.Y = uint16_t(y);
    TItemChange c(*this, Step(TStepKind::SwitchPosition, index));
    c.Write(Block.Switches[index], s);
    return c.Commit(rfSwitches);
}

TEdit TMap::SetSwitchKind(int index, uint32_t kind) {
    if (!Loaded || index < 0 || index >= SwitchesInUse()) return TEdit::Refused;
    TSwitch s = Block.Switches[index];
    // An unchanged kind returns early, so the properties below are not cleared.
    if (s.Kind == uint16_t(kind)) return TEdit::Unchanged;
    s.Kind = uint16_t(kind);
    // Changing the kind clears both properties, since they belong to the old kind.
    s.Var1 = 0;
    s.Var2 = 0;
    // Named as a change of the Kind field, though the same write also covers the properties.
    TItemChange c(*this, Step(TStepKind::SwitchField, index, int(TSwitchField::Kind)));
    c.Write(Block.Switches[index], s);
    return c.Commit(rfSwitches);
}

TEdit TMap::SetSwitchField(int index, TSwitchField field, uint32_t value) {
    // Generic path for any SwitchField, including Kind; unlike SetSwitchKind, it leaves the
    // properties as they are.
    if (!Loaded || index < 0 || index >= SwitchesInUse() || !Known(SwitchFields, field)) return TEdit::Refused;
    TItemChange c(*this, Step(TStepKind::SwitchField, index, int(field)));
    c.WriteField(&Block.Switches[index], SwitchFields[size_t(field)], value);
    return c.Commit(rfSwitches);
}

uint32_t TMap::SwitchField(int index, TSwitchField field) const {
    if (index < 0 || index >= SwitchesInUse() || !Known(SwitchFields, field)) return 0;
    return ReadField(&Block.Switches[index], SwitchFields[size_t(field)]);
}

// ---- Locks

TEdit TMap::AddLock() {
    // Same pattern as AddDoor.
    if (!Loaded || Block.LockCount >= MaxLocks) return TEdit::Refused;
    const int n = Block.LockCount;
    TItemChange c(*this, Step(TStepKind::LockAdd, n));
    c.Write(Block.Locks[n], NewLock());
    c.Write(Block.LockCount, uint16_t(n + 1));
    return c.Commit(rfLocks);
}

TEdit TMap::RemoveLastLock() {
    if (!Loaded || Block.LockCount == 0) return TEdit::Refused;
    // Only the count changes.
    const int n = LocksInUse() - 1;
    TItemChange c(*this, Step(TStepKind::LockRemove, n));
    c.Write(Block.LockCount, uint16_t(n));
    return c.Commit(rfLocks);
}

TEdit TMap::SetLockPosition(int index, uint32_t x, uint32_t y) {
    if (!Loaded || index < 0 || index >= LocksInUse()) return TEdit::Refused;
    TLock k = Block.Locks[index];
    k.X = uint16_t(x);
    k.Y = uint16_t(y);
    // The corner is kept one tile up and left of the position. Because this is 16-bit arithmetic,
    // X 0 gives CornerX 65535.
    k.CornerX = uint16_t(k.X - 1);
    k.CornerY = uint16_t(k.Y - 1);
    TItemChange c(*this, Step(TStepKind::LockPosition, index));
    c.Write(Block.Locks[index], k);
    return c.Commit(rfLocks);
}

TEdit TMap::SetLockField(int index, TLockField field, uint32_t value) {
    if (!Loaded || index < 0 || index >= LocksInUse() || !Known(LockFields, field)) return TEdit::Refused;
    TItemChange c(*this, Step(TStepKind::LockField, index, int(field)));
    c.WriteField(&Block.Locks[index], LockFields[size_t(field)], value);
    return c.Commit(rfLocks);
}

uint32_t TMap::LockField(int index, TLockField field) const {
    if (index < 0 || index >= LocksInUse() || !Known(LockFields, field)) return 0;
    return ReadField(&Block.Locks[index], LockFields[size_t(field)]);
}

// ---- Objects

int TMap::AddObjectCopy(int source, uint16_t px, uint16_t py) {
    // Returns the slot filled, or -1 when the request is refused or no slot is free.
    if (!Loaded || source < 0 || source >= MaxObjects) return -1;
    for (int slot = 0; slot < MaxObjects; ++slot) {
        // Takes the first free slot, scanning from slot 0.
        if (Block.Objects[slot].ObjType != FreeSlot) continue;
        TMapObject copy = Block.Objects[source];
        copy.X = px;
        copy.Y = py;
        // The source slot goes into the step's field byte.
        TItemChange c(*this, Step(TStepKind::ObjectCopy, slot, source));
        c.Write(Block.Objects[slot], copy);
        c.Commit(rfObjects);
        // Stats are updated after any copy, since a slot has come into use.
        UpdateStats();
        return slot;
    }
    return -1;
}

TEdit TMap::ClearObject(int slot) {
    if (!Loaded || slot < 0 || slot >= MaxObjects) return TEdit::Refused;
    TItemChange c(*this, Step(TStepKind::ObjectClear, slot));
    // Frees the slot in one step; a slot that is already free records nothing.
    c.Write(Block.Objects[slot], FreedObject());
    const TEdit result = c.Commit(rfObjects);
    if (c.Any()) UpdateStats();
    return result;
}

TEdit TMap::PlaceObject(int slot, uint32_t px, uint32_t py) {
    if (!Loaded || slot < 0 || slot >= MaxObjects) return TEdit::Refused;
    // Only X and Y differ in the written record.
    TMapObject o = Block.Objects[slot];
    o.X = uint16_t(px);
    o.Y = uint16_t(py);
    TItemChange c(*this, Step(TStepKind::ObjectPlace, slot));
    c.Write(Block.Objects[slot], o);
    return c.Commit(rfObjects);
}

TEdit TMap::SetObjectType(int slot, uint32_t type) {
    if (!Loaded || slot < 0 || slot >= MaxObjects) return TEdit::Refused;
    TMapObject o = Block.Objects[slot];
    const uint16_t before = o.ObjType;
    o.ObjType = uint16_t(type);
    // A new object gets its type's default behaviour, also one that has no name.
    if (before == FreeSlot && o.ObjType < MaxSprites && o.Behavior == 0)
        o.Behavior = Block.Sprites[o.ObjType].Props[0];
    TItemChange c(*this, Step(TStepKind::ObjectField, slot, int(TObjectField::ObjType)));
    c.Write(Block.Objects[slot], o);
    const TEdit result = c.Commit(rfObjects);
    // Compared with the type before the call; the statistics count the slots in use.
    if (o.ObjType != before) UpdateStats();
    return result;
}

TEdit TMap::SetObjectField(int slot, TObjectField field, uint32_t value) {
    // Writing ObjType through this path skips the default behaviour that SetObjectType applies.
    if (!Loaded || slot < 0 || slot >= MaxObjects || !Known(ObjectFields, field)) return TEdit::Refused;
    TItemChange c(*this, Step(TStepKind::ObjectField, slot, int(field)));
    c.WriteField(&Block.Objects[slot], ObjectFields[size_t(field)], value);
    const TEdit result = c.Commit(rfObjects);
    // The statistics count the slots in use.
    if (c.Any() && field == TObjectField::ObjType) UpdateStats();
    return result;
}

uint32_t TMap::ObjectField(int slot, TObjectField field) const {
    if (slot < 0 || slot >= MaxObjects || !Known(ObjectFields, field)) return 0;
    return ReadField(&Block.Objects[slot], ObjectFields[size_t(field)]);
}

// ---- Level-wide values

TEdit TMap::SetLevelField(TLevelField field, uint32_t value) {
    // Level-wide fields refresh the Other page.
    if (!Loaded || !Known(LevelFields, field)) return TEdit::Refused;
    TItemChange c(*this, Step(TStepKind::LevelField, 0, int(field)));
    c.WriteField(&Block, LevelFields[size_t(field)], value);
    return c.Commit(rfOther);
}

uint32_t TMap::LevelField(TLevelField field) const {
    // No Loaded check; reads from Block as it stands.
    if (!Known(LevelFields, field)) return 0;
    return ReadField(&Block, LevelFields[size_t(field)]);
}

// ---- Tile classes and animations

int TMap::TileClassFirst(int tileClass) const {
    // Solid and no-animation tiles always start at tile 0, and platform tiles start where the
    // solid range ends.
    if (tileClass == tcSolid || tileClass == tcNoAnimation) return 0;
    if (tileClass == tcPlatform) return Block.SolidTileEnd;
    // The order is: tile ranges first, then item kinds, then animations. An unknown class gives 0.
    if (const TTileRange* r = RangeOf(Block, tileClass)) return r->First;
    if (const int k = ItemKindOf(tileClass); k >= 0) return Block.ItemFirstTile[k];
    if (const TTileAnim* a = AnimOf(Block, tileClass)) return a->FirstTile;
    return 0;
}

int TMap::TileClassLast(int tileClass) const {
    // SolidTileEnd and PlatformTileEnd are one past the last tile. For example, SolidTileEnd 40
    // makes solid tiles 0 to 39 and platform tiles start at 40.
    if (tileClass == tcSolid) return int(Block.SolidTileEnd) - 1;
    if (tileClass == tcPlatform) return int(Block.PlatformTileEnd) - 1;
    // Unlike the two ends above, this one is stored as the last tile itself.
    if (tileClass == tcNoAnimation) return Block.NoAnimLastTile;
    if (const TTileRange* r = RangeOf(Block, tileClass)) return r->Last;
    if (const int k = ItemKindOf(tileClass); k >= 0) return Block.ItemLastTile[k];
    if (const TTileAnim* a = AnimOf(Block, tileClass)) return a->LastTile;
    return 0;
}

int TMap::TileClassExtra(int tileClass) const {
    // -1 means the class has no animation.
    const TTileAnim* a = AnimOf(Block, tileClass);
    return a ? a->Extra : -1;
}

TEdit TMap::SetTileClassFirst(int tileClass, int tile) {
    // The tile must lie within the tileset.
    if (!Loaded || tile < 0 || tile >= TileCount) return TEdit::Refused;
    const int kind = ItemKindOf(tileClass);
    // The step is named by the class, with field 0 marking "first".
    TItemChange c(*this, Step(TStepKind::TileClass, tileClass, 0));
    if (TTileRange* r = RangeOf(Block, tileClass))
        c.Write(r->First, uint16_t(tile));
    else if (kind >= 0)
        c.Write(Block.ItemFirstTile[kind], uint8_t(tile));
    else if (TTileAnim* a = AnimOf(Block, tileClass))
        c.Write(a->FirstTile, uint16_t(tile));
    else
        return TEdit::Refused;   // fixed, follows from another class, or no class
    // Flags 0: nothing is refreshed. A refused class returns before this, and since nothing was
    // written, nothing was recorded.
    const TEdit result = c.Commit(0);
    // Stats follow changes to the item ranges only.
    if (c.Any() && kind >= 0) UpdateStats();
    return result;
}

TEdit TMap::SetTileClassLast(int tileClass, int tile) {
    if (!Loaded || tile < 0 || tile >= TileCount) return TEdit::Refused;
    const int kind = ItemKindOf(tileClass);
    // Field 1 marks "last".
    TItemChange c(*this, Step(TStepKind::TileClass, tileClass, 1));
    if (tileClass == tcSolid)
        c.Write(Block.SolidTileEnd, uint16_t(tile + 1));
    else if (tileClass == tcPlatform)
        c.Write(Block.PlatformTileEnd, uint16_t(tile + 1));
    else if (tileClass == tcNoAnimation)
        c.Write(Block.NoAnimLastTile, uint16_t(tile));
    else if (TTileRange* r = RangeOf(Block, tileClass))
        c.Write(r->Last, uint16_t(tile));
    else if (kind >= 0)
        c.Write(Block.ItemLastTile[kind], uint8_t(tile));
    else if (TTileAnim* a = AnimOf(Block, tileClass))
        c.Write(a->LastTile, uint16_t(tile));
    else
        return TEdit::Refused;
    // Same end as SetTileClassFirst.
    const TEdit result = c.Commit(0);
    if (c.Any() && kind >= 0) UpdateStats();
    return result;
}

TEdit TMap::SetTileHurts(int tile, bool hurts) {
    if (!Loaded || tile < 0 || tile >= TileCount) return TEdit::Refused;
    TItemChange c(*this, Step(TStepKind::TileHurts, tile));
    // Stored inverted: a hurting tile holds 0 and a harmless one holds 1.
    c.Write(Block.HurtFlags[tile], uint8_t(hurts ? 0 : 1));
    return c.Commit(0);
}

TEdit TMap::SetTileAnimCount(int count) {
    if (!Loaded) return TEdit::Refused;
    TItemChange c(*this, Step(TStepKind::TileAnimCount, 0));
    // Clamped to 0..MaxTileAnims instead of refused.
    c.Write(Block.TileAnimCount, uint16_t(std::clamp(count, 0, MaxTileAnims)));
    return c.Commit(0);
}

TEdit TMap::SetPaletteAnimCount(int count) {
    if (!Loaded) return TEdit::Refused;
    TItemChange c(*this, Step(TStepKind::PaletteAnimCount, 0));
    // Clamped to 0..MaxPaletteAnims.
    c.Write(Block.PaletteAnimCount, uint16_t(std::clamp(count, 0, MaxPaletteAnims)));
    return c.Commit(0);
}

TEdit TMap::SetPaletteAnimFirst(int anim, int color) {
    // Only animations in use, and colours 0 to 255.
    if (!Loaded || anim < 0 || anim >= PaletteAnimsInUse() || color < 0 || color > 255) return TEdit::Refused;
    TPaletteAnim a = Block.PaletteAnims[anim];
    a.FirstColor = uint16_t(color);
    // The copy is kept equal to FirstColor, and both go into one record through the whole-record
    // write.
    a.FirstColorCopy = uint16_t(color);
    TItemChange c(*this, Step(TStepKind::PaletteAnim, anim, 0));
    c.Write(Block.PaletteAnims[anim], a);
    return c.Commit(0);
}

TEdit TMap::SetPaletteAnimLast(int anim, int color) {
    if (!Loaded || anim < 0 || anim >= PaletteAnimsInUse() || color < 0 || color > 255) return TEdit::Refused;
    TItemChange c(*this, Step(TStepKind::PaletteAnim, anim, 1));
    // Only LastColor, so the record covers at most its two bytes.
    c.Write(Block.PaletteAnims[anim].LastColor, uint16_t(color));
    return c.Commit(0);
}

// ---- Raw values

TEdit TMap::SetSpriteProp(int sprite, int index, uint32_t value) {
    // Both the sprite and the property index must be in range.
    if (!Loaded || sprite < 0 || sprite >= MaxSprites || index < 0 || index >= SpritePropCount)
        return TEdit::Refused;
    TItemChange c(*this, Step(TStepKind::SpriteProp, sprite, index));
    // Properties are single bytes; the value is cut to 8 bits.
    c.Write(Block.Sprites[sprite].Props[index], uint8_t(value));
    return c.Commit(0);
}

TEdit TMap::SetRawValueA(int index, uint32_t value) {
    if (!Loaded || index < 0 || index >= RawValuesACount) return TEdit::Refused;
    TItemChange c(*this, Step(TStepKind::RawValueA, index));
    // 16-bit value; higher bits are dropped.
    c.Write(Block.RawValuesA[index], uint16_t(value));
    return c.Commit(0);
}

TEdit TMap::SetRawValueB(int index, uint32_t value) {
    if (!Loaded || index < 0 || index >= RawValuesBCount) return TEdit::Refused;
    TItemChange c(*this, Step(TStepKind::RawValueB, index));
    // Same as SetRawValueA, for the second table.
    c.Write(Block.RawValuesB[index], uint16_t(value));
    return c.Commit(0);
}

TEdit TMap::SetTransBlockWord(int index, uint32_t value) {
    // The index counts 16-bit words: word i occupies bytes 2i and 2i+1, all within the data size
    // clamped to the buffer. For example, a size of 10 allows words 0 to 4.
    if (!Loaded || index < 0 || 2 * index + 1 >= std::clamp(TransBlockDataSize, 0, TransBlockCapacity))
        return TEdit::Refused;
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    TItemChange c(*this, Step(TStepKind::TransBlockWord, index));
    // Written straight into the data buffer through Put, so it is recorded like any item field.
    c.Put(TransBlockData + 2 * index, bytes, 2);
    // An equal word returns early and leaves the index as it is.
    if (!c.Any()) return TEdit::Unchanged;
    // A block's size or place may have changed: the index describes the data as it is now.
    IndexTransBlocks();
    // Switches and locks are refreshed as well, since their views depend on the transformation
    // blocks.
    return c.Commit(rfTransBlocks | rfSwitches | rfLocks);
}

uint16_t TMap::TransBlockWord(int index) const {
    // Same bound as the setter; words outside it read as 0.
    if (index < 0 || 2 * index + 1 >= std::clamp(TransBlockDataSize, 0, TransBlockCapacity)) return 0;
    // Little-endian: low byte first.
    return uint16_t(TransBlockData[2 * index] | (TransBlockData[2 * index + 1] << 8));
}
