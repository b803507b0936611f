// The nine levels of the demo episode and the layout of the demo archive.
#include "_demo.h"
#include "_demo_tiles.h"
#include <algorithm>
#include <cstring>

namespace {

using namespace DemoTile;

// Every level slot keeps this many bytes behind the level block: the level's transformation block
// data followed by zeros. The editor never lets a save run past the end of a slot, so the spare
// bytes are the room a level has to grow (a few columns or rows) when it is edited.
constexpr int SlotTail = 1024;

// A small deterministic random source (the demo must be the same on every run).
class TRandom {
public:
    // The seed fixes the whole sequence, so two generators built with the same seed return the
    // same draws in the same order.
    explicit TRandom(uint32_t seed) : State(seed) {}
    // Returns a value from 0 to range - 1, so range must be positive. Each call takes one linear
    // congruential step modulo 2^32 through unsigned wraparound, then drops the low eight bits,
    // whose cycles are short in this kind of generator. Example: Next(9) yields 0..8.
    int Next(int range) {
        State = State * 1664525u + 1013904223u;
        return int((State >> 8) % uint32_t(range));
    }

private:
    // The only state. Every draw depends on every draw before it, so adding, removing or
    // reordering a call moves everything placed after it in that level.
    uint32_t State;
};

// Painting helpers on one level.
class TPainter {
public:
    // Keeps a reference to the level, so the painter must not outlive it. Every write goes through
    // the level's own setters and fill calls.
    explicit TPainter(TLevelData& level) : L(level) {}
    TLevelData& L;

    int W() const { return L.Width; }
    int H() const { return L.Height; }
    void Bg(int x, int y, uint16_t t) { L.SetBackground(x, y, t); }
    void Fg(int x, int y, uint16_t t) { L.SetForeground(x, y, t); }

    // Sky with its gradient ending at row `horizon`, clouds here and there.
    void PaintSky(int horizon, int seed, bool night = false) {
        // Example with horizon 18: rows 17 and below get Horizon, row 16 gets Sky2, row 15 gets
        // Sky1, and rows 0..14 get plain Sky.
        TRandom r{uint32_t(seed)};
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x) {
                int d = horizon - y;
                uint16_t t = d <= 0 ? Horizon : d == 1 ? Horizon : d == 2 ? Sky2 : d == 3 ? Sky1 : Sky;
                // Stars take draws from the same generator as the clouds. A night sky therefore
                // places its clouds differently from a day sky with the same seed.
                if (t == Sky && night && r.Next(9) == 0) t = Stars;
                Bg(x, y, t);
            }
        // Each cloud is 3 columns wide, and x + 3 < W keeps it inside the map. Clouds are spaced
        // 11 to 19 columns apart.
        for (int x = 4; x + 3 < W(); x += 11 + r.Next(9)) {
            int y = 1 + r.Next(std::max(1, horizon - 6));
            // Skips a cloud whose lower row would fall within three rows of the horizon. With
            // horizon 18, any draw giving y of 13 or more is dropped.
            if (y + 1 >= horizon - 3) continue;
            for (int k = 0; k < 6; ++k) Bg(x + k % 3, y + k / 3, uint16_t(CloudBg + k));
        }
    }

    // Must run after PaintSky: only cells that still hold Horizon below the hill line are filled
    // with Hill. Ground painted later covers the hills.
    void Hills(int row, int seed) {   // a line of far hills standing on `row`
        TRandom r{uint32_t(seed)};
        for (int x = 0; x < W();) {
            // Each hill is a left piece, w = 2..5 top pieces (about one in five is a tree), and a
            // right piece, so it spans w + 2 columns.
            int w = 2 + r.Next(4);
            Bg(x, row, HillL);
            for (int i = 1; i <= w; ++i) Bg(x + i, row, r.Next(5) == 0 ? HillTree : HillTop);
            Bg(x + w + 1, row, HillR);
            for (int i = 0; i < w + 2; ++i)
                for (int y = row + 1; y < H(); ++y)
                    if (L.Background(x + i, y) == Horizon) Bg(x + i, y, Hill);
            // Leaves 0 to 2 columns between hills. A hill near the right edge can reach past W.
            x += w + 2 + r.Next(3);
        }
    }

    // Ground from column x0 to x1 (inclusive) with its grass on row `top`, down to the bottom.
    void Ground(int x0, int x1, int top) {
        // Column x0 gets the left side pieces and x1 the right side pieces. The top row gets
        // grass. Interior cells more than three rows below the top become GroundDeep, and the ones
        // in between plain Ground.
        for (int x = x0; x <= x1; ++x)
            for (int y = top; y < H(); ++y) {
                uint16_t t = y == top ? (x == x0 ? GroundTopL : x == x1 ? GroundTopR : GroundTop)
                             : x == x0 ? GroundSideL
                             : x == x1 ? GroundSideR
                             : y > top + 3 ? GroundDeep
                                           : DemoTile::Ground;
                // Scatters rocks by position, not by a generator. Example: (5, 13) gives 35 + 39 =
                // 74 = 2 * 37, so it is a rock whenever the top is at row 9 or above.
                if (t == GroundDeep && (x * 7 + y * 3) % 37 == 0) t = GroundRock;
                Bg(x, y, t);
                // Clears any foreground already in the ground, so decorations must be placed after
                // the ground.
                Fg(x, y, 0);
            }
    }

    // Puts a decoration on the grass of column x.
    void OnGround(int x, uint16_t tile) {
        // Scans down from row 1 to the first grass tile and sets the decoration one row above it.
        // Starting at 1 keeps y - 1 inside the map. A column with no grass gets nothing.
        for (int y = 1; y < H(); ++y) {
            uint16_t b = L.Background(x, y);
            if (b == GroundTopL || b == GroundTop || b == GroundTopR) {
                Fg(x, y - 1, tile);
                return;
            }
        }
    }

    // A floating platform of masked tiles on row y.
    void Platform(int x, int y, int len, uint16_t left, uint16_t mid, uint16_t right) {
        // With len 1 the left piece wins, because i == 0 is tested first. A len of 0 or less draws
        // nothing.
        for (int i = 0; i < len; ++i) Fg(x + i, y, i == 0 ? left : i == len - 1 ? right : mid);
    }
    void Planks(int x, int y, int len) { Platform(x, y, len, PlankL, Plank, PlankR); }
    void Girders(int x, int y, int len) { Platform(x, y, len, GirderL, Girder, GirderR); }
    void Ledges(int x, int y, int len) { Platform(x, y, len, LedgeL, Ledge, LedgeR); }

    void Ladder(int x, int y0, int y1) {   // rows y0 .. y1
        // When y0 equals y1 the single cell gets LadderTop.
        for (int y = y0; y <= y1; ++y) Fg(x, y, y == y0 ? LadderTop : y == y1 ? LadderBottom : DemoTile::Ladder);
    }
    void Climb(int x, int y0, int y1, uint16_t tile) {
        for (int y = y0; y <= y1; ++y) Fg(x, y, tile);
    }

