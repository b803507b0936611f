// The builder's bytes against the file formats, and the demo game made with it.
#include "_builder.h"
#include "_demo.h"
#include "_demo_tiles.h"
#include "_ini.h"
#include "_prompts.h"
#include "_savegame.h"
#include "engine_fixture.h"
#include "fixture_game.h"
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtEndian>
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <set>
#include <tuple>

namespace {

// Reads the little-endian 16-bit word that starts at byte `at`. The caller must keep at + 2 within
// b, because the pointer is not checked.
uint16_t U16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(b.constData()) + at);
}
// Reads the little-endian 32-bit value at byte `at`. As with U16, at + 4 must lie within b.
uint32_t U32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(b.constData()) + at);
}

// An independent reading of a tile graphics entry: palette index per pixel, -1 where nothing is
// drawn; and the masked flag of each tile.
struct TDecodedTiles {
    // One palette index per pixel, or -1 where the tile's mask leaves the pixel undrawn.
    std::vector<std::array<int, 256>> Pixels;   // [tile][y * 16 + x]
    // True when the tile's record begins with the size word 192, which is 64 groups of 3 bytes
    // each.
    std::vector<bool> Masked;
    // The byte count after the word that follows the last tile record. This is the pool of shared
    // 4-byte runs.
    qsizetype PoolSize = 0;
    // The 16-bit value stored between the tile records and the run pool.
    uint16_t Word = 0;
};

// Reads the entry as a tile count, then one record per tile, then a word, then the pool. A plain
// record holds 64 run indices. A masked record holds 64 groups, each a mask byte followed by a run
// index. Group g covers row g / 4 at columns 4 * (g % 4) to 4 * (g % 4) + 3. For example, g = 5
// covers pixels 20 to 23.
TDecodedTiles DecodeTileEntry(const QByteArray& e) {
    TDecodedTiles d;
    int n = U16(e, 0);
    qsizetype p = 2;
    std::vector<qsizetype> starts;
    for (int i = 0; i < n; ++i) {
        starts.push_back(p);
        // Skips the size word and then the body, with odd sizes rounded down. A plain tile
        // advances 2 + 128 = 130 bytes, which is why the second record below is found at 2 + 130.
        p += 2 + 2 * (U16(e, p) / 2);
    }
    d.Word = U16(e, p);
    qsizetype pool = p + 2;
    d.PoolSize = e.size() - pool;
    for (qsizetype s : starts) {
        std::array<int, 256> px;
        px.fill(-1);
        bool masked = U16(e, s) == 192;
        for (int g = 0; g < 64; ++g) {
            // A plain tile draws all four pixels of every group, so it uses mask 15.
            int mask = masked ? uchar(e[s + 2 + 3 * g]) : 15;
            // In a masked group the run word follows the mask byte, at s + 2 + 3g + 1. In a plain
            // tile the words are packed at s + 2 + 2g.
            int run = masked ? U16(e, s + 3 + 3 * g) : U16(e, s + 2 + 2 * g);
            // Bit j of the mask draws pixel j of the group from pool byte 4 * run + j. A clear bit
            // leaves -1 in place.
            for (int j = 0; j < 4; ++j)
                if (mask & (1 << j)) px[(g / 4) * 16 + 4 * (g % 4) + j] = uchar(e[pool + 4 * run + j]);
        }
        d.Pixels.push_back(px);
        d.Masked.push_back(masked);
    }
    return d;
}

}  // namespace

// The archive is a count word, then a 6-byte slot per entry (a 16-bit value and a 32-bit data
// offset), then all the data in entry order.
TEST(Builder, ArchiveTableLocatesEveryEntry) {
    QByteArray a = BuildArchive({{"abc", 7}, {"", 0}, {"defgh", 65535}});
    // 2 header bytes, plus 3 slots of 6 bytes, plus 3 + 0 + 5 data bytes, gives 28.
    ASSERT_EQ(a.size(), 2 + 3 * 6 + 8);
    EXPECT_EQ(U16(a, 0), 3);
    EXPECT_EQ(U16(a, 2), 7);
    // The first data offset is 20, which is 2 + 18: the header plus the table.
    EXPECT_EQ(U32(a, 4), 20u);
    EXPECT_EQ(U32(a, 10), 23u);   // the empty entry's slot has size 0
    // The 16-bit value is kept unchanged even at its top value, 65535.
    EXPECT_EQ(U16(a, 14), 65535);
    // The third entry also starts at 23, so the next entry's offset is where the empty entry ends.
    EXPECT_EQ(U32(a, 16), 23u);
    // The entries' bytes are joined with no padding between them.
    EXPECT_EQ(a.mid(20), QByteArray("abcdefgh"));
}

