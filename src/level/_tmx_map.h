#pragma once
// What the Tiled map of a level holds, shared by the writer (_tmx_write.cpp: the level as a map),
// the two file formats (_tmx_xml.cpp, _tmx_json.cpp: the map to and from XML and JSON) and the
// rules that take a map into the level (_tmx_take.cpp): the names in the map, the hidden part's
// format, the rectangles by which the map shows the level's records, the map itself as Tiled
// holds it, and one descriptor per kind of listed item, with the kind's own steps of writing and
// taking back.
#include "_errors.h"
#include "_map.h"
#include "_tmx.h"
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QSize>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

namespace TmxMap {

// ---------------------------------------------------------------------------------------------
// Names in the map

const char* const DataProperty = "quorbel-data";
const char* const ObjectLayerName = "objects";
const char* const ClsObject = "object";
const char* const ClsDoor = "door";
const char* const ClsDestination = "door destination";
const char* const ClsSwitch = "switch";
const char* const ClsArea = "switch area";
const char* const ClsLock = "lock";
const char* const ClsBlock = "transformation block";
const char* const ClsBorder = "border";
const char* const KnownClasses =
    "object, door, door destination, switch, switch area, lock, transformation block, border";

constexpr int CellPx = 16;
// A map file larger than this is no level's: the largest level's map is well under 2 MiB.
constexpr qint64 MaxMapFileSize = 64 << 20;
// Object positions and sizes in pixels: anything farther out than this is no place in a level
// (whose coordinates are 16-bit cells and pixels), and stays far from the limits of the numbers
// that hold them.
constexpr double MaxCoordinate = 1e7;
constexpr qint64 MaxCoordinateInt = 10000000;

// ---------------------------------------------------------------------------------------------
// The hidden part: "QTMX", u16 version, u16 width, u16 height, u16 0, the level block, u16 size
// and the transformation block data, u32 count and the cells the layers cannot show
// (u16 x, u16 y, u8 layer, u16 value); zlib-compressed, then base64.

constexpr char BlobMagic[4] = {'Q', 'T', 'M', 'X'};
constexpr int BlobVersion = 1;
constexpr int BlobHeader = 12;
constexpr int ExceptionSize = 7;

struct TException {
    uint16_t X, Y;
    uint8_t Layer;
    uint16_t Value;
};

inline void Put16(QByteArray& b, unsigned v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
inline uint16_t Get16(const uchar* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uchar* p) { return uint32_t(Get16(p)) | (uint32_t(Get16(p + 2)) << 16); }

QByteArray Deflate(const QByteArray& in);
// Inflates zlib or gzip data (told apart by their headers); the result must be exactly `expect`
// bytes, or at most `expect` when `exact` is false. Returns false for damaged data, data after
// the stream's end, or another size.
bool Inflate(const QByteArray& in, qsizetype expect, bool exact, QByteArray& out);

// ---------------------------------------------------------------------------------------------
// Rectangles in level pixels, as the map shows the level's records

struct TPxRect {
    qint64 X = 0, Y = 0, W = 0, H = 0;
    bool operator==(const TPxRect&) const = default;
};

// A rectangle between two cell corners, in either order.
inline TPxRect CellSpan(qint64 x1, qint64 y1, qint64 x2, qint64 y2) {
    return {CellPx * std::min(x1, x2), CellPx * std::min(y1, y2), CellPx * std::abs(x2 - x1),
            CellPx * std::abs(y2 - y1)};
}

inline TPxRect DoorRect(const TDoor& d) {
    // The packed fields are read into values: std::min and std::max take references.
    const int left = d.EntranceLeft, right = d.EntranceRight, top = d.EntranceTop, bottom = d.EntranceBottom;
    return CellSpan(std::min(left, right), std::min(top, bottom), std::max(left, right) + 1,
                    std::max(top, bottom) + 1);
}
inline TPxRect CellRect(uint16_t x, uint16_t y) { return CellSpan(x, y, x + 1, y + 1); }
inline TPxRect AreaRect(const TSwitch& s) {
    return CellSpan(s.Var1, s.Var2, qint64(s.Var1) + s.AreaWidth, qint64(s.Var2) + s.AreaHeight);
}
inline TPxRect BorderRect(const TLevelBlock& b) {
    return CellSpan(b.BorderLeft, b.BorderTop, b.BorderRight, b.BorderBottom);
}
inline TPxRect BlockRect(const TTransBlock& h) {
    return CellSpan(h.X, h.Y, qint64(h.X) + h.Width, qint64(h.Y) + h.Height);
}
inline QSize SpriteSize(const TLevelBlock& b, uint16_t type) {
    if (type >= MaxSprites) return {CellPx, CellPx};
    return {b.Sprites[type].LastX + 1, b.Sprites[type].LastY + 1};
}

// Text of a sprite name for the map: printable characters only.
QString SpriteName(const TLevelSprite& s);

// Offsets of the transformation blocks in `data`: the level model's index of them.
std::vector<int> BlockOffsets(const uint8_t* data, int size, int count);

// ---------------------------------------------------------------------------------------------
// The map as Tiled holds it, in either of its formats: what the writer makes of the level before
// it is written as XML or JSON, and what the readers of the two formats find in a file, checked
// for its form (numbers that are numbers, data that decodes), not yet for what a level can hold.

// A custom property: its type as Tiled names it ("int", "string", ...) and its value as text.
struct TTiledProperty {
    QString Name;
    QString Type;
    QString Value;
};
using TTiledProperties = std::vector<TTiledProperty>;

// The value of the first property named `name`, nullptr when there is none.
inline const QString* FindProperty(const TTiledProperties& props, const char* name) {
    for (const TTiledProperty& p : props)
        if (p.Name == QLatin1String(name)) return &p.Value;
    return nullptr;
}

struct TTiledObject {
    int Id = 0;
    QString Name;
    QString Class;
    double X = 0, Y = 0, W = 0, H = 0;
    bool Point = false;
    bool TileObject = false;
    bool Template = false;
    TTiledProperties Props;

    TPxRect Rect() const { return {qRound64(X), qRound64(Y), qRound64(W), qRound64(H)}; }
    QString What() const {
        return Name.isEmpty() ? QString("object %1").arg(Id)
                              : QString("object %1 (\"%2\")").arg(Id).arg(Name);
    }
};

struct TTiledTileset {
    uint32_t FirstGid = 0;
    qint64 TileCount = 0;
    QString Name;
    // What the writer gives the tileset besides: its picture, and the colour that is transparent
    // ("010000"), empty for none.
    QString Image;
    int ImageWidth = 0, ImageHeight = 0;
    QString TransparentColor;
};

struct TTiledLayer {
    bool Found = false;
    bool HasData = false;   // its data was read
    qint64 Width = 0, Height = 0;
    std::vector<uint32_t> Gids;   // row by row
};

struct TTiledMap {
    QString Path;
    TTiledFormat Format = TTiledFormat::Xml;
    QString Orientation;
    qint64 Width = 0, Height = 0, TileWidth = 0, TileHeight = 0;
    bool Infinite = false;
    TTiledProperties Props;
    std::vector<TTiledTileset> Tilesets;
    TTiledLayer Background, Foreground;
    bool HasObjectLayer = false;
    std::vector<TTiledObject> Objects;

    // Throws EInOutError: the file's name and what is wrong with it.
    [[noreturn]] void Fail(const QString& what) const { throw EInOutError(Path + ": " + what); }
};

// ---------------------------------------------------------------------------------------------
// What the steps of a kind of item (below) use of the writer and of the reader.

class TMapMaking {
public:
    // A new object of the object layer, numbered in the order of the layer, with integer
    // properties.
    virtual TTiledObject& Add(const QString& name, const char* cls, const TPxRect& r,
                              std::initializer_list<std::pair<const char*, qint64>> props = {}) = 0;

protected:
    ~TMapMaking() = default;
};

// An entry of a counted list as the map shows it: the entry of the level the object started
// from (-1 for none), whether the object is that entry itself (not a copy of it), and the object.
struct TItemEntry {
    int Base;
    bool Kept;
    const TTiledObject* Object;
};

class TMapTaking {
public:
    // Throws EInOutError: the map file's name and what is wrong with it.
    [[noreturn]] virtual void Fail(const QString& what) const = 0;
    // A coordinate of the map in level pixels or cells, as a 16-bit field; fails for one outside.
    virtual uint16_t Field(qint64 v, const QString& owner, const char* what) const = 0;
    // The first object of class `cls` whose `indexProp` names entry `index`, nullptr for none.
    virtual const TTiledObject* Companion(const char* cls, const char* indexProp, int index) const = 0;
    // The cell corner nearest to a pixel coordinate.
    static qint64 CellOf(qint64 px) { return qint64(std::floor(double(px) / CellPx + 0.5)); }

protected:
    ~TMapTaking() = default;
};

// ---------------------------------------------------------------------------------------------
// The kinds of listed items (doors, switches, locks) as the map holds them, one descriptor each,
// read by the writer and the reader alike: an object of the kind's class named by its prefix
// and number, on the cells its rectangle gives, with its number in the index property and its
// fields as integer properties. The table of the level block and its count give the capacity;
// an item that the map adds starts as the level model starts a new one. What a kind has besides
// (a door's destination point, the area of a switch that removes tiles) is written by its
// `Extra` step, and its position (and what it has besides) taken back by its `Take` step. The
// writer and the reader go through the kinds as ForEachItemKind lists them.

// A property is a named field of the item's record, as the level's text form names them.
template <class TRecord>
using TItemProperty = TNamedField<TRecord>;

template <class TRecord, size_t Capacity, size_t PropertyCount>
struct TItemKind {
    const char* Class;
    const char* NamePrefix;
    const char* IndexProperty;
    const char* Plural;
    TRecord (TLevelBlock::*Table)[Capacity];
    uint16_t TLevelBlock::*Count;
    TRecord (*Start)(const TLevelBlock&);
    TPxRect (*Rect)(const TRecord&);
    std::array<TItemProperty<TRecord>, PropertyCount> Properties;
    // What the map shows of item `index` besides its object; nullptr for nothing.
    void (*Extra)(TMapMaking& map, int index, const TRecord& r);
    // Takes the position of entry `e` into `r` (whose properties are taken already), and what
    // the item has besides; `was` is the record the object started from, nullptr for a new one.
    void (*Take)(const TMapTaking& map, const TItemEntry& e, const TRecord* was, const QString& owner, TRecord& r);

    int InUse(const TLevelBlock& b) const { return std::min<int>(b.*Count, int(Capacity)); }
    bool CountFits(const TLevelBlock& b) const { return b.*Count <= Capacity; }
};

// The position of an item that lies on one cell (X, Y): the cell of its object's top left
// corner, taken when the object is new or was moved. True when it was taken.
template <class TRecord>
bool TakeCell(const TMapTaking& map, const TItemEntry& e, const TRecord* was, const QString& owner, TRecord& r) {
    const TPxRect at = e.Object->Rect();
    if (was && at.X == CellPx * qint64(was->X) && at.Y == CellPx * qint64(was->Y)) return false;
    r.X = map.Field(TMapTaking::CellOf(at.X), owner, "column");
    r.Y = map.Field(TMapTaking::CellOf(at.Y), owner, "row");
    return true;
}

const TItemKind<TDoor, MaxDoors, 6> DoorKind{
    ClsDoor, "Door", "Door", "doors", &TLevelBlock::Doors, &TLevelBlock::DoorCount, NewDoor, DoorRect,
    {{{"DestX", &TDoor::DestX}, {"DestY", &TDoor::DestY}, {"BorderLeft", &TDoor::BorderLeft},
      {"BorderRight", &TDoor::BorderRight}, {"BorderTop", &TDoor::BorderTop},
      {"BorderBottom", &TDoor::BorderBottom}}},
    // The destination point.
    [](TMapMaking& map, int i, const TDoor& d) {
        map.Add(QString("Dest %1").arg(i), ClsDestination, {d.DestX, d.DestY, 0, 0}, {{"Door", i}}).Point = true;
    },
    [](const TMapTaking& map, const TItemEntry& e, const TDoor* was, const QString& owner, TDoor& d) {
        const TPxRect r = e.Object->Rect();
        if (!was || r != DoorRect(*was)) {
            const qint64 l = TMapTaking::CellOf(r.X), t = TMapTaking::CellOf(r.Y);
            const qint64 right = TMapTaking::CellOf(r.X + r.W) - 1, bottom = TMapTaking::CellOf(r.Y + r.H) - 1;
            if (right < l || bottom < t) map.Fail(owner + " is smaller than one cell");
            d.EntranceLeft = map.Field(l, owner, "column");
            d.EntranceTop = map.Field(t, owner, "row");
            d.EntranceRight = map.Field(right, owner, "column");
            d.EntranceBottom = map.Field(bottom, owner, "row");
        }
        // A destination point moved in Tiled wins over the door's DestX and DestY.
        if (e.Kept) {
            if (const TTiledObject* dest = map.Companion(ClsDestination, "Door", e.Base)) {
                const TPxRect p = dest->Rect();
                if (p.X != was->DestX || p.Y != was->DestY) {
                    d.DestX = map.Field(p.X, dest->What(), "x");
                    d.DestY = map.Field(p.Y, dest->What(), "y");
                }
            }
        }
    }};

const TItemKind<TSwitch, MaxSwitches, 6> SwitchKind{
    ClsSwitch, "Sw", "Switch", "switches", &TLevelBlock::Switches, &TLevelBlock::SwitchCount,
    [](const TLevelBlock&) { return NewSwitch(); }, [](const TSwitch& s) { return CellRect(s.X, s.Y); },
    {{{"Kind", &TSwitch::Kind}, {"Aux", &TSwitch::Aux}, {"Var1", &TSwitch::Var1}, {"Var2", &TSwitch::Var2},
      {"AreaWidth", &TSwitch::AreaWidth}, {"AreaHeight", &TSwitch::AreaHeight}}},
    // The area whose foreground tiles the switch removes.
    [](TMapMaking& map, int i, const TSwitch& s) {
        if (s.Kind == 4) map.Add(QString("Rw %1").arg(i), ClsArea, AreaRect(s), {{"Switch", i}});
    },
    [](const TMapTaking& map, const TItemEntry& e, const TSwitch* was, const QString& owner, TSwitch& s) {
        TakeCell(map, e, was, owner, s);
        // The area of a switch that removes tiles, moved or sized in Tiled.
        if (e.Kept && s.Kind == 4) {
            if (const TTiledObject* area = map.Companion(ClsArea, "Switch", e.Base)) {
                const TPxRect a = area->Rect();
                if (a != AreaRect(*was)) {
                    const qint64 l = TMapTaking::CellOf(a.X), t = TMapTaking::CellOf(a.Y);
                    s.Var1 = map.Field(l, area->What(), "column");
                    s.Var2 = map.Field(t, area->What(), "row");
                    s.AreaWidth = map.Field(TMapTaking::CellOf(a.X + a.W) - l, area->What(), "width");
                    s.AreaHeight = map.Field(TMapTaking::CellOf(a.Y + a.H) - t, area->What(), "height");
                }
            }
        }
    }};

const TItemKind<TLock, MaxLocks, 3> LockKind{
    ClsLock, "Lk", "Lock", "locks", &TLevelBlock::Locks, &TLevelBlock::LockCount,
    [](const TLevelBlock&) { return NewLock(); }, [](const TLock& k) { return CellRect(k.X, k.Y); },
    {{{"Color", &TLock::Color}, {"TransBlock", &TLock::TransBlock}, {"Aux", &TLock::Aux}}},
    nullptr,
    [](const TMapTaking& map, const TItemEntry& e, const TLock* was, const QString& owner, TLock& k) {
        const bool corner = !was || (uint16_t(k.X - 1) == k.CornerX && uint16_t(k.Y - 1) == k.CornerY);
        // The corner stays one cell up and left of the lock, when it was.
        if (TakeCell(map, e, was, owner, k) && corner) {
            k.CornerX = uint16_t(k.X - 1);
            k.CornerY = uint16_t(k.Y - 1);
        }
    }};

// Calls `f` with each kind's descriptor, in the order of the map's object layer.
template <class F>
void ForEachItemKind(F&& f) {
    f(DoorKind);
    f(SwitchKind);
    f(LockKind);
}

// ---------------------------------------------------------------------------------------------
// The map files

// The whole file, read in pieces: at most MaxMapFileSize bytes, whatever the file claims. `what`
// names it in an error, which `map` reports.
QByteArray ReadMapBytes(QFile& file, const QString& what, const TTiledMap& map);

// Reads a map file of either format, told apart by its first character ('<' or '{').
TTiledMap ParseMapFile(const QString& path);
// The two formats (_tmx_xml.cpp, _tmx_json.cpp): `map` has its Path; the rest is read from `bytes`.
void ParseXmlMap(TTiledMap& map, const QByteArray& bytes);
void ParseJsonMap(TTiledMap& map, const QByteArray& bytes);
// A tileset kept in a file of its own (.tsx or .tsj) beside the map, of either format.
TTiledTileset ReadTilesetFile(const TTiledMap& map, const QString& source, uint32_t firstGid);
void ParseXmlTileset(const TTiledMap& map, const QString& source, const QByteArray& bytes, TTiledTileset& t);
void ParseJsonTileset(const TTiledMap& map, const QString& source, const QByteArray& bytes, TTiledTileset& t);

// Checks the size and the encoding of tile layer `name` before its data is read: at most a
// level's size, an encoding ("", "csv" or "base64") and a compression ("", "zlib", "gzip",
// "zstd") that Tiled writes.
void CheckLayerFormat(const TTiledMap& map, const TTiledLayer& layer, const QString& name,
                      const QString& encoding, const QString& compression);
// Appends the tile ids of a layer's data in text form: comma-separated ("csv") or base64 of
// 32-bit little-endian ids, perhaps compressed.
void DecodeLayerText(const TTiledMap& map, TTiledLayer& layer, const QString& name,
                     const QString& encoding, const QString& compression, QStringView text);
// The layer holds exactly one id per cell.
void CheckLayerCount(const TTiledMap& map, const TTiledLayer& layer, const QString& name);

// A position or size as the map files write it: whole numbers as such, others to the last digit.
QString CoordinateText(double v);

// An error text of a parser without its closing full stop, to be put in parentheses.
QString ErrorText(QString text);

bool WriteXmlMap(QIODevice& device, const TTiledMap& map);
bool WriteJsonMap(QIODevice& device, const TTiledMap& map);

}  // namespace TmxMap
