// Tile graphics decoding: palette, tile sheet pixels, masked flags, and damaged tile data.
#include "_archive.h"
#include "_errors.h"
#include "_prompts.h"
#include "_settings.h"
#include "_tileset.h"
#include "raw_archive.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A palette whose colour `index` is (1, 0, 0): the key colour itself.
QByteArray PaletteWithKeyColourAt(int index) {
    QByteArray p = raw::Palette();
    p[3 * index] = 1;
    p[3 * index + 1] = 0;
    p[3 * index + 2] = 0;
    return p;
}

// The pool used by most tests: bytes 0..255 (so run k holds colours 4k .. 4k+3 for k < 64),
// then runs 64 + c that hold colour c four times.
QByteArray StandardPool() {
    QByteArray pool;
    for (int i = 0; i < 256; ++i) pool.append(char(i));
    return pool + raw::SolidRunsPool(256);
}
uint16_t SolidRun(int colour) { return uint16_t(64 + colour); }

// Group g of a tile covers pixels x = 4 (g mod 4) + j, y = g div 4: with run g in group g and
// the standard pool, pixel (x, y) gets colour 16 y + x.
std::array<uint16_t, 64> IdentityRuns() {
    std::array<uint16_t, 64> runs;
    for (int g = 0; g < 64; ++g) runs[g] = uint16_t(g);
    return runs;
}

struct Decoded {
    std::unique_ptr<raw::TRawGame> Game;
    TSettings Settings;
    TScriptedPrompts Prompts;
    std::unique_ptr<TArchive> Archive;
    QImage Sheet;
    int32_t Count = -1;
    std::bitset<TileCount> Masked;

    // Entry 0 is the palette, entry 1 the tile graphics (unless the entries say otherwise).
    explicit Decoded(const std::vector<QByteArray>& entries, const QByteArray& tilesets = "T=1.0") {
        Game = std::make_unique<raw::TRawGame>(raw::Archive(entries), "[Tilesets]\n" + tilesets + "\n");
        Settings.EditorFolder = Game->Folder;
        Settings.GameFolder = Game->Folder;
        Archive = std::make_unique<TArchive>(Settings, Prompts);
        Archive->Load();
    }
    void Decode() { Archive->DecodeTileData(0, Sheet, Count, Masked); }
    QRgb Pixel(int tile, int x, int y) const {
        return Sheet.pixel(16 * (tile % 20) + x, 16 * (tile / 20) + y) | 0xff000000u;
    }
};

TEST(TileDecoding, TwentyOneTilesFillTwoRowsAndLeaveTheRestKeyColoured) {
    std::vector<QByteArray> tiles;
    tiles.push_back(raw::PlainTile(IdentityRuns()));
    for (int t = 1; t < 21; ++t) tiles.push_back(raw::PlainTile(SolidRun(100 + t)));
    Decoded d({raw::Palette(), raw::TileEntry(tiles, StandardPool())});
    d.Decode();

    EXPECT_EQ(d.Count, 21);
    ASSERT_EQ(d.Sheet.format(), QImage::Format_RGB32);
    ASSERT_EQ(d.Sheet.size(), QSize(320, 32));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(d.Pixel(0, x, y), raw::PaletteRgb(16 * y + x)) << x << "," << y;
    for (int t = 1; t < 21; ++t) {
        EXPECT_EQ(d.Pixel(t, 0, 0), raw::PaletteRgb(100 + t)) << t;
        EXPECT_EQ(d.Pixel(t, 15, 15), raw::PaletteRgb(100 + t)) << t;
    }
    // Tile 20 starts the second row; the 19 squares after it are the key colour throughout.
    for (int y = 16; y < 32; ++y)
        for (int x = 16; x < 320; ++x) ASSERT_EQ(d.Sheet.pixel(x, y) | 0xff000000u, KeyColor) << x << "," << y;
    EXPECT_TRUE(d.Masked.none());
    for (int i = 0; i < 256; ++i) ASSERT_EQ(d.Archive->Palette[i], raw::PaletteRgb(i)) << i;
}

TEST(TileDecoding, MaskedGroupsDrawOnlyTheirMaskBits) {
    // Mask byte 0xF5: bits 0 and 2 draw; bits 4 to 7 mean nothing.
    std::array<uint8_t, 64> masks;
    masks.fill(0xF5);
    masks[63] = 0x0F;
    std::array<uint16_t, 64> runs;
    runs.fill(SolidRun(7));
    Decoded d({raw::Palette(), raw::TileEntry({raw::PlainTile(SolidRun(3)),
                                               raw::MaskedTile(masks, runs)},
                                              StandardPool())});
    d.Decode();
    EXPECT_FALSE(d.Masked[0]);
    EXPECT_TRUE(d.Masked[1]);
    for (int x = 0; x < 12; ++x) {
        const QRgb expected = (x % 4 == 0 || x % 4 == 2) ? raw::PaletteRgb(7) : KeyColor;
        EXPECT_EQ(d.Pixel(1, x, 0), expected) << x;
        EXPECT_EQ(d.Pixel(1, x, 15), expected) << x;
    }
    EXPECT_EQ(d.Pixel(1, 13, 15), raw::PaletteRgb(7));   // group 63 draws all four
    EXPECT_EQ(d.Pixel(0, 1, 0), raw::PaletteRgb(3));
}