TEST(Builder, TileGraphicsDecodeToTheDrawnPixels) {
    TTileImage plain;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) plain.Set(x, y, uint8_t(x + 16 * y));
    TTileImage masked = TTileImage::MaskedSolid(9);
    masked.Erase(1, 0);
    masked.Erase(3, 0);   // group 0 gets mask byte 5
    // The last pixel of the tile also becomes undrawn. It falls in group 63.
    masked.Erase(15, 15);
    TTileImage same = TTileImage::Solid(9);

    // 0xBEEF is the word that the decoder reads back between the records and the pool.
    QByteArray e = BuildTileGraphics({plain, masked, same}, 0xBEEF);
    TDecodedTiles d = DecodeTileEntry(e);
    ASSERT_EQ(d.Pixels.size(), 3u);
    EXPECT_EQ(d.Word, 0xBEEF);
    EXPECT_EQ(std::vector<bool>(d.Masked), (std::vector<bool>{false, true, false}));
    // The first tile is plain, so its record body is 64 words, 128 bytes.
    EXPECT_EQ(U16(e, 2), 128);
    EXPECT_EQ(U16(e, 2 + 130), 192);
    EXPECT_EQ(uchar(e[2 + 130 + 2]), 5);   // first group of the masked tile: pixels 0 and 2
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(d.Pixels[0][i], i);
        EXPECT_EQ(d.Pixels[2][i], 9);
    }
    // Pixels 1 and 3 were erased, while 0 and 2 keep colour 9, which matches mask byte 5.
    EXPECT_EQ(d.Pixels[1][0], 9);
    EXPECT_EQ(d.Pixels[1][1], -1);
    EXPECT_EQ(d.Pixels[1][2], 9);
    EXPECT_EQ(d.Pixels[1][3], -1);
    EXPECT_EQ(d.Pixels[1][255], -1);
    // Runs are shared: 64 distinct runs of the gradient, {9,9,9,9}, {9,0,9,0} and {9,9,9,0}.
    EXPECT_EQ(d.PoolSize, 4 * (64 + 3));
}

// The expected record size is a 4-byte header, then the planes at 3 bytes per cell (a 2-byte
// background word and a 1-byte foreground byte), then the level block, then the transformation
// data. Here that is 4 + 18 + LevelBlockSize + 18.
TEST(Builder, LevelRecordHasTheRecordLayout) {
    TLevelData l(3, 2);
    l.SetBackground(2, 0, 0x1234);
    l.SetForeground(0, 1, 300);   // only the low byte is stored
    l.Block->FinishX = 77;
    // A 2-by-1 block has 2 cells of 2 bytes. Its data is 4 bytes after a 14-byte header, which
    // gives the 18 bytes counted above.
    l.AddTransBlock(1, 1, 2, 1, {5, 6});
    QByteArray r = BuildLevelRecord(l);
    ASSERT_EQ(r.size(), 4 + 3 * 6 + LevelBlockSize + 18);
    EXPECT_EQ(U16(r, 0), 2);   // height first
    EXPECT_EQ(U16(r, 2), 3);
    EXPECT_EQ(U16(r, 4 + 2 * 2), 0x1234);             // row 0, column 2
    // The foreground plane begins after the 6 background words (12 bytes). Row 1, column 0 is cell
    // 1 * 3 + 0 = 3. The value 300 keeps 300 & 0xFF = 44.
    EXPECT_EQ(uchar(r[4 + 12 + 3]), 44);               // row 1, column 0 of the foreground
    // The level block begins after the 4 header bytes and the 18 plane bytes.
    const qsizetype block = 4 + 18;
    EXPECT_EQ(U16(r, block + offsetof(TLevelBlock, FinishX)), 77);
    EXPECT_EQ(U16(r, block + offsetof(TLevelBlock, TransBlockCount)), 1);
    EXPECT_EQ(U16(r, block + offsetof(TLevelBlock, Objects)), 65535);   // free slots
    // The block's first transformation header follows the level block directly. Its DataSize is 2
    // cells * 2 bytes.
    EXPECT_EQ(U16(r, block + LevelBlockSize + 8), 4);   // DataSize of the block
    // The data begins after the 14-byte header, so offset 14 holds 5 and offset 16 holds 6.
    EXPECT_EQ(U16(r, block + LevelBlockSize + 16), 6);

    QByteArray q = BuildStandaloneLevel(l, 3);
    // The standalone file is the 4-byte tag plus the record without its transformation data.
    // Together with the record size, this makes LevelBlockSize 13346 - 8 = 13338.
    EXPECT_EQ(q.size(), 13346 + 3 * 6);
    EXPECT_EQ(q.left(4), QByteArray("QBL\x03"));
    EXPECT_EQ(q.mid(4), r.left(r.size() - 18));
}

