#pragma once
// The level as a Tiled map and back, in either of Tiled's map formats: XML (.tmx) and JSON (.tmj,
// also .json).
//
// The map carries everything the level holds. Tiled shows and edits the two tile layers, the
// level's objects, doors, switches, switch areas, locks, transformation blocks and scrolling
// borders as objects of the layer "objects" (their fields as custom properties), and the
// capsule count, borders and finish position as map properties. What Tiled cannot show (the
// sprite table, tile classes and animations, raw values, the transformation block data, tile
// numbers that the sheet has no square for) travels in one base64 map property, "quorbel-data".
// Reading starts from that property and applies whatever the map shows on top of it, so a map
// that was not edited gives back the level byte for byte.
#include "_map.h"
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class QIODevice;
class TArchive;
class TTileset;

// Tiled's two map formats.
enum class TTiledFormat : uint8_t { Xml, Json };
// The format a map file's name asks for: JSON for .tmj and .json, XML for any other name.
TTiledFormat TiledFormatOf(const QString& path);
// Whether a file's name is one of a Tiled map: .tmx, .tmj or .json, in any letter case.
bool IsTiledMapName(const QString& path);

// The tile sheet that the map's two tilesets show.
struct TTmxSheet {
    int Tileset = -1;        // the level's tileset in the release, -1 for none
    QString Name;            // the tileset's name, shown by Tiled
    QString ImageFile;       // the sheet's picture, relative to the map
    int ImageWidth = 0;
    int ImageHeight = 0;
    int TileCount = 0;       // 16 x 16 squares of the sheet, 20 to a row
};

// Writes the loaded level as a Tiled map in `format`. Returns false when the device could not
// take it all.
bool WriteTmx(QIODevice& device, const TMap& map, const TTmxSheet& sheet,
              TTiledFormat format = TTiledFormat::Xml);

// Writes the loaded level as the Tiled map `path` (in the format its name asks for) with the
// current tileset's tile sheet beside it as a PNG picture (the map's name, then "_tiles.png"); both
// files are complete before either replaces a file, and neither may be one of the game's files.
// Throws EInOutError.
void ExportTiledMap(const QString& path, const TMap& map, const TTileset& tileset, const TArchive& archive);

// A level read from a TMX file: complete and checked, not yet in the model.
struct TTmxLevel {
    int Tileset = -1;                 // the map's "Tileset" property, -1 when absent
    uint16_t Width = 0;
    uint16_t Height = 0;
    std::vector<TMapCell> Cells;      // grid layout: cell (x, y) at CellIndex(x, y)
    std::unique_ptr<TLevelBlock> Block;
    QByteArray TransData;             // at most TransBlockCapacity bytes
};

// Reads a map written by WriteTmx and then perhaps edited in Tiled, in either format (told apart
// by the file's first character, whatever its name). Everything is checked before anything is
// taken: a map that the level cannot hold, or a file that is no such map, throws EInOutError with
// one line that names the file and what is wrong.
TTmxLevel ReadTmx(const QString& path);

// Makes `level` the model's level, as importing a standalone level file does: no archive slot,
// an empty undo history, fresh statistics, every side list to be rebuilt.
void TakeTmxLevel(TMap& map, const TTmxLevel& level);
