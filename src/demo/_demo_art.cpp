// Procedural pixel art of the demo tilesets: every tile is drawn by code from a 256-colour
// palette of 16 ramps with 16 shades each (dark to light). The three sets share the drawing code
// and the tile layout; their palettes and a few style choices tell them apart.
#include "_demo.h"
#include "_demo_tiles.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using namespace DemoTile;

// Palette ramps by role.
enum TRamp { Grey, Earth, Grass, SkyR, BrickR, Wood, Gold, FireR, WaterR, MetalR, CrystalR, Sand,
             Red, Cyan, WallR, BgR };

// Maps a ramp and a shade to a palette index: 16 × ramp + shade, with the shade clamped to 0..15.
// Out-of-range shades therefore saturate rather than spill into the next ramp, and much of the
// drawing code depends on this. For example, C(WallR, 5 - 3) is 226, while C(WallR, -4) clamps to
// shade 0 and gives 224.
uint8_t C(int ramp, int shade) { return uint8_t(16 * ramp + std::clamp(shade, 0, 15)); }

struct TRgb {
    int R, G, B;
};

// Interpolates each channel separately and rounds it to the nearest integer. t is expected in
// 0..1, where 0 gives a and 1 gives b.
TRgb Lerp(TRgb a, TRgb b, double t) {
    return {int(std::lround(a.R + (b.R - a.R) * t)), int(std::lround(a.G + (b.G - a.G) * t)),
            int(std::lround(a.B + (b.B - a.B) * t))};
}

// The three anchor colours of one ramp. Shade 0 is Dark, shade 15 is Light, and Mid sits between
// shades 7 and 8.
struct TRampColors {
    TRgb Dark, Mid, Light;
};

// Builds all 256 entries: ramp r fills indices 16r..16r+15, in the same layout that C() assumes.
TPaletteColors MakePalette(const std::array<TRampColors, 16>& ramps) {
    TPaletteColors p{};
    for (int r = 0; r < 16; ++r)
        for (int s = 0; s < 16; ++s) {
            // Shades 0..7 have t < 0.5 and blend Dark toward Mid; shades 8..15 blend Mid toward
            // Light. For example, shade 7 gives t = 0.467, which is 93% of the way to Mid. Shade 8
            // gives (0.533 - 0.5) × 2 = 0.067 past Mid, so no shade lands exactly on Mid.
            double t = s / 15.0;
            TRgb c = t < 0.5 ? Lerp(ramps[r].Dark, ramps[r].Mid, t * 2)
                             : Lerp(ramps[r].Mid, ramps[r].Light, (t - 0.5) * 2);
            if (c.R == 1 && c.G == 0 && c.B == 0) c.G = 1;   // never the key colour
            p[16 * r + s] = qRgb(c.R, c.G, c.B);
        }
    return p;
}

// Deterministic noise from a position and a seed.
uint32_t Hash(int x, int y, int seed) {
    // Unsigned multiplications wrap modulo 2^32, so the result is fully determined by the position
    // and seed on every run and platform. The xor-shift steps then mix the high bits into the low
    // bits that the modulo in Noise() keeps.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
// Returns a value in 0..range-1; range must be positive. Callers compare this against thresholds
// to get percentages. For example, Noise(..., 100) < 12 is true for roughly 12% of positions.
int Noise(int x, int y, int seed, int range) { return int(Hash(x, y, seed) % uint32_t(range)); }

// The style of one tileset.
struct TStyle {
    // Offsets every noise seed used for this tileset, so the three sets get different speckle
    // patterns from the same drawing code.
    int Seed;
    int WallKind;      // 0 earth with pebbles, 1 stone blocks, 2 rough rock
    int WindowKind;    // 0 dark cave, 1 night sky, 2 crystal cave
    bool Stars;        // stars in the sky
};

using T = TTileImage;

// ---- textures -----------------------------------------------------------------------------

void EarthTexture(T& t, int ramp, int base, int seed) {
    // Roughly 12% of pixels (n < 12) go one shade darker and about 9% (n > 90) one shade lighter.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            int n = Noise(x, y, seed, 100);
            t.Set(x, y, C(ramp, base + (n < 12 ? -1 : n > 90 ? 1 : 0)));
        }
    // pebbles
    for (int k = 0; k < 3; ++k) {
        // Positions fall in 2..12, so each 2×2 pebble, which reaches px + 1 and py + 1, stays
        // inside the 16×16 tile.
        int px = 2 + Noise(k, 1, seed, 11), py = 2 + Noise(k, 2, seed, 11);
        t.Set(px, py, C(Grey, 7));
        t.Set(px + 1, py, C(Grey, 9));
        t.Set(px, py + 1, C(Grey, 5));
        t.Set(px + 1, py + 1, C(Grey, 6));
    }
}

void StoneBlocks(T& t, int ramp, int base, int seed) {
    // Blocks 8 high, 16 wide, every second row shifted by 8; mortar lines darker.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Two block rows, 8 pixels each. bx is the column inside a block, shifted by 8 on the
            // lower row so that the vertical joints alternate.
            int row = y / 8, bx = (x + (row % 2) * 8) % 16;
            int s = base + (Noise(x, y, seed, 100) < 20 ? -1 : 0);
            // The overrides are applied in a fixed order and later ones win. The lit top row is
            // replaced by mortar on the joint column. The left-edge highlight (bx == 0) replaces
            // the lit top as well, so a block's top-left pixel gets base + 1, not base + 2.
            if (y % 8 == 0) s = base + 2;               // lit top of a block
            if (y % 8 == 7 || bx == 15) s = base - 3;   // mortar
            if (bx == 0 && y % 8 != 7) s = base + 1;
            t.Set(x, y, C(ramp, s));
        }
}

void RoughRock(T& t, int ramp, int base, int seed) {
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Sampling the noise on 2×2 cells makes the rock look coarser than EarthTexture's
            // per-pixel speckle.
            int n = Noise(x / 2, y / 2, seed, 100);
            int s = base + (n < 25 ? -2 : n < 60 ? -1 : n > 92 ? 1 : 0);
            t.Set(x, y, C(ramp, s));
        }
    for (int k = 0; k < 4; ++k) {   // cracks
        // Crack positions are 0..13, so the diagonal second pixel at +1 stays inside the tile.
        int x = Noise(k, 7, seed, 14), y = Noise(k, 9, seed, 14);
        t.Set(x, y, C(ramp, base - 4));
        t.Set(x + 1, y + 1, C(ramp, base - 4));
    }
}

void Bricks(T& t, int ramp, int base, int seed) {
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Bricks are 4 rows high and 8 pixels wide. Every other row is shifted by 4 pixels.
            int row = y / 4, bx = (x + (row % 2) * 4) % 8;
            int s = base + (Noise(x, y, seed, 100) < 15 ? -1 : 0);
            if (y % 4 == 0) s = base + 1;
            // -1 marks mortar. Mortar is drawn in Grey shade 4, not in the tile's ramp. Callers
            // pass base 3 or more, so base - 1 never goes negative and the -1 marker cannot be
            // mistaken for a brick shade.
            if (y % 4 == 3 || bx == 7) s = -1;
            t.Set(x, y, s < 0 ? C(Grey, 4) : C(ramp, s));
        }
}

// Fills a w×h rectangle with speckle, a light top and left edge (+3) and a dark bottom and right
// edge (-3). The dark check runs second, so the top-right and bottom-left corners end up dark.
void Bevel(T& t, int ramp, int base, int x0, int y0, int w, int h, int seed) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            int s = base + (Noise(x, y, seed, 100) < 15 ? -1 : 0);
            if (y == y0 || x == x0) s = base + 3;
            if (y == y0 + h - 1 || x == x0 + w - 1) s = base - 3;
            t.Set(x, y, C(ramp, s));
        }
}

void WallTexture(T& t, const TStyle& st) {
    // WallKind 0 gives earth, 1 gives stone blocks, and any other value gives rough rock.
    switch (st.WallKind) {
    case 0: EarthTexture(t, WallR, 5, st.Seed); break;
    case 1: StoneBlocks(t, WallR, 6, st.Seed); break;
    default: RoughRock(t, WallR, 6, st.Seed); break;
    }
}