TEST(Builder, GameLayoutMatchesTheArchiveAndTheReleaseFile) {
    TGameDescription g = SmallGame();
    // The levels then occupy entries 6 and 7, and the trailing entry occupies entry 8.
    g.FirstLevelEntry = 6;
    // The leftover bytes are stored in level 1's slot after its record, so that slot is 40 bytes
    // longer than the record.
    g.Levels[1].Level.Leftover = QByteArray(40, 'x');
    g.TrailingEntries.push_back({"END", 1});
    QByteArray a = g.BuildArchive();
    TGameLayout lay = g.Layout();
    // The count is the entries up to the first level, plus 2 levels, plus 1 trailing entry: 9.
    ASSERT_EQ(U16(a, 0), 6 + 2 + 1);
    for (int i = 0; i < 2; ++i) {
        // Slot k begins at 2 + 6k, and its offset field sits 2 bytes into the slot. A level's end
        // is read from the next entry's offset.
        qsizetype start = U32(a, 2 + 6 * (6 + i) + 2);
        EXPECT_EQ(start, lay.LevelOffset[i]);
        EXPECT_EQ(U32(a, 2 + 6 * (7 + i) + 2), lay.LevelEnd[i]);
        EXPECT_EQ(a.mid(start, lay.LevelEnd[i] - start),
                  BuildLevelRecord(g.Levels[i].Level) + g.Levels[i].Level.Leftover);
    }
    EXPECT_TRUE(a.endsWith("END"));
    // The release INI uses CRLF line ends and names the first level's entry, 6.
    EXPECT_EQ(g.ReleaseIni(), QString("[Basic]\r\nFirst_Level_File_Index=6\r\n\r\n[Tilesets]\r\n"
                                      "Rock=0.1\r\nIce=2.3\r\n\r\n[Levels]\r\nOne=1\r\nTwo=2\r\n"));
    // The versions file records the archive's byte size under the release name.
    EXPECT_EQ(g.VersionsIni(), QString("[Versions]\r\nTest=%1\r\n").arg(a.size()));

    TTempGame game(g);
    // The temporary game writes the archive and the release INI to disk. Reading them back must
    // give the same bytes.
    EXPECT_EQ(game.ReadArchive(), a);
    EXPECT_EQ(game.ReadFile("config/Test.ini"), g.ReleaseIni().toUtf8());
}

// ---------------------------------------------------------------------------------------------
// The demo game


namespace {

// QUORBEL_SOURCE_DIR is supplied at build time, so the shipped assets are read from the source
// tree.
QString Asset(const QString& name) { return QString(QUORBEL_SOURCE_DIR) + "/assets/" + name; }

// What every demo test looks at; built once.
const TGameDescription& Demo() {
    // A function-local static is built once, on first use, and then shared by every test in the
    // process.
    static const TGameDescription g = DemoGameDescription();
    return g;
}
const TDemoGame& DemoFiles() {
    static const TDemoGame g = BuildDemoGame();
    return g;
}

// Splits on LF or CRLF and drops lines that begin with ';'. Blank lines are kept, so the layout of
// sections still counts.
QStringList WithoutComments(const QString& text) {
    QStringList lines;
    for (const QString& l : text.split(QRegularExpression("\r?\n")))
        if (!l.startsWith(';')) lines << l;
    return lines;
}

}  // namespace

TEST(DemoGame, ShippedReleaseFilesDescribeTheDemoArchive) {
    TIniFile versions(Asset("config/versions.ini"));
    // The default of 0 makes a missing key fail, unless the archive were empty.
    EXPECT_EQ(versions.ReadInteger("Versions", DemoReleaseName, 0), DemoFiles().Archive.size())
        << "assets/config/versions.ini no longer names the demo archive's size";
    QFile release(Asset(QString("config/") + DemoReleaseName + ".ini"));
    ASSERT_TRUE(release.open(QIODevice::ReadOnly));
    // The comparison is line by line, so the shipped file's line ends and comment lines do not
    // matter.
    EXPECT_EQ(WithoutComments(QString::fromUtf8(release.readAll())),
              WithoutComments(Demo().ReleaseIni()));
    // The stand-in game program has the first level's entry built in.
    EXPECT_EQ(Demo().Layout().FirstLevelEntry, DemoFirstLevelEntry);
}

TEST(DemoGame, BuildsTheSameBytesEveryTime) {
    // A second, fresh build must match the cached one in all three outputs. Equal bytes are what
    // keep the size in versions.ini valid.
    TDemoGame again = BuildDemoGame();
    EXPECT_EQ(again.Archive, DemoFiles().Archive);
    EXPECT_EQ(again.SaveGame, DemoFiles().SaveGame);
    EXPECT_EQ(again.Program, DemoFiles().Program);
}

