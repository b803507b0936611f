#pragma once
// The one level that the editor works on: tile grid, level block, transformation block data,
// statistics and the undo ring. The model is the only writer of the level: tiles change through
// SetCell (undoable), the items and level-wide values of the level block through the item
// operations of TMap (undoable when UndoItems is set); the side pages, the canvas and the dialogs
// call them and read Block, but never write it. Implemented in _map.cpp (records), _map_edit.cpp
// (tiles), _map_items.cpp (items and level-wide values), _map_undo.cpp and _map_stats.cpp.
#include "_types.h"
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

class TArchive;
class TTileset;

// Capacities of the level block's tables, named once: the records below are sized by them, and a
// count read from a level is used only up to them.
constexpr int MaxDoors = 10;
constexpr int MaxSwitches = 25;
constexpr int MaxLocks = 15;
constexpr int MaxObjects = 150;          // object slots
constexpr int MaxSprites = 30;           // object types 0 to 29; type 0 is the player's start
constexpr int MaxTileAnims = 15;
constexpr int MaxPaletteAnims = 5;
constexpr int ItemKinds = 5;             // capsule, 100, 250, 500 and 1000 points
constexpr int SpritePropCount = 102;
constexpr int RawValuesACount = 13;
constexpr int RawValuesBCount = 570;
constexpr uint16_t FreeSlot = 65535;       // ObjType of a free object slot
constexpr uint16_t NoTransBlock = 65535;   // TransBlock of a lock that targets no block

#pragma pack(push, 1)
struct TTileRange {
    uint16_t First;
    uint16_t Last;
    bool Contains(uint16_t t) const { return First <= t && t <= Last; }
};

struct TTileAnim {
    uint16_t Extra;
    uint16_t LastTile;
    uint16_t FirstTile;
};

struct TPaletteAnim {
    uint16_t FirstColor;
    uint16_t LastColor;
    uint16_t FirstColorCopy;
    uint16_t Extra;
};

struct TDoor {
    uint16_t EntranceLeft;
    uint16_t EntranceRight;
    uint16_t EntranceTop;
    uint16_t EntranceBottom;
    uint16_t DestX;
    uint16_t DestY;
    uint16_t BorderLeft;
    uint16_t BorderRight;
    uint16_t BorderTop;
    uint16_t BorderBottom;
};

struct TSwitch {
    uint16_t X;
    uint16_t Y;
    uint16_t Aux;
    uint16_t Kind;
    uint16_t Var1;
    uint16_t Var2;
    uint16_t AreaWidth;
    uint16_t AreaHeight;
    uint8_t Unused[10];
};

struct TLock {
    uint16_t CornerX;
    uint16_t CornerY;
    uint16_t X;
    uint16_t Y;
    uint16_t Aux;
    uint16_t TransBlock;   // 65535 = none
    uint16_t Color;
    uint8_t Unused[6];
};

struct TLevelSprite {
    char Name[16];         // first byte 0: type not used by this level
    uint16_t LastX;
    uint16_t LastY;
    uint8_t Props[SpritePropCount];
};

struct TMapObject {
    uint16_t ObjType;      // 65535 = free slot
    uint16_t X;
    uint16_t Y;
    uint8_t Var1;
    uint8_t Var2;
    uint8_t Unused1[2];
    uint16_t Var5;
    uint8_t Unused2[6];
    uint16_t Var3;
    uint16_t Var4;
    uint8_t Unused3[20];
    uint16_t Behavior;
};

struct TLevelBlock {
    uint16_t PlatformTileEnd;
    uint16_t SolidTileEnd;
    TTileAnim TileAnims[MaxTileAnims];
    uint16_t TileAnimCount;
    uint16_t NoAnimLastTile;
    uint8_t HurtFlags[TileCount];
    uint16_t CapsuleCount;
    TTileRange ItemTiles;
    TTileRange ClimbableTiles;
    TTileRange LadderTiles;
    TTileRange RailTiles;
    uint16_t BorderLeft;
    uint16_t BorderTop;
    uint16_t BorderRight;
    uint16_t BorderBottom;
    TDoor Doors[MaxDoors];
    TSwitch Switches[MaxSwitches];
    TLock Locks[MaxLocks];
    uint16_t DoorCount;
    uint16_t SwitchCount;
    uint16_t LockCount;
    TTileRange TransparentTiles;
    uint16_t RawValuesA[RawValuesACount];
    uint8_t Unused1[26];
    TTileRange BoundaryTiles;
    uint16_t RawValuesB[RawValuesBCount];
    uint16_t FinishX;
    uint16_t FinishY;
    uint8_t Unused2[2];
    TTileAnim ItemAnims[ItemKinds];
    TTileRange ItemAnimTiles;
    TPaletteAnim PaletteAnims[MaxPaletteAnims];
    uint16_t PaletteAnimCount;
    uint8_t ItemFirstTile[ItemKinds];
    uint8_t ItemLastTile[ItemKinds];
    TTileRange FrontTiles;
    TLevelSprite Sprites[MaxSprites];
    TMapObject Objects[MaxObjects];
    uint16_t TransBlockCount;
};

// Header of one transformation block; its tiles follow.
struct TTransBlock {
    uint16_t X;
    uint16_t Y;
    uint16_t Width;
    uint16_t Height;
    uint16_t DataSize;
    uint16_t Unused1;
    uint16_t Unused2;
};

struct TUndoRecord {
    uint16_t X;
    uint16_t Y;
    TMapCell Cell;
    uint8_t GroupStart;
};
#pragma pack(pop)

