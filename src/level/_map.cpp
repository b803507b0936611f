// The level model: construction and the two file forms of a level (the archive record and the
// standalone .qbl file).
#include "_map.h"
#include "_archive.h"
#include "_errors.h"
#include "_tileset.h"
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cstring>

namespace {

uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
void PutU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// A level size that the model can hold, or a clear error naming where it came from.
void CheckLevelSize(int width, int height, const QString& where) {
    if (width < 1 || height < 1 || width > MaxMapWidth || height > MaxMapHeight)
        throw EInOutError(QString("%1: the level size %2 x %3 is not valid (1 x 1 to %4 x %5)")
                              .arg(where).arg(width).arg(height).arg(MaxMapWidth).arg(MaxMapHeight));
}

// Door, switch and lock counts index fixed arrays everywhere in the editor.
void CheckBlockCounts(const uint8_t* blockBytes, const QString& where) {
    TLevelBlock b;
    std::memcpy(&b, blockBytes, sizeof b);
    auto check = [&](int count, int capacity, const char* what) {
        if (count > capacity)
            throw EInOutError(QString("%1: the level block counts %2 %3, more than the %4 it can hold")
                                  .arg(where).arg(count).arg(what).arg(capacity));
    };
    check(b.DoorCount, MaxDoors, "doors");
    check(b.SwitchCount, MaxSwitches, "switches");
    check(b.LockCount, MaxLocks, "locks");
}

// The game's walk over transformation block data: block i + 1 begins where block i's 14-byte
// header and its DataSize bytes, rounded down to whole words, end. `at(o)` gives byte o of the
// `size` bytes of data. Each of the first `count` blocks whose header and step lie inside the
// data is handed to `visit`(i, offset, header), which returns false to end the walk there.
// Returns where the last of the `count` blocks ends; -1 when one runs past the data or the
// walk was ended.
template <class TByteAt, class TVisit>
qint64 WalkTransBlocks(TByteAt at, qint64 size, int count, TVisit visit) {
    constexpr qint64 header = sizeof(TTransBlock);
    qint64 offset = 0;
    for (int i = 0; i < count; ++i) {
        if (offset + header > size) return -1;
        uint8_t bytes[header];
        for (qint64 b = 0; b < header; ++b) bytes[b] = at(offset + b);
        TTransBlock h;
        std::memcpy(&h, bytes, sizeof h);
        const qint64 next = offset + header + 2 * (h.DataSize / 2);
        if (next > size || !visit(i, offset, h)) return -1;
        offset = next;
    }
    return offset;
}

// Where the first `count` blocks end, -1 when they run past `size`.
template <class TByteAt>
qint64 CountedBlocksEnd(TByteAt at, qint64 size, int count) {
    return WalkTransBlocks(at, size, count, [](int, qint64, const TTransBlock&) { return true; });
}

}  // namespace

TMap::TMap(TArchive& archive, TTileset& tileset) : Archive(archive), Tileset(tileset) {}

int TMap::TileLayer(uint16_t value) const {
    return value < TileCount && Tileset.IsMasked(value) ? 1 : 0;
}

TMap::TLevelSlot TMap::LevelSlot(int level) const {
    if (level < 0 || level >= int(Archive.Levels.size()))
        throw EInOutError(QString("%1: there is no level %2 (the release has %3 levels)")
                              .arg(Archive.FileName).arg(level).arg(Archive.Levels.size()));
    const int entry = Archive.FirstLevelEntry + level;
    return {entry, Archive.EntryOffset(entry), Archive.EntryEnd(entry)};
}