// The editor recognises the demo by its size and decodes every tileset with the tiles that the
// editor's features need; the shipped definition files name tiles of the right layers.
TEST(DemoGame, TilesetsDecodeWithWindowEdgesAndMaskedItems) {
    TTempGame game;
    InstallDemoGame(game);
    TScriptedPrompts prompts;
    auto engine = LoadEngine(game, prompts);
    TArchive& a = engine->Archive;
    // No message box was shown while the editor loaded the demo.
    EXPECT_TRUE(prompts.Boxes.empty());
    EXPECT_EQ(a.VersionName, DemoReleaseName);
    ASSERT_GE(a.Tilesets.size(), 3u);
    for (size_t t = 0; t < a.Tilesets.size(); ++t) {
        SCOPED_TRACE(a.Tilesets[t].Name.toStdString());
        // The tiles entry's slot, from its offset to its end, must not exceed MaxTileEntrySize.
        EXPECT_LE(a.EntryEnd(a.Tilesets[t].TilesEntry) - a.EntryOffset(a.Tilesets[t].TilesEntry),
                  uint32_t(MaxTileEntrySize));
        QImage sheet;
        a.DecodeTiles(sheet, engine->Tileset, int(t));
        TTileset& ts = engine->Tileset;
        ASSERT_EQ(ts.DecodedTileCount, DemoTile::Count);
        // The sheet is 20 tiles (320 pixels) wide and 13 rows high, which gives room for 260
        // tiles.
        ASSERT_EQ(sheet.size(), QSize(320, 16 * 13));
        // A palette colour made opaque must never equal KeyColor. Otherwise a drawn pixel would
        // look undrawn to fullyDrawn.
        for (QRgb c : a.Palette) EXPECT_NE(c | 0xff000000, KeyColor);

        // Tile n sits at column n % 20 and row n / 20. For example, tile 45 covers x 80 to 95 and
        // y 32 to 47.
        auto fullyDrawn = [&](int tile) {
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    if (sheet.pixel(16 * (tile % 20) + x, 16 * (tile / 20) + y) == KeyColor)
                        return false;
            return true;
        };
        EXPECT_FALSE(ts.IsMasked(DemoTile::Window));
        EXPECT_TRUE(fullyDrawn(DemoTile::Window));

        TIniFile def(Asset("tilesets/" + a.Tilesets[t].Name + ".ini"));
        // Window_Edge must list 9 tiles. Only the first 8 are checked as unmasked and fully drawn.
        std::vector<int> edges = SplitNumbers(def.ReadString("Tiles", "Window_Edge", ""), "edges");
        ASSERT_EQ(edges.size(), 9u);
        for (int p = 0; p < 8; ++p) {
            EXPECT_FALSE(ts.IsMasked(edges[p])) << "edge piece " << p;
            EXPECT_TRUE(fullyDrawn(edges[p]));
        }
        for (int layer = 0; layer < 2; ++layer) {
            // Layer 0 reads Background and layer 1 reads Foreground. Each list must have 64 tiles,
            // and only the foreground tiles may be masked.
            std::vector<int> list = SplitNumbers(
                def.ReadString("Tiles", layer ? "Foreground" : "Background", ""), "tiles");
            EXPECT_EQ(list.size(), 64u);
            for (int tile : list) EXPECT_EQ(ts.IsMasked(tile), layer == 1) << "tile " << tile;
        }
        for (int item = DemoTile::ItemFirst; item <= DemoTile::ItemLast; ++item) {
            EXPECT_TRUE(ts.IsMasked(item)) << "item " << item;
            // An item must have at least one key-coloured, undrawn pixel.
            EXPECT_FALSE(fullyDrawn(item));
        }
    }
}

