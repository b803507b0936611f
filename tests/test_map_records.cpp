// The level's two file forms: archive records read and written in place, standalone .qbl files,
// new levels, and the records that do not fit the model.
#include "engine_fixture.h"
#include "fixture_game.h"
#include "map_fixture.h"
#include "_errors.h"
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <cstring>

namespace {

uint16_t U16(const QByteArray& b, qint64 at) {
    return uint16_t(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8));
}

void PatchU16(QByteArray& b, qint64 at, uint16_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

QByteArray BlockBytes(const TLevelBlock& b) {
    return QByteArray(reinterpret_cast<const char*>(&b), sizeof b);
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A level whose every cell and many block fields differ, so that a misplaced byte shows.
void Scribble(TLevelData& l, quint32 seed) {
    QRandomGenerator rng(seed);
    for (int x = 0; x < l.Width; ++x)
        for (int y = 0; y < l.Height; ++y) {
            l.SetBackground(x, y, uint16_t(rng.bounded(500)));
            l.SetForeground(x, y, uint16_t(rng.bounded(3) == 0 ? rng.bounded(256) : 0));
        }
    auto* raw = reinterpret_cast<uint8_t*>(l.Block.get());
    for (int i = 0; i < LevelBlockSize - 2; ++i)   // everything but TransBlockCount
        if (rng.bounded(4) == 0) raw[i] = uint8_t(rng.bounded(256));
    l.Block->DoorCount = 3;
    l.Block->SwitchCount = 7;
    l.Block->LockCount = 2;
}

// Saves `level`'s content into slot `slot` and checks that the archive did not change at all.
void ExpectSavesBackUnchanged(TEngine& e, const TTempGame& game, int slot) {
    const QByteArray before = game.ReadArchive();
    e.Map.SaveToArchive(slot);
    EXPECT_EQ(game.ReadArchive(), before) << "level " << slot;
}

}  // namespace

TEST(MapRecords, EveryLevelLoadsAndSavesBackByteForByte) {
    TGameDescription g = SmallGame();
    TLevelData& big = g.AddLevel("Big", 0, MaxMapWidth, MaxMapHeight).Level;
    Scribble(big, 7);
    big.AddTransBlock(3, 4, 2, 2, {1, 2, 3, 4});
    big.AddTransBlock(0, 0, 3, 1, {7, 8, 9});
    big.Leftover = QByteArray(100, 'x');   // read as transformation block data too
    TLevelData& odd = g.AddLevel("Odd", 1, 7, 1).Level;
    Scribble(odd, 11);
    g.AddLevel("Last", 1, 1, 1);
    TTempGame game(g);
    TScriptedPrompts prompts;
    auto e = LoadEngine(game, prompts);
    const TGameLayout layout = g.Layout();

    for (int L = 0; L < int(g.Levels.size()); ++L) {
        SCOPED_TRACE(L);
        const TLevelData& want = g.Levels[L].Level;
        e->Map.LoadFromArchive(L);
        ASSERT_EQ(e->Map.Width, want.Width);
        ASSERT_EQ(e->Map.Height, want.Height);
        for (int x = 0; x < want.Width; ++x)
            for (int y = 0; y < want.Height; ++y) ASSERT_EQ(e->Map.Cell(x, y), want.Cell(x, y));
        EXPECT_EQ(BlockBytes(e->Map.Block), BlockBytes(*want.Block));
        const qint64 record = 4 + 3 * qint64(want.Width) * want.Height + LevelBlockSize;
        EXPECT_EQ(e->Map.TransBlockDataSize, layout.LevelEnd[L] - layout.LevelOffset[L] - record);
        EXPECT_EQ(e->Map.LevelIndex, L);
        ExpectSavesBackUnchanged(*e, game, L);
    }
    // The largest record: 121,054 bytes plus its transformation block data.
    EXPECT_EQ(layout.LevelEnd[2] - layout.LevelOffset[2], 121054 + 22 + 20 + 100);
}

TEST(MapRecords, SavedRecordHasTheLayoutAndKeepsLowForegroundByte) {
    TGameDescription g = SmallGame();
    g.Levels[0].Level.Leftover = QByteArray(8, '\0');
    TTempGame game(g);
    TScriptedPrompts prompts;
    auto e = LoadEngine(game, prompts);
    TMap& m = e->Map;
    m.LoadFromArchive(0);   // 4 x 3
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) m.SetCell(x, y, MakeCell(uint16_t(400 + 10 * y + x), uint16_t(y * 4 + x)));
    m.SetCell(1, 2, MakeCell(7, 300));
    m.SaveToArchive(0);

    const QByteArray a = game.ReadArchive();
    const qint64 p = g.Layout().LevelOffset[0];
    EXPECT_EQ(U16(a, p), 3);       // height first
    EXPECT_EQ(U16(a, p + 2), 4);   // then width
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(QString("cell %1,%2").arg(x).arg(y).toStdString());
            const uint16_t bg = (x == 1 && y == 2) ? 7 : uint16_t(400 + 10 * y + x);
            const uint8_t fg = (x == 1 && y == 2) ? 44 : uint8_t(y * 4 + x);
            EXPECT_EQ(U16(a, p + 4 + 2 * (y * 4 + x)), bg);           // row-major, u16
            EXPECT_EQ(uint8_t(a[p + 4 + 24 + y * 4 + x]), fg);          // row-major, low byte
        }
    EXPECT_EQ(a.mid(p + 40, LevelBlockSize), BlockBytes(m.Block));
    EXPECT_EQ(a.mid(p + 40 + LevelBlockSize, 26), g.Levels[0].Level.TransData + QByteArray(8, '\0'));

    m.LoadFromArchive(0);
    EXPECT_EQ(m.Cell(1, 2), MakeCell(7, 44));   // foreground 300 comes back as 44
}

