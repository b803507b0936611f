#pragma once
// A level in words, for people and for version control: the whole level as a stable text of a
// line to a record (git's textconv shows an edit of a level file as changed lines), and the
// differences between two levels, a line to a change. Fields go by the names the Tiled map and
// the pages give them (ObjType, Var1, DestX, Kind, Color, CapsuleCount, ...).
#include "_map.h"
#include <QByteArray>
#include <QStringList>
#include <vector>

struct TTmxLevel;

// A level as a file or the archive holds it, whatever it came from.
struct TLevelImage {
    int Tileset = -1;                 // the level's tileset number, -1 for none
    int Width = 0, Height = 0;
    std::vector<TMapCell> Cells;      // row by row: cell (x, y) at y * Width + x
    TLevelBlock Block{};
    bool HasTransData = false;        // a .qbl file carries no transformation block data
    QByteArray TransData;             // all of it, blocks and what lies behind them
};

// The level that `map` holds; `withTransData` takes its transformation block data along.
TLevelImage LevelImageOf(const TMap& map, int tileset, bool withTransData);
TLevelImage LevelImageOf(const TTmxLevel& level);

// The whole level as text: its size, its level-wide values, its tile rows, then its objects,
// doors, switches, locks, transformation blocks, tile classes, animations, sprite table and raw
// values, a line to each. The same level gives the same text; every byte of the level shows in it.
QStringList LevelText(const TLevelImage& level);

// What differs between `from` and `to`, a line to a change: the size, each level-wide value, the
// changed cells of each layer as rectangles with their old and new tiles, and each changed field
// of the objects, doors, switches, locks, transformation blocks and the rest of the level block.
// Empty when the two are the same level. When only one of them carries transformation block data
// (a .qbl file), the other's is taken for both, as importing the file would bring it back.
QStringList LevelDiff(const TLevelImage& from, const TLevelImage& to);
