// Tiled's JSON map format (.tmj, also .json): the map read from a file as Tiled writes it (its
// tilesets, and the tile layers as lists of ids or in base64, perhaps compressed), and written as
// the writer made it. Only the map's form is checked here: every value of the kind Tiled writes
// there (a number where a number goes, a list where a list goes), numbers within what the map's
// fields can hold. What a level can hold is the business of _tmx_take.cpp.
#include "_tmx_map.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cmath>
#include <limits>

namespace TmxMap {

namespace {

// A JSON map larger than this is no level's: the largest level's map is well under 2 MiB.
constexpr qsizetype MaxJsonMapSize = 16 << 20;

// Where `offset` lies in `bytes`: its line, counted from 1.
int LineAt(const QByteArray& bytes, qsizetype offset) {
    return 1 + int(bytes.left(std::clamp<qsizetype>(offset, 0, bytes.size())).count('\n'));
}

// Whether a JSON text stops inside a string or with a list or an object still open: a file that
// was cut short. One pass over the bytes, no nesting on the stack.
bool EndsEarly(const QByteArray& bytes) {
    qint64 open = 0;
    bool inString = false, escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++open;
        } else if (c == '}' || c == ']') {
            --open;
        }
    }
    return inString || open > 0;
}

// A value as a message shows it: text in quotes (cut short when long), numbers as numbers.
QString Shown(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String: {
        QString s = v.toString();
        if (s.size() > 40) s = s.left(40) + "...";
        return "\"" + s + "\"";
    }
    case QJsonValue::Double: return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool: return v.toBool() ? "true" : "false";
    case QJsonValue::Array: return "a list";
    case QJsonValue::Object: return "an object";
    default: return "null";
    }
}

// A number exactly as the file gives it when it is a whole one: integers as integers (all 64
// bits of them), others as their nearest double.
bool WholeNumber(const QJsonValue& v, qint64& out) {
    if (!v.isDouble()) return false;
    constexpr qint64 none = std::numeric_limits<qint64>::min();
    const qint64 i = v.toInteger(none);
    if (i == none) return false;
    out = i;
    return true;
}

// A property's value as text: numbers and words as they read, anything else as what it is.
QString ValueText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isBool()) return v.toBool() ? "true" : "false";
    if (v.isDouble()) {
        qint64 i = 0;
        if (WholeNumber(v, i)) return QString::number(i);
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    return Shown(v);
}

class TJsonParser {
public:
    explicit TJsonParser(TTiledMap& map) : M(map) {}

    [[noreturn]] void Fail(const QString& what) const { M.Fail(what); }

    void Parse(const QByteArray& bytes) {
        // The whole document is parsed (and so checked) before any of it is taken. Qt's parser
        // refuses lists and objects nested deeper than it can take on its stack; a parsed value
        // takes several times the bytes of its text, so the text is held to what a level's map
        // can be.
        if (bytes.size() > MaxJsonMapSize)
            Fail(QString("the map is more than %1 bytes, more than a level's map in JSON can be").arg(MaxJsonMapSize));
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError) {
            if (EndsEarly(bytes)) {
                qsizetype last = bytes.size() - 1;
                while (last > 0 && QChar::isSpace(uchar(bytes[last]))) --last;
                Fail(QString("the file ends early (line %1)").arg(LineAt(bytes, last)));
            }
            Fail(QString("not a readable map (%1, line %2)")
                     .arg(ErrorText(error.errorString()))
                     .arg(LineAt(bytes, error.offset)));
        }
        if (!doc.isObject()) Fail("this is not a Tiled map (its JSON is not an object)");
        const QJsonObject map = doc.object();
        if (map.contains("type") && map.value("type") != QLatin1String("map"))
            Fail("this is not a Tiled map (its type is " + Shown(map.value("type")) + ")");
        M.Orientation = Text(map, "orientation", "the map's orientation");
        M.Width = Number(map, "width", "the map's width");
        M.Height = Number(map, "height", "the map's height");
        M.TileWidth = Number(map, "tilewidth", "the map's tile width");
        M.TileHeight = Number(map, "tileheight", "the map's tile height");
        M.Infinite = Flag(map, "infinite", "the map's \"infinite\"");
        Properties(map, M.Props, "the map");
        ReadTilesets(List(map, "tilesets", "the map's \"tilesets\""));
        ReadLayers(List(map, "layers", "the map's \"layers\""));
    }

