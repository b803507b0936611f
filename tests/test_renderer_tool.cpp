// quorbel-tool render, minimap and tmx on games built from the file formats, checked against
// pictures composed here from the games' own descriptions: each tile pixel a 2 x 2 block, the
// foreground over the background where it is not the key colour.
#include "_builder.h"
#include "_demo.h"
#include "fixture_game.h"
#include "tool_run.h"
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <map>

namespace {

constexpr QRgb Key = 0xff010000;

// The colour of pixel (x, y) of tile t as the description draws it; the key colour where the
// tile draws nothing or does not exist.
QRgb DescribedPixel(const TGameTileset& ts, int t, int x, int y) {
    // Any tile number at or past the end of the tileset, such as 50 in a 45-tile set, counts as
    // drawing nothing, so the expected pixel is the key colour and the background shows.
    if (t >= int(ts.Tiles.size())) return Key;
    const TTileImage& img = ts.Tiles[size_t(t)];
    // The alpha byte is forced to opaque so the value compares equal to an RGB32 pixel. A drawn
    // pixel whose palette entry equals Key cannot be told apart from a hole.
    return img.IsDrawn(x, y) ? (ts.Palette[img.At(x, y)] | 0xff000000u) : Key;
}

// Compares `picture` with the level's tile layers; returns the number of pixels that differ.
int CompareWithDescription(const QImage& picture, const TGameDescription& g, int level) {
    const TGameLevel& gl = g.Levels[size_t(level)];
    const TLevelData& l = gl.Level;
    const TGameTileset& ts = g.Tilesets[size_t(gl.Tileset)];
    // Each 16 x 16 tile becomes a 32 x 32 cell, so a 30 x 12 level must be 960 x 384 pixels.
    EXPECT_EQ(picture.size(), QSize(32 * l.Width, 32 * l.Height));
    // -1 on a size mismatch makes both the zero check and the greater-than-zero check fail, and it
    // keeps the scan lines below from being read past the picture.
    if (picture.size() != QSize(32 * l.Width, 32 * l.Height)) return -1;
    // Every tile number in use, as 16 x 16 colours.
    std::map<int, std::array<QRgb, 256>> tiles;
    // Each tile's 256 expected colours are built once and cached. The returned reference stays
    // valid because std::map never moves its elements on insert.
    auto tile = [&](int t) -> const std::array<QRgb, 256>& {
        auto it = tiles.find(t);
        if (it != tiles.end()) return it->second;
        std::array<QRgb, 256> px;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) px[size_t(16 * y + x)] = DescribedPixel(ts, t, x, y);
        return tiles.emplace(t, px).first->second;
    };
    int differ = 0;
    for (int cy = 0; cy < l.Height; ++cy)
        for (int cx = 0; cx < l.Width; ++cx) {
            const auto& bg = tile(l.Background(cx, cy));
            // Foreground tile 0 means the cell has no foreground, so only the background is
            // expected there.
            const int fgTile = l.Foreground(cx, cy) & 0xff;   // what the record keeps
            const auto* fg = fgTile ? &tile(fgTile) : nullptr;
            for (int y = 0; y < 32; ++y) {
                const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(32 * cy + y));
                for (int x = 0; x < 32; ++x) {
                    // Picture pixel (x, y) of a cell maps to tile pixel (x / 2, y / 2). For
                    // example, x = 5 and y = 3 give tile pixel (2, 1), index 16 * 1 + 2 = 18.
                    const size_t i = size_t(16 * (y / 2) + x / 2);
                    QRgb want = bg[i];
                    // A foreground pixel replaces the background only where it is not the key
                    // colour. That lets tile 7's key-coloured stripe show the background through
                    // it.
                    if (fg && (*fg)[i] != Key) want = (*fg)[i];
                    if ((row[32 * cx + x] | 0xff000000u) != want) ++differ;
                }
            }
        }
    // The count is over every pixel of every cell, not per cell.
    return differ;
}

