// The current tileset: selection, the definition file with its presets, custom images, and
// failures that must leave the tileset as it was.
#include "_archive.h"
#include "_engine.h"
#include "_errors.h"
#include "_prompts.h"
#include "_settings.h"
#include "_tileset.h"
#include "raw_archive.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Builds the mask as the renderer does (white where the sheet has the key colour), records the
// paths it was asked for, and can be told to fail.
struct FakeMaskBuilder : TMaskBuilder {
    // Every path the tileset asks for, in call order. It is recorded before any failure, so tests
    // can count how many selections reached mask building.
    QStringList Paths;
    bool Fail = false;            // fails before there is a mask
    bool FailToCache = false;     // builds the mask, then cannot write its cache file
    // Fail throws before the mask is touched, so the caller's mask is left as it was. FailToCache
    // throws only after the mask is fully filled, which imitates a mask that was built but whose
    // cache file could not be written.
    void BuildMask(const QImage& sheet, QImage& mask, const QString& path) override {
        Paths << path;
        if (Fail) throw EInOutError(path + ": the mask file cannot be read");
        // Two-colour image where index 0 is black and index 1 is white. fill(0) makes every pixel
        // black before the key pixels are marked.
        mask = QImage(sheet.width(), sheet.height(), QImage::Format_Mono);
        mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        mask.fill(0);
        // OR-ing 0xff000000 forces full alpha, so a sheet pixel matches KeyColor whatever alpha it
        // was stored with. For example, pixel (18, 0) of Rock's masked tile becomes index 1.
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x)
                if ((sheet.pixel(x, y) | 0xff000000u) == KeyColor) mask.setPixel(x, y, 1);
        if (FailToCache) throw EInOutError(path + ": cannot create the mask file");
    }
};

// Logs each notification as a string, in order, so tests can compare the exact sequence, such as
// {"status:Rock", "changed"}.
struct FakeListener : TTilesetListener {
    QStringList Calls;
    void SetTilesetStatus(const QString& text) override { Calls << "status:" + text; }
    void AfterTilesetChange() override { Calls << "changed"; }
};

// Rock: a plain tile of colour 3 and a masked tile of colour 5 (left half drawn); Ice: one plain
// tile of colour 7; Bad: two tiles announced, one stored.
QByteArray FixtureArchive() {
    // The one pool is passed to all three tile entries.
    QByteArray pool = raw::SolidRunsPool(16);
    // Entries follow the palette in tileset order: Rock, Ice, then Bad. The trailing 2 on Bad's
    // entry is the announced tile count, which is more than the one tile it stores.
    return raw::Archive({raw::Palette(),
                         raw::TileEntry({raw::PlainTile(3), raw::MaskedTile(0x03, 5)}, pool),
                         raw::TileEntry({raw::PlainTile(7)}, pool),
                         raw::TileEntry({raw::PlainTile(7)}, pool, 2)});
}

TPattern Pattern(int w, int h, uint16_t first) {
    // Value-initialisation zeroes the width, the height and every unused tile slot.
    TPattern p{};
    p.Width = uint16_t(w);
    p.Height = uint16_t(h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) p.Tiles[x][y] = uint16_t(first + 8 * x + y);
    return p;
}

// Members are destroyed in reverse declaration order, so Tileset goes before the Archive, Masks
// and Listener it was given.
struct TilesetTest : ::testing::Test {
    std::unique_ptr<raw::TRawGame> Game;
    TSettings Settings;
    TScriptedPrompts Prompts;
    std::unique_ptr<TArchive> Archive;
    FakeMaskBuilder Masks;
    FakeListener Listener;
    std::unique_ptr<TTileset> Tileset;

