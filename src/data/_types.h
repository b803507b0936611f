#pragma once
// Limits and small records shared by the tileset, the level model and the renderer.
#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "level records and tile data are read as little-endian images");

constexpr int MaxMapWidth = 264;
constexpr int MaxMapHeight = 136;         // also the column stride of every cell grid
constexpr int TileCount = 500;            // tile numbers 0 .. 499
constexpr uint16_t TileErase = 65535;     // brush: clear the foreground half
constexpr uint16_t TilePattern = 65534;   // brush: take the tile from the pattern
// The foreground half of a block cell that holds nothing: a block made from a preset has it in
// every cell (a preset holds background tiles only). Placing the block leaves the level's
// foreground there as it is. (Background 255 is a tile, the window.)
constexpr uint16_t BlockNothing = 255;
constexpr int LevelBlockSize = 13338;
constexpr int TransBlockCapacity = 512;
constexpr int MaxTransBlocks = 40;
constexpr int UndoCapacity = 65536;
constexpr int PatternMax = 8;
constexpr int PresetCapacity = 40;

// One cell: background tile in the low half, foreground tile in the high half (0 = none).
using TMapCell = uint32_t;
inline uint16_t CellBackground(TMapCell c) { return uint16_t(c & 0xFFFF); }
inline uint16_t CellForeground(TMapCell c) { return uint16_t(c >> 16); }
inline TMapCell MakeCell(uint16_t background, uint16_t foreground) {
    return TMapCell(background) | (TMapCell(foreground) << 16);
}
// Cell (x, y) of any grid is element x * MaxMapHeight + y.
inline int CellIndex(int x, int y) { return x * MaxMapHeight + y; }

#pragma pack(push, 1)
// A pattern or a preset: Tiles[x][y], element 8 * x + y; entries outside Width x Height are 0.
struct TPattern {
    uint16_t Width;
    uint16_t Height;
    uint16_t Tiles[PatternMax][PatternMax];
};
#pragma pack(pop)
static_assert(sizeof(TPattern) == 132);
