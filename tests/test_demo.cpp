// The builder's bytes against the file formats, and the demo game made with it.
#include "_builder.h"
#include "fixture_game.h"
#include <QtEndian>
#include <gtest/gtest.h>
#include <cstring>

namespace {

uint16_t U16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(b.constData()) + at);
}
uint32_t U32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(b.constData()) + at);
}

// An independent reading of a tile graphics entry: palette index per pixel, -1 where nothing is
// drawn; and the masked flag of each tile.
struct TDecodedTiles {
    std::vector<std::array<int, 256>> Pixels;   // [tile][y * 16 + x]
    std::vector<bool> Masked;
    qsizetype PoolSize = 0;
    uint16_t Word = 0;
};

TDecodedTiles DecodeTileEntry(const QByteArray& e) {
    TDecodedTiles d;
    int n = U16(e, 0);
    qsizetype p = 2;
    std::vector<qsizetype> starts;
    for (int i = 0; i < n; ++i) {
        starts.push_back(p);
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
            int mask = masked ? uchar(e[s + 2 + 3 * g]) : 15;
            int run = masked ? U16(e, s + 3 + 3 * g) : U16(e, s + 2 + 2 * g);
            for (int j = 0; j < 4; ++j)
                if (mask & (1 << j)) px[(g / 4) * 16 + 4 * (g % 4) + j] = uchar(e[pool + 4 * run + j]);
        }
        d.Pixels.push_back(px);
        d.Masked.push_back(masked);
    }
    return d;
}

}  // namespace

TEST(Builder, ArchiveTableLocatesEveryEntry) {
    QByteArray a = BuildArchive({{"abc", 7}, {"", 0}, {"defgh", 65535}});
    ASSERT_EQ(a.size(), 2 + 3 * 6 + 8);
    EXPECT_EQ(U16(a, 0), 3);
    EXPECT_EQ(U16(a, 2), 7);
    EXPECT_EQ(U32(a, 4), 20u);
    EXPECT_EQ(U32(a, 10), 23u);   // the empty entry's slot has size 0
    EXPECT_EQ(U16(a, 14), 65535);
    EXPECT_EQ(U32(a, 16), 23u);
    EXPECT_EQ(a.mid(20), QByteArray("abcdefgh"));
}

TEST(Builder, TileGraphicsDecodeToTheDrawnPixels) {
    TTileImage plain;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) plain.Set(x, y, uint8_t(x + 16 * y));
    TTileImage masked = TTileImage::MaskedSolid(9);
    masked.Erase(1, 0);
    masked.Erase(3, 0);   // group 0 gets mask byte 5
    masked.Erase(15, 15);
    TTileImage same = TTileImage::Solid(9);

    QByteArray e = BuildTileGraphics({plain, masked, same}, 0xBEEF);
    TDecodedTiles d = DecodeTileEntry(e);
    ASSERT_EQ(d.Pixels.size(), 3u);
    EXPECT_EQ(d.Word, 0xBEEF);
    EXPECT_EQ(std::vector<bool>(d.Masked), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(U16(e, 2), 128);
    EXPECT_EQ(U16(e, 2 + 130), 192);
    EXPECT_EQ(uchar(e[2 + 130 + 2]), 5);   // first group of the masked tile: pixels 0 and 2
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(d.Pixels[0][i], i);
        EXPECT_EQ(d.Pixels[2][i], 9);
    }
    EXPECT_EQ(d.Pixels[1][0], 9);
    EXPECT_EQ(d.Pixels[1][1], -1);
    EXPECT_EQ(d.Pixels[1][2], 9);
    EXPECT_EQ(d.Pixels[1][3], -1);
    EXPECT_EQ(d.Pixels[1][255], -1);
    // Runs are shared: 64 distinct runs of the gradient, {9,9,9,9}, {9,0,9,0} and {9,9,9,0}.
    EXPECT_EQ(d.PoolSize, 4 * (64 + 3));
}

TEST(Builder, LevelRecordHasTheRecordLayout) {
    TLevelData l(3, 2);
    l.SetBackground(2, 0, 0x1234);
    l.SetForeground(0, 1, 300);   // only the low byte is stored
    l.Block->FinishX = 77;
    l.AddTransBlock(1, 1, 2, 1, {5, 6});
    QByteArray r = BuildLevelRecord(l);
    ASSERT_EQ(r.size(), 4 + 3 * 6 + LevelBlockSize + 18);
    EXPECT_EQ(U16(r, 0), 2);   // height first
    EXPECT_EQ(U16(r, 2), 3);
    EXPECT_EQ(U16(r, 4 + 2 * 2), 0x1234);             // row 0, column 2
    EXPECT_EQ(uchar(r[4 + 12 + 3]), 44);               // row 1, column 0 of the foreground
    const qsizetype block = 4 + 18;
    EXPECT_EQ(U16(r, block + offsetof(TLevelBlock, FinishX)), 77);
    EXPECT_EQ(U16(r, block + offsetof(TLevelBlock, TransBlockCount)), 1);
    EXPECT_EQ(U16(r, block + offsetof(TLevelBlock, Objects)), 65535);   // free slots
    EXPECT_EQ(U16(r, block + LevelBlockSize + 8), 4);   // DataSize of the block
    EXPECT_EQ(U16(r, block + LevelBlockSize + 16), 6);

    QByteArray q = BuildStandaloneLevel(l, 3);
    EXPECT_EQ(q.size(), 13346 + 3 * 6);
    EXPECT_EQ(q.left(4), QByteArray("QBL\x03"));
    EXPECT_EQ(q.mid(4), r.left(r.size() - 18));
}

TEST(Builder, GameLayoutMatchesTheArchiveAndTheReleaseFile) {
    TGameDescription g = SmallGame();
    g.FirstLevelEntry = 6;
    g.Levels[1].Level.Leftover = QByteArray(40, 'x');
    g.TrailingEntries.push_back({"END", 1});
    QByteArray a = g.BuildArchive();
    TGameLayout lay = g.Layout();
    ASSERT_EQ(U16(a, 0), 6 + 2 + 1);
    for (int i = 0; i < 2; ++i) {
        qsizetype start = U32(a, 2 + 6 * (6 + i) + 2);
        EXPECT_EQ(start, lay.LevelOffset[i]);
        EXPECT_EQ(U32(a, 2 + 6 * (7 + i) + 2), lay.LevelEnd[i]);
        EXPECT_EQ(a.mid(start, lay.LevelEnd[i] - start),
                  BuildLevelRecord(g.Levels[i].Level) + g.Levels[i].Level.Leftover);
    }
    EXPECT_TRUE(a.endsWith("END"));
    EXPECT_EQ(g.ReleaseIni(), QString("[Basic]\r\nFirst_Level_File_Index=6\r\n\r\n[Tilesets]\r\n"
                                      "Rock=0.1\r\nIce=2.3\r\n\r\n[Levels]\r\nOne=1\r\nTwo=2\r\n"));
    EXPECT_EQ(g.VersionsIni(), QString("[Versions]\r\nTest=%1\r\n").arg(a.size()));

    TTempGame game(g);
    EXPECT_EQ(game.ReadArchive(), a);
    EXPECT_EQ(game.ReadFile("config/Test.ini"), g.ReleaseIni().toUtf8());
}
