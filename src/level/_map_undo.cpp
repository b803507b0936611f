// Undo and redo over the ring of records. Each record holds what the level does not have at the
// moment (a tile record a cell, an item record bytes of the item space), so undo and redo both
// swap the record with the level.
#include "_map.h"
#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

constexpr uint32_t PoolMask = UndoPoolSize - 1;
static_assert((UndoPoolSize & PoolMask) == 0 && UndoPoolSize >= 4 * (MaxItemRecordBytes + 1));

// The record is packed: its cell is swapped by value, never through a reference.
void SwapWithCell(TUndoRecord& r, TMapCell* cells) {
    const TMapCell held = r.Cell;
    r.Cell = cells[CellIndex(r.X, r.Y)];
    cells[CellIndex(r.X, r.Y)] = held;
}

constexpr uint32_t Previous(uint32_t pos) { return (pos + UndoCapacity - 1) % UndoCapacity; }
constexpr uint32_t Next(uint32_t pos) { return (pos + 1) % UndoCapacity; }

// The refresh flags of the lists and pages that show the item space's byte at `offset`.
uint8_t ShownBy(int offset) {
    auto in = [offset](size_t start, size_t size) { return size_t(offset) >= start && size_t(offset) < start + size; };
    if (offset >= LevelBlockSize) return rfTransBlocks | rfSwitches | rfLocks;
    if (in(offsetof(TLevelBlock, Objects), sizeof(TLevelBlock::Objects))) return rfObjects;
    if (in(offsetof(TLevelBlock, Doors), sizeof(TLevelBlock::Doors)) || in(offsetof(TLevelBlock, DoorCount), 2))
        return rfDoors;
    if (in(offsetof(TLevelBlock, Switches), sizeof(TLevelBlock::Switches)) || in(offsetof(TLevelBlock, SwitchCount), 2))
        return rfSwitches;
    if (in(offsetof(TLevelBlock, Locks), sizeof(TLevelBlock::Locks)) || in(offsetof(TLevelBlock, LockCount), 2))
        return rfLocks;
    if (in(offsetof(TLevelBlock, CapsuleCount), 2) || in(offsetof(TLevelBlock, BorderLeft), 8) ||
        in(offsetof(TLevelBlock, FinishX), 4))
        return rfOther;
    return 0;
}

}  // namespace

// The menu items hear only of changes of their state, so that a step of many records tells them
// once.
void TMap::NotifyUndoState(bool canUndo, bool canRedo) {
    if (!ViewListener) return;
    if (canUndo != UndoShown) {
        UndoShown = canUndo;
        ViewListener->SetUndoEnabled(canUndo);
    }
    if (canRedo != RedoShown) {
        RedoShown = canRedo;
        ViewListener->SetRedoEnabled(canRedo);
    }
}

void TMap::DropOldestStep(uint32_t frontier) {
    uint32_t oldest = UndoOldest;
    do {
        oldest = Next(oldest);
    } while (oldest != frontier && !UndoRing[oldest].GroupStart);
    // Only when the step being written is itself the oldest, and fills the whole ring, is it cut:
    // then its oldest record goes, and the step keeps its name.
    const bool cut = oldest == frontier;
    if (cut) oldest = Next(UndoOldest);
    for (uint32_t p = UndoOldest; p != oldest; p = Next(p)) ReleaseItemRecord(p);
    if (cut) UndoNames[oldest] = UndoNames[UndoOldest];
    UndoOldest = oldest;
}

void TMap::ReleaseItemRecord(uint32_t pos) {
    const TUndoRecord& r = UndoRing[pos];
    if (r.X == ItemRecordMark) UndoPoolTail = r.Cell + 1 + UndoPool[r.Cell & PoolMask];
}

void TMap::StartStep(TStepKind name) {
    if (StrokeOpen && StrokeStepBegun) return;
    NewStep = true;
    NextTileStep = name;
    if (StrokeOpen) StrokeStepBegun = true;
}

void TMap::BeginStroke() {
    StrokeOpen = true;
    StrokeStepBegun = false;
}

void TMap::EndStroke() {
    StrokeOpen = false;
    StrokeStepBegun = false;
}

// ---- Item records

