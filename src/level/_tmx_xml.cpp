// Tiled's XML map format (.tmx): the map read from a file as Tiled writes it (its tilesets, and
// the tile layers in every encoding Tiled writes), and written as the writer made it. Only the
// map's form is checked here; what a level can hold is the business of _tmx_take.cpp.
#include "_tmx_map.h"
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace TmxMap {

namespace {

// Why an XML reader stopped: a file that ends early says so.
QString XmlError(const QXmlStreamReader& r) {
    // Any other reader error gives Qt's message and the line where reading stopped.
    if (r.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        return QString("the file ends early (line %1)").arg(r.lineNumber());
    return QString("not a readable map (%1, line %2)").arg(ErrorText(r.errorString())).arg(r.lineNumber());
}

// A whole number of the map in [min, max]; `fail` reports what is wrong.
template <class TFail>
qint64 Number(QStringView text, const QString& what, TFail fail, qint64 min = -MaxCoordinateInt,
              qint64 max = MaxCoordinateInt) {
    // The text is trimmed, so " 12 " reads as 12. Each caller's fail ends in M.Fail or map.Fail,
    // so none of the later lines run after it.
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok) {
        // toLongLong also fails on digits too large for qint64. This pattern tells that case
        // apart, so "99999999999999999999" is reported as out of range rather than as not a
        // number.
        static const QRegularExpression digits("^\\s*[-+]?\\d+\\s*$");
        if (digits.match(text).hasMatch())
            fail(QString("%1 %2 is outside %3 to %4").arg(what, text.toString()).arg(min).arg(max));
        fail(QString("%1 \"%2\" is not a whole number").arg(what, text.toString()));
    }
    if (v < min || v > max) fail(QString("%1 %2 is outside %3 to %4").arg(what).arg(v).arg(min).arg(max));
    return v;
}

// The parser fills the TTiledMap it is given as it reads. X takes the bytes once, in Parse.
class TXmlParser {
public:
    explicit TXmlParser(TTiledMap& map) : M(map) {}

    [[noreturn]] void Fail(const QString& what) const { M.Fail(what); }

    void Parse(const QByteArray& bytes) {
        // The whole document must be well-formed before any of it is taken: a cut or damaged
        // file is reported as such, not by whatever value it happens to lack.
        {
            // A separate reader checks the whole document, so X starts from the first byte once
            // the check passes.
            QXmlStreamReader check(bytes);
            while (!check.atEnd()) check.readNext();
            if (check.hasError()) Fail(XmlError(check));
        }
        X.addData(bytes);
        if (!X.readNextStartElement()) XmlFail();
        if (X.name() != QLatin1String("map")) Fail("this is not a Tiled map (no <map> element)");
        const QXmlStreamAttributes a = X.attributes();
        M.Orientation = a.value("orientation").toString();
        // A missing attribute reads as empty text, which fails as not a whole number. So width,
        // height and both tile sizes are required.
        M.Width = Number(a.value("width"), "the map's width");
        M.Height = Number(a.value("height"), "the map's height");
        M.TileWidth = Number(a.value("tilewidth"), "the map's tile width");
        M.TileHeight = Number(a.value("tileheight"), "the map's tile height");
        // Only the exact text "1" marks an infinite map.
        M.Infinite = a.value("infinite") == QLatin1String("1");
        Children();
        if (X.hasError()) XmlFail();
    }

private:
    TTiledMap& M;
    QXmlStreamReader X;

    [[noreturn]] void XmlFail() const { Fail(XmlError(X)); }

    qint64 Number(QStringView text, const QString& what, qint64 min = -MaxCoordinateInt,
                  qint64 max = MaxCoordinateInt) const {
        return TmxMap::Number(text, what, [this](const QString& w) { Fail(w); }, min, max);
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
        // A false from readNextStartElement means an end element was reached. With no group open,
        // that end is </map>. Properties and tilesets are taken only at the top level, while
        // layers and object groups are taken at any depth. A group's own <properties> is skipped.
        int groups = 0;
        for (;;) {
            if (!X.readNextStartElement()) {
                if (X.hasError()) XmlFail();
                if (groups == 0) break;
                --groups;   // the end of a group
                continue;
            }
            const QStringView n = X.name();
            if (groups == 0 && n == QLatin1String("properties")) ReadProperties(M.Props);
            else if (groups == 0 && n == QLatin1String("tileset")) ReadTileset();
            else if (n == QLatin1String("layer")) ReadLayer();
            else if (n == QLatin1String("objectgroup")) ReadObjectGroup();
            else if (n == QLatin1String("group")) ++groups;
            else X.skipCurrentElement();
        }
    }

    void ReadProperties(TTiledProperties& into) {
        // The loop stops at </properties>, leaving the reader after the element.
        while (X.readNextStartElement()) {
            if (X.name() != QLatin1String("property")) {
                X.skipCurrentElement();
                continue;
            }
            TTiledProperty p;
            p.Name = X.attributes().value("name").toString();
            // A property with no type is a string, matching the writer, which leaves the type out
            // for strings.
            p.Type = X.attributes().hasAttribute("type") ? X.attributes().value("type").toString() : QString("string");
            p.Value = X.attributes().value("value").toString();
            const bool hasValue = X.attributes().hasAttribute("value");
            // Tiled writes a value with line breaks as the element's text.
            const QString text = X.readElementText(QXmlStreamReader::SkipChildElements);
            if (!hasValue) p.Value = text;
            into.push_back(p);
        }
    }

    void ReadTileset() {
        TTiledTileset t;
        const QXmlStreamAttributes a = X.attributes();
        // Tile id 0 is no tile: a tileset's ids start at 1 or later.
        t.FirstGid = uint32_t(Number(a.value("firstgid"), "a tileset's firstgid", 1, 0xFFFFFFF));
        if (a.hasAttribute("source")) {
            // A tileset kept in a file of its own (.tsx or .tsj) beside the map.
            t = ReadTilesetFile(M, a.value("source").toString(), t.FirstGid);
        } else {
            t.Name = a.value("name").toString();
            t.TileCount = Number(a.value("tilecount"), "the tile count of tileset " + a.value("name").toString(),
                                 0, 0xFFFFFFF);
        }
        // Children such as <image> are skipped, so an embedded tileset keeps only its name, tile
        // count and firstgid.
        X.skipCurrentElement();
        M.Tilesets.push_back(t);
    }

    void ReadLayer() {
        const QString name = X.attributes().value("name").toString();
        // Only layers named exactly "background" or "foreground" are taken. Others, whatever their
        // case, are skipped.
        TTiledLayer* target = name == QLatin1String("background")   ? &M.Background
                            : name == QLatin1String("foreground") ? &M.Foreground
                                                                   : nullptr;
        if (!target) {
            X.skipCurrentElement();
            return;
        }
        // A second layer of either name fails, even when it sits in a different group.
        if (target->Found) Fail("the map has two layers named " + name);
        target->Found = true;
        target->Width = Number(X.attributes().value("width"), "the width of layer " + name);
        target->Height = Number(X.attributes().value("height"), "the height of layer " + name);
        while (X.readNextStartElement()) {
            // Each <data> clears the ids, so a later <data> replaces an earlier one.
            if (X.name() == QLatin1String("data")) ReadData(*target, name);
            else X.skipCurrentElement();
        }
    }

    void ReadData(TTiledLayer& layer, const QString& name) {
        const QString encoding = X.attributes().value("encoding").toString();
        const QString compression = X.attributes().value("compression").toString();
        // The count is computed in qint64 so that width times height cannot overflow an int.
        const qint64 cells = qint64(layer.Width) * layer.Height;
        // The encoding and compression are checked before any of the data is read.
        CheckLayerFormat(M, layer, name, encoding, compression);

        QString text;
        layer.HasData = true;
        layer.Gids.clear();
        layer.Gids.reserve(size_t(cells));
        // Text may arrive as several Characters tokens, so it is gathered in full. Skipping each
        // child element consumes its end tag, so the first EndElement seen is </data>.
        while (!X.atEnd()) {
            const QXmlStreamReader::TokenType t = X.readNext();
            if (t == QXmlStreamReader::Characters) {
                text += X.text();
            } else if (t == QXmlStreamReader::StartElement) {
                if (X.name() == QLatin1String("chunk"))
                    Fail("layer " + name + " is a layer of an infinite map, which a level cannot be");
                if (X.name() == QLatin1String("tile") && encoding.isEmpty()) {
                    const QStringView g = X.attributes().value("gid");
                    // The bound is checked before adding, so no more than width x height ids are
                    // ever held.
                    if (qint64(layer.Gids.size()) >= cells)
                        Fail(QString("layer %1 holds more tile ids than a %2 x %3 layer has")
                                 .arg(name).arg(layer.Width).arg(layer.Height));
                    // A <tile> without a gid is 0, which means no tile.
                    layer.Gids.push_back(g.isEmpty() ? 0u : uint32_t(Number(g, "a tile of layer " + name, 0, 0xFFFFFFFF)));
                }
                X.skipCurrentElement();
            } else if (t == QXmlStreamReader::EndElement) {
                break;
            }
        }
        if (X.hasError()) XmlFail();

        // Text data such as CSV or Base64 is decoded here. The plain <tile> form has only
        // whitespace text. The count is checked last, whichever form was read.
        DecodeLayerText(M, layer, name, encoding, compression, text);
        CheckLayerCount(M, layer, name);
    }

    void ReadObjectGroup() {
        // Any other object group is skipped with all its objects.
        if (X.attributes().value("name") != QLatin1String(ObjectLayerName)) {
            X.skipCurrentElement();
            return;
        }
        if (M.HasObjectLayer) Fail(QString("the map has two object layers named ") + ObjectLayerName);
        M.HasObjectLayer = true;
        while (X.readNextStartElement()) {
            if (X.name() != QLatin1String("object")) {
                X.skipCurrentElement();
                continue;
            }
            TTiledObject o;
            const QXmlStreamAttributes a = X.attributes();
            // A missing or unreadable id gives 0.
            o.Id = a.value("id").toInt();
            o.Name = a.value("name").toString();
            // Tiled 1.9 wrote an object's type as "class".
            o.Class = a.hasAttribute("type") ? a.value("type").toString() : a.value("class").toString();
            // What() names the object in any error about its coordinates.
            o.X = Coordinate(a, "x", o.What());
            o.Y = Coordinate(a, "y", o.What());
            o.W = Coordinate(a, "width", o.What());
            o.H = Coordinate(a, "height", o.What());
            // Tile objects and templates are only flagged here. The rest of the map's reading
            // decides what to do with them.
            o.TileObject = a.hasAttribute("gid");
            o.Template = a.hasAttribute("template");
            while (X.readNextStartElement()) {
                if (X.name() == QLatin1String("properties")) ReadProperties(o.Props);
                else {
                    // Any <point> child marks the object as a point. Other shapes are skipped
                    // without a mark.
                    o.Point = o.Point || X.name() == QLatin1String("point");
                    X.skipCurrentElement();
                }
            }
            M.Objects.push_back(o);
        }
    }
};


// The writer's side: the map as XML, laid out as Tiled lays it out.
class TXmlWriter {
public:
    TXmlWriter(QIODevice& device, const TTiledMap& map) : X(&device), M(map) {}

    // The layer ids are fixed: background 1, foreground 2 and objects 3, hence "nextlayerid" 4.
    // "nextobjectid" is the count plus 1, since the ids run from 1.
    bool Write() {
        X.setAutoFormatting(true);
        X.setAutoFormattingIndent(1);
        X.writeStartDocument();
        X.writeStartElement("map");
        X.writeAttribute("version", "1.8");
        X.writeAttribute("orientation", M.Orientation);
        X.writeAttribute("renderorder", "right-down");
        X.writeAttribute("width", QString::number(M.Width));
        X.writeAttribute("height", QString::number(M.Height));
        X.writeAttribute("tilewidth", QString::number(M.TileWidth));
        X.writeAttribute("tileheight", QString::number(M.TileHeight));
        X.writeAttribute("infinite", M.Infinite ? "1" : "0");
        X.writeAttribute("nextlayerid", "4");
        X.writeAttribute("nextobjectid", QString::number(M.Objects.size() + 1));
        Properties(M.Props);
        for (const TTiledTileset& t : M.Tilesets) Tileset(t);
        Layer(1, "background", M.Background);
        Layer(2, "foreground", M.Foreground);
        X.writeStartElement("objectgroup");
        X.writeAttribute("id", "3");
        X.writeAttribute("name", ObjectLayerName);
        for (const TTiledObject& o : M.Objects) Object(o);
        X.writeEndElement();
        X.writeEndElement();
        X.writeEndDocument();
        // A write error on the device shows up here as false.
        return !X.hasError();
    }

private:
    // A string property is written without its type, as Tiled writes it.
    void Properties(const TTiledProperties& props) {
        if (props.empty()) return;
        X.writeStartElement("properties");
        for (const TTiledProperty& p : props) {
            X.writeStartElement("property");
            X.writeAttribute("name", p.Name);
            // Leaving "type" out for strings matches the reader, which takes a missing type as
            // string, so a property reads back with the type it had.
            if (p.Type != QLatin1String("string")) X.writeAttribute("type", p.Type);
            X.writeAttribute("value", p.Value);
            X.writeEndElement();
        }
        X.writeEndElement();
    }

    void Tileset(const TTiledTileset& t) {
        X.writeStartElement("tileset");
        X.writeAttribute("firstgid", QString::number(t.FirstGid));
        X.writeAttribute("name", t.Name);
        X.writeAttribute("tilewidth", QString::number(CellPx));
        X.writeAttribute("tileheight", QString::number(CellPx));
        X.writeAttribute("tilecount", QString::number(t.TileCount));
        // The tile size and the 20 columns match how ExportTiledMap counts the tiles of its sheet.
        X.writeAttribute("columns", "20");
        X.writeStartElement("image");
        X.writeAttribute("source", t.Image);
        // With no trans attribute, the key colour stays opaque, as for the background tileset.
        if (!t.TransparentColor.isEmpty()) X.writeAttribute("trans", t.TransparentColor);
        X.writeAttribute("width", QString::number(t.ImageWidth));
        X.writeAttribute("height", QString::number(t.ImageHeight));
        X.writeEndElement();
        X.writeEndElement();
    }

    // The ids as CSV, a row to a line.
    void Layer(int id, const char* name, const TTiledLayer& layer) {
        X.writeStartElement("layer");
        X.writeAttribute("id", QString::number(id));
        X.writeAttribute("name", name);
        X.writeAttribute("width", QString::number(layer.Width));
        X.writeAttribute("height", QString::number(layer.Height));
        X.writeStartElement("data");
        X.writeAttribute("encoding", "csv");
        QString csv;
        csv.reserve(qsizetype(layer.Gids.size()) * 5 + layer.Height + 1);
        csv += '\n';
        // Using at least 1 keeps a zero-width layer from dividing by zero. Width 3 with gids 1 to
        // 6 gives "\n1,2,3,\n4,5,6\n": every id but the last is followed by a comma, and a line
        // break ends each row.
        const size_t width = size_t(std::max<qint64>(layer.Width, 1));
        for (size_t i = 0; i < layer.Gids.size(); ++i) {
            csv += QString::number(layer.Gids[i]);
            if (i + 1 < layer.Gids.size()) csv += ',';
            if ((i + 1) % width == 0) csv += '\n';
        }
        X.writeCharacters(csv);
        X.writeEndElement();
        X.writeEndElement();
    }

    // A point has its place only; every other object its rectangle.
    void Object(const TTiledObject& o) {
        X.writeStartElement("object");
        X.writeAttribute("id", QString::number(o.Id));
        X.writeAttribute("name", o.Name);
        X.writeAttribute("type", o.Class);
        X.writeAttribute("x", CoordinateText(o.X));
        X.writeAttribute("y", CoordinateText(o.Y));
        // A point has no size attributes, and its shape is marked by an empty <point> after the
        // properties.
        if (!o.Point) {
            X.writeAttribute("width", CoordinateText(o.W));
            X.writeAttribute("height", CoordinateText(o.H));
        }
        Properties(o.Props);
        if (o.Point) X.writeEmptyElement("point");
        X.writeEndElement();
    }

    QXmlStreamWriter X;
    const TTiledMap& M;
};

}  // namespace

void ParseXmlMap(TTiledMap& map, const QByteArray& bytes) {
    // Errors are raised through the map's Fail, and the map is filled as far as reading got before
    // the error.
    TXmlParser(map).Parse(bytes);
}

// Only the root element's name and tile count are read into t. A missing tilecount fails as not a
// whole number. The firstgid and every other field are left as the caller set them.
void ParseXmlTileset(const TTiledMap& map, const QString& source, const QByteArray& bytes, TTiledTileset& t) {
    auto fail = [&](const QString& what) { map.Fail(what); };
    QXmlStreamReader r(bytes);
    if (!r.readNextStartElement() || r.name() != QLatin1String("tileset"))
        fail("the tileset file " + source + " holds no tileset");
    t.Name = r.attributes().value("name").toString();
    t.TileCount = Number(r.attributes().value("tilecount"), "the tile count of " + source, fail, 0, 0xFFFFFFF);
}

bool WriteXmlMap(QIODevice& device, const TTiledMap& map) {
    // The result is false when the XML writer met a device error.
    return TXmlWriter(device, map).Write();
}

}  // namespace TmxMap
