// The map renderer, checked at its pixels: tiles against a naive per-pixel reference, the
// incremental redraws, the overlay, the minimap, tile-class marks, grid, labels and the files it
// writes (mask cache, whole-level BMP).
#include "_engine.h"
#include "_errors.h"
#include "_prompts.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// Labels need a GUI application object for their font.
class TGuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (QCoreApplication::instance()) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_renderer";
        static char* argv[] = {name, nullptr};
        App = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { App.reset(); }

private:
    std::unique_ptr<QGuiApplication> App;
};
const auto* const GuiEnvironment = ::testing::AddGlobalTestEnvironment(new TGuiEnvironment);

constexpr QRgb Key = 0xff010000;
constexpr QRgb Poison = 0xff123456;

// Colour of pixel (x, y) of tile n of the test sheet: every tile different, tiles 10 to 19
// have transparent (key colour) pixels in a checker of 3 x 3 blocks, tile 19 entirely.
QRgb SheetPixel(int n, int x, int y) {
    if (n == 19) return Key;
    if (n >= 10 && n < 20 && ((x / 3 + y / 3) % 2 == 0)) return Key;
    return qRgb((n * 37 + x * 11) & 255, (n * 91 + y * 13) & 255, (x * y + n) & 255);
}

QImage MakeSheet(int tiles) {
    QImage sheet(320, 16 * ((tiles + 19) / 20), QImage::Format_RGB32);
    sheet.fill(Key);
    for (int n = 0; n < tiles; ++n)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                sheet.setPixel(16 * (n % 20) + x, 16 * (n / 20) + y, SheetPixel(n, x, y));
    return sheet;
}

// A mask made by hand: white where `transparent` says so.
QImage MakeMask(const QImage& sheet, const std::function<bool(int, int)>& transparent) {
    QImage m(sheet.size(), QImage::Format_Mono);
    m.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    m.fill(0);
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x)
            if (transparent(x, y)) m.setPixel(x, y, 1);
    return m;
}

struct TRendererTest : ::testing::Test {
    TScriptedPrompts Prompts;
    std::unique_ptr<TEngine> E = TEngine::Create(Prompts);
    TMap& Map = E->Map;
    TRenderer& R = E->Renderer;
    TRenderSettings TilesOnly;

    // A loaded level of w x h cells whose cells are all different, and a 30-tile sheet.
    void SetUp() override {
        R.Initialize();
        E->Tileset.TileSheet = MakeSheet(30);
        E->Tileset.MaskSheet =
            MakeMask(E->Tileset.TileSheet, [&](int x, int y) { return E->Tileset.TileSheet.pixel(x, y) == Key; });
        TilesOnly.ShowObjects = TilesOnly.ShowMarkers = false;
        Load(12, 9);
    }

    void Load(int w, int h) {
        Map.Loaded = true;
        Map.Width = uint16_t(w);
        Map.Height = uint16_t(h);
        std::memset(static_cast<void*>(&Map.Block), 0, sizeof Map.Block);
        for (auto& o : Map.Block.Objects) o.ObjType = 65535;
        std::memset(Map.Block.HurtFlags, 1, sizeof Map.Block.HurtFlags);
        Map.Block.BorderRight = uint16_t(w);
        Map.Block.BorderBottom = uint16_t(h);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                Map.Cell(x, y) = MakeCell(uint16_t((x + 3 * y) % 10),
                                          (x + y) % 3 == 0 ? uint16_t(10 + (x * y) % 10) : 0);
    }

    // A 30 x 20 level with a marker of every kind (the first `doors` of two doors, a switch that
    // removes an area, an object, the player's start), and settings that draw everything.
    TRenderSettings LoadEveryMarker(int doors) {
        Load(30, 20);
        TRenderSettings s;
        s.ShowGrid = s.MarkTiles = true;
        Map.Block.ItemTiles = {4, 6};
        Map.Block.SolidTileEnd = 2;
        Map.Block.DoorCount = uint16_t(doors);
        Map.Block.Doors[0] = {5, 7, 4, 5, 100, 180, 1, 9, 2, 8};
        Map.Block.Doors[1] = {12, 12, 9, 9, 5, 7, 0, 0, 0, 0};
        Map.Block.SwitchCount = 1;
        Map.Block.Switches[0] = {9, 6, 1, 4, 8, 3, 5, 2, {}};
        Map.Block.Objects[3] = {0, 150, 120, 0, 0, {}, 0, {}, 0, 0, {}, 0};
        Map.Block.Sprites[0].LastX = 40;
        Map.Block.Sprites[0].LastY = 60;
        return s;
    }

    // A canvas of the view's size, filled with a colour no picture has.
    static QImage Canvas(int cols, int rows, QRgb fill = Poison) {
        QImage c(32 * cols, 32 * rows, QImage::Format_RGB32);
        c.fill(fill);
        return c;
    }

    QImage Full(int sx, int sy, int cols, int rows, const TRenderSettings& s, int door = -1) {
        QImage c = Canvas(cols, rows);
        R.DrawMap(c, uint16_t(sx), uint16_t(sy), uint16_t(cols), uint16_t(rows), 0, 0, Map.Cells,
                  door, s, false);
        return c;
    }

    void Incremental(QImage& c, int sx, int sy, int cols, int rows, const TRenderSettings& s) {
        R.DrawMap(c, uint16_t(sx), uint16_t(sy), uint16_t(cols), uint16_t(rows), 0, 0, Map.Cells, -1,
                  s, true);
    }
};

// The tile steps pixel by pixel: each tile pixel a 2 x 2 block, the foreground where the mask is
// black (or everywhere without transparency), key colour beyond the sheet.
QImage Reference(const TMap& map, const QImage& sheet, const QImage& mask, int sx, int sy,
                 int cols, int rows, int ox, int oy, QSize canvas, const TRenderSettings& s) {
    QImage out(canvas, QImage::Format_RGB32);
    out.fill(Poison);
    auto tilePixel = [&](int t, int x, int y) -> QRgb {
        int px = 16 * (t % 20) + x, py = 16 * (t / 20) + y;
        return py < sheet.height() ? sheet.pixel(px, py) : Key;
    };
    auto clear = [&](int t, int x, int y) {
        int px = 16 * (t % 20) + x, py = 16 * (t / 20) + y;
        return py < mask.height() ? qGray(mask.pixel(px, py)) > 128 : true;
    };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            TMapCell c = map.Cell(sx + i, sy + j);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    QPoint p(ox + 32 * i + x, oy + 32 * j + y);
                    if (!out.rect().contains(p)) continue;
                    QRgb v = s.ShowBackground ? tilePixel(CellBackground(c), x / 2, y / 2)
                                              : qRgb(160, 224, 255);
                    uint16_t f = CellForeground(c);
                    if (s.ShowForeground && f &&
                        !(s.TransparentForeground && clear(f, x / 2, y / 2)))
                        v = tilePixel(f, x / 2, y / 2);
                    out.setPixel(p, v);
                }
        }
    return out;
}

// Pixels where two pictures differ.
int Differences(const QImage& a, const QImage& b) {
    EXPECT_EQ(a.size(), b.size());
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

// The smallest rectangle holding every pixel that differs.
QRect ChangedArea(const QImage& before, const QImage& after) {
    QRect r;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) r |= QRect(x, y, 1, 1);
    return r;
}

// ---------------------------------------------------------------------------------------------
// Tiles

TEST_F(TRendererTest, TilesMatchTheNaiveReferenceForEveryLayerSetting) {
    // Cells beyond the sheet (tile 45 of 40 squares) and fully transparent foregrounds included.
    Map.Cell(2, 1) = MakeCell(45, 19);
    Map.Cell(3, 1) = MakeCell(5, 45);
    struct TCase {
        bool bg, fg, transparent;
    } cases[] = {{true, true, true}, {true, true, false}, {false, true, true},
                 {true, false, true}, {false, false, false}};
    for (const TCase& c : cases) {
        TRenderSettings s = TilesOnly;
        s.ShowBackground = c.bg;
        s.ShowForeground = c.fg;
        s.TransparentForeground = c.transparent;
        QImage got = Full(1, 1, 8, 6, s);
        QImage want = Reference(Map, E->Tileset.TileSheet, E->Tileset.MaskSheet, 1, 1, 8, 6, 0, 0,
                                got.size(), s);
        EXPECT_EQ(Differences(got, want), 0) << c.bg << c.fg << c.transparent;
    }
}