    // The default game holds Rock and Ice only. Tests that need Bad call Start again, which
    // replaces Game, Archive and Tileset but keeps Masks, Listener and Prompts.
    void SetUp() override { Start("Rock=1.0\nIce=2.0\n"); }
    // Each object is built from the one before it. Settings point both folders at the game's
    // folder, the archive is loaded, and the new tileset gets its listener before Initialize runs.
    void Start(const QByteArray& tilesets) {
        Game = std::make_unique<raw::TRawGame>(FixtureArchive(), "[Tilesets]\n" + tilesets);
        Settings.EditorFolder = Game->Folder;
        Settings.GameFolder = Game->Folder;
        Archive = std::make_unique<TArchive>(Settings, Prompts);
        Archive->Load();
        Tileset = std::make_unique<TTileset>(*Archive, Settings, Masks);
        Tileset->SetListener(&Listener);
        Tileset->Initialize();
    }
    // For example, "Rock" gives <game folder>tilesets/Rock.ini, the path DefinitionFile must hold
    // after Rock is selected.
    QString Definition(const QString& name) const { return Game->Folder + "tilesets/" + name + ".ini"; }
    void WriteDefinition(const QString& name, const QByteArray& text) {
        raw::WriteFile(Definition(name), text);
    }
    QByteArray ReadDefinition(const QString& name) const { return raw::ReadFile(Definition(name)); }
    // Alpha is forced opaque so sheet pixels compare equal to palette colours and KeyColor.
    QRgb Pixel(int x, int y) const { return Tileset->TileSheet.pixel(x, y) | 0xff000000u; }
};

// Before any selection Current is -1 and the sheet is 320×200. Selecting Rock decodes its two
// tiles into a 320×16 strip: tile 0 covers x 0–15 and tile 1 starts at x 16. At pixel 16 the
// masked tile is drawn, so the mask is black there. At pixel 18 the sheet holds the key colour, so
// the mask is white there.
TEST_F(TilesetTest, SelectDecodesBuildsTheMaskAndTellsTheWindow) {
    EXPECT_EQ(Tileset->Current, -1);
    EXPECT_EQ(Tileset->TileSheet.size(), QSize(320, 200));

    Tileset->Select(0);
    EXPECT_EQ(Tileset->Current, 0);
    // The status text comes before the change notice.
    EXPECT_EQ(Listener.Calls, QStringList({"status:Rock", "changed"}));
    EXPECT_EQ(Masks.Paths, QStringList({Game->Folder + "tilesets/Rock_mask.bmp"}));
    EXPECT_EQ(Tileset->DefinitionFile, Definition("Rock"));
    EXPECT_EQ(Tileset->DecodedTileCount, 2);
    EXPECT_FALSE(Tileset->IsMasked(0));
    EXPECT_TRUE(Tileset->IsMasked(1));
    ASSERT_EQ(Tileset->TileSheet.size(), QSize(320, 16));
    EXPECT_EQ(Pixel(0, 0), raw::PaletteRgb(3));
    EXPECT_EQ(Pixel(16, 0), raw::PaletteRgb(5));
    EXPECT_EQ(Pixel(18, 0), KeyColor);
    EXPECT_EQ(Tileset->MaskSheet.size(), QSize(320, 16));
    EXPECT_EQ(Tileset->MaskSheet.pixelIndex(18, 0), 1);
    EXPECT_EQ(Tileset->MaskSheet.pixelIndex(16, 0), 0);

    // The same tileset again, or one that does not exist: nothing happens.
    Listener.Calls.clear();
    // Index 0 is already current, -1 is the unselected value, and 2 and 99 are past the two
    // tilesets. None of them reaches the listener or the mask builder.
    for (int index : {0, -1, 2, 99}) Tileset->Select(index);
    EXPECT_TRUE(Listener.Calls.isEmpty());
    EXPECT_EQ(Masks.Paths.size(), 1);
    EXPECT_EQ(Tileset->Current, 0);
}