    // A row of items (first animation frame).
    void Items(int x, int y, int count, uint16_t item, int step = 1) {
        // A count of 0 or less places nothing. Callers that pass len - 2 for short platforms rely
        // on this.
        for (int i = 0; i < count; ++i) Fg(x + i * step, y, item);
    }

    // Solid blocks.
    void Blocks(int x, int y, int w, int h, uint16_t t) { L.FillBackground(x, y, w, h, t); }

    // The level's mass: everything in the rectangle becomes wall.
    void Mass(int x, int y, int w, int h) {
        // Also clears the foreground, so anything set there earlier is lost. Masses come first in
        // each level.
        L.FillBackground(x, y, w, h, Wall);
        L.FillForeground(x, y, w, h, 0);
    }
    // Cuts a window (open space) into the mass.
    void Carve(int x, int y, int w, int h) { L.FillBackground(x, y, w, h, Window); }

    // Lays the window-edge pieces on every wall cell next to a window, as the editor's trace
    // does, choosing the piece from the eight neighbours.
    void Edges() {
        // Decides every cell from the map as it stands before any edge piece is written, then
        // writes them all in the second loop.
        std::vector<std::pair<int, int>> cells;
        std::vector<uint16_t> tiles;
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x) {
                if (L.Background(x, y) != Wall) continue;
                auto notWindow = [&](int dx, int dy) {
                    int nx = x + dx, ny = y + dy;
                    return nx < 0 || ny < 0 || nx >= W() || ny >= H() || L.Background(nx, ny) != Window;
                };
                // A bit is set when that neighbour is not a window. Cells outside the map count as
                // not window. Bits 1, 2, 4 and 8 are up, left, right and down; bits 16 to 128 are
                // the diagonals.
                int mask = notWindow(0, -1) * 1 | notWindow(-1, 0) * 2 | notWindow(1, 0) * 4 |
                           notWindow(0, 1) * 8 | notWindow(-1, -1) * 16 | notWindow(1, -1) * 32 |
                           notWindow(-1, 1) * 64 | notWindow(1, 1) * 128;
                int piece = -1;
                // Only the four orthogonal bits pick the piece. Example: a window below and to the
                // right, with wall above and to the left, gives 1 | 2 = 3, so piece 4. Cells whose
                // low bits match no case keep their Wall tile.
                switch (mask & 15) {
                case 3: piece = 4; break;
                case 5: piece = 5; break;
                case 7: piece = 1; break;
                case 10: piece = 6; break;
                case 11: piece = 0; break;
                case 12: piece = 7; break;
                case 13: piece = 2; break;
                case 14: piece = 3; break;
                case 15:
                    // With no window beside it orthogonally, a cell gets a piece only if exactly
                    // one diagonal is a window. For example, 127 means only the lower-right
                    // neighbour (bit 128) is open.
                    piece = mask == 127 ? 4 : mask == 191 ? 5 : mask == 223 ? 6 : mask == 239 ? 7 : -1;
                    break;
                default: break;
                }
                if (piece >= 0) {
                    cells.push_back({x, y});
                    tiles.push_back(uint16_t(Edge + piece));
                }
            }
        for (size_t i = 0; i < cells.size(); ++i) Bg(cells[i].first, cells[i].second, tiles[i]);
    }

    // A door: its two tiles stand on (x, y) and (x, y - 1).
    void DoorTiles(int x, int y) {
        // The door's top half goes on the row above y, so y is the row the door stands on.
        Fg(x, y - 1, DoorTop);
        Fg(x, y, DoorBottom);
    }
    int Doors(int x1, int y1, int x2, int y2) {
        DoorTiles(x1, y1);
        DoorTiles(x2, y2);
        // Places both doors' tiles and then registers the pair, returning what AddDoorPair
        // returns.
        return L.AddDoorPair(x1, y1, x2, y2, 2);
    }
    int Switch(int x, int y, uint16_t kind, uint16_t v1 = 0, uint16_t v2 = 0, uint16_t aw = 0,
               uint16_t ah = 0) {
        Fg(x, y, SwitchOff);
        // The levels pass kind 3 with a transformation block index, kind 1 with an object slot,
        // kind 5 with a sprite type, and kind 4 with a rectangle's x, y, width and height.
        return L.AddSwitch(x, y, kind, v1, v2, aw, ah);
    }
    int Lock(int x, int y, uint16_t color, uint16_t transBlock) {
        Fg(x, y, uint16_t(LockFirst + color));
        // The tile chosen is LockFirst offset by the colour, so the colour indexes a run of lock
        // tiles.
        return L.AddLock(x, y, color, transBlock);
    }
    // An object standing on row `floor` (its feet on the top of that row) at column x.
    int Object(int type, int x, int floor, int height, uint16_t behavior, uint8_t v1 = 0,
               uint8_t v2 = 0) {
        // Positions are in pixels, 16 per tile. y is set so the object's bottom edge lies on the
        // top of row floor. Example: Start at floor 21 with height 32 gives y = 336 - 32 = 304.
        int slot = L.AddObject(uint16_t(type), uint16_t(16 * x), uint16_t(16 * floor - height), behavior);
        // Writes into the slot AddObject returned.
        L.Block->Objects[slot].Var1 = v1;
        L.Block->Objects[slot].Var2 = v2;
        return slot;
    }
    // A transformation block that fills the area with one tile.
    int Trans(int x, int y, int w, int h, uint16_t tile) {
        // Builds a w * h list holding the same tile in every cell.
        return L.AddTransBlock(x, y, w, h, std::vector<uint16_t>(size_t(w * h), tile));
    }
    int CountItems(uint16_t first, uint16_t last) const {
        int n = 0;
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x) n += L.Foreground(x, y) >= first && L.Foreground(x, y) <= last;
        return n;
    }
};

// ---- the level block shared by every level of a tileset -------------------------------------

struct TSpriteDef {
    // Width and Height are in pixels. An empty Name marks an unused entry, which SetupBlock skips.
    const char* Name;
    int Width, Height, Behavior;
};

// Sprite types per tileset; type 0 is the player's start.
const TSpriteDef SpriteTables[3][10] = {
    {{"START", 16, 32, 0}, {"SLIME", 16, 16, 1}, {"BEE", 16, 16, 2}, {"HEDGEHOG", 16, 16, 3},
     {"LIFT", 32, 8, 10}, {"KEY", 16, 16, 20}, {"HEART", 16, 16, 22}, {"EXIT", 32, 32, 30},
     {"SPRING", 16, 16, 12}, {"", 0, 0, 0}},
    {{"START", 16, 32, 0}, {"GHOST", 16, 24, 42}, {"KNIGHT", 16, 32, 4}, {"BAT", 16, 8, 2},
     {"LIFT", 32, 8, 10}, {"KEY", 16, 16, 20}, {"HEART", 16, 16, 22}, {"EXIT", 32, 32, 30},
     {"CANNON", 16, 16, 5}, {"FIREBALL", 8, 8, 6}},
    {{"START", 16, 32, 0}, {"SLIME", 16, 16, 1}, {"BAT", 16, 8, 2}, {"CRAB", 24, 16, 3},
     {"LIFT", 32, 8, 10}, {"KEY", 16, 16, 20}, {"HEART", 16, 16, 22}, {"EXIT", 32, 32, 30},
     {"DRIP", 8, 8, 38}, {"FISH", 16, 8, 8}},
};
// Indexes into a row of SpriteTables. The same index means a different sprite in each tileset; for
// example, Enemy2 is BEE, KNIGHT or BAT.
enum { Start = 0, Enemy1 = 1, Enemy2 = 2, Enemy3 = 3, Lift = 4, KeyObj = 5, Heart = 6, Exit = 7,
       Extra1 = 8, Extra2 = 9 };