// Reads the record of level `level` into RecordBuffer (size, planes, block, then up to 512 bytes
// of transformation block data) and checks it; counted blocks that run past those 512 bytes go
// whole into `tail`. Nothing of the model changes here.
int TMap::ReadArchiveRecord(int level, std::vector<uint8_t>& tail) {
    tail.clear();
    const auto [entry, start, end] = LevelSlot(level);
    const QString where = QString("%1, level %2 (entry %3 at offset %4)")
                              .arg(Archive.FileName).arg(level).arg(entry).arg(start);
    if (end - start < 4)
        throw EInOutError(QString("%1: the record holds %2 bytes, too few for a level")
                              .arg(where).arg(std::max<qint64>(end - start, 0)));

    TArchiveHold held(Archive, 0);
    Archive.ReadBytes(RecordBuffer, start, 4);
    const int height = GetU16(RecordBuffer);
    const int width = GetU16(RecordBuffer + 2);
    CheckLevelSize(width, height, where);
    const int cells = width * height;
    const qint64 need = 4 + 3 * qint64(cells) + LevelBlockSize;
    if (end - start < need)
        throw EInOutError(QString("%1: the record holds %2 bytes, but a %3 x %4 level needs %5")
                              .arg(where).arg(end - start).arg(width).arg(height).arg(need));
    qint64 p = start + 4;
    uint8_t* out = RecordBuffer + 4;
    Archive.ReadBytes(out, p, 2 * cells);   // background plane
    p += 2 * cells;
    out += 2 * cells;
    Archive.ReadBytes(out, p, cells);       // foreground plane
    p += cells;
    out += cells;
    Archive.ReadBytes(out, p, LevelBlockSize);
    CheckBlockCounts(out, where);
    const int count = GetU16(out + offsetof(TLevelBlock, TransBlockCount));
    p += LevelBlockSize;
    out += LevelBlockSize;
    // Bytes behind a record that shrank are counted as transformation block data; the model
    // keeps at most 512 of them.
    const qint64 available = end - p;
    const int transSize = int(std::min<qint64>(available, TransBlockCapacity));
    if (transSize > 0) Archive.ReadBytes(out, p, transSize);
    if (available > TransBlockCapacity &&
        CountedBlocksEnd([&](qint64 o) { return o < transSize ? out[o] : 0; }, transSize, count) < 0) {
        // The counted blocks run past the 512 bytes: the rest of the slot is read, and the
        // counted blocks are kept whole (all of the slot when they run past its end, since then
        // nothing tells where they end).
        std::vector<uint8_t> rest(static_cast<size_t>(available));
        Archive.ReadBytes(rest.data(), p, available);
        const qint64 counted = CountedBlocksEnd([&](qint64 o) { return rest[size_t(o)]; }, available, count);
        const qint64 keep = counted < 0 ? available : counted;
        if (keep > TransBlockCapacity) tail.assign(rest.begin() + TransBlockCapacity, rest.begin() + keep);
    }
    held.Close();
    return transSize;
}

// Takes over the record in RecordBuffer: size, planes, block and `transSize` bytes of
// transformation block data with `tail` (none for a .qbl, whose data stays as it was).
void TMap::TakeRecord(int transSize, std::vector<uint8_t>* tail) {
    const int height = GetU16(RecordBuffer);
    const int width = GetU16(RecordBuffer + 2);
    const int cells = width * height;
    const uint8_t* bg = RecordBuffer + 4;
    const uint8_t* fg = bg + 2 * cells;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int i = y * width + x;
            Cells[CellIndex(x, y)] = MakeCell(GetU16(bg + 2 * i), fg[i]);
        }
    std::memcpy(&Block, fg + cells, LevelBlockSize);
    if (transSize >= 0) {
        std::memcpy(TransBlockData, fg + cells + LevelBlockSize, transSize);
        TransBlockDataSize = transSize;
        if (tail)
            TransBlockTail.swap(*tail);
        else
            TransBlockTail.clear();
    }
    Width = uint16_t(width);
    Height = uint16_t(height);
}

// Writes size, planes and block in record form to `out`; returns the bytes written.
int TMap::BuildRecord(uint8_t* out) const {
    const int cells = Width * Height;
    PutU16(out, Height);
    PutU16(out + 2, Width);
    uint8_t* bg = out + 4;
    uint8_t* fg = bg + 2 * cells;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const int i = y * Width + x;
            const TMapCell c = Cells[CellIndex(x, y)];
            PutU16(bg + 2 * i, CellBackground(c));
            fg[i] = uint8_t(CellForeground(c));   // the record keeps only the low 8 bits
        }
    std::memcpy(fg + cells, &Block, LevelBlockSize);
    return 4 + 3 * cells + LevelBlockSize;
}

void TMap::FinishLoad(int levelIndex) {
    IndexTransBlocks();
    Loaded = true;
    LevelIndex = levelIndex;
    ResetUndo();
    UpdateStats();
    RefreshFlags = rfAll;
    // A level replaced as a whole is a change, and the new level is as opened.
    ++ChangeCount;
    MarkSaved();
}