void WindowTile(T& t, const TStyle& st) {
    switch (st.WindowKind) {
    case 0:   // a dark cave wall far behind
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) t.Set(x, y, C(BgR, 2 + (Noise(x / 2, y / 2, 71, 100) < 30)));
        break;
    case 1:   // night sky with a star
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) t.Set(x, y, C(SkyR, 3));
        t.Set(11, 4, C(Grey, 15));
        t.Set(4, 11, C(Grey, 10));
        break;
    default:  // dark crystal cave with a faint glint
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) t.Set(x, y, C(BgR, 1 + (Noise(x / 2, y / 2, 73, 100) < 25)));
        t.Set(5, 9, C(CrystalR, 9));
        break;
    }
}

// ---- the tiles ------------------------------------------------------------------------------

// Window edge piece p: the wall with a rim on the side that faces the window.
T EdgePiece(int p, const TStyle& st) {
    // p 0..3 draws a straight rim along one edge. p 4..7 draws a quarter rim in one corner. The
    // straight-rim switch does nothing for p ≥ 4.
    T t;
    WallTexture(t, st);
    auto rim = [&](int x, int y, int depth) {
        // depth 0 is the outermost pixel (next to the window)
        int s = depth == 0 ? 1 : depth == 1 ? 12 : 9;
        t.Set(x, y, C(WallR, s));
    };
    for (int i = 0; i < 16; ++i)
        for (int d = 0; d < 3; ++d) {
            switch (p) {
            case 0: rim(15 - d, i, d); break;   // window to the right
            case 1: rim(i, 15 - d, d); break;   // window below
            case 2: rim(d, i, d); break;        // window to the left
            case 3: rim(i, d, d); break;        // window above
            default: break;
            }
        }
    if (p >= 4) {   // outside corners: a quarter rim in the corner next to the window
        // The corner is chosen from p. Bottom-right is p 4, bottom-left p 5, top-right p 6 and
        // top-left p 7.
        int cx = (p == 4 || p == 6) ? 15 : 0, cy = (p == 4 || p == 5) ? 15 : 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                int dx = std::abs(x - cx), dy = std::abs(y - cy);
                int d = std::min(dx, dy);   // joins the rims of the two edge pieces beside it
                // Only the 3×3 block at the corner is repainted. For example, for p 4 the pixel
                // (14,15) has dx 1 and dy 0, so d is 0 and it gets the dark outer shade.
                if (dx < 3 && dy < 3) rim(x, y, d);
            }
    }
    return t;
}

T GrassTop(int end, const TStyle& st) {   // end: -1 left, 0 middle, 1 right
    T t;
    EarthTexture(t, Earth, 7, st.Seed + 3);
    for (int x = 0; x < 16; ++x) {
        // The grass strip is 3..5 rows deep and varies per column. Its top row has shade 12, the
        // rows below it have 9 - y, and a shade-3 line closes it off.
        int depth = 3 + Noise(x, 0, st.Seed + 5, 3);
        for (int y = 0; y < depth; ++y) t.Set(x, y, C(Grass, y == 0 ? 12 : 9 - y));
        t.Set(x, depth, C(Grass, 3));
    }
    if (end != 0) {
        int x0 = end < 0 ? 0 : 15, dx = end < 0 ? 1 : -1;
        for (int y = 0; y < 16; ++y) {
            // The edge grass is 3 pixels wide for rows 0..5, 2 wide for rows 6..11 and 1 wide
            // below that. It is drawn inward from the tile's outer column, with the outermost
            // pixel darkest.
            int w = y < 6 ? 3 : 2 - (y > 11);
            for (int i = 0; i < w; ++i) t.Set(x0 + dx * i, y, C(Grass, i == 0 ? 5 : 8));
        }
    }
    return t;
}

T GroundSide(int side, const TStyle& st) {
    T t;
    EarthTexture(t, Earth, 7, st.Seed + 7);
    int x0 = side < 0 ? 0 : 15, dx = side < 0 ? 1 : -1;
    for (int y = 0; y < 16; ++y) {
        // Each row gets a grass edge 2 or 3 pixels wide, which makes the side ragged.
        int w = 2 + (Noise(0, y, st.Seed, 2));
        for (int i = 0; i < w; ++i) t.Set(x0 + dx * i, y, C(Grass, i == 0 ? 5 : 8));
    }
    return t;
}

T GroundUnderTile(const TStyle& st) {
    T t;
    EarthTexture(t, Earth, 6, st.Seed + 9);
    for (int x = 0; x < 16; ++x) {
        t.Set(x, 15, C(Earth, 2));
        t.Set(x, 14, C(Earth, 4));
        // About one column in five gets a root from row 10 down. The root is drawn after the dark
        // bottom rows, so it runs to the tile's lower edge.
        if (Noise(x, 3, st.Seed, 5) == 0)   // roots
            for (int y = 10; y < 16; ++y) t.Set(x, y, C(Wood, 5));
    }
    return t;
}

T CrateTile() {
    T t;
    // The beveled wood face is drawn first. The loop below then adds the X brace plus a light rail
    // at row 2 and a dark rail at row 13.
    Bevel(t, Wood, 8, 0, 0, 16, 16, 11);
    for (int i = 2; i < 14; ++i) {
        t.Set(i, i, C(Wood, 5));
        t.Set(15 - i, i, C(Wood, 5));
        t.Set(i, 2, C(Wood, 11));
        t.Set(i, 13, C(Wood, 5));
    }
    return t;
}

T MetalPlate(bool hazard) {
    T t;
    Bevel(t, MetalR, 8, 0, 0, 16, 16, 13);
    if (hazard)
        for (int y = 4; y < 12; ++y)
            for (int x = 1; x < 15; ++x) t.Set(x, y, ((x + y) / 3) % 2 ? C(Gold, 11) : C(Grey, 2));
    // Four rivets at (2,2), (2,13), (13,2) and (13,13).
    for (int p : {2, 13}) {
        t.Set(p, 2, C(MetalR, 14));
        t.Set(p, 13, C(MetalR, 14));
    }
    return t;
}

T Pillar(int part) {   // 0 top, 1 shaft, 2 base
    T t;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The shade rises from 4 at the sides to 7 in the middle. Column 5 gets +3 as a
            // highlight stripe; for example, x = 5 gives 4 + 2 + 3 = 9.
            int s = 4 + (x < 8 ? x / 2 : (15 - x) / 2) + (x == 5 ? 3 : 0);
            t.Set(x, y, C(Grey, s));
        }
    if (part == 0)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x) t.Set(x, y, C(Grey, y == 0 ? 13 : 9 - y));
    if (part == 2)
        for (int y = 12; y < 16; ++y)
            for (int x = 0; x < 16; ++x) t.Set(x, y, C(Grey, y == 12 ? 12 : 5));
    return t;
}

T BonusBlockTile() {
    // The gold bevel is drawn first. The four corners of the red capsule are then reset to the
    // gold face shade to round them off.
    T t;
    Bevel(t, Gold, 9, 0, 0, 16, 16, 17);
    // a capsule sign in the middle
    for (int y = 4; y < 12; ++y)
        for (int x = 6; x < 10; ++x) t.Set(x, y, C(Red, y < 8 ? 10 : 6));
    t.Set(6, 4, C(Gold, 9));
    t.Set(9, 4, C(Gold, 9));
    t.Set(6, 11, C(Gold, 9));
    t.Set(9, 11, C(Gold, 9));
    return t;
}

T GlassBlock(int ramp) {
    T t;
    Bevel(t, ramp, 9, 0, 0, 16, 16, 19);
    // Two short diagonal glints: a bright one from (3,8) to (7,4) and a dimmer one from (8,11) to
    // (10,9).
    for (int i = 3; i < 8; ++i) t.Set(i, 11 - i, C(ramp, 15));
    for (int i = 8; i < 11; ++i) t.Set(i, 19 - i, C(ramp, 13));
    return t;
}

// Platforms are masked: they stand in front of the background.
T PlankPiece(int end) {
    // The tile starts empty, so only the pixels set below are drawn. Plank seams fall at columns 7
    // and 15.
    T t = T::Empty();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 16; ++x) {
            int s = y == 0 ? 12 : y == 5 ? 4 : 8 + (Noise(x, y, 23, 10) == 0 ? -2 : 0);
            if (x % 8 == 7 && y > 0) s = 5;
            t.Set(x, y, C(Wood, s));
        }
    if (end != 0) {   // a post under the end
        int x0 = end < 0 ? 1 : 11;
        for (int y = 6; y < 12; ++y)
            for (int x = x0; x < x0 + 4; ++x) t.Set(x, y, C(Wood, x == x0 ? 9 : 6));
        // Removes the outer top pixel of the end plank so that the end looks rounded.
        t.Erase(end < 0 ? 0 : 15, 0);
    }
    return t;
}