TEST(MapRecords, ExportWritesExactlyTheQblLayout) {
    TTempGame game(SmallGame());
    TScriptedPrompts prompts;
    auto e = LoadEngine(game, prompts);
    TMap& m = e->Map;
    const QString out = game.Path("one.qbl");

    m.LoadFromArchive(0);   // no tileset selected yet: the tileset byte is 255
    m.SetCell(3, 0, MakeCell(0x1234, 0x0156));
    m.ExportFile(out);
    QByteArray f = ReadAll(out);
    ASSERT_EQ(f.size(), 13346 + 3 * 12);
    EXPECT_EQ(f.left(3), QByteArray("QBL"));
    EXPECT_EQ(uint8_t(f[3]), 255);
    EXPECT_EQ(U16(f, 4), 3);
    EXPECT_EQ(U16(f, 6), 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(U16(f, 8 + 2 * (y * 4 + x)), CellBackground(m.Cell(x, y)));
            EXPECT_EQ(uint8_t(f[8 + 24 + y * 4 + x]), CellForeground(m.Cell(x, y)) & 0xFF);
        }
    EXPECT_EQ(U16(f, 8 + 2 * 3), 0x1234);
    EXPECT_EQ(uint8_t(f[8 + 24 + 3]), 0x56);
    EXPECT_EQ(f.mid(8 + 36), BlockBytes(m.Block));   // and nothing after the block

    e->Tileset.Select(1);
    m.ExportFile(out);
    EXPECT_EQ(uint8_t(ReadAll(out)[3]), 1);
}

