/*
 * Turns plain in-memory descriptions into the game's binary formats: archives, palettes, tile
 * graphics, level records and standalone level files, and writes a whole game plus the editor's
 * release files. TGameDescription holds tilesets and levels. Layout numbers the entries and finds
 * each level's offset by building every entry once just to measure it, and BuildArchive builds
 * them again and hands them to the free BuildArchive, which writes the table. VersionsIni builds
 * the whole archive once more to learn its size. Every multi-byte value is written low byte first,
 * and TLevelData keeps a full MaxMapWidth x MaxMapHeight grid of which only Width x Height is
 * written.
 */
#include "_builder.h"
#include "_errors.h"
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Low byte first: 0x1234 is written as 34 12.
void PutU16(QByteArray& b, uint16_t v) {
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

// Four bytes, lowest first, the same little-endian order as PutU16.
void PutU32(QByteArray& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}

// Appends a record's in-memory bytes unchanged, so its layout in memory is the stored layout.
void PutBytes(QByteArray& b, const void* p, qsizetype n) {
    b.append(static_cast<const char*>(p), n);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

QByteArray BuildArchive(const std::vector<TArchiveEntryData>& entries) {
    // The entry count is stored as a u16, so a larger count could not be written.
    if (entries.size() > 65535) throw std::length_error("an archive holds at most 65,535 entries");
    QByteArray out;
    // The header is 2 count bytes plus 6 per entry (u16 value, u32 offset). Three 10-byte entries
    // give 20 + 30 = 50 bytes.
    qint64 total = 2 + 6 * qint64(entries.size());
    for (const TArchiveEntryData& e : entries) total += e.Data.size();
    if (total <= 0xFFFFFFFFLL) out.reserve(qsizetype(total));   // a larger one only grows as it is written
    PutU16(out, uint16_t(entries.size()));
    // The first entry's data starts right after the table. With three 10-byte entries the offsets
    // are 20, 30 and 40.
    qint64 offset = 2 + 6 * qint64(entries.size());
    for (const TArchiveEntryData& e : entries) {
        // Only start offsets are stored, so only they must fit in 32 bits.
        if (offset > 0xFFFFFFFFLL) throw std::length_error("archive larger than 4 GiB");
        PutU16(out, e.Value);
        PutU32(out, uint32_t(offset));
        offset += e.Data.size();
    }
    // Data follows in table order, so each offset written above points at its own entry.
    for (const TArchiveEntryData& e : entries) out.append(e.Data);
    return out;
}

// ---------------------------------------------------------------------------------------------

QByteArray BuildPalette(const TPaletteColors& colors) {
    // 256 colours x 3 bytes; alpha is dropped.
    QByteArray out;
    out.reserve(768);
    for (QRgb c : colors) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    return out;
}

TPaletteColors TestPalette() {
    TPaletteColors p{};
    for (int i = 0; i < 256; ++i) p[i] = qRgb(i, 255 - i, (i * 7) & 255);
    p[1] = qRgb(1, 1, 7);   // never the key colour (1, 0, 0)
    return p;
}

// Drawn stays all true from the constructor and Masked stays false, so the tile is plain and fully
// drawn.
TTileImage TTileImage::Solid(uint8_t color) {
    TTileImage t;
    std::memset(t.Pixels, color, sizeof t.Pixels);
    return t;
}

TTileImage TTileImage::MaskedSolid(uint8_t color) {
    TTileImage t = Solid(color);
    t.Masked = true;
    return t;
}

// With Drawn all false every pixel is transparent; Pixels stay 0.
TTileImage TTileImage::Empty() {
    TTileImage t;
    t.Masked = true;
    t.ClearMask(false);
    return t;
}

void TTileImage::ClearMask(bool drawn) {
    for (auto& row : Drawn)
        for (bool& d : row) d = drawn;
}

// Coordinates outside 0..15 are ignored here, while At and IsDrawn wrap them with & 15.
void TTileImage::Set(int x, int y, uint8_t color) {
    if (x < 0 || y < 0 || x > 15 || y > 15) return;
    Pixels[y][x] = color;
    Drawn[y][x] = true;
}

// Erasing sets Masked, so it turns a plain tile into a masked one; the other pixels keep Drawn
// true.
void TTileImage::Erase(int x, int y) {
    if (x < 0 || y < 0 || x > 15 || y > 15) return;
    Pixels[y][x] = 0;
    Drawn[y][x] = false;
    Masked = true;
}

QByteArray BuildTileGraphics(const std::vector<TTileImage>& tiles, uint16_t word) {
    if (tiles.size() > 65535) throw std::length_error("a tileset holds at most 65,535 tiles");
    QByteArray out;
    QByteArray pool;
    QHash<uint32_t, uint16_t> runs;   // 4 palette indexes -> run number
    // Returns the run number of 4 palette indexes, adding the run to the pool on first sight. Run
    // n sits at pool byte 4 * n, because numbers follow insertion order.
    auto runOf = [&](const uint8_t q[4]) -> uint16_t {
        uint32_t key = uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16 |
                       uint32_t(q[3]) << 24;
        auto it = runs.constFind(key);
        if (it != runs.constEnd()) return it.value();
        // Run numbers are u16, so 65,536 runs (0 .. 65535) fill the range.
        if (runs.size() >= 65536) throw std::length_error("the quad pool holds at most 65,536 runs");
        uint16_t n = uint16_t(runs.size());
        runs.insert(key, n);
        pool.append(reinterpret_cast<const char*>(q), 4);
        return n;
    };

    PutU16(out, uint16_t(tiles.size()));
    for (const TTileImage& t : tiles) {
        // The length field is 64 x (mask byte + u16) = 192 for a masked tile and 64 x 2 = 128 for
        // a plain one.
        PutU16(out, t.Masked ? 192 : 128);
        for (int g = 0; g < 64; ++g) {
            // Group g covers row g / 4, columns 4 * (g % 4) to + 3. For example g = 5 is row 1,
            // columns 4 .. 7.
            int x0 = 4 * (g % 4), y = g / 4;
            uint8_t q[4];
            uint8_t mask = 0;
            for (int j = 0; j < 4; ++j) {
                bool drawn = t.IsDrawn(x0 + j, y);
                // Pixels that are not drawn are stored as 0 so that their runs share the pool.
                q[j] = drawn ? t.Pixels[y][x0 + j] : 0;
                // Bit j marks pixel x0 + j as drawn. If only the outer two pixels are drawn, the
                // mask is 0b1001 = 9.
                if (drawn) mask |= uint8_t(1 << j);
            }
            // Only masked tiles carry the mask byte, which keeps plain descriptors at 128 bytes.
            if (t.Masked) out.append(char(mask));
            PutU16(out, runOf(q));
        }
    }
    // The word sits between the last descriptor and the pool.
    PutU16(out, word);
    out.append(pool);
    return out;
}

// ---------------------------------------------------------------------------------------------

TLevelBlock CleanLevelBlock(int width, int height) {
    TLevelBlock b;
    // Zeroing the whole block first leaves every field not set below at 0, including the left and
    // top borders.
    std::memset(&b, 0, sizeof b);
    // memset writes the byte 1 into every byte of HurtFlags.
    std::memset(b.HurtFlags, 1, sizeof b.HurtFlags);
    b.BorderRight = uint16_t(width);
    b.BorderBottom = uint16_t(height);
    // 65535 marks a free slot; AddObject looks for it.
    for (TMapObject& o : b.Objects) o.ObjType = 65535;
    return b;
}

// Cells always holds the full maximum grid whatever the size, so CellIndex's stride of
// MaxMapHeight holds for every level.
TLevelData::TLevelData(int width, int height)
    : Width(uint16_t(width)), Height(uint16_t(height)),
      Cells(size_t(MaxMapWidth) * MaxMapHeight, 0),
      Block(std::make_unique<TLevelBlock>(CleanLevelBlock(width, height))) {}

// Block is deep-copied, so a copy never shares its level block with the source.
TLevelData::TLevelData(const TLevelData& o)
    : Width(o.Width), Height(o.Height), Cells(o.Cells),
      Block(std::make_unique<TLevelBlock>(*o.Block)), TransData(o.TransData),
      Leftover(o.Leftover) {}

TLevelData& TLevelData::operator=(const TLevelData& o) {
    if (this != &o) {
        Width = o.Width;
        Height = o.Height;
        Cells = o.Cells;
        *Block = *o.Block;
        TransData = o.TransData;
        Leftover = o.Leftover;
    }
    return *this;
}

void TLevelData::SetBackground(int x, int y, uint16_t tile) {
    // Clipped to Width x Height, not to the maximum grid; the other half of the cell is kept.
    if (x < 0 || y < 0 || x >= Width || y >= Height) return;
    Cell(x, y) = MakeCell(tile, CellForeground(Cell(x, y)));
}

void TLevelData::SetForeground(int x, int y, uint16_t tile) {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return;
    Cell(x, y) = MakeCell(CellBackground(Cell(x, y)), tile);
}

void TLevelData::FillBackground(int x, int y, int w, int h, uint16_t tile) {
    // Each cell goes through SetBackground, so parts outside the level are dropped; w or h <= 0
    // writes nothing.
    for (int i = x; i < x + w; ++i)
        for (int j = y; j < y + h; ++j) SetBackground(i, j, tile);
}

void TLevelData::FillForeground(int x, int y, int w, int h, uint16_t tile) {
    for (int i = x; i < x + w; ++i)
        for (int j = y; j < y + h; ++j) SetForeground(i, j, tile);
}

int TLevelData::AddTransBlock(int x, int y, int w, int h, const std::vector<uint16_t>& tiles) {
    if (tiles.size() != size_t(w) * size_t(h))
        throw std::invalid_argument("a transformation block needs width x height tiles");
    // The fifth field is the tiles' size in bytes: a 3 x 2 block gives 12.
    TTransBlock head{uint16_t(x), uint16_t(y), uint16_t(w), uint16_t(h), uint16_t(2 * w * h), 0, 0};
    PutBytes(TransData, &head, sizeof head);
    for (uint16_t t : tiles) PutU16(TransData, t);
    // Post-increment returns the count before this block, which is the new block's index from 0.
    return Block->TransBlockCount++;
}

int TLevelData::AddObject(uint16_t type, uint16_t px, uint16_t py, uint16_t behavior) {
    for (int i = 0; i < 150; ++i) {
        TMapObject& o = Block->Objects[i];
        if (o.ObjType != 65535) continue;
        // The free slot is zeroed, so no field from an earlier object survives.
        std::memset(&o, 0, sizeof o);
        o.ObjType = type;
        o.X = px;
        o.Y = py;
        o.Behavior = behavior;
        return i;
    }
    return -1;
}

int TLevelData::AddDoorPair(int x1, int y1, int x2, int y2, int height) {
    int k = Block->DoorCount;
    // The check comes before any write, so a full table is left unchanged.
    if (k + 2 > 10) throw std::length_error("a level holds at most 10 doors");
    // An entrance spans rows ey - height + 1 .. ey. With height 2, tx = 5 and ty = 10, the
    // destination is pixel (80, 144), the top of the partner's entrance.
    auto make = [&](TDoor& d, int ex, int ey, int tx, int ty) {
        std::memset(&d, 0, sizeof d);
        d.EntranceLeft = d.EntranceRight = uint16_t(ex);
        d.EntranceTop = uint16_t(ey - height + 1);
        d.EntranceBottom = uint16_t(ey);
        d.DestX = uint16_t(16 * tx);
        d.DestY = uint16_t(16 * (ty - height + 1));
        // The borders are copied when the doors are made; later border changes do not reach them.
        d.BorderLeft = Block->BorderLeft;
        d.BorderRight = Block->BorderRight;
        d.BorderTop = Block->BorderTop;
        d.BorderBottom = Block->BorderBottom;
    };
    make(Block->Doors[k], x1, y1, x2, y2);
    make(Block->Doors[k + 1], x2, y2, x1, y1);
    Block->DoorCount = uint16_t(k + 2);
    return k;
}

int TLevelData::AddSwitch(int x, int y, uint16_t kind, uint16_t var1, uint16_t var2,
                          uint16_t areaWidth, uint16_t areaHeight) {
    int k = Block->SwitchCount;
    if (k >= 25) throw std::length_error("a level holds at most 25 switches");
    TSwitch& s = Block->Switches[k];
    std::memset(&s, 0, sizeof s);
    s.X = uint16_t(x);
    s.Y = uint16_t(y);
    s.Aux = 1;
    s.Kind = kind;
    s.Var1 = var1;
    s.Var2 = var2;
    s.AreaWidth = areaWidth;
    s.AreaHeight = areaHeight;
    Block->SwitchCount = uint16_t(k + 1);
    return k;
}

int TLevelData::AddLock(int x, int y, uint16_t color, uint16_t transBlock) {
    int k = Block->LockCount;
    if (k >= 15) throw std::length_error("a level holds at most 15 locks");
    TLock& l = Block->Locks[k];
    std::memset(&l, 0, sizeof l);
    // The corner is one cell up and left of the lock's cell: a lock at (5, 3) has its corner at
    // (4, 2).
    l.CornerX = uint16_t(x - 1);
    l.CornerY = uint16_t(y - 1);
    l.X = uint16_t(x);
    l.Y = uint16_t(y);
    l.TransBlock = transBlock;
    l.Color = color;
    Block->LockCount = uint16_t(k + 1);
    return k;
}

void TLevelData::SetSprite(int type, const char* name, int width, int height, uint8_t behavior) {
    TLevelSprite& s = Block->Sprites[type];
    std::memset(&s, 0, sizeof s);
    // The memset before this leaves the unused bytes zero; a name as long as Name is stored
    // without a terminating zero.
    std::strncpy(s.Name, name, sizeof s.Name);
    // Sizes are stored as the last pixel index: 16 pixels become 15.
    s.LastX = uint16_t(width - 1);
    s.LastY = uint16_t(height - 1);
    s.Props[0] = behavior;
}

QByteArray BuildLevelRecord(const TLevelData& l) {
    const int w = l.Width, h = l.Height;
    QByteArray out;
    // 4 header bytes, then 2 bytes per background cell plus 1 per foreground cell gives 3 * w * h.
    out.reserve(4 + 3 * w * h + LevelBlockSize + l.TransData.size());
    PutU16(out, l.Height);
    PutU16(out, l.Width);
    // Written row by row (y outer), although Cells is laid out column by column.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) PutU16(out, l.Background(x, y));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.append(char(l.Foreground(x, y) & 0xFF));
    PutBytes(out, l.Block.get(), LevelBlockSize);
    out.append(l.TransData);
    return out;
}

QByteArray BuildStandaloneLevel(const TLevelData& l, uint8_t tileset) {
    QByteArray out("QBL");
    out.append(char(tileset));
    QByteArray record = BuildLevelRecord(l);
    // Cutting TransData's length off the end leaves the record without its transformation data.
    out.append(record.left(record.size() - l.TransData.size()));
    return out;
}

// ---------------------------------------------------------------------------------------------

TGameTileset TGameTileset::Plain(const QString& name, int count, const std::vector<int>& masked) {
    TGameTileset t;
    t.Name = name;
    // Tile n gets colour n % 256, so tile 257 is colour 1.
    for (int n = 0; n < count; ++n) t.Tiles.push_back(TTileImage::Solid(uint8_t(n % 256)));
    for (int n : masked)
        if (n >= 0 && n < count) t.Tiles[n].Masked = true;
    return t;
}

TGameLevel& TGameDescription::AddLevel(const QString& name, int tileset, int width, int height) {
    Levels.push_back(TGameLevel{name, tileset, TLevelData(width, height)});
    return Levels.back();
}

TGameLayout TGameDescription::Layout() const {
    TGameLayout g;
    // Tileset i gets entries 2i and 2i + 1. With 2 tilesets and 1 extra entry, e is 5, so
    // FirstLevelEntry -1 gives 5, and 8 gives 8 with entries 5 .. 7 left empty.
    int e = 0;
    for (size_t i = 0; i < Tilesets.size(); ++i) {
        g.TilesEntry.push_back(e++);
        g.PaletteEntry.push_back(e++);
    }
    e += int(ExtraEntries.size());
    g.FirstLevelEntry = std::max(e, FirstLevelEntry);
    g.EntryCount = g.FirstLevelEntry + int(Levels.size()) + int(TrailingEntries.size());

    // Offsets follow from the sizes of the entries before each level.
    qint64 offset = 2 + 6 * qint64(g.EntryCount);
    for (const TGameTileset& t : Tilesets)
        offset += BuildTileGraphics(t.Tiles, t.Word).size() + 768;
    for (const TArchiveEntryData& x : ExtraEntries) offset += x.Data.size();
    for (const TGameLevel& l : Levels) {
        // A slot is the record plus Leftover, so LevelEnd lies past the leftover bytes.
        qint64 size = BuildLevelRecord(l.Level).size() + l.Level.Leftover.size();
        g.LevelOffset.push_back(offset);
        offset += size;
        g.LevelEnd.push_back(offset);
    }
    return g;
}

QByteArray TGameDescription::BuildArchive() const {
    TGameLayout g = Layout();
    std::vector<TArchiveEntryData> entries;
    for (const TGameTileset& t : Tilesets) {
        entries.push_back({BuildTileGraphics(t.Tiles, t.Word), 0});
        entries.push_back({BuildPalette(t.Palette), 0});
    }
    for (const TArchiveEntryData& x : ExtraEntries) entries.push_back(x);
    while (int(entries.size()) < g.FirstLevelEntry) entries.push_back({});
    for (const TGameLevel& l : Levels)
        entries.push_back({BuildLevelRecord(l.Level) + l.Level.Leftover, 0});
    for (const TArchiveEntryData& x : TrailingEntries) entries.push_back(x);
    // :: calls the free function, not this member.
    return ::BuildArchive(entries);
}

QString TGameDescription::VersionsIni() const {
    QString s = "[Versions]\r\n";
    for (const auto& [name, size] : OtherReleases) s += QString("%1=%2\r\n").arg(name).arg(size);
    // The size comes from a full build of the archive.
    s += QString("%1=%2\r\n").arg(ReleaseName).arg(BuildArchive().size());
    return s;
}

QString TGameDescription::ReleaseIni() const {
    TGameLayout g = Layout();
    QString s = QString("[Basic]\r\nFirst_Level_File_Index=%1\r\n\r\n[Tilesets]\r\n")
                    .arg(g.FirstLevelEntry);
    for (size_t i = 0; i < Tilesets.size(); ++i)
        s += QString("%1=%2.%3\r\n").arg(Tilesets[i].Name).arg(g.TilesEntry[i]).arg(g.PaletteEntry[i]);
    s += "\r\n[Levels]\r\n";
    // The release file counts tilesets from 1.
    for (const TGameLevel& l : Levels) s += QString("%1=%2\r\n").arg(l.Name).arg(l.Tileset + 1);
    return s;
}

void WriteWholeFile(const QString& path, const QByteArray& data) {
    QFileInfo info(path);
    // mkpath also creates any missing parent folders.
    if (!QDir().mkpath(info.absolutePath()))
        throw EInOutError("Cannot create the folder " + info.absolutePath());
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit; a short write
    // also counts as failure.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw EInOutError("Cannot write " + path + ": " + f.errorString());
}

void TGameDescription::WriteGame(const QString& gameFolder) const {
    WriteWholeFile(QDir(gameFolder).filePath("QUORBEL.LBR"), BuildArchive());
}

void TGameDescription::WriteConfig(const QString& editorFolder) const {
    QDir dir(editorFolder);
    WriteWholeFile(dir.filePath("config/versions.ini"), VersionsIni().toUtf8());
    WriteWholeFile(dir.filePath("config/" + ReleaseName + ".ini"), ReleaseIni().toUtf8());
    // tilesets/ is created empty; mkpath also succeeds when the folder already exists.
    if (!dir.mkpath("tilesets")) throw EInOutError("Cannot create the folder " + dir.filePath("tilesets"));
}