QImage ReadPicture(const QString& path) {
    // The limit is in megabytes and applies to every later QImage read in the process, not just
    // this one.
    QImageReader::setAllocationLimit(512);   // the largest level picture is 147 MB
    QImage img(path);
    // Converting puts indexed PNGs and BMPs alike into 0xffRRGGBB form, which pixel() comparisons
    // and the QRgb scan-line casts above rely on.
    return img.convertToFormat(QImage::Format_RGB32);
}

// A game made here: a tileset of patterned plain tiles, masked tiles with holes, a plain tile
// with the key colour in its palette, and two levels.
TGameDescription ArtGame() {
    TGameDescription g;
    TGameTileset ts;
    ts.Name = "Art";
    // Entry 200 equals Key, so a plain tile that uses it draws a pixel the comparison treats as
    // transparent.
    ts.Palette[200] = qRgb(1, 0, 0);   // the key colour as a real palette entry
    // Tiles 0 to 29 are plain and tiles 30 to 44 are masked.
    for (int n = 0; n < 45; ++n) {
        TTileImage t;
        t.Masked = n >= 30;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Values are taken modulo 199, so the pattern uses entries 0 to 198 and never
                // reaches entry 200. Only tile 7's stripe uses the key entry.
                t.Set(x, y, uint8_t((n * 17 + x * 3 + y * 5) % 199));
                // Masked tiles lose every pixel on a diagonal where x + y + n is a multiple of 4,
                // giving them holes for the background to show through.
                if (t.Masked && (x + y + n) % 4 == 0) t.Erase(x, y);
            }
        // The stripe runs along row 8, columns 4 to 11.
        if (n == 7)
            for (int x = 4; x < 12; ++x) t.Set(x, 8, 200);   // a key-coloured stripe
        ts.Tiles.push_back(t);
    }
    g.Tilesets.push_back(ts);

    // The level uses tileset 0 and is 30 cells wide by 12 high; later tests check those dimensions
    // in the picture and the tmx.
    TLevelData& wide = g.AddLevel("Wide", 0, 30, 12).Level;
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 12; ++y) {
            // Backgrounds use only plain tiles 0 to 29.
            wide.SetBackground(x, y, uint16_t((x * 7 + y * 3) % 30));
            // Cells where x + 2y is a multiple of 3 get a masked foreground tile numbered 30 to
            // 44. For example, cell (0, 0) gets 30 and cell (3, 0) gets 33.
            if ((x + 2 * y) % 3 == 0) wide.SetForeground(x, y, uint16_t(30 + (x + y) % 15));
        }
    wide.SetForeground(3, 3, 7);     // a plain tile in the foreground: its stripe shows through
    // Tile 50 is past the 45 tiles, so this cell is expected as the key colour. Sheet square 50
    // stays empty.
    wide.SetBackground(4, 4, 50);    // an empty square of the sheet
    TLevelBlock& b = *wide.Block;
    // Every special range starts and ends at 400, beyond every tile number the level uses.
    for (TTileRange* r : {&b.ItemTiles, &b.ClimbableTiles, &b.LadderTiles, &b.RailTiles,
                          &b.TransparentTiles, &b.BoundaryTiles, &b.FrontTiles})
        *r = {400, 400};
    // The minimap classes follow from these two values: tiles below 5 get one colour, tiles 5 to 8
    // another, and the rest the sky colour.
    b.SolidTileEnd = 5;
    b.PlatformTileEnd = 9;
    wide.SetSprite(0, "START", 16, 32, 0);
    // The angle brackets and ampersand in this name must survive XML escaping in the tmx output.
    wide.SetSprite(1, "BAT<&>", 24, 16, 3);
    // Object 0 at level pixel (32, 48) lands at (64, 96) in the doubled render, where the start
    // object's box is checked.
    wide.AddObject(0, 32, 48, 0);
    wide.AddObject(1, 200, 100, 3);
    wide.AddDoorPair(2, 2, 20, 8);
    wide.AddSwitch(5, 6, 4, 10, 2, 3, 2);
    wide.AddLock(12, 3, 1);
    wide.AddTransBlock(22, 1, 2, 2, {1, 2, 3, 4});

    // The one-cell level gives the 32 x 32 picture that the settings test checks pixel by pixel.
    TLevelData& tiny = g.AddLevel("Tiny", 0, 1, 1).Level;
    tiny.SetBackground(0, 0, 12);
    tiny.SetForeground(0, 0, 33);
    return g;
}