TEST(MapRecords, ExportThenImportRestoresGridAndBlockAndSelectsTheTileset) {
    TTempGame game(SmallGame());
    TScriptedPrompts prompts;
    auto e = LoadEngine(game, prompts);
    TMap& m = e->Map;
    m.LoadFromArchive(0);
    e->Tileset.Select(0);
    m.SetCell(2, 1, MakeCell(19, 255));
    m.Block.Objects[5].ObjType = 3;
    m.Block.RawValuesB[569] = 0xBEEF;
    const TMapSnapshot exported(m);
    const QString out = game.Path("level.QbL");
    m.ExportFile(out);
    // The first three letters are not examined.
    QByteArray bytes = ReadAll(out);
    bytes.replace(0, 3, "xyz");
    game.WriteFile("level.QbL", bytes);

    m.LoadFromArchive(1);   // 1 x 1, tileset 1, no transformation block data
    e->Tileset.Select(1);
    m.SetCell(0, 0, 5);
    m.ImportFile(out);

    const TMapSnapshot now(m);
    EXPECT_EQ(now.Width, 4);
    EXPECT_EQ(now.Height, 3);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) EXPECT_EQ(m.Cell(x, y), exported.Cells[CellIndex(x, y)]);
    EXPECT_EQ(now.Block, exported.Block);
    EXPECT_EQ(e->Tileset.Current, 0);
    EXPECT_EQ(m.LevelIndex, -1);
    EXPECT_TRUE(m.Loaded);
    EXPECT_EQ(m.RefreshFlags, rfAll);
    EXPECT_EQ(m.UndoPos, m.UndoOldest);
    // The transformation block data is level Two's (none): the file's one block is still
    // counted, but it is not indexed.
    EXPECT_EQ(m.TransBlockDataSize, 0);
    EXPECT_EQ(m.Block.TransBlockCount, 1);
    EXPECT_EQ(m.TransBlockIndexed, 0);
}