namespace {

// Everything the game and the editor rely on in one level; returns the problems found.
std::vector<std::string> LevelProblems(const TGameLevel& gl, const TGameTileset& tiles) {
    // Problems are collected rather than stopping at the first, so one run reports everything
    // wrong with a level.
    std::vector<std::string> p;
    auto fail = [&](const std::string& s) { p.push_back(s); };
    const TLevelData& l = gl.Level;
    const TLevelBlock& b = *l.Block;
    // pw and ph are the map's size in pixels, at 16 per cell.
    const int w = l.Width, h = l.Height, pw = 16 * w, ph = 16 * h;
    if (w < 1 || w > MaxMapWidth || h < 1 || h > MaxMapHeight) fail("size");
    // The borders must enclose the whole map, from 0,0 to w,h.
    if (b.BorderLeft != 0 || b.BorderTop != 0 || b.BorderRight != w || b.BorderBottom != h)
        fail("borders");
    if (b.FinishX % 16 || b.FinishY % 16) fail("finish position not on a 16-pixel step");
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            uint16_t bg = l.Background(x, y), fg = l.Foreground(x, y);
            // bg is checked against the tile count before it indexes Tiles. Background tiles must
            // be unmasked.
            if (bg >= tiles.Tiles.size() || tiles.Tiles[bg].Masked) fail("background tile " + std::to_string(bg));
            // Foreground 0 means empty. Any other value must fit a byte and name a masked tile.
            if (fg && (fg > 255 || !tiles.Tiles[fg].Masked)) fail("foreground tile " + std::to_string(fg));
        }
    int starts = 0;
    for (int i = 0; i < 150; ++i) {
        const TMapObject& o = b.Objects[i];
        // 65535 marks a free object slot.
        if (o.ObjType == 65535) continue;
        // The type must be below 30 and have a sprite with a non-empty name.
        if (o.ObjType >= 30 || b.Sprites[o.ObjType].Name[0] == 0) fail("object type");
        if (o.X >= pw || o.Y >= ph) fail("object " + std::to_string(i) + " outside");
        if (o.Behavior >= 50) fail("behaviour");
        starts += o.ObjType == 0;
    }
    if (starts != 1) fail("player starts: " + std::to_string(starts));
    if (std::strncmp(b.Sprites[0].Name, "START", 16) != 0) fail("type 0 is not START");
    // Doors come in pairs, so the count is even and at most 10.
    if (b.DoorCount > 10 || b.DoorCount % 2) fail("door count");
    for (int i = 0; i < b.DoorCount && i < 10; ++i) {
        const TDoor& d = b.Doors[i];
        // i ^ 1 pairs doors 0 with 1, 2 with 3, and so on. For example, door 3's partner is door
        // 2.
        const TDoor& partner = b.Doors[i ^ 1];
        if (d.EntranceLeft > d.EntranceRight || d.EntranceTop > d.EntranceBottom ||
            d.EntranceRight >= w || d.EntranceBottom >= h)
            fail("door entrance " + std::to_string(i));
        if (d.DestX >= pw || d.DestY >= ph) fail("door destination " + std::to_string(i));
        // The destination is in pixels at the partner's entrance corner. A partner entrance at
        // cell 4, 7 must be reached at 64, 112.
        if (d.DestX != 16 * partner.EntranceLeft || d.DestY != 16 * partner.EntranceTop)
            fail("door " + std::to_string(i) + " does not lead to its partner");
    }
    // The transformation blocks lie one after the other, whole, inside the level.
    std::vector<std::pair<int, int>> trans;
    {
        // o walks TransData block by block. Each block takes a 14-byte header plus DataSize
        // rounded down to even.
        qsizetype o = 0;
        for (int i = 0; i < b.TransBlockCount; ++i) {
            // Stops before reading a header that does not fit. Any later blocks are then not
            // checked.
            if (o + 14 > l.TransData.size()) {
                fail("transformation block header past the data");
                break;
            }
            TTransBlock tb;
            std::memcpy(&tb, l.TransData.constData() + o, sizeof tb);
            if (tb.DataSize != 2 * tb.Width * tb.Height) fail("transformation block size");
            if (tb.X + tb.Width > w || tb.Y + tb.Height > h || !tb.Width || !tb.Height)
                fail("transformation block outside");
            // For example, a 2-by-1 block advances o by 14 + 4 = 18.
            o += 14 + 2 * (tb.DataSize / 2);
        }
        // No bytes may follow the last counted block.
        if (o != l.TransData.size()) fail("transformation data does not end with the last block");
        if (l.TransData.size() > TransBlockCapacity) fail("transformation data over 512 bytes");
    }
    if (b.SwitchCount > 25) fail("switch count");
    // Switch kind 1 names an object slot, kind 3 names a transformation block, and kind 4 names a
    // cell area at Var1, Var2.
    for (int i = 0; i < b.SwitchCount && i < 25; ++i) {
        const TSwitch& s = b.Switches[i];
        if (s.X >= w || s.Y >= h) fail("switch outside");
        if (s.Kind == 1 && (s.Var1 >= 150 || b.Objects[s.Var1].ObjType == 65535))
            fail("switch activates no object");
        if (s.Kind == 3 && s.Var1 >= b.TransBlockCount) fail("switch names a missing block");
        if (s.Kind == 4 && (s.Var1 + s.AreaWidth > w || s.Var2 + s.AreaHeight > h || !s.AreaWidth))
            fail("switch area outside");
    }
    if (b.LockCount > 15) fail("lock count");
    for (int i = 0; i < b.LockCount && i < 15; ++i) {
        const TLock& k = b.Locks[i];
        // A lock's corner lies one cell up and to the left of the lock.
        if (k.X >= w || k.Y >= h || k.CornerX != k.X - 1 || k.CornerY != k.Y - 1) fail("lock place");
        // 65535 means the lock opens no block.
        if (k.TransBlock != 65535 && k.TransBlock >= b.TransBlockCount) fail("lock names a missing block");
        if (k.Color > 3) fail("lock colour");
    }
    // Each of the five item classes needs first <= last, and its first tile must be among
    // ItemTiles.
    for (int k = 0; k < 5; ++k)
        if (b.ItemFirstTile[k] > b.ItemLastTile[k] || !b.ItemTiles.Contains(b.ItemFirstTile[k]))
            fail("item range");
    int hurting = 0;
    // Counts HurtFlags entries equal to 0. Between 1 and 20 of them are required.
    for (uint8_t f : b.HurtFlags) hurting += f == 0;
    if (hurting == 0 || hurting > 20) fail("hurting tiles: " + std::to_string(hurting));
    // Solid tiles end first, and platform tiles end strictly after them.
    if (b.SolidTileEnd == 0 || b.PlatformTileEnd <= b.SolidTileEnd) fail("tile classes");
    return p;
}

}  // namespace

