#pragma once
// Builds the game's files from plain descriptions: the archive QUORBEL.LBR, palette and tile
// graphics entries, level records and standalone level files, and a whole small game (archive plus
// the editor's release configuration) in a folder. The demo game and the test fixtures are made
// with it.
//
//   TGameDescription g;
//   g.Tilesets.push_back(TGameTileset::Plain("Rock", 21));     // 21 plain tiles, test palette
//   TLevelData& l = g.AddLevel("Tiny", 0, 1, 1).Level;        // a 1 x 1 level of tileset 0
//   l.Leftover = QByteArray(40, '\0');                          // bytes behind the record
//   g.WriteGame(folder);  g.WriteConfig(folder);
#include "_map.h"
#include "_types.h"
#include <QByteArray>
#include <QRgb>
#include <QString>
#include <array>
#include <deque>
#include <cstdint>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Archive

struct TArchiveEntryData {
    QByteArray Data;
    uint16_t Value = 0;   // the 16-bit value of the table entry (the editor does not interpret it)
};

// u16 entry count, N table entries {u16 value, u32 offset}, then the entries' data in order.
QByteArray BuildArchive(const std::vector<TArchiveEntryData>& entries);

// ---------------------------------------------------------------------------------------------
// Palettes and tile graphics

using TPaletteColors = std::array<QRgb, 256>;   // 0xffRRGGBB

// 768 bytes: red, green, blue of each of the 256 colours.
QByteArray BuildPalette(const TPaletteColors& colors);
// A palette of 256 distinct colours, none of them the key colour (1, 0, 0); colour i is easy to
// recognise in a test: red = i, green = 255 - i, blue = (i * 7) & 255, except that red 1 gets
// green 1 so that colour 1 differs from the key colour.
TPaletteColors TestPalette();

// One 16 x 16 tile as palette indexes. A masked tile (a foreground tile) stores which pixels are
// drawn; a plain tile draws all of them.
struct TTileImage {
    uint8_t Pixels[16][16] = {};   // [y][x]
    bool Drawn[16][16];            // [y][x]; only a masked tile uses it
    bool Masked = false;

    TTileImage() { ClearMask(true); }
    static TTileImage Solid(uint8_t color);                 // a plain tile of one colour
    static TTileImage MaskedSolid(uint8_t color);           // masked, every pixel drawn
    static TTileImage Empty();                              // masked, no pixel drawn

    void ClearMask(bool drawn);
    void Set(int x, int y, uint8_t color);                  // draws the pixel (clipped to 16 x 16)
    void Erase(int x, int y);                               // makes the pixel transparent
    uint8_t At(int x, int y) const { return Pixels[y & 15][x & 15]; }
    bool IsDrawn(int x, int y) const { return !Masked || Drawn[y & 15][x & 15]; }
};

// The tile graphics entry: u16 count, one descriptor per tile (u16 length 192 and 64 x {mask
// byte, u16 run} for a masked tile, u16 length 128 and 64 x u16 run for a plain one), the
// uninterpreted u16 `word`, then the pool of 4-byte runs (each distinct run stored once).
// Throws std::length_error when the pool would need more than 65,536 runs.
QByteArray BuildTileGraphics(const std::vector<TTileImage>& tiles, uint16_t word = 0);

// ---------------------------------------------------------------------------------------------
// Level records

// A level block with nothing in it: all object slots free (type 65535), every tile harmless,
// borders 0, 0, width, height.
TLevelBlock CleanLevelBlock(int width, int height);

struct TLevelData {
    TLevelData(int width = 1, int height = 1);

    uint16_t Width;
    uint16_t Height;
    std::vector<TMapCell> Cells;          // MaxMapWidth x MaxMapHeight, cell (x, y) at CellIndex
    std::unique_ptr<TLevelBlock> Block;   // 13,338 bytes, starts as CleanLevelBlock
    QByteArray TransData;                 // transformation block data as stored in the record
    QByteArray Leftover;                  // bytes that follow the record in its archive slot

    TLevelData(const TLevelData& other);
    TLevelData& operator=(const TLevelData& other);
    TLevelData(TLevelData&&) noexcept = default;
    TLevelData& operator=(TLevelData&&) noexcept = default;

    TMapCell& Cell(int x, int y) { return Cells[CellIndex(x, y)]; }
    TMapCell Cell(int x, int y) const { return Cells[CellIndex(x, y)]; }
    void SetBackground(int x, int y, uint16_t tile);
    void SetForeground(int x, int y, uint16_t tile);
    uint16_t Background(int x, int y) const { return CellBackground(Cell(x, y)); }
    uint16_t Foreground(int x, int y) const { return CellForeground(Cell(x, y)); }
    void FillBackground(int x, int y, int w, int h, uint16_t tile);   // clipped to the level
    void FillForeground(int x, int y, int w, int h, uint16_t tile);