// ---------------------------------------------------------------------------------------------

TEST(RenderTool, TileLayersMatchTheDescribedPicture) {
    const TGameDescription g = ArtGame();
    TToolGame game(g);
    for (int level : {0, 1}) {
        const QString out = game.Path(QString("level%1.bmp").arg(level));
        // Hiding objects and markers leaves only the two tile layers, which is all
        // CompareWithDescription models.
        TToolRun r = game.Run({"render", QString::number(level), out, "--hide", "objects,markers"});
        ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
        EXPECT_EQ(CompareWithDescription(ReadPicture(out), g, level), 0) << "level " << level;
    }
}

TEST(RenderTool, SettingsOptionsAndTheirErrors) {
    const TGameDescription g = ArtGame();
    TToolGame game(g);
    const QString out = game.Path("flat.bmp");
    // Everything off: one flat colour; `--hide` and `--show` apply in order.
    TToolRun r = game.Run({"render", "Tiny", out, "--hide=background,foreground,objects",
                              "--show", "grid", "--hide", "markers,grid"});
    // The options apply left to right: grid is shown, then hidden again, so every layer is off.
    // Only the flat sky colour should remain.
    ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
    QImage flat = ReadPicture(out);
    ASSERT_EQ(flat.size(), QSize(32, 32));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(flat.pixel(x, y), qRgb(160, 224, 255));

    // The grid and the defaults: objects and markers drawn over the tiles.
    r = game.Run({"render", "0", out, "--show", "grid"});
    ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
    QImage all = ReadPicture(out);
    // Column 2's left edge is at x = 2 * 32 = 64.
    EXPECT_EQ(all.pixel(64, 20), qRgb(128, 128, 128)) << "grid line at column 2";
    EXPECT_EQ(all.pixel(64 + 10, 96), qRgb(255, 0, 0)) << "the start object's box";
    // Objects and markers drawn by default must change some pixels from the bare tile layers.
    EXPECT_GT(CompareWithDescription(all, g, 0), 0);

    // Bad names and arguments: exit status 2, a message, no file.
    const QString none = game.Path("none.bmp");
    // One unknown name in the list is enough to refuse the whole command, and the message names
    // it.
    r = game.Run({"render", "0", none, "--hide", "objects,bogus"});
    EXPECT_EQ(r.Exit, 2);
    EXPECT_TRUE(r.Err.contains("bogus")) << qPrintable(r.Err);
    // The output path is missing.
    EXPECT_EQ(game.Run({"render", "0"}).Exit, 2);
    // There is no level 9, as the game has only two levels.
    EXPECT_EQ(game.Run({"render", "9", none}).Exit, 2);
    // None of the three refused runs above may leave a file behind.
    EXPECT_FALSE(QFile::exists(none));
    // The output's folder does not exist, and the message must quote the path given.
    r = game.Run({"render", "0", game.Path("no/such/folder/x.bmp")});
    EXPECT_EQ(r.Exit, 2);
    EXPECT_TRUE(r.Err.contains("no/such/folder/x.bmp")) << qPrintable(r.Err);
}