// One finding of the level check: its words, and the record and the cell it is about, so that a
// list of findings can lead to each.
struct TLevelProblem {
    enum TKind : uint8_t { Object, Door, Switch, Lock, Borders, Cells };
    QString Text;
    TKind Kind = Object;
    int Index = -1;                // the object slot, door, switch or lock; -1 for none
    int Column = -1, Row = -1;     // the cell to show; -1 when it has none
};
// Outside the packed records: its words are a QString, which must lie at its own alignment.
static_assert(alignof(TLevelProblem) == alignof(QString));

static_assert(sizeof(TTileAnim) == 6 && sizeof(TPaletteAnim) == 8);
static_assert(sizeof(TDoor) == 20 && sizeof(TSwitch) == 26 && sizeof(TLock) == 20);
static_assert(sizeof(TLevelSprite) == 122 && sizeof(TMapObject) == 44);
static_assert(offsetof(TMapObject, Var5) == 10 && offsetof(TMapObject, Var3) == 18 &&
              offsetof(TMapObject, Behavior) == 42);
static_assert(sizeof(TTransBlock) == 14);
static_assert(offsetof(TLevelBlock, TileAnimCount) == 94);
static_assert(offsetof(TLevelBlock, HurtFlags) == 98);
static_assert(offsetof(TLevelBlock, CapsuleCount) == 598);
static_assert(offsetof(TLevelBlock, BorderLeft) == 616);
static_assert(offsetof(TLevelBlock, Doors) == 624);
static_assert(offsetof(TLevelBlock, Switches) == 824);
static_assert(offsetof(TLevelBlock, Locks) == 1474);
static_assert(offsetof(TLevelBlock, DoorCount) == 1774);
static_assert(offsetof(TLevelBlock, TransparentTiles) == 1780);
static_assert(offsetof(TLevelBlock, RawValuesA) == 1784);
static_assert(offsetof(TLevelBlock, BoundaryTiles) == 1836);
static_assert(offsetof(TLevelBlock, RawValuesB) == 1840);
static_assert(offsetof(TLevelBlock, FinishX) == 2980);
static_assert(offsetof(TLevelBlock, ItemAnims) == 2986);
static_assert(offsetof(TLevelBlock, ItemAnimTiles) == 3016);
static_assert(offsetof(TLevelBlock, PaletteAnims) == 3020);
static_assert(offsetof(TLevelBlock, PaletteAnimCount) == 3060);
static_assert(offsetof(TLevelBlock, ItemFirstTile) == 3062);
static_assert(offsetof(TLevelBlock, ItemLastTile) == 3067);
static_assert(offsetof(TLevelBlock, FrontTiles) == 3072);
static_assert(offsetof(TLevelBlock, Sprites) == 3076);
static_assert(offsetof(TLevelBlock, Objects) == 6736);
static_assert(offsetof(TLevelBlock, TransBlockCount) == 13336);
static_assert(sizeof(TLevelBlock) == LevelBlockSize);
static_assert(sizeof(TUndoRecord) == 9);

// ---- The undo history's item records
// The ring holds two kinds of record. A tile record holds a cell (X, Y, Cell). An item record
// holds bytes of the level's item space, the level block followed by the transformation block
// data: X is ItemRecordMark (no column has that number), Y the offset of the bytes in the item
// space, Cell the place of the held bytes in the undo byte pool. Like a tile record's Cell, the
// held bytes are always those that the level does not have at the moment, so undo and redo both
// swap them with the level's. In the pool, an item record's bytes are a count byte followed by
// that many bytes; the pool is written in the order of the records and never splits a record's
// bytes at its end. When the pool has no room left for a change, the oldest steps are dropped
// whole, as when the ring is full.
constexpr uint16_t ItemRecordMark = 0xFFFF;
constexpr int ItemSpaceSize = LevelBlockSize + TransBlockCapacity;
constexpr uint32_t UndoPoolSize = 1u << 19;   // bytes; a power of two
constexpr int MaxItemRecordBytes = 255;       // a longer change takes several records
static_assert(ItemSpaceSize <= ItemRecordMark && MaxMapWidth < ItemRecordMark);

// What an undo step did, stored with the step: the Edit menu names the step by it ("Undo
// painting", "Undo Object 3 type") and the window shows the record it changed after an undo.
// Index is the record (object slot, door, switch, lock, tile class, palette animation, sprite,
// raw value, transformation block word, tile); Field the field (a TObjectField, TDoorField,
// TSwitchField, TLockField or TLevelField, 0 or 1 for a first or last tile or colour, the
// sprite property, the slot copied from).
enum class TStepKind : uint8_t {
    None,
    // Tile steps
    Painting, BlockPlacement, Fill, WindowEdge,
    // Item steps
    ObjectField, ObjectPlace, ObjectCopy, ObjectClear,
    DoorAdd, DoorRemove, DoorEntrance, DoorDestination, DoorField,
    SwitchAdd, SwitchRemove, SwitchPosition, SwitchField,
    LockAdd, LockRemove, LockPosition, LockField,
    LevelField,
    TileClass, TileHurts, TileAnimCount, PaletteAnimCount, PaletteAnim,
    SpriteProp, RawValueA, RawValueB, TransBlockWord,
};
struct TStepName {   // TStepName{} names no step
    TStepKind Kind;
    uint8_t Field;
    uint16_t Index;
    bool operator==(const TStepName&) const = default;
    bool IsItem() const { return Kind >= TStepKind::ObjectField; }
};
static_assert(sizeof(TStepName) == 4);
// The name of a step of an item operation on a kind of record (an object, door, switch or lock)
// or on a level-wide value, as the Edit menu shows it ("Door 2 entrance", "adding Switch 3",
// "capsule count"), from the kind's own table of step and field names (_map_items.cpp); a null
// text for the other steps, which the window names.
QString ItemStepText(TStepName step);