// Transformation block data: at most 512 bytes, and only blocks that lie wholly inside it are
// indexed; the stored count is never changed, so saving loses nothing.
TEST(MapRecords, TransBlockDataIsCutAndIndexedToWholeBlocks) {
    struct TCase {
        const char* Name;
        std::vector<std::pair<int, int>> Blocks;   // width x height of each block
        int Leftover;
        int ExtraCount;                            // counted blocks beyond those present
        int WantSize;
        int WantIndexed;
    };
    const TCase cases[] = {
        {"all inside", {{2, 1}, {1, 3}}, 0, 0, 18 + 20, 2},
        {"count beyond the data", {{2, 1}, {1, 3}}, 5, 2, 18 + 20 + 5, 2},
        {"a block crosses byte 512", {{1, 240}, {2, 2}}, 0, 0, 512, 1},
        {"leftover bytes beyond 512", {{2, 2}}, 700, 0, 512, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGameDescription g = SmallGame();
        TLevelData& l = g.Levels[0].Level;
        l.TransData.clear();
        l.Block->TransBlockCount = 0;
        for (auto [w, h] : c.Blocks) l.AddTransBlock(0, 0, w, h, std::vector<uint16_t>(size_t(w * h), 9));
        l.Block->TransBlockCount = uint16_t(l.Block->TransBlockCount + c.ExtraCount);
        l.Leftover = QByteArray(c.Leftover, '\x07');
        TTempGame game(g);
        TScriptedPrompts prompts;
        auto e = LoadEngine(game, prompts);
        e->Map.LoadFromArchive(0);
        EXPECT_EQ(e->Map.TransBlockDataSize, c.WantSize);
        EXPECT_EQ(e->Map.TransBlockIndexed, c.WantIndexed);
        EXPECT_EQ(e->Map.Block.TransBlockCount, c.Blocks.size() + c.ExtraCount);
        for (int i = 0; i < e->Map.TransBlockIndexed; ++i) {
            const TTransBlock& b = e->Map.TransBlock(i);
            EXPECT_LE(e->Map.TransBlocks[i] + 14 + 2 * b.Width * b.Height, e->Map.TransBlockDataSize);
        }
        ExpectSavesBackUnchanged(*e, game, 0);
    }
}

TEST(MapRecords, TransBlockWhoseTilesRunPastTheDataIsNotIndexed) {
    TGameDescription g = SmallGame();
    TLevelData& l = g.Levels[0].Level;
    // A header claiming 10 x 10 tiles but carrying 4 bytes of them, at the end of the data.
    l.AddTransBlock(1, 1, 1, 1, {5});
    TTransBlock liar{0, 0, 10, 10, 4, 0, 0};
    l.TransData.append(reinterpret_cast<const char*>(&liar), sizeof liar);
    l.TransData.append(4, '\0');
    l.Block->TransBlockCount++;
    TTempGame game(g);
    TScriptedPrompts prompts;
    auto e = LoadEngine(game, prompts);
    e->Map.LoadFromArchive(0);
    EXPECT_EQ(e->Map.Block.TransBlockCount, 3);
    EXPECT_EQ(e->Map.TransBlockIndexed, 2);
    EXPECT_EQ(e->Map.TransBlockTile(1, 0), 5);
}

TEST(MapRecords, ImportIndexesOnlyBlocksInsideTheDataItKeeps) {
    TGameDescription g = SmallGame();
    TLevelData& two = g.Levels[1].Level;
    two.AddTransBlock(0, 0, 1, 1, {1});
    two.AddTransBlock(0, 0, 1, 1, {2});
    two.AddTransBlock(0, 0, 1, 1, {3});
    TTempGame game(g);
    const QString file = game.Path("three.qbl");
    WriteWholeFile(file, BuildStandaloneLevel(two, 1));   // counts 3 blocks
    TScriptedPrompts prompts;
    auto e = LoadEngine(game, prompts);

    e->Map.LoadFromArchive(0);   // one block of 18 bytes
    e->Map.ImportFile(file);
    EXPECT_EQ(e->Map.Block.TransBlockCount, 3);
    EXPECT_EQ(e->Map.TransBlockDataSize, 18);
    EXPECT_EQ(e->Map.TransBlockIndexed, 1);

    e->Map.LoadFromArchive(1);   // three blocks of 16 bytes
    WriteWholeFile(file, BuildStandaloneLevel(g.Levels[0].Level, 0));   // counts 1 block
    e->Map.ImportFile(file);
    EXPECT_EQ(e->Map.TransBlockDataSize, 48);
    EXPECT_EQ(e->Map.TransBlockIndexed, 1);
}

// A record that does not fit the model is refused and the open level stays exactly as it was.
TEST(MapRecords, BadRecordIsRefusedAndTheLevelStays) {
    struct TCase {
        const char* Name;
        int Height, Width;      // written over the record's header
        int DoorCount;          // -1: unchanged
        const char* Says;
    };
    const TCase cases[] = {
        {"width 0", 1, 0, -1, "size 0 x 1"},
        {"height 0", 0, 1, -1, "size 1 x 0"},
        {"width 265", 1, 265, -1, "265 x 1"},
        {"height 137", 137, 1, -1, "1 x 137"},
        {"shorter than its size", 2, 2, -1, "needs 13354"},
        {"eleven doors", 1, 1, 11, "11 doors"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGameDescription g = SmallGame();
        if (c.DoorCount >= 0) g.Levels[1].Level.Block->DoorCount = uint16_t(c.DoorCount);
        TTempGame game(g);
        QByteArray a = game.ReadArchive();
        const qint64 p = g.Layout().LevelOffset[1];
        PatchU16(a, p, uint16_t(c.Height));
        PatchU16(a, p + 2, uint16_t(c.Width));
        game.WriteFile("QUORBEL.LBR", a);
        TScriptedPrompts prompts;
        auto e = LoadEngine(game, prompts);
        e->Map.LoadFromArchive(0);
        e->Map.SetCell(1, 1, 42);
        const TMapSnapshot before(e->Map);
        try {
            e->Map.LoadFromArchive(1);
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& err) {
            EXPECT_TRUE(err.Message.contains(game.ArchivePath())) << err.what();
            EXPECT_TRUE(err.Message.contains(c.Says)) << err.what();
        }
        EXPECT_TRUE(TMapSnapshot(e->Map) == before);
        // A new level from that broken template fails the same way and changes nothing.
        EXPECT_THROW(e->Map.NewLevel(1, 5, 5), EInOutError);
        EXPECT_TRUE(TMapSnapshot(e->Map) == before);
    }
}

TEST(MapRecords, BadQblIsRefusedAndTheLevelStays) {
    TTempGame game(SmallGame());
    const QByteArray good = BuildStandaloneLevel(game.Game.Levels[0].Level, 0);   // 4 x 3
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        const char* Says;
    };
    auto withSize = [&](int h, int w) {
        QByteArray b = good;
        PatchU16(b, 4, uint16_t(h));
        PatchU16(b, 6, uint16_t(w));
        return b;
    };
    const TCase cases[] = {
        {"width 0", withSize(3, 0), "0 x 3"},
        {"height 0", withSize(0, 4), "4 x 0"},
        {"width 300", withSize(3, 300), "300 x 3"},
        {"height 200", withSize(200, 4), "4 x 200"},
        {"one byte short", good.left(good.size() - 1), "needs 13382"},
        {"grid larger than the file", withSize(50, 50), "needs"},
        {"header only", good.left(5), "too few"},
        {"empty", QByteArray(), "too few"},
    };
    TScriptedPrompts prompts;
    auto e = LoadEngine(game, prompts);
    e->Map.LoadFromArchive(1);
    e->Map.SetCell(0, 0, 77);
    const TMapSnapshot before(e->Map);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = game.Path(QString("bad %1.qbl").arg(c.Name));
        game.WriteFile(QString("bad %1.qbl").arg(c.Name), c.Bytes);
        try {
            e->Map.ImportFile(file);
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& err) {
            EXPECT_TRUE(err.Message.contains(file)) << err.what();
            EXPECT_TRUE(err.Message.contains(c.Says)) << err.what();
        }
        EXPECT_TRUE(TMapSnapshot(e->Map) == before);
    }
    EXPECT_THROW(e->Map.ImportFile(game.Path("missing.qbl")), EInOutError);
    EXPECT_TRUE(TMapSnapshot(e->Map) == before);
}

