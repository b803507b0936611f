#pragma once
// Tile numbers of the demo tilesets. All demo tilesets share this layout (like the game's own
// sets), so the levels, the level blocks and the tileset definition files use the same numbers.
#include <cstdint>

namespace DemoTile {
// Solid tiles: 0 .. SolidEnd - 1
constexpr uint16_t Void = 0;              // the plain backdrop: an empty cell (and a new
                                          // level, which is all empty cells) shows it
constexpr uint16_t Edge = 1;              // 1 .. 8: window-edge pieces 0 .. 7 (left, top, right,
                                          // bottom, top-left, top-right, bottom-left, bottom-right)
constexpr uint16_t GroundTopL = 9, GroundTop = 10, GroundTopR = 11;
constexpr uint16_t Ground = 12, GroundDeep = 13, GroundRock = 14;
constexpr uint16_t GroundSideL = 15, GroundSideR = 16, GroundUnder = 17;
constexpr uint16_t Brick = 18, BrickDark = 19, BrickCracked = 20, BrickMossy = 21;
constexpr uint16_t StoneTL = 22, StoneTR = 23, StoneBL = 24, StoneBR = 25;
constexpr uint16_t Block = 26, Crate = 27, Metal = 28, Hazard = 29;
constexpr uint16_t PillarTop = 30, Pillar = 31, PillarBase = 32;
constexpr uint16_t BonusBlock = 33, IceBlock = 34, CrystalBlock = 35;
constexpr uint16_t VariantFirst = 36;     // 36 .. 46: recoloured bricks, ground and blocks
constexpr uint16_t Wall = 47;             // the level's mass, into which windows are cut
constexpr uint16_t SolidEnd = 48;

// Platform tiles (masked: they stand in front of the background): SolidEnd .. PlatformEnd - 1
constexpr uint16_t PlankL = 48, Plank = 49, PlankR = 50;
constexpr uint16_t GirderL = 51, Girder = 52, GirderR = 53;
constexpr uint16_t LedgeL = 54, Ledge = 55, LedgeR = 56;
constexpr uint16_t Bridge = 57, RailL = 58, RailR = 59;
constexpr uint16_t Cloud = 60, CloudL = 61, CloudR = 62, Shelf = 63;
constexpr uint16_t PlatformEnd = 64;

// Background tiles (plain, passable)
constexpr uint16_t Sky = 64, Sky1 = 65, Sky2 = 66, Horizon = 67;
constexpr uint16_t CloudBg = 68;          // 68 .. 73: a 3 x 2 cloud
constexpr uint16_t HillL = 74, HillTop = 75, HillR = 76, Hill = 77, HillTree = 78, HillFar = 79;
constexpr uint16_t BackWall = 80, BackWall2 = 81, BackWallDark = 82, BackWallMoss = 83;
constexpr uint16_t BackWindow = 84, CaveBg = 85;
constexpr uint16_t ColumnTop = 86, Column = 87, ColumnBase = 88;
constexpr uint16_t Stars = 89, Moon = 90;  // 90 .. 93: a 2 x 2 moon
constexpr uint16_t BgVariantFirst = 94;   // 94 .. 127: background variants

// Masked foreground tiles (128 .. 239)
constexpr uint16_t LadderTop = 128, Ladder = 129, LadderBottom = 130;
constexpr uint16_t Chain = 131, Vine = 132, Rope = 133;
constexpr uint16_t GrassTuft = 136, Flower = 137, Flower2 = 138, Mushroom = 139;
constexpr uint16_t BushL = 140, BushR = 141, Sign = 142, ArrowSign = 143, Fence = 144;
constexpr uint16_t Rock = 145, Skull = 146, Crystal = 147, Barrel = 148;
constexpr uint16_t TreeTop = 149;         // 149 .. 154: a 2 x 3 tree (top row 149, 150 ...)
constexpr uint16_t DecoVariantFirst = 155;   // 155 .. 159
constexpr uint16_t SpikesUp = 160, SpikesDown = 161, Thorns = 162;
constexpr uint16_t Capsule = 176, Points100 = 180, Points250 = 184, Points500 = 188,
                   Points1000 = 192;      // four animation frames each
constexpr uint16_t ItemFirst = 176, ItemLast = 195;
constexpr uint16_t FrontGrass = 200, FrontLeaves = 201, FrontBars = 202, FrontFence = 203;
constexpr uint16_t FrontFirst = 200, FrontLast = 207;
constexpr uint16_t DoorTop = 208, DoorBottom = 209, SwitchOff = 210, SwitchOn = 211;
constexpr uint16_t LockFirst = 212;       // 212 .. 215: yellow, red, green, blue
constexpr uint16_t KeyFirst = 216;        // 216 .. 219
constexpr uint16_t ExitSign = 220;
constexpr uint16_t Torch = 232;           // 232 .. 235: animated
constexpr uint16_t Fire = 236;            // 236 .. 239: animated, hurts
constexpr uint16_t NoAnimLast = 231;

// Animated background tiles (plain)
constexpr uint16_t Water = 240;           // 240 .. 243
constexpr uint16_t Lava = 244;            // 244 .. 247: hurts
constexpr uint16_t Waterfall = 248;       // 248 .. 251
constexpr uint16_t WaterDeep = 252, LavaDeep = 253, Grate = 254;

constexpr uint16_t Window = 255;          // the window: open space cut into the wall
constexpr int Count = 256;
}  // namespace DemoTile
