// quorbel-tool tmx and import-tmx, run as the user runs them: a level out to Tiled and back. The
// maps are edited here as Tiled edits them (and, where Tiled is installed, re-saved by Tiled
// itself); the archive is checked byte for byte.
#include "_errors.h"
#include "tiled_maps.h"
#include <cstring>
#include <functional>
#include <random>

using namespace TiledMaps;

namespace {

// ---------------------------------------------------------------------------------------------
// Archives made straight from the formats, with values no editor would write: tile numbers the
// sheet has no square for, doors with their corners swapped, free object slots full of bytes,
// switch kinds and lock colours beyond the known ones, leftover bytes behind the blocks.

QByteArray RandomLevelRecord(std::mt19937& rng, int width, int height, int sheetSquares) {
    // Draws a uniform integer from 0 to max inclusive and narrows it to 16 bits; max never exceeds
    // 65535 here, so the narrowing keeps the value.
    auto u16 = [&](int max) { return uint16_t(std::uniform_int_distribution<int>(0, max)(rng)); };
    QByteArray b;
    // The record starts with the height and then the width, each as one 16-bit value.
    raw::U16(b, unsigned(height));
    raw::U16(b, unsigned(width));
    // One 16-bit tile number per cell. Cells 0, 7, 14 and so on draw from the whole 16-bit range,
    // so they can name squares the sheet lacks; the rest stay in 0 to sheetSquares - 1.
    for (int i = 0; i < width * height; ++i)
        raw::U16(b, i % 7 == 0 ? u16(65535) : u16(sheetSquares - 1));   // some beyond the sheet
    // One byte per cell follows the tile numbers: every fifth cell gets a random byte, the others
    // zero.
    for (int i = 0; i < width * height; ++i) b.append(char(i % 5 == 0 ? u16(255) : 0));
    // The whole block, padding included, starts as random bytes, so fields the tool does not
    // interpret still have to come back unchanged.
    TLevelBlock block;
    auto* bytes = reinterpret_cast<uint8_t*>(&block);
    for (size_t i = 0; i < sizeof block; ++i) bytes[i] = uint8_t(u16(255));
    // The counts are kept within the limits the refusal test reports (10 doors, 25 switches, 15
    // locks), so the archive stays readable while the entries behind each count stay random.
    block.DoorCount = u16(10);
    block.SwitchCount = u16(25);
    block.LockCount = u16(15);
    // Switches 0, 3, … 24 (nine entries) get Kind 4, one of the kinds the section comment calls
    // beyond the known ones.
    for (int s = 0; s < 25; s += 3) block.Switches[s].Kind = 4;
    // Slots 0, 3, … 147 (50 of the 150) are marked free; their other fields keep the random bytes
    // written above.
    for (int o = 0; o < 150; ++o)
        if (o % 3 == 0) block.Objects[o].ObjType = 65535;   // a free slot that keeps its bytes
    // The count says three blocks, but only two whole blocks follow, so the third has to be read
    // from the trailing bytes.
    block.TransBlockCount = 3;
    b.append(reinterpret_cast<const char*>(&block), sizeof block);
    // Two whole blocks, then bytes that index as none.
    for (int k = 0; k < 2; ++k) {
        // Seven fixed-shape values per block: two up to 50, then 2, 1 and 4, then two up to 9.
        for (uint16_t v : {u16(50), u16(50), uint16_t(2), uint16_t(1), uint16_t(4), u16(9), u16(9)})
            raw::U16(b, v);
        // Two more random 16-bit values end each block, 18 bytes per block in all.
        raw::U16(b, u16(65535));
        raw::U16(b, u16(65535));
    }
    // Forty random bytes close the record; they must survive the export and import as they are.
    for (int i = 0; i < 40; ++i) b.append(char(u16(255)));
    return b;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// A map that was not edited gives back the level byte for byte.

TEST(TmxTool, EveryDemoLevelComesBackUnchanged) {
    // Every level of the demo game goes out with tmx and back in with import-tmx, and the whole
    // archive must match its first snapshot each time.
    TToolGame t(DemoGameDescription());
    const QByteArray before = t.Game.ReadArchive();
    // Tiled counts as present only if it is found on the path; without it the re-save step below
    // is skipped, not failed.
    const bool tiled = !QStandardPaths::findExecutable("tiled").isEmpty();
    for (int level = 0; level < int(t.Game.Game.Levels.size()); ++level) {
        SCOPED_TRACE(level);
        const QString map = t.Path(QString("level%1.tmx").arg(level));
        // The level is named by its index here; tmx writes the map to the given path.
        TToolRun r = t.Run({"tmx", QString::number(level), map});
        ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
        // import-tmx takes the map first and the level second, the reverse of tmx.
        r = t.Run({"import-tmx", map, QString::number(level)});
        ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
        // The archive is compared whole, so a change anywhere in it, not only in this level's
        // record, fails the level.
        EXPECT_EQ(t.Game.ReadArchive(), before);
        // The same after Tiled has opened and saved the map.
        if (tiled && (level == 0 || level == 8)) {
            // Runs only for levels 0 and 8 when Tiled is present. The re-saved copy goes to its
            // own file, so the exported map stays as it was.
            const QString saved = t.Path(QString("saved%1.tmx").arg(level));
            // Once Tiled is known to be present, a failed re-save is a failure.
            ASSERT_TRUE(TiledResave(map, saved));
            r = t.Run({"import-tmx", saved, QString::number(level)});
            ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
            EXPECT_EQ(t.Game.ReadArchive(), before);
        }
    }
}

// Archives are built directly from the formats, with a fixed seed so every run builds the same
// bytes, and each of the four levels must survive tmx and import-tmx byte for byte.
TEST(TmxTool, ArchivesMadeFromTheFormatsComeBackUnchanged) {
    std::mt19937 rng(20250602);
    // The tile entry draws its pixel data from this pool of solid runs.
    const QByteArray pool = raw::SolidRunsPool(16);
    std::vector<QByteArray> tiles;
    // Twenty-three tiles: 0 to 19 plain, 20 to 22 masked with 0x0F. Each takes the colour n % 16,
    // so tile 17 gets colour 1.
    for (int n = 0; n < 23; ++n)
        tiles.push_back(n >= 20 ? raw::MaskedTile(0x0F, uint16_t(n % 16)) : raw::PlainTile(uint16_t(n % 16)));
    // Entry 0 is the palette and entry 1 the tiles, so the levels start at entry 2, as
    // First_Level_File_Index=2 below states.
    std::vector<QByteArray> entries = {raw::Palette(), raw::TileEntry(tiles, pool)};
    // Width and height pairs. {1, 1} and {264, 136} are the smallest and largest sizes the refusal
    // test names for a level.
    const int sizes[][2] = {{12, 9}, {1, 1}, {264, 136}, {40, 3}};
    for (const auto& s : sizes) {
        QByteArray record = RandomLevelRecord(rng, s[0], s[1], 40);
        // The padding goes past the part of the record the model keeps, so the import must carry
        // the slot's tail through unchanged.
        record += QByteArray(700, '\x33');   // more than the 512 bytes the model keeps
        entries.push_back(record);
    }
    // A last entry after the levels, so the level entries are not at the end of the archive.
    entries.push_back(QByteArray("end"));
    // The description names four levels, A to D, matching the four records built above.
    raw::TRawGame game(raw::Archive(entries),
                       "[Basic]\nFirst_Level_File_Index=2\n[Tilesets]\nRock=1.0\n"
                       "[Levels]\nA=1\nB=1\nC=1\nD=1\n");
    // The built tool is copied into the game folder and made executable by its owner, then run
    // with that folder as its working folder.
    const QString tool = game.Path("quorbel-tool");
    QFile::copy(BuiltTool(), tool);
    QFile::setPermissions(tool, QFile::permissions(tool) | QFile::ExeOwner);
    // The archive file's bytes are the reference for every level below.
    const QByteArray before = raw::ReadFile(game.Path("QUORBEL.LBR"));
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        // One map path is reused and overwritten for each level.
        const QString map = game.Path("level.tmx");
        TToolRun r = RunTool(tool, {"tmx", QString::number(level), map}, game.Folder);
        ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
        r = RunTool(tool, {"import-tmx", map, QString::number(level)}, game.Folder);
        ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
        EXPECT_EQ(raw::ReadFile(game.Path("QUORBEL.LBR")), before);
    }
}

// The encodings that Tiled writes: CSV, base64, base64 with zlib, gzip or zstd, both as written
// here and as Tiled writes them after loading such a map.
TEST(TmxTool, TileLayersInEveryEncodingTiledWrites) {
    // A map painted in each encoding must import the painted tile, and importing the untouched CSV
    // export afterwards must restore the archive exactly.
    TToolGame t(YardGame());
    const QByteArray before = t.Game.ReadArchive();
    ASSERT_EQ(t.Run({"tmx", "Yard", t.Path("yard.tmx")}).Exit, 0);
    // The export is the CSV form that the cases below re-encode.
    const QString csv = QString::fromUtf8(ReadBytes(t.Path("yard.tmx")));
    // "none" stands for base64 without compression; the others are the compressions Tiled offers.
    for (const QString& compression : {QString("none"), QString("zlib"), QString("gzip"), QString("zstd")}) {
        SCOPED_TRACE(qPrintable(compression));
        QString xml = csv;
        // Layer width 12, cell (3, 2), gid 10. The background tileset starts at firstgid 1, so gid
        // 10 is tile 9, the value checked below.
        SetGid(xml, "background", 12, 3, 2, 1 + 9);   // painted: tile 9
        // An empty compression makes Reencode write plain base64.
        Reencode(xml, compression == "none" ? QString() : compression);
        const QString map = t.Path("enc.tmx");
        WriteBytes(map, xml.toUtf8());
        TToolRun r = t.Run({"import-tmx", map, "0"});
        ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
        // The level is read back from the archive, not from the in-memory description.
        EXPECT_EQ(CellBackground(ReadLevel(t.Game, 0)->Map().Cell(3, 2)), 9);

        // The block runs only when the re-save succeeds, so without Tiled it is skipped.
        if (TiledResave(map, t.Path("enc_saved.tmx"))) {
            const QString saved = QString::fromUtf8(ReadBytes(t.Path("enc_saved.tmx")));
            // Even the "none" case must stay base64, since the map that Tiled loaded was base64.
            EXPECT_TRUE(saved.contains("encoding=\"base64\"")) << "Tiled kept the encoding";
            if (compression != "none")
                EXPECT_TRUE(saved.contains("compression=\"" + compression + "\""));
            r = t.Run({"import-tmx", t.Path("enc_saved.tmx"), "0"});
            ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
            EXPECT_EQ(CellBackground(ReadLevel(t.Game, 0)->Map().Cell(3, 2)), 9);
        }
    }
    // And back to the level as it was, from the CSV map.
    WriteBytes(t.Path("back.tmx"), csv.toUtf8());
    // The CSV map holds the level as exported, so importing it must undo every painted tile from
    // the loop.
    ASSERT_EQ(t.Run({"import-tmx", t.Path("back.tmx"), "0"}).Exit, 0);
    EXPECT_EQ(t.Game.ReadArchive(), before);
}

// ---------------------------------------------------------------------------------------------
// Edits made in Tiled come back, and nothing else changes.

TEST(TmxTool, TiledEditsComeBackExactly) {
    TToolGame t(YardGame());
    ASSERT_EQ(t.Run({"tmx", "Yard", t.Path("yard.tmx")}).Exit, 0);
    // Every edit below changes this text the way Tiled writes it; the model is then edited the
    // same way and the two results compared.
    QString xml = QString::fromUtf8(ReadBytes(t.Path("yard.tmx")));
    // The in-memory description is not changed by the tool's run, so it still holds the level as
    // exported.
    const TLevelData& yard = t.Game.Game.Levels[0].Level;

    // Tiles painted and erased on both layers.
    SetGid(xml, "background", 12, 3, 2, 1 + 5);
    // Gid 58 is foreground tile 17, the value the model is given below.
    SetGid(xml, "foreground", 12, 0, 0, 41 + 17);
    // Gid 0 erases the cell, which the model stores as foreground 0.
    SetGid(xml, "foreground", 12, 4, 5, 0);
    // An object moved, one deleted, one added from scratch, one copied and moved.
    MoveObject(xml, "1 BAT", 36, 8);
    // START's element is saved now so it can be copied after the other object edits.
    const QString start = ObjectElement(xml, "0 START");
    // Removing the element deletes object 2.
    xml.replace(ObjectElement(xml, "2 BAT"), "");
    AddObject(xml,
              "<object id=\"0\" name=\"new\" type=\"object\" x=\"48\" y=\"16\" width=\"16\" "
              "height=\"8\">\n   <properties>\n    <property name=\"ObjType\" type=\"int\" "
              "value=\"1\"/>\n   </properties>\n  </object>",
              500);
    // A copy of START placed at x 160.
    AddObject(xml, WithAttr(start, "x", "160"), 501);
    // A door moved one cell right, the other door's destination moved, the area of the switch
    // moved, a lock moved and recoloured, a transformation block moved, a map property changed.
    MoveObject(xml, "Door 0", 16, 0);
    // The destination is kept in pixels, so the model's DestX and DestY drop by 16.
    MoveObject(xml, "Dest 1", -16, -16);
    // Moving the area by 32, 16 pixels moves switch 0's Var1 by 2 cells and Var2 by 1 cell.
    MoveObject(xml, "Rw 0", 32, 16);
    // The lock moves one cell, so X and CornerX both rise by 1.
    MoveObject(xml, "Lk 0", 16, 0);
    ReplaceObject(xml, "Lk 0", WithProperty(ObjectElement(xml, "Lk 0"), "Color", "3"));
    MoveObject(xml, "B 1", 16, 0);
    SetMapProperty(xml, "CapsuleCount", "7");
    WriteBytes(t.Path("edited.tmx"), xml.toUtf8());

    // The same edits as the level model sees them.
    TLevelData want = yard;
    // b refers to the block inside want, so edits through it change the expected level.
    TLevelBlock& b = *want.Block;
    want.SetBackground(3, 2, 5);
    want.SetForeground(0, 0, 17);
    want.SetForeground(4, 5, 0);
    // Object positions are in pixels, so the move adds exactly 36 and 8.
    b.Objects[1].X += 36;
    b.Objects[1].Y += 8;
    // The new object is expected in slot 2, the one the deleted BAT left, and the copy of START in
    // slot 3.
    b.Objects[2] = TMapObject{};
    b.Objects[2].ObjType = 1;
    b.Objects[2].X = 48;
    b.Objects[2].Y = 16;
    b.Objects[2].Behavior = 3;   // the sprite's default behaviour
    b.Objects[3] = b.Objects[0];
    b.Objects[3].X = 160;
    // Door entrances are in cells: 16 pixels right adds 1 to both sides.
    b.Doors[0].EntranceLeft += 1;
    b.Doors[0].EntranceRight += 1;
    b.Doors[1].DestX -= 16;
    b.Doors[1].DestY -= 16;
    b.Switches[0].Var1 += 2;
    b.Switches[0].Var2 += 1;
    b.Locks[0].X += 1;
    b.Locks[0].CornerX += 1;
    b.Locks[0].Color = 3;
    b.CapsuleCount = 7;
    want.TransData[18] = char(want.TransData[18] + 1);   // block 1 (after 14 + 4 bytes): its X

    const TToolRun r = t.Run({"import-tmx", t.Path("edited.tmx"), "Yard"});
    ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
    // On success the tool prints one line naming the map, the level index and the level name.
    EXPECT_EQ(r.Out, t.Path("edited.tmx") + " -> level 0 (Yard)\n");
    auto back = ReadLevel(t.Game, 0);
    TMap& m = back->Map();
    // The size is asserted before the cell loop, so a wrong size stops the test before Cell is
    // called out of range.
    ASSERT_EQ(m.Width, 12);
    ASSERT_EQ(m.Height, 8);
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 8; ++y) EXPECT_EQ(m.Cell(x, y), want.Cell(x, y)) << x << "," << y;
    // Byte by byte, padding included, so the message names the first byte that differs.
    for (size_t i = 0; i < sizeof b; ++i)
        ASSERT_EQ(reinterpret_cast<const uint8_t*>(&m.Block)[i], reinterpret_cast<const uint8_t*>(&b)[i])
            << "level block byte " << i;
    // Only as many transformation bytes as the expected data holds are compared.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(m.TransBlockData), want.TransData.size()),
              want.TransData);
    // Only the record changed: the slot's other bytes and the other entries are as they were.
    TGameDescription after = t.Game.Game;
    after.Levels[0].Level = want;
    EXPECT_EQ(t.Game.ReadArchive(), after.BuildArchive());
}