// A record that would run past its slot would overwrite the next entry: the save is refused and
// the archive stays byte for byte as it was.
TEST(MapRecords, SaveThatRunsPastItsSlotIsRefusedAndWritesNothing) {
    TGameDescription g = SmallGame();   // no slack behind either level; Two is the last entry
    TTempGame game(g);
    TScriptedPrompts prompts;
    auto e = LoadEngine(game, prompts);
    TMap& m = e->Map;
    const QByteArray before = game.ReadArchive();

    struct TCase {
        const char* Name;
        int Level, Width, Height, Slot;
        const char* Says;
    };
    const TCase cases[] = {
        {"grown by one column", 0, 5, 3, 0, "9 bytes too long"},
        {"into a smaller slot", 0, 4, 3, 1, "51 bytes too long"},   // 13,396 into 13,345
        {"the last entry grown", 1, 2, 1, 1, "3 bytes too long"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        m.LoadFromArchive(c.Level);
        m.Resize(c.Width, c.Height);
        try {
            m.SaveToArchive(c.Slot);
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& err) {
            EXPECT_TRUE(err.Message.contains(c.Says)) << err.what();
            EXPECT_TRUE(err.Message.contains(game.ArchivePath())) << err.what();
        }
        EXPECT_EQ(game.ReadArchive(), before);
        EXPECT_EQ(m.LevelIndex, c.Level);
    }
}

// Bytes that a longer record left behind the counted blocks may give way to a larger level;
// the counted blocks never do, and nothing outside the slot changes.
TEST(MapRecords, SaveUsesTheSlackBehindTheCountedBlocks) {
    struct TCase {
        const char* Name;
        int Width, Height;
        int ExtraCount;   // counted blocks beyond the one present
        int WantTrans;    // bytes of transformation block data written; -1: refused
    };
    const TCase cases[] = {
        {"smaller: all data written", 4, 2, 0, 18 + 10},
        {"larger: the slack gives way", 5, 3, 0, 18},
        {"larger, blocks unaccounted for: refused", 5, 3, 1, -1},
        {"larger than the slack: refused", 6, 3, 0, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGameDescription g = SmallGame();   // level One: 4 x 3, one block of 18 bytes
        g.Levels[0].Level.Leftover = QByteArray(10, '\x55');
        g.Levels[0].Level.Block->TransBlockCount = uint16_t(1 + c.ExtraCount);
        TTempGame game(g);
        TScriptedPrompts prompts;
        auto e = LoadEngine(game, prompts);
        const QByteArray before = game.ReadArchive();
        const qint64 p = g.Layout().LevelOffset[0], end = g.Layout().LevelEnd[0];
        e->Map.LoadFromArchive(0);
        ASSERT_EQ(e->Map.TransBlockDataSize, 18 + 10);
        e->Map.Resize(c.Width, c.Height);
        if (c.WantTrans < 0) {
            EXPECT_THROW(e->Map.SaveToArchive(0), EInOutError);
            EXPECT_EQ(game.ReadArchive(), before);
            continue;
        }
        e->Map.SaveToArchive(0);
        const QByteArray after = game.ReadArchive();
        const qint64 written = 4 + 3 * c.Width * c.Height + LevelBlockSize + c.WantTrans;
        EXPECT_EQ(U16(after, p), c.Height);
        EXPECT_EQ(after.mid(p + written - c.WantTrans, c.WantTrans),
                  (g.Levels[0].Level.TransData + g.Levels[0].Level.Leftover).left(c.WantTrans));
        EXPECT_EQ(after.mid(p + written, end - p - written), before.mid(p + written, end - p - written));
        EXPECT_EQ(after.left(p), before.left(p));
        EXPECT_EQ(after.mid(end), before.mid(end));
        e->Map.LoadFromArchive(0);
        EXPECT_EQ(e->Map.Width, c.Width);
        EXPECT_EQ(e->Map.TransBlockIndexed, 1);
    }
}

TEST(MapRecords, NewLevelInheritsTheTilesetsFirstLevel) {
    TGameDescription g = SmallGame();
    g.AddLevel("Later", 0, 2, 2);   // not the first level of tileset 0
    TLevelData& one = g.Levels[0].Level;
    one.AddDoorPair(0, 0, 3, 2);
    one.AddSwitch(1, 1, 3, 0);
    one.AddLock(2, 2, 1, 0);
    one.Block->CapsuleCount = 9;
    one.Block->FinishX = 320;
    one.Block->HurtFlags[7] = 0;
    one.Block->RawValuesA[2] = 1234;
    TTempGame game(g);
    TScriptedPrompts prompts;
    auto e = LoadEngine(game, prompts);
    TMap& m = e->Map;
    m.LoadFromArchive(1);
    m.SetCell(0, 0, 99);
    m.Undo();
    m.SetCell(0, 0, 98);

    m.NewLevel(0, 10, 5);
    const TLevelBlock& t = *one.Block;
    EXPECT_EQ(m.Width, 10);
    EXPECT_EQ(m.Height, 5);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 5; ++y) ASSERT_EQ(m.Cell(x, y), 0u);
    EXPECT_EQ(std::memcmp(m.Block.Sprites, t.Sprites, sizeof t.Sprites), 0);
    EXPECT_EQ(std::memcmp(m.Block.HurtFlags, t.HurtFlags, sizeof t.HurtFlags), 0);
    EXPECT_EQ(m.Block.RawValuesA[2], 1234);
    EXPECT_EQ(m.Block.FinishX, 320);
    EXPECT_EQ(m.Block.CapsuleCount, 0);
    EXPECT_EQ(m.Block.DoorCount + m.Block.SwitchCount + m.Block.LockCount, 0);
    const TLevelBlock clean = CleanLevelBlock(10, 5);
    EXPECT_EQ(std::memcmp(m.Block.Doors, clean.Doors, sizeof clean.Doors), 0);
    EXPECT_EQ(std::memcmp(m.Block.Switches, clean.Switches, sizeof clean.Switches), 0);
    EXPECT_EQ(std::memcmp(m.Block.Locks, clean.Locks, sizeof clean.Locks), 0);
    EXPECT_EQ(std::memcmp(m.Block.Objects, clean.Objects, sizeof clean.Objects), 0);
    EXPECT_EQ(m.Block.BorderLeft, 0);
    EXPECT_EQ(m.Block.BorderTop, 0);
    EXPECT_EQ(m.Block.BorderRight, 10);
    EXPECT_EQ(m.Block.BorderBottom, 5);
    EXPECT_EQ(m.Block.TransBlockCount, 0);
    EXPECT_EQ(m.TransBlockIndexed, 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(m.TransBlockData), m.TransBlockDataSize), one.TransData);
    EXPECT_EQ(m.LevelIndex, -1);
    EXPECT_TRUE(m.Loaded);
    EXPECT_EQ(m.RefreshFlags, rfAll);
    EXPECT_EQ(m.UndoOldest, 0u);
    EXPECT_EQ(m.UndoPos, 0u);
    EXPECT_EQ(m.UndoTop, 0u);
}