TEST(DemoGame, EveryLevelIsSound) {
    const TGameDescription& g = Demo();
    ASSERT_EQ(g.Levels.size(), 9u);
    std::set<std::pair<int, int>> sizes;
    std::set<int> switchKinds, tilesets;
    int locks = 0, doors = 0, transBlocks = 0;
    bool largest = false;
    for (const TGameLevel& gl : g.Levels) {
        SCOPED_TRACE(gl.Name.toStdString());
        EXPECT_EQ(LevelProblems(gl, g.Tilesets[gl.Tileset]), std::vector<std::string>{});
        const TLevelBlock& b = *gl.Level.Block;
        sizes.insert({gl.Level.Width, gl.Level.Height});
        // At least one level must have the largest map size that is allowed.
        largest |= gl.Level.Width == MaxMapWidth && gl.Level.Height == MaxMapHeight;
        tilesets.insert(gl.Tileset);
        for (int i = 0; i < b.SwitchCount; ++i) switchKinds.insert(b.Switches[i].Kind);
        locks += b.LockCount;
        doors += b.DoorCount;
        transBlocks += b.TransBlockCount;
        int capsules = 0, treasures = 0;
        for (int x = 0; x < gl.Level.Width; ++x)
            for (int y = 0; y < gl.Level.Height; ++y) {
                uint16_t f = gl.Level.Foreground(x, y);
                capsules += f >= b.ItemFirstTile[0] && f <= b.ItemLastTile[0];
                // Treasures are counted as any tile from class 1's first to class 4's last.
                treasures += f >= b.ItemFirstTile[1] && f <= b.ItemLastTile[4];
            }
        EXPECT_GT(capsules, 0);
        EXPECT_GT(treasures, 0);
        // The block's capsule count must equal the class-0 tiles that are actually placed.
        EXPECT_EQ(b.CapsuleCount, capsules);
    }
    EXPECT_TRUE(largest);
    // A save names a level group and a world-map position; the level of the group played is the
    // one that finishes there, so no two levels of a group share their finish position.
    std::set<std::tuple<size_t, int, int>> finishes;
    for (size_t i = 0; i < g.Levels.size(); ++i) {
        const TLevelBlock& b = *g.Levels[i].Level.Block;
        // i / 9 is the level's group, so all nine levels fall in group 0. The insert fails when a
        // finish is repeated.
        EXPECT_TRUE(finishes.insert({i / 9, b.FinishX, b.FinishY}).second)
            << g.Levels[i].Name.toStdString() << " finishes where another level of its group does";
    }
    EXPECT_GE(sizes.size(), 8u);
    EXPECT_EQ(tilesets.size(), 3u);
    // The switch kinds used must be exactly 1, 3, 4 and 5.
    EXPECT_EQ(switchKinds, (std::set<int>{1, 3, 4, 5}));
    EXPECT_GT(locks, 0);
    EXPECT_GT(doors, 0);
    EXPECT_GT(transBlocks, 0);
}

// Every level loads into the editor's model with the record as built, and every slot but the
// largest level's leaves room behind the 512 bytes of data that a save writes back.
TEST(DemoGame, LevelsLoadIntoTheModelWithRoomToGrow) {
    TTempGame game;
    InstallDemoGame(game);
    TScriptedPrompts prompts;
    auto engine = LoadEngine(game, prompts);
    const TGameDescription& g = Demo();
    ASSERT_EQ(engine->Archive.LevelCount, int(g.Levels.size()));
    for (int i = 0; i < int(g.Levels.size()); ++i) {
        SCOPED_TRACE(g.Levels[i].Name.toStdString());
        const TLevelData& l = g.Levels[i].Level;
        TMap& m = engine->Map;
        m.LoadFromArchive(i);
        EXPECT_EQ(m.Width, l.Width);
        EXPECT_EQ(m.Height, l.Height);
        // The level block must arrive byte for byte as it was built.
        EXPECT_EQ(std::memcmp(&m.Block, l.Block.get(), LevelBlockSize), 0);
        // Comparing the far corner cell checks that the plane layout holds all the way across.
        EXPECT_EQ(m.Cell(l.Width - 1, l.Height - 1), l.Cell(l.Width - 1, l.Height - 1));
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(m.TransBlockData), l.TransData.size()),
                  l.TransData);
        // Level i is the archive's entry FirstLevelEntry + i.
        const int entry = engine->Archive.FirstLevelEntry + i;
        const qint64 slot = engine->Archive.EntryEnd(entry) - engine->Archive.EntryOffset(entry);
        // The record without transformation data is 13342 + 3 bytes per cell. A 3-by-2 level, for
        // example, needs 13360.
        const qint64 record = 13342 + 3 * l.Width * l.Height;
        // Only the largest level's slot is sized exactly to its record plus data. Every other slot
        // must leave at least 256 bytes beyond the record and the full transformation capacity.
        if (l.Width == MaxMapWidth && l.Height == MaxMapHeight)
            EXPECT_EQ(slot, record + l.TransData.size());
        else
            EXPECT_GE(slot - record - TransBlockCapacity, 256);
    }
}