// Doors and switches deleted in Tiled leave the list, the others move up; a copied door is a
// new door that starts from the one it was copied from.
TEST(TmxTool, DeletedAndCopiedEntriesRenumberTheLists) {
    TToolGame t(YardGame());
    // The export here names the level by index.
    ASSERT_EQ(t.Run({"tmx", "0", t.Path("yard.tmx")}).Exit, 0);
    QString xml = QString::fromUtf8(ReadBytes(t.Path("yard.tmx")));
    // Removing both Sw 0 and Rw 0 removes switch 0; below, the switch count drops from 2 to 1.
    xml.replace(ObjectElement(xml, "Sw 0"), "");
    xml.replace(ObjectElement(xml, "Rw 0"), "");
    // A copy of Door 1 moved to x 16, which is cell 1, so both entrance sides become 1.
    AddObject(xml, WithAttr(ObjectElement(xml, "Door 1"), "x", "16"), 600);
    WriteBytes(t.Path("lists.tmx"), xml.toUtf8());
    const TToolRun r = t.Run({"import-tmx", t.Path("lists.tmx"), "0"});
    ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
    auto back = ReadLevel(t.Game, 0);
    const TLevelBlock& was = *t.Game.Game.Levels[0].Level.Block;
    const TLevelBlock& b = back->Map().Block;
    ASSERT_EQ(b.SwitchCount, 1);
    // The switch that was second moves up to index 0 with all of its bytes.
    EXPECT_EQ(std::memcmp(&b.Switches[0], &was.Switches[1], sizeof(TSwitch)), 0);
    const TSwitch freed{};
    // The entry left behind past the new count must be all zeros.
    EXPECT_EQ(std::memcmp(&b.Switches[1], &freed, sizeof(TSwitch)), 0) << "the freed entry";
    // The two doors that were there plus the copy.
    ASSERT_EQ(b.DoorCount, 3);
    TDoor copy = was.Doors[1];
    // Only the entrance columns differ from the door that was copied.
    copy.EntranceLeft = copy.EntranceRight = 1;
    EXPECT_EQ(std::memcmp(&b.Doors[2], &copy, sizeof(TDoor)), 0);
}

