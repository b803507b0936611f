#pragma once
// The one level that the editor works on: tile grid, level block, transformation block data,
// statistics and the undo ring.
#include "_types.h"
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

class TArchive;
class TTileset;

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
    uint8_t Props[102];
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
    TTileAnim TileAnims[15];
    uint16_t TileAnimCount;
    uint16_t NoAnimLastTile;
    uint8_t HurtFlags[500];
    uint16_t CapsuleCount;
    TTileRange ItemTiles;
    TTileRange ClimbableTiles;
    TTileRange LadderTiles;
    TTileRange RailTiles;
    uint16_t BorderLeft;
    uint16_t BorderTop;
    uint16_t BorderRight;
    uint16_t BorderBottom;
    TDoor Doors[10];
    TSwitch Switches[25];
    TLock Locks[15];
    uint16_t DoorCount;
    uint16_t SwitchCount;
    uint16_t LockCount;
    TTileRange TransparentTiles;
    uint16_t RawValuesA[13];
    uint8_t Unused1[26];
    TTileRange BoundaryTiles;
    uint16_t RawValuesB[570];
    uint16_t FinishX;
    uint16_t FinishY;
    uint8_t Unused2[2];
    TTileAnim ItemAnims[5];
    TTileRange ItemAnimTiles;
    TPaletteAnim PaletteAnims[5];
    uint16_t PaletteAnimCount;
    uint8_t ItemFirstTile[5];
    uint8_t ItemLastTile[5];
    TTileRange FrontTiles;
    TLevelSprite Sprites[30];
    TMapObject Objects[150];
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
    uint8_t RefreshFlags = 0;
    uint8_t TransBlockData[TransBlockCapacity] = {};
    int32_t TransBlockDataSize = 0;
    // Counted transformation blocks that run past the 512 bytes kept in TransBlockData: their
    // bytes from 512 on, read with the record and written back with it whole, so that a save
    // never cuts a counted block. Empty unless TransBlockDataSize is 512.
    std::vector<uint8_t> TransBlockTail;
    // Offsets into TransBlockData of the indexed blocks; TransBlockIndexed of them are valid.
    int32_t TransBlocks[MaxTransBlocks] = {};
    int32_t TransBlockIndexed = 0;
    TMapStats Stats = {};
    // Grows with every change of the level (tiles, level block fields, size); compared with its
    // value at the last open or save, it tells whether there are unsaved changes. Edits that write
    // the level block directly call NoteChange. Undo and redo count as changes too, so a level
    // undone back to its saved state still counts as changed.
    uint64_t ChangeCount = 0;
    uint64_t SavedChangeCount = 0;
    void NoteChange() {
        if (ChangeCount++ == SavedChangeCount) NotifyModified();
    }
    bool Modified() const { return Loaded && ChangeCount != SavedChangeCount; }
    // The level is as it was opened or saved: called by load, new, import and a save.
    void MarkSaved();
    TUndoRecord UndoRing[UndoCapacity] = {};
    uint32_t UndoOldest = 0;
    uint32_t UndoTop = 0;
    uint32_t UndoPos = 0;
    bool NewStep = false;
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

    // Records. They throw EInOutError (EConvertError for a bad size given to NewLevel); a failed
    // load, new or import leaves the level exactly as it was, and a save that cannot be done
    // writes nothing. Save and export do nothing while no level is loaded.
    void NewLevel(int tileset, int width, int height);
    void LoadFromArchive(int level);
    void SaveToArchive(int level);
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
    int AddObjectCopy(int source, uint16_t px, uint16_t py);
    void ClearObject(int slot);
    void FloodFill(int x, int y, uint16_t brush);
    void TraceWindowEdge(int x, int y);
    void Resize(int width, int height);
    void Shift(int direction, int count);

    // Undo and redo
    void Undo();
    void Redo();
    void ResetUndo();

    // Statistics and the level check
    void UpdateStats();
    QString StatsText() const;       // panel 5
    QString PointsText() const;      // panel 6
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
    TFillFrame FillStack[MaxMapWidth * MaxMapHeight] = {};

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
    void NotifyUndoState(bool canUndo, bool canRedo);
    void NotifyModified();
    // The ring is full (the write position `frontier` came round to UndoOldest): the oldest
    // step is dropped whole.
    void DropOldestStep(uint32_t frontier);
    // What the view listener was told last.
    bool UndoShown = false;
    bool RedoShown = false;
};

// The clipboard item "QuorbelEditorBlock": exactly the 143,624 bytes of a TMapBlock. Returns
// false (and leaves `block` as it was) for an item of another size or whose width or height
// exceed the largest level (264 x 136).
bool ReadClipboardBlock(const void* data, size_t size, TMapBlock& block);