TEST(RenderTool, MiniMapIsCentredInItsSurround) {
    const TGameDescription g = ArtGame();
    TToolGame game(g);
    const QString out = game.Path("mini.bmp");
    ASSERT_EQ(game.Run({"minimap", "Wide", out}).Exit, 0);
    QImage m = ReadPicture(out);
    // The minimap is 264 x 136 whatever the level size, one pixel per cell.
    ASSERT_EQ(m.size(), QSize(264, 136));
    const TLevelData& l = g.Levels[0].Level;
    // A 30 x 12 level is offset by (117, 62).
    const int offX = (264 - 30) / 2, offY = (136 - 12) / 2;
    for (int y = 0; y < 136; ++y)
        for (int x = 0; x < 264; ++x) {
            QRgb want = qRgb(240, 240, 240);
            const int cx = x - offX, cy = y - offY;
            if (cx >= 0 && cx < 30 && cy >= 0 && cy < 12) {
                const int fg = l.Foreground(cx, cy);
                // A non-zero foreground decides the class, and the background counts only where
                // there is none.
                const int t = fg ? fg : l.Background(cx, cy);
                // For example, cell (1, 0) has no foreground and background 7, which gives the
                // middle colour. Cell (0, 0) has foreground 30, which gives the sky colour.
                want = t < 5 ? qRgb(16, 80, 112) : t < 9 ? qRgb(112, 80, 112) : qRgb(160, 224, 255);
            }
            ASSERT_EQ(m.pixel(x, y), want) << x << "," << y;
        }
}

