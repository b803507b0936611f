#pragma once
// What the Tiled map of a level holds, shared by the writer (_tmx_write.cpp), the reader of the
// map file (_tmx_read.cpp) and the rules that take the map into the level (_tmx_take.cpp): the
// names in the map, the hidden part's format, the rectangles by which the map shows the level's
// records, one descriptor per kind of listed item, and the map as the reader found it.
#include "_map.h"
#include "_errors.h"
#include <QByteArray>
#include <QHash>
#include <QSize>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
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
// bytes, or at most `expect` when `exact` is false. Returns false for damaged data or another
// size.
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
    return CellSpan(std::min(d.EntranceLeft, d.EntranceRight), std::min(d.EntranceTop, d.EntranceBottom),
                    std::max(d.EntranceLeft, d.EntranceRight) + 1,
                    std::max(d.EntranceTop, d.EntranceBottom) + 1);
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
// The kinds of listed items (doors, switches, locks) as the map holds them, one descriptor each,
// read by the writer and the reader alike: an object of the kind's class named by its prefix
// and number, on the cells its rectangle gives, with its number in the index property and its
// fields as integer properties. The table of the level block and its count give the capacity;
// an item that the map adds starts as the level model starts a new one. What a kind has besides
// (a door's destination point, the area of a switch that removes tiles) and how its position is
// taken back are the kind's own steps in the writer and the reader.

template <class TRecord>
struct TItemProperty {
    const char* Name;
    uint16_t TRecord::*Member;
};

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

    int InUse(const TLevelBlock& b) const { return std::min<int>(b.*Count, int(Capacity)); }
};

const TItemKind<TDoor, MaxDoors, 6> DoorKind{
    ClsDoor, "Door", "Door", "doors", &TLevelBlock::Doors, &TLevelBlock::DoorCount, NewDoor, DoorRect,
    {{{"DestX", &TDoor::DestX}, {"DestY", &TDoor::DestY}, {"BorderLeft", &TDoor::BorderLeft},
      {"BorderRight", &TDoor::BorderRight}, {"BorderTop", &TDoor::BorderTop},
      {"BorderBottom", &TDoor::BorderBottom}}}};

const TItemKind<TSwitch, MaxSwitches, 6> SwitchKind{
    ClsSwitch, "Sw", "Switch", "switches", &TLevelBlock::Switches, &TLevelBlock::SwitchCount,
    [](const TLevelBlock&) { return NewSwitch(); }, [](const TSwitch& s) { return CellRect(s.X, s.Y); },
    {{{"Kind", &TSwitch::Kind}, {"Aux", &TSwitch::Aux}, {"Var1", &TSwitch::Var1}, {"Var2", &TSwitch::Var2},
      {"AreaWidth", &TSwitch::AreaWidth}, {"AreaHeight", &TSwitch::AreaHeight}}}};

const TItemKind<TLock, MaxLocks, 3> LockKind{
    ClsLock, "Lk", "Lock", "locks", &TLevelBlock::Locks, &TLevelBlock::LockCount,
    [](const TLevelBlock&) { return NewLock(); }, [](const TLock& k) { return CellRect(k.X, k.Y); },
    {{{"Color", &TLock::Color}, {"TransBlock", &TLock::TransBlock}, {"Aux", &TLock::Aux}}}};

// ---------------------------------------------------------------------------------------------
// Reader: the map as Tiled wrote it

struct TXmlObject {
    int Id = 0;
    QString Name;
    QString Class;
    double X = 0, Y = 0, W = 0, H = 0;
    bool TileObject = false;
    bool Template = false;
    QHash<QString, QString> Props;

    TPxRect Rect() const { return {qRound64(X), qRound64(Y), qRound64(W), qRound64(H)}; }
    QString What() const {
        return Name.isEmpty() ? QString("object %1").arg(Id)
                              : QString("object %1 (\"%2\")").arg(Id).arg(Name);
    }
};

struct TXmlTileset {
    uint32_t FirstGid = 0;
    qint64 TileCount = 0;
    QString Name;
};

struct TXmlLayer {
    bool Found = false;
    bool HasData = false;   // its <data> element was read
    qint64 Width = 0, Height = 0;
    std::vector<uint32_t> Gids;
};

// The map as the reader found it in the file: checked for its form (well-formed, numbers that are
// numbers), not yet for what a level can hold.
struct TTmxMap {
    QString Path;
    QString Orientation;
    qint64 Width = 0, Height = 0, TileWidth = 0, TileHeight = 0;
    bool Infinite = false;
    QHash<QString, QString> Props;
    std::vector<TXmlTileset> Tilesets;
    TXmlLayer Background, Foreground;
    bool HasObjectLayer = false;
    std::vector<TXmlObject> Objects;

    // Throws EInOutError: the file's name and what is wrong with it.
    [[noreturn]] void Fail(const QString& what) const { throw EInOutError(Path + ": " + what); }
};

// Reads the map file at `path` (_tmx_read.cpp).
TTmxMap ParseTmx(const QString& path);

}  // namespace TmxMap