// Fills the parts of the level block that are common to a tileset. number is the one-based level
// number. The level's own Build function runs after this one.
void SetupBlock(TLevelData& l, int tileset, int number) {
    TLevelBlock& b = *l.Block;
    b.SolidTileEnd = SolidEnd;
    b.PlatformTileEnd = PlatformEnd;
    const uint16_t anims[5][2] = {{Torch, Torch + 3}, {Fire, Fire + 3}, {Water, Water + 3},
                                  {Lava, Lava + 3}, {Waterfall, Waterfall + 3}};
    // The first field alternates between 4 and 5. Each entry then gives the last and first frame,
    // in that order.
    for (int i = 0; i < 5; ++i) b.TileAnims[i] = {uint16_t(4 + i % 2), anims[i][1], anims[i][0]};
    b.TileAnimCount = 5;
    b.NoAnimLastTile = NoAnimLast;
    // Resets the hurt flag of the spike, thorn and deep lava tiles and of all four frames of fire
    // and lava.
    for (uint16_t t : {SpikesUp, SpikesDown, Thorns, LavaDeep}) b.HurtFlags[t] = 0;
    for (int f = 0; f < 4; ++f) {
        b.HurtFlags[Fire + f] = 0;
        b.HurtFlags[Lava + f] = 0;
    }
    b.ItemTiles = {ItemFirst, ItemLast};
    b.ClimbableTiles = {LadderTop, 135};
    b.LadderTiles = {LadderTop, LadderBottom};
    b.RailTiles = {RailL, RailR};
    b.TransparentTiles = {128, 239};
    b.BoundaryTiles = {Edge, Edge + 7};   // the window-edge pieces
    b.FrontTiles = {FrontFirst, FrontLast};
    for (int k = 0; k < 5; ++k) {
        // Five item groups of four frames each, starting at Capsule. The uint8_t casts keep only
        // the low byte, so these tiles must be numbered below 256.
        uint16_t first = uint16_t(Capsule + 4 * k);
        b.ItemAnims[k] = {3, uint16_t(first + 3), first};
        b.ItemFirstTile[k] = uint8_t(first);
        b.ItemLastTile[k] = uint8_t(first + 3);
    }
    b.ItemAnimTiles = {ItemFirst, ItemLast};
    b.PaletteAnims[0] = {8 * 16 + 11, 8 * 16 + 14, 8 * 16 + 11, 6};   // water shimmer
    b.PaletteAnims[1] = {7 * 16 + 12, 7 * 16 + 15, 7 * 16 + 12, 3};   // fire glow
    b.PaletteAnimCount = 2;
    // Values the editor shows as raw numbers: level number, time limit, music, gravity, speeds.
    const uint16_t raw[13] = {uint16_t(number), 400, uint16_t(1 + tileset), 12, 3, 5, 0, 1, 0, 0, 0, 0, 0};
    // Copies all thirteen values, 26 bytes. The level number comes first and 1 + tileset third.
    std::memcpy(b.RawValuesA, raw, sizeof raw);
    for (int i = 0; i < 16; ++i) b.RawValuesB[i] = uint16_t(i * 3 + tileset);
    // Example: level 1 gives FinishX = 16 * 8 = 128 and FinishY = 16 * (4 + 3) = 112. Level 3
    // gives FinishY = 64, because 3 % 3 is 0.
    b.FinishX = uint16_t(16 * (3 + 5 * number));
    b.FinishY = uint16_t(16 * (4 + 3 * (number % 3)));
    // Skips entries with an empty name, such as the tenth entry of tileset 0.
    for (int t = 0; t < 10; ++t)
        if (SpriteTables[tileset][t].Name[0])
            l.SetSprite(t, SpriteTables[tileset][t].Name, SpriteTables[tileset][t].Width,
                        SpriteTables[tileset][t].Height, uint8_t(SpriteTables[tileset][t].Behavior));
    // A few sprite properties beyond the default behaviour: speed and hit points.
    for (int t = 1; t < 10; ++t) {
        // Example: type 5 gets Props[1] = 3 and Props[2] = 0. Type 2 gets Props[1] = 3 and
        // Props[2] = 2. Only types 1 to 3 get a nonzero Props[2].
        b.Sprites[t].Props[1] = uint8_t(1 + t % 3);
        b.Sprites[t].Props[2] = uint8_t(t < 4 ? 1 + t / 2 : 0);
    }
}

void Finish(TPainter& p) {
    // Counts only the four frames of the first item group, Capsule to Capsule + 3, in the
    // foreground.
    p.L.Block->CapsuleCount = uint16_t(p.CountItems(Capsule, Capsule + 3));
    // Pads the slot so that the transformation data plus zeros total SlotTail bytes. It must run
    // after the level's last Trans call, since each call adds to TransData.
    p.L.Leftover = QByteArray(SlotTail - p.L.TransData.size(), '\0');
}

// ---- the levels -----------------------------------------------------------------------------