T GirderPiece(int end) {
    // Nine rows deep: flanges at rows 0–1 and 7–8, with diagonal struts between them. The end
    // pieces add a light left column or a dark right column.
    T t = T::Empty();
    for (int x = 0; x < 16; ++x) {
        t.Set(x, 0, C(Red, 12));
        t.Set(x, 1, C(Red, 9));
        t.Set(x, 7, C(Red, 9));
        t.Set(x, 8, C(Red, 5));
    }
    for (int i = 0; i < 6; ++i) {   // diagonal struts
        t.Set(i, 2 + i, C(Red, 8));
        t.Set(8 + i, 7 - i, C(Red, 8));
        t.Set(15 - i, 2 + i, C(Red, 7));
    }
    if (end < 0)
        for (int y = 0; y < 9; ++y) t.Set(0, y, C(Red, 11));
    if (end > 0)
        for (int y = 0; y < 9; ++y) t.Set(15, y, C(Red, 6));
    return t;
}

T LedgePiece(int end, const TStyle& st) {
    T t = T::Empty();
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 16; ++x) {
            // The end pieces taper. The left end skips x < 6 - y, so row 0 starts at x 6 and row 6
            // starts at x 0. The right end mirrors this from x 9.
            if (end < 0 && x < 6 - y) continue;
            if (end > 0 && x > 9 + y) continue;
            int s = y == 0 ? 12 : 8 - y / 2 + (Noise(x, y, st.Seed + 29, 8) == 0);
            t.Set(x, y, C(WallR, s));
        }
    return t;
}

T BridgePiece() {
    // A rope on row 0, hangers at columns 2 and 10, and planks on rows 3..6. Every fourth column
    // of the planks is a dark gap.
    T t = T::Empty();
    for (int x = 0; x < 16; ++x) {
        t.Set(x, 0, C(Wood, 3));   // rope
        for (int y = 3; y < 7; ++y) t.Set(x, y, C(Wood, x % 4 == 3 ? 5 : (y == 3 ? 12 : 9)));
    }
    for (int y = 0; y < 3; ++y) {
        t.Set(2, y, C(Wood, 4));
        t.Set(10, y, C(Wood, 4));
    }
    return t;
}

T RailPiece(int side) {
    T t = T::Empty();
    for (int x = 0; x < 16; ++x) {
        t.Set(x, 10, C(MetalR, 13));
        t.Set(x, 11, C(MetalR, 8));
    }
    // The wooden tie sits under the left six columns (1..6) or the right six columns (9..14).
    for (int x = side < 0 ? 1 : 9; x < (side < 0 ? 7 : 15); ++x)
        for (int y = 12; y < 15; ++y) t.Set(x, y, C(Wood, y == 12 ? 9 : 6));
    return t;
}

T CloudPlatform(int part) {   // 0 middle, -1 left, 1 right
    T t = T::Empty();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 16; ++x) {
            // The middle piece sets cx = x, so dx is 0 and no ellipse test is made. The end pieces
            // use half an ellipse with horizontal radius 15 and vertical radius 5, centred just
            // outside the tile edge. For example, on the left piece x = 0, y = 5 gives dx² ≈ 1.07,
            // so that pixel is left empty.
            double cx = part < 0 ? 15.5 : part > 0 ? 0.5 : x, dx = (x - cx) / (part == 0 ? 1 : 15.0);
            double dy = (y - 5) / 5.0;
            if (part != 0 && dx * dx + dy * dy > 1) continue;
            // About a third of the middle piece's top row is left open, which keeps the upper
            // outline soft.
            if (part == 0 && (y == 0 && Noise(x, 0, 31, 3) == 0)) continue;
            t.Set(x, y, C(Grey, y < 3 ? 15 : y < 7 ? 13 : 11));
        }
    return t;
}

T ShelfPiece() {
    T t = T::Empty();
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 4; ++y) t.Set(x, y, C(MetalR, y == 0 ? 14 : 10 - y));
    for (int y = 4; y < 9; ++y) {
        t.Set(3, y, C(MetalR, 6));
        t.Set(12, y, C(MetalR, 6));
    }
    return t;
}

// ---- background ----

void SkyGradient(T& t, int s0, int s1, bool stars, int seed) {
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Shades run from s0 at the top to s1 at the bottom. frac is the fractional part in
            // quarters. A pixel rises one shade when its cell in the 2×2 order is below frac. For
            // s0 5 and s1 7, row 12 gives v = 6.5625, base 6 and frac 2. Only the cells with order
            // 0 and 1 become 7, which is half the pixels in a checkerboard.
            double v = s0 + (s1 - s0) * (y + 0.5) / 16.0;
            int base = int(v), frac = int((v - base) * 4);
            // 2 x 2 ordered dither
            static const int order[4] = {0, 2, 3, 1};
            int s = base + (order[(y % 2) * 2 + (x % 2)] < frac ? 1 : 0);
            t.Set(x, y, C(SkyR, s));
        }
    // A star appears in roughly half the tiles, depending on the seed, at a noise-chosen position.
    if (stars && Noise(0, 0, seed, 2) == 0) t.Set(Noise(1, 0, seed, 16), Noise(2, 0, seed, 16), C(Grey, 13));
}

T SkyTile(int band, const TStyle& st) {
    T t;
    // band must be 0..3, running from the flat shade-5 sky down to the brightest horizon band.
    // Stars are only allowed on bands 0 and 1.
    static const int ranges[4][2] = {{5, 5}, {5, 7}, {7, 9}, {9, 11}};
    SkyGradient(t, ranges[band][0], ranges[band][1], st.Stars && band < 2, st.Seed + band);
    return t;
}

// Cloud part k of a 3 x 2 cloud on the plain sky.
T CloudBgTile(int k, const TStyle& st) {
    T t = SkyTile(0, st);
    // k is 0..5. It selects one cell of a 48×32 cloud: column k % 3 and row k / 3. The blob
    // centres are given in these whole-cloud coordinates.
    int cx0 = (k % 3) * 16, cy0 = (k / 3) * 16;
    struct B {
        double X, Y, R;
    };
    static const B blobs[] = {{12, 22, 9}, {24, 15, 12}, {36, 21, 9}, {24, 24, 9}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            double gx = cx0 + x, gy = cy0 + y;
            for (const B& b : blobs) {
                // Vertical distance is scaled by 1.3, which flattens each blob. Pixels at gy ≥ 29
                // are never drawn, which gives the cloud a flat base. Later blobs paint over
                // earlier ones.
                double dx = gx - b.X, dy = (gy - b.Y) * 1.3;
                if (dx * dx + dy * dy <= b.R * b.R && gy < 29) {
                    int s = gy < b.Y - b.R / 2 ? 15 : gy < b.Y + 2 ? 14 : 12;
                    t.Set(x, y, C(Grey, s));
                }
            }
        }
    return t;
}

T HillTile(int kind, const TStyle& st) {   // 0 left slope, 1 top, 2 right slope, 3 fill, 4 tree, 5 far
    // kind 0 rises to the right (top = 15 - x), kind 2 falls, and kind 1 is a flat-topped crest
    // (top 4 at the edges, 2 in the middle). Kinds 3 and 4 get top -1, so grass fills the whole
    // tile with no edge line. Kind 5 draws low distant hills in the sky ramp.
    T t = SkyTile(3, st);
    for (int x = 0; x < 16; ++x) {
        int top = 0;
        switch (kind) {
        case 0: top = 15 - x; break;
        case 1: top = 2 + (x - 8) * (x - 8) / 24; break;
        case 2: top = x; break;
        case 5: top = 8 + int(3 * std::sin(x / 2.5)); break;
        default: top = -1; break;
        }
        for (int y = std::max(top, 0); y < 16; ++y) {
            int s = kind == 5 ? 9 : 6 + (Noise(x / 2, y / 2, st.Seed + 41, 6) == 0);
            t.Set(x, y, C(kind == 5 ? SkyR : Grass, s - 2));
        }
        if (top >= 0 && top < 16) t.Set(x, top, C(Grass, kind == 5 ? 5 : 7));
    }
    // The far tree is painted over the grass fill: a round crown of radius about 3.7 around (8,6)
    // and a one-pixel trunk.
    if (kind == 4) {   // a small far tree
        for (int y = 2; y < 10; ++y)
            for (int x = 4; x < 12; ++x)
                if ((x - 8) * (x - 8) + (y - 6) * (y - 6) < 14) t.Set(x, y, C(Grass, 3 + (x + y) % 2));
        for (int y = 10; y < 14; ++y) t.Set(8, y, C(Wood, 3));
    }
    return t;
}