private:
    TTiledMap& M;

    // A member of the kind Tiled writes there; `what` names it in a message.
    QJsonValue Member(const QJsonObject& o, const char* key, QJsonValue::Type type, const char* kind,
                      const QString& what) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.type() == type) return v;
        Fail(QString("%1 is %2, not %3").arg(what, Shown(v), kind));
    }
    QString Text(const QJsonObject& o, const char* key, const QString& what) const {
        return Member(o, key, QJsonValue::String, "text", what).toString();
    }
    bool Flag(const QJsonObject& o, const char* key, const QString& what) const {
        return Member(o, key, QJsonValue::Bool, "true or false", what).toBool();
    }
    QJsonArray List(const QJsonObject& o, const char* key, const QString& what) const {
        return Member(o, key, QJsonValue::Array, "a list", what).toArray();
    }
    // A whole number in [min, max]; one that is missing is named as missing.
    qint64 Number(const QJsonObject& o, const char* key, const QString& what,
                  qint64 min = -MaxCoordinateInt, qint64 max = MaxCoordinateInt) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) Fail(what + " is missing");
        return NumberOf(v, what, min, max);
    }
    qint64 NumberOf(const QJsonValue& v, const QString& what, qint64 min, qint64 max) const {
        qint64 i = 0;
        if (!WholeNumber(v, i)) {
            const double d = v.toDouble();
            if (v.isDouble() && d == std::floor(d))
                Fail(QString("%1 %2 is outside %3 to %4").arg(what, Shown(v)).arg(min).arg(max));
            Fail(QString("%1 is %2, not a whole number").arg(what, Shown(v)));
        }
        if (i < min || i > max) Fail(QString("%1 %2 is outside %3 to %4").arg(what).arg(i).arg(min).arg(max));
        return i;
    }
    // A position or size of an object in pixels; 0 when absent.
    double Coordinate(const QJsonObject& o, const char* key, const QString& owner) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) return 0;
        const double d = v.toDouble();
        if (!v.isDouble() || !std::isfinite(d) || std::abs(d) > MaxCoordinate)
            Fail(QString("%1 has %2 %3, which is not a position in a level").arg(owner, key, Shown(v)));
        return d;
    }

    // Custom properties: a list of {name, type, value}, or (as Tiled wrote them before 1.2) an
    // object of names and values. The first of a name counts.
    void Properties(const QJsonObject& owner, TTiledProperties& into, const QString& whose) const {
        const QJsonValue v = owner.value(QLatin1String("properties"));
        if (v.isUndefined()) return;
        if (v.isObject()) {
            const QJsonObject props = v.toObject();
            for (auto it = props.begin(); it != props.end(); ++it)
                into.push_back({it.key(), "string", ValueText(it.value())});
            return;
        }
        if (!v.isArray()) Fail(QString("the properties of %1 are %2, not a list").arg(whose, Shown(v)));
        for (const QJsonValue p : v.toArray()) {
            if (!p.isObject()) Fail(QString("a property of %1 is %2, not an object").arg(whose, Shown(p)));
            const QJsonObject o = p.toObject();
            TTiledProperty prop;
            prop.Name = Text(o, "name", "the name of a property of " + whose);
            prop.Type = o.contains("type") ? Text(o, "type", "the type of property " + prop.Name) : "string";
            prop.Value = ValueText(o.value("value"));
            into.push_back(prop);
        }
    }

    void ReadTilesets(const QJsonArray& tilesets) {
        for (const QJsonValue v : tilesets) {
            if (!v.isObject()) Fail("a tileset of the map is " + Shown(v) + ", not an object");
            const QJsonObject o = v.toObject();
            TTiledTileset t;
            // Tile id 0 is no tile: a tileset's ids start at 1 or later.
            t.FirstGid = uint32_t(Number(o, "firstgid", "a tileset's firstgid", 1, 0xFFFFFFF));
            if (o.contains("source")) {
                // A tileset kept in a file of its own (.tsj or .tsx) beside the map.
                t = ReadTilesetFile(M, Text(o, "source", "a tileset's source"), t.FirstGid);
            } else {
                t.Name = Text(o, "name", "a tileset's name");
                t.TileCount = Number(o, "tilecount", "the tile count of tileset " + t.Name, 0, 0xFFFFFFF);
            }
            M.Tilesets.push_back(t);
        }
    }

    // The layers, and those of the groups in them however deeply they nest: one loop over a
    // list of lists still to read.
    void ReadLayers(const QJsonArray& top) {
        std::vector<std::pair<QJsonArray, qsizetype>> open{{top, 0}};
        while (!open.empty()) {
            auto& [list, next] = open.back();
            if (next >= list.size()) {
                open.pop_back();
                continue;
            }
            const QJsonValue v = list.at(next++);
            if (!v.isObject()) Fail("a layer of the map is " + Shown(v) + ", not an object");
            const QJsonObject layer = v.toObject();
            const QString type = Text(layer, "type", "the type of a layer");
            if (type == QLatin1String("tilelayer")) ReadTileLayer(layer);
            else if (type == QLatin1String("objectgroup")) ReadObjectGroup(layer);
            else if (type == QLatin1String("group")) open.push_back({List(layer, "layers", "the \"layers\" of a group"), 0});
        }
    }

    void ReadTileLayer(const QJsonObject& o) {
        const QString name = Text(o, "name", "the name of a layer");
        TTiledLayer* target = name == QLatin1String("background")   ? &M.Background
                              : name == QLatin1String("foreground") ? &M.Foreground
                                                                     : nullptr;
        if (!target) return;
        TTiledLayer& layer = *target;
        if (layer.Found) Fail("the map has two layers named " + name);
        layer.Found = true;
        if (o.contains("chunks")) Fail("layer " + name + " is a layer of an infinite map, which a level cannot be");
        layer.Width = Number(o, "width", "the width of layer " + name);
        layer.Height = Number(o, "height", "the height of layer " + name);
        const QJsonValue data = o.value("data");
        if (data.isUndefined()) return;
        const QString encoding = Text(o, "encoding", "the encoding of layer " + name);
        const QString compression = Text(o, "compression", "the compression of layer " + name);
        CheckLayerFormat(M, layer, name, encoding, compression);
        const qint64 cells = layer.Width * layer.Height;
        layer.HasData = true;
        layer.Gids.reserve(size_t(cells));
        if (encoding == QLatin1String("base64")) {
            if (!data.isString()) Fail("the data of layer " + name + " is " + Shown(data) + ", not base64 text");
            DecodeLayerText(M, layer, name, encoding, compression, data.toString());
        } else {
            // As Tiled writes CSV in JSON: a list of ids.
            if (!data.isArray()) Fail("the data of layer " + name + " is " + Shown(data) + ", not a list of tile ids");
            const QJsonArray ids = data.toArray();
            if (ids.size() > cells)
                Fail(QString("layer %1 holds more tile ids than a %2 x %3 layer has")
                         .arg(name).arg(layer.Width).arg(layer.Height));
            for (const QJsonValue id : ids) {
                qint64 g = 0;
                if (!WholeNumber(id, g) || g < 0 || g > 0xFFFFFFFFll)
                    Fail(QString("layer %1 holds %2, which is not a tile id").arg(name, Shown(id)));
                layer.Gids.push_back(uint32_t(g));
            }
        }
        CheckLayerCount(M, layer, name);
    }

    void ReadObjectGroup(const QJsonObject& group) {
        if (Text(group, "name", "the name of a layer") != QLatin1String(ObjectLayerName)) return;
        if (M.HasObjectLayer) Fail(QString("the map has two object layers named ") + ObjectLayerName);
        M.HasObjectLayer = true;
        for (const QJsonValue v : List(group, "objects", "the \"objects\" of layer objects")) {
            if (!v.isObject()) Fail("an object of layer objects is " + Shown(v) + ", not an object");
            const QJsonObject a = v.toObject();
            TTiledObject o;
            qint64 id = 0;
            o.Id = WholeNumber(a.value("id"), id) && id >= 0 && id <= std::numeric_limits<int>::max() ? int(id) : 0;
            o.Name = Text(a, "name", o.What() + "'s name");
            // Tiled 1.9 wrote an object's type as "class".
            o.Class = a.contains("type") ? Text(a, "type", o.What() + "'s type")
                                         : Text(a, "class", o.What() + "'s class");
            o.X = Coordinate(a, "x", o.What());
            o.Y = Coordinate(a, "y", o.What());
            o.W = Coordinate(a, "width", o.What());
            o.H = Coordinate(a, "height", o.What());
            o.Point = a.value("point").toBool();
            o.TileObject = a.contains("gid");
            o.Template = a.contains("template");
            Properties(a, o.Props, o.What());
            M.Objects.push_back(o);
        }
    }
};