// A zeroed array on the heap, from calloc: a large block comes from the system as fresh pages,
// which are zero already, so nothing of it is touched until it is used. The map's undo ring and
// fill stack (most of its size) cost a command that never edits nothing.
template <typename T>
struct TFreeArray {
    void operator()(T* p) const { std::free(p); }
};
template <typename T>
using TZeroedArray = std::unique_ptr<T[], TFreeArray<T>>;
template <typename T>
TZeroedArray<T> MakeZeroedArray(size_t count) {
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_copyable_v<T>);
    T* p = static_cast<T*>(std::calloc(count, sizeof(T)));
    if (!p) throw std::bad_alloc();
    return TZeroedArray<T>(p);
}
// The same for one object (the blocks of the brush).
template <typename T>
struct TFreeOne {
    void operator()(T* p) const { std::free(p); }
};
template <typename T>
using TZeroed = std::unique_ptr<T, TFreeOne<T>>;
template <typename T>
TZeroed<T> MakeZeroed() {
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_copyable_v<T>);
    T* p = static_cast<T*>(std::calloc(1, sizeof(T)));
    if (!p) throw std::bad_alloc();
    return TZeroed<T>(p);
}

// Start values of the records that the editor adds (Add new on a page, and an item drawn in a
// Tiled map without its properties); everything not named here, the unnamed bytes
// too, is zero, so a new door, switch or lock starts at cell (0, 0) and destination pixel (0, 0).
// A new door takes the level's right and bottom scrolling borders (left and top stay 0).
TDoor NewDoor(const TLevelBlock& block);
// A new switch activates an object: Aux 1, Kind 1.
TSwitch NewSwitch();
// A new lock targets no transformation block.
TLock NewLock();
// A slot that the editor frees: all zero apart from ObjType = FreeSlot.
TMapObject FreedObject();
// Doors 2k and 2k + 1 lead to each other.
constexpr int DoorPartner(int door) { return door % 2 == 0 ? door + 1 : door - 1; }

// The counted lists of the level block (doors, switches, locks) kind by kind, for code that
// treats them alike (the level's text form): the kind's name, its table and count in the level
// block, its named fields in the order in which the text form lists them, and where its bytes
// without a name lie in the record (none for a size of 0). ForEachListKind goes through them.
template <class TRecord>
struct TNamedField {
    const char* Name;
    uint16_t TRecord::*Member;
};
template <class TRecord, size_t Capacity, size_t FieldCount>
struct TListKind {
    const char* Name;
    TRecord (TLevelBlock::*Table)[Capacity];
    uint16_t TLevelBlock::*Count;
    std::array<TNamedField<TRecord>, FieldCount> Fields;
    size_t UnnamedOffset = 0, UnnamedSize = 0;
};

inline constexpr TListKind<TDoor, MaxDoors, 10> DoorList{
    "door", &TLevelBlock::Doors, &TLevelBlock::DoorCount,
    {{{"EntranceLeft", &TDoor::EntranceLeft}, {"EntranceRight", &TDoor::EntranceRight},
      {"EntranceTop", &TDoor::EntranceTop}, {"EntranceBottom", &TDoor::EntranceBottom},
      {"DestX", &TDoor::DestX}, {"DestY", &TDoor::DestY}, {"BorderLeft", &TDoor::BorderLeft},
      {"BorderRight", &TDoor::BorderRight}, {"BorderTop", &TDoor::BorderTop},
      {"BorderBottom", &TDoor::BorderBottom}}}};
inline constexpr TListKind<TSwitch, MaxSwitches, 8> SwitchList{
    "switch", &TLevelBlock::Switches, &TLevelBlock::SwitchCount,
    {{{"X", &TSwitch::X}, {"Y", &TSwitch::Y}, {"Kind", &TSwitch::Kind}, {"Aux", &TSwitch::Aux},
      {"Var1", &TSwitch::Var1}, {"Var2", &TSwitch::Var2}, {"AreaWidth", &TSwitch::AreaWidth},
      {"AreaHeight", &TSwitch::AreaHeight}}},
    offsetof(TSwitch, Unused), sizeof(TSwitch::Unused)};
inline constexpr TListKind<TLock, MaxLocks, 7> LockList{
    "lock", &TLevelBlock::Locks, &TLevelBlock::LockCount,
    {{{"X", &TLock::X}, {"Y", &TLock::Y}, {"CornerX", &TLock::CornerX}, {"CornerY", &TLock::CornerY},
      {"Color", &TLock::Color}, {"TransBlock", &TLock::TransBlock}, {"Aux", &TLock::Aux}}},
    offsetof(TLock, Unused), sizeof(TLock::Unused)};

template <class F>
void ForEachListKind(F&& f) {
    f(DoorList);
    f(SwitchList);
    f(LockList);
}

// The fields of each kind of item that the editor edits, for TMap's field setters and getters.
// A value is stored cut to its field's width (FieldBits): the low 8 bits for an object's Var1 and
// Var2, the low 16 bits for every other field.
enum class TDoorField : uint8_t {
    EntranceLeft, EntranceRight, EntranceTop, EntranceBottom, DestX, DestY,
    BorderLeft, BorderRight, BorderTop, BorderBottom,
};
enum class TSwitchField : uint8_t { X, Y, Aux, Kind, Var1, Var2, AreaWidth, AreaHeight };
enum class TLockField : uint8_t { CornerX, CornerY, X, Y, Aux, TransBlock, Color };
enum class TObjectField : uint8_t { ObjType, X, Y, Var1, Var2, Var3, Var4, Var5, Behavior };
// The level-wide values of the Other page: capsule count, scrolling borders in cells, and the
// world-map position after the level is finished, in pixels.
enum class TLevelField : uint8_t {
    CapsuleCount, BorderLeft, BorderTop, BorderRight, BorderBottom, FinishX, FinishY,
};
constexpr int FieldBits(TDoorField) { return 16; }
constexpr int FieldBits(TSwitchField) { return 16; }
constexpr int FieldBits(TLockField) { return 16; }
constexpr int FieldBits(TObjectField f) { return f == TObjectField::Var1 || f == TObjectField::Var2 ? 8 : 16; }
constexpr int FieldBits(TLevelField) { return 16; }