    // Appends a transformation block (tiles row by row, w x h of them) to TransData and counts
    // it in Block->TransBlockCount; returns its index.
    int AddTransBlock(int x, int y, int w, int h, const std::vector<uint16_t>& tiles);
    // Puts an object into the first free slot; returns the slot, or -1 when all 150 are used.
    int AddObject(uint16_t type, uint16_t px, uint16_t py, uint16_t behavior);
    // Adds a door pair: door 2k with its entrance standing on cell (x1, y1) leads to the
    // entrance on (x2, y2) and door 2k + 1 back. Entrances are one column wide and `height` rows
    // high (ending at the given row); a destination is the top-left pixel of the partner's
    // entrance. Both doors keep the level's scrolling borders. Returns 2k.
    int AddDoorPair(int x1, int y1, int x2, int y2, int height = 1);
    int AddSwitch(int x, int y, uint16_t kind, uint16_t var1 = 0, uint16_t var2 = 0,
                  uint16_t areaWidth = 0, uint16_t areaHeight = 0);
    int AddLock(int x, int y, uint16_t color, uint16_t transBlock = 65535);
    // Names sprite type `type` (at most 16 characters) with a size in pixels and a default
    // behaviour (the first property byte).
    void SetSprite(int type, const char* name, int width, int height, uint8_t behavior);
};

// Height, Width, background plane (u16, row-major), foreground plane (low bytes, row-major), the
// level block and TransData. Leftover is not part of the record.
QByteArray BuildLevelRecord(const TLevelData& level);
// "QBL", the tileset byte, Height, Width, the two planes and the level block.
QByteArray BuildStandaloneLevel(const TLevelData& level, uint8_t tileset);

// ---------------------------------------------------------------------------------------------
// A whole game

struct TGameTileset {
    QString Name;
    std::vector<TTileImage> Tiles;
    TPaletteColors Palette = TestPalette();
    uint16_t Word = 0;            // the uninterpreted word after the descriptors

    // `count` plain tiles, tile n filled with colour n % 256 (masked where `masked` says so).
    static TGameTileset Plain(const QString& name, int count,
                              const std::vector<int>& masked = {});
};

struct TGameLevel {
    QString Name;
    int Tileset = 0;              // index from 0; the release file counts from 1
    TLevelData Level;
};

// Where each part went in the archive.
struct TGameLayout {
    std::vector<int> TilesEntry;
    std::vector<int> PaletteEntry;
    int FirstLevelEntry = 0;
    int EntryCount = 0;
    std::vector<qint64> LevelOffset;   // start of each level's slot
    std::vector<qint64> LevelEnd;      // end of each level's slot
};

// The archive holds, in order: for each tileset its tile graphics then its palette, the
// ExtraEntries, empty entries up to FirstLevelEntry (when it is set further on), the levels (each
// slot = record + Leftover), then the TrailingEntries.
struct TGameDescription {
    QString ReleaseName = "Test";
    // Deques: a reference returned by AddLevel stays valid while more levels are added.
    std::deque<TGameTileset> Tilesets;
    std::deque<TGameLevel> Levels;
    std::vector<TArchiveEntryData> ExtraEntries;
    std::vector<TArchiveEntryData> TrailingEntries;
    int FirstLevelEntry = -1;     // -1: right after the tilesets and extra entries
    // Other releases listed before this one in versions.ini, as name and archive size.
    std::vector<std::pair<QString, qint64>> OtherReleases;

    TGameLevel& AddLevel(const QString& name, int tileset, int width, int height);

    TGameLayout Layout() const;
    QByteArray BuildArchive() const;
    // versions.ini naming this release by the size of BuildArchive() (other releases first).
    QString VersionsIni() const;
    // The release file: Basic/First_Level_File_Index, Tilesets name=tiles.palette, Levels
    // name=tileset number from 1.
    QString ReleaseIni() const;

    // Writes QUORBEL.LBR into `gameFolder` (created when needed). Throws EInOutError.
    void WriteGame(const QString& gameFolder) const;
    // Writes config/versions.ini and config/<ReleaseName>.ini below `editorFolder` and makes the
    // folder tilesets/ there. Throws EInOutError.
    void WriteConfig(const QString& editorFolder) const;
};

// Writes `data` to `path` whole (through a save file); throws EInOutError naming the file.
void WriteWholeFile(const QString& path, const QByteArray& data);