// --scale: the picture at each of the view's scales has cell-sized dimensions and shows, at each
// pixel, the level pixel under it: a 400 % pixel is the 100 % pixel replicated 4 x 4, a 25 %
// pixel the first of the 4 x 4 pixels it stands for.
TEST(RenderTool, ScaleGivesThePixelsOfEachScale) {
    const TGameDescription g = ArtGame();
    TToolGame game(g);
    auto render = [&](const QString& scale, const QString& name) {
        const QString out = game.Path(name);
        QStringList args{"render", "Wide", out, "--hide", "objects,markers"};
        // An empty scale leaves the option out, so the tool's default scale is used.
        if (!scale.isEmpty()) args << "--scale" << scale;
        TToolRun r = game.Run(args);
        EXPECT_EQ(r.Exit, 0) << qPrintable(r.Err);
        return out;
    };
    const QImage game100 = ReadPicture(render("100", "s100.png"));
    // At 100 % a cell is 16 pixels, one per tile pixel.
    ASSERT_EQ(game100.size(), QSize(16 * 30, 16 * 12));
    struct TCase {
        int percent;
        int cell;
    } cases[] = {{25, 4}, {50, 8}, {200, 32}, {300, 48}, {400, 64}};
    for (const TCase& c : cases) {
        const QImage pic = ReadPicture(render(QString::number(c.percent), QString("s%1.bmp").arg(c.percent)));
        ASSERT_EQ(pic.size(), QSize(c.cell * 30, c.cell * 12)) << c.percent;
        // The first 6 x 4 cells, pixel by pixel.
        int differ = 0;
        for (int y = 0; y < 4 * c.cell; ++y)
            for (int x = 0; x < 6 * c.cell; ++x)
                differ += pic.pixel(x, y) != game100.pixel(16 * x / c.cell, 16 * y / c.cell);
        EXPECT_EQ(differ, 0) << c.percent;
    }
    // 200 % is the default picture, byte for byte; the PNG keeps its palette at every scale.
    QFile a(render("", "default.png")), b(render("200", "s200.png"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    // QImage read directly keeps its stored format, unlike ReadPicture, which converts.
    EXPECT_EQ(QImage(render("25", "s25.png")).format(), QImage::Format_Indexed8);
}

TEST(RenderTool, ScaleRefusesEverythingButTheSixScales) {
    const TGameDescription g = ArtGame();
    TToolGame game(g);
    const QString kept = game.Path("kept.png");
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old picture");
    }
    // Values that parse as numbers, like 25.0 and 1e2, and values near or past the allowed range
    // are refused just as text is.
    for (const QString& bad : {"150", "0", "-25", "25.0", "abc", "", "4000", "1e2"}) {
        // Each value is tried both on a new path and over an existing file, which must keep its
        // old contents.
        for (const QString& out : {game.Path("new.png"), kept}) {
            TToolRun r = game.Run({"render", "Wide", out, "--scale=" + bad});
            EXPECT_EQ(r.Exit, 2) << qPrintable(bad);
            // The refusal is one line of error output, not one per problem.
            ASSERT_EQ(r.ErrLines().size(), 1) << qPrintable(r.Err);
            EXPECT_TRUE(r.Err.contains("--scale") && r.Err.contains("25, 50, 100, 200, 300 or 400"))
                << qPrintable(r.Err);
        }
    }
    EXPECT_FALSE(QFile::exists(game.Path("new.png")));
    QFile k(kept);
    ASSERT_TRUE(k.open(QIODevice::ReadOnly));
    EXPECT_EQ(k.readAll(), "old picture");
    // The option with no value is refused too.
    EXPECT_EQ(game.Run({"render", "Wide", kept, "--scale"}).Exit, 2);   // no value
}

TEST(RenderTool, MiniMapOfTheTilesKeepsTheSurround) {
    const TGameDescription g = ArtGame();
    TToolGame game(g);
    const QString classes = game.Path("classes.png"), tiles = game.Path("tiles.png");
    ASSERT_EQ(game.Run({"minimap", "Wide", classes}).Exit, 0);
    TToolRun r = game.Run({"minimap", "Wide", tiles, "--tiles"});
    ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
    const QImage a = ReadPicture(classes), b = ReadPicture(tiles);
    ASSERT_EQ(b.size(), QSize(264, 136));
    // The surround keeps its colour when tiles are drawn.
    EXPECT_EQ(b.pixel(0, 0), qRgb(240, 240, 240));
    // A plain background tile shows one of its own palette colours.
    const TLevelData& l = g.Levels[0].Level;
    const int offX = (264 - 30) / 2, offY = (136 - 12) / 2;
    for (int x = 0; x < 30; ++x) {
        // Only row 0 cells without a foreground are checked, so the pixel comes from a plain
        // background tile.
        if (l.Foreground(x, 0)) continue;
        const TGameTileset& ts = g.Tilesets[0];
        const TTileImage& t = ts.Tiles[size_t(l.Background(x, 0))];
        bool found = false;
        for (int py = 0; py < 16 && !found; ++py)
            for (int px = 0; px < 16 && !found; ++px)
                found = (ts.Palette[t.At(px, py)] | 0xff000000u) == b.pixel(offX + x, offY);
        EXPECT_TRUE(found) << "cell " << x;
        // The tile colour must also differ from the class colour drawn at the same cell.
        EXPECT_NE(a.pixel(offX + x, offY), b.pixel(offX + x, offY)) << "cell " << x;
    }
}

// Reads the tmx file: layer name -> gids, tilesets (firstgid -> trans), object names.
struct TTmx {
    int Width = 0, Height = 0;
    std::map<QString, std::vector<int>> Layers;
    // Keyed by the firstgid of the tileset holding the image.
    std::map<int, QString> Trans;
    std::map<int, QString> Images;
    // Group names carry a "group:" prefix in the same list as object names.
    QStringList ObjectNames;
};

TTmx ReadTmx(const QString& path) {
    TTmx t;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader x(&f);
    QString layer;
    // Image elements that follow are credited to the latest tileset start element seen.
    int firstGid = 0;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement) continue;
        const auto a = x.attributes();
        if (x.name() == u"map") {
            t.Width = a.value("width").toInt();
            t.Height = a.value("height").toInt();
        } else if (x.name() == u"tileset") {
            firstGid = a.value("firstgid").toInt();
        } else if (x.name() == u"image") {
            t.Trans[firstGid] = a.value("trans").toString();
            t.Images[firstGid] = a.value("source").toString();
        } else if (x.name() == u"layer") {
            // The name is held until the layer's data element is read.
            layer = a.value("name").toString();
        } else if (x.name() == u"data") {
            // The data is read as comma-separated numbers, and empty pieces are skipped.
            for (const QString& v : x.readElementText().split(',', Qt::SkipEmptyParts))
                t.Layers[layer].push_back(v.trimmed().toInt());
        } else if (x.name() == u"objectgroup") {
            t.ObjectNames << "group:" + a.value("name").toString();
        } else if (x.name() == u"object") {
            t.ObjectNames << a.value("name").toString();
        }
    }
    EXPECT_FALSE(x.hasError()) << qPrintable(x.errorString());
    return t;
}

