// The level as a Tiled map and back: the writer, the reader of the encodings Tiled writes, and
// the rules by which what the map shows is put back into the level.
#include "_tmx.h"
#include "_errors.h"
#include "_zstd.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSize>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <zlib.h>

namespace {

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

void Put16(QByteArray& b, unsigned v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
uint16_t Get16(const uchar* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const uchar* p) { return uint32_t(Get16(p)) | (uint32_t(Get16(p + 2)) << 16); }

QByteArray Deflate(const QByteArray& in) {
    uLongf size = compressBound(uLong(in.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(in.constData()), uLong(in.size()), 9) != Z_OK)
        throw EInOutError("Cannot compress the level data for the map");
    out.resize(qsizetype(size));
    return out;
}

// Inflates zlib or gzip data (told apart by their headers); the result must be exactly `expect`
// bytes, or at most `expect` when `exact` is false. Returns false for damaged data or another
// size.
bool Inflate(const QByteArray& in, qsizetype expect, bool exact, QByteArray& out) {
    out = QByteArray(expect + 1, Qt::Uninitialized);
    z_stream s{};
    if (inflateInit2(&s, 15 + 32) != Z_OK) return false;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    s.avail_in = uInt(in.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    const int rc = inflate(&s, Z_FINISH);
    const qsizetype got = qsizetype(s.total_out);
    inflateEnd(&s);
    if (rc != Z_STREAM_END) return false;
    out.resize(got);
    return exact ? got == expect : got <= expect;
}

// ---------------------------------------------------------------------------------------------
// Rectangles in level pixels, as the map shows the level's records

struct TPxRect {
    qint64 X = 0, Y = 0, W = 0, H = 0;
    bool operator==(const TPxRect&) const = default;
};

// A rectangle between two cell corners, in either order.
TPxRect CellSpan(qint64 x1, qint64 y1, qint64 x2, qint64 y2) {
    return {CellPx * std::min(x1, x2), CellPx * std::min(y1, y2), CellPx * std::abs(x2 - x1),
            CellPx * std::abs(y2 - y1)};
}

TPxRect DoorRect(const TDoor& d) {
    // The packed fields are read into values: std::min and std::max take references.
    const int left = d.EntranceLeft, right = d.EntranceRight, top = d.EntranceTop, bottom = d.EntranceBottom;
    return CellSpan(std::min(left, right), std::min(top, bottom), std::max(left, right) + 1,
                    std::max(top, bottom) + 1);
}
TPxRect CellRect(uint16_t x, uint16_t y) { return CellSpan(x, y, x + 1, y + 1); }
TPxRect AreaRect(const TSwitch& s) {
    return CellSpan(s.Var1, s.Var2, qint64(s.Var1) + s.AreaWidth, qint64(s.Var2) + s.AreaHeight);
}
TPxRect BorderRect(const TLevelBlock& b) {
    return CellSpan(b.BorderLeft, b.BorderTop, b.BorderRight, b.BorderBottom);
}
TPxRect BlockRect(const TTransBlock& h) {
    return CellSpan(h.X, h.Y, qint64(h.X) + h.Width, qint64(h.Y) + h.Height);
}
QSize SpriteSize(const TLevelBlock& b, uint16_t type) {
    if (type >= MaxSprites) return {CellPx, CellPx};
    return {b.Sprites[type].LastX + 1, b.Sprites[type].LastY + 1};
}

// Text of a sprite name for the map: printable characters only.
QString SpriteName(const TLevelSprite& s) {
    QString name;
    for (char ch : s.Name) {
        if (ch == 0) break;
        const uchar u = uchar(ch);
        if (u >= 32 && u != 127) name += QChar(u);
    }
    return name.trimmed();
}

// Offsets of the transformation blocks in `data`: the level model's index of them.
std::vector<int> BlockOffsets(const uint8_t* data, int size, int count) {
    int32_t offsets[MaxTransBlocks] = {};
    const int indexed = TMap::IndexTransBlockData(data, size, count, offsets);
    return std::vector<int>(offsets, offsets + indexed);
}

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
// Writer

class TTmxWriter {
public:
    TTmxWriter(QIODevice& device, const TMap& map, const TTmxSheet& sheet)
        : X(&device), Map(map), Sheet(sheet), B(map.Block) {}

    bool Write() {
        X.setAutoFormatting(true);
        X.setAutoFormattingIndent(1);
        X.writeStartDocument();
        X.writeStartElement("map");
        X.writeAttribute("version", "1.8");
        X.writeAttribute("orientation", "orthogonal");
        X.writeAttribute("renderorder", "right-down");
        X.writeAttribute("width", QString::number(Map.Width));
        X.writeAttribute("height", QString::number(Map.Height));
        X.writeAttribute("tilewidth", "16");
        X.writeAttribute("tileheight", "16");
        X.writeAttribute("infinite", "0");
        X.writeAttribute("nextlayerid", "4");
        X.writeAttribute("nextobjectid", QString::number(CountObjects() + 1));

        X.writeStartElement("properties");
        IntProperty("Tileset", Sheet.Tileset);
        IntProperty("CapsuleCount", B.CapsuleCount);
        IntProperty("BorderLeft", B.BorderLeft);
        IntProperty("BorderTop", B.BorderTop);
        IntProperty("BorderRight", B.BorderRight);
        IntProperty("BorderBottom", B.BorderBottom);
        IntProperty("FinishX", B.FinishX);
        IntProperty("FinishY", B.FinishY);
        X.writeStartElement("property");
        X.writeAttribute("name", DataProperty);
        X.writeAttribute("value", QString::fromLatin1(Deflate(HiddenData()).toBase64()));
        X.writeEndElement();
        X.writeEndElement();

        // Background tiles are opaque, key colour included, as the editor shows them; the
        // foreground's key colour is transparent.
        Tileset(1, Sheet.Name, false);
        Tileset(1 + Sheet.TileCount, Sheet.Name + " (foreground)", true);
        Layer(1, "background", false);
        Layer(2, "foreground", true);
        Objects();
        X.writeEndElement();
        X.writeEndDocument();
        return !X.hasError();
    }

private:
    int CountObjects() const {
        // The border, each item (a door with its destination point, a switch that removes tiles
        // with its area), each block and each object.
        int n = 1 + 2 * DoorKind.InUse(B) + LockKind.InUse(B);
        for (int i = 0; i < SwitchKind.InUse(B); ++i) n += B.Switches[i].Kind == 4 ? 2 : 1;
        n += std::clamp<int>(Map.TransBlockIndexed, 0, MaxTransBlocks);
        for (const TMapObject& o : B.Objects) n += o.ObjType != FreeSlot;
        return n;
    }

    bool Shown(int tile, bool foreground) const {
        return tile < Sheet.TileCount && !(foreground && tile == 0);
    }

    QByteArray HiddenData() const {
        QByteArray b(BlobMagic, 4);
        Put16(b, BlobVersion);
        Put16(b, Map.Width);
        Put16(b, Map.Height);
        Put16(b, 0);
        b.append(reinterpret_cast<const char*>(&Map.Block), LevelBlockSize);
        const int trans = std::clamp(Map.TransBlockDataSize, 0, TransBlockCapacity);
        Put16(b, unsigned(trans));
        b.append(reinterpret_cast<const char*>(Map.TransBlockData), trans);
        std::vector<TException> hidden;
        for (int y = 0; y < Map.Height; ++y)
            for (int x = 0; x < Map.Width; ++x) {
                const TMapCell c = Map.Cell(x, y);
                if (!Shown(CellBackground(c), false))
                    hidden.push_back({uint16_t(x), uint16_t(y), 0, CellBackground(c)});
                if (CellForeground(c) != 0 && !Shown(CellForeground(c), true))
                    hidden.push_back({uint16_t(x), uint16_t(y), 1, CellForeground(c)});
            }
        Put16(b, unsigned(hidden.size() & 0xFFFF));
        Put16(b, unsigned(hidden.size() >> 16));
        for (const TException& e : hidden) {
            Put16(b, e.X);
            Put16(b, e.Y);
            b.append(char(e.Layer));
            Put16(b, e.Value);
        }
        return b;
    }

    void IntProperty(const QString& name, qint64 value) {
        X.writeStartElement("property");
        X.writeAttribute("name", name);
        X.writeAttribute("type", "int");
        X.writeAttribute("value", QString::number(value));
        X.writeEndElement();
    }

    void Tileset(int firstGid, const QString& name, bool transparent) {
        X.writeStartElement("tileset");
        X.writeAttribute("firstgid", QString::number(firstGid));
        X.writeAttribute("name", name);
        X.writeAttribute("tilewidth", "16");
        X.writeAttribute("tileheight", "16");
        X.writeAttribute("tilecount", QString::number(Sheet.TileCount));
        X.writeAttribute("columns", "20");
        X.writeStartElement("image");
        X.writeAttribute("source", Sheet.ImageFile);
        if (transparent) X.writeAttribute("trans", "010000");
        X.writeAttribute("width", QString::number(Sheet.ImageWidth));
        X.writeAttribute("height", QString::number(Sheet.ImageHeight));
        X.writeEndElement();
        X.writeEndElement();
    }

    // A tile number that the sheet has no square for is written as no tile (the hidden part
    // keeps it).
    void Layer(int id, const char* name, bool foreground) {
        const int firstGid = foreground ? 1 + Sheet.TileCount : 1;
        X.writeStartElement("layer");
        X.writeAttribute("id", QString::number(id));
        X.writeAttribute("name", name);
        X.writeAttribute("width", QString::number(Map.Width));
        X.writeAttribute("height", QString::number(Map.Height));
        X.writeStartElement("data");
        X.writeAttribute("encoding", "csv");
        QString csv;
        csv.reserve(Map.Width * Map.Height * 5 + Map.Height + 1);
        csv += '\n';
        for (int y = 0; y < Map.Height; ++y) {
            for (int x = 0; x < Map.Width; ++x) {
                const TMapCell c = Map.Cell(x, y);
                const int tile = foreground ? CellForeground(c) : CellBackground(c);
                csv += QString::number(Shown(tile, foreground) ? tile + firstGid : 0);
                if (x + 1 < Map.Width || y + 1 < Map.Height) csv += ',';
            }
            csv += '\n';
        }
        X.writeCharacters(csv);
        X.writeEndElement();
        X.writeEndElement();
    }

    void Begin(const QString& name, const char* cls) {
        X.writeStartElement("object");
        X.writeAttribute("id", QString::number(NextId++));
        X.writeAttribute("name", name);
        X.writeAttribute("type", cls);
    }
    void Geometry(const TPxRect& r) {
        X.writeAttribute("x", QString::number(r.X));
        X.writeAttribute("y", QString::number(r.Y));
        X.writeAttribute("width", QString::number(r.W));
        X.writeAttribute("height", QString::number(r.H));
    }
    // The items of one kind, each followed by what `companion` writes for it.
    template <class TRecord, size_t Capacity, size_t PropertyCount, class TCompanion>
    void Items(const TItemKind<TRecord, Capacity, PropertyCount>& kind, TCompanion companion) {
        for (int i = 0; i < kind.InUse(B); ++i) {
            const TRecord& r = (B.*kind.Table)[i];
            Begin(QString("%1 %2").arg(kind.NamePrefix).arg(i), kind.Class);
            Geometry(kind.Rect(r));
            X.writeStartElement("properties");
            IntProperty(kind.IndexProperty, i);
            for (const TItemProperty<TRecord>& p : kind.Properties) IntProperty(p.Name, r.*p.Member);
            X.writeEndElement();
            X.writeEndElement();
            companion(i, r);
        }
    }
    void Properties(std::initializer_list<std::pair<const char*, qint64>> props) {
        X.writeStartElement("properties");
        for (const auto& [name, value] : props) IntProperty(name, value);
        X.writeEndElement();
    }

    void Objects() {
        X.writeStartElement("objectgroup");
        X.writeAttribute("id", "3");
        X.writeAttribute("name", ObjectLayerName);

        Begin("Borders", ClsBorder);
        Geometry(BorderRect(B));
        X.writeEndElement();

        Items(DoorKind, [this](int i, const TDoor& d) {
            Begin(QString("Dest %1").arg(i), ClsDestination);
            X.writeAttribute("x", QString::number(d.DestX));
            X.writeAttribute("y", QString::number(d.DestY));
            Properties({{"Door", i}});
            X.writeEmptyElement("point");
            X.writeEndElement();
        });
        Items(SwitchKind, [this](int i, const TSwitch& s) {
            if (s.Kind != 4) return;
            // The area whose foreground tiles the switch removes.
            Begin(QString("Rw %1").arg(i), ClsArea);
            Geometry(AreaRect(s));
            Properties({{"Switch", i}});
            X.writeEndElement();
        });
        Items(LockKind, [](int, const TLock&) {});
        const int blocks = std::clamp<int>(Map.TransBlockIndexed, 0, MaxTransBlocks);
        for (int i = 0; i < blocks; ++i) {
            Begin(QString("B %1").arg(i), ClsBlock);
            Geometry(BlockRect(Map.TransBlock(i)));
            Properties({{"Block", i}});
            X.writeEndElement();
        }
        for (int slot = 0; slot < MaxObjects; ++slot) {
            const TMapObject& o = B.Objects[slot];
            if (o.ObjType == FreeSlot) continue;
            // Named by its slot, as the map view labels it, and its sprite's name.
            const QString sprite = o.ObjType < MaxSprites ? SpriteName(B.Sprites[o.ObjType]) : QString();
            Begin(sprite.isEmpty() ? QString::number(slot) : QString("%1 %2").arg(slot).arg(sprite),
                  ClsObject);
            const QSize size = SpriteSize(B, o.ObjType);
            Geometry({o.X, o.Y, size.width(), size.height()});
            Properties({{"Slot", slot}, {"ObjType", o.ObjType}, {"Behavior", o.Behavior},
                        {"Var1", o.Var1}, {"Var2", o.Var2}, {"Var3", o.Var3}, {"Var4", o.Var4},
                        {"Var5", o.Var5}});
            X.writeEndElement();
        }
        X.writeEndElement();
    }

    QXmlStreamWriter X;
    const TMap& Map;
    const TTmxSheet& Sheet;
    const TLevelBlock& B;
    int NextId = 1;
};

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

class TTmxParser {
public:
    explicit TTmxParser(const QString& path) : Path(path), Dir(QFileInfo(path).absoluteDir()) {}

    [[noreturn]] void Fail(const QString& what) const { throw EInOutError(Path + ": " + what); }

    void Parse() {
        QFile file(Path);
        if (!file.open(QIODevice::ReadOnly))
            Fail("cannot open the map (" + file.errorString() + ")");
        const QByteArray bytes = ReadWhole(file, "the map");
        // The whole document must be well-formed before any of it is taken: a cut or damaged
        // file is reported as such, not by whatever value it happens to lack.
        {
            QXmlStreamReader check(bytes);
            while (!check.atEnd()) check.readNext();
            if (check.hasError())
                Fail(QString("not a readable map (%1, line %2)").arg(check.errorString()).arg(check.lineNumber()));
        }
        X.addData(bytes);
        if (!X.readNextStartElement()) XmlFail();
        if (X.name() != QLatin1String("map")) Fail("this is not a Tiled map (no <map> element)");
        const QXmlStreamAttributes a = X.attributes();
        Orientation = a.value("orientation").toString();
        Width = Number(a.value("width"), "the map's width");
        Height = Number(a.value("height"), "the map's height");
        TileWidth = Number(a.value("tilewidth"), "the map's tile width");
        TileHeight = Number(a.value("tileheight"), "the map's tile height");
        Infinite = a.value("infinite") == QLatin1String("1");
        Children();
        if (X.hasError()) XmlFail();
    }

    QString Path;
    QDir Dir;
    QXmlStreamReader X;
    QString Orientation;
    qint64 Width = 0, Height = 0, TileWidth = 0, TileHeight = 0;
    bool Infinite = false;
    QHash<QString, QString> Props;
    std::vector<TXmlTileset> Tilesets;
    TXmlLayer Background, Foreground;
    bool HasObjectLayer = false;
    std::vector<TXmlObject> Objects;

private:
    // The whole file, read in pieces: at most MaxMapFileSize bytes, whatever the file claims.
    QByteArray ReadWhole(QFile& file, const QString& what) const {
        QByteArray bytes;
        bytes.reserve(qsizetype(std::clamp<qint64>(file.size(), 0, MaxMapFileSize)));
        std::vector<char> piece(size_t(1) << 16);
        for (;;) {
            const qint64 got = file.read(piece.data(), qint64(piece.size()));
            if (got < 0) Fail("cannot read " + what + " (" + file.errorString() + ")");
            if (got == 0) return bytes;
            bytes.append(piece.data(), qsizetype(got));
            if (bytes.size() > MaxMapFileSize)
                Fail(QString("%1 is more than %2 bytes, more than a level's map can be")
                         .arg(what).arg(MaxMapFileSize));
        }
    }

    [[noreturn]] void XmlFail() const {
        Fail(QString("not a readable map (%1, line %2)").arg(X.errorString()).arg(X.lineNumber()));
    }

    // A whole number of the map in [min, max].
    qint64 Number(QStringView text, const QString& what, qint64 min = -MaxCoordinateInt,
                  qint64 max = MaxCoordinateInt) const {
        bool ok = false;
        const qint64 v = text.trimmed().toLongLong(&ok);
        if (!ok) {
            static const QRegularExpression digits("^\\s*[-+]?\\d+\\s*$");
            if (digits.match(text).hasMatch())
                Fail(QString("%1 %2 is outside %3 to %4").arg(what, text.toString()).arg(min).arg(max));
            Fail(QString("%1 \"%2\" is not a whole number").arg(what, text.toString()));
        }
        if (v < min || v > max)
            Fail(QString("%1 %2 is outside %3 to %4").arg(what).arg(v).arg(min).arg(max));
        return v;
    }

    // A position or size of an object in pixels; 0 when absent.
    double Coordinate(const QXmlStreamAttributes& a, const char* name, const QString& owner) const {
        if (!a.hasAttribute(name)) return 0;
        bool ok = false;
        const QStringView text = a.value(name);
        const double v = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v) || std::abs(v) > MaxCoordinate)
            Fail(QString("%1 has %2 \"%3\", which is not a position in a level")
                     .arg(owner, name, text.toString()));
        return v;
    }

    // The children of <map>, and of the layer groups in it, however deeply they are nested:
    // read in one loop that counts the open groups.
    void Children() {
        int groups = 0;
        for (;;) {
            if (!X.readNextStartElement()) {
                if (X.hasError()) XmlFail();
                if (groups == 0) break;
                --groups;   // the end of a group
                continue;
            }
            const QStringView n = X.name();
            if (groups == 0 && n == QLatin1String("properties")) ReadProperties(Props);
            else if (groups == 0 && n == QLatin1String("tileset")) ReadTileset();
            else if (n == QLatin1String("layer")) ReadLayer();
            else if (n == QLatin1String("objectgroup")) ReadObjectGroup();
            else if (n == QLatin1String("group")) ++groups;
            else X.skipCurrentElement();
        }
    }

    void ReadProperties(QHash<QString, QString>& into) {
        while (X.readNextStartElement()) {
            if (X.name() != QLatin1String("property")) {
                X.skipCurrentElement();
                continue;
            }
            const QString name = X.attributes().value("name").toString();
            QString value = X.attributes().value("value").toString();
            const bool hasValue = X.attributes().hasAttribute("value");
            // Tiled writes a value with line breaks as the element's text.
            const QString text = X.readElementText(QXmlStreamReader::SkipChildElements);
            if (!hasValue) value = text;
            if (!into.contains(name)) into.insert(name, value);
        }
    }

    void ReadTileset() {
        TXmlTileset t;
        const QXmlStreamAttributes a = X.attributes();
        // Tile id 0 is no tile: a tileset's ids start at 1 or later.
        t.FirstGid = uint32_t(Number(a.value("firstgid"), "a tileset's firstgid", 1, 0xFFFFFFF));
        if (a.hasAttribute("source")) {
            // A tileset kept in a file of its own (.tsx) beside the map.
            const QString source = a.value("source").toString();
            QFile tsx(Dir.filePath(source));
            // A file of the map's own kind: not a device or a pipe that never ends.
            if (!QFileInfo(tsx.fileName()).isFile() || tsx.size() > MaxMapFileSize)
                Fail("the tileset file " + source + " is not a tileset file");
            if (!tsx.open(QIODevice::ReadOnly))
                Fail("cannot read the tileset file " + source + " (" + tsx.errorString() + ")");
            QXmlStreamReader r(ReadWhole(tsx, "the tileset file " + source));
            if (!r.readNextStartElement() || r.name() != QLatin1String("tileset"))
                Fail("the tileset file " + source + " holds no tileset");
            t.Name = r.attributes().value("name").toString();
            t.TileCount = Number(r.attributes().value("tilecount"), "the tile count of " + source, 0,
                                 0xFFFFFFF);
        } else {
            t.Name = a.value("name").toString();
            t.TileCount = Number(a.value("tilecount"), "the tile count of tileset " + a.value("name").toString(),
                                 0, 0xFFFFFFF);
        }
        X.skipCurrentElement();
        Tilesets.push_back(t);
    }

    void ReadLayer() {
        const QString name = X.attributes().value("name").toString();
        TXmlLayer* target = name == QLatin1String("background")   ? &Background
                            : name == QLatin1String("foreground") ? &Foreground
                                                                   : nullptr;
        if (!target) {
            X.skipCurrentElement();
            return;
        }
        if (target->Found) Fail("the map has two layers named " + name);
        target->Found = true;
        target->Width = Number(X.attributes().value("width"), "the width of layer " + name);
        target->Height = Number(X.attributes().value("height"), "the height of layer " + name);
        while (X.readNextStartElement()) {
            if (X.name() == QLatin1String("data")) ReadData(*target, name);
            else X.skipCurrentElement();
        }
    }

    void ReadData(TXmlLayer& layer, const QString& name) {
        const QString encoding = X.attributes().value("encoding").toString();
        const QString compression = X.attributes().value("compression").toString();
        const qint64 cells = qint64(layer.Width) * layer.Height;
        if (layer.Width < 1 || layer.Height < 1 || layer.Width > MaxMapWidth || layer.Height > MaxMapHeight)
            Fail(QString("layer %1 is %2 x %3 tiles; a level holds 1 x 1 to %4 x %5")
                     .arg(name).arg(layer.Width).arg(layer.Height).arg(MaxMapWidth).arg(MaxMapHeight));
        if (!compression.isEmpty() && compression != QLatin1String("zlib") &&
            compression != QLatin1String("gzip") && compression != QLatin1String("zstd"))
            Fail("layer " + name + " is compressed with " + compression + ", which the editor does not read");
        if (!encoding.isEmpty() && encoding != QLatin1String("csv") && encoding != QLatin1String("base64"))
            Fail("layer " + name + " has the unknown encoding " + encoding);

        QString text;
        layer.HasData = true;
        layer.Gids.clear();
        layer.Gids.reserve(size_t(cells));
        while (!X.atEnd()) {
            const QXmlStreamReader::TokenType t = X.readNext();
            if (t == QXmlStreamReader::Characters) {
                text += X.text();
            } else if (t == QXmlStreamReader::StartElement) {
                if (X.name() == QLatin1String("chunk"))
                    Fail("layer " + name + " is a layer of an infinite map, which a level cannot be");
                if (X.name() == QLatin1String("tile") && encoding.isEmpty()) {
                    const QStringView g = X.attributes().value("gid");
                    if (qint64(layer.Gids.size()) >= cells)
                        Fail(QString("layer %1 holds more tile ids than a %2 x %3 layer has")
                                 .arg(name).arg(layer.Width).arg(layer.Height));
                    layer.Gids.push_back(g.isEmpty() ? 0u : uint32_t(Number(g, "a tile of layer " + name, 0, 0xFFFFFFFF)));
                }
                X.skipCurrentElement();
            } else if (t == QXmlStreamReader::EndElement) {
                break;
            }
        }
        if (X.hasError()) XmlFail();

        if (encoding == QLatin1String("csv")) {
            for (QStringView item : QStringView(text).split(u',')) {
                const QStringView v = item.trimmed();
                if (v.isEmpty() && layer.Gids.size() >= size_t(cells)) continue;
                bool ok = false;
                const qulonglong g = v.toULongLong(&ok);
                if (!ok || g > 0xFFFFFFFFull)
                    Fail(QString("layer %1 holds \"%2\", which is not a tile id").arg(name, v.toString()));
                layer.Gids.push_back(uint32_t(g));
            }
        } else if (encoding == QLatin1String("base64")) {
            const auto decoded = QByteArray::fromBase64Encoding(
                text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) Fail("layer " + name + " is not valid base64");
            QByteArray bytes = *decoded;
            if (!compression.isEmpty()) {
                QByteArray raw;
                const bool zstd = compression == QLatin1String("zstd");
                if (!(zstd ? DecompressZstd(bytes, cells * 4, raw) : Inflate(bytes, cells * 4, true, raw)))
                    Fail("layer " + name + ": its " + compression + " data is damaged or not "
                         "the size of the layer");
                bytes = raw;
            }
            if (bytes.size() != cells * 4)
                Fail(QString("layer %1 holds %2 tile ids; a %3 x %4 layer has %5")
                         .arg(name).arg(bytes.size() / 4).arg(layer.Width).arg(layer.Height).arg(cells));
            const uchar* p = reinterpret_cast<const uchar*>(bytes.constData());
            for (qint64 i = 0; i < cells; ++i) layer.Gids.push_back(Get32(p + 4 * i));
        }
        if (qint64(layer.Gids.size()) != cells)
            Fail(QString("layer %1 holds %2 tile ids; a %3 x %4 layer has %5")
                     .arg(name).arg(layer.Gids.size()).arg(layer.Width).arg(layer.Height).arg(cells));
    }

    void ReadObjectGroup() {
        if (X.attributes().value("name") != QLatin1String(ObjectLayerName)) {
            X.skipCurrentElement();
            return;
        }
        if (HasObjectLayer) Fail(QString("the map has two object layers named ") + ObjectLayerName);
        HasObjectLayer = true;
        while (X.readNextStartElement()) {
            if (X.name() != QLatin1String("object")) {
                X.skipCurrentElement();
                continue;
            }
            TXmlObject o;
            const QXmlStreamAttributes a = X.attributes();
            o.Id = a.value("id").toInt();
            o.Name = a.value("name").toString();
            // Tiled 1.9 wrote an object's type as "class".
            o.Class = a.hasAttribute("type") ? a.value("type").toString() : a.value("class").toString();
            o.X = Coordinate(a, "x", o.What());
            o.Y = Coordinate(a, "y", o.What());
            o.W = Coordinate(a, "width", o.What());
            o.H = Coordinate(a, "height", o.What());
            o.TileObject = a.hasAttribute("gid");
            o.Template = a.hasAttribute("template");
            while (X.readNextStartElement()) {
                if (X.name() == QLatin1String("properties")) ReadProperties(o.Props);
                else X.skipCurrentElement();
            }
            Objects.push_back(o);
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Reader: the level from the map

class TLevelFromMap {
public:
    TLevelFromMap(const TTmxParser& map, TTmxLevel& out) : M(map), Out(out) {}

    [[noreturn]] void Fail(const QString& what) const { M.Fail(what); }

    void Run() {
        CheckMap();
        ReadHidden();
        ReadCells();
        ReadMapProperties();
        ReadObjects();
        ReadDoors();
        ReadSwitches();
        ReadLocks();
        ReadBlocks();
        ReadBorders();
        CheckBorders();
    }

private:
    void CheckMap() {
        if (M.Infinite) Fail("the map is infinite; a level has a fixed size");
        if (!M.Orientation.isEmpty() && M.Orientation != QLatin1String("orthogonal"))
            Fail("the map is " + M.Orientation + "; a level is an orthogonal map");
        if (M.TileWidth != CellPx || M.TileHeight != CellPx)
            Fail(QString("the map's tiles are %1 x %2 pixels; a level's are 16 x 16")
                     .arg(M.TileWidth).arg(M.TileHeight));
        if (M.Width < 1 || M.Height < 1 || M.Width > MaxMapWidth || M.Height > MaxMapHeight)
            Fail(QString("the map is %1 x %2 tiles; a level holds 1 x 1 to %3 x %4")
                     .arg(M.Width).arg(M.Height).arg(MaxMapWidth).arg(MaxMapHeight));
        for (const auto* layer : {&M.Background, &M.Foreground}) {
            const char* name = layer == &M.Background ? "background" : "foreground";
            if (!layer->Found) Fail(QString("the map has no tile layer named ") + name);
            if (layer->Width != M.Width || layer->Height != M.Height)
                Fail(QString("layer %1 is %2 x %3 tiles, but the map is %4 x %5")
                         .arg(name).arg(layer->Width).arg(layer->Height).arg(M.Width).arg(M.Height));
            if (!layer->HasData || qint64(layer->Gids.size()) != M.Width * M.Height)
                Fail(QString("layer %1 holds no tile data (its <data> element is missing)").arg(name));
        }
        if (!M.HasObjectLayer) Fail(QString("the map has no object layer named ") + ObjectLayerName);
        Out.Width = uint16_t(M.Width);
        Out.Height = uint16_t(M.Height);
    }

    void ReadHidden() {
        const auto it = M.Props.constFind(DataProperty);
        if (it == M.Props.constEnd())
            Fail(QString("the map has no \"%1\" property, so it was not written by quorbel-tool "
                         "tmx; only such maps carry the whole level")
                     .arg(DataProperty));
        const auto packed = QByteArray::fromBase64Encoding(it->trimmed().toLatin1(),
                                                           QByteArray::AbortOnBase64DecodingErrors);
        const qsizetype most = BlobHeader + LevelBlockSize + 2 + TransBlockCapacity + 4 +
                               qsizetype(ExceptionSize) * 2 * MaxMapWidth * MaxMapHeight;
        QByteArray blob;
        const QString damaged = QString("the \"%1\" property is damaged").arg(DataProperty);
        if (!packed || !Inflate(*packed, most, false, blob)) Fail(damaged);
        const uchar* p = reinterpret_cast<const uchar*>(blob.constData());
        qsizetype at = BlobHeader;
        if (blob.size() < BlobHeader + LevelBlockSize + 2 || std::memcmp(p, BlobMagic, 4) != 0)
            Fail(damaged);
        if (Get16(p + 4) != BlobVersion)
            Fail(QString("the \"%1\" property is of version %2, which this editor does not read")
                     .arg(DataProperty).arg(Get16(p + 4)));
        Out.Block = std::make_unique<TLevelBlock>();
        std::memcpy(Out.Block.get(), p + at, LevelBlockSize);
        Orig = *Out.Block;
        at += LevelBlockSize;
        const int trans = Get16(p + at);
        at += 2;
        if (trans > TransBlockCapacity || blob.size() < at + trans + 4) Fail(damaged);
        Out.TransData = blob.mid(at, trans);
        at += trans;
        const qsizetype count = qsizetype(Get32(p + at));
        at += 4;
        if (count > 2 * MaxMapWidth * MaxMapHeight || blob.size() != at + count * ExceptionSize)
            Fail(damaged);
        for (qsizetype i = 0; i < count; ++i, at += ExceptionSize) {
            const TException e{Get16(p + at), Get16(p + at + 2), p[at + 4], Get16(p + at + 5)};
            if (e.Layer > 1) Fail(damaged);
            if (e.X < M.Width && e.Y < M.Height) Hidden[{e.Layer, CellIndex(e.X, e.Y)}] = e.Value;
        }
        // The counts index fixed arrays: a damaged block must not reach the model.
        if (Orig.DoorCount > MaxDoors || Orig.SwitchCount > MaxSwitches || Orig.LockCount > MaxLocks)
            Fail(damaged);
    }

    // The tile number of a layer's id, or -1 for no tile.
    int TileOf(uint32_t gid, int x, int y, const char* layer) const {
        if (gid == 0) return -1;
        if (gid & 0xF0000000u)
            Fail(QString("cell %1, %2 of layer %3 holds a flipped or rotated tile, which a level "
                         "cannot store").arg(x).arg(y).arg(layer));
        const std::vector<TXmlTileset>& sets = Sets;
        for (int i = int(sets.size()) - 1; i >= 0; --i) {
            if (gid < sets[i].FirstGid) continue;
            const qint64 tile = qint64(gid) - sets[i].FirstGid;
            // The first two tilesets show the level's sheet (background and foreground).
            if (i >= 2)
                Fail(QString("cell %1, %2 of layer %3 holds a tile of tileset \"%4\", which is not "
                             "the level's tileset").arg(x).arg(y).arg(layer, sets[i].Name));
            if (tile >= sets[i].TileCount)
                Fail(QString("cell %1, %2 of layer %3 holds tile id %4, outside the level's tileset "
                             "(%5 tiles)").arg(x).arg(y).arg(layer).arg(gid).arg(sets[i].TileCount));
            return int(tile);
        }
        Fail(QString("cell %1, %2 of layer %3 holds tile id %4, outside the level's tileset")
                 .arg(x).arg(y).arg(layer).arg(gid));
    }

    void ReadCells() {
        Sets = M.Tilesets;
        std::sort(Sets.begin(), Sets.end(),
                  [](const TXmlTileset& a, const TXmlTileset& b) { return a.FirstGid < b.FirstGid; });
        Out.Cells.assign(size_t(MaxMapWidth) * MaxMapHeight, 0);
        for (int y = 0; y < M.Height; ++y)
            for (int x = 0; x < M.Width; ++x) {
                const size_t i = size_t(y) * M.Width + x;
                int bg = TileOf(M.Background.Gids[i], x, y, "background");
                int fg = TileOf(M.Foreground.Gids[i], x, y, "foreground");
                // Every cell has a background tile. The map shows none where the sheet has no
                // square for it (the hidden part keeps it); anywhere else the cell was erased.
                if (bg < 0) bg = HiddenValue(0, x, y);
                if (bg < 0)
                    Fail(QString("cell %1, %2 of layer background is empty (erased); every cell of "
                                 "a level has a background tile").arg(x).arg(y));
                if (fg < 0) fg = std::max(HiddenValue(1, x, y), 0);
                if (bg > 0xFFFF)
                    Fail(QString("cell %1, %2 of layer background holds tile %3; a level stores "
                                 "tiles 0 to 65535").arg(x).arg(y).arg(bg));
                if (fg > 255)
                    Fail(QString("cell %1, %2 of layer foreground holds tile %3; a level stores "
                                 "foreground tiles 0 to 255").arg(x).arg(y).arg(fg));
                Out.Cells[size_t(CellIndex(x, y))] = MakeCell(uint16_t(bg), uint16_t(fg));
            }
    }

    // The tile that the hidden part keeps for a cell, -1 for none.
    int HiddenValue(int layer, int x, int y) const {
        const auto it = Hidden.find({layer, CellIndex(x, y)});
        return it == Hidden.end() ? -1 : it->second;
    }

    // An integer property in [min, max]; false when it is absent.
    bool Prop(const QHash<QString, QString>& props, const char* name, qint64 min, qint64 max,
              qint64& out, const QString& owner) const {
        const auto it = props.constFind(name);
        if (it == props.constEnd()) return false;
        bool ok = false;
        qint64 v = it->trimmed().toLongLong(&ok);
        if (!ok) {
            // Tiled may write a whole number as a float ("3.0"); one too large for any field
            // is out of range, whatever its form.
            const double d = it->trimmed().toDouble(&ok);
            ok = ok && std::isfinite(d) && d == std::floor(d);
            if (ok && std::abs(d) >= 1e15)
                Fail(QString("%1: %2 %3 is outside %4 to %5").arg(owner, name, it->trimmed()).arg(min).arg(max));
            if (ok) v = qint64(d);
        }
        if (!ok) Fail(QString("%1: %2 \"%3\" is not a whole number").arg(owner, name, *it));
        if (v < min || v > max)
            Fail(QString("%1: %2 %3 is outside %4 to %5").arg(owner, name).arg(v).arg(min).arg(max));
        out = v;
        return true;
    }
    template <typename T>
    void PropInto(const QHash<QString, QString>& props, const char* name, T& field,
                  const QString& owner) const {
        qint64 v = 0;
        if (Prop(props, name, 0, std::numeric_limits<T>::max(), v, owner)) field = T(v);
    }

    // A coordinate of the map in level pixels or cells, as a 16-bit field.
    uint16_t Field(qint64 v, const QString& owner, const char* what) const {
        if (v < 0 || v > 0xFFFF)
            Fail(QString("%1 lies outside the level's coordinates (%2 %3)").arg(owner, what).arg(v));
        return uint16_t(v);
    }
    static qint64 CellOf(qint64 px) { return qint64(std::floor(double(px) / CellPx + 0.5)); }

    void ReadMapProperties() {
        TLevelBlock& b = *Out.Block;
        const QString owner = "the map's properties";
        PropInto(M.Props, "CapsuleCount", b.CapsuleCount, owner);
        PropInto(M.Props, "BorderLeft", b.BorderLeft, owner);
        PropInto(M.Props, "BorderTop", b.BorderTop, owner);
        PropInto(M.Props, "BorderRight", b.BorderRight, owner);
        PropInto(M.Props, "BorderBottom", b.BorderBottom, owner);
        PropInto(M.Props, "FinishX", b.FinishX, owner);
        PropInto(M.Props, "FinishY", b.FinishY, owner);
        qint64 t = -1;
        if (Prop(M.Props, "Tileset", -1, 255, t, owner)) Out.Tileset = int(t);
        for (const TXmlObject& o : M.Objects) {
            static const QStringList known = QString(KnownClasses).split(", ");
            if (o.Template)
                Fail(o.What() + " is an instance of a template; detach it in Tiled first");
            if (o.TileObject) Fail(o.What() + " is a tile object, which a level cannot store");
            if (!known.contains(o.Class))
                Fail(QString("%1 has the type \"%2\", which a level does not know (%3)")
                         .arg(o.What(), o.Class, KnownClasses));
        }
    }

    std::vector<const TXmlObject*> OfClass(const char* cls) const {
        std::vector<const TXmlObject*> v;
        for (const TXmlObject& o : M.Objects)
            if (o.Class == QLatin1String(cls)) v.push_back(&o);
        return v;
    }

    // Entries of a counted list (doors, switches, locks): the map's objects of one class, each
    // naming the entry it shows by an index property. The first object that names an entry
    // keeps it; entries come in the order of their old indexes, then the objects that name no
    // entry (or one already taken: a copy made in Tiled, which starts from that entry).
    struct TEntry {
        int Base;            // entry of the level the object started from, -1 for none
        bool Kept;           // the entry itself (not a copy of it)
        const TXmlObject* Object;
    };
    std::vector<TEntry> Entries(const char* cls, const char* indexProp, int count, int capacity,
                                const char* plural) const {
        std::vector<TEntry> kept, added;
        std::vector<bool> taken(size_t(std::max(count, 0)), false);
        for (const TXmlObject* o : OfClass(cls)) {
            qint64 i = -1;
            Prop(o->Props, indexProp, -1, 0xFFFF, i, o->What());
            if (i >= 0 && i < count && !taken[size_t(i)]) {
                taken[size_t(i)] = true;
                kept.push_back({int(i), true, o});
            } else {
                added.push_back({i >= 0 && i < count ? int(i) : -1, false, o});
            }
        }
        std::stable_sort(kept.begin(), kept.end(),
                         [](const TEntry& a, const TEntry& b) { return a.Base < b.Base; });
        kept.insert(kept.end(), added.begin(), added.end());
        if (int(kept.size()) > capacity)
            Fail(QString("the map has %1 %2, more than the %3 a level can hold")
                     .arg(kept.size()).arg(plural).arg(capacity));
        return kept;
    }

    // The first object of class `cls` whose `indexProp` names entry `index`.
    const TXmlObject* Companion(const char* cls, const char* indexProp, int index) const {
        for (const TXmlObject* o : OfClass(cls)) {
            qint64 i = -1;
            if (Prop(o->Props, indexProp, -1, 0xFFFF, i, o->What()) && i == index) return o;
        }
        return nullptr;
    }

    // Writes a rebuilt list into `array` (capacity entries): entries 0 .. n - 1 from `rebuilt`,
    // the ones that fell out of the count zeroed, the rest as they were.
    template <typename T>
    static void PutList(T* array, int oldCount, const std::vector<T>& rebuilt) {
        const int n = int(rebuilt.size());
        for (int i = 0; i < n; ++i) array[i] = rebuilt[size_t(i)];
        for (int i = n; i < oldCount; ++i) std::memset(&array[i], 0, sizeof(T));
    }

    void ReadObjects() {
        TLevelBlock& b = *Out.Block;
        const auto objects = OfClass(ClsObject);
        if (objects.size() > size_t(MaxObjects))
            Fail(QString("the map has %1 objects, more than the %2 a level can hold")
                     .arg(objects.size()).arg(MaxObjects));
        bool claimed[MaxObjects] = {};
        std::vector<std::pair<int, const TXmlObject*>> kept, added;
        for (const TXmlObject* o : objects) {
            qint64 s = -1;
            Prop(o->Props, "Slot", -1, MaxObjects - 1, s, o->What());
            const bool used = s >= 0 && Orig.Objects[s].ObjType != FreeSlot;
            if (used && !claimed[s]) {
                claimed[s] = true;
                kept.push_back({int(s), o});
            } else {
                added.push_back({used ? int(s) : -1, o});
            }
        }
        // Objects that the map no longer has leave their slots free, as the editor frees them.
        for (int s = 0; s < MaxObjects; ++s)
            if (Orig.Objects[s].ObjType != FreeSlot && !claimed[s]) b.Objects[s] = FreedObject();
        for (const auto& [s, o] : kept) ApplyObject(b.Objects[s], &Orig.Objects[s], *o);
        int next = 0;
        for (const auto& [base, o] : added) {
            while (next < MaxObjects && (claimed[next] || b.Objects[next].ObjType != FreeSlot)) ++next;
            if (next >= MaxObjects)
                Fail(QString("the map has more objects than the %1 a level can hold").arg(MaxObjects));
            TMapObject fresh{};
            if (base >= 0) fresh = Orig.Objects[base];
            b.Objects[next] = fresh;
            ApplyObject(b.Objects[next], base >= 0 ? &Orig.Objects[base] : nullptr, *o);
            claimed[next] = true;
        }
    }

    void ApplyObject(TMapObject& r, const TMapObject* base, const TXmlObject& o) const {
        const QString owner = o.What();
        qint64 type = 0;
        if (Prop(o.Props, "ObjType", 0, 65534, type, owner)) r.ObjType = uint16_t(type);
        else if (!base) Fail(owner + " has no ObjType property");
        if (!base && !o.Props.contains("Behavior") && r.ObjType < MaxSprites)
            r.Behavior = Out.Block->Sprites[r.ObjType].Props[0];
        PropInto(o.Props, "Behavior", r.Behavior, owner);
        PropInto(o.Props, "Var1", r.Var1, owner);
        PropInto(o.Props, "Var2", r.Var2, owner);
        PropInto(o.Props, "Var3", r.Var3, owner);
        PropInto(o.Props, "Var4", r.Var4, owner);
        PropInto(o.Props, "Var5", r.Var5, owner);
        const TPxRect at = o.Rect();
        if (!base || at.X != base->X || at.Y != base->Y) {
            r.X = Field(at.X, owner, "x");
            r.Y = Field(at.Y, owner, "y");
        }
    }

    // The items of one kind: those the level had, in their order, then the ones the map adds
    // (each starting as the level model starts a new one), their properties, and `place`, the
    // kind's own step for the position and what it has besides.
    template <class TRecord, size_t Capacity, size_t PropertyCount, class TPlace>
    void ReadItems(const TItemKind<TRecord, Capacity, PropertyCount>& kind, TPlace place) {
        TLevelBlock& b = *Out.Block;
        const int count = Orig.*kind.Count;
        std::vector<TRecord> records;
        for (const TEntry& e : Entries(kind.Class, kind.IndexProperty, count, int(Capacity), kind.Plural)) {
            const QString owner = e.Object->What();
            TRecord r = e.Base >= 0 ? (Orig.*kind.Table)[e.Base] : kind.Start(b);
            for (const TItemProperty<TRecord>& p : kind.Properties)
                PropInto(e.Object->Props, p.Name, r.*p.Member, owner);
            place(e, owner, r);
            records.push_back(r);
        }
        PutList(b.*kind.Table, count, records);
        b.*kind.Count = uint16_t(records.size());
    }

    void ReadDoors() {
        ReadItems(DoorKind, [this](const TEntry& e, const QString& owner, TDoor& d) {
            const TPxRect r = e.Object->Rect();
            if (e.Base < 0 || r != DoorRect(Orig.Doors[e.Base])) {
                const qint64 l = CellOf(r.X), t = CellOf(r.Y);
                const qint64 right = CellOf(r.X + r.W) - 1, bottom = CellOf(r.Y + r.H) - 1;
                if (right < l || bottom < t) Fail(owner + " is smaller than one cell");
                d.EntranceLeft = Field(l, owner, "column");
                d.EntranceTop = Field(t, owner, "row");
                d.EntranceRight = Field(right, owner, "column");
                d.EntranceBottom = Field(bottom, owner, "row");
            }
            // A destination point moved in Tiled wins over the door's DestX and DestY.
            if (e.Kept) {
                if (const TXmlObject* dest = Companion(ClsDestination, "Door", e.Base)) {
                    const TPxRect p = dest->Rect();
                    const TDoor& o = Orig.Doors[e.Base];
                    if (p.X != o.DestX || p.Y != o.DestY) {
                        d.DestX = Field(p.X, dest->What(), "x");
                        d.DestY = Field(p.Y, dest->What(), "y");
                    }
                }
            }
        });
    }

    void ReadSwitches() {
        ReadItems(SwitchKind, [this](const TEntry& e, const QString& owner, TSwitch& s) {
            const TPxRect r = e.Object->Rect();
            if (e.Base < 0 || r.X != CellPx * qint64(Orig.Switches[e.Base].X) ||
                r.Y != CellPx * qint64(Orig.Switches[e.Base].Y)) {
                s.X = Field(CellOf(r.X), owner, "column");
                s.Y = Field(CellOf(r.Y), owner, "row");
            }
            // The area of a switch that removes tiles, moved or sized in Tiled.
            if (e.Kept && s.Kind == 4) {
                if (const TXmlObject* area = Companion(ClsArea, "Switch", e.Base)) {
                    const TPxRect a = area->Rect();
                    if (a != AreaRect(Orig.Switches[e.Base])) {
                        const qint64 l = CellOf(a.X), t = CellOf(a.Y);
                        s.Var1 = Field(l, area->What(), "column");
                        s.Var2 = Field(t, area->What(), "row");
                        s.AreaWidth = Field(CellOf(a.X + a.W) - l, area->What(), "width");
                        s.AreaHeight = Field(CellOf(a.Y + a.H) - t, area->What(), "height");
                    }
                }
            }
        });
    }

    void ReadLocks() {
        ReadItems(LockKind, [this](const TEntry& e, const QString& owner, TLock& k) {
            const TPxRect r = e.Object->Rect();
            const bool corner = e.Base < 0 || (uint16_t(k.X - 1) == k.CornerX && uint16_t(k.Y - 1) == k.CornerY);
            if (e.Base < 0 || r.X != CellPx * qint64(Orig.Locks[e.Base].X) ||
                r.Y != CellPx * qint64(Orig.Locks[e.Base].Y)) {
                k.X = Field(CellOf(r.X), owner, "column");
                k.Y = Field(CellOf(r.Y), owner, "row");
                // The corner stays one cell up and left of the lock, when it was.
                if (corner) {
                    k.CornerX = uint16_t(k.X - 1);
                    k.CornerY = uint16_t(k.Y - 1);
                }
            }
        });
    }

    // Transformation blocks can be moved; their size is fixed by their data, and blocks cannot
    // be added (a block whose object was deleted stays, since the level's switches and locks
    // refer to blocks by number).
    void ReadBlocks() {
        uint8_t* data = reinterpret_cast<uint8_t*>(Out.TransData.data());
        const std::vector<int> offsets =
            BlockOffsets(data, int(Out.TransData.size()), Out.Block->TransBlockCount);
        std::vector<bool> seen(offsets.size(), false);
        for (const TXmlObject* o : OfClass(ClsBlock)) {
            qint64 i = -1;
            Prop(o->Props, "Block", -1, 0xFFFF, i, o->What());
            if (i < 0 || i >= qint64(offsets.size()) || seen[size_t(i)])
                Fail(o->What() + " is a transformation block that the level does not have; blocks "
                                 "cannot be added in Tiled");
            seen[size_t(i)] = true;
            TTransBlock h;
            std::memcpy(&h, data + offsets[size_t(i)], sizeof h);
            const TPxRect was = BlockRect(h);
            const TPxRect r = o->Rect();
            if (r == was) continue;
            if (r.W != was.W || r.H != was.H)
                Fail(QString("%1: transformation block %2 is %3 x %4 cells and cannot change its size")
                         .arg(o->What()).arg(i).arg(h.Width).arg(h.Height));
            h.X = Field(CellOf(r.X), o->What(), "column");
            h.Y = Field(CellOf(r.Y), o->What(), "row");
            std::memcpy(data + offsets[size_t(i)], &h, sizeof h);
        }
    }

    // The border rectangle, moved or sized in Tiled, wins over the map's border properties.
    void ReadBorders() {
        const auto borders = OfClass(ClsBorder);
        if (borders.empty()) return;
        const TXmlObject& o = *borders.front();
        const TPxRect r = o.Rect();
        if (r == BorderRect(Orig)) return;
        TLevelBlock& b = *Out.Block;
        b.BorderLeft = Field(CellOf(r.X), o.What(), "column");
        b.BorderTop = Field(CellOf(r.Y), o.What(), "row");
        b.BorderRight = Field(CellOf(r.X + r.W), o.What(), "column");
        b.BorderBottom = Field(CellOf(r.Y + r.H), o.What(), "row");
    }

    // Scrolling borders that the map sets lie on the level: columns 0 to its width, rows 0 to its
    // height, as the editor's own border fields allow. Borders the map leaves as they were come
    // back as they were.
    void CheckBorders() const {
        const TLevelBlock& b = *Out.Block;
        const struct {
            const char* Name;
            uint16_t Value, Was;
            int Limit;
        } borders[] = {
            {"BorderLeft", b.BorderLeft, Orig.BorderLeft, Out.Width},
            {"BorderRight", b.BorderRight, Orig.BorderRight, Out.Width},
            {"BorderTop", b.BorderTop, Orig.BorderTop, Out.Height},
            {"BorderBottom", b.BorderBottom, Orig.BorderBottom, Out.Height},
        };
        for (const auto& border : borders)
            if (border.Value != border.Was && border.Value > border.Limit)
                Fail(QString("the level's scrolling border %1 %2 lies outside the map (0 to %3)")
                         .arg(border.Name).arg(border.Value).arg(border.Limit));
    }

    const TTmxParser& M;
    TTmxLevel& Out;
    TLevelBlock Orig{};   // the level block as the hidden part holds it
    std::map<std::pair<int, int>, int> Hidden;   // (layer, cell index) -> tile
    std::vector<TXmlTileset> Sets;               // the map's tilesets by first id
};

}  // namespace

bool WriteTmx(QIODevice& device, const TMap& map, const TTmxSheet& sheet) {
    return TTmxWriter(device, map, sheet).Write();
}

TTmxLevel ReadTmx(const QString& path) {
    TTmxParser map(path);
    map.Parse();
    TTmxLevel level;
    TLevelFromMap(map, level).Run();
    return level;
}

void TakeTmxLevel(TMap& map, const TTmxLevel& level) {
    for (int x = 0; x < level.Width; ++x)
        std::copy_n(level.Cells.begin() + CellIndex(x, 0), level.Height, map.Cells + CellIndex(x, 0));
    map.Width = level.Width;
    map.Height = level.Height;
    map.Block = *level.Block;
    std::memcpy(map.TransBlockData, level.TransData.constData(), size_t(level.TransData.size()));
    map.TransBlockDataSize = int32_t(level.TransData.size());
    map.IndexTransBlocks();
    map.Loaded = true;
    map.LevelIndex = -1;
    map.ResetUndo();
    map.UpdateStats();
    map.RefreshFlags = rfAll;
    // A level replaced as a whole is a change, and the new level is as opened.
    map.NoteChange();
    map.MarkSaved();
}