// 1: rolling meadow with a small cave, planks and the first items.
void GreenHills(TLevelData& l) {
    TPainter p(l);
    p.PaintSky(18, 11);
    p.Hills(17, 12);
    // Each entry is first column, last column and grass row. The columns left out (27-29, 42-43,
    // 61-63, 80-81) are exactly the water gaps filled below.
    const int tops[][3] = {{0, 14, 21}, {15, 26, 19}, {30, 41, 21}, {44, 60, 20}, {64, 79, 18}, {82, 95, 21}};
    for (auto& s : tops) p.Ground(s[0], s[1], s[2]);
    // water in the gaps
    for (int x : {27, 28, 29, 42, 43, 61, 62, 63, 80, 81}) {
        p.Bg(x, 23, Water);
        for (int y = 24; y < l.Height; ++y) p.Bg(x, y, WaterDeep);
    }
    p.Planks(26, 16, 5);
    p.Planks(60, 15, 5);
    p.Items(27, 15, 3, Capsule);
    p.Items(61, 14, 3, Points100);
    // decorations
    for (int x : {3, 9, 18, 35, 48, 52, 70, 86}) p.OnGround(x, GrassTuft);
    p.OnGround(5, Flower);
    p.OnGround(20, Flower2);
    p.OnGround(50, Mushroom);
    p.OnGround(1, Sign);
    for (int k = 0; k < 6; ++k) p.Fg(10 + k % 2, 18 + k / 2, uint16_t(TreeTop + k));
    p.OnGround(72, BushL);
    p.OnGround(73, BushR);
    p.OnGround(92, ArrowSign);
    // a cave under the fourth hill
    p.Mass(46, 22, 13, 6);
    p.Carve(48, 23, 9, 3);
    p.Carve(47, 20, 1, 6);
    // Must follow all carving. Carves made after Edges get no edge pieces.
    p.Edges();
    p.Items(49, 25, 7, Points250);
    // The ladder runs from the surface row down through the carved shaft at column 47 to the cave
    // floor.
    p.Ladder(47, 19, 25);
    p.Blocks(33, 17, 2, 1, BonusBlock);
    p.Items(33, 16, 2, Points500);
    p.Items(66, 17, 10, Capsule);
    p.Fg(90, 20, Points1000);
    // a doorway through the tall hill, a switch that builds a bridge, a lock on the secret
    p.Doors(13, 20, 17, 18);
    // The returned index is what the switch receives. The lock below likewise gets the index of
    // its own block.
    int bridge = p.Trans(80, 21, 2, 1, Crate);
    p.Switch(78, 17, 3, uint16_t(bridge));
    int open = p.Trans(52, 20, 2, 3, Window);
    p.Lock(56, 19, 0, uint16_t(open));
    // The height arguments match the sprite heights in the tileset's table row, so each sprite's
    // feet land on its floor row.
    p.Object(Start, 2, 21, 32, 0);
    p.Object(Enemy1, 20, 19, 16, 1, 2);
    p.Object(Enemy1, 36, 21, 16, 1, 2);
    p.Object(Enemy2, 50, 14, 16, 2, 3, 40);
    p.Object(Enemy3, 68, 18, 16, 3, 1);
    p.Object(KeyObj, 55, 26, 16, 20);
    p.Object(Heart, 39, 21, 16, 22);
    p.Object(Extra1, 25, 19, 16, 12);
    p.Object(Exit, 93, 21, 32, 30);
    Finish(p);
}

// 2: caves in the earth: a mass with rooms, ladders and a waterfall.
void MossyCaves(TLevelData& l) {
    TPainter p(l);
    // The whole map starts as wall, and the rooms and corridors are cut out of it.
    p.Mass(0, 0, l.Width, l.Height);
    const int rooms[][4] = {{2, 2, 14, 6},  {20, 3, 18, 5}, {42, 2, 20, 8}, {4, 12, 10, 12},
                            {18, 14, 26, 6}, {48, 14, 14, 14}, {3, 30, 24, 7}, {30, 26, 16, 10},
                            {6, 40, 54, 6}};
    for (auto& r : rooms) p.Carve(r[0], r[1], r[2], r[3]);
    // corridors between the rooms, two cells high or wide
    p.Carve(16, 5, 4, 2);
    p.Carve(38, 5, 4, 2);
    p.Carve(8, 8, 2, 4);
    p.Carve(14, 18, 4, 2);
    p.Carve(44, 17, 4, 2);
    p.Carve(52, 10, 2, 4);
    p.Carve(10, 24, 2, 6);
    p.Carve(27, 33, 3, 2);
    p.Carve(36, 20, 2, 6);
    p.Carve(20, 37, 2, 3);
    p.Carve(54, 28, 2, 12);
    p.Edges();
    // floors of the rooms: ledges and ladders
    p.Ledges(22, 7, 6);
    p.Ladder(9, 7, 12);
    p.Ladder(53, 9, 14);
    p.Ladder(11, 23, 30);
    p.Ladder(37, 19, 26);
    p.Ladder(21, 36, 40);
    p.Ladder(55, 27, 40);
    p.Girders(30, 30, 8);
    p.Planks(50, 20, 6);
    p.Planks(50, 24, 6);
    for (int y = 2; y < 10; ++y) p.Bg(60, y, Waterfall);
    for (int x = 44; x < 62; ++x) p.Bg(x, 9, x < 58 ? Water : Waterfall);
    // Row 45 is lava where x % 9 < 3, so at columns 9-11, 18-20 and so on. It is water elsewhere.
    for (int x = 6; x < 60; ++x) p.Bg(x, 45, x % 9 < 3 ? Lava : Water);
    p.Blocks(6, 44, 54, 1, GroundRock);
    for (int x = 8; x < 58; x += 9) p.Blocks(x, 44, 3, 1, Grate);
    p.Items(4, 7, 8, Capsule);
    p.Items(24, 6, 4, Points100);
    p.Items(44, 8, 6, Capsule);
    p.Items(20, 19, 10, Points250);
    p.Items(34, 29, 3, Points500);
    p.Items(8, 39, 20, Capsule, 2);
    p.Fg(58, 39, Points1000);
    p.Fg(44, 7, Torch);
    p.Fg(30, 6, Torch);
    p.Fg(6, 35, Crystal);
    p.Fg(40, 34, Skull);
    p.Fg(24, 19, Mushroom);
    p.Fg(12, 43, SpikesUp);
    p.Fg(13, 43, SpikesUp);
    p.Doors(14, 7, 60, 27);
    p.Doors(5, 23, 44, 35);
    int t0 = p.Trans(27, 33, 3, 1, Crate);
    p.Switch(25, 36, 3, uint16_t(t0));
    p.Switch(47, 35, 4, 20, 19, 10, 1);   // takes the items of the long row away
    // The two blocks cover the corridor at 14,18. The lock gets the Window block. After that,
    // Blocks fills the corridor with BrickDark; Edges has already run, so the walls around the
    // corridor keep their edge pieces.
    int t1 = p.Trans(14, 18, 4, 2, Window);
    p.Trans(14, 18, 4, 2, Wall);   // the wall that the lock removes; shown as block 1
    p.Lock(13, 19, 1, uint16_t(t1));
    p.Blocks(14, 18, 4, 2, BrickDark);
    p.Object(Start, 4, 8, 32, 0);
    p.Object(Enemy1, 26, 8, 16, 1);
    p.Object(Enemy3, 24, 20, 16, 3);
    p.Object(Enemy2, 50, 5, 16, 2, 2, 30);
    p.Object(Enemy1, 40, 36, 16, 1);
    p.Object(Lift, 32, 34, 8, 10, 4);
    p.Object(KeyObj, 60, 13, 16, 20);
    p.Object(Heart, 16, 36, 16, 22);
    p.Object(Exit, 56, 46, 32, 30);
    Finish(p);
}