// ---------------------------------------------------------------------------------------------
// The writer's side: the map as JSON, with the members Tiled writes, in its order (by name), two
// blanks to a level and a row of tile ids to a line.

QString Quoted(const QString& s) {
    QString out = "\"";
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c.unicode() < 0x20) out += QString("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
            else out += c;
        }
    }
    return out + "\"";
}

class TJsonWriter {
public:
    explicit TJsonWriter(const TTiledMap& map) : M(map) {}

    QString Write() {
        Open('{');
        Member("compressionlevel", "-1");
        Member("height", QString::number(M.Height));
        Member("infinite", M.Infinite ? "true" : "false");
        Key("layers");
        Open('[');
        Layer(1, "background", M.Background);
        Layer(2, "foreground", M.Foreground);
        Objects();
        Close(']');
        Member("nextlayerid", "4");
        Member("nextobjectid", QString::number(M.Objects.size() + 1));
        Member("orientation", Quoted(M.Orientation));
        Properties(M.Props);
        Member("renderorder", Quoted("right-down"));
        Member("tileheight", QString::number(M.TileHeight));
        Key("tilesets");
        Open('[');
        for (const TTiledTileset& t : M.Tilesets) Tileset(t);
        Close(']');
        Member("tilewidth", QString::number(M.TileWidth));
        Member("type", Quoted("map"));
        Member("version", Quoted("1.8"));
        Member("width", QString::number(M.Width));
        Close('}');
        Out += '\n';
        return Out;
    }

private:
    // A new member or element: after a comma unless it is the first of its list or object.
    void Next() {
        if (!First.empty()) {
            if (!First.back()) Out += ',';
            First.back() = false;
        }
        Out += '\n' + QString(2 * int(First.size()), ' ');
    }
    void Key(const char* key) {
        Next();
        Out += Quoted(key) + ": ";
        Keyed = true;
    }
    void Member(const char* key, const QString& json) {
        Key(key);
        Out += json;
        Keyed = false;
    }
    void Open(char bracket) {
        if (!Keyed && !First.empty()) Next();
        Keyed = false;
        Out += bracket;
        First.push_back(true);
    }
    void Close(char bracket) {
        const bool empty = First.back();
        First.pop_back();
        if (!empty) Out += '\n' + QString(2 * int(First.size()), ' ');
        Out += bracket;
    }