void TMap::SetViewListener(TMapViewListener* l) {
    ViewListener = l;
    if (!l) return;
    UndoShown = UndoPos != UndoOldest;
    RedoShown = UndoPos != UndoTop;
    l->SetUndoEnabled(UndoShown);
    l->SetRedoEnabled(RedoShown);
    l->SetModified(Modified());
    l->UndoStepsChanged();
}

void TMap::NotifyModified() {
    if (ViewListener) ViewListener->SetModified(Modified());
}

void TMap::MarkSaved() {
    const bool was = Modified();
    SavedChangeCount = ChangeCount;
    if (was) NotifyModified();
}

void TMap::LoadFromArchive(int level) {
    std::vector<uint8_t> tail;
    const int transSize = ReadArchiveRecord(level, tail);
    TakeRecord(transSize, &tail);
    FinishLoad(level);
}

std::vector<uint8_t> TMap::ArchiveRecord(int level, qint64& offset) const {
    const auto [entry, start, end] = LevelSlot(level);

    const int base = BuildRecord(RecordBuffer);
    // The record is written in place; it must not run into the next entry, and entries are
    // never grown or moved. Bytes behind the last counted block are what an earlier, longer
    // record left in the slot: when the whole data does not fit they are left out, so that
    // the slot's slack can take a larger level. The counted blocks are never left out, nor cut.
    const int whole = TransBlockDataSize + int(TransBlockTail.size());
    int trans = whole;
    if (start + base + trans > end) trans = TransBlockDataInUse();
    const int size = base + trans;
    if (start + size > end)
        throw EInOutError(
            QString("%1: cannot save level %2 (%3 x %4): its record of %5 bytes is %6 bytes too "
                    "long for its slot (entry %7 at offset %8 has room for %9 bytes). Nothing was "
                    "written.")
                .arg(Archive.FileName).arg(level).arg(Width).arg(Height).arg(size)
                .arg(start + size - end).arg(entry).arg(start).arg(std::max<qint64>(end - start, 0)));
    const int fromData = std::min(trans, TransBlockDataSize);
    std::vector<uint8_t> record;
    record.reserve(size_t(size));
    record.assign(RecordBuffer, RecordBuffer + base);
    record.insert(record.end(), TransBlockData, TransBlockData + fromData);
    // Counted blocks past 512 bytes come from the tail.
    record.insert(record.end(), TransBlockTail.begin(), TransBlockTail.begin() + (trans - fromData));
    offset = start;
    return record;
}

void TMap::SaveToArchive(int level) {
    if (!Loaded) return;
    qint64 start = 0;
    const std::vector<uint8_t> record = ArchiveRecord(level, start);
    // The whole record goes in one write.
    TArchiveHold held(Archive, 2);
    Archive.WriteBytes(record.data(), start, qint64(record.size()));
    held.Close();
    LevelIndex = level;
    MarkSaved();
}

void TMap::NewLevel(int tileset, int width, int height) {
    if (width < 1 || height < 1 || width > MaxMapWidth || height > MaxMapHeight)
        throw EConvertError(QString("The map size %1 x %2 is not valid (1 x 1 to %3 x %4).")
                                .arg(width).arg(height).arg(MaxMapWidth).arg(MaxMapHeight));
    const int templateLevel = Archive.FindLevelByTileset(tileset);
    if (templateLevel >= 0) {
        // The new level inherits what belongs to the tileset and the game from the first level
        // of that tileset.
        std::vector<uint8_t> tail;
        const int transSize = ReadArchiveRecord(templateLevel, tail);
        TakeRecord(transSize, &tail);
    } else {
        // No level uses this tileset: start from a clean level block.
        std::memset(&Block, 0, sizeof Block);
        std::memset(Block.HurtFlags, 1, sizeof Block.HurtFlags);
        TransBlockDataSize = 0;
        TransBlockTail.clear();
    }
    Width = uint16_t(width);
    Height = uint16_t(height);
    for (int x = 0; x < width; ++x) std::fill_n(Cells + CellIndex(x, 0), height, TMapCell(0));
    Block.CapsuleCount = 0;
    Block.BorderLeft = 0;
    Block.BorderTop = 0;
    Block.BorderRight = uint16_t(width);
    Block.BorderBottom = uint16_t(height);
    std::memset(Block.Doors, 0, sizeof Block.Doors);
    std::memset(Block.Switches, 0, sizeof Block.Switches);
    std::memset(Block.Locks, 0, sizeof Block.Locks);
    Block.DoorCount = Block.SwitchCount = Block.LockCount = 0;
    for (TMapObject& o : Block.Objects) o = FreedObject();
    Block.TransBlockCount = 0;   // inherited data stays and is saved, but no block is counted
    FinishLoad(-1);
}

