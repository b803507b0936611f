// The map view's geometry: cell sizes, the conversions between canvas pixels, cells and level
// pixels at every scale (negative and partial positions round down), zoom steps and clamping.
#include "_view_geometry.h"
#include <gtest/gtest.h>
#include <cstdlib>

namespace {

TViewGeometry At(int percent) {
    EXPECT_TRUE(TViewGeometry::IsScale(percent)) << percent;
    return TViewGeometry::Nearest(percent);
}

TEST(ViewGeometry, ScalesCellSizesAndZoomSteps) {
    struct TCase {
        int percent, cell, in, out;
    } cases[] = {
        {25, 4, 50, 25},   {50, 8, 100, 25},   {100, 16, 200, 50},
        {200, 32, 300, 100}, {300, 48, 400, 200}, {400, 64, 400, 300},
    };
    for (const TCase& c : cases) {
        const TViewGeometry g = At(c.percent);
        EXPECT_EQ(g.Percent(), c.percent);
        EXPECT_EQ(g.CellPixels(), c.cell) << c.percent;
        EXPECT_EQ(g.ZoomedIn().Percent(), c.in) << c.percent;
        EXPECT_EQ(g.ZoomedOut().Percent(), c.out) << c.percent;
        EXPECT_EQ(g.CanZoomIn(), c.in != c.percent);
        EXPECT_EQ(g.CanZoomOut(), c.out != c.percent);
        EXPECT_EQ(g.IsDefault(), c.percent == 200);
    }
    EXPECT_EQ(TViewGeometry().Percent(), 200);
    EXPECT_EQ(TViewGeometry().CellPixels(), 32);
}

TEST(ViewGeometry, OtherPercentagesAreNoScaleAndClampToTheNearest) {
    struct TCase {
        int percent, nearest;
    } cases[] = {{-100, 25}, {0, 25}, {24, 25}, {37, 25}, {38, 50}, {75, 50}, {76, 100},
                 {150, 100}, {151, 200}, {250, 200}, {350, 300}, {401, 400}, {100000, 400}};
    for (const TCase& c : cases) {
        EXPECT_FALSE(TViewGeometry::IsScale(c.percent)) << c.percent;
        EXPECT_EQ(TViewGeometry::Nearest(c.percent).Percent(), c.nearest) << c.percent;
    }
}

TEST(ViewGeometry, CanvasCellAndLevelPixelConversions) {
    struct TCase {
        int percent;
        int scroll;         // cells
        int canvas;         // a canvas pixel ...
        int cell;           // ... lies in this cell ...
        int level;          // ... and over this level pixel
        int levelToCanvas;  // where that level pixel's edge lands
    } cases[] = {
        // The default: two canvas pixels per level pixel.
        {200, 0, 0, 0, 0, 0},
        {200, 0, 31, 0, 15, 30},
        {200, 0, 32, 1, 16, 32},
        {200, 3, 33, 4, 64, 32},
        {200, 3, -1, 2, 47, -2},     // left of the canvas: the cell before the scroll position
        {200, 0, -33, -2, -17, -34}, // negative results round down, not towards zero
        // Smaller: a canvas pixel covers several level pixels, its first one counts.
        {25, 0, 0, 0, 0, 0},
        {25, 0, 3, 0, 12, 3},
        {25, 0, 4, 1, 16, 4},
        {25, 10, 5, 11, 180, 5},
        {25, 10, -1, 9, 156, -1},
        {50, 2, 7, 2, 46, 7},
        {50, 2, -9, 0, 14, -9},
        // The game's own pixels.
        {100, 5, 17, 6, 97, 17},
        {100, 5, -17, 3, 63, -17},
        // Larger: several canvas pixels per level pixel; a partial one belongs to its pixel.
        {300, 0, 2, 0, 0, 0},
        {300, 0, 3, 0, 1, 3},
        {300, 0, 47, 0, 15, 45},
        {300, 0, 48, 1, 16, 48},
        {300, 1, -1, 0, 15, -3},
        {400, 2, 65, 3, 48, 64},
        {400, 2, -65, 0, 15, -68},
    };
    for (const TCase& c : cases) {
        const TViewGeometry g = At(c.percent);
        SCOPED_TRACE(testing::Message() << c.percent << "% scroll " << c.scroll << " canvas " << c.canvas);
        EXPECT_EQ(g.CanvasToCell(c.canvas, c.scroll), c.cell);
        EXPECT_EQ(g.CanvasToLevel(c.canvas, c.scroll), c.level);
        EXPECT_EQ(TViewGeometry::LevelToCell(c.level), c.cell);
        EXPECT_EQ(g.LevelToCanvas(c.level, c.scroll), c.levelToCanvas);
        // A cell's edge and its first level pixel land on the same canvas pixel, and that
        // pixel lies in the cell.
        EXPECT_EQ(g.CellToCanvas(c.cell, c.scroll), g.LevelToCanvas(16 * c.cell, c.scroll));
        EXPECT_EQ(g.CanvasToCell(g.CellToCanvas(c.cell, c.scroll), c.scroll), c.cell);
    }
}

TEST(ViewGeometry, EveryLevelPixelRoundTripsThroughTheCanvasFromTheGamesSizeUp) {
    for (int percent : TViewGeometry::Scales) {
        const TViewGeometry g = At(percent);
        for (int scroll : {0, 7})
            for (int level = -40; level < 200; ++level) {
                const int canvas = g.LevelToCanvas(level, scroll);
                if (percent >= 100) {
                    ASSERT_EQ(g.CanvasToLevel(canvas, scroll), level) << percent;
                } else {
                    // Smaller scales: the canvas pixel shows the first of the level pixels it covers.
                    const int per = 100 / percent;
                    const int first = level - (((level % per) + per) % per);
                    ASSERT_EQ(g.CanvasToLevel(canvas, scroll), first) << percent << " level " << level;
                }
            }
    }
}

TEST(ViewGeometry, LengthsCellCountsAndScrollLimits) {
    struct TCase {
        int percent, canvas, whole, covered;
    } cases[] = {{200, 1600, 50, 50}, {200, 1601, 50, 51}, {25, 1056, 264, 264},
                 {25, 1057, 264, 265}, {300, 100, 2, 3},    {400, 0, 0, 0},
                 {400, -5, 0, 0}};
    for (const TCase& c : cases) {
        const TViewGeometry g = At(c.percent);
        EXPECT_EQ(g.WholeCells(c.canvas), c.whole) << c.percent << " " << c.canvas;
        EXPECT_EQ(g.CoveredCells(c.canvas), c.covered) << c.percent << " " << c.canvas;
    }
    EXPECT_EQ(At(25).LevelToCanvasLength(15), 3);
    EXPECT_EQ(At(25).LevelToCanvasLength(-1), -1);
    EXPECT_EQ(At(300).CanvasToLevelLength(-1), -1);
    EXPECT_EQ(At(300).CanvasToLevelLength(5), 1);

    // Inside the level, or at 0 when the level is smaller than the view.
    EXPECT_EQ(TViewGeometry::ClampScroll(-3, 264, 50), 0);
    EXPECT_EQ(TViewGeometry::ClampScroll(100, 264, 50), 100);
    EXPECT_EQ(TViewGeometry::ClampScroll(250, 264, 50), 214);
    EXPECT_EQ(TViewGeometry::ClampScroll(5, 40, 50), 0);
}

TEST(ViewGeometry, ZoomingAroundAPointKeepsItWithinHalfACell) {
    // Level pixel 1000 (cell 62) under canvas pixel 300, at each new scale.
    for (int percent : TViewGeometry::Scales) {
        const TViewGeometry g = At(percent);
        const int scroll = g.ScrollToKeep(1000, 300);
        const int at = g.LevelToCanvas(1000, scroll);
        EXPECT_LE(std::abs(at - 300), g.CellPixels() / 2) << percent;
    }
    EXPECT_EQ(At(200).ScrollToKeep(1000, 300), 53);   // 2000 - 300 = 1700 = 53.1 cells
    EXPECT_EQ(At(25).ScrollToKeep(0, 300), -75);      // the caller clamps
}

} // namespace