// Doors, switches and locks drawn in Tiled without any property start as the editor's own Add
// new starts them: a new door takes the level's right and bottom scrolling borders (not its left
// and top ones), a switch activates an object, a lock targets no block.
TEST(TmxTool, ItemsAddedInTiledStartAsTheEditorAddsThem) {
    TToolGame t(YardGame());
    ASSERT_EQ(t.Run({"tmx", "0", t.Path("yard.tmx")}).Exit, 0);
    QString xml = QString::fromUtf8(ReadBytes(t.Path("yard.tmx")));
    // Setting the level's left and top borders to nonzero values shows that a new door does not
    // take them: the door's own left and top stay 0.
    SetMapProperty(xml, "BorderLeft", "1");
    SetMapProperty(xml, "BorderTop", "2");
    // A door 16 × 32 pixels at (32, 16): left and right cell 32 / 16 = 2, top 16 / 16 = 1, bottom
    // (16 + 32) / 16 - 1 = 2, the values expected below.
    AddObject(xml, "<object id=\"0\" name=\"new door\" type=\"door\" x=\"32\" y=\"16\" width=\"16\" height=\"32\"/>", 700);
    // A switch at (48, 48) lies at cell 3, 3.
    AddObject(xml, "<object id=\"0\" name=\"new switch\" type=\"switch\" x=\"48\" y=\"48\" width=\"16\" height=\"16\"/>", 701);
    // A lock at (64, 32): X 4, Y 2, with its corner one cell up and left at 3, 1.
    AddObject(xml, "<object id=\"0\" name=\"new lock\" type=\"lock\" x=\"64\" y=\"32\" width=\"16\" height=\"16\"/>", 702);
    WriteBytes(t.Path("added.tmx"), xml.toUtf8());
    const TToolRun r = t.Run({"import-tmx", t.Path("added.tmx"), "0"});
    ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
    auto back = ReadLevel(t.Game, 0);
    const TLevelBlock& was = *t.Game.Game.Levels[0].Level.Block;
    const TLevelBlock& b = back->Map().Block;
    ASSERT_EQ(b.BorderLeft, 1);
    ASSERT_EQ(b.BorderTop, 2);

    ASSERT_EQ(b.DoorCount, was.DoorCount + 1);
    // NewDoor takes the level's block, from which its borders come.
    TDoor door = NewDoor(b);
    door.EntranceLeft = door.EntranceRight = 2;
    door.EntranceTop = 1;
    door.EntranceBottom = 2;
    EXPECT_EQ(std::memcmp(&b.Doors[was.DoorCount], &door, sizeof(TDoor)), 0);
    EXPECT_EQ(b.Doors[was.DoorCount].BorderLeft, 0);
    EXPECT_EQ(b.Doors[was.DoorCount].BorderTop, 0);
    EXPECT_EQ(b.Doors[was.DoorCount].BorderRight, b.BorderRight);
    EXPECT_EQ(b.Doors[was.DoorCount].BorderBottom, b.BorderBottom);

    ASSERT_EQ(b.SwitchCount, was.SwitchCount + 1);
    TSwitch sw = NewSwitch();
    sw.X = 3;
    sw.Y = 3;
    EXPECT_EQ(std::memcmp(&b.Switches[was.SwitchCount], &sw, sizeof(TSwitch)), 0);

    ASSERT_EQ(b.LockCount, was.LockCount + 1);
    TLock lock = NewLock();
    lock.X = 4;
    lock.Y = 2;
    lock.CornerX = 3;
    lock.CornerY = 1;
    EXPECT_EQ(std::memcmp(&b.Locks[was.LockCount], &lock, sizeof(TLock)), 0);
}