enum TRefreshFlag : uint8_t {
    rfObjects = 1,
    rfObjectTypes = 2,
    rfDoors = 4,
    rfSwitches = 8,
    rfLocks = 16,
    rfTransBlocks = 32,
    rfOther = 64,
    rfAll = 127,
};

// The side list whose entry texts show a field: the door list shows a door's entrance corner,
// the switch list a switch's cell and kind, the lock list a lock's cell and colour; the object
// list's entries and the Other page's values are mended by their pages. A page asks for its lists
// to be rebuilt after an edit only when the edited field is listed; the level model's edits set
// their own refresh flags whatever the field (see the item operations below).
constexpr uint8_t ListFlag(TDoorField f) {
    return f == TDoorField::EntranceLeft || f == TDoorField::EntranceTop ? rfDoors : 0;
}
constexpr uint8_t ListFlag(TSwitchField f) {
    return f == TSwitchField::X || f == TSwitchField::Y || f == TSwitchField::Kind ? rfSwitches : 0;
}
constexpr uint8_t ListFlag(TLockField f) {
    return f == TLockField::X || f == TLockField::Y || f == TLockField::Color ? rfLocks : 0;
}
constexpr uint8_t ListFlag(TObjectField) { return 0; }
constexpr uint8_t ListFlag(TLevelField) { return 0; }

// The tile classes and animations of the level block, in the order in which the tile properties
// window lists them (its grid row is the class + 1).
enum TTileClass : uint8_t {
    tcSolid, tcPlatform, tcBoundary, tcFront, tcTransparent, tcItem, tcClimbable, tcLadder, tcRail,
    tcCapsuleItem,                                   // the ItemKinds item tile ranges from here
    tcItemAnimations = tcCapsuleItem + ItemKinds,
    tcCapsuleAnim,                                   // the ItemKinds item animations from here
    tcNoAnimation = tcCapsuleAnim + ItemKinds,
    tcAnimation0,                                    // the MaxTileAnims tile animations from here
    TileClassCount = tcAnimation0 + MaxTileAnims,
};

// What an edit of the level did. Refused: nothing was written (no level is loaded, or an index or
// a value lies outside what the level holds). Unchanged: the level already held the value.
// Changed: the value was written, counted as an unsaved change, and its refresh flag is set.
enum class TEdit : uint8_t { Refused, Unchanged, Changed };

struct TMapStats {
    int32_t Caps;
    int32_t Treasures;
    int32_t HealA;
    int32_t HealB;
    int32_t Monsters;
    int32_t Objects;
    int32_t Points;
};

// A rectangle of cells in the grid layout (stride 136): the current block, block presets and
// the clipboard item.
#pragma pack(push, 1)
struct TMapBlock {
    uint16_t Width;
    uint16_t Height;
    uint16_t Layer;
    uint8_t AllLayers;
    uint8_t Unused;        // copied unchanged
    TMapCell Cells[MaxMapWidth * MaxMapHeight];
};
#pragma pack(pop)
static_assert(sizeof(TMapBlock) == 143624 && offsetof(TMapBlock, Cells) == 8);

// The renderer hears of changed cells through this.
class TMapChangeListener {
public:
    virtual ~TMapChangeListener() = default;
    virtual void BeginChange() = 0;
    virtual void InvalidateTile(uint16_t x, uint16_t y) = 0;
};

// The main window's Undo/Redo menu items and statistics panels.
class TMapViewListener {
public:
    virtual ~TMapViewListener() = default;
    virtual void SetUndoEnabled(bool enabled) = 0;
    virtual void SetRedoEnabled(bool enabled) = 0;
    virtual void ShowStats(const QString& panel5, const QString& panel6) = 0;
    // The level now has unsaved changes (true) or is as last opened or saved (false).
    virtual void SetModified(bool /*modified*/) {}
    // The level changed (any edit, told once per operation, while it is under way).
    virtual void LevelChanged() {}
    // The steps that Undo and Redo would take (UndoStepName, RedoStepName) may have changed: a
    // step began, one was undone or redone, or the history was emptied.
    virtual void UndoStepsChanged() {}
};

class TMap {
public:
    TMap(TArchive& archive, TTileset& tileset);

    void SetChangeListener(TMapChangeListener* l) { ChangeListener = l; }
    // The listener is told the present state of the Undo and Redo items and of the unsaved
    // changes at once, and afterwards whenever one of them changes.
    void SetViewListener(TMapViewListener* l);