TEST_F(TRendererTest, TransparencyComesFromTheMaskNotFromTheSheet) {
    // A hand-edited mask: the left half of every tile transparent, whatever the colours.
    E->Tileset.MaskSheet = MakeMask(E->Tileset.TileSheet, [](int x, int) { return x % 16 < 8; });
    for (int x = 0; x < 12; ++x) Map.Cell(x, 0) = MakeCell(1, uint16_t(2 + x));
    QImage got = Full(0, 0, 12, 1, TilesOnly);
    QImage want = Reference(Map, E->Tileset.TileSheet, E->Tileset.MaskSheet, 0, 0, 12, 1, 0, 0,
                            got.size(), TilesOnly);
    EXPECT_EQ(Differences(got, want), 0);
    EXPECT_EQ(got.pixel(0, 0), SheetPixel(1, 0, 0));       // background shows on the left
    EXPECT_EQ(got.pixel(17, 0), SheetPixel(2, 8, 0));      // foreground on the right
}

TEST_F(TRendererTest, OffsetsAndSmallCanvasesClipTheTiles) {
    for (QPoint offset : {QPoint(-20, -7), QPoint(13, 45), QPoint(0, 0)}) {
        QImage got(100, 70, QImage::Format_RGB32);
        got.fill(Poison);
        R.DrawMap(got, 2, 1, 5, 4, offset.x(), offset.y(), Map.Cells, -1, TilesOnly, false);
        QImage want = Reference(Map, E->Tileset.TileSheet, E->Tileset.MaskSheet, 2, 1, 5, 4,
                                offset.x(), offset.y(), got.size(), TilesOnly);
        EXPECT_EQ(Differences(got, want), 0) << offset.x() << "," << offset.y();
    }
}

TEST_F(TRendererTest, NewSheetAndCustomSheetSizesAreFollowed) {
    Full(0, 0, 4, 4, TilesOnly);   // caches the first sheet
    // A custom image narrower and lower than a tile sheet; the mask stays the old one.
    QImage custom(200, 20, QImage::Format_RGB32);
    for (int y = 0; y < custom.height(); ++y)
        for (int x = 0; x < custom.width(); ++x) custom.setPixel(x, y, qRgb(x, y * 9, 77));
    E->Tileset.TileSheet = custom;
    Map.Cell(0, 0) = MakeCell(3, 0);     // inside the image
    Map.Cell(1, 0) = MakeCell(12, 0);    // reaches beyond the image's right edge
    Map.Cell(2, 0) = MakeCell(21, 0);    // row 1, partly below the image
    QImage got = Full(0, 0, 3, 1, TilesOnly);
    EXPECT_EQ(got.pixel(2, 2), custom.pixel(49, 1));
    EXPECT_EQ(got.pixel(32 + 2 * 7, 0), custom.pixel(199, 0));
    EXPECT_EQ(got.pixel(32 + 2 * 8, 0), Key);
    EXPECT_EQ(got.pixel(64 + 2, 6), custom.pixel(17, 19));
    EXPECT_EQ(got.pixel(64 + 2, 8), Key);
}

TEST_F(TRendererTest, HiddenLayersGiveTheFlatBackgroundColour) {
    TRenderSettings off;
    off.ShowBackground = off.ShowForeground = off.TransparentForeground = false;
    off.ShowObjects = off.ShowMarkers = off.MarkTiles = off.ShowGrid = false;
    Map.Block.Objects[0].ObjType = 0;   // would show with objects on
    QImage c = R.RenderLevelPicture(off);
    ASSERT_EQ(c.size(), QSize(32 * 12, 32 * 9));
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) ASSERT_EQ(c.pixel(x, y), qRgb(160, 224, 255));
}

TEST_F(TRendererTest, NothingIsDrawnWithoutALevel) {
    Map.Loaded = false;
    R.InvalidateTile(1, 1);
    QImage c = Canvas(4, 4);
    Incremental(c, 3, 2, 4, 4, TRenderSettings());
    EXPECT_EQ(Differences(c, Canvas(4, 4)), 0);
    EXPECT_TRUE(R.DirtyValid);
    EXPECT_EQ(R.LastScrollX, 0);
    EXPECT_TRUE(R.RenderLevelPicture(TRenderSettings()).isNull());
}

// ---------------------------------------------------------------------------------------------
// Incremental drawing

TEST_F(TRendererTest, AnEditRedrawsOnlyTheDirtyCellsInView) {
    TRenderSettings s;   // markers and objects on: they must not spill outside the dirty cells
    s.ShowGrid = s.MarkTiles = true;
    Map.Block.DoorCount = 1;
    Map.Block.Doors[0] = {2, 5, 2, 4, 40, 40, 0, 0, 0, 0};
    QImage c = Canvas(8, 6);
    Incremental(c, 2, 1, 8, 6, s);   // first draw: whole view

    Map.Cell(4, 2) = MakeCell(7, 11);
    Map.Cell(6, 3) = MakeCell(8, 0);
    R.BeginChange();
    R.InvalidateTile(4, 2);
    R.InvalidateTile(6, 3);
    c.fill(Poison);
    Incremental(c, 2, 1, 8, 6, s);
    // Cells (4..6, 2..3) of the level are view cells (2..4, 1..2).
    EXPECT_EQ(ChangedArea(Canvas(8, 6), c), QRect(64, 32, 96, 64));
    QImage full = Full(2, 1, 8, 6, s);
    EXPECT_EQ(Differences(c.copy(64, 32, 96, 64), full.copy(64, 32, 96, 64)), 0);
    EXPECT_FALSE(R.DirtyValid);
}

// The level model reports its edits, undos included, through the engine's wiring.
TEST_F(TRendererTest, EditsThroughTheLevelModelRedrawWhatTheyChanged) {
    const QImage poison = Canvas(6, 5);
    QImage c = Canvas(6, 5);
    Incremental(c, 1, 1, 6, 5, TilesOnly);

    Map.FillArea(3, 2, 2, 2, 25);
    c.fill(Poison);
    Incremental(c, 1, 1, 6, 5, TilesOnly);
    EXPECT_EQ(ChangedArea(poison, c), QRect(64, 32, 64, 64));
    EXPECT_EQ(Differences(c.copy(64, 32, 64, 64), Full(1, 1, 6, 5, TilesOnly).copy(64, 32, 64, 64)), 0);

    Map.Undo();
    c.fill(Poison);
    Incremental(c, 1, 1, 6, 5, TilesOnly);
    EXPECT_EQ(ChangedArea(poison, c), QRect(64, 32, 64, 64));
    EXPECT_EQ(c.pixel(64, 32), Full(1, 1, 6, 5, TilesOnly).pixel(64, 32));

    // A fill wholly outside the level changes nothing: neither picture is touched.
    Map.FillArea(100, 100, 2, 2, 25);
    QImage mini(264, 136, QImage::Format_RGB32);
    mini.fill(Poison);
    R.DrawMiniMap(mini, Map.Cells, Map.Width, Map.Height);
    c.fill(Poison);
    Incremental(c, 1, 1, 6, 5, TilesOnly);
    EXPECT_EQ(Differences(c, poison), 0);
    EXPECT_EQ(mini.pixel(130, 66), Poison);
}

TEST_F(TRendererTest, DirtyCellsPartlyOutsideTheViewAreClipped) {
    QImage c = Canvas(5, 4);
    Incremental(c, 3, 3, 5, 4, TilesOnly);
    R.InvalidateTile(0, 0);     // up and left of the view
    R.InvalidateTile(4, 4);     // view cell (1, 1)
    c.fill(Poison);
    Incremental(c, 3, 3, 5, 4, TilesOnly);
    EXPECT_EQ(ChangedArea(Canvas(5, 4), c), QRect(0, 0, 64, 64));
}

TEST_F(TRendererTest, DrawsNothingForChangesOutsideTheViewOrNoChangeAtAll) {
    QImage c = Canvas(5, 4);
    Incremental(c, 3, 3, 5, 4, TRenderSettings());

    // Changed cells that all lie outside the view: nothing drawn, the rectangle is consumed.
    R.BeginChange();
    R.InvalidateTile(0, 0);
    R.InvalidateTile(11, 1);
    c.fill(Poison);
    Incremental(c, 3, 3, 5, 4, TRenderSettings());
    EXPECT_EQ(Differences(c, Canvas(5, 4)), 0);
    EXPECT_FALSE(R.DirtyValid);

    // An edit that wrote no cell: the next draw is skipped, the one after draws everything.
    R.BeginChange();
    EXPECT_TRUE(R.SkipNextDraw);
    Incremental(c, 3, 3, 5, 4, TRenderSettings());
    EXPECT_EQ(Differences(c, Canvas(5, 4)), 0);
    EXPECT_FALSE(R.SkipNextDraw);
    Incremental(c, 3, 3, 5, 4, TRenderSettings());
    EXPECT_EQ(Differences(c, Full(3, 3, 5, 4, TRenderSettings())), 0);

    // BeginChange while a rectangle is pending does not arm the skip.
    R.InvalidateTile(4, 4);
    R.BeginChange();
    EXPECT_FALSE(R.SkipNextDraw);
}