// 3: a long run across treetops and clouds.
void TreetopRun(TLevelData& l) {
    TPainter p(l);
    p.PaintSky(26, 31);
    p.Hills(25, 32);
    p.Ground(0, 9, 26);
    p.Ground(118, 127, 24);
    // A local generator decides the platform chain. Each loop pass makes a fixed order of draws,
    // so its output is the same on every run.
    TRandom r(33);
    int x = 12;
    int y = 22;
    while (x < 112) {
        int len = 3 + r.Next(5);
        if (r.Next(3) == 0) {
            p.Platform(x, y, len, CloudL, Cloud, CloudR);
        } else {
            p.Planks(x, y, len);
            // The trunk goes under the plank's middle column, down to the bottom row, and only
            // plank platforms get one.
            for (int k = y + 1; k < l.Height; ++k) {   // a trunk under the planks
                p.Bg(x + len / 2, k, Pillar);
            }
        }
        // With len 3, only one item is placed, from x + 1.
        if (r.Next(2) == 0) p.Items(x + 1, y - 1, len - 2, r.Next(3) == 0 ? Points250 : Capsule);
        if (r.Next(4) == 0) p.Fg(x + len / 2, y - 2, Points500);
        x += len + 2 + r.Next(3);
        // Moves the next platform up to 3 rows up or down, kept between rows 10 and 24.
        y = std::clamp(y + r.Next(7) - 3, 10, 24);
    }
    p.Bg(6, 25, Column);
    p.Fg(2, 25, Sign);
    p.Fg(124, 23, ArrowSign);
    p.Items(100, 5, 6, Points1000, 2);
    p.Climb(99, 5, 20, Vine);
    p.Climb(111, 5, 20, Rope);
    p.Planks(98, 4, 15);
    p.Doors(8, 25, 120, 23);
    p.Switch(112, 3, 5, Enemy2);
    int t = p.Trans(100, 21, 10, 1, Crate);
    p.Lock(121, 23, 2, uint16_t(t));
    p.Object(Start, 1, 26, 32, 0);
    for (int i = 0; i < 6; ++i) p.Object(Enemy2, 20 + 16 * i, 8 + i % 3, 16, 2, 2, 48);
    p.Object(Enemy1, 5, 26, 16, 1);
    // The lift's slot number, returned by Object, becomes the switch's first value.
    p.Switch(97, 3, 1, uint16_t(p.Object(Lift, 104, 18, 8, 11, 6)));
    p.Object(KeyObj, 110, 3, 16, 20);
    p.Object(Heart, 60, 6, 16, 22);
    p.Object(Extra1, 120, 24, 16, 12);
    p.Object(Exit, 125, 24, 32, 30);
    Finish(p);
}

// 4: in front of the castle walls at night.
void CastleGate(TLevelData& l) {
    TPainter p(l);
    p.PaintSky(30, 41, true);
    for (int k = 0; k < 4; ++k) p.Bg(60 + k % 2, 3 + k / 2, uint16_t(Moon + k));
    p.Blocks(0, 34, l.Width, 6, Block);
    for (int x = 0; x < l.Width; ++x) p.Bg(x, 34, GroundRock);
    // the wall with battlements, a gate and towers
    for (int x = 20; x < 70; ++x)
        for (int y = 14; y < 34; ++y) p.Bg(x, y, (y == 14 && x % 2) ? Sky2 : BackWall);
    for (int x = 20; x < 70; x += 2) p.Bg(x, 13, Brick);
    p.Blocks(20, 14, 50, 1, Brick);
    // Three towers, four columns wide, from row 8 down to the ground. The first two columns of
    // each tower have mossy bricks on top.
    for (int t : {20, 44, 66})
        for (int y = 8; y < 34; ++y) {
            p.Bg(t, y, y == 8 ? BrickMossy : Brick);
            p.Bg(t + 1, y, y == 8 ? BrickMossy : Brick);
            p.Bg(t + 2, y, Brick);
            p.Bg(t + 3, y, Brick);
        }
    for (int y = 20; y < 34; y += 6)
        for (int x = 26; x < 64; x += 8) p.Bg(x, y, BackWindow);
    for (int y = 27; y < 34; ++y)
        for (int x = 36; x < 40; ++x) p.Bg(x, y, BackWallDark);
    for (int x = 36; x < 40; ++x) {
        p.Fg(x, 27, FrontBars);
        p.Fg(x, 28, FrontBars);
    }
    p.Bg(30, 18, ColumnTop);
    for (int y = 19; y < 33; ++y) p.Bg(30, y, Column);
    p.Bg(30, 33, ColumnBase);
    p.Girders(24, 28, 10);
    p.Girders(48, 24, 10);
    p.Ledges(4, 28, 6);
    p.Ledges(10, 22, 5);
    p.Ledges(72, 26, 6);
    p.Ladder(23, 7, 13);
    p.Ladder(47, 7, 13);
    p.Ladder(69, 7, 13);
    p.Ladder(40, 14, 33);
    p.Climb(58, 14, 23, Chain);
    for (int x : {24, 36, 52, 62}) p.Fg(x, 16, Torch);
    p.Items(25, 27, 8, Capsule);
    p.Items(49, 23, 8, Points100);
    p.Items(21, 7, 3, Points250);
    p.Items(45, 7, 2, Points500);
    p.Fg(67, 7, Points1000);
    p.Fg(6, 27, Capsule);
    p.Items(73, 25, 4, Capsule);
    for (int x = 12; x < 18; ++x) p.Fg(x, 33, SpikesUp);
    p.Fg(2, 33, Sign);
    p.Doors(34, 33, 68, 7);
    p.Doors(56, 33, 22, 7);
    // The rectangle 36,27 of size 4 x 2 is exactly the two rows of bars set above.
    p.Switch(41, 33, 4, 36, 27, 4, 2);   // opens the bars of the gate
    int t = p.Trans(12, 33, 6, 1, Block);
    p.Lock(74, 33, 3, uint16_t(t));
    p.Lock(5, 33, 0, 65535);
    p.Object(Start, 2, 34, 32, 0);
    // Heights and behaviours follow tileset 1's table: GHOST is 24 high, KNIGHT 32, BAT 8.
    p.Object(Enemy1, 30, 27, 24, 42);
    p.Object(Enemy2, 50, 34, 32, 4, 1);
    p.Object(Enemy2, 60, 34, 32, 4, 1);
    p.Object(Enemy3, 40, 10, 8, 2, 3, 30);
    p.Object(Extra1, 66, 22, 16, 5, 2);
    p.Switch(11, 21, 1, uint16_t(p.Object(Lift, 12, 30, 8, 10, 3)));
    p.Object(KeyObj, 37, 33, 16, 20);
    p.Object(Heart, 68, 7, 16, 22);
    p.Object(Exit, 77, 34, 32, 30);
    Finish(p);
}