// From -1, SelectNext goes to 0. After the last tileset (index 1) it wraps back to 0.
TEST_F(TilesetTest, SelectNextWrapsAndStartsFromACustomImage) {
    Tileset->SelectNext();
    EXPECT_EQ(Tileset->Current, 0);
    Tileset->SelectNext();
    EXPECT_EQ(Tileset->Current, 1);
    EXPECT_EQ(Pixel(0, 0), raw::PaletteRgb(7));
    Tileset->SelectNext();
    EXPECT_EQ(Tileset->Current, 0);

    const QString image = Game->Folder + "custom.bmp";
    QImage(32, 16, QImage::Format_RGB32).save(image);
    // A custom image drops the selection to -1, so the next SelectNext starts from index 0 again
    // and reloads it fully.
    Tileset->LoadCustomImage(image);
    EXPECT_EQ(Tileset->Current, -1);
    Listener.Calls.clear();
    Tileset->SelectNext();   // reloads tileset 0 although it was shown before the image
    EXPECT_EQ(Tileset->Current, 0);
    EXPECT_EQ(Listener.Calls, QStringList({"status:Rock", "changed"}));
    EXPECT_EQ(Tileset->CustomImageFile, "");
    EXPECT_EQ(Tileset->TileSheet.size(), QSize(320, 16));
}

// Preset arrays are indexed as [kind][group][i]. Patterns use kind 0 and blocks use kind 1;
// Background is group 0 and Foreground is group 1. So Patterns_Background maps to [0][0] and
// Blocks_Foreground maps to [1][1].
TEST_F(TilesetTest, DefinitionFileIsReadAndPresetsAreWrittenBackInTheirForm) {
    QByteArray blocks = "[Blocks_Foreground]\n";
    for (int k = 1; k <= 45; ++k) blocks += "k" + QByteArray::number(k) + "=1.1." + QByteArray::number(k) + "\n";
    // Background 300 is expected back as 44, that is 300 − 256. The empty Foreground leaves all 64
    // slots zero. Window_Edge lists ten values, and the first nine are checked.
    const QByteArray head = "[Tiles]\nBackground=1.2.300\nForeground=\nWindow_Edge=9.8.7.6.5.4.3.2.1.0\n\n";
    // Each pattern is width.height followed by its tiles in row order. "a" is 3 wide and 2 high.
    // "b" is 9×1 with a single tile value, and "c" is a lone number; both come back empty. "e" has
    // one value more than its 2×1 size needs, and the extra value is dropped.
    WriteDefinition("Rock", head + "[Patterns_Background]\na=3.2.1.2.3.4.5.6\nb=9.1.5\nc=7\n"
                                   "d=2.2.10.11.12.13\ne=2.1.4.5.6\n\n[Mine]\nkeep=1\n\n" + blocks);
    Tileset->Select(0);

    const uint8_t background[4] = {1, 2, 44, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Tileset->PredefinedTiles[0][i], background[i]) << i;
    EXPECT_EQ(Tileset->PredefinedTiles[0][63], 0);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(Tileset->PredefinedTiles[1][i], 0) << i;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Tileset->WindowEdgeTiles[i], 9 - i) << i;

    ASSERT_EQ(Tileset->PresetCounts[0][0], 5);
    const TPattern& p = Tileset->Presets[0][0][0];
    EXPECT_EQ(p.Width, 3);
    EXPECT_EQ(p.Height, 2);
    const uint16_t rows[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(p.Tiles[x][y], rows[y][x]) << x << "," << y;
    for (int i : {1, 2}) EXPECT_EQ(Tileset->Presets[0][0][i].Width, 0) << i;   // 9.1.5 and 7: empty
    EXPECT_EQ(Tileset->Presets[0][0][4].Tiles[1][0], 5);   // surplus values are ignored
    EXPECT_EQ(Tileset->Presets[0][0][4].Tiles[2][0], 0);
    // Only 40 of the 45 block lines are kept, which is the same limit AddPreset stops at.
    EXPECT_EQ(Tileset->PresetCounts[1][1], 40);
    EXPECT_EQ(Tileset->Presets[1][1][39].Tiles[0][0], 40);
    EXPECT_EQ(Tileset->PresetCounts[0][1] + Tileset->PresetCounts[1][0], 0);

    Tileset->PresetsModified = true;
    Tileset->SavePresets();
    EXPECT_FALSE(Tileset->PresetsModified);
    QByteArray expectedBlocks = "[Blocks_Foreground]\n";
    for (int k = 1; k <= 40; ++k)
        expectedBlocks += QByteArray::number(k) + "=1.1." + QByteArray::number(k) + "\n";
    // The [Tiles] text and the unknown [Mine] section are written back as they were. Preset
    // sections come after them, renumbered 1..n, with empty patterns written as "0.0" and the
    // extra tile value gone. Groups with no presets get no section.
    EXPECT_EQ(ReadDefinition("Rock"),
              head + "[Mine]\nkeep=1\n\n[Patterns_Background]\n1=3.2.1.2.3.4.5.6\n2=0.0\n3=0.0\n"
                     "4=2.2.10.11.12.13\n5=2.1.4.5\n\n" + expectedBlocks);
}