TEST_F(TRendererTest, NonIncrementalDrawsLeaveTheIncrementalStateAlone) {
    R.InvalidateTile(2, 2);
    R.BeginChange();
    Full(4, 4, 3, 3, TRenderSettings());
    EXPECT_TRUE(R.DirtyValid);
    EXPECT_EQ(R.LastScrollX, 0);
    EXPECT_EQ(R.DirtyRect[0], 2);
}

struct TScrollCase {
    int fromX, fromY, toX, toY;
    bool shifts;   // only a strip is drawn
};

class TScrollTest : public TRendererTest, public ::testing::WithParamInterface<TScrollCase> {};

TEST_P(TScrollTest, GivesThePictureOfAFullRedraw) {
    const TScrollCase& sc = GetParam();
    const TRenderSettings s = LoadEveryMarker(2);

    const int cols = 8, rows = 6;
    // The view as drawn at the first position.
    auto startAt = [&](QImage& c) {
        c = Full(sc.fromX, sc.fromY, cols, rows, s);
        R.LastScrollX = uint16_t(sc.fromX);
        R.LastScrollY = uint16_t(sc.fromY);
        R.DirtyValid = R.SkipNextDraw = false;
        R.TakeDamage();
    };
    QImage c;
    startAt(c);
    Incremental(c, sc.toX, sc.toY, cols, rows, s);
    EXPECT_EQ(Differences(c, Full(sc.toX, sc.toY, cols, rows, s)), 0);
    // Every pixel of the view moved, also where the old pixels were shifted: all of it is to be
    // shown again.
    EXPECT_EQ(R.TakeDamage(), c.rect());
    EXPECT_EQ(R.LastScrollX, sc.toX);
    EXPECT_EQ(R.LastScrollY, sc.toY);

    // A change that nobody reported, in a cell that both views show: it appears only when the
    // whole view is drawn again, not when the old pixels are shifted.
    const int spyX = std::max(sc.fromX, sc.toX), spyY = std::max(sc.fromY, sc.toY);
    startAt(c);
    Map.Cell(spyX, spyY) = MakeCell(25, 0);
    Incremental(c, sc.toX, sc.toY, cols, rows, s);
    const QRect spy(32 * (spyX - sc.toX), 32 * (spyY - sc.toY), 32, 32);
    EXPECT_EQ(Differences(c.copy(spy), Full(sc.toX, sc.toY, cols, rows, s).copy(spy)) == 0,
              !sc.shifts);
}

INSTANTIATE_TEST_SUITE_P(Scrolls, TScrollTest,
                         ::testing::Values(TScrollCase{5, 4, 4, 4, true},     // left by 1
                                           TScrollCase{5, 4, 8, 4, true},     // right by 3
                                           TScrollCase{5, 4, 12, 4, true},    // right by cols - 1
                                           TScrollCase{5, 4, 13, 4, false},   // right by cols
                                           TScrollCase{5, 8, 5, 6, true},     // up by 2
                                           TScrollCase{5, 3, 5, 8, true},     // down by rows - 1
                                           TScrollCase{5, 3, 5, 9, false},    // down by rows
                                           TScrollCase{5, 4, 6, 5, false}));  // both axes

TEST_F(TRendererTest, AScrollWithAPendingEditRedrawsTheWholeView) {
    QImage c = Canvas(5, 4);
    Incremental(c, 2, 2, 5, 4, TilesOnly);
    Map.Cell(6, 3) = MakeCell(25, 0);   // unreported, in the part that a shift would keep
    R.InvalidateTile(0, 8);
    Incremental(c, 3, 2, 5, 4, TilesOnly);
    EXPECT_EQ(Differences(c, Full(3, 2, 5, 4, TilesOnly)), 0);
}

// ---------------------------------------------------------------------------------------------
// Overlay

struct TOverlayCase {
    int scrollX, scrollY, x, y, w, h;
    TPenStyle style;
    bool visible;
};

class TOverlayTest : public TRendererTest, public ::testing::WithParamInterface<TOverlayCase> {};