int TMap::ItemOffset(const void* p) const {
    const auto* b = static_cast<const uint8_t*>(p);
    const auto* block = reinterpret_cast<const uint8_t*>(&Block);
    if (b >= block && b < block + LevelBlockSize) return int(b - block);
    return LevelBlockSize + int(b - TransBlockData);
}

// The newest step is the item step that began at ItemStepStart (ItemStepOpen); its first record
// holds the field's bytes from before the step.
bool TMap::JoinsNewestStep(TStepName name, int offset, int count) const {
    if (!ItemStepOpen || UndoPos != UndoTop || UndoPos == UndoOldest) return false;
    const TUndoRecord& r = UndoRing[ItemStepStart];
    return r.GroupStart && r.X == ItemRecordMark && r.Y == offset && UndoPool[r.Cell & PoolMask] == count &&
           UndoNames[ItemStepStart] == name;
}

uint32_t TMap::MakePoolRoom(int count, uint32_t step) {
    uint32_t place = UndoPoolHead;
    // A record's bytes are never split at the pool's end.
    if ((place & PoolMask) + 1 + uint32_t(count) > UndoPoolSize) place = (place | PoolMask) + 1;
    const uint32_t end = place + 1 + uint32_t(count);
    for (;;) {
        // Nothing held before the place: every byte is free (redo records are given up).
        if (UndoPos == UndoOldest || int32_t(place - UndoPoolTail) < 0) UndoPoolTail = place;
        // The step being written is never dropped; it takes a small part of the pool, so the
        // steps before it always make room enough.
        if (end - UndoPoolTail <= UndoPoolSize || UndoOldest == step) break;
        // The oldest step goes whole.
        uint32_t p = UndoOldest;
        do {
            ReleaseItemRecord(p);
            p = Next(p);
        } while (p != UndoPos && !UndoRing[p].GroupStart);
        UndoOldest = p;
    }
    return place;
}

void TMap::RecordItemBytes(TStepName name, bool begins, int offset, int count) {
    const uint8_t* from = ItemSpace(offset);
    for (int done = 0; done < count;) {
        const int n = std::min(count - done, MaxItemRecordBytes);
        const bool first = begins && done == 0;
        if (first) ItemStepStart = UndoPos;
        const uint32_t place = MakePoolRoom(n, ItemStepStart);
        UndoPool[place & PoolMask] = uint8_t(n);
        std::memcpy(&UndoPool[(place + 1) & PoolMask], from + done, size_t(n));
        UndoPoolHead = place + 1 + uint32_t(n);
        TUndoRecord& r = UndoRing[UndoPos];
        r.X = ItemRecordMark;
        r.Y = uint16_t(offset + done);
        r.Cell = place;
        r.GroupStart = first ? 1 : 0;
        if (first) UndoNames[UndoPos] = name;
        UndoPos = Next(UndoPos);
        if (UndoPos == UndoOldest) DropOldestStep(UndoPos);   // ring full
        UndoTop = UndoPos;
        done += n;
    }
    NotifyUndoState(true, false);
    if (begins) NotifySteps();
}

uint8_t TMap::SwapItemRecord(const TUndoRecord& r, bool& data, bool& kinds) {
    const uint32_t place = r.Cell;
    const int count = UndoPool[place & PoolMask];
    uint8_t* held = &UndoPool[(place + 1) & PoolMask];
    uint8_t* level = ItemSpace(r.Y);
    uint8_t swap[MaxItemRecordBytes];
    std::memcpy(swap, level, size_t(count));
    std::memcpy(level, held, size_t(count));
    std::memcpy(held, swap, size_t(count));
    if (r.Y >= LevelBlockSize) data = true;
    constexpr int itemTiles = offsetof(TLevelBlock, ItemFirstTile), itemTilesEnd = itemTiles + 2 * ItemKinds;
    if (r.Y < itemTilesEnd && r.Y + count > itemTiles) kinds = true;
    return ShownBy(r.Y);
}

void TMap::SwapRecord(TUndoRecord& r, TSwapState& s) {
    if (r.X == ItemRecordMark) {
        s.Shown |= SwapItemRecord(r, s.Data, s.Kinds);
        return;
    }
    TMapCell& cell = Cells[CellIndex(r.X, r.Y)];
    if (s.Counting) CountCell(cell, s.Kind, -1);
    SwapWithCell(r, Cells);
    if (s.Counting) CountCell(cell, s.Kind, 1);
    if (ChangeListener) ChangeListener->InvalidateTile(r.X, r.Y);
}