// ---------------------------------------------------------------------------------------------
// Maps that the level cannot hold: one line, exit status 2, the archive as it was.

TEST(TmxTool, MapsTheLevelCannotHoldAreRefusedAndNothingIsWritten) {
    TToolGame t(YardGame());
    ASSERT_EQ(t.Run({"tmx", "Yard", t.Path("yard.tmx")}).Exit, 0);
    const QString good = QString::fromUtf8(ReadBytes(t.Path("yard.tmx")));
    const QByteArray before = t.Game.ReadArchive();

    // Adds n copies of the named element, each given a third argument counting up from 1000.
    auto copies = [](QString& xml, const QString& name, int n) {
        const QString e = ObjectElement(xml, name);
        for (int i = 0; i < n; ++i) AddObject(xml, e, 1000 + i);
    };
    // Name labels the trace, Edit changes a good map, and Says is text that the single error line
    // must contain.
    struct TCase {
        const char* Name;
        std::function<void(QString&)> Edit;
        const char* Says;
    };
    const std::vector<TCase> cases = {
        {"larger than a level",
         [](QString& x) { x.replace("width=\"12\" height=\"8\" tilewidth", "width=\"265\" height=\"8\" tilewidth"); },
         "265 x 8 tiles; a level holds 1 x 1 to 264 x 136"},
        {"a layer larger than a level",
         [](QString& x) { x.replace("name=\"background\" width=\"12\" height=\"8\"", "name=\"background\" width=\"12\" height=\"140\""); },
         "layer background is 12 x 140 tiles"},
        {"a tile id beyond the sheet", [](QString& x) { SetGid(x, "background", 12, 0, 0, 81); },
         "tile id 81, outside the level's tileset"},
        {"a tile of another tileset",
         [](QString& x) {
             // A second tileset is inserted before the first layer, starting right after the
             // level's tileset ends at gid 80.
             x.replace("<layer id=\"1\"", "<tileset firstgid=\"81\" name=\"Extra\" tilewidth=\"16\" "
                                          "tileheight=\"16\" tilecount=\"4\" columns=\"2\"/>\n <layer id=\"1\"");
             // Gid 82 is the second tile of that extra tileset.
             SetGid(x, "foreground", 12, 1, 1, 82);
         },
         "tileset \"Extra\", which is not the level's tileset"},
        {"a flipped tile", [](QString& x) { SetGid(x, "background", 12, 2, 2, 0x80000003u); },
         "flipped or rotated tile"},
        {"a missing tile layer", [](QString& x) { x.replace("name=\"foreground\"", "name=\"front\""); },
         "no tile layer named foreground"},
        {"a missing object layer",
         [](QString& x) { x.replace("name=\"objects\"", "name=\"things\""); },
         "no object layer named objects"},
        {"an unknown object type",
         [](QString& x) { ReplaceObject(x, "Lk 0", WithAttr(ObjectElement(x, "Lk 0"), "type", "spike")); },
         "has the type \"spike\", which a level does not know"},
        {"too many objects", [&](QString& x) { copies(x, "1 BAT", 148); },
         "151 objects, more than the 150 a level can hold"},
        {"too many doors", [&](QString& x) { copies(x, "Door 0", 9); },
         "11 doors, more than the 10 a level can hold"},
        {"too many switches", [&](QString& x) { copies(x, "Sw 1", 24); },
         "26 switches, more than the 25 a level can hold"},
        {"too many locks", [&](QString& x) { copies(x, "Lk 0", 15); },
         "16 locks, more than the 15 a level can hold"},
        {"a compression Tiled does not write",
         [](QString& x) { x.replace("<data encoding=\"csv\">", "<data encoding=\"base64\" compression=\"lzma\">"); },
         "compressed with lzma, which the editor does not read"},
        {"a damaged zstd layer",
         [](QString& x) {
             Reencode(x, "zstd");
             // The first 12 base64 characters of the payload are replaced, which breaks the
             // stream.
             x.replace(QRegularExpression("compression=\"zstd\">\\s*\\S{12}"), "compression=\"zstd\">\n   KLUv/QBYAAAA");
         },
         "its zstd data is damaged"},
        {"a zstd layer of another size",
         [](QString& x) {
             Reencode(x, "zstd");
             // 19 is the length of compression="zstd">, so at points just past the tag.
             const qsizetype at = x.indexOf("compression=\"zstd\">") + 19;
             const qsizetype end = x.indexOf("</data>", at);
             // Four bytes per gid for 12 × 8 cells is 384 bytes; 380 leave out one gid. The stream
             // itself is whole.
             QByteArray gids(4 * 12 * 8 - 4, '\0');   // one tile id short
             x.replace(at, end - at, "\n   " + QString::fromLatin1(Compress(gids, "zstd").toBase64()) + "\n  ");
         },
         "its zstd data is damaged or not the size of the layer"},
        {"a damaged zlib layer",
         [](QString& x) {
             Reencode(x, "zlib");
             // The first eight base64 characters of the zlib payload become zeros.
             x.replace(QRegularExpression("compression=\"zlib\">\\s*\\S{8}"), "compression=\"zlib\">\n   AAAAAAAA");
         },
         "its zlib data is damaged"},
        // Data after the end of a whole stream (the layer's tile ids intact): damaged too.
        {"a zlib layer with data after its stream",
         [](QString& x) { Reencode(x, "zlib"); AppendToLayerData(x, "background", "zlib"); },
         "layer background: its zlib data is damaged"},
        {"a gzip layer with data after its stream",
         [](QString& x) { Reencode(x, "gzip"); AppendToLayerData(x, "foreground", "gzip"); },
         "layer foreground: its gzip data is damaged"},
        {"a property out of range",
         [](QString& x) { ReplaceObject(x, "1 BAT", WithProperty(ObjectElement(x, "1 BAT"), "Var1", "300")); },
         "Var1 300 is outside 0 to 255"},
        {"an object moved off the coordinates", [](QString& x) { MoveObject(x, "1 BAT", -100, 0); },
         "lies outside the level's coordinates"},
        {"a transformation block made larger",
         [](QString& x) { ReplaceObject(x, "B 0", WithAttr(ObjectElement(x, "B 0"), "width", "48")); },
         "cannot change its size"},
        {"a transformation block added", [&](QString& x) { copies(x, "B 0", 1); },
         "blocks cannot be added in Tiled"},
        {"the hidden level data damaged",
         [](QString& x) { x.replace(QRegularExpression("(name=\"quorbel-data\" value=\")\\S{12}"), "\\1AAAAAAAAAAAA"); },
         "\"quorbel-data\" property is damaged"},
        {"a map from elsewhere",
         [](QString& x) { x.replace(QRegularExpression("<property name=\"quorbel-data\"[^>]*/>"), ""); },
         "was not written by quorbel-tool tmx"},
        {"cut in half", [](QString& x) { x.truncate(x.size() / 2); }, "the file ends early (line "},
        {"cut inside the map element",
         [](QString& x) { x.truncate(x.indexOf("width=\"12\"") + 7); }, "the file ends early (line 2)"},
        {"cut after the map element", [](QString& x) { x.truncate(x.indexOf("<properties>")); },
         "the file ends early (line "},
        {"not XML", [](QString& x) { x.replace("<map ", "<map <"); }, "not a readable map ("},
        {"neither XML nor JSON", [](QString& x) { x = "map: 12 x 8\n"; },
         "the file is not a Tiled map in XML (.tmx) or JSON (.tmj)"},
        {"a tile layer without data",
         [](QString& x) {
             // Strips the data element from layer 1, the background, and leaves the layer element
             // itself.
             x.replace(QRegularExpression("(<layer id=\"1\"[^>]*>)\\s*<data[^>]*>[^<]*</data>"), "\\1");
         },
         "layer background holds no tile data"},
        {"an erased background cell", [](QString& x) { SetGid(x, "background", 12, 5, 3, 0); },
         "cell 5, 3 of layer background is empty"},
        {"a tileset whose ids start at 0",
         [](QString& x) { x.replace("<tileset firstgid=\"1\"", "<tileset firstgid=\"0\""); },
         "a tileset's firstgid 0 is outside 1 to"},
        {"a layer width past 32 bits",
         [](QString& x) {
             // 4294967308 is 2^32 + 12, so a width cut to 32 bits would read as 12 and pass.
             x.replace("name=\"background\" width=\"12\"", "name=\"background\" width=\"4294967308\"");
         },
         "the width of layer background 4294967308 is outside"},
        {"a position that is not a number",
         [](QString& x) { ReplaceObject(x, "1 BAT", WithAttr(ObjectElement(x, "1 BAT"), "x", "nan")); },
         "has x \"nan\", which is not a position in a level"},
        {"an infinite size",
         [](QString& x) { ReplaceObject(x, "Door 0", WithAttr(ObjectElement(x, "Door 0"), "width", "inf")); },
         "has width \"inf\", which is not a position in a level"},
        {"a position far beyond any level",
         [](QString& x) { ReplaceObject(x, "Lk 0", WithAttr(ObjectElement(x, "Lk 0"), "y", "1e300")); },
         "has y \"1e300\", which is not a position in a level"},
        {"a property beyond every number",
         [](QString& x) {
             ReplaceObject(x, "1 BAT", WithProperty(ObjectElement(x, "1 BAT"), "Var1", "99999999999999999999"));
         },
         "Var1 99999999999999999999 is outside 0 to 255"},
        {"a map property beyond every number",
         [](QString& x) { SetMapProperty(x, "CapsuleCount", "-1e300"); },
         "CapsuleCount -1e300 is outside 0 to 65535"},
        {"the border rectangle far outside the map",
         [](QString& x) { ReplaceObject(x, "Borders", WithAttr(ObjectElement(x, "Borders"), "width", "8000")); },
         "scrolling border BorderRight 500 lies outside the map (0 to 12)"},
        {"a border property outside the map", [](QString& x) { SetMapProperty(x, "BorderBottom", "9"); },
         "scrolling border BorderBottom 9 lies outside the map (0 to 8)"},
    };
    // Each case starts from the good export. It must end with exit 2 and one error line that names
    // the file, avoids doubled punctuation and leaves the archive unchanged.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QString xml = good;
        c.Edit(xml);
        WriteBytes(t.Path("bad.tmx"), xml.toUtf8());
        const TToolRun r = t.Run({"import-tmx", t.Path("bad.tmx"), "Yard"});
        EXPECT_EQ(r.Exit, 2);
        ASSERT_EQ(r.ErrLines().size(), 1) << qPrintable(r.Err);
        EXPECT_TRUE(r.Err.contains(c.Says)) << qPrintable(r.Err);
        EXPECT_TRUE(r.Err.contains("bad.tmx")) << qPrintable(r.Err);
        EXPECT_FALSE(DoubledPunctuation(r.Err)) << qPrintable(r.Err);
        EXPECT_EQ(t.Game.ReadArchive(), before);
    }
}

