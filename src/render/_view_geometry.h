#pragma once
// The map view's geometry at one scale: how many screen pixels a cell takes and how canvas
// pixels, cells and level pixels convert into each other. The renderer draws through it and the
// window maps the mouse through it, so both always agree on where a cell is.
//
// Terms:
// - a level pixel is one of the game's pixels; a cell is 16 x 16 level pixels;
// - a canvas pixel is a pixel of the map view (or of a picture), counted from its top-left
//   corner; the view scrolls by whole cells, so the canvas's (0, 0) is the top-left corner of
//   cell (scrollX, scrollY);
// - the scale is a percentage of the game's pixels: 25, 50, 100, 200, 300 or 400. At 200 % (the
//   default, and the scale of pictures unless asked otherwise) a cell is 32 x 32 canvas pixels.
//
// Every division rounds down (towards minus infinity): a point left of or above the canvas lies
// in a negative cell, and a canvas pixel that covers part of a level pixel belongs to that level
// pixel.
#include <algorithm>
#include <array>

class TViewGeometry {
public:
    static constexpr std::array<int, 6> Scales = {25, 50, 100, 200, 300, 400};
    static constexpr int DefaultPercent = 200;
    static constexpr int CellLevelPixels = 16;

    // The default scale.
    constexpr TViewGeometry() = default;

    // Whether `percent` is one of the scales.
    static constexpr bool IsScale(int percent) {
        return std::find(Scales.begin(), Scales.end(), percent) != Scales.end();
    }
    // The geometry at the scale nearest to `percent` (the smaller one of two equally near):
    // what a remembered setting that is out of range or not a scale becomes.
    static constexpr TViewGeometry Nearest(int percent) {
        int best = Scales[0];
        for (int s : Scales)
            if (Distance(s, percent) < Distance(best, percent)) best = s;
        return TViewGeometry(best);
    }

    constexpr int Percent() const { return Pct; }
    constexpr bool IsDefault() const { return Pct == DefaultPercent; }
    // Canvas pixels per cell side: 4, 8, 16, 32, 48 or 64.
    constexpr int CellPixels() const { return CellLevelPixels * Pct / 100; }

    // Zoom steps: the next larger and the next smaller scale; the largest and the smallest stay.
    constexpr bool CanZoomIn() const { return Pct != Scales.back(); }
    constexpr bool CanZoomOut() const { return Pct != Scales.front(); }
    constexpr TViewGeometry ZoomedIn() const {
        for (int s : Scales)
            if (s > Pct) return TViewGeometry(s);
        return *this;
    }
    constexpr TViewGeometry ZoomedOut() const {
        for (auto it = Scales.rbegin(); it != Scales.rend(); ++it)
            if (*it < Pct) return TViewGeometry(*it);
        return *this;
    }

    // A length of level pixels in canvas pixels, and back.
    constexpr int LevelToCanvasLength(int levelPixels) const { return FloorDiv(levelPixels * Pct, 100); }
    constexpr int CanvasToLevelLength(int canvasPixels) const { return FloorDiv(canvasPixels * 100, Pct); }

    // Level pixel coordinate -> canvas pixel coordinate, with the view scrolled to cell `scroll`.
    // The left (top) edge of a level pixel.
    constexpr int LevelToCanvas(int levelPixel, int scroll) const {
        return LevelToCanvasLength(levelPixel - CellLevelPixels * scroll);
    }
    // Canvas pixel coordinate -> the level pixel under it.
    constexpr int CanvasToLevel(int canvasPixel, int scroll) const {
        return CellLevelPixels * scroll + CanvasToLevelLength(canvasPixel);
    }
    // Cell -> canvas pixel coordinate of its left (top) edge.
    constexpr int CellToCanvas(int cell, int scroll) const { return CellPixels() * (cell - scroll); }
    // Canvas pixel coordinate -> the cell under it.
    constexpr int CanvasToCell(int canvasPixel, int scroll) const {
        return scroll + FloorDiv(canvasPixel, CellPixels());
    }
    // Level pixel coordinate -> the cell that holds it.
    static constexpr int LevelToCell(int levelPixel) { return FloorDiv(levelPixel, CellLevelPixels); }

    // Cells of a canvas of `canvasPixels`: those wholly inside, and those that touch it (a last
    // one cut by the edge included).
    constexpr int WholeCells(int canvasPixels) const {
        return std::max(0, canvasPixels) / CellPixels();
    }
    constexpr int CoveredCells(int canvasPixels) const {
        return (std::max(0, canvasPixels) + CellPixels() - 1) / CellPixels();
    }

    // A scroll position kept inside the level: `viewCells` cells in view of `levelCells`.
    static constexpr int ClampScroll(int scroll, int levelCells, int viewCells) {
        return std::max(0, std::min(scroll, levelCells - viewCells));
    }
    // The scroll position (not clamped) that puts level pixel `levelPixel` as near to canvas
    // pixel `canvasPixel` as scrolling by whole cells allows: what zooming around the mouse
    // pointer asks for.
    constexpr int ScrollToKeep(int levelPixel, int canvasPixel) const {
        const int c = CellPixels();
        return FloorDiv(2 * (LevelToCanvasLength(levelPixel) - canvasPixel) + c, 2 * c);
    }

    // Division rounding towards minus infinity.
    static constexpr int FloorDiv(int a, int b) {
        const int q = a / b;
        return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
    }

    friend constexpr bool operator==(TViewGeometry a, TViewGeometry b) { return a.Pct == b.Pct; }

private:
    explicit constexpr TViewGeometry(int percent) : Pct(percent) {}
    static constexpr int Distance(int a, int b) { return a > b ? a - b : b - a; }

    int Pct = DefaultPercent;
};