T BackWallTile(int kind, const TStyle& st) {
    T t;
    switch (kind) {
    // Kinds 0..2 are brick, stone blocks and darker brick. Any other kind gives brick with a
    // ragged moss strip 3..6 rows deep along the top.
    case 0: Bricks(t, BgR, 5, st.Seed + 51); break;
    case 1: StoneBlocks(t, BgR, 5, st.Seed + 52); break;
    case 2: Bricks(t, BgR, 3, st.Seed + 53); break;
    default:
        Bricks(t, BgR, 5, st.Seed + 54);
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 3 + Noise(x, 0, st.Seed, 4); ++y) t.Set(x, y, C(Grass, 5));
        break;
    }
    return t;
}

T BackWindowTile(const TStyle& st) {
    T t = BackWallTile(0, st);
    // Below row 8 the window is a rectangle from column 3 to 12. Above row 8 only pixels within
    // radius 5 of (8,8) are drawn, which forms the arch. The ring between radius 4 and 5 becomes
    // frame. The pane brightens downward, from sky shade 4 at row 3 to 7 at row 14, and a mullion
    // splits it at column 8.
    for (int y = 3; y < 16; ++y)
        for (int x = 3; x < 13; ++x) {
            int dy = y - 8, dx = x - 8;
            if (y < 8 && dx * dx + dy * dy > 25) continue;
            bool frame = x == 3 || x == 12 || y == 15 || (y < 8 && dx * dx + dy * dy > 16);
            t.Set(x, y, frame ? C(Grey, 3) : C(SkyR, 4 + y / 4));
        }
    for (int y = 4; y < 15; ++y) t.Set(8, y, C(Grey, 3));
    return t;
}

T CaveBgTile(const TStyle& st) {
    T t;
    RoughRock(t, BgR, 3, st.Seed + 61);
    return t;
}

T ColumnTile(int part, const TStyle& st) {
    T t = BackWallTile(1, st);
    // The shaft covers columns 4..11 and is shaded 6..9, brightest toward its centre. Part 0 adds
    // a capital and part 2 a base, each 12 pixels wide.
    for (int y = 0; y < 16; ++y)
        for (int x = 4; x < 12; ++x) t.Set(x, y, C(BgR, 6 + (x < 8 ? (x - 4) : (11 - x))));
    if (part == 0)
        for (int y = 0; y < 4; ++y)
            for (int x = 2; x < 14; ++x) t.Set(x, y, C(BgR, y == 0 ? 11 : 8));
    if (part == 2)
        for (int y = 12; y < 16; ++y)
            for (int x = 2; x < 14; ++x) t.Set(x, y, C(BgR, y == 12 ? 10 : 6));
    return t;
}

T MoonTile(int k, const TStyle& st) {
    T t = SkyTile(0, st);
    // k is 0..3 and selects a quarter of a 32×32 moon centred at (16,16) with radius about 10.5.
    // Pixels inside a second circle offset 5 left and 2 down are skipped, leaving a crescent lit
    // on the right.
    int ox = (k % 2) * 16, oy = (k / 2) * 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            double dx = ox + x - 16, dy = oy + y - 16;
            if (dx * dx + dy * dy <= 110) {
                int s = 14 - (Noise((ox + x) / 3, (oy + y) / 3, 81, 6) == 0 ? 2 : 0);
                double sx = dx + 5, sy = dy - 2;   // shadow of the crescent
                if (sx * sx + sy * sy <= 80) continue;
                t.Set(x, y, C(Sand, s));
            }
        }
    return t;
}

// ---- masked foreground ----

T LadderPiece(int part) {   // 0 top, 1 middle, 2 bottom
    // Rails are at columns 2–3 and 12–13, with the light column first. The top piece leaves its
    // first two rows empty. Rungs repeat every 5 rows; they start at row 4 on the top piece and at
    // row 1 otherwise, so they line up with the pieces above and below.
    T t = T::Empty();
    for (int y = 0; y < 16; ++y) {
        if (part == 0 && y < 2) continue;
        for (int x : {2, 3, 12, 13}) t.Set(x, y, C(Wood, x == 2 || x == 12 ? 11 : 6));
    }
    for (int y = part == 0 ? 4 : 1; y < 16; y += 5)
        for (int x = 4; x < 12; ++x) {
            t.Set(x, y, C(Wood, 10));
            t.Set(x, y + 1, C(Wood, 5));
        }
    if (part == 2)
        for (int x : {1, 2, 3, 4, 11, 12, 13, 14}) t.Set(x, 15, C(Wood, 4));
    return t;
}

T ChainPiece() {
    T t = T::Empty();
    for (int y = 0; y < 16; ++y) {
        // Every 4 rows the links alternate. Rows 0–3 and 8–11 show a link face-on, with sides at
        // columns 6 and 9 and caps at its first and last row. The rows between show a link edge-on
        // at columns 7–8.
        bool link = (y / 4) % 2 == 0;
        if (link) {
            t.Set(6, y, C(MetalR, 12));
            t.Set(9, y, C(MetalR, 7));
            if (y % 4 == 0 || y % 4 == 3) {
                t.Set(7, y, C(MetalR, 11));
                t.Set(8, y, C(MetalR, 9));
            }
        } else {
            t.Set(7, y, C(MetalR, 13));
            t.Set(8, y, C(MetalR, 8));
        }
    }
    return t;
}

T VinePiece(int seed) {
    T t = T::Empty();
    for (int y = 0; y < 16; ++y) {
        // The stem wanders ±2 columns along a sine curve. seed shifts the phase, so vines with
        // different seeds do not line up. Leaves sprout on rows 2, 7 and 12.
        int x = 7 + int(std::lround(2 * std::sin((y + seed) / 2.5)));
        t.Set(x, y, C(Grass, 6));
        t.Set(x + 1, y, C(Grass, 9));
        if (y % 5 == 2) {
            t.Set(x - 1, y, C(Grass, 10));
            t.Set(x - 2, y - 1, C(Grass, 11));
            t.Set(x + 2, y + 1, C(Grass, 8));
            t.Set(x + 3, y + 1, C(Grass, 10));
        }
    }
    return t;
}

T RopePiece() {
    T t = T::Empty();
    for (int y = 0; y < 16; ++y) {
        // The two strands swap light and dark every third row, which suggests a twist.
        t.Set(7, y, C(Wood, (y % 3) ? 10 : 7));
        t.Set(8, y, C(Wood, (y % 3) ? 7 : 10));
    }
    return t;
}

T Tuft(int seed) {
    T t = T::Empty();
    for (int k = 0; k < 7; ++k) {
        // Seven blades at even columns from 2 to 14, each 3..6 pixels tall. Above their third
        // pixel, odd blades lean one column right and even blades one column left.
        int x = 2 + 2 * k, h = 3 + Noise(k, 0, seed, 4);
        for (int y = 0; y < h; ++y) t.Set(x + (y > 2 ? (k % 2 ? 1 : -1) : 0), 15 - y, C(Grass, 7 + y));
    }
    return t;
}

T FlowerTile(int ramp, int seed) {
    T t = Tuft(seed);
    for (int y = 8; y < 16; ++y) t.Set(8, y, C(Grass, 7));
    int cx = 8, cy = 6;
    // The petals form a diamond of radius 2 around (8,6), with the centre left for the gold heart.
    // The shade depends on dx + dy, so the petals are lighter toward the top-left and bottom-right
    // diagonal.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (std::abs(dx) + std::abs(dy) <= 2 && (dx || dy)) t.Set(cx + dx, cy + dy, C(ramp, 12 - std::abs(dx + dy)));
    t.Set(cx, cy, C(Gold, 14));
    return t;
}