// Layer groups nest as deep as a file may make them: they are read in one loop, not by a call per
// group, and the level inside comes back as it was.
TEST(TmxTool, DeeplyNestedGroupsAreRead) {
    TToolGame t(YardGame());
    ASSERT_EQ(t.Run({"tmx", "Yard", t.Path("yard.tmx")}).Exit, 0);
    const QByteArray before = t.Game.ReadArchive();
    QString xml = QString::fromUtf8(ReadBytes(t.Path("yard.tmx")));
    // 150000 levels of group nesting around the object layer.
    const int depth = 150000;
    // start is found before any insertion and used only after the closing tags go in past end, so
    // neither index is shifted by the other insertion.
    const qsizetype start = xml.indexOf("<objectgroup");
    // end points just past the closing tag, so the closing groups wrap the whole object layer.
    const qsizetype end = xml.indexOf("</objectgroup>") + qsizetype(strlen("</objectgroup>"));
    xml.insert(end, QString("</group>").repeated(depth));
    xml.insert(start, QString("<group>").repeated(depth));
    WriteBytes(t.Path("deep.tmx"), xml.toUtf8());
    const TToolRun r = t.Run({"import-tmx", t.Path("deep.tmx"), "Yard"});
    EXPECT_EQ(r.Exit, 0) << qPrintable(r.Err);
    EXPECT_EQ(t.Game.ReadArchive(), before);
}