// AddPreset returns the new slot index, or -1. Kind 2 is outside the two kinds, patterns (0) and
// blocks (1).
TEST_F(TilesetTest, AddAndDeletePresetsRenumberTheKeys) {
    Tileset->Select(0);
    EXPECT_EQ(Tileset->AddPreset(Pattern(1, 1, 100), 1, 0), 0);
    EXPECT_EQ(Tileset->AddPreset(Pattern(2, 1, 200), 1, 0), 1);
    EXPECT_EQ(Tileset->AddPreset(Pattern(1, 2, 300), 1, 0), 2);
    EXPECT_EQ(Tileset->AddPreset(Pattern(1, 1, 1), 2, 0), -1);   // no such kind
    Tileset->SavePresets();
    EXPECT_EQ(ReadDefinition("Rock"), "[Blocks_Background]\n1=1.1.100\n2=2.1.200.208\n3=1.2.300.301\n");

    // SavePresets has just cleared PresetsModified. An index at or past the count, or a negative
    // one, deletes nothing and leaves the flag false.
    Tileset->DeletePreset(1, 0, 3);   // at or past the count: nothing
    Tileset->DeletePreset(1, 0, -1);
    EXPECT_FALSE(Tileset->PresetsModified);
    // Deleting slot 0 shifts the later presets down one and empties the slot that is freed at the
    // end.
    Tileset->DeletePreset(1, 0, 0);
    EXPECT_TRUE(Tileset->PresetsModified);
    EXPECT_EQ(Tileset->PresetCounts[1][0], 2);
    EXPECT_EQ(Tileset->Presets[1][0][0].Tiles[0][0], 200);
    EXPECT_EQ(Tileset->Presets[1][0][1].Tiles[0][0], 300);
    EXPECT_EQ(Tileset->Presets[1][0][2].Width, 0);
    Tileset->SavePresets();
    EXPECT_EQ(ReadDefinition("Rock"), "[Blocks_Background]\n1=2.1.200.208\n2=1.2.300.301\n");

    // Filling slots 2 up to PresetCapacity − 1 reaches a count of 40, after which AddPreset
    // refuses with -1.
    for (int i = 2; i < PresetCapacity; ++i) EXPECT_EQ(Tileset->AddPreset(Pattern(1, 1, 5), 1, 0), i);
    EXPECT_EQ(Tileset->AddPreset(Pattern(1, 1, 5), 1, 0), -1);
    EXPECT_EQ(Tileset->PresetCounts[1][0], 40);
}

// Ice has no definition file. DefinitionFile is set anyway, and adding a preset does not create
// the file. Leaving the tileset writes it, and then Rock's empty presets are loaded in place of
// Ice's.
TEST_F(TilesetTest, MissingDefinitionFileIsCreatedByTheFirstPreset) {
    Tileset->Select(1);
    EXPECT_EQ(Tileset->DefinitionFile, Definition("Ice"));
    EXPECT_FALSE(QFile::exists(Definition("Ice")));
    Tileset->AddPreset(Pattern(1, 1, 7), 0, 1);
    Tileset->Select(0);   // leaving the tileset writes its presets
    EXPECT_EQ(ReadDefinition("Ice"), "[Patterns_Foreground]\n1=1.1.7\n");
    EXPECT_EQ(Tileset->PresetCounts[0][1], 0);   // Rock has none
}