TEST(RenderTool, TmxHoldsBothLayersTheSheetAndTheMarkers) {
    const TGameDescription g = ArtGame();
    TToolGame game(g);
    const QString out = game.Path("wide.tmx");
    TToolRun r = game.Run({"tmx", "0", out});
    ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
    TTmx t = ReadTmx(out);
    ASSERT_EQ(t.Width, 30);
    ASSERT_EQ(t.Height, 12);
    // 45 tiles fill three sheet rows: 60 squares per tileset.
    EXPECT_EQ(t.Trans[1], "");
    // 45 tiles at 20 per row need 3 rows, or 60 squares, so the foreground tileset starts at gid 1
    // + 60 = 61.
    EXPECT_EQ(t.Trans[61], "010000");
    EXPECT_EQ(t.Images[1], "wide_tiles.png");
    const TLevelData& l = g.Levels[0].Level;
    ASSERT_EQ(t.Layers["background"].size(), 360u);
    ASSERT_EQ(t.Layers["foreground"].size(), 360u);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 30; ++x) {
            // A background gid is the tile number plus 1, so tile 0 is never written as the empty
            // gid 0.
            EXPECT_EQ(t.Layers["background"][size_t(30 * y + x)], l.Background(x, y) + 1);
            const int fg = l.Foreground(x, y);
            // The foreground uses the second tileset, and an empty foreground cell is gid 0.
            EXPECT_EQ(t.Layers["foreground"][size_t(30 * y + x)], fg ? fg + 61 : 0);
        }
    for (const char* name : {"group:objects", "Borders", "Door 0", "Dest 0", "Door 1", "Dest 1",
                             "Sw 0", "Rw 0", "Lk 0", "B 0", "0 START", "1 BAT<&>"})
        EXPECT_TRUE(t.ObjectNames.contains(name)) << name;

    // The sheet beside it, tile pixels as described and the key colour elsewhere.
    QImage sheet = ReadPicture(game.Path("wide_tiles.png"));
    // The sheet is 20 columns by 3 rows of 16-pixel squares.
    ASSERT_EQ(sheet.size(), QSize(320, 48));
    // Tile 44 sits at column 4, row 2, which is pixel (64, 32). Square 50 must be all key colour.
    for (int n : {0, 7, 31, 44, 50})
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(sheet.pixel(16 * (n % 20) + x, 16 * (n / 20) + y),
                          DescribedPixel(g.Tilesets[0], n, x, y))
                    << n;
}

TEST(RenderTool, TiledRasterizesTheTmxLikeOurRender) {
    const QString rasterizer = QStandardPaths::findExecutable("tmxrasterizer");
    if (rasterizer.isEmpty()) GTEST_SKIP() << "tmxrasterizer is not installed";
    const TGameDescription g = ArtGame();
    TToolGame game(g);
    ASSERT_EQ(game.Run({"tmx", "0", game.Path("wide.tmx")}).Exit, 0);
    ASSERT_EQ(game.Run({"render", "0", game.Path("ours.bmp"), "--hide", "objects,markers"}).Exit, 0);
    // Scale 2 with no smoothing gives the same 32-pixel cells and doubled pixels as the render.
    // Hiding the objects layer matches the hidden objects and markers.
    const TToolRun t = RunTool(rasterizer, {"--scale", "2", "--no-smoothing", "--hide-layer",
                                            "objects", game.Path("wide.tmx"), game.Path("theirs.png")});
    ASSERT_EQ(t.Exit, 0) << qPrintable(t.Err);
    QImage ours = ReadPicture(game.Path("ours.bmp"));
    QImage theirs = ReadPicture(game.Path("theirs.png"));
    ASSERT_EQ(ours.size(), theirs.size());
    int differ = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x)
            if (ours.pixel(x, y) != theirs.pixel(x, y)) ++differ;
    EXPECT_EQ(differ, 0);
}