T MushroomTile() {
    T t = T::Empty();
    // Only rows 4..9 are tested against an ellipse centred at row 9.5. This leaves the upper half,
    // a dome-shaped cap. Its spots land at (4,6), (8,6) and (11,7).
    for (int y = 4; y < 10; ++y)
        for (int x = 2; x < 14; ++x) {
            double dx = (x - 7.5) / 6.0, dy = (y - 9.5) / 5.5;
            if (dx * dx + dy * dy <= 1) t.Set(x, y, C(Red, y < 6 ? 12 : 9));
        }
    for (int p : {4, 8, 11}) t.Set(p, 6 + p % 2, C(Grey, 15));
    for (int y = 10; y < 16; ++y)
        for (int x = 6; x < 10; ++x) t.Set(x, y, C(Sand, x == 6 ? 13 : 10));
    return t;
}

T BushTile(int side) {
    T t = T::Empty();
    for (int y = 3; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The bush is a quarter ellipse with radius 14 across and 12 up, centred on the bottom
            // edge. side < 0 centres it at column 16, on the right edge; any other side centres it
            // at column 0. The noise seed also depends on side, so the two halves differ.
            double gx = side < 0 ? x - 16 : x, dx = gx / 14.0, dy = (y - 15) / 12.0;
            if (dx * dx + dy * dy <= 1) t.Set(x, y, C(Grass, 5 + Noise(x / 2, y / 2, side + 90, 5)));
        }
    return t;
}

T SignTile(bool arrow) {
    T t = T::Empty();
    for (int y = 9; y < 16; ++y) {
        t.Set(7, y, C(Wood, 6));
        t.Set(8, y, C(Wood, 8));
    }
    for (int y = 2; y < 9; ++y)
        for (int x = 1; x < (arrow ? 13 : 15); ++x) t.Set(x, y, C(Wood, y == 2 ? 12 : 9));
    if (arrow)
        for (int y = 1; y < 10; ++y)
            for (int x = 13; x < 13 + (5 - std::abs(y - 5)); ++x) t.Set(x, y, C(Wood, 9));
    for (int x = 3; x < 11; x += 2) t.Set(x, 5, C(Wood, 3));   // letters
    return t;
}

T FenceTile(bool front) {
    T t = T::Empty();
    for (int x : {2, 7, 12})
        for (int y = 4; y < 16; ++y) {
            t.Set(x, y, C(Wood, front ? 6 : 10));
            t.Set(x + 1, y, C(Wood, front ? 4 : 7));
            // Erasing the top-left pixel of each post gives the post a cut tip.
            if (y == 4) t.Erase(x, y);
        }
    for (int y : {7, 12})
        for (int x = 0; x < 16; ++x) t.Set(x, y, C(Wood, front ? 5 : 9));
    return t;
}

T RoundThing(int ramp, int r, int cy, int seed) {
    T t = T::Empty();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            int dx = x - 8, dy = y - cy;
            if (dx * dx + dy * dy <= r * r)
                t.Set(x, y, C(ramp, 6 + (dy < 0) * 3 + (dx < 0) * 2 - Noise(x, y, seed, 2)));
        }
    return t;
}

T SkullTile() {
    // A sand disc of radius 5 at (8,9), with eyes at (6,9) and (10,9), a nose at (8,11) and teeth
    // on row 13.
    T t = RoundThing(Sand, 5, 9, 5);
    t.Set(6, 9, C(Grey, 1));
    t.Set(10, 9, C(Grey, 1));
    t.Set(8, 11, C(Grey, 2));
    for (int x = 6; x < 11; x += 2) t.Set(x, 13, C(Grey, 2));
    return t;
}

T CrystalTile(int ramp) {
    T t = T::Empty();
    auto shard = [&](int cx, int h, int w) {
        for (int y = 15 - h; y < 16; ++y) {
            // Each shard stands on row 15 and is h rows tall. Its half-width grows by 1 every two
            // rows down from the tip, capped at w. The left face is light, the centre line is mid
            // and the right face is dark.
            int half = std::min(w, (y - (15 - h)) / 2);
            for (int x = cx - half; x <= cx + half; ++x) t.Set(x, y, C(ramp, x < cx ? 14 : x == cx ? 11 : 8));
        }
    };
    shard(5, 9, 2);
    shard(10, 13, 3);
    shard(13, 6, 1);
    return t;
}

T BarrelTile() {
    T t = T::Empty();
    for (int y = 3; y < 16; ++y)
        for (int x = 3; x < 13; ++x) {
            // The sides are shaded 10 on the left and 6 on the right. Rows 5 and 13 are dark
            // hoops, and row 3 is a light rim.
            int s = 8 + (x < 6 ? 2 : x > 10 ? -2 : 0);
            if (y == 5 || y == 13) s = 3;
            t.Set(x, y, C(Wood, s));
        }
    for (int x = 4; x < 12; ++x) t.Set(x, 3, C(Wood, 12));
    return t;
}

T TreePart(int k) {   // 2 wide x 3 high: 0 1 top, 2 3 middle, 4 5 trunk
    T t = T::Empty();
    // k is 0..5 and selects a cell of a 32×48 tree: column k % 2 and row k / 2. The crown is an
    // ellipse centred at (16,17) with radii 15 and 16, cut off at gy 32. Wherever the crown is
    // absent, the trunk fills columns 13..18 from gy 28 down. Parts 4 and 5 therefore contain
    // trunk only.
    int ox = (k % 2) * 16, oy = (k / 2) * 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            int gx = ox + x, gy = oy + y;
            double dx = (gx - 16) / 15.0, dy = (gy - 17) / 16.0;
            if (gy < 32 && dx * dx + dy * dy <= 1) {
                int s = 5 + Noise(gx / 3, gy / 3, 97, 4) + (gy < 12 ? 2 : 0) + (gx < 14 ? 1 : 0);
                t.Set(x, y, C(Grass, s));
            } else if (gy >= 28 && gx >= 13 && gx <= 18) {
                t.Set(x, y, C(Wood, gx == 13 ? 8 : 5 + (gy % 4 == 0)));
            }
        }
    return t;
}

T Spikes(bool up) {
    T t = T::Empty();
    for (int k = 0; k < 4; ++k)
        for (int h = 0; h < 9; ++h) {
            int y = up ? 15 - h : h;
            // Half-width is (9 - h) / 3: 3 at the base and 1 at h 6. At h 7 and 8 it is 0, so
            // those rows draw nothing and each spike is 7 rows tall. The left half is lit (14) and
            // the right half dark (8). up flips the spike vertically.
            int half = (9 - h) / 3;
            for (int x = 4 * k + 2 - half; x <= 4 * k + 1 + half; ++x)
                t.Set(x, y, C(MetalR, x <= 4 * k + 1 ? 14 : 8));
        }
    return t;
}

T ThornsTile() {
    // Reuses the vine with seed 3 and adds two red thorns every third row.
    T t = VinePiece(3);
    for (int y = 1; y < 16; y += 3) {
        t.Set(4 + y % 5, y, C(Red, 11));
        t.Set(11 - y % 4, y + 1, C(Red, 9));
    }
    return t;
}

T CapsuleFrame(int f) {
    T t = T::Empty();
    // f must be 0..3. The half-width goes 4, 3, 1, 3, so the capsule seems to spin edge-on and
    // back. The top half is red and the bottom half cyan, with a light left edge and a dark right
    // edge.
    int w = std::array<int, 4>{4, 3, 1, 3}[f];   // it turns
    for (int y = 2; y < 14; ++y)
        for (int x = 8 - w; x < 8 + w; ++x) {
            bool top = y < 8;
            int s = (x == 8 - w ? 14 : x == 8 + w - 1 ? 6 : 10) - (y == 2 || y == 13 ? 2 : 0);
            t.Set(x, y, C(top ? Red : Cyan, s));
        }
    return t;
}