// Keys map to slots 0–39; the digit row '1'..'0' gives 0–9. Lowercase 'y', '+', NUL and a code
// above the char range give -1.
TEST(PresetKeys, KeysFollowTheKeyboardRows) {
    const std::pair<char, int> cases[] = {{'?', 39}, {'1', 0}, {'0', 9}, {'Y', 15}, {'+', -1},
                                          {':', 29}, {'Z', 30}, {'<', 37}, {'y', -1}, {'\0', -1}};
    for (auto [key, index] : cases) EXPECT_EQ(TTileset::PresetIndexForKey(key), index) << key;
    EXPECT_EQ(TTileset::PresetIndexForKey(0x131), -1);
}

// Each bad definition makes Select(1) throw EConvertError naming Ice's file. This happens before
// any notice is sent and before Rock's sheet, definition path or presets are replaced. The three
// cases are a letter in [Tiles], letters as block tiles, and an empty field between two dots.
TEST_F(TilesetTest, BadNumbersInTheDefinitionLeaveTheTilesetAsItWas) {
    Tileset->Select(0);
    Tileset->AddPreset(Pattern(1, 1, 9), 0, 0);
    Tileset->SavePresets();
    const QImage sheet = Tileset->TileSheet;
    for (const QByteArray& bad : {QByteArray("[Tiles]\nBackground=1.x\n"),
                                  QByteArray("[Blocks_Background]\n1=2.2.a.b.c.d\n"),
                                  QByteArray("[Tiles]\nWindow_Edge=1..2\n")}) {
        WriteDefinition("Ice", bad);
        Listener.Calls.clear();
        try {
            Tileset->Select(1);
            // Reached only if Select did not throw.
            ADD_FAILURE() << bad.constData();
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.Message.contains(Definition("Ice"))) << e.what();
        }
        EXPECT_EQ(Tileset->Current, 0);
        EXPECT_TRUE(Listener.Calls.isEmpty());
        EXPECT_EQ(Tileset->TileSheet, sheet);
        EXPECT_EQ(Tileset->DefinitionFile, Definition("Rock"));
        EXPECT_EQ(Tileset->PresetCounts[0][0], 1);
        EXPECT_EQ(Tileset->Presets[0][0][0].Tiles[0][0], 9);
    }
}

// Bad announces more tiles than it stores, so selecting it throws EInOutError. Ice with a failing
// mask builder throws as well. The palette marker shows that neither failed selection wrote the
// archive's palette, while the successful Select(1) at the end does.
TEST_F(TilesetTest, DamagedTilesOrAFailingMaskLeaveTheTilesetAsItWas) {
    Start("Rock=1.0\nIce=2.0\nBad=3.0\n");
    Tileset->Select(0);
    const QImage sheet = Tileset->TileSheet;
    const QRgb colour3 = Archive->Palette[3];
    Archive->Palette[3] = 0xff00ff00;   // a marker: the palette must not change either

    EXPECT_THROW(Tileset->Select(2), EInOutError);
    Masks.Fail = true;
    EXPECT_THROW(Tileset->Select(1), EInOutError);

    EXPECT_EQ(Tileset->Current, 0);
    EXPECT_EQ(Tileset->TileSheet, sheet);
    EXPECT_EQ(Tileset->DecodedTileCount, 2);
    EXPECT_TRUE(Tileset->IsMasked(1));
    EXPECT_EQ(Archive->Palette[3], 0xff00ff00u);
    // Only the first Select(0) reached the listener.
    EXPECT_EQ(Listener.Calls, QStringList({"status:Rock", "changed"}));
    Masks.Fail = false;
    Tileset->Select(1);
    EXPECT_EQ(Archive->Palette[3], colour3);
}