TEST(MapRecords, NewLevelForATilesetNoLevelUsesStartsClean) {
    TGameDescription g = SmallGame();
    g.Tilesets.push_back(TGameTileset::Plain("Spare", 30));
    TTempGame game(g);
    TScriptedPrompts prompts;
    auto e = LoadEngine(game, prompts);
    e->Map.LoadFromArchive(0);   // something else in the model first
    e->Map.NewLevel(2, 3, 2);
    EXPECT_EQ(BlockBytes(e->Map.Block), BlockBytes(CleanLevelBlock(3, 2)));
    EXPECT_EQ(e->Map.TransBlockDataSize, 0);
    EXPECT_EQ(e->Map.TransBlockIndexed, 0);
    EXPECT_TRUE(e->Map.Loaded);
    EXPECT_EQ(e->Map.Width, 3);
    // and it saves into a slot that has room
    const QByteArray before = game.ReadArchive();
    EXPECT_THROW(e->Map.SaveToArchive(1), EInOutError);   // 13,360 bytes into 13,345
    EXPECT_EQ(game.ReadArchive(), before);
    e->Map.SaveToArchive(0);
    EXPECT_EQ(e->Map.LevelIndex, 0);
    e->Map.LoadFromArchive(0);
    EXPECT_EQ(BlockBytes(e->Map.Block), BlockBytes(CleanLevelBlock(3, 2)));

    EXPECT_THROW(e->Map.NewLevel(2, 0, 5), EConvertError);
    EXPECT_THROW(e->Map.NewLevel(2, 265, 5), EConvertError);
}