    bool Loaded = false;
    int32_t LevelIndex = -1;
    TMapCell Cells[MaxMapWidth * MaxMapHeight] = {};
    uint16_t Width = 0;
    uint16_t Height = 0;
    TLevelBlock Block = {};
    // The side lists to rebuild (TRefreshFlag): set by the edits, taken by the side pages.
    uint8_t RefreshFlags = 0;
    // Whether any of `flags` is set; clears them.
    bool TakeRefresh(uint8_t flags) {
        const bool set = RefreshFlags & flags;
        RefreshFlags = uint8_t(RefreshFlags & ~flags);
        return set;
    }
    uint8_t TransBlockData[TransBlockCapacity] = {};
    int32_t TransBlockDataSize = 0;
    // Counted transformation blocks that run past the 512 bytes kept in TransBlockData: their
    // bytes from 512 on, read with the record and written back with it whole, so that a save
    // never cuts a counted block. Empty unless TransBlockDataSize is 512.
    std::vector<uint8_t> TransBlockTail;
    // Offsets into TransBlockData of the indexed blocks; TransBlockIndexed of them are valid.
    // Built by IndexTransBlocks, which every change of the data runs again.
    int32_t TransBlocks[MaxTransBlocks] = {};
    int32_t TransBlockIndexed = 0;
    TMapStats Stats = {};
    // Grows with every change of the level (tiles, level block fields, size); compared with its
    // value at the last open or save, it tells whether there are unsaved changes. Every operation
    // that changes the level calls NoteChange. Undo and redo count as changes too, so a level
    // undone back to its saved state still counts as changed.
    uint64_t ChangeCount = 0;
    uint64_t SavedChangeCount = 0;
    void NoteChange() {
        if (ChangeCount++ == SavedChangeCount) NotifyModified();
        if (ViewListener) ViewListener->LevelChanged();
    }
    bool Modified() const { return Loaded && ChangeCount != SavedChangeCount; }
    // The level is as it was opened or saved: called by load, new, import and a save.
    void MarkSaved();
    TZeroedArray<TUndoRecord> UndoRing = MakeZeroedArray<TUndoRecord>(UndoCapacity);
    uint32_t UndoOldest = 0;
    uint32_t UndoTop = 0;
    uint32_t UndoPos = 0;
    bool NewStep = false;
    // The name of each step, at the ring position of its first record.
    TZeroedArray<TStepName> UndoNames = MakeZeroedArray<TStepName>(UndoCapacity);
    // The bytes of the item records (see ItemRecordMark). Places are counted on without end
    // (modulo 2^32); a place's byte is UndoPool[place % UndoPoolSize].
    TZeroedArray<uint8_t> UndoPool = MakeZeroedArray<uint8_t>(UndoPoolSize);
    // Where the next item record's bytes go: just after those of the newest item record before
    // UndoPos.
    uint32_t UndoPoolHead = 0;
    // No held item record's bytes lie before this place.
    uint32_t UndoPoolTail = 0;
    // The items' edits are recorded in the history too ("Undo covers items"); off, they record
    // nothing and the history holds tile steps only.
    bool UndoItems = false;
    // Set by a field around the edits of a value that the user is still typing (or stepping with
    // its arrows): an item edit of the same field of the same record as the newest step, with
    // nothing recorded, undone or redone since, then joins that step, so that a value typed digit
    // by digit is undone at once. The first edit after the value was committed (Enter, leaving
    // the field) is made without it and begins a step of its own.
    bool JoinTyping = false;
    // The item edits from BeginItemStep to EndItemStep are one undo step, named after the first
    // that changes the level: a page's fields stored together, one gesture. Brackets may nest.
    void BeginItemStep() { ++ItemStepDepth; }
    void EndItemStep() {
        if (ItemStepDepth > 0 && --ItemStepDepth == 0) ItemStepBegun = false;
    }
    alignas(4) TPattern Pattern = {};   // aligned, so that its fields can be read by reference
    int32_t FillLayer = 0;
    uint16_t FillTile = 0;

    // Largest level record: size, two planes, level block and transformation block data.
    static constexpr int MaxRecordSize =
        4 + 3 * MaxMapWidth * MaxMapHeight + LevelBlockSize + TransBlockCapacity;
    static constexpr int QblHeaderSize = 4;   // "QBL" and the tileset index

    TMapCell& Cell(int x, int y) { return Cells[CellIndex(x, y)]; }
    TMapCell Cell(int x, int y) const { return Cells[CellIndex(x, y)]; }
    // Block i, 0 <= i < TransBlockIndexed: its header and its Width x Height tiles lie wholly
    // inside the first TransBlockDataSize bytes of TransBlockData.
    const TTransBlock& TransBlock(int i) const {
        return *reinterpret_cast<const TTransBlock*>(TransBlockData + TransBlocks[i]);
    }
    // Tile i + j * Width of indexed block `block`.
    uint16_t TransBlockTile(int block, int index) const {
        const uint8_t* p = TransBlockData + TransBlocks[block] + sizeof(TTransBlock) + 2 * index;
        return uint16_t(p[0] | (p[1] << 8));
    }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
    // Layer (0 background, 1 foreground) that a painted brush value goes to: masked tiles are
    // foreground tiles; every value from 500 up is treated as a background tile.
    int TileLayer(uint16_t value) const;
    // Bytes of the level's archive record with all of its transformation block data.
    int RecordSize() const {
        return 4 + 3 * Width * Height + LevelBlockSize + TransBlockDataSize + int(TransBlockTail.size());
    }
    // Bytes of the transformation block data (TransBlockData and TransBlockTail) that the counted
    // blocks take, stepping from block to block as the game does; all of it when the counted
    // blocks run past its end (then nothing tells where the game's blocks end).
    int TransBlockDataInUse() const;
    // The index of `count` transformation blocks in `size` bytes of `data`: the offsets of as many
    // blocks (at most MaxTransBlocks) as lie wholly inside the data, header, the DataSize bytes
    // that the game's step skips and the Width x Height tiles. Returns how many were indexed.
    // The one walk over block data: IndexTransBlocks, TransBlockDataInUse and the Tiled reader
    // (_tmx_take.cpp) step the same way.
    static int IndexTransBlockData(const uint8_t* data, int size, int count, int32_t offsets[MaxTransBlocks]);