TEST(DemoGame, SaveGameFileHoldsAPlausibleFirstRecord) {
    const QByteArray& d = DemoFiles().SaveGame;
    // The helpers below write the world-map position at bytes 24 to 27 and the level group at byte
    // 34 of this same record.
    ASSERT_EQ(d.size(), 1000);
    EXPECT_EQ(d.left(4), QByteArray("\x1d\x1e\x26\x28"));   // "DEMO", letters minus 39
    EXPECT_EQ(U16(d, 36), 9);
    EXPECT_EQ(d.mid(103, 6), QByteArray(6, char(255)));
    EXPECT_EQ(d[102], 0);
}

namespace {

// The lines that the demo game's program printed under DOSBox, run in `folder` as a test launch
// runs it (with an argument, so that it does not wait for a key).
QStringList RunGameProgram(const QString& dosbox, const QString& folder) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Dummy SDL drivers let DOSBox run without a display or a sound device.
    env.insert("SDL_VIDEODRIVER", "dummy");
    env.insert("SDL_AUDIODRIVER", "dummy");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    // Mounts the folder as drive C:, runs the program with an argument, sends its output to
    // OUT.TXT, and exits. The folder must end in a separator, because OUT.TXT is appended to it
    // directly.
    p.start(dosbox, {"-noconsole", "-c", "mount c \"" + folder + "\"", "-c", "c:", "-c",
                     "QUORBEL.EXE X > OUT.TXT", "-c", "exit"});
    // Waits up to 60 seconds. A failure becomes a single line, so the test's expectations print
    // it.
    if (!p.waitForFinished(60000)) return {"DOSBox did not finish"};
    QFile out(folder + "OUT.TXT");
    if (!out.open(QIODevice::ReadOnly)) return {"no OUT.TXT"};
    // DOS output is read as Latin-1 and split on CRLF, with empty lines dropped.
    return QString::fromLatin1(out.readAll()).split("\r\n", Qt::SkipEmptyParts);
}

// A test launch of level `level` after `edit` changed it: the level saved into its slot and
// DATA.DAT prepared for it, as "Launch game" does, at difficulty hard.
void LaunchEdited(const TTempGame& game, int level, const std::function<void(TMap&)>& edit) {
    TScriptedPrompts prompts;
    auto engine = LoadEngine(game, prompts);
    engine->Archive.Backups.Enabled = false;
    TMap& m = engine->Map;
    m.LoadFromArchive(level);
    edit(m);
    // The edited map is written into the level's own slot before DATA.DAT is prepared from it.
    // Difficulty 2 is hard.
    m.SaveToArchive(level);
    WriteTestSave(FindDataDat(game.Folder), m, 2, engine->Archive.Backups);
}

// Returns the first slot that holds type 0, the START type, or -1 when there is none. The callers
// assert against -1 before they use the slot.
int StartSlot(const TMap& m) {
    for (int i = 0; i < MaxObjects; ++i)
        if (m.Block.Objects[i].ObjType == 0) return i;
    return -1;
}

// The first saved game of DATA.DAT put into a level group at a world-map position.
void SetSave(const TTempGame& game, int group, int x, int y) {
    QByteArray save = game.ReadFile("DATA.DAT");
    // x and y are stored as little-endian words at bytes 24 and 26. For example, x = 768 gives
    // bytes 0x00 and 0x03.
    save[24] = char(x & 0xFF);
    save[25] = char(x >> 8);
    save[26] = char(y & 0xFF);
    save[27] = char(y >> 8);
    // The group is a word at byte 34, so its high byte is cleared.
    save[34] = char(group);
    save[35] = 0;
    game.WriteFile("DATA.DAT", save);
}

}  // namespace

// The stand-in game program is a well-formed DOS executable, and under DOSBox (when it is
// installed) it shows the saved game that a test launch prepared.
TEST(DemoGame, GameProgramShowsTheTestSave) {
    const QByteArray& exe = DemoFiles().Program;
    ASSERT_GE(exe.size(), 64);
    EXPECT_EQ(exe.left(2), QByteArray("MZ"));
    // The MZ header counts 512-byte pages rounded up, and the bytes used in the last page. For
    // example, 1300 bytes gives 3 pages with 276 bytes in the last.
    EXPECT_EQ(U16(exe, 4), (exe.size() + 511) / 512);
    EXPECT_EQ(U16(exe, 2), exe.size() % 512);
    // The header size is given in 16-byte paragraphs, which makes a 32-byte header.
    EXPECT_EQ(U16(exe, 8) * 16, 32);

    const QString dosbox = QStandardPaths::findExecutable("dosbox");
    if (dosbox.isEmpty()) GTEST_SKIP() << "DOSBox is not installed";
    TTempGame game;
    WriteDemoGame(game.Folder);
    QByteArray save = DemoFiles().SaveGame;
    const char name[] = {45, 30, 44, 45, 38, 26, 41};   // TESTMAP
    save.replace(0, 7, QByteArray(name, 7));
    save[24] = char(48);      // finish x 48
    save[26] = char(64);      // finish y 64
    save[28] = 1;             // hard
    save[29] = 0;
    save[34] = 2;             // level group 2
    game.WriteFile("DATA.DAT", save);

    // The lines are joined so that each contains() can match anywhere in the output.
    const QString out = RunGameProgram(dosbox, game.Folder).join('\n');
    EXPECT_TRUE(out.contains("Quorbel demo: level test launched")) << out.toStdString();
    EXPECT_TRUE(out.contains("Saved game: TESTMAP")) << out.toStdString();
    EXPECT_TRUE(out.contains("Level group: 2")) << out.toStdString();
    EXPECT_TRUE(out.contains("Difficulty: hard")) << out.toStdString();
    EXPECT_TRUE(out.contains("World map position: 48, 64")) << out.toStdString();
}