// 5: the dungeon under the castle: cells, chains and lava.
void Dungeon(TLevelData& l) {
    TPainter p(l);
    p.Mass(0, 0, l.Width, l.Height);
    // Floor f occupies rows 3 + 10f to 8 + 10f. Below it, openings four rows deep at columns 6,
    // 15, 24, 33 and 42 reach the next floor; the last floor's openings are one row deep.
    for (int f = 0; f < 6; ++f) {
        int y = 3 + 10 * f;
        p.Carve(2, y, 44, 6);
        for (int x = 6; x < 44; x += 9) p.Carve(x, y + 6, 3, f < 5 ? 4 : 1);   // openings in the floors
    }
    p.Carve(2, 59, 44, 3);
    p.Edges();
    for (int f = 0; f < 6; ++f) {
        int y = 3 + 10 * f;
        for (int x = 4; x < 44; x += 6) p.Bg(x, y + 1, (x / 6) % 2 ? BackWindow : BackWall);
        for (int x = 6; x < 44; x += 9) {
            // The ladder starts four rows into the floor and ends at y + 15, the last open row of
            // the floor below.
            if (f < 5) p.Ladder(x + 1, y + 4, y + 15);   // down to the next floor
            p.Fg(x + 3, y + 1, Torch);
        }
        p.Items(10 + (f % 2) * 4, y + 5, 6, f % 3 == 0 ? Capsule : f % 3 == 1 ? Points100 : Points250);
        p.Fg(40, y + 4, f % 2 ? Skull : Barrel);
        p.Climb(30, y, y + 3, Chain);
        p.Fg(30 + (f % 2), y + 4, Points500);
    }
    for (int x = 2; x < 46; ++x) p.Bg(x, 61, x < 20 ? Lava : LavaDeep);
    p.Girders(20, 57, 8);
    p.Fg(23, 56, Points1000);
    for (int y = 13; y < 19; ++y) {
        p.Fg(16, y, FrontBars);
        p.Fg(17, y, FrontBars);
    }
    p.Doors(3, 8, 44, 58);
    p.Doors(44, 18, 3, 38);
    p.Switch(12, 28, 4, 16, 13, 2, 6);
    int t0 = p.Trans(2, 59, 18, 1, Metal);
    p.Switch(40, 58, 3, uint16_t(t0));
    int t1 = p.Trans(33, 49, 3, 1, Window);
    p.Lock(36, 48, 2, uint16_t(t1));
    p.Lock(8, 38, 1, 65535);
    p.Switch(26, 48, 5, Enemy1);
    p.Object(Start, 5, 9, 32, 0);
    // Objects stand on row 9 + 10f, the solid row under floor f. Odd floors get a knight and even
    // floors a ghost.
    for (int f = 0; f < 6; ++f) p.Object(f % 2 ? Enemy2 : Enemy1, 20 + 3 * f, 9 + 10 * f, f % 2 ? 32 : 24, f % 2 ? 4 : 42);
    p.Object(Extra1, 44, 29, 16, 5, 1);
    p.Object(Extra2, 43, 29, 8, 6);
    p.Object(Enemy3, 25, 45, 8, 2);
    p.Object(KeyObj, 24, 39, 16, 20);
    p.Object(Heart, 38, 19, 16, 22);
    p.Object(Exit, 6, 59, 32, 30);
    Finish(p);
}

// 6: a narrow tower to climb.
void TowerClimb(TLevelData& l) {
    TPainter p(l);
    p.PaintSky(95, 61, true);
    for (int y = 0; y < l.Height; ++y) {
        p.Bg(0, y, Brick);
        p.Bg(1, y, Brick);
        p.Bg(l.Width - 2, y, Brick);
        p.Bg(l.Width - 1, y, Brick);
        // Windows fall where y % 12 == 6 and x % 6 == 2, so at columns 2, 8, 14 and 20 on rows 6,
        // 18 and so on.
        for (int x = 2; x < l.Width - 2; ++x) p.Bg(x, y, y % 12 == 6 && x % 6 == 2 ? BackWindow : BackWall2);
    }
    p.Blocks(0, 96, l.Width, 4, Block);
    TRandom r(62);
    for (int y = 90; y > 4; y -= 5) {
        // x runs from 2 to 13 and len from 4 to 8, so even the widest platform ends at column 20,
        // inside the brick walls.
        int x = 2 + r.Next(l.Width - 12);
        int len = 4 + r.Next(5);
        if ((y / 5) % 3 == 0) p.Girders(x, y, len);
        else p.Ledges(x, y, len);
        p.Items(x + 1, y - 1, len - 2, (y / 5) % 4 == 0 ? Points250 : Capsule);
        // Every fourth platform row gets a four-row ladder standing on its right end.
        if ((y / 5) % 4 == 1) p.Ladder(x + len - 1, y - 4, y - 1);
    }
    for (int y = 10; y < 90; y += 20) p.Climb(12, y, y + 8, Chain);
    p.Planks(2, 3, l.Width - 4);
    p.Items(4, 2, 16, Points1000, 4);
    // The comma runs both calls in each iteration, one torch per side.
    for (int y = 12; y < 96; y += 24) p.Fg(3, y, Torch), p.Fg(l.Width - 4, y, Torch);
    p.Doors(3, 95, 20, 2);
    p.Switch(4, 2, 3, 0);
    p.Trans(2, 50, 20, 1, Metal);
    p.Lock(15, 95, 3, 0);
    p.Object(Start, 6, 96, 32, 0);
    for (int i = 0; i < 5; ++i) p.Object(Enemy3, 4 + 3 * i, 85 - 16 * i, 8, 2, 2, 20);
    p.Object(Enemy1, 10, 60, 24, 42);
    p.Switch(20, 95, 1, uint16_t(p.Object(Lift, 9, 70, 8, 10, 8)));
    p.Object(Extra2, 18, 40, 8, 6);
    p.Object(KeyObj, 19, 2, 16, 20);
    p.Object(Heart, 5, 50, 16, 22);
    p.Object(Exit, 10, 3, 32, 30);
    Finish(p);
}