TEST(TileDecoding, PaletteColourEqualToTheKeyColourIsTransparentInAPlainTile) {
    Decoded d({PaletteWithKeyColourAt(9), raw::TileEntry({raw::PlainTile(SolidRun(9))}, StandardPool())});
    d.Decode();
    EXPECT_EQ(d.Pixel(0, 5, 5), KeyColor);
    EXPECT_FALSE(d.Masked[0]);
}

TEST(TileDecoding, DescriptorsAreSteppedInWholeWordsOfTheirLength) {
    // Lengths 129 (stepped as 128), 132 (four bytes of padding) and 128.
    QByteArray odd = raw::PlainTile(SolidRun(3));
    odd[0] = char(129);
    Decoded d({raw::Palette(),
               raw::TileEntry({odd, raw::PlainTile(std::array<uint16_t, 64>{}, 132),
                               raw::PlainTile(SolidRun(5))},
                              StandardPool())});
    d.Decode();
    EXPECT_EQ(d.Pixel(0, 0, 0), raw::PaletteRgb(3));
    EXPECT_EQ(d.Pixel(1, 0, 0), raw::PaletteRgb(0));
    EXPECT_EQ(d.Pixel(2, 15, 15), raw::PaletteRgb(5));
}

TEST(TileDecoding, RunsPastThePoolLeaveTheKeyColour) {
    // A pool of 254 bytes: run 63 has only its first two pixels; run 1000 has none.
    QByteArray pool;
    for (int i = 0; i < 254; ++i) pool.append(char(i));
    std::array<uint16_t, 64> runs = IdentityRuns();
    runs[0] = 1000;
    Decoded d({raw::Palette(), raw::TileEntry({raw::PlainTile(runs)}, pool)});
    d.Decode();
    for (int x = 0; x < 4; ++x) EXPECT_EQ(d.Pixel(0, x, 0), KeyColor) << x;
    EXPECT_EQ(d.Pixel(0, 4, 0), raw::PaletteRgb(4));
    EXPECT_EQ(d.Pixel(0, 12, 15), raw::PaletteRgb(252));
    EXPECT_EQ(d.Pixel(0, 13, 15), raw::PaletteRgb(253));
    EXPECT_EQ(d.Pixel(0, 14, 15), KeyColor);
    EXPECT_EQ(d.Pixel(0, 15, 15), KeyColor);
}

TEST(TileDecoding, NoTilesGivesAnEmptySheet) {
    Decoded d({raw::Palette(), raw::TileEntry({}, QByteArray())});
    d.Sheet = QImage(8, 8, QImage::Format_RGB32);
    d.Masked.set(3);
    d.Decode();
    EXPECT_EQ(d.Count, 0);
    EXPECT_EQ(d.Sheet.height(), 0);
    EXPECT_TRUE(d.Masked.none());
}

TEST(TileDecoding, DecodeTilesFillsTheTilesetFields) {
    struct NoMask : TMaskBuilder {
        void BuildMask(const QImage&, QImage&, const QString&) override {}
    } noMask;
    Decoded d({raw::Palette(), raw::TileEntry({raw::MaskedTile(0x0F, SolidRun(2))}, StandardPool())});
    TTileset tileset(*d.Archive, d.Settings, noMask);
    tileset.Initialize();
    d.Archive->DecodeTiles(tileset.TileSheet, tileset, 0);
    EXPECT_EQ(tileset.DecodedTileCount, 1);
    EXPECT_TRUE(tileset.IsMasked(0));
    EXPECT_FALSE(tileset.IsMasked(1));
    EXPECT_EQ(tileset.TileSheet.size(), QSize(320, 16));
    EXPECT_EQ(tileset.TileSheet.pixel(3, 3) | 0xff000000u, raw::PaletteRgb(2));
}

TEST(TileDecoding, LimitsAreAcceptedUpToTheirEdge) {
    // 500 tiles, and an entry of exactly 131,072 bytes.
    std::vector<QByteArray> tiles(500, raw::PlainTile(SolidRun(1)));
    Decoded many({raw::Palette(), raw::TileEntry(tiles, StandardPool())});
    many.Decode();
    EXPECT_EQ(many.Count, 500);
    EXPECT_EQ(many.Sheet.height(), 16 * 25);

    QByteArray entry = raw::TileEntry({raw::PlainTile(SolidRun(1))}, StandardPool());
    entry += QByteArray(MaxTileEntrySize - entry.size(), '\0');
    Decoded big({raw::Palette(), entry});
    big.Decode();
    EXPECT_EQ(big.Count, 1);
}