// The mask cache is only a cache: one that cannot be written (no home folder, a read-only cache
// folder) does not stop the selection, nor the load, import or save that asked for it.
TEST_F(TilesetTest, MaskCacheThatCannotBeWrittenDoesNotStopTheSelection) {
    // The mask is complete before the builder throws, and that error must not escape Select. The
    // status and change notices still follow.
    Masks.FailToCache = true;
    EXPECT_NO_THROW(Tileset->Select(1));
    EXPECT_EQ(Tileset->Current, 1);
    EXPECT_EQ(Listener.Calls, QStringList({"status:Ice", "changed"}));
    EXPECT_EQ(Tileset->MaskSheet.size(), QSize(320, 16));
    EXPECT_EQ(Pixel(0, 0), raw::PaletteRgb(7));
}

// Each name is refused with an EInOutError mentioning "tileset name" before the mask builder is
// asked for anything.
TEST_F(TilesetTest, NamesThatLeaveTheTilesetsFolderAreRefused) {
    for (const QString& name : {QString("../evil"), QString("a/b"), QString("a\\b"), QString(""),
                                QString("..")}) {
        Archive->Tilesets[0].Name = name;
        // Resetting Current keeps Select(0) from being ignored as a reselection of the current
        // tileset.
        Tileset->Current = -1;
        try {
            Tileset->Select(0);
            ADD_FAILURE() << name.toStdString();
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message.contains("tileset name")) << e.what();
        }
        EXPECT_EQ(Tileset->Current, -1);
        EXPECT_TRUE(Masks.Paths.isEmpty());
    }
    // A name containing a dot, but not "..", passes.
    Archive->Tilesets[0].Name = "Rock.v2";   // a full stop alone is fine
    Tileset->Select(0);
    EXPECT_EQ(Tileset->DefinitionFile, Definition("Rock.v2"));
}

// A custom image replaces only the sheet, which takes the image's own size; the mask, decoded
// count and masked flags stay Rock's. The indexed one-colour picture checks that the image's
// colour table is turned into real colours.
TEST_F(TilesetTest, CustomImageReplacesOnlyTheSheet) {
    Tileset->Select(0);
    Tileset->AddPreset(Pattern(1, 1, 11), 0, 0);   // not written yet
    const QImage mask = Tileset->MaskSheet;
    QImage picture(40, 24, QImage::Format_Indexed8);
    picture.setColorTable({qRgb(10, 20, 30)});
    picture.fill(0);
    const QString path = Game->Folder + "picture.bmp";
    ASSERT_TRUE(picture.save(path));
    Listener.Calls.clear();

    Tileset->LoadCustomImage(path);
    EXPECT_EQ(Listener.Calls, QStringList({"status:Custom image", "changed"}));
    EXPECT_EQ(Tileset->Current, -1);
    EXPECT_EQ(Tileset->CustomImageFile, path);
    EXPECT_EQ(Tileset->TileSheet.size(), QSize(40, 24));
    EXPECT_EQ(Pixel(39, 23), qRgb(10, 20, 30));
    EXPECT_EQ(Tileset->MaskSheet, mask);
    EXPECT_EQ(Tileset->DecodedTileCount, 2);
    EXPECT_TRUE(Tileset->IsMasked(1));
    // The presets made for Rock before the image were written, not lost.
    EXPECT_EQ(ReadDefinition("Rock"), "[Patterns_Background]\n1=1.1.11\n");

    // Presets changed while the image is shown are not written.
    Tileset->AddPreset(Pattern(1, 1, 12), 0, 0);
    // While the image is shown, SavePresets writes nothing and PresetsModified stays true.
    // Reselecting Rock then reloads its file, which still has one preset.
    Tileset->SavePresets();
    EXPECT_TRUE(Tileset->PresetsModified);
    EXPECT_EQ(ReadDefinition("Rock"), "[Patterns_Background]\n1=1.1.11\n");
    Tileset->Select(0);
    EXPECT_EQ(Tileset->PresetCounts[0][0], 1);

    // An unreadable file changes nothing.
    raw::WriteFile(Game->Folder + "not_an_image.bmp", "hello");
    const QImage sheet = Tileset->TileSheet;
    Listener.Calls.clear();
    // Neither a file that is not an image nor a missing file changes the selection, the sheet or
    // the listener log.
    EXPECT_THROW(Tileset->LoadCustomImage(Game->Folder + "not_an_image.bmp"), EInOutError);
    EXPECT_THROW(Tileset->LoadCustomImage(Game->Folder + "missing.bmp"), EInOutError);
    EXPECT_EQ(Tileset->Current, 0);
    EXPECT_EQ(Tileset->TileSheet, sheet);
    EXPECT_TRUE(Listener.Calls.isEmpty());
}