void TMap::ImportFile(const QString& fileName) {
    QFile file(fileName);
    // Two reads straight into the header and the record buffer.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EInOutError(fileName + ": cannot open the level file (" + file.errorString() + ")");
    uint8_t header[8];
    const qint64 got = file.read(reinterpret_cast<char*>(header), sizeof header);
    if (got != qint64(sizeof header))
        throw EInOutError(QString("%1: the file holds %2 bytes, too few for a level file")
                              .arg(fileName).arg(std::max<qint64>(got, 0)));
    const int tileset = header[3];
    const int height = GetU16(header + 4);
    const int width = GetU16(header + 6);
    CheckLevelSize(width, height, fileName);
    const qint64 body = 3 * qint64(width) * height + LevelBlockSize;
    const qint64 read = file.read(reinterpret_cast<char*>(RecordBuffer + 4), body);
    if (read != body)
        throw EInOutError(QString("%1: the file holds %2 bytes, but a %3 x %4 level needs %5")
                              .arg(fileName).arg(8 + std::max<qint64>(read, 0)).arg(width)
                              .arg(height).arg(8 + body));
    CheckBlockCounts(RecordBuffer + 4 + 3 * width * height, fileName);
    file.close();

    std::memcpy(RecordBuffer, header + 4, 4);
    TakeRecord(-1, nullptr);   // the transformation block data stays; the index is rebuilt against it
    FinishLoad(-1);
    if (tileset < int(Archive.Tilesets.size()) && tileset != Tileset.Current) Tileset.Select(tileset);
}

void TMap::ExportFile(const QString& fileName) const {
    if (!Loaded) return;
    Archive.RefuseOutputOverGameFiles(fileName, "a level file");
    std::memcpy(RecordBuffer, "QBL", 3);
    RecordBuffer[3] = uint8_t(Tileset.Current);
    const int size = QblHeaderSize + BuildRecord(RecordBuffer + QblHeaderSize);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(fileName + ": cannot create the level file (" + file.errorString() + ")");
    if (file.write(reinterpret_cast<const char*>(RecordBuffer), size) != size || !file.commit())
        throw EInOutError(fileName + ": cannot write the level file (" + file.errorString() + ")");
}

int TMap::IndexTransBlockData(const uint8_t* data, int size, int count, int32_t offsets[MaxTransBlocks]) {
    int indexed = 0;
    WalkTransBlocks([&](qint64 o) { return data[o]; }, std::max(size, 0), count,
                    [&](int i, qint64 offset, const TTransBlock& h) {
                        const qint64 tilesEnd = offset + qint64(sizeof(TTransBlock)) + 2 * qint64(h.Width) * h.Height;
                        if (i >= MaxTransBlocks || tilesEnd > size) return false;
                        offsets[i] = int32_t(offset);
                        indexed = i + 1;
                        return true;
                    });
    return indexed;
}

// Indexes the blocks of TransBlockData in order, as many of the TransBlockCount blocks (at most
// 40) as lie wholly inside the data: header, the DataSize bytes that the step skips and the
// Width x Height tiles that are drawn. TransBlockCount itself is never changed.
void TMap::IndexTransBlocks() {
    std::fill(std::begin(TransBlocks), std::end(TransBlocks), 0);
    TransBlockIndexed = IndexTransBlockData(TransBlockData, std::clamp(TransBlockDataSize, 0, TransBlockCapacity),
                                            Block.TransBlockCount, TransBlocks);
}

int TMap::TransBlockDataInUse() const {
    const int whole = TransBlockDataSize + int(TransBlockTail.size());
    const qint64 end = CountedBlocksEnd(
        [&](qint64 o) {
            return o < TransBlockDataSize ? TransBlockData[o] : TransBlockTail[size_t(o - TransBlockDataSize)];
        },
        whole, Block.TransBlockCount);
    return end < 0 ? whole : int(end);
}