    // Records in use: the counts of the level block, within their tables.
    int DoorsInUse() const { return Block.DoorCount < MaxDoors ? Block.DoorCount : MaxDoors; }
    int SwitchesInUse() const { return Block.SwitchCount < MaxSwitches ? Block.SwitchCount : MaxSwitches; }
    int LocksInUse() const { return Block.LockCount < MaxLocks ? Block.LockCount : MaxLocks; }
    int PaletteAnimsInUse() const {
        return Block.PaletteAnimCount < MaxPaletteAnims ? Block.PaletteAnimCount : MaxPaletteAnims;
    }

    // Records. They throw EInOutError (EConvertError for a bad size given to NewLevel); a failed
    // load, new or import leaves the level exactly as it was, and a save that cannot be done
    // writes nothing. Save and export do nothing while no level is loaded.
    void NewLevel(int tileset, int width, int height);
    void LoadFromArchive(int level);
    void SaveToArchive(int level);
    // The record that SaveToArchive(level) writes, and the archive offset it goes to; throws
    // EInOutError as that does (a level that does not exist, a record too long for its slot).
    // The level and the archive are left alone.
    std::vector<uint8_t> ArchiveRecord(int level, qint64& offset) const;
    void ImportFile(const QString& fileName);
    void ExportFile(const QString& fileName) const;
    void IndexTransBlocks();

    // Editing
    void SetCell(int x, int y, TMapCell value);
    void PlaceTile(int x, int y, uint16_t brush);
    void FillArea(int x, int y, int width, int height, uint16_t brush);
    void SetPattern(const TPattern& pattern);
    void CopyPattern(int x, int y, int layer, int width, int height);
    void RotatePattern(int direction);
    void CopyBlock(int x, int y, int width, int height, int layer, bool allLayers,
                   TMapBlock& block) const;
    void PasteBlock(int x, int y, int layer, bool allLayers, const TMapBlock& block);
    void FloodFill(int x, int y, uint16_t brush);
    void TraceWindowEdge(int x, int y);
    // A new size; the Other page's border limits follow it (rfOther).
    void Resize(int width, int height);
    void Shift(int direction, int count);

    // ---- Items and level-wide values of the level block
    // Each operation checks its bounds, writes, and when the level changed counts the change
    // (unsaved state) and sets the refresh flag of what shows the value: rfDoors, rfSwitches,
    // rfLocks, rfObjects for the items, rfOther for the level-wide values, rfTransBlocks |
    // rfSwitches | rfLocks for the transformation block data; the tile classes, animations,
    // sprite properties and raw values are shown by no side page and set none. A page that
    // rebuilds a list after an edit never fills again the field the user is typing in (see
    // TFieldRows::Fill). With UndoItems set, each operation that changes the level is one undo
    // step (named after what it changed) in the same history as the tile steps; without it none
    // records anything. While no level is loaded every one is refused. A door, switch, lock
    // or palette animation index must be below its count in use, an object slot below
    // MaxObjects. Values are taken as 32 bits and stored cut to their field's width.

    // Doors. Add appends NewDoor; refused at MaxDoors. Remove shrinks the count; the record stays
    // as it is until a door is added again (which clears it).
    TEdit AddDoor();
    TEdit RemoveLastDoor();
    // The entrance: the cells between two corners given in any order. With `setPartnerDest`, the
    // partner door (DoorPartner, any door of the table) gets its destination just inside the
    // entrance: left x 16 + 6, top x 16 + 10.
    TEdit SetDoorEntrance(int door, int x1, int y1, int x2, int y2, bool setPartnerDest);
    TEdit SetDoorDestination(int door, uint32_t x, uint32_t y);   // level pixels
    TEdit SetDoorField(int door, TDoorField field, uint32_t value);
    uint32_t DoorField(int door, TDoorField field) const;          // 0 for a door not in use

    // Switches. Add appends NewSwitch; refused at MaxSwitches.
    TEdit AddSwitch();
    TEdit RemoveLastSwitch();
    TEdit SetSwitchPosition(int index, uint32_t x, uint32_t y);   // cell
    // A kind other than the switch's own starts with both properties (Var1, Var2) 0; choosing
    // the kind it has keeps them.
    TEdit SetSwitchKind(int index, uint32_t kind);
    TEdit SetSwitchField(int index, TSwitchField field, uint32_t value);
    uint32_t SwitchField(int index, TSwitchField field) const;

    // Locks. Add appends NewLock; refused at MaxLocks.
    TEdit AddLock();
    TEdit RemoveLastLock();
    // The lock's cell; its corner goes one cell up and left of it (CornerX = X - 1, cut to 16
    // bits, so a lock in column 0 has corner 65535).
    TEdit SetLockPosition(int index, uint32_t x, uint32_t y);
    TEdit SetLockField(int index, TLockField field, uint32_t value);
    uint32_t LockField(int index, TLockField field) const;

    // Objects. AddObjectCopy copies slot `source` into the lowest free slot at (px, py) and
    // returns that slot, -1 when every slot is used (or no level is loaded, or `source` is out of
    // bounds). ClearObject frees a slot (FreedObject). PlaceObject puts an object at a level
    // pixel position, whether it is placed for the first time or moved. The statistics follow
    // every change of a slot's type.
    int AddObjectCopy(int source, uint16_t px, uint16_t py);
    TEdit ClearObject(int slot);
    TEdit PlaceObject(int slot, uint32_t px, uint32_t py);
    // The type chosen for a slot. A slot that was free and whose Behavior is 0 gets the type's
    // default behaviour, Props[0] of its sprite table entry.
    TEdit SetObjectType(int slot, uint32_t type);
    TEdit SetObjectField(int slot, TObjectField field, uint32_t value);
    uint32_t ObjectField(int slot, TObjectField field) const;