// Another tileset needs --force; then the record must still fit its slot, as for a .qbl import.
TEST(TmxTool, AnotherTilesetNeedsForceAndTheRecordMustFitItsSlot) {
    TToolGame t(YardGame());
    ASSERT_EQ(t.Run({"tmx", "Yard", t.Path("yard.tmx")}).Exit, 0);
    const QByteArray before = t.Game.ReadArchive();
    // Tiny uses another tileset than the map, so without --force the import is refused and the
    // message names the map's tileset.
    TToolRun r = t.Run({"import-tmx", t.Path("yard.tmx"), "Tiny"});
    EXPECT_EQ(r.Exit, 2);
    EXPECT_TRUE(r.Err.contains("uses tileset 1 (Ice); use --force")) << qPrintable(r.Err);
    EXPECT_EQ(t.Game.ReadArchive(), before);
    // With --force the tileset check passes, but the record is too long for Tiny's slot, so the
    // archive is still not written.
    r = t.Run({"import-tmx", t.Path("yard.tmx"), "Tiny", "--force"});
    EXPECT_EQ(r.Exit, 2);
    ASSERT_EQ(r.ErrLines().size(), 1) << qPrintable(r.Err);
    EXPECT_TRUE(r.Err.contains("too long for its slot")) << qPrintable(r.Err);
    EXPECT_TRUE(r.Err.contains("Nothing was written")) << qPrintable(r.Err);
    EXPECT_EQ(t.Game.ReadArchive(), before);
}