// A treasure: `value` picks the look (0 coin, 1 gem, 2 cup, 3 crown), f the sparkle frame.
T TreasureFrame(int value, int f) {
    // f must be 0..3. It picks both the coin's width and the sparkle corner.
    T t = T::Empty();
    switch (value) {
    case 0:   // gold coin, turning
        for (int y = 3; y < 13; ++y)
            for (int x = 3; x < 13; ++x) {
                // The coin's horizontal radius goes 5, 4, 2, 4 across the frames while its
                // vertical radius stays at 5, so the coin appears to turn.
                int w = std::array<int, 4>{5, 4, 2, 4}[f];
                double dx = (x - 7.5) / w, dy = (y - 7.5) / 5.0;
                if (dx * dx + dy * dy <= 1) t.Set(x, y, C(Gold, dx < -0.3 ? 14 : dx > 0.4 ? 7 : 11));
            }
        break;
    case 1:   // green gem
        for (int y = 3; y < 13; ++y) {
            // The gem's crown widens by 2 per row: half-width 2, 4 and 6 on rows 3..5. From row 6
            // down it narrows to a point: 13 - y gives 7 on row 6 and 1 on row 12.
            int half = y < 6 ? 2 + (y - 3) * 2 : 13 - y;
            for (int x = 8 - half; x < 8 + half; ++x) t.Set(x, y, C(Grass, y < 6 ? 14 : x < 8 ? 12 : 8));
        }
        break;
    case 2:   // silver cup
        for (int y = 3; y < 9; ++y)
            for (int x = 4 + (y - 3) / 2; x < 12 - (y - 3) / 2; ++x) t.Set(x, y, C(MetalR, x < 7 ? 15 : 10));
        for (int y = 9; y < 12; ++y) t.Set(7, y, C(MetalR, 10)), t.Set(8, y, C(MetalR, 8));
        for (int x = 5; x < 11; ++x) t.Set(x, 12, C(MetalR, 9));
        break;
    default:   // crown with a jewel
        for (int y = 6; y < 12; ++y)
            for (int x = 3; x < 13; ++x) t.Set(x, y, C(Gold, y == 11 ? 7 : 12));
        for (int k = 0; k < 3; ++k)
            for (int y = 3; y < 6; ++y) t.Set(3 + 4 * k + 1, y, C(Gold, 13)), t.Set(3 + 4 * k + 2, y, C(Gold, 10));
        t.Set(7, 8, C(Red, 12));
        t.Set(8, 8, C(Red, 9));
        break;
    }
    // sparkle moves around the corners
    static const int sx[4] = {2, 13, 13, 2}, sy[4] = {2, 2, 13, 13};
    // Coins (value 0) get no sparkle. The other treasures get a cross-shaped sparkle that moves
    // clockwise around the corners over the four frames.
    if (value > 0) {
        t.Set(sx[f], sy[f], C(Grey, 15));
        t.Set(sx[f] + 1, sy[f], C(Grey, 12));
        t.Set(sx[f] - 1, sy[f], C(Grey, 12));
        t.Set(sx[f], sy[f] + 1, C(Grey, 12));
        t.Set(sx[f], sy[f] - 1, C(Grey, 12));
    }
    return t;
}

T FrontTile(int kind) {
    // Kind 0 is a grass tuft. Kind 1 is foliage with about a third of its 2×2 cells left open.
    // Kind 2 is three vertical metal bars. Kind 3 is the darker front fence. Any other kind is a
    // vine with kind as its seed.
    switch (kind) {
    case 0: return Tuft(33);
    case 1: {
        T t = T::Empty();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (Noise(x / 2, y / 2, 101, 3) != 0) t.Set(x, y, C(Grass, 3 + Noise(x, y, 103, 4)));
        return t;
    }
    case 2: {
        T t = T::Empty();
        for (int x : {1, 6, 11})
            for (int y = 0; y < 16; ++y) t.Set(x, y, C(MetalR, 11)), t.Set(x + 1, y, C(MetalR, 6));
        return t;
    }
    case 3: return FenceTile(true);
    default: return VinePiece(kind);
    }
}

T DoorTile(bool top, const TStyle&) {
    T t = T::Empty();
    for (int y = 0; y < 16; ++y)
        for (int x = 1; x < 15; ++x) {
            // In the top piece, rows 0..5 are kept only within radius √48 ≈ 6.9 of (8,7), which
            // shapes the arch. The frame is two columns on each side, plus the top three rows of
            // the top piece. The planks get a darker line every fourth column, and the bottom
            // piece gets a gold handle.
            if (top && y < 6) {   // arch
                int dx = x - 8, dy = y - 7;
                if (dx * dx + dy * dy > 48) continue;
            }
            bool frame = x < 3 || x > 12 || (top && y < 3);
            int s = frame ? 6 : (x % 4 == 0 ? 5 : 8);
            t.Set(x, y, C(frame ? Grey : Wood, s));
        }
    if (!top) {
        t.Set(10, 3, C(Gold, 14));
        t.Set(10, 4, C(Gold, 9));
    }
    return t;
}

T SwitchTile(bool on) {
    T t = T::Empty();
    for (int y = 11; y < 16; ++y)
        for (int x = 3; x < 13; ++x) t.Set(x, y, C(MetalR, y == 11 ? 13 : 7));
    // The lever is an 8-pixel diagonal rising from (8,10). It leans right when on and left when
    // off. Its 3×3 knob is green when on and red when off.
    for (int i = 0; i < 8; ++i) {
        int x = on ? 8 + i / 2 : 8 - i / 2;
        t.Set(x, 10 - i, C(Wood, 9));
    }
    int kx = on ? 12 : 4;
    for (int y = 1; y < 4; ++y)
        for (int x = kx - 1; x <= kx + 1; ++x) t.Set(x, y, C(on ? Grass : Red, 11));
    return t;
}

// Lock colour c is in 0..3. It maps to gold, red, green or blue, and is shared by LockTile and
// KeyTile so that each key matches its lock.
const int LockRamps[4] = {Gold, Red, Grass, WaterR};

T LockTile(int color) {
    T t = T::Empty();
    int r = LockRamps[color];
    // The shackle uses two pixel-wide legs on each side and solid rows 2–3 on top. The body starts
    // at row 6 and covers the shackle's lower rows. The keyhole is a dark column with two side
    // pixels.
    for (int y = 2; y < 8; ++y)
        for (int x = 4; x < 12; ++x)
            if ((x == 4 || x == 5 || x == 10 || x == 11) || y < 4) t.Set(x, y, C(MetalR, 10));
    for (int y = 6; y < 15; ++y)
        for (int x = 2; x < 14; ++x) t.Set(x, y, C(r, y == 6 ? 14 : x < 4 ? 12 : 9));
    for (int y = 9; y < 13; ++y) t.Set(8, y, C(Grey, 1));
    t.Set(7, 9, C(Grey, 1));
    t.Set(9, 9, C(Grey, 1));
    return t;
}

T KeyTile(int color) {
    T t = T::Empty();
    int r = LockRamps[color];
    for (int y = 3; y < 10; ++y)
        for (int x = 2; x < 9; ++x) {
            int dx = x - 5, dy = y - 6;
            int d = dx * dx + dy * dy;
            // The ring is an annulus around (5,6): d from 3 to 10 keeps a hole in the middle. The
            // upper half is light. Two teeth hang from the shaft at columns 11 and 13.
            if (d <= 10 && d >= 3) t.Set(x, y, C(r, dy < 0 ? 14 : 10));
        }
    for (int x = 8; x < 15; ++x) t.Set(x, 6, C(r, 12)), t.Set(x, 7, C(r, 8));
    for (int x : {11, 13}) t.Set(x, 8, C(r, 9)), t.Set(x, 9, C(r, 9));
    return t;
}

T ExitSignTile() {
    T t = T::Empty();
    // A green board with a dark one-pixel border on rows 2..10, a white arrow pointing right, and
    // a post below it.
    for (int y = 2; y < 11; ++y)
        for (int x = 0; x < 16; ++x) t.Set(x, y, C(Grass, y == 2 || y == 10 || x == 0 || x == 15 ? 4 : 8));
    // an arrow to the right
    for (int x = 3; x < 11; ++x) t.Set(x, 6, C(Grey, 15));
    for (int k = 0; k < 3; ++k) t.Set(10 - k, 6 - k, C(Grey, 15)), t.Set(10 - k, 6 + k, C(Grey, 15));
    for (int y = 11; y < 16; ++y) t.Set(7, y, C(Grey, 5)), t.Set(8, y, C(Grey, 8));
    return t;
}

T FlameFrame(int f, bool torch) {
    T t = T::Empty();
    if (torch)
        for (int y = 8; y < 16; ++y) t.Set(7, y, C(Wood, 8)), t.Set(8, y, C(Wood, 5));
    // The torch flame sits on a stick and spans rows 1..8. The fire spans rows 3..15. k runs from
    // 0 at the flame's base to 1 at its top. The half-width shrinks with 1 - k², so on the top row
    // it rounds to 0 and nothing is drawn.
    int base = torch ? 8 : 15, h = torch ? 7 : 12;
    for (int y = base - h; y <= base; ++y) {
        double k = double(base - y) / h;
        int half = int((torch ? 3 : 6) * (1 - k * k) + 0.5);
        // The sway grows with height. f advances the phase by 3 rows per frame, so the tip
        // flickers while the base stays still.
        int sway = int(std::lround(std::sin((y + 3 * f) * 0.9) * k * 2));
        for (int x = 8 - half + sway; x < 8 + half + sway; ++x) {
            // Shades fall from 15 at the base as k rises. Pixels near the flame's sides are 4
            // shades darker.
            int s = 15 - int(k * 8) - (std::abs(x - 8 - sway) > half - 2 ? 4 : 0);
            t.Set(x, y, C(FireR, s));
        }
    }
    return t;
}