TEST(MapRecords, LevelThatDoesNotExistIsAnError) {
    TTempGame game(SmallGame());
    TScriptedPrompts prompts;
    auto e = LoadEngine(game, prompts);
    e->Map.LoadFromArchive(0);
    const TMapSnapshot before(e->Map);
    EXPECT_THROW(e->Map.LoadFromArchive(2), EInOutError);
    EXPECT_THROW(e->Map.LoadFromArchive(-1), EInOutError);
    EXPECT_THROW(e->Map.SaveToArchive(2), EInOutError);
    EXPECT_TRUE(TMapSnapshot(e->Map) == before);
}

TEST(MapRecords, NothingIsSavedOrExportedBeforeALevelIsLoaded) {
    TTempGame game(SmallGame());
    TScriptedPrompts prompts;
    auto e = LoadEngine(game, prompts);
    const QByteArray before = game.ReadArchive();
    e->Map.SaveToArchive(0);
    e->Map.ExportFile(game.Path("x.qbl"));
    EXPECT_EQ(game.ReadArchive(), before);
    EXPECT_FALSE(QFile::exists(game.Path("x.qbl")));
}

// Counted transformation blocks that run past the 512 bytes the model keeps: a save carries them
// whole, wherever the record goes, so that no block is ever written cut.
namespace {

// Level "Blocks" (20 x 10, tileset 0) with three counted blocks of 214, 214 and 114 bytes (542 in
// all), each tile numbered after its place, and a level "Roomy" with a slot large enough for it.
TGameDescription GameWithLongBlocks() {
    TGameDescription g = SmallGame();
    TLevelData& l = g.AddLevel("Blocks", 0, 20, 10).Level;
    auto tiles = [](int n, int base) {
        std::vector<uint16_t> t;
        for (int i = 0; i < n; ++i) t.push_back(uint16_t(base + i));
        return t;
    };
    l.AddTransBlock(1, 1, 10, 10, tiles(100, 1000));
    l.AddTransBlock(2, 2, 10, 10, tiles(100, 2000));
    l.AddTransBlock(3, 3, 5, 10, tiles(50, 3000));
    l.Leftover = QByteArray(64, '\x44');
    g.AddLevel("Roomy", 0, 20, 10).Level.Leftover = QByteArray(2000, '\x55');
    return g;
}

// The record's transformation block data as the archive holds it at `level`'s slot.
QByteArray TransBytesAt(const QByteArray& archive, const TGameLayout& layout, int level, int length) {
    const qint64 p = layout.LevelOffset[level];
    const int w = U16(archive, p + 2), h = U16(archive, p);
    return archive.mid(p + 4 + 3 * w * h + LevelBlockSize, length);
}

}  // namespace