// The stand-in finds the level that it was handed in the archive, through the save's level group
// and world-map position, and shows its start as the level's record holds it: the whole path of
// a test launch, from the editor's save and DATA.DAT to what the game reads.
TEST(DemoGame, GameProgramShowsTheLevelAndStartItWasHanded) {
    const QString dosbox = QStandardPaths::findExecutable("dosbox");
    if (dosbox.isEmpty()) GTEST_SKIP() << "DOSBox is not installed";
    struct TCase {
        const char* Name;
        std::function<void(const TTempGame&)> Prepare;
        QStringList Lines;   // from the world-map position on
    };
    // Each case starts from a fresh demo install. Lines lists the expected output from the
    // world-map position onward.
    const TCase cases[] = {
        {"the demo as made: its save stands on the first level's finish", [](const TTempGame&) {},
         {"World map position: 128, 112", "Level: 0", "Start: x 32, y 304 (column 2, row 19)"}},
        // The largest level: its record and its level block lie beyond 64 KiB in the archive,
        // and its planes alone take more than 64 KiB.
        {"the start moved to a far cell of the largest level",
         [](const TTempGame& game) {
             // Level 8 is the largest level. x = 16 * 250 + 3 = 4003 and y = 2048 put the start at
             // column 250, row 128.
             LaunchEdited(game, 8, [](TMap& m) {
                 ASSERT_GE(StartSlot(m), 0);
                 ASSERT_EQ(m.PlaceObject(StartSlot(m), 16 * 250 + 3, 16 * 128), TEdit::Changed);
             });
         },
         {"World map position: 768, 64", "Level: 8", "Start: x 4003, y 2048 (column 250, row 128)"}},
        {"the start in the last object slot",
         [](const TTempGame& game) {
             // The start is given to the last slot first, and only then is the old start cleared.
             // The expected cell is 100 / 16 = 6 and 200 / 16 = 12.
             LaunchEdited(game, 3, [](TMap& m) {
                 const int old = StartSlot(m);
                 ASSERT_EQ(m.Block.Objects[MaxObjects - 1].ObjType, FreeSlot);
                 ASSERT_EQ(m.SetObjectType(MaxObjects - 1, 0), TEdit::Changed);
                 ASSERT_EQ(m.PlaceObject(MaxObjects - 1, 100, 200), TEdit::Changed);
                 ASSERT_EQ(m.ClearObject(old), TEdit::Changed);
             });
         },
         {"World map position: 368, 112", "Level: 3", "Start: x 100, y 200 (column 6, row 12)"}},
        {"a level without a start object",
         [](const TTempGame& game) {
             // With no object of type 0 left, the program reports that there is no start.
             LaunchEdited(game, 5, [](TMap& m) { ASSERT_EQ(m.ClearObject(StartSlot(m)), TEdit::Changed); });
         },
         {"World map position: 528, 64", "Level: 5", "Start: none"}},
        {"no level of the group finishes at the save's position",
         [](const TTempGame& game) { SetSave(game, 0, 48, 64); },
         {"World map position: 48, 64", "Level: not found"}},
        {"a level group past the archive's entries",
         [](const TTempGame& game) { SetSave(game, 2, 128, 112); },
         {"World map position: 128, 112", "Level: not found"}},
        {"no archive", [](const TTempGame& game) { QFile::remove(game.ArchivePath()); },
         {"World map position: 128, 112", "QUORBEL.LBR is missing or too short."}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempGame game;
        InstallDemoGame(game);
        c.Prepare(game);
        // A failed ASSERT inside a Prepare lambda returns only from that lambda, so the test stops
        // here instead.
        if (HasFatalFailure()) return;
        const QStringList out = RunGameProgram(dosbox, game.Folder);
        // Output before the first expected line is ignored. If that line is missing, the whole
        // output is compared, so the failure shows everything that was printed.
        const qsizetype at = out.indexOf(c.Lines.first());
        EXPECT_EQ(at >= 0 ? out.mid(at) : out, c.Lines) << out.join('\n').toStdString();
    }
}