    // Level-wide values of the Other page.
    TEdit SetLevelField(TLevelField field, uint32_t value);
    uint32_t LevelField(TLevelField field) const;

    // Every kind's fields by one name, for code that treats the kinds alike (a page's field
    // rows): record n's field, and its setter. A level-wide value belongs to the one record 0;
    // an object's type goes through SetObjectType. A new kind of item adds its pair here.
    uint32_t Field(int n, TDoorField f) const { return DoorField(n, f); }
    uint32_t Field(int n, TSwitchField f) const { return SwitchField(n, f); }
    uint32_t Field(int n, TLockField f) const { return LockField(n, f); }
    uint32_t Field(int n, TObjectField f) const { return ObjectField(n, f); }
    uint32_t Field(int, TLevelField f) const { return LevelField(f); }
    TEdit SetField(int n, TDoorField f, uint32_t v) { return SetDoorField(n, f, v); }
    TEdit SetField(int n, TSwitchField f, uint32_t v) { return SetSwitchField(n, f, v); }
    TEdit SetField(int n, TLockField f, uint32_t v) { return SetLockField(n, f, v); }
    TEdit SetField(int n, TObjectField f, uint32_t v) {
        return f == TObjectField::ObjType ? SetObjectType(n, v) : SetObjectField(n, f, v);
    }
    TEdit SetField(int, TLevelField f, uint32_t v) { return SetLevelField(f, v); }

    // Tile classes and animations of the tile properties window. First and last tile as the
    // window shows them: the solid tiles start at 0 and the platform tiles right after them
    // (SolidTileEnd), "No animation" starts at 0; the last solid and platform tiles are the
    // stored ends - 1. TileClassExtra is the third column of the animations, -1 for the others.
    int TileClassFirst(int tileClass) const;
    int TileClassLast(int tileClass) const;
    int TileClassExtra(int tileClass) const;
    // Tile 0 to TileCount - 1. A first tile that is fixed or follows from another class (solid,
    // platform, no animation) is refused. The item kinds' tiles are bytes (low 8 bits kept); the
    // statistics, which count items by them, follow.
    TEdit SetTileClassFirst(int tileClass, int tile);
    TEdit SetTileClassLast(int tileClass, int tile);
    TEdit SetTileHurts(int tile, bool hurts);   // HurtFlags: 0 hurts, 1 harmless
    // Counts in use, kept within 0 and MaxTileAnims / MaxPaletteAnims.
    TEdit SetTileAnimCount(int count);
    TEdit SetPaletteAnimCount(int count);
    // The colour range (0 to 255) of a palette animation in use; the first colour is stored in
    // FirstColorCopy as well.
    TEdit SetPaletteAnimFirst(int anim, int color);
    TEdit SetPaletteAnimLast(int anim, int color);

    // Raw values of the level properties window. A sprite property is a byte.
    TEdit SetSpriteProp(int sprite, int index, uint32_t value);
    TEdit SetRawValueA(int index, uint32_t value);
    TEdit SetRawValueB(int index, uint32_t value);
    // Word `index` of the transformation block data (whole words inside TransBlockDataSize). A
    // change indexes the blocks again, so that nothing reads past the data as it now is.
    TEdit SetTransBlockWord(int index, uint32_t value);
    uint16_t TransBlockWord(int index) const;   // 0 outside the data

    // Undo and redo
    void Undo();
    void Redo();
    void ResetUndo();
    // The step that Undo would take back and the one that Redo would apply; Kind None when there
    // is none.
    TStepName UndoStepName() const;
    TStepName RedoStepName() const;
    // Puts the model into the state of a freshly constructed one (no level, zeroed grid, block
    // and buffers, an empty zeroed undo ring, nothing counted), keeping its arrays and listeners;
    // a view listener is told the state at once. For a program that takes many levels through
    // one engine (the fuzz targets).
    void ResetToFresh();
    // A stroke: from BeginStroke to EndStroke every tile edit (stamps, erasures, pastes, edge
    // traces, fills) joins the first one's undo step, so the whole stroke is undone and redone at
    // once. Outside a stroke each edit is a step of its own. Undo and redo inside a stroke close
    // the step, so that what follows starts a new one.
    void BeginStroke();
    void EndStroke();
    bool InStroke() const { return StrokeOpen; }

    // Statistics and the level check
    void UpdateStats();
    QString StatsText() const;       // panel 5
    QString PointsText() const;      // panel 6
    // The level check: what would break the level in the game or be lost on saving, one finding
    // each (none when the level is sound); CheckErrors gives them as the "Map error" box's text.
    std::vector<TLevelProblem> CheckProblems() const;
    QString CheckErrors() const;

private:
    struct TFillFrame {
        uint16_t X;
        uint16_t Y;
        uint8_t Next;   // neighbour to visit next: 0 left, 1 right, 2 up, 3 down
    };

    TArchive& Archive;
    TTileset& Tileset;
    TMapChangeListener* ChangeListener = nullptr;
    TMapViewListener* ViewListener = nullptr;
    // Scratch for records on their way in and out: a load is read and checked here before it
    // replaces the level, a save or export is built here whole before it is written.
    mutable uint8_t RecordBuffer[MaxRecordSize + QblHeaderSize] = {};
    // The flood fill's explicit stack (one frame per spreading cell on the current path).
    TZeroedArray<TFillFrame> FillStack = MakeZeroedArray<TFillFrame>(size_t(MaxMapWidth) * MaxMapHeight);