    void Properties(const TTiledProperties& props) {
        if (props.empty()) return;
        // A property to a line.
        Key("properties");
        Open('[');
        for (const TTiledProperty& p : props) {
            Next();
            Out += QString("{\"name\": %1, \"type\": %2, \"value\": %3}")
                       .arg(Quoted(p.Name), Quoted(p.Type),
                            p.Type == QLatin1String("int") ? p.Value : Quoted(p.Value));
        }
        Close(']');
    }

    void Tileset(const TTiledTileset& t) {
        Open('{');
        Member("columns", "20");
        Member("firstgid", QString::number(t.FirstGid));
        Member("image", Quoted(t.Image));
        Member("imageheight", QString::number(t.ImageHeight));
        Member("imagewidth", QString::number(t.ImageWidth));
        Member("margin", "0");
        Member("name", Quoted(t.Name));
        Member("spacing", "0");
        Member("tilecount", QString::number(t.TileCount));
        Member("tileheight", QString::number(CellPx));
        Member("tilewidth", QString::number(CellPx));
        if (!t.TransparentColor.isEmpty()) Member("transparentcolor", Quoted("#" + t.TransparentColor));
        Close('}');
    }

    void Layer(int id, const char* name, const TTiledLayer& layer) {
        Open('{');
        Key("data");
        Out += '[';
        const QString indent(2 * int(First.size() + 1), ' ');
        const size_t width = size_t(std::max<qint64>(layer.Width, 1));
        for (size_t i = 0; i < layer.Gids.size(); ++i) {
            if (i % width == 0) Out += '\n' + indent;
            Out += QString::number(layer.Gids[i]);
            if (i + 1 < layer.Gids.size()) Out += (i + 1) % width == 0 ? "," : ", ";
        }
        Out += '\n' + QString(2 * int(First.size()), ' ') + ']';
        Keyed = false;
        Member("height", QString::number(layer.Height));
        Member("id", QString::number(id));
        Member("name", Quoted(name));
        Member("opacity", "1");
        Member("type", Quoted("tilelayer"));
        Member("visible", "true");
        Member("width", QString::number(layer.Width));
        Member("x", "0");
        Member("y", "0");
        Close('}');
    }