TEST(RenderTool, DemoLevelsMatchTheirDescription) {
    const TGameDescription g = DemoGameDescription();
    TToolGame game(g);
    for (int level = 0; level < int(g.Levels.size()); ++level) {
        // Each level overwrites the same file.
        const QString out = game.Path("demo.bmp");
        TToolRun r = game.Run({"render", QString::number(level), out, "--hide", "objects,markers"});
        ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
        EXPECT_EQ(CompareWithDescription(ReadPicture(out), g, level), 0)
            << "level " << level << " " << qPrintable(g.Levels[size_t(level)].Name);
    }
}

// PNG pictures: the largest demo level written in bands as PNG holds the pixels of its BMP, and
// Tiled's image loader reads it; the minimap and the tile sheet come as PNG too.
TEST(RenderTool, PngPicturesHoldThePixelsOfTheBmpOnes) {
    const TGameDescription g = DemoGameDescription();
    TToolGame game(g);
    // The largest level is chosen by cell area, and a tie keeps the earlier level.
    int largest = 0;
    for (int i = 0; i < int(g.Levels.size()); ++i)
        if (g.Levels[size_t(i)].Level.Width * g.Levels[size_t(i)].Level.Height >
            g.Levels[size_t(largest)].Level.Width * g.Levels[size_t(largest)].Level.Height)
            largest = i;
    const QString level = QString::number(largest);
    for (const char* cmd : {"render", "minimap"}) {
        SCOPED_TRACE(cmd);
        // The same level goes out as PNG and then as BMP, so the two files can be compared.
        TToolRun r = game.Run({cmd, level, game.Path("big.png")});
        ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
        r = game.Run({cmd, level, game.Path("big.bmp")});
        ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
        QImageReader reader(game.Path("big.png"));
        // The PNG file must really be in PNG format, not just named with that suffix.
        EXPECT_EQ(reader.format(), "png");
        const QImage png = ReadPicture(game.Path("big.png"));
        ASSERT_FALSE(png.isNull());
        // Both sides are converted to RGB32 first, so the comparison is of pixel values alone.
        EXPECT_TRUE(png == ReadPicture(game.Path("big.bmp")));
    }
    TToolRun r = game.Run({"sheet", "Castle", game.Path("sheet.png")});
    ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
    ASSERT_EQ(game.Run({"sheet", "Castle", game.Path("sheet.bmp")}).Exit, 0);
    EXPECT_TRUE(ReadPicture(game.Path("sheet.png")) == ReadPicture(game.Path("sheet.bmp")));

    // tmxrasterizer draws a map whose one tile is a level picture: it read the PNG.
    const QString rasterizer = QStandardPaths::findExecutable("tmxrasterizer");
    if (rasterizer.isEmpty()) GTEST_SKIP() << "tmxrasterizer is not installed";
    r = game.Run({"render", "0", game.Path("green.png")});
    ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
    const QImage green = ReadPicture(game.Path("green.png"));
    const QString w = QString::number(green.width()), h = QString::number(green.height());
    QFile map(game.Path("picture.tmx"));
    ASSERT_TRUE(map.open(QIODevice::WriteOnly));
    // The map is one tile whose image is the whole level picture, so Tiled must load the tool's
    // PNG to draw it.
    map.write(QString("<?xml version=\"1.0\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
                      "renderorder=\"right-down\" width=\"1\" height=\"1\" tilewidth=\"%1\" "
                      "tileheight=\"%2\" infinite=\"0\">\n <tileset firstgid=\"1\" name=\"p\" "
                      "tilewidth=\"%1\" tileheight=\"%2\" tilecount=\"1\" columns=\"1\">\n"
                      "  <image source=\"green.png\" width=\"%1\" height=\"%2\"/>\n </tileset>\n"
                      " <layer id=\"1\" name=\"l\" width=\"1\" height=\"1\"><data encoding=\"csv\">1"
                      "</data></layer>\n</map>\n")
                  .arg(w, h)
                  .toUtf8());
    map.close();
    // No scale is given, so the result should be the picture itself, pixel for pixel.
    r = RunTool(rasterizer, {"--no-smoothing", game.Path("picture.tmx"), game.Path("theirs.png")});
    ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
    EXPECT_TRUE(ReadPicture(game.Path("theirs.png")) == green);
}

} // namespace