TEST_P(TOverlayTest, RestoreLeavesTheCanvasAsItWas) {
    const TOverlayCase& oc = GetParam();
    const int cols = 6, rows = 5;
    QImage c = Canvas(cols, rows);
    Incremental(c, oc.scrollX, oc.scrollY, cols, rows, TRenderSettings());
    const QImage before = c.copy();
    R.DrawOverlay(c, uint16_t(oc.scrollX), uint16_t(oc.scrollY), cols, rows, uint16_t(oc.x),
                  uint16_t(oc.y), uint16_t(oc.w), uint16_t(oc.h), oc.style, QColor(255, 0, 0));
    EXPECT_EQ(Differences(c, before) > 0, oc.visible);
    EXPECT_TRUE(R.SaveRect.isEmpty() || QRect(0, 0, 32 * cols, 32 * rows).contains(R.SaveRect));
    EXPECT_TRUE(R.SaveRect.contains(ChangedArea(before, c)) || !oc.visible);
    R.RestoreOverlay(c);
    EXPECT_EQ(Differences(c, before), 0);
    EXPECT_FALSE(R.SaveValid);
    // An incremental draw takes the overlay away before anything else.
    R.DrawOverlay(c, uint16_t(oc.scrollX), uint16_t(oc.scrollY), cols, rows, uint16_t(oc.x),
                  uint16_t(oc.y), uint16_t(oc.w), uint16_t(oc.h), oc.style, QColor(255, 0, 0));
    R.BeginChange();
    Incremental(c, oc.scrollX, oc.scrollY, cols, rows, TRenderSettings());
    EXPECT_EQ(Differences(c, before), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Overlays, TOverlayTest,
    ::testing::Values(TOverlayCase{0, 0, 16, 16, 16, 16, TPenStyle::Solid, true},
                      TOverlayCase{2, 1, 40, 20, 48, 32, TPenStyle::Dotted, true},
                      TOverlayCase{2, 1, 24, 10, 30, 30, TPenStyle::Solid, true},      // left, top out
                      TOverlayCase{0, 0, 80, 64, 64, 64, TPenStyle::Dotted, true},     // right, bottom out
                      TOverlayCase{0, 0, 65520, 65520, 16, 16, TPenStyle::Solid, false},  // wrapped
                      TOverlayCase{0, 0, 200, 20, 16, 16, TPenStyle::Solid, false},    // right of view
                      TOverlayCase{3, 3, 0, 0, 16, 16, TPenStyle::Dotted, false}));    // left of view

TEST_F(TRendererTest, OverlayOutlineCoversItsCellAndTheSaveBitmapOnlyGrows) {
    QImage c = Canvas(6, 5);
    Incremental(c, 0, 0, 6, 5, TilesOnly);
    R.DrawOverlay(c, 0, 0, 6, 5, 16, 16, 16, 16, TPenStyle::Solid, QColor(192, 32, 192));
    EXPECT_EQ(c.pixel(32, 32), qRgb(192, 32, 192));
    EXPECT_EQ(c.pixel(63, 63), qRgb(192, 32, 192));
    EXPECT_EQ(c.pixel(63, 40), qRgb(192, 32, 192));
    EXPECT_NE(c.pixel(64, 64), qRgb(192, 32, 192));
    EXPECT_NE(c.pixel(40, 40), qRgb(192, 32, 192));
    EXPECT_EQ(R.SaveBitmap.size(), QSize(128, 128));

    R.DrawOverlay(c, 0, 0, 6, 5, 0, 0, 90, 70, TPenStyle::Dotted, QColor(255, 0, 0));
    EXPECT_EQ(R.SaveBitmap.size(), QSize(181, 141));
    R.DrawOverlay(c, 0, 0, 6, 5, 16, 16, 16, 16, TPenStyle::Solid, QColor(255, 0, 0));
    EXPECT_EQ(R.SaveBitmap.size(), QSize(181, 141));
    // The restore puts back the cell under the last overlay only.
    R.RestoreOverlay(c);
    EXPECT_EQ(Differences(c, Full(0, 0, 6, 5, TilesOnly)), 0);
}

// The overlay draws outlines from shapes it keeps; they must be the painter's own pixels,
// wherever the outline lies and whatever its size and pen.
TEST_F(TRendererTest, OverlayOutlinesAreThePaintersPixels) {
    const QImage base = Full(0, 0, 6, 5, TilesOnly);
    for (TPenStyle style : {TPenStyle::Solid, TPenStyle::Dotted})
        for (int w : {1, 2, 3, 8, 16, 21, 40})
            for (int h : {1, 2, 5, 16, 19, 38})
                for (int x : {0, 3, 16, 31, 40})
                    for (int y : {0, 1, 16, 27}) {
                        QImage c = base;
                        R.SaveValid = false;
                        R.DrawOverlay(c, 0, 0, 6, 5, uint16_t(x), uint16_t(y), uint16_t(w), uint16_t(h),
                                      style, QColor(255, 0, 0));
                        QImage want = base;
                        {
                            QPainter p(&want);
                            p.setRenderHint(QPainter::Antialiasing, false);
                            p.setClipRect(QRect(2 * x, 2 * y, 2 * w + 1, 2 * h + 1) & want.rect());
                            QPen pen(QColor(255, 0, 0), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
                            if (style == TPenStyle::Dotted) pen.setDashPattern({1.0, 1.0});
                            p.setPen(pen);
                            p.drawRect(QRect(2 * x, 2 * y, 2 * w - 1, 2 * h - 1));
                        }
                        ASSERT_EQ(Differences(c, want), 0) << int(style) << " " << w << "x" << h << " at " << x << "," << y;
                    }
}

// ---------------------------------------------------------------------------------------------
// Tile classes, marks and minimap

TEST(TileClasses, RulesAreTestedInOrderAndTheLastMatchWins) {
    TLevelBlock b;
    std::memset(static_cast<void*>(&b), 0, sizeof b);
    std::memset(b.HurtFlags, 1, sizeof b.HurtFlags);
    b.PlatformTileEnd = 20;
    b.SolidTileEnd = 10;
    b.HurtFlags[30] = 0;
    b.HurtFlags[5] = 0;
    b.TransparentTiles = {40, 49};
    b.ClimbableTiles = {50, 51};
    b.LadderTiles = {52, 52};
    b.RailTiles = {53, 53};
    b.FrontTiles = {3, 3};
    b.BoundaryTiles = {60, 60};
    b.ItemTiles = {7, 7};
    struct TCase {
        TMapCell cell;
        QRgb mark, mini;
    } cases[] = {
        {MakeCell(100, 0), 0, qRgb(160, 224, 255)},                     // nothing
        {MakeCell(100, 42), 0, qRgb(96, 160, 192)},                     // transparent foreground
        {MakeCell(42, 0), 0, qRgb(160, 224, 255)},                      // ... but not as background
        {MakeCell(15, 0), qRgb(112, 80, 112), qRgb(112, 80, 112)},      // platform
        {MakeCell(4, 0), qRgb(255, 0, 0), qRgb(16, 80, 112)},           // solid after platform
        {MakeCell(5, 0), qRgb(192, 108, 0), qRgb(192, 108, 0)},         // hurting solid tile
        {MakeCell(0, 30), qRgb(192, 108, 0), qRgb(192, 108, 0)},        // foreground decides
        {MakeCell(50, 0), qRgb(0, 208, 0), qRgb(0, 208, 0)},            // climbable
        {MakeCell(52, 0), qRgb(192, 192, 192), qRgb(192, 192, 192)},    // ladder
        {MakeCell(53, 0), qRgb(192, 192, 192), qRgb(192, 192, 192)},    // rail
        {MakeCell(3, 0), 0, qRgb(255, 0, 255)},                         // front over solid
        {MakeCell(60, 0), qRgb(255, 0, 255), qRgb(208, 32, 32)},        // boundary
        {MakeCell(7, 0), qRgb(255, 255, 0), qRgb(255, 255, 0)},         // item over solid
        {MakeCell(0, 600), 0, qRgb(160, 224, 255)},                     // beyond the hurt table
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TileMarkColor(b, c.cell), c.mark) << std::hex << c.cell;
        EXPECT_EQ(MiniMapColor(b, c.cell), c.mini) << std::hex << c.cell;
    }
}

TEST_F(TRendererTest, MarksAreAnXInTheMarkColour) {
    Map.Block.SolidTileEnd = 5;
    Map.Block.ItemTiles = {3, 3};
    Map.Cell(0, 0) = MakeCell(3, 0);   // item below the solid end: yellow
    Map.Cell(1, 0) = MakeCell(4, 0);   // solid: red
    Map.Cell(2, 0) = MakeCell(9, 0);   // no mark
    TRenderSettings s = TilesOnly;
    s.MarkTiles = true;
    QImage c = Full(0, 0, 3, 1, s);
    QImage plain = Full(0, 0, 3, 1, TilesOnly);
    EXPECT_EQ(c.pixel(16, 16), qRgb(255, 255, 0));
    EXPECT_EQ(c.pixel(16, 15), qRgb(255, 255, 0));   // the other diagonal crosses there too
    EXPECT_EQ(c.pixel(32 + 5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(c.pixel(32 + 26, 5), qRgb(255, 0, 0));
    EXPECT_EQ(c.pixel(2, 20), plain.pixel(2, 20));
    EXPECT_EQ(Differences(c.copy(64, 0, 32, 32), plain.copy(64, 0, 32, 32)), 0);
}

TEST_F(TRendererTest, MiniMapIsCentredAndSurrounded) {
    struct TCase {
        int w, h, offX, offY;
    } cases[] = {{264, 136, 0, 0}, {263, 136, 0, 0}, {100, 50, 82, 43}, {1, 1, 131, 67}};
    for (const TCase& tc : cases) {
        Load(tc.w, tc.h);
        QImage m(264, 136, QImage::Format_RGB32);
        m.fill(Poison);
        R.DrawMiniMap(m, Map.Cells, tc.w, tc.h);
        for (int y = 0; y < 136; ++y)
            for (int x = 0; x < 264; ++x) {
                bool inside = x >= tc.offX && x < tc.offX + tc.w && y >= tc.offY && y < tc.offY + tc.h;
                QRgb want = inside ? MiniMapColor(Map.Block, Map.Cell(x - tc.offX, y - tc.offY))
                                   : MiniMapSurroundColor;
                ASSERT_EQ(m.pixel(x, y), want) << tc.w << "x" << tc.h << " at " << x << "," << y;
            }
    }
}

// Tile 0 of an empty cell is its foreground value too, so it takes the transparent-foreground
// colour when the transparent range holds 0; a cell without a foreground tile but with another
// background does not.
TEST_F(TRendererTest, MiniMapGivesAnEmptyCellTheTransparentColourWhenTileZeroIsTransparent) {
    Load(2, 1);
    TLevelBlock& b = Map.Block;
    b.ClimbableTiles = b.LadderTiles = b.RailTiles = b.FrontTiles = b.BoundaryTiles =
        b.ItemTiles = {1, 1};
    b.TransparentTiles = {0, 5};
    Map.Cell(0, 0) = MakeCell(0, 0);
    Map.Cell(1, 0) = MakeCell(5, 0);
    QImage m(264, 136, QImage::Format_RGB32);
    m.fill(Poison);
    R.DrawMiniMap(m, Map.Cells, 2, 1);
    EXPECT_EQ(m.pixel(131, 67), qRgb(96, 160, 192));
    EXPECT_EQ(m.pixel(132, 67), qRgb(160, 224, 255));
}

TEST_F(TRendererTest, MiniMapRepaintsOnlyTheDirtyCells) {
    Load(100, 50);
    Map.Block.SolidTileEnd = 5;
    QImage m(264, 136, QImage::Format_RGB32);
    R.DrawMiniMap(m, Map.Cells, 100, 50);
    Map.Cell(10, 20) = MakeCell(1, 0);
    Map.Cell(12, 21) = MakeCell(1, 0);
    R.BeginChange();
    R.InvalidateTile(10, 20);
    R.InvalidateTile(12, 21);
    m.fill(Poison);
    R.DrawMiniMap(m, Map.Cells, 100, 50);
    EXPECT_EQ(ChangedArea([] { QImage p(264, 136, QImage::Format_RGB32); p.fill(Poison); return p; }(), m),
              QRect(82 + 10, 43 + 20, 3, 2));
    EXPECT_EQ(m.pixel(92, 63), qRgb(16, 80, 112));
    EXPECT_TRUE(R.DirtyValid);   // the map view consumes it, not the minimap

    // After an edit that changed nothing the minimap is left alone.
    R.DirtyValid = false;
    R.BeginChange();
    m.fill(Poison);
    R.DrawMiniMap(m, Map.Cells, 100, 50);
    EXPECT_EQ(m.pixel(0, 0), Poison);
    EXPECT_EQ(m.pixel(92, 63), Poison);
}

// ---------------------------------------------------------------------------------------------
// Grid, markers, objects

TEST_F(TRendererTest, GridLinesFallOnEvenLevelBoundaries) {
    TRenderSettings s = TilesOnly;
    s.ShowGrid = true;
    const QRgb grey = qRgb(128, 128, 128);
    for (int sx : {2, 3}) {
        QImage c = Full(sx, 2, 6, 4, s);
        QImage plain = Full(sx, 2, 6, 4, TilesOnly);
        const bool even = sx % 2 == 0;
        // A vertical line at view column 0 only when scrollX is even, and one at 32 otherwise.
        EXPECT_EQ(c.pixel(0, 50) == grey, even) << sx;
        EXPECT_EQ(c.pixel(32, 50) == grey, !even) << sx;
        EXPECT_EQ(c.pixel(64, 50) == grey, even) << sx;
        EXPECT_EQ(c.pixel(16, 50), plain.pixel(16, 50));
        // Horizontal lines: scrollY 2 is even.
        EXPECT_EQ(c.pixel(20, 64), grey);
        EXPECT_EQ(c.pixel(20, 40), plain.pixel(20, 40));
    }
}

// Pixels of `color` in `area` of `image`.
QImage ColourPixels(const QImage& image, const QRect& area, QRgb color) {
    QImage m(area.size(), QImage::Format_RGB32);
    m.fill(0xff000000u);
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if (image.pixel(area.x() + x, area.y() + y) == color) m.setPixel(x, y, 0xffffffffu);
    return m;
}

bool HasColour(const QImage& image, const QRect& area, QRgb color) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == color) return true;
    return false;
}

// `text` drawn with the label font at (x, y) on an empty picture, as coloured pixels.
QImage LabelAlone(QSize size, int x, int y, const QString& text, QRgb color) {
    QImage c(size, QImage::Format_RGB32);
    c.fill(0xff000000u);
    QPainter p(&c);
    p.setFont(TRenderer::LabelFont());
    p.setPen(QColor::fromRgb(color));
    p.drawText(QPoint(x, y + QFontMetrics(p.font()).ascent()), text);
    p.end();
    return c;
}

TEST_F(TRendererTest, DoorLabelsCountFromZeroAndOnlyTheSelectedDoorShowsItsBorders) {
    Load(20, 12);
    TRenderSettings s = TilesOnly;
    s.ShowMarkers = true;
    s.ShowBackground = s.ShowForeground = false;   // a flat background for the labels
    const QRgb door = qRgb(128, 64, 192), yellow = qRgb(255, 255, 0);
    Map.Block.DoorCount = 10;
    for (int i = 0; i < 10; ++i) Map.Block.Doors[i] = {30, 30, 30, 30, 0, 0, 0, 0, 0, 0};
    Map.Block.Doors[0] = {1, 3, 1, 2, 160, 120, 0, 0, 0, 0};
    Map.Block.Doors[9] = {5, 8, 6, 7, 16, 150, 2, 10, 1, 9};

    QImage c = Full(0, 0, 20, 12, s, -1);
    const QSize size = c.size();
    struct TLabel {
        int x, y;
        QString text;
    } labels[] = {{32 + 4, 32 + 4, "Door 0"}, {320, 240, "Dest 0"},
                  {160 + 4, 192 + 4, "Door 9"}, {32, 300, "Dest 9"}};
    for (const TLabel& l : labels) {
        // Wide enough that a label with one more digit would show.
        QRect area(l.x, l.y, 52, 16);
        QImage want = ColourPixels(LabelAlone(size, l.x, l.y, l.text, door), area, door);
        EXPECT_TRUE(HasColour(want, want.rect(), 0xffffffffu));
        EXPECT_EQ(Differences(ColourPixels(c, area, door), want), 0) << qPrintable(l.text);
    }
    // The outline of door 9 runs from (160, 192) to (288, 256).
    EXPECT_EQ(c.pixel(200, 192), door);
    EXPECT_EQ(c.pixel(160, 220), door);
    EXPECT_EQ(c.pixel(288, 220), door);
    EXPECT_FALSE(HasColour(c, c.rect(), yellow)) << "no door borders without a selected door";

    QImage sel = Full(0, 0, 20, 12, s, 9);
    // Borders of door 9: columns 2 and 10, rows 1 and 9.
    EXPECT_EQ(sel.pixel(64, 100), yellow);
    EXPECT_EQ(sel.pixel(320, 100), yellow);
    EXPECT_EQ(sel.pixel(150, 32), yellow);
    EXPECT_EQ(sel.pixel(150, 288), yellow);
    EXPECT_NE(sel.pixel(64, 310), yellow);   // the lines end at the borders' corners
}

TEST_F(TRendererTest, MarkersOfLevelBordersSwitchesLocksAndBlocks) {
    Load(20, 12);
    TRenderSettings s;
    s.ShowObjects = false;
    s.ShowBackground = s.ShowForeground = false;
    TLevelBlock& b = Map.Block;
    b.BorderLeft = 1;
    b.BorderTop = 2;
    b.BorderRight = 18;
    b.BorderBottom = 10;
    b.SwitchCount = 2;
    b.Switches[0] = {3, 3, 1, 1, 0, 0, 0, 0, {}};
    b.Switches[1] = {4, 3, 1, 4, 7, 6, 3, 2, {}};   // kind 4 with an area at (7, 6), 3 x 2
    b.LockCount = 1;
    b.Locks[0] = {8, 0, 9, 1, 0, 65535, 0, {}};
    // One indexed transformation block while the stored count claims 40.
    b.TransBlockCount = 40;
    const uint16_t header[7] = {12, 8, 4, 3, 24, 0, 0};
    std::memcpy(Map.TransBlockData, header, sizeof header);
    Map.TransBlockDataSize = 14 + 24;
    Map.TransBlocks[0] = 0;
    Map.TransBlockIndexed = 1;

    QImage c = Full(0, 0, 20, 12, s);
    EXPECT_EQ(c.pixel(32, 5), qRgb(255, 0, 0));           // border left at column 1
    EXPECT_EQ(c.pixel(32, 380), qRgb(255, 0, 0));         // ... down to 32 rows
    EXPECT_EQ(c.pixel(400, 64), qRgb(255, 0, 0));         // border top at row 2
    EXPECT_EQ(c.pixel(576, 200), qRgb(255, 0, 0));        // border right at column 18
    EXPECT_EQ(c.pixel(600, 320), qRgb(255, 0, 0));        // border bottom at row 10
    EXPECT_EQ(c.pixel(96, 110), qRgb(255, 255, 0));       // switch 0 cell (3, 3)
    EXPECT_EQ(c.pixel(224, 200), qRgb(255, 64, 64));      // area of switch 1 from column 7
    EXPECT_EQ(c.pixel(320, 200), qRgb(255, 64, 64));      // ... to column 10
    EXPECT_EQ(c.pixel(288, 40), qRgb(0, 160, 64));        // lock at (9, 1)
    EXPECT_EQ(c.pixel(384, 300), qRgb(64, 192, 255));     // block from column 12 ...
    EXPECT_EQ(c.pixel(512, 300), qRgb(64, 192, 255));     // ... 4 wide
    EXPECT_EQ(c.pixel(450, 352), qRgb(64, 192, 255));     // ... 3 high
    // Labels in their colours next to their top-left corners.
    auto hasColour = [&](QRect r, QRgb col) { return HasColour(c, r, col); };
    EXPECT_TRUE(hasColour(QRect(96 + 4, 96 + 6, 20, 8), qRgb(255, 255, 0)));     // "Sw 0"
    EXPECT_TRUE(hasColour(QRect(224 + 6, 192 + 6, 20, 8), qRgb(255, 64, 64)));   // "Rw 1"
    EXPECT_TRUE(hasColour(QRect(288 + 6, 32 + 6, 20, 8), qRgb(0, 160, 64)));     // "Lk 0"
    EXPECT_TRUE(hasColour(QRect(384 + 6, 256 + 6, 12, 8), qRgb(64, 192, 255)));  // "B 0"
}

TEST_F(TRendererTest, ObjectBoxesCarryTheirSlotAndTheStart) {
    Load(20, 12);
    TRenderSettings s = TilesOnly;
    s.ShowObjects = true;
    s.ShowBackground = s.ShowForeground = false;
    TLevelBlock& b = Map.Block;
    b.Sprites[0].LastX = 23;
    b.Sprites[0].LastY = 31;
    b.Objects[0] = {0, 16, 32, 0, 0, {}, 0, {}, 0, 0, {}, 0};      // player start: 24 x 32 pixels
    b.Objects[149] = {45, 160, 64, 0, 0, {}, 0, {}, 0, 0, {}, 0};  // type beyond the sprite table
    QImage c = Full(0, 0, 20, 12, s);
    const QRgb red = qRgb(255, 0, 0);
    EXPECT_EQ(c.pixel(32, 64), red);
    EXPECT_EQ(c.pixel(32 + 47, 64 + 63), red);
    EXPECT_NE(c.pixel(32 + 48, 64 + 20), red);
    // The slot number and "Start" as the label font draws them.
    QRect slot(36, 68, 12, 13), start(40, 90, 38, 13);
    EXPECT_EQ(Differences(ColourPixels(c, slot, red),
                          ColourPixels(LabelAlone(c.size(), 36, 68, "0", red), slot, red)), 0);
    EXPECT_EQ(Differences(ColourPixels(c, start, red),
                          ColourPixels(LabelAlone(c.size(), 40, 90, "Start", red), start, red)), 0);
    // Slot 149 with a type the table does not have: a box of one tile.
    EXPECT_EQ(c.pixel(320, 128), red);
    EXPECT_EQ(c.pixel(320 + 31, 128 + 31), red);
    EXPECT_NE(c.pixel(320 + 32, 128 + 10), red);
}

// ---------------------------------------------------------------------------------------------
// Files: mask cache and whole-level picture

TEST_F(TRendererTest, BuildMaskWritesA1BitCacheAndReusesIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Rock_mask.bmp");
    const QImage sheet = MakeSheet(30);
    QImage mask;
    R.BuildMask(sheet, mask, path);
    ASSERT_EQ(mask.size(), sheet.size());
    EXPECT_EQ(mask.depth(), 1);
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            ASSERT_EQ(mask.pixel(x, y), sheet.pixel(x, y) == Key ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_GT(bytes.size(), 30);
    EXPECT_EQ(bytes.left(2), "BM");
    EXPECT_EQ(uchar(bytes[28]), 1);   // bits per pixel

    // The cache wins over a different sheet; a cache edited by hand changes the mask.
    QImage other;
    R.BuildMask(MakeSheet(3), other, path);
    EXPECT_EQ(other.size(), sheet.size());
    EXPECT_EQ(other.pixel(0, 0), mask.pixel(0, 0));
    QImage edited = mask.copy();
    edited.setPixel(0, 0, 1);
    ASSERT_TRUE(edited.save(path, "BMP"));
    R.BuildMask(sheet, other, path);
    EXPECT_EQ(other.pixel(0, 0), qRgb(255, 255, 255));
}

// A tileset without tiles: an empty mask, no cache file, no error.
TEST_F(TRendererTest, BuildMaskOfAnEmptySheetWritesNoCache) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Empty_mask.bmp");
    QImage mask(4, 4, QImage::Format_Mono);
    EXPECT_NO_THROW(R.BuildMask(QImage(), mask, path));
    EXPECT_TRUE(mask.isNull());
    EXPECT_FALSE(QFile::exists(path));
}

// An unreadable cache leaves the mask as it was; a cache that cannot be written is reported
// after the mask is built, so the tileset can still use it.
TEST_F(TRendererTest, BuildMaskFailuresAreReported) {
    QTemporaryDir dir;
    QImage mask(4, 4, QImage::Format_Mono);
    mask.fill(0);
    const qint64 key = mask.cacheKey();
    // A cache that is no picture.
    const QString broken = dir.filePath("broken_mask.bmp");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BM not really");
    }
    EXPECT_THROW(R.BuildMask(MakeSheet(3), mask, broken), EInOutError);
    EXPECT_EQ(mask.cacheKey(), key);
    // A folder that does not exist.
    const QString missing = dir.filePath("no/such/folder/x_mask.bmp");
    try {
        R.BuildMask(MakeSheet(3), mask, missing);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message.contains(missing)) << qPrintable(e.Message);
    }
    EXPECT_FALSE(QFile::exists(missing));
    ASSERT_EQ(mask.size(), QSize(320, 16));
    EXPECT_EQ(mask.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(mask.pixel(319, 15), qRgb(255, 255, 255));
}