    void Objects() {
        Open('{');
        Member("draworder", Quoted("topdown"));
        Member("id", "3");
        Member("name", Quoted(ObjectLayerName));
        Key("objects");
        Open('[');
        for (const TTiledObject& o : M.Objects) {
            Open('{');
            Member("height", CoordinateText(o.H));
            Member("id", QString::number(o.Id));
            Member("name", Quoted(o.Name));
            if (o.Point) Member("point", "true");
            Properties(o.Props);
            Member("rotation", "0");
            Member("type", Quoted(o.Class));
            Member("visible", "true");
            Member("width", CoordinateText(o.W));
            Member("x", CoordinateText(o.X));
            Member("y", CoordinateText(o.Y));
            Close('}');
        }
        Close(']');
        Member("opacity", "1");
        Member("type", Quoted("objectgroup"));
        Member("visible", "true");
        Member("x", "0");
        Member("y", "0");
        Close('}');
    }

    const TTiledMap& M;
    QString Out;
    std::vector<bool> First;   // per open list or object: nothing written in it yet
    bool Keyed = false;        // a key was written and waits for its value
};

}  // namespace

void ParseJsonMap(TTiledMap& map, const QByteArray& bytes) {
    TJsonParser(map).Parse(bytes);
}

void ParseJsonTileset(const TTiledMap& map, const QString& source, const QByteArray& bytes, TTiledTileset& t) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        map.Fail("the tileset file " + source + " holds no tileset");
    const QJsonObject o = doc.object();
    const QJsonValue name = o.value("name"), count = o.value("tilecount");
    qint64 n = 0;
    if (!name.isString() || !WholeNumber(count, n) || n < 0 || n > 0xFFFFFFF)
        map.Fail("the tileset file " + source + " holds no tileset with a name and a tile count");
    t.Name = name.toString();
    t.TileCount = n;
}

bool WriteJsonMap(QIODevice& device, const TTiledMap& map) {
    const QByteArray bytes = TJsonWriter(map).Write().toUtf8();
    return device.write(bytes) == bytes.size();
}

}  // namespace TmxMap