    // The archive entry of level `level` and its slot; throws EInOutError for a level that
    // does not exist or a slot that lies outside the archive.
    struct TLevelSlot {
        int Entry;
        qint64 Start;
        qint64 End;
    };
    TLevelSlot LevelSlot(int level) const;
    // Into RecordBuffer (and `tail`, the counted block bytes past 512); returns the size of the
    // transformation block data kept in the buffer.
    int ReadArchiveRecord(int level, std::vector<uint8_t>& tail);
    // RecordBuffer -> the level (cannot fail); `transSize` < 0 keeps the transformation block
    // data as it is, else it and `tail` replace it.
    void TakeRecord(int transSize, std::vector<uint8_t>* tail);
    int BuildRecord(uint8_t* out) const;
    bool FillVisit(int x, int y, uint16_t target);
    void FinishLoad(int levelIndex);
    // The end of an item operation: a change is counted and sets `flags`.
    TEdit Commit(bool changed, uint8_t flags);
    void NotifyUndoState(bool canUndo, bool canRedo);
    void NotifyModified();
    void NotifySteps() {
        if (ViewListener) ViewListener->UndoStepsChanged();
    }
    // A tile edit begins: a new undo step named `name`, unless a stroke already has one.
    void StartStep(TStepKind name);
    TStepKind NextTileStep = TStepKind::Painting;   // the name of the step that NewStep begins
    bool StrokeOpen = false;
    bool StrokeStepBegun = false;
    // The ring is full (the write position `frontier` came round to UndoOldest): the oldest
    // step is dropped whole.
    void DropOldestStep(uint32_t frontier);
    // The held bytes of the item record at ring position `pos` are given up (its step is dropped).
    void ReleaseItemRecord(uint32_t pos);

    // ---- Item records (_map_undo.cpp). One item operation is one step: TItemChange records each
    // part of the item space that it changes (the bytes as they were, before it writes them).
    friend class TItemChange;
    // The bytes of the item space at `offset`.
    uint8_t* ItemSpace(int offset) {
        return offset < LevelBlockSize ? reinterpret_cast<uint8_t*>(&Block) + offset
                                       : TransBlockData + (offset - LevelBlockSize);
    }
    int ItemOffset(const void* p) const;
    // Whether an item edit named `name` of the `count` bytes at `offset` joins the newest step
    // (JoinTyping, see there).
    bool JoinsNewestStep(TStepName name, int offset, int count) const;
    // Records `count` bytes at `offset` as they are now; `begins` marks the first record of a step
    // named `name`.
    void RecordItemBytes(TStepName name, bool begins, int offset, int count);
    // The first place in the pool that `count` held bytes (and their count byte) may take, with
    // room made for them; the step beginning at ring position `step` is not dropped.
    uint32_t MakePoolRoom(int count, uint32_t step);
    // Swaps the held bytes of item record `r` with the level's; returns the refresh flags of what
    // shows them and notes in `data` whether the transformation block data changed, in `kinds`
    // whether the item kinds' tiles did.
    uint8_t SwapItemRecord(const TUndoRecord& r, bool& data, bool& kinds);
    // Undo and Redo: swaps record `r` with the level, following it in the statistics.
    struct TSwapState {
        uint8_t Shown = 0;
        bool Data = false;
        bool Kinds = false;
        bool Counting = false;
        int8_t Kind[256];
    };
    void SwapRecord(TUndoRecord& r, TSwapState& s);
    void FinishSwaps(TSwapState& s);
    // Statistics. Undo and redo follow the cells they swap (CountCell) while the counts of the
    // cells are those of the level (StatsCounted: a tile edit clears it, UpdateStats sets it), and
    // count the objects again (FinishStats); else they count the whole level again.
    void ItemKindTable(int8_t kind[256]) const;
    void CountCell(TMapCell c, const int8_t kind[256], int sign);
    void FinishStats();
    bool StatsCounted = false;
    // Whether the newest step (just before UndoPos) is an item step that a typed edit may join.
    bool ItemStepOpen = false;
    uint32_t ItemStepStart = 0;   // ring position of the first record of the item step being written
    int ItemStepDepth = 0;        // BeginItemStep brackets open
    bool ItemStepBegun = false;   // ... and their step has its first record
    // What the view listener was told last.
    bool UndoShown = false;
    bool RedoShown = false;
};

// Sets TMap::JoinTyping for the edits made while it lives: `joins` when a field's edit goes on
// with a value that the user is still typing.
class TTypingJoin {
public:
    TTypingJoin(TMap& map, bool joins) : Map(map), Was(map.JoinTyping) { map.JoinTyping = joins; }
    ~TTypingJoin() { Map.JoinTyping = Was; }
    TTypingJoin(const TTypingJoin&) = delete;
    TTypingJoin& operator=(const TTypingJoin&) = delete;

private:
    TMap& Map;
    bool Was;
};

// Makes the item edits done while it lives one undo step (TMap::BeginItemStep).
class TItemStep {
public:
    explicit TItemStep(TMap& map) : Map(map) { map.BeginItemStep(); }
    ~TItemStep() { Map.EndItemStep(); }
    TItemStep(const TItemStep&) = delete;
    TItemStep& operator=(const TItemStep&) = delete;

private:
    TMap& Map;
};

// The clipboard item "QuorbelEditorBlock": exactly the 143,624 bytes of a TMapBlock. Returns
// false (and leaves `block` as it was) for an item of another size or whose width or height
// exceed the largest level (264 x 136).
bool ReadClipboardBlock(const void* data, size_t size, TMapBlock& block);