TEST(MapRecords, CountedBlocksPast512BytesTravelWholeWithTheRecord) {
    struct TCase {
        const char* Name;
        int Width, Height;   // the level's size when saved
        int Slot;            // where it is saved
        bool ViaQbl;         // exported and imported at that size first
    };
    const TCase cases[] = {
        {"in place", 20, 10, 2, false},
        {"shrunk, the record moves up", 19, 10, 2, false},
        {"into another slot", 20, 10, 3, false},
        {"a .qbl of another size", 18, 9, 2, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TGameDescription g = GameWithLongBlocks();
        TTempGame game(g);
        TScriptedPrompts prompts;
        auto e = LoadEngine(game, prompts);
        TMap& m = e->Map;
        const QByteArray blocks = g.Levels[2].Level.TransData;
        ASSERT_EQ(blocks.size(), 542);
        const QByteArray before = game.ReadArchive();

        m.LoadFromArchive(2);
        EXPECT_EQ(m.TransBlockDataSize, 512);
        EXPECT_EQ(m.TransBlockTail.size(), 30u);
        EXPECT_EQ(m.TransBlockDataInUse(), 542);
        if (c.ViaQbl) {
            m.Resize(c.Width, c.Height);
            m.ExportFile(game.Path("small.qbl"));
            m.LoadFromArchive(2);
            m.ImportFile(game.Path("small.qbl"));
        } else {
            m.Resize(c.Width, c.Height);
        }
        m.SaveToArchive(c.Slot);

        const QByteArray after = game.ReadArchive();
        const TGameLayout layout = g.Layout();
        EXPECT_EQ(TransBytesAt(after, layout, c.Slot, 542), blocks);
        if (c.Width == 20 && c.Height == 10 && c.Slot == 2) {
            EXPECT_EQ(after, before);
        }
        // Nothing outside the slot changed.
        const qint64 p = layout.LevelOffset[c.Slot], end = layout.LevelEnd[c.Slot];
        EXPECT_EQ(after.left(p), before.left(p));
        EXPECT_EQ(after.mid(end), before.mid(end));
        // And the level reads back with all three blocks, the third one whole.
        m.LoadFromArchive(c.Slot);
        EXPECT_EQ(m.Width, c.Width);
        EXPECT_EQ(m.Block.TransBlockCount, 3);
        EXPECT_EQ(m.TransBlockDataInUse(), 542);
        EXPECT_EQ(m.TransBlockTail.size(), 30u);
        EXPECT_EQ(m.TransBlockTail.back(), uint8_t((3049 >> 8) & 0xFF));
    }
}

TEST(MapRecords, CountedBlocksPast512BytesThatDoNotFitAreRefused) {
    const TGameDescription g = GameWithLongBlocks();
    TTempGame game(g);
    TScriptedPrompts prompts;
    auto e = LoadEngine(game, prompts);
    const QByteArray before = game.ReadArchive();
    e->Map.LoadFromArchive(2);
    e->Map.Resize(20, 12);   // 120 bytes more: the 64 bytes of slack are not enough
    try {
        e->Map.SaveToArchive(2);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& err) {
        EXPECT_TRUE(err.Message.contains("too long for its slot")) << err.what();
        EXPECT_TRUE(err.Message.contains("Nothing was written")) << err.what();
    }
    EXPECT_EQ(game.ReadArchive(), before);
    // Into a slot too small for the blocks (level Two's), likewise.
    e->Map.Resize(20, 10);
    EXPECT_THROW(e->Map.SaveToArchive(1), EInOutError);
    EXPECT_EQ(game.ReadArchive(), before);
}