// Removing the tilesets folder makes the write throw. PresetsModified stays true, so the next
// SavePresets, after the folder exists again, writes the same presets.
TEST_F(TilesetTest, FailedPresetWriteIsReportedAndTriedAgain) {
    Tileset->Select(0);
    Tileset->AddPreset(Pattern(1, 1, 4), 0, 0);
    QDir(Game->Folder + "tilesets").removeRecursively();
    EXPECT_THROW(Tileset->SavePresets(), EInOutError);
    EXPECT_TRUE(Tileset->PresetsModified);
    QDir().mkpath(Game->Folder + "tilesets");
    Tileset->SavePresets();
    EXPECT_EQ(ReadDefinition("Rock"), "[Patterns_Background]\n1=1.1.4\n");
}

// With the renderer's own mask builder: the cache file is built once, reused, and a hand-edited
// file is what the editor uses; a cache that cannot be written does not stop the selection.
TEST(TilesetWithRenderer, MaskCacheFileIsRebuiltReusedAndOptional) {
    raw::TRawGame game(FixtureArchive(), "[Tilesets]\nRock=1.0\nIce=2.0\n");
    TScriptedPrompts prompts;
    auto engine = TEngine::Create(prompts);
    engine->Settings.EditorFolder = game.Folder;
    engine->Settings.GameFolder = game.Folder;
    engine->Archive.Load();
    engine->Renderer.Initialize();
    TTileset& tileset = engine->Tileset;
    tileset.Initialize();
    const QString cache = game.Folder + "tilesets/Rock_mask.bmp";
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);

    tileset.Select(0);
    const QByteArray built = raw::ReadFile(cache);
    ASSERT_FALSE(built.isEmpty());
    // Pixel 18 of the masked tile holds the key colour, and pixel 0 of the plain tile does not.
    EXPECT_EQ(tileset.MaskSheet.pixel(18, 0), white);   // key colour of the masked tile
    EXPECT_EQ(tileset.MaskSheet.pixel(0, 0), black);

    QFile::remove(cache);
    tileset.Select(1);
    tileset.Select(0);
    // A deleted cache is rebuilt byte for byte the same.
    EXPECT_EQ(raw::ReadFile(cache), built);

    QImage edited(cache);
    edited = edited.convertToFormat(QImage::Format_RGB32);
    edited.setPixel(0, 0, white);
    ASSERT_TRUE(edited.save(cache, "BMP"));
    tileset.Select(1);
    tileset.Select(0);
    // The edited cache is read back as it is, not rebuilt.
    EXPECT_EQ(tileset.MaskSheet.pixel(0, 0), white);

    // No folder for the cache: the mask serves from memory, and the selection goes through.
    QDir(game.Folder + "tilesets").removeRecursively();
    EXPECT_NO_THROW(tileset.Select(1));
    EXPECT_EQ(tileset.Current, 1);
    EXPECT_EQ(tileset.MaskSheet.size(), QSize(320, 16));
}

}  // namespace