// 7: a grotto of crystals.
void CrystalGrotto(TLevelData& l) {
    TPainter p(l);
    p.Mass(0, 0, l.Width, l.Height);
    TRandom r(71);
    // a chain of caverns from left to right, each lower or higher than the last
    int y = 6;
    std::vector<std::pair<int, int>> floors;   // a column and the floor row of each cavern
    // Caverns start every 12 columns while x < W - 14. For width 112 that gives eight, at x = 2
    // through 86.
    for (int x = 2; x < l.Width - 14; x += 12) {
        int h = 8 + r.Next(8);
        floors.push_back({x + 6, y + h});
        p.Carve(x, y, 12, h);
        // The passage begins at column x + 10 and runs six columns, three columns into the next
        // cavern, which starts at x + 12.
        p.Carve(x + 10, y + h - 4, 6, 3);   // passage to the next
        p.Ledges(x + 2 + r.Next(4), y + h - 4, 4);
        p.Items(x + 3, y + h - 1, 5, r.Next(2) ? Capsule : Points100);
        p.Fg(x + 1, y + h - 1, Crystal);
        p.Fg(x + 9, y + h - 1, r.Next(2) ? Crystal : Rock);
        // The next cavern's top moves up to 6 rows either way, clamped so that a cavern of the
        // tallest height still fits.
        y = std::clamp(y + r.Next(13) - 6, 3, l.Height - 22);
    }
    p.Carve(l.Width - 14, 30, 12, 24);
    p.Carve(4, 40, 60, 14);
    p.Carve(60, 44, 40, 2);
    p.Edges();
    for (int x = 4; x < 64; ++x) p.Bg(x, 53, Water);
    for (int x = 10; x < 60; x += 12) p.Planks(x, 48, 5);
    p.Items(11, 47, 3, Points500, 12);
    p.Ladder(l.Width - 8, 31, 53);
    p.Climb(l.Width - 12, 31, 45, Rope);
    p.Items(l.Width - 12, 52, 8, Points1000);
    p.Fg(30, 52, SpikesUp);
    p.Fg(31, 52, SpikesUp);
    p.Doors(4, 13, 6, 52);
    p.Doors(l.Width - 4, 52, 62, 45);
    p.Switch(50, 52, 4, 4, 53, 4, 1);
    int t = p.Trans(4, 53, 10, 1, IceBlock);
    p.Switch(40, 52, 3, uint16_t(t));
    int t2 = p.Trans(l.Width - 10, 45, 4, 1, IceBlock);
    p.Lock(l.Width - 5, 52, 2, uint16_t(t2));
    p.Lock(8, 52, 0, 65535);
    p.Object(Start, 4, 14, 32, 0);
    // Starts at 1, skipping the first cavern, where the player starts. The types cycle: i = 1
    // gives Enemy2, hung three rows above the floor; i = 2 gives Enemy3; i = 3 gives Enemy1.
    for (size_t i = 1; i < floors.size(); ++i) {
        int type = i % 3 == 0 ? Enemy1 : i % 3 == 1 ? Enemy2 : Enemy3;
        p.Object(type, floors[i].first, floors[i].second - (type == Enemy2 ? 3 : 0),
                 type == Enemy2 ? 8 : 16, uint16_t(type == Enemy2 ? 2 : type == Enemy3 ? 3 : 1));
    }
    for (int x : {18, 30, 44}) p.Object(Extra1, x, 41, 8, 38);   // drops from the ceiling
    p.Object(Extra2, 20, 54, 8, 8, 2);
    p.Switch(20, 52, 1, uint16_t(p.Object(Lift, 66, 46, 8, 11, 5)));
    p.Object(KeyObj, 100, 52, 16, 20);
    p.Object(Heart, 50, 44, 16, 22);
    p.Object(Exit, l.Width - 6, 30, 32, 30);
    Finish(p);
}

// 8: a long underground lake with islands.
void UndergroundLake(TLevelData& l) {
    TPainter p(l);
    p.Mass(0, 0, l.Width, l.Height);
    p.Carve(2, 4, l.Width - 4, 28);
    p.Edges();
    for (int x = 2; x < l.Width - 2; ++x) {
        p.Bg(x, 26, Water);
        for (int y = 27; y < 32; ++y) p.Bg(x, y, WaterDeep);
    }
    TRandom r(81);
    std::vector<std::pair<int, int>> islands;   // a column and the top row of each island
    for (int x = 4; x < l.Width - 10;) {
        // Islands are 4 to 9 wide with tops on rows 20 to 24. They are solid down to row 31, the
        // last carved row.
        int w = 4 + r.Next(6), top = 20 + r.Next(5);
        islands.push_back({x + w / 2, top});
        p.Blocks(x, top, w, 32 - top, GroundRock);
        for (int i = 0; i < w; ++i) p.Bg(x + i, top, VariantFirst + 5);
        p.Items(x + 1, top - 1, w - 2, r.Next(3) ? Capsule : Points250);
        if (r.Next(3) == 0) p.Fg(x + w - 1, top - 1, Crystal);
        int gap = 3 + r.Next(4);
        // Only gaps of 5 or 6 get a plank bridge, two rows above the island's top and spanning the
        // gap.
        if (gap > 4) p.Planks(x + w, top - 2, gap);
        x += w + gap;
    }
    for (int x = 10; x < l.Width - 10; x += 17) {
        p.Climb(x, 4, 10 + x % 5, Vine);
        p.Fg(x + 2, 6, Points500);
    }
    for (int y = 4; y < 26; ++y) p.Bg(80, y, Waterfall);
    p.Items(120, 8, 5, Points1000, 3);
    p.Girders(118, 10, 16);
    p.Doors(5, 19, 130, 9);
    p.Doors(150, 19, 40, 9);
    p.Girders(36, 10, 8);
    p.Switch(42, 9, 3, 0);
    p.Trans(60, 25, 10, 1, Crate);
    p.Switch(132, 9, 5, Extra2);
    p.Lock(148, 19, 3, 65535);
    p.Object(Start, 5, 20, 32, 0);
    for (int i = 0; i < 9; ++i) p.Object(Extra2, 10 + 16 * i, 28, 8, 8, 1 + i % 3);
    // Places an Enemy3 on every fourth island, starting with the third.
    for (size_t i = 2; i < islands.size(); i += 4) p.Object(Enemy3, islands[i].first, islands[i].second, 16, 3);
    p.Object(Extra1, 90, 5, 8, 38);
    p.Switch(70, 19, 1, uint16_t(p.Object(Lift, 100, 22, 8, 11, 6)));
    p.Object(KeyObj, 125, 9, 16, 20);
    p.Object(Heart, 80, 15, 16, 22);
    p.Object(Exit, l.Width - 6, 20, 32, 30);
    Finish(p);
}