T LiquidFrame(int ramp, int f, bool surface, int seed) {
    T t;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The wave rounds to -2..2. Its period is about 8 pixels, since 0.785 ≈ π/4. The 4 × f
            // term moves the phase by about π per frame, so successive frames roughly invert the
            // wave.
            int wave = int(std::lround(1.5 * std::sin((x + 4 * f) * 0.785 + y * 0.4)));
            int s = 7 + wave - y / 6 + (Noise(x, y, seed, 12) == 0);
            // In surface tiles, the top 1..3 rows are bright foam, depending on the wave. Shades
            // darken one step every 6 rows downward.
            if (surface && y < 2 + wave / 2) s = 14;
            t.Set(x, y, C(ramp, s));
        }
    return t;
}

T WaterfallFrame(int f) {
    T t;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Each column has a fixed noise offset, and the pattern moves down 4 pixels per frame.
            // Because (y + 4f) / 4 is exactly y / 4 + f, frame 4 would equal frame 0, so the four
            // frames loop without a seam.
            int streak = (Noise(x, 0, 111, 4) + ((y + 4 * f) / 4)) % 4;
            t.Set(x, y, C(WaterR, streak == 0 ? 14 : streak == 1 ? 10 : 8));
        }
    return t;
}

T GrateTile() {
    T t;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) t.Set(x, y, (x % 4 == 0 || y % 4 == 0) ? C(MetalR, 9) : C(Grey, 1));
    return t;
}

// Recolours a tile: every pixel of ramp `from` moves to ramp `to`, shifted by `shift` shades.
T Recolour(T t, int from, int to, int shift) {
    // t is taken by value, so the source tile is unchanged. Only drawn pixels of ramp from are
    // moved, and C() clamps the shifted shade. For example, a Brick pixel of shade 8 recoloured to
    // Grass with shift -1 becomes C(Grass, 7).
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (t.IsDrawn(x, y) && t.Pixels[y][x] / 16 == from)
                t.Pixels[y][x] = C(to, t.Pixels[y][x] % 16 + shift);
    return t;
}

std::vector<T> DrawTiles(const TStyle& st) {
    // Every slot starts default-constructed. The order of the fills below matters: BrickMossy,
    // Void, the recoloured variants and the background variants copy tiles from v, so their
    // sources must already be drawn.
    std::vector<T> v(Count);
    v[Wall] = T();
    WallTexture(v[Wall], st);
    for (int p = 0; p < 8; ++p) v[Edge + p] = EdgePiece(p, st);
    v[GroundTopL] = GrassTop(-1, st);
    v[GroundTop] = GrassTop(0, st);
    v[GroundTopR] = GrassTop(1, st);
    EarthTexture(v[Ground], Earth, 7, st.Seed + 3);
    EarthTexture(v[GroundDeep], Earth, 5, st.Seed + 4);
    RoughRock(v[GroundRock], Grey, 7, st.Seed + 5);
    v[GroundSideL] = GroundSide(-1, st);
    v[GroundSideR] = GroundSide(1, st);
    v[GroundUnder] = GroundUnderTile(st);
    Bricks(v[Brick], BrickR, 8, st.Seed + 6);
    Bricks(v[BrickDark], BrickR, 5, st.Seed + 7);
    Bricks(v[BrickCracked], BrickR, 8, st.Seed + 8);
    for (int i = 0; i < 9; ++i) v[BrickCracked].Set(4 + i / 2 + (i % 3), 2 + i, C(Grey, 2));
    v[BrickMossy] = v[Brick];
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 2 + Noise(x, 1, st.Seed, 5); ++y) v[BrickMossy].Set(x, y, C(Grass, 6 + y));
    for (int k = 0; k < 4; ++k) {   // a 2 x 2 stone block
        T big;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // The four tiles form a 32×32 block. Its outer two rows and columns are light at
                // the top and left and dark at the bottom and right. Seams between the quarters
                // get no edge.
                int gx = (k % 2) * 16 + x, gy = (k / 2) * 16 + y;
                int s = 8 + (Noise(gx, gy, st.Seed + 9, 100) < 15 ? -1 : 0);
                if (gx <= 1 || gy <= 1) s = 12;
                if (gx >= 30 || gy >= 30) s = 4;
                big.Set(x, y, C(Grey, s));
            }
        v[StoneTL + k] = big;
    }
    Bevel(v[Block], Grey, 8, 0, 0, 16, 16, st.Seed + 10);
    v[Crate] = CrateTile();
    v[Metal] = MetalPlate(false);
    v[Hazard] = MetalPlate(true);
    for (int i = 0; i < 3; ++i) v[PillarTop + i] = Pillar(i);
    v[BonusBlock] = BonusBlockTile();
    v[IceBlock] = GlassBlock(Cyan);
    v[CrystalBlock] = GlassBlock(CrystalR);
    // variants 36 .. 46
    const int recolour[11][3] = {{BrickR, Sand, 0},   {BrickR, MetalR, 0}, {BrickR, CrystalR, 0},
                                 {BrickR, Grass, -1}, {Earth, Sand, 1},    {Earth, Grey, 0},
                                 {Earth, WallR, 0},   {Earth, Red, -2},    {Grey, Sand, 0},
                                 {Grey, MetalR, 0},   {Grey, BrickR, 0}};
    const uint16_t sources[11] = {Brick, Brick, Brick, Brick, Ground, Ground, Ground, Ground,
                                  Block, Block, StoneTL};
    for (int i = 0; i < 11; ++i)
        v[VariantFirst + i] = Recolour(v[sources[i]], recolour[i][0], recolour[i][1], recolour[i][2]);

    v[PlankL] = PlankPiece(-1);
    v[Plank] = PlankPiece(0);
    v[PlankR] = PlankPiece(1);
    v[GirderL] = GirderPiece(-1);
    v[Girder] = GirderPiece(0);
    v[GirderR] = GirderPiece(1);
    v[LedgeL] = LedgePiece(-1, st);
    v[Ledge] = LedgePiece(0, st);
    v[LedgeR] = LedgePiece(1, st);
    v[Bridge] = BridgePiece();
    v[RailL] = RailPiece(-1);
    v[RailR] = RailPiece(1);
    v[Cloud] = CloudPlatform(0);
    v[CloudL] = CloudPlatform(-1);
    v[CloudR] = CloudPlatform(1);
    v[Shelf] = ShelfPiece();

    for (int b = 0; b < 4; ++b) v[Sky + b] = SkyTile(b, st);
    v[Void] = v[Sky];   // an empty cell looks like open sky (or the cave's darkness)
    for (int k = 0; k < 6; ++k) v[CloudBg + k] = CloudBgTile(k, st);
    for (int k = 0; k < 6; ++k) v[HillL + k] = HillTile(k, st);
    for (int k = 0; k < 4; ++k) v[BackWall + k] = BackWallTile(k, st);
    v[BackWindow] = BackWindowTile(st);
    v[CaveBg] = CaveBgTile(st);
    for (int k = 0; k < 3; ++k) v[ColumnTop + k] = ColumnTile(k, st);
    v[Stars] = SkyTile(0, st);
    for (int k = 0; k < 5; ++k) v[Stars].Set(Noise(k, 0, 121, 16), Noise(k, 1, 121, 16), C(Grey, 10 + k));
    for (int k = 0; k < 4; ++k) v[Moon + k] = MoonTile(k, st);
    // background variants 94 .. 127: recoloured back walls and cave rock
    for (int i = 0; i < 34; ++i) {
        const uint16_t src[6] = {BackWall, BackWall2, BackWallDark, CaveBg, BackWallMoss, Column};
        const int to[6] = {BgR, Earth, Grey, WaterR, Sand, CrystalR};
        // i / 6 runs 0..5 and picks the target ramp. The shift is -1 when i / 6 is odd. For
        // example, i 7 takes BackWall2 into Earth one shade darker. For i 0..5 the target is BgR
        // with shift 0, so those six are plain copies of their sources.
        v[BgVariantFirst + i] = Recolour(v[src[i % 6]], BgR, to[(i / 6) % 6], (i / 6) % 2 ? -1 : 0);
    }

    v[LadderTop] = LadderPiece(0);
    v[Ladder] = LadderPiece(1);
    v[LadderBottom] = LadderPiece(2);
    v[Chain] = ChainPiece();
    v[Vine] = VinePiece(0);
    v[Rope] = RopePiece();
    v[134] = Recolour(LadderPiece(1), Wood, MetalR, 0);
    v[135] = Recolour(ChainPiece(), MetalR, Gold, 0);
    v[GrassTuft] = Tuft(st.Seed);
    v[Flower] = FlowerTile(Red, 1);
    v[Flower2] = FlowerTile(CrystalR, 2);
    v[Mushroom] = MushroomTile();
    v[BushL] = BushTile(1);
    v[BushR] = BushTile(-1);
    v[Sign] = SignTile(false);
    v[ArrowSign] = SignTile(true);
    v[Fence] = FenceTile(false);
    v[Rock] = RoundThing(Grey, 5, 11, 3);
    v[Skull] = SkullTile();
    v[Crystal] = CrystalTile(CrystalR);
    v[Barrel] = BarrelTile();
    for (int k = 0; k < 6; ++k) v[TreeTop + k] = TreePart(k);
    // Recolours the red parts of the three tiles from Flower onward. i % 2 picks Gold or the ramp
    // after it, FireR.
    for (int i = 0; i < 5; ++i) v[DecoVariantFirst + i] = Recolour(v[Flower + (i % 3)], Red, Gold + i % 2, 0);
    v[SpikesUp] = Spikes(true);
    v[SpikesDown] = Spikes(false);
    v[Thorns] = ThornsTile();
    // Fills 163..175 with recoloured crystals: odd slots are cyan, even slots gold.
    for (int i = 163; i < 176; ++i) v[i] = Recolour(v[Crystal], CrystalR, i % 2 ? Cyan : Gold, 0);
    for (int f = 0; f < 4; ++f) {
        v[Capsule + f] = CapsuleFrame(f);
        for (int k = 0; k < 4; ++k) v[Points100 + 4 * k + f] = TreasureFrame(k, f);
    }
    for (int k = 0; k < 8; ++k) v[FrontFirst + k] = FrontTile(k);
    // Slots 196..199 hold the crown's four frames with gold turned to metal.
    for (int i = 196; i < 200; ++i) v[i] = Recolour(TreasureFrame(3, i - 196), Gold, MetalR, 0);
    v[DoorTop] = DoorTile(true, st);
    v[DoorBottom] = DoorTile(false, st);
    v[SwitchOff] = SwitchTile(false);
    v[SwitchOn] = SwitchTile(true);
    for (int c = 0; c < 4; ++c) {
        v[LockFirst + c] = LockTile(c);
        v[KeyFirst + c] = KeyTile(c);
    }
    v[ExitSign] = ExitSignTile();
    // Recolours the grey parts of the four tiles from Rock onward into Earth, Grass or SkyR, in
    // turn.
    for (int i = 221; i < 232; ++i) v[i] = Recolour(v[Rock + (i % 4)], Grey, Earth + i % 3, 0);
    for (int f = 0; f < 4; ++f) {
        v[Torch + f] = FlameFrame(f, true);
        v[Fire + f] = FlameFrame(f, false);
        v[Water + f] = LiquidFrame(WaterR, f, true, 131);
        v[Lava + f] = LiquidFrame(FireR, f, true, 137);
        v[Waterfall + f] = WaterfallFrame(f);
    }
    v[WaterDeep] = LiquidFrame(WaterR, 0, false, 139);
    v[LavaDeep] = LiquidFrame(FireR, 0, false, 149);
    v[Grate] = GrateTile();
    WindowTile(v[Window], st);
    return v;
}

}  // namespace