TEST_F(TRendererTest, LevelPictureIsSavedAsA24BitBmpThatReadsBackTheSame) {
    QTemporaryDir dir;
    TRenderSettings s;
    s.ShowGrid = s.MarkTiles = true;
    for (QSize level : {QSize(3, 2), QSize(1, 1), QSize(5, 3)}) {
        Load(level.width(), level.height());
        QImage pic = R.RenderLevelPicture(s);
        ASSERT_EQ(pic.size(), level * 32);
        const QString path = dir.filePath("level.bmp");
        SaveBmp24(pic, path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const int rowBytes = (pic.width() * 3 + 3) & ~3;
        EXPECT_EQ(bytes.size(), 54 + rowBytes * pic.height());
        EXPECT_EQ(uchar(bytes[28]), 24);
        QImage back(path, "BMP");
        EXPECT_EQ(Differences(back.convertToFormat(QImage::Format_RGB32), pic), 0);
        // Twice the same picture: the same bytes.
        SaveBmp24(R.RenderLevelPicture(s), path);
        QFile g(path);
        ASSERT_TRUE(g.open(QIODevice::ReadOnly));
        EXPECT_EQ(g.readAll(), bytes);
    }
    // Any width: rows padded to four bytes, pixels past the last group of sixteen.
    QImage odd(37, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 37; ++x) odd.setPixel(x, y, qRgb(x * 7, y * 80, 255 - x));
    SaveBmp24(odd, dir.filePath("odd.bmp"));
    EXPECT_EQ(QFileInfo(dir.filePath("odd.bmp")).size(), 54 + 3 * 112);
    EXPECT_EQ(Differences(QImage(dir.filePath("odd.bmp")).convertToFormat(QImage::Format_RGB32), odd), 0);
    EXPECT_THROW(SaveBmp24(R.RenderLevelPicture(s), dir.filePath("missing/level.bmp")), EInOutError);
}

TEST_F(TRendererTest, BandedPictureFileHasTheBytesOfTheWholePicture) {
    // 264 columns make bands of three cell rows; labels and lines cross the band edges.
    Load(264, 20);
    TRenderSettings s;
    s.ShowGrid = s.MarkTiles = true;
    TLevelBlock& b = Map.Block;
    b.SolidTileEnd = 3;
    b.ItemTiles = {5, 6};
    b.Sprites[0].LastX = 30;
    b.Sprites[0].LastY = 40;
    b.Objects[0] = {0, 100, 255, 0, 0, {}, 0, {}, 0, 0, {}, 0};   // "Start" across rows 16/17
    b.Objects[7] = {3, 4000, 150, 0, 0, {}, 0, {}, 0, 0, {}, 0};
    b.DoorCount = 2;
    b.Doors[0] = {10, 12, 13, 15, 300, 268, 0, 0, 0, 0};          // "Dest 0" across rows 16/17
    b.Doors[1] = {250, 263, 1, 19, 16, 40, 0, 0, 0, 0};
    b.SwitchCount = 1;
    b.Switches[0] = {40, 2, 1, 4, 30, 10, 20, 8, {}};
    b.BorderTop = 3;
    b.BorderBottom = 17;

    QTemporaryDir dir;
    SaveBmp24(R.RenderLevelPicture(s), dir.filePath("whole.bmp"));
    R.SaveLevelPicture(s, dir.filePath("banded.bmp"));
    QFile whole(dir.filePath("whole.bmp")), banded(dir.filePath("banded.bmp"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    ASSERT_TRUE(banded.open(QIODevice::ReadOnly));
    const QByteArray a = whole.readAll(), c = banded.readAll();
    ASSERT_EQ(a.size(), 54 + 8448 * 3 * 640);
    EXPECT_TRUE(a == c);
    // The PNG file, written top down from the same bands, holds the same pixels.
    R.SaveLevelPicture(s, dir.filePath("banded.png"));
    QImageReader png(dir.filePath("banded.png"), "png");
    const QImage pngPicture = png.read();
    ASSERT_FALSE(pngPicture.isNull()) << qPrintable(png.errorString());
    EXPECT_EQ(pngPicture.convertToFormat(QImage::Format_RGB32),
              R.RenderLevelPicture(s).convertToFormat(QImage::Format_RGB32));

    // A file that cannot be written completely (here: past a file size limit) stays as it was,
    // and no temporary file is left behind.
    const QString kept = dir.filePath("kept.bmp");
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old picture");
    }
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString keptPng = dir.filePath("kept.png");
    {
        QFile f(keptPng);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old picture");
    }
    for (const QString& path : {kept, keptPng}) {
        try {
            R.SaveLevelPicture(s, path);
            ADD_FAILURE() << "no error for " << qPrintable(path);
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message.contains(path)) << qPrintable(e.Message);
        }
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    for (const QString& path : {kept, keptPng}) {
        QFile k(path);
        ASSERT_TRUE(k.open(QIODevice::ReadOnly));
        EXPECT_EQ(k.readAll(), "old picture");
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 5);
}

// ---------------------------------------------------------------------------------------------
// Other scales

TViewGeometry Scale(int percent) { return TViewGeometry::Nearest(percent); }

// A tile sheet of `colors` colours in all (the key colour among them): tiles 10 to 19 keep the
// transparent checker of the test sheet.
QImage FewColorSheet(int tiles, int colors) {
    QImage sheet = MakeSheet(tiles);
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            if (sheet.pixel(x, y) != Key) {
                const int c = (x * 7 + y * 3 + x * y) % (colors - 1);
                sheet.setPixel(x, y, qRgb(c, 255 - c, (c * 13) & 255));
            }
    return sheet;
}

// The PNG picture of a level is the 32-bit picture, pixel for pixel, at every scale and with
// every setting: drawn straight as palette indices when it shows tiles only and their colours
// fit a palette, else through the 32-bit drawing (lines, labels, marks and grid in colours of
// their own; more colours than a palette holds).
TEST_F(TRendererTest, PngPictureHoldsThePixelsOfTheWholePicture) {
    // Two bands of cell rows at the zoom of two; tile numbers beyond the sheet; objects, doors
    // and borders for the lines and labels.
    Load(70, 13);
    Map.Cell(0, 0) = MakeCell(400, 0);
    Map.Cell(5, 12) = MakeCell(3, 450);
    Map.Cell(69, 6) = MakeCell(31, 29);
    TLevelBlock& b = Map.Block;
    b.SolidTileEnd = 3;
    b.ItemTiles = {5, 6};
    b.Objects[0] = {0, 100, 255, 0, 0, {}, 0, {}, 0, 0, {}, 0};
    b.DoorCount = 1;
    b.Doors[0] = {10, 12, 1, 3, 300, 268, 0, 0, 0, 0};
    b.BorderTop = 3;

    auto with = [&](const std::function<void(TRenderSettings&)>& change) {
        TRenderSettings s = TilesOnly;
        change(s);
        return s;
    };
    const std::pair<const char*, TRenderSettings> settings[] = {
        {"tiles", TilesOnly},
        {"no background", with([](TRenderSettings& s) { s.ShowBackground = false; })},
        {"no foreground", with([](TRenderSettings& s) { s.ShowForeground = false; })},
        {"opaque foreground", with([](TRenderSettings& s) { s.TransparentForeground = false; })},
        {"nothing", with([](TRenderSettings& s) { s.ShowBackground = s.ShowForeground = false; })},
        {"objects and markers", TRenderSettings()},
        {"grid", with([](TRenderSettings& s) { s.ShowGrid = true; })},
        {"marks", with([](TRenderSettings& s) { s.MarkTiles = true; })},
    };
    const std::pair<const char*, QImage> sheets[] = {
        {"200 colours", FewColorSheet(30, 200)},
        // A full palette: the hidden background's colour is one too many.
        {"256 colours", FewColorSheet(30, 256)},
        {"thousands of colours", MakeSheet(30)},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("level.png");
    for (const auto& [sheetName, sheet] : sheets) {
        E->Tileset.TileSheet = sheet;
        // Captured by name: clang before 16 cannot capture a structured binding.
        E->Tileset.MaskSheet = MakeMask(sheet, [&picture = sheet](int x, int y) { return picture.pixel(x, y) == Key; });
        for (const auto& [name, s] : settings) {
            for (int percent : TViewGeometry::Scales) {
                SCOPED_TRACE(std::string(sheetName) + ", " + name + ", " + std::to_string(percent) + " %");
                R.SaveLevelPicture(s, path, Scale(percent));
                QImageReader reader(path, "png");
                const QImage png = reader.read();
                ASSERT_FALSE(png.isNull()) << qPrintable(reader.errorString());
                EXPECT_EQ(Differences(png.convertToFormat(QImage::Format_RGB32),
                                      R.RenderLevelPicture(s, Scale(percent))),
                          0);
            }
        }
    }
}

// The tile steps pixel by pixel at any scale: canvas pixel (x, y) of a cell shows the game's
// pixel (16 x / cell, 16 y / cell), the foreground where the mask is black.
QImage ReferenceAt(const TMap& map, const QImage& sheet, const QImage& mask, int cell, int sx,
                   int sy, int cols, int rows, const TRenderSettings& s) {
    QImage out(cell * cols, cell * rows, QImage::Format_RGB32);
    auto tilePixel = [&](int t, int x, int y) -> QRgb {
        int px = 16 * (t % 20) + x, py = 16 * (t / 20) + y;
        return py < sheet.height() ? sheet.pixel(px, py) : Key;
    };
    auto clear = [&](int t, int x, int y) {
        int px = 16 * (t % 20) + x, py = 16 * (t / 20) + y;
        return py < mask.height() ? qGray(mask.pixel(px, py)) > 128 : true;
    };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const TMapCell c = map.Cell(sx + i, sy + j);
            for (int y = 0; y < cell; ++y)
                for (int x = 0; x < cell; ++x) {
                    const int gx = 16 * x / cell, gy = 16 * y / cell;
                    QRgb v = s.ShowBackground ? tilePixel(CellBackground(c), gx, gy) : qRgb(160, 224, 255);
                    const uint16_t f = CellForeground(c);
                    if (s.ShowForeground && f && !(s.TransparentForeground && clear(f, gx, gy)))
                        v = tilePixel(f, gx, gy);
                    out.setPixel(cell * i + x, cell * j + y, v);
                }
        }
    return out;
}

TEST_F(TRendererTest, TilesAtEveryScaleMatchTheNaiveReference) {
    Map.Cell(2, 1) = MakeCell(45, 19);   // beyond the sheet, a fully transparent foreground
    Map.Cell(3, 1) = MakeCell(5, 45);
    for (int percent : TViewGeometry::Scales) {
        const TViewGeometry g = Scale(percent);
        for (bool transparent : {true, false}) {
            TRenderSettings s = TilesOnly;
            s.TransparentForeground = transparent;
            QImage got(g.CellPixels() * 7, g.CellPixels() * 5, QImage::Format_RGB32);
            got.fill(Poison);
            R.DrawMapAt(g, got, 1, 2, 7, 5, 0, 0, Map.Cells, -1, s);
            const QImage want = ReferenceAt(Map, E->Tileset.TileSheet, E->Tileset.MaskSheet,
                                            g.CellPixels(), 1, 2, 7, 5, s);
            EXPECT_EQ(Differences(got, want), 0) << percent << "% transparent " << transparent;
        }
    }
}

// The level picture at each scale against the one at the game's size: every canvas pixel shows
// the level pixel the geometry puts under it (4 x 4 blocks at 400 %, every 4th pixel at 25 %).
TEST_F(TRendererTest, LevelPicturesAtEveryScaleShowTheLevelPixelUnderEachCanvasPixel) {
    const QImage game = R.RenderLevelPicture(TilesOnly, Scale(100));
    ASSERT_EQ(game.size(), QSize(16 * 12, 16 * 9));
    for (int percent : TViewGeometry::Scales) {
        const TViewGeometry g = Scale(percent);
        const QImage pic = R.RenderLevelPicture(TilesOnly, g);
        ASSERT_EQ(pic.size(), QSize(g.CellPixels() * 12, g.CellPixels() * 9)) << percent;
        int differ = 0;
        for (int y = 0; y < pic.height(); ++y)
            for (int x = 0; x < pic.width(); ++x)
                differ += pic.pixel(x, y) != game.pixel(g.CanvasToLevel(x, 0), g.CanvasToLevel(y, 0));
        EXPECT_EQ(differ, 0) << percent;
    }
    // The default is the zoom of two, the same as the view's default.
    EXPECT_EQ(Differences(R.RenderLevelPicture(TilesOnly), R.RenderLevelPicture(TilesOnly, Scale(200))), 0);
    EXPECT_EQ(R.RenderLevelPicture(TilesOnly).size(), QSize(32 * 12, 32 * 9));
}

// A level with every kind of marker, drawn with everything on: the incremental paths (an edit,
// a scroll) give the picture of a whole redraw at every scale, and an edit shows again only its
// cell.
TEST_F(TRendererTest, IncrementalDrawsAtEveryScaleGiveTheWholePicture) {
    const TRenderSettings s = LoadEveryMarker(1);
    const int cols = 9, rows = 7;
    for (int percent : TViewGeometry::Scales) {
        const TViewGeometry g = Scale(percent);
        const int cell = g.CellPixels();
        R.SetGeometry(g);
        EXPECT_EQ(R.Geometry(), g);
        auto whole = [&](int sx, int sy) {
            QImage w(cell * cols, cell * rows, QImage::Format_RGB32);
            w.fill(Poison);
            R.DrawMapAt(g, w, uint16_t(sx), uint16_t(sy), cols, rows, 0, 0, Map.Cells, -1, s);
            return w;
        };
        QImage c(cell * cols, cell * rows, QImage::Format_RGB32);
        c.fill(Poison);
        Incremental(c, 2, 3, cols, rows, s);   // a new scale: the whole view
        EXPECT_EQ(Differences(c, whole(2, 3)), 0) << percent;
        R.TakeDamage();

        R.BeginChange();
        Map.Cell(6, 6) = MakeCell(25, 12);
        R.InvalidateTile(6, 6);
        Incremental(c, 2, 3, cols, rows, s);
        EXPECT_EQ(Differences(c, whole(2, 3)), 0) << percent;
        EXPECT_EQ(R.TakeDamage(), QRect(4 * cell, 3 * cell, cell, cell)) << percent;

        for (auto [sx, sy] : {std::pair{3, 3}, std::pair{3, 5}, std::pair{1, 4}}) {
            Incremental(c, sx, sy, cols, rows, s);
            EXPECT_EQ(Differences(c, whole(sx, sy)), 0) << percent << "% at " << sx << "," << sy;
        }
        Map.Cell(6, 6) = MakeCell(3, 0);
        // A redraw of any one cell draws again every frame, box and label that crosses it.
        Incremental(c, 2, 3, cols, rows, s);
        const QImage shown = whole(2, 3);
        for (int y = 3; y < 3 + rows; ++y)
            for (int x = 2; x < 2 + cols; ++x) {
                R.BeginChange();
                R.InvalidateTile(x, y);
                c.fill(Poison);
                Incremental(c, 2, 3, cols, rows, s);
                const QRect cellArea((x - 2) * cell, (y - 3) * cell, cell, cell);
                EXPECT_EQ(Differences(c.copy(cellArea), shown.copy(cellArea)), 0)
                    << percent << "% at cell " << x << "," << y;
            }
    }
}

TEST_F(TRendererTest, OverlayAtEveryScaleOutlinesItsLevelPixelsAndIsTakenAway) {
    const int cols = 6, rows = 5;
    for (int percent : TViewGeometry::Scales) {
        const TViewGeometry g = Scale(percent);
        const int cell = g.CellPixels();
        R.SetGeometry(g);
        QImage c(cell * cols, cell * rows, QImage::Format_RGB32);
        Incremental(c, 1, 1, cols, rows, TilesOnly);
        const QImage before = c.copy();
        // Level pixels 24 .. 55 across and 20 .. 35 down: cell 1 and a half, from the scroll.
        R.DrawOverlay(c, 1, 1, cols, rows, 24, 20, 32, 16, TPenStyle::Solid, QColor(0, 255, 0));
        const int l = g.LevelToCanvas(24, 1), t = g.LevelToCanvas(20, 1);
        const int r = g.LevelToCanvas(56, 1), b = g.LevelToCanvas(36, 1);
        EXPECT_EQ(ChangedArea(before, c), QRect(QPoint(l, t), QPoint(r - 1, b - 1))) << percent;
        EXPECT_EQ(c.pixel(l, t), qRgb(0, 255, 0)) << percent;
        EXPECT_EQ(c.pixel(r - 1, b - 1), qRgb(0, 255, 0)) << percent;
        R.RestoreOverlay(c);
        EXPECT_EQ(Differences(c, before), 0) << percent;
    }
}

// Object boxes and door frames lie where the geometry puts their level pixels; at 25 % the labels
// are left out, so an object adds exactly its outline.
TEST_F(TRendererTest, MarkersFollowTheScaleAndSmallScalesLeaveOutTheLabels) {
    Load(20, 12);
    TLevelBlock& b = Map.Block;
    b.Sprites[0].LastX = 23;
    b.Sprites[0].LastY = 31;
    b.Objects[0] = {0, 100, 50, 0, 0, {}, 0, {}, 0, 0, {}, 0};   // 24 x 32 level pixels
    TRenderSettings objects = TilesOnly;
    objects.ShowObjects = true;
    const QRgb red = qRgb(255, 0, 0);
    for (int percent : TViewGeometry::Scales) {
        const TViewGeometry g = Scale(percent);
        const QImage plain = R.RenderLevelPicture(TilesOnly, g);
        const QImage boxed = R.RenderLevelPicture(objects, g);
        const int l = g.LevelToCanvas(100, 0), t = g.LevelToCanvas(50, 0);
        const int r = g.LevelToCanvas(124, 0), bottom = g.LevelToCanvas(82, 0);
        EXPECT_EQ(boxed.pixel(l, (t + bottom) / 2), red) << percent;
        EXPECT_EQ(boxed.pixel(r - 1, (t + bottom) / 2), red) << percent;
        EXPECT_EQ(boxed.pixel((l + r) / 2, bottom - 1), red) << percent;
        EXPECT_EQ(boxed.pixel(r, (t + bottom) / 2), plain.pixel(r, (t + bottom) / 2)) << percent;
        const int outline = 2 * (r - l) + 2 * (bottom - t) - 4;
        if (percent == 25)
            EXPECT_EQ(Differences(boxed, plain), outline);
        else
            EXPECT_GT(Differences(boxed, plain), outline) << percent << "% shows the labels";
    }
    // The level's borders in their 2-pixel pen from 50 % up, 1 pixel at 25 %.
    TRenderSettings markers = TilesOnly;
    markers.ShowMarkers = true;
    b.BorderLeft = 3;
    for (auto [percent, width] : {std::pair{25, 1}, std::pair{50, 2}, std::pair{400, 2}}) {
        const TViewGeometry g = Scale(percent);
        const QImage pic = R.RenderLevelPicture(markers, g);
        const int x = g.CellToCanvas(3, 0);
        int red = 0;
        for (int k = x - 3; k <= x + 3; ++k) red += pic.pixel(k, 5 * g.CellPixels() + 1) == qRgb(255, 0, 0);
        EXPECT_EQ(red, width) << percent;
    }
}

// ---------------------------------------------------------------------------------------------
// The picture minimap

struct TMiniMapTilesTest : TRendererTest {
    static constexpr QRgb A = 0xff204060, B = 0xff806040, C = 0xff10f010, Lower = 0xff000080,
                          Higher = 0xff800000;
    void SetUp() override {
        TRendererTest::SetUp();
        // Tile 0: mostly A. Tile 1: half Lower, half Higher. Tile 2: ten opaque pixels of C, the
        // rest transparent. Tile 3: all transparent. Tile 4: mostly B.
        QImage sheet(320, 16, QImage::Format_RGB32);
        sheet.fill(Key);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                sheet.setPixel(x, y, y < 12 ? A : B);
                sheet.setPixel(16 + x, y, y < 8 ? Higher : Lower);
                if (y == 0 && x < 10) sheet.setPixel(32 + x, y, C);
                sheet.setPixel(64 + x, y, y < 3 ? A : B);
            }
        E->Tileset.TileSheet = sheet;
        E->Tileset.MaskSheet = MakeMask(sheet, [&](int x, int y) { return sheet.pixel(x, y) == Key; });
        R.MiniMapKind = TMiniMapKind::Tiles;
    }
};

TEST_F(TMiniMapTilesTest, EachCellTakesTheMostFrequentColourOfItsTiles) {
    struct TCase {
        uint16_t bg, fg;
        QRgb want;
        const char* why;
    } cases[] = {
        {0, 0, A, "the most frequent colour"},
        {1, 0, Lower, "of two equally frequent colours the smaller"},
        {4, 0, B, "another tile"},
        {0, 2, C, "a foreground's opaque pixels count, not its transparent ones"},
        {4, 3, B, "an all-transparent foreground shows the background"},
        {2, 0, Key, "as a background every pixel counts, the key colour too"},
        {300, 0, Key, "a background beyond the sheet draws the key colour"},
        {1, 300, Lower, "a foreground beyond the sheet draws nothing"},
    };
    Load(int(std::size(cases)), 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        Map.Cell(int(i), 0) = MakeCell(cases[i].bg, cases[i].fg);
    const QImage m = R.RenderMiniMapPicture();
    const int offX = (264 - int(std::size(cases))) / 2;
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(m.pixel(offX + int(i), 67), cases[i].want) << cases[i].why;
        EXPECT_EQ(R.TilesColor(Map.Cell(int(i), 0)), cases[i].want) << cases[i].why;
    }
    EXPECT_EQ(m.pixel(0, 0), MiniMapSurroundColor);

    // A new tile sheet gives new colours; the tile-class minimap is still there.
    QImage other = E->Tileset.TileSheet.copy();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) other.setPixel(x, y, C);
    E->Tileset.TileSheet = other;
    EXPECT_EQ(R.RenderMiniMapPicture().pixel(offX, 67), C);
    R.MiniMapKind = TMiniMapKind::TileClasses;
    EXPECT_EQ(R.RenderMiniMapPicture().pixel(offX, 67), MiniMapColor(Map.Block, Map.Cell(0, 0)));
}

TEST_F(TMiniMapTilesTest, AnEditRepaintsOnlyItsCellsInTheirTilesColour) {
    Load(100, 50);
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 50; ++y) Map.Cell(x, y) = MakeCell(0, 0);
    QImage m(264, 136, QImage::Format_RGB32);
    R.DrawMiniMap(m, Map.Cells, 100, 50);
    EXPECT_EQ(m.pixel(82, 43), A);
    Map.Cell(10, 20) = MakeCell(4, 0);
    Map.Cell(12, 21) = MakeCell(0, 2);
    R.BeginChange();
    R.InvalidateTile(10, 20);
    R.InvalidateTile(12, 21);
    m.fill(Poison);
    R.DrawMiniMap(m, Map.Cells, 100, 50);
    QImage poison(264, 136, QImage::Format_RGB32);
    poison.fill(Poison);
    EXPECT_EQ(ChangedArea(poison, m), QRect(82 + 10, 43 + 20, 3, 2));
    EXPECT_EQ(m.pixel(92, 63), B);
    EXPECT_EQ(m.pixel(94, 64), C);
    EXPECT_EQ(m.pixel(93, 63), A);
}

} // namespace