// 9: the deep maze, the largest level the game allows.
void DeepMaze(TLevelData& l) {
    TPainter p(l);
    p.Mass(0, 0, l.Width, l.Height);
    // a grid of rooms 22 x 17 joined by passages, carved by a seeded walk
    const int cols = 12, rows = 8, cw = 22, ch = 17;
    TRandom r(91);
    std::vector<bool> seen(cols * rows, false);
    std::vector<int> stack{0};
    seen[0] = true;
    auto roomX = [&](int c) { return 2 + c * cw; };
    auto roomY = [&](int rw) { return 1 + rw * ch; };
    // A depth-first walk from room 0. Each room is entered once and gets one passage from the room
    // it was reached from, so every room can be reached from the start.
    while (!stack.empty()) {
        int cur = stack.back(), c = cur % cols, rw = cur / cols;
        int options[4], n = 0;
        if (c > 0 && !seen[cur - 1]) options[n++] = cur - 1;
        if (c < cols - 1 && !seen[cur + 1]) options[n++] = cur + 1;
        if (rw > 0 && !seen[cur - cols]) options[n++] = cur - cols;
        if (rw < rows - 1 && !seen[cur + cols]) options[n++] = cur + cols;
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        int next = options[r.Next(n)];
        seen[next] = true;
        int nc = next % cols, nr = next / cols;
        // The side passage runs from column 10 of the left room for 16 columns, on rows 10 to 12,
        // reaching column 3 of the right room.
        if (nr == rw)   // a passage to the side, at floor level
            p.Carve(roomX(std::min(c, nc)) + 10, roomY(rw) + 10, 16, 3);
        else {          // a shaft with a ladder
            int sx = roomX(c) + 8;
            // The shaft is columns 8 to 10, from row 12 of the upper room down 10 rows, reaching
            // row 4 of the room below.
            p.Carve(sx, roomY(std::min(rw, nr)) + 12, 3, 10);
        }
        stack.push_back(next);
    }
    for (int rw = 0; rw < rows; ++rw)
        for (int c = 0; c < cols; ++c) {   // rooms of different sizes, all with the floor on row 12
            int dw = r.Next(4), dh = r.Next(4);
            // Example: dw = 3 and dh = 2 open columns 2 to 14 and rows 3 to 12. Row 12 is always
            // the last open row, so the floor lies on row 13.
            p.Carve(roomX(c) + 1 + dw / 2, roomY(rw) + 1 + dh, 16 - dw, 12 - dh);
        }
    p.Edges();
    for (int rw = 0; rw < rows; ++rw)
        for (int c = 0; c < cols; ++c) {
            int x = roomX(c), y = roomY(rw);
            // a shaft down from this room gets a ladder
            if (l.Background(x + 9, y + 13) == Window) p.Ladder(x + 9, y + 8, y + 21);
            int kind = r.Next(6);
            uint16_t item = kind == 0 ? Points100 : kind == 1 ? Points250 : kind == 2 ? Points500 : Capsule;
            p.Items(x + 2, y + 12, 5, item);
            p.Ledges(x + 3 + r.Next(6), y + 8, 4);
            if (r.Next(3) == 0) p.Fg(x + 14, y + 12, Crystal);
            if (r.Next(4) == 0) p.Fg(x + 15, y + 12, SpikesUp);
            if (r.Next(5) == 0) p.Fg(x + 12, y + 4, Points1000);
            if (r.Next(3) == 0) p.Fg(x + 2, y + 6, Torch);
        }
    // water at the bottom rooms
    for (int c = 0; c < cols; ++c) p.Bg(roomX(c) + 8, roomY(rows - 1) + 12, Water);
    p.Doors(4, 12, roomX(11) + 14, roomY(7) + 12);
    p.Doors(roomX(5) + 4, roomY(3) + 12, roomX(8) + 4, roomY(6) + 12);
    p.Doors(roomX(2) + 4, roomY(6) + 12, roomX(10) + 4, roomY(1) + 12);
    p.Switch(roomX(6) + 6, roomY(2) + 12, 4, uint16_t(roomX(6) + 2), uint16_t(roomY(2) + 12), 5, 1);
    p.Switch(roomX(9) + 6, roomY(4) + 12, 5, Extra1);
    for (int k = 0; k < 4; ++k) {
        int x = roomX(2 + 2 * k) + 3, y = roomY(1 + k) + 12;
        int t = p.Trans(x - 1, y - 4, 6, 1, Block);
        p.Switch(x + 8, y, 3, uint16_t(t));
        p.Lock(x + 10, y, uint16_t(k), uint16_t(t));
    }
    p.Object(Start, 4, 13, 32, 0);
    // Objects use a second generator, so changing the decoration draws above does not move any
    // enemy.
    TRandom o(93);
    for (int i = 0; i < 60; ++i) {
        int c = o.Next(cols), rw = o.Next(rows);
        int type = 1 + o.Next(3);
        p.Object(type, roomX(c) + 3 + o.Next(12), roomY(rw) + 13, 16, uint16_t(type == 2 ? 2 : type));
    }
    for (int i = 0; i < 10; ++i) p.Object(Extra1, roomX(o.Next(cols)) + 5, roomY(o.Next(rows)) + 6, 8, 38);
    // The keys get Var1 values 0 to 3, the same numbers the loop above passes as lock colours.
    for (int i = 0; i < 4; ++i) p.Object(KeyObj, roomX(3 * i + 1) + 8, roomY(2 * i + 1) + 13, 16, 20, uint8_t(i));
    p.Object(Heart, roomX(6) + 10, roomY(4) + 13, 16, 22);
    p.Switch(roomX(3) + 6, roomY(0) + 12, 1, uint16_t(p.Object(Lift, roomX(7) + 8, roomY(5) + 6, 8, 10, 5)));
    p.Object(Exit, roomX(11) + 12, roomY(7) + 13, 32, 30);
    // Sets the capsule count itself instead of calling Finish, so no Leftover padding is made.
    l.Block->CapsuleCount = uint16_t(p.CountItems(Capsule, Capsule + 3));
    // The largest level cannot grow: its slot holds the record and nothing more.
}

struct TLevelDef {
    const char* Name;
    int Tileset;
    int Width, Height;
    void (*Build)(TLevelData&);
};

// Levels are built in this order and numbered 1 to 9 from it.
const TLevelDef Episode[9] = {
    {"Green Hills", 0, 96, 28, GreenHills},         {"Mossy Caves", 0, 64, 48, MossyCaves},
    {"Treetop Run", 0, 128, 32, TreetopRun},        {"Castle Gate", 1, 80, 40, CastleGate},
    {"Dungeon", 1, 48, 64, Dungeon},                {"Tower Climb", 1, 24, 100, TowerClimb},
    {"Crystal Grotto", 2, 112, 60, CrystalGrotto},  {"Underground Lake", 2, 160, 36, UndergroundLake},
    {"The Deep Maze", 2, MaxMapWidth, MaxMapHeight, DeepMaze},
};

}  // namespace

TGameDescription DemoGameDescription() {
    TGameDescription g;
    g.ReleaseName = DemoReleaseName;
    // Moves each tileset out of the returned list into the description.
    for (TGameTileset& t : DemoTilesets()) g.Tilesets.push_back(std::move(t));
    // Other parts of the game that the editor does not touch: title picture, sprites, sounds.
    QByteArray title;
    // Filled by fixed formulas, so the archive comes out byte for byte the same on every run.
    for (int i = 0; i < 2000; ++i) title.append(char((i * 37 + i / 64) & 0xFF));
    g.ExtraEntries.push_back({title, 1});
    QByteArray sprites;
    for (int i = 0; i < 3000; ++i) sprites.append(char((i * 11) ^ (i >> 3)));
    g.ExtraEntries.push_back({sprites, 2});
    QByteArray sounds;
    for (int i = 0; i < 1500; ++i) sounds.append(char(128 + int(100 * ((i % 40) < 20 ? 1 : -1))));
    g.ExtraEntries.push_back({sounds, 3});
    g.FirstLevelEntry = DemoFirstLevelEntry;
    for (int i = 0; i < 9; ++i) {
        const TLevelDef& d = Episode[i];
        TGameLevel& gl = g.AddLevel(d.Name, d.Tileset, d.Width, d.Height);
        // SetupBlock must come first: Build adds objects to the block, and for most levels it also
        // sets the capsule count and padding last.
        SetupBlock(gl.Level, d.Tileset, i + 1);
        d.Build(gl.Level);
    }
    QByteArray credits("Quorbel demo episode. Levels and tiles made for the Quorbel Level Editor.\r\n");
    g.TrailingEntries.push_back({credits, 4});
    return g;
}