// Each set's palette and tiles are built independently. Building both from the same code and
// inputs makes the output identical on every call.
std::vector<TGameTileset> DemoTilesets() {
    std::vector<TGameTileset> sets;

    // Meadow: green hills under a blue sky, caves in brown earth.
    std::array<TRampColors, 16> meadow{{
        {{0, 0, 0}, {118, 118, 126}, {255, 255, 255}},        // Grey
        {{36, 20, 8}, {128, 82, 42}, {214, 170, 112}},         // Earth
        {{8, 34, 8}, {56, 150, 40}, {196, 250, 120}},          // Grass
        {{40, 80, 170}, {98, 160, 236}, {220, 240, 255}},      // Sky
        {{56, 16, 10}, {170, 70, 46}, {244, 170, 130}},        // Brick
        {{40, 22, 6}, {140, 92, 44}, {236, 196, 130}},         // Wood
        {{60, 36, 0}, {220, 170, 20}, {255, 250, 190}},        // Gold
        {{80, 8, 0}, {236, 96, 10}, {255, 250, 160}},          // Fire
        {{4, 24, 70}, {30, 100, 200}, {190, 236, 255}},        // Water
        {{20, 26, 40}, {110, 124, 150}, {236, 242, 255}},      // Metal
        {{36, 8, 60}, {150, 60, 200}, {240, 200, 255}},        // Crystal
        {{70, 56, 30}, {200, 176, 120}, {255, 246, 214}},      // Sand
        {{60, 0, 10}, {210, 30, 40}, {255, 190, 180}},         // Red
        {{0, 40, 50}, {20, 180, 200}, {200, 255, 255}},        // Cyan
        {{22, 12, 6}, {96, 62, 34}, {200, 150, 96}},           // Wall: dense earth
        {{8, 6, 4}, {62, 48, 36}, {150, 124, 100}},            // Back: cave
    }};
    // Castle: grey stone and red brick at night.
    std::array<TRampColors, 16> castle = meadow;
    // Castle and Caverns start as copies of Meadow and replace six ramps: sky, grass, earth,
    // brick, wall and background. The other ten ramps stay the same in all three sets.
    castle[SkyR] = {{6, 6, 30}, {40, 36, 100}, {150, 130, 200}};
    castle[Grass] = {{6, 26, 14}, {50, 110, 60}, {170, 220, 150}};
    castle[Earth] = {{30, 26, 22}, {100, 90, 80}, {190, 180, 166}};
    castle[WallR] = {{14, 14, 20}, {88, 88, 104}, {200, 200, 220}};
    castle[BgR] = {{10, 8, 16}, {60, 50, 76}, {150, 136, 170}};
    castle[BrickR] = {{44, 10, 16}, {140, 44, 50}, {236, 150, 150}};
    // Caverns: blue-grey rock, crystals and water.
    std::array<TRampColors, 16> caverns = meadow;
    caverns[SkyR] = {{4, 10, 24}, {30, 60, 100}, {140, 190, 230}};
    caverns[Grass] = {{0, 30, 30}, {30, 140, 120}, {170, 255, 220}};
    caverns[Earth] = {{16, 18, 28}, {70, 78, 100}, {170, 180, 210}};
    caverns[WallR] = {{8, 10, 20}, {60, 70, 96}, {170, 186, 220}};
    caverns[BgR] = {{2, 4, 10}, {30, 36, 56}, {110, 120, 160}};
    caverns[BrickR] = {{20, 30, 50}, {70, 96, 140}, {180, 210, 250}};

    // The fields follow TStyle's order: seed, wall kind, window kind, stars. Meadow has earth
    // walls and a dark cave window. Castle has stone blocks, a night-sky window and stars. Caverns
    // has rough rock and a crystal cave. names, palettes and styles are parallel arrays indexed by
    // i.
    const TStyle styles[3] = {{1, 0, 0, false}, {2, 1, 1, true}, {3, 2, 2, false}};
    const char* names[3] = {"Meadow", "Castle", "Caverns"};
    const std::array<TRampColors, 16>* palettes[3] = {&meadow, &castle, &caverns};
    for (int i = 0; i < 3; ++i) {
        TGameTileset t;
        t.Name = names[i];
        t.Palette = MakePalette(*palettes[i]);
        t.Tiles = DrawTiles(styles[i]);
        t.Word = 0;
        sets.push_back(std::move(t));
    }
    return sets;
}