TEST(TileDecoding, DamagedDataIsAClearErrorThatChangesNothing) {
    struct Case {
        const char* Name;
        std::vector<QByteArray> Entries;
        QByteArray Tilesets = "T=1.0";
    };
    QByteArray tooBig = raw::TileEntry({raw::PlainTile(SolidRun(1))}, StandardPool());
    tooBig += QByteArray(MaxTileEntrySize + 1 - tooBig.size(), '\0');
    QByteArray tooMany;
    raw::U16(tooMany, 501);
    tooMany += QByteArray(4000, '\0');
    const QByteArray oneOfTwo = raw::TileEntry({raw::PlainTile(SolidRun(1))}, QByteArray(), 2);
    const QByteArray cutMasked = raw::TileEntry({raw::MaskedTile(0x0F, 1)}, QByteArray()).left(150);
    const QByteArray cutPlain = raw::TileEntry({raw::PlainTile(SolidRun(1))}, QByteArray()).left(100);
    QByteArray longLength = raw::TileEntry({raw::PlainTile(SolidRun(1))}, StandardPool());
    longLength[2] = char(0xFF);   // length 65535 in an entry of some 1,400 bytes
    longLength[3] = char(0xFF);
    const QByteArray goodTiles = raw::TileEntry({raw::PlainTile(SolidRun(1))}, StandardPool());

    const Case cases[] = {
        {"entry larger than 131072 bytes", {raw::Palette(), tooBig}},
        {"more than 500 tiles", {raw::Palette(), tooMany}},
        {"fewer descriptors than tiles", {raw::Palette(), oneOfTwo}},
        {"masked descriptor cut short", {raw::Palette(), cutMasked}},
        {"plain descriptor cut short", {raw::Palette(), cutPlain}},
        {"length past the entry", {raw::Palette(), longLength}},
        {"entry of one byte", {raw::Palette(), QByteArray(1, '\0')}},
        {"palette at the end of the file", {goodTiles, raw::Palette().left(10)}, "T=0.1"},
        {"tile entry that does not exist", {raw::Palette(), goodTiles}, "T=7.0"},
    };
    for (const Case& c : cases) {
        Decoded d(c.Entries, c.Tilesets);
        QImage before(40, 20, QImage::Format_RGB32);
        before.fill(qRgb(9, 9, 9));
        d.Sheet = before;
        d.Count = 77;
        d.Masked.set(5);
        d.Archive->Palette.fill(0xff123456);
        try {
            d.Decode();
            ADD_FAILURE() << c.Name << ": accepted";
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message.contains(d.Archive->FileName)) << c.Name << ": " << e.what();
        }
        EXPECT_EQ(d.Sheet, before) << c.Name;
        EXPECT_EQ(d.Count, 77) << c.Name;
        EXPECT_TRUE(d.Masked[5]) << c.Name;
        EXPECT_EQ(d.Archive->Palette[200], 0xff123456u) << c.Name;
        EXPECT_FALSE(d.Archive->HeldOpen) << c.Name;
    }
}

// A palette slot shorter than 768 bytes is read on into the bytes that follow it; only the end of
// the file stops the read.
TEST(TileDecoding, AShortPaletteSlotReadsOnIntoTheNextEntry) {
    const QByteArray tiles = raw::TileEntry({raw::PlainTile(SolidRun(1))}, StandardPool());
    const QByteArray palette = raw::Palette();
    // Entry 0 holds the first 700 bytes of the palette, entry 1 the other 68 and then the tiles.
    Decoded d({palette.left(700), palette.mid(700) + tiles}, "T=1.0");
    d.Archive->ReadPalette(0);
    for (int i : {0, 233, 255}) EXPECT_EQ(d.Archive->Palette[i], raw::PaletteRgb(i)) << i;

    // A palette slot at the end of the file that is too short is an error naming the file.
    Decoded end({tiles, palette.left(300)}, "T=0.1");
    try {
        end.Archive->ReadPalette(1);
        ADD_FAILURE() << "accepted";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message.contains(end.Archive->FileName)) << e.what();
        EXPECT_TRUE(e.Message.contains("768")) << e.what();
    }
}

TEST(TileDecoding, ReadPaletteKeepsComponentsUnscaled) {
    Decoded d({PaletteWithKeyColourAt(255), raw::TileEntry({}, QByteArray())});
    d.Archive->ReadPalette(0);
    EXPECT_EQ(d.Archive->Palette[0], raw::PaletteRgb(0));
    EXPECT_EQ(d.Archive->Palette[128], qRgb(128, 127, uint8_t(128 * 3 + 7)));
    EXPECT_EQ(d.Archive->Palette[255], KeyColor);
}

}  // namespace