void TMap::FinishSwaps(TSwapState& s) {
    if (s.Data) IndexTransBlocks();
    RefreshFlags |= s.Shown;
    // The counts followed the cells; the item kinds' tiles changed: all of it is counted again.
    if (s.Counting && !s.Kinds)
        FinishStats();
    else
        UpdateStats();
}

// ---- Undo and redo

void TMap::Undo() {
    StrokeStepBegun = false;
    ItemStepOpen = false;
    if (UndoPos == UndoOldest) return;
    TSwapState s;
    s.Counting = StatsCounted;
    if (s.Counting) ItemKindTable(s.Kind);
    do {
        UndoPos = Previous(UndoPos);
        TUndoRecord& r = UndoRing[UndoPos];
        SwapRecord(r, s);
        if (r.X == ItemRecordMark) UndoPoolHead = r.Cell;
    } while (UndoRing[UndoPos].GroupStart == 0 && UndoPos != UndoOldest);
    NotifyUndoState(UndoPos != UndoOldest, true);
    NoteChange();
    FinishSwaps(s);
    NotifySteps();
}

void TMap::Redo() {
    StrokeStepBegun = false;
    ItemStepOpen = false;
    if (UndoPos == UndoTop) return;
    TSwapState s;
    s.Counting = StatsCounted;
    if (s.Counting) ItemKindTable(s.Kind);
    do {
        TUndoRecord& r = UndoRing[UndoPos];
        SwapRecord(r, s);
        if (r.X == ItemRecordMark) UndoPoolHead = r.Cell + 1 + UndoPool[r.Cell & PoolMask];
        UndoPos = Next(UndoPos);
    } while (UndoPos != UndoTop && UndoRing[UndoPos].GroupStart == 0);
    NotifyUndoState(true, UndoPos != UndoTop);
    NoteChange();
    FinishSwaps(s);
    NotifySteps();
}

void TMap::ResetUndo() {
    StrokeStepBegun = false;
    ItemStepOpen = false;
    NotifyUndoState(false, false);
    UndoOldest = UndoTop = UndoPos = 0;
    UndoPoolHead = UndoPoolTail = 0;
    NotifySteps();
}

TStepName TMap::UndoStepName() const {
    if (UndoPos == UndoOldest) return {};
    uint32_t p = UndoPos;
    do {
        p = Previous(p);
    } while (!UndoRing[p].GroupStart && p != UndoOldest);
    return UndoNames[p];
}

TStepName TMap::RedoStepName() const {
    if (UndoPos == UndoTop) return {};
    return UndoNames[UndoPos];
}

void TMap::ResetToFresh() {
    Loaded = false;
    LevelIndex = -1;
    std::memset(Cells, 0, sizeof Cells);
    Width = Height = 0;
    std::memset(&Block, 0, sizeof Block);
    RefreshFlags = 0;
    std::memset(TransBlockData, 0, sizeof TransBlockData);
    TransBlockDataSize = 0;
    std::vector<uint8_t>().swap(TransBlockTail);
    std::memset(TransBlocks, 0, sizeof TransBlocks);
    TransBlockIndexed = 0;
    Stats = {};
    ChangeCount = SavedChangeCount = 0;
    std::memset(UndoRing.get(), 0, sizeof(TUndoRecord) * UndoCapacity);
    UndoOldest = UndoTop = UndoPos = 0;
    std::memset(UndoNames.get(), 0, sizeof(TStepName) * UndoCapacity);
    std::memset(UndoPool.get(), 0, UndoPoolSize);
    UndoPoolHead = UndoPoolTail = 0;
    UndoItems = JoinTyping = false;
    ItemStepOpen = ItemStepBegun = StatsCounted = false;
    ItemStepStart = 0;
    ItemStepDepth = 0;
    NewStep = false;
    Pattern = {};
    FillLayer = 0;
    FillTile = 0;
    std::memset(RecordBuffer, 0, sizeof RecordBuffer);
    std::memset(FillStack.get(), 0, sizeof(TFillFrame) * size_t(MaxMapWidth) * MaxMapHeight);
    StrokeOpen = StrokeStepBegun = false;
    UndoShown = RedoShown = false;
    SetViewListener(ViewListener);
}
