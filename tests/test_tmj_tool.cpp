// quorbel-tool tmx and import-tmx with Tiled's JSON map format (.tmj, also .json), run as the user
// runs them: levels out and back byte for byte, every tile layer encoding Tiled writes in JSON
// (made by Tiled itself where it is installed), edits made in the JSON, and hostile files refused
// with one line.
#include "tiled_maps.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

using namespace TiledMaps;

namespace {

// A parse error is reported as a non-fatal failure, and doc.object() still returns, which is empty
// for anything that is not a JSON object.
QJsonObject ParseJson(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << qPrintable(error.errorString());
    return doc.object();
}
// QJsonDocument::toJson writes indented JSON by default.
QByteArray JsonBytes(const QJsonObject& map) { return QJsonDocument(map).toJson(); }

// The layer named `name` (at the top of the map), changed by `edit`.
void EditLayer(QJsonObject& map, const QString& name, const std::function<void(QJsonObject&)>& edit) {
    // Only top-level layers are searched, not layers inside groups, and every layer with the name
    // is edited. toArray and toObject return copies, so the layer is stored back into the array
    // and the array back into the map.
    QJsonArray layers = map["layers"].toArray();
    bool found = false;
    for (qsizetype i = 0; i < layers.size(); ++i) {
        QJsonObject layer = layers[i].toObject();
        if (layer["name"] != name) continue;
        edit(layer);
        layers[i] = layer;
        found = true;
    }
    // A missing layer fails the test but still stores the unchanged layers back.
    EXPECT_TRUE(found) << "no layer " << qPrintable(name);
    map["layers"] = layers;
}

// The object of layer "objects" named `name`, changed by `edit`.
void EditObject(QJsonObject& map, const QString& name, const std::function<void(QJsonObject&)>& edit) {
    // Searches only the layer named "objects".
    EditLayer(map, "objects", [&](QJsonObject& layer) {
        QJsonArray objects = layer["objects"].toArray();
        bool found = false;
        for (qsizetype i = 0; i < objects.size(); ++i) {
            QJsonObject o = objects[i].toObject();
            if (o["name"] != name) continue;
            edit(o);
            objects[i] = o;
            found = true;
        }
        EXPECT_TRUE(found) << "no object " << qPrintable(name);
        layer["objects"] = objects;
    });
}

// Only properties that already have this name are changed; a new one is never added. An owner with
// no "properties" gets an empty list.
void SetProperty(QJsonObject& owner, const QString& name, const QJsonValue& value) {
    QJsonArray props = owner["properties"].toArray();
    for (qsizetype i = 0; i < props.size(); ++i) {
        QJsonObject p = props[i].toObject();
        if (p["name"] != name) continue;
        p["value"] = value;
        props[i] = p;
    }
    owner["properties"] = props;
}

// Both tile layers stored as Tiled stores them in JSON with the map's tile layer format set to
// base64, uncompressed or compressed ("zlib", "gzip", "zstd").
QJsonObject ReencodeJson(QJsonObject map, const QString& compression) {
    // The map is taken by value, so the caller's copy keeps its plain id lists. Each gid is
    // written with raw::U32, then compressed if a compression is named, then base64-encoded. The
    // "compression" key is set only for the compressed forms.
    for (const char* name : {"background", "foreground"})
        EditLayer(map, name, [&](QJsonObject& layer) {
            QByteArray raw;
            for (const QJsonValue g : layer["data"].toArray()) raw::U32(raw, uint32_t(g.toInteger()));
            if (!compression.isEmpty()) raw = Compress(raw, compression);
            layer["data"] = QString::fromLatin1(raw.toBase64());
            layer["encoding"] = "base64";
            if (!compression.isEmpty()) layer["compression"] = compression;
        });
    return map;
}

// The custom properties of a map in XML ("name=value", sorted) and its two layers' ids: what
// Tiled shows of the level.
QStringList XmlProperties(const QString& xml) {
    // The pattern expects name, then an optional type, then value. Sorting makes the order in
    // which a writer puts properties irrelevant.
    QStringList props;
    static const QRegularExpression re(R"re(<property name="([^"]*)"(?: type="[^"]*")? value="([^"]*)")re");
    for (const QRegularExpressionMatch& m : re.globalMatch(xml)) props << m.captured(1) + "=" + m.captured(2);
    props.sort();
    return props;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Levels out in JSON and back, unchanged; with Tiled, the map in JSON opens as the same map.

TEST(TmjTool, EveryDemoLevelComesBackUnchangedThroughJson) {
    // Level 3 is written under a .json name so both extensions are tried. Each export must also
    // leave the level's tile image, and the output must start with "{", which shows the JSON
    // writer was chosen for both extensions.
    TToolGame t(DemoGameDescription());
    const QByteArray before = t.Game.ReadArchive();
    // When no tiled executable is on the path, the Tiled checks are skipped.
    const bool tiled = !QStandardPaths::findExecutable("tiled").isEmpty();
    for (int level = 0; level < int(t.Game.Game.Levels.size()); ++level) {
        SCOPED_TRACE(level);
        const QString map = t.Path(QString(level == 3 ? "level%1.json" : "level%1.tmj").arg(level));
        TToolRun r = t.Run({"tmx", QString::number(level), map});
        ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
        EXPECT_TRUE(QFile::exists(t.Path(QString("level%1_tiles.png").arg(level))));
        EXPECT_TRUE(ReadBytes(map).startsWith("{"));
        r = t.Run({"import-tmx", map, QString::number(level)});
        ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
        EXPECT_EQ(t.Game.ReadArchive(), before);

        // Tiled opens the JSON map and writes it as XML: the same tiles and properties as the
        // XML map of the level, and the same level back.
        if (tiled && (level == 0 || level == 8)) {
            const QString xml = t.Path(QString("level%1.tmx").arg(level));
            const QString fromTiled = t.Path(QString("tiled%1.tmx").arg(level));
            ASSERT_EQ(t.Run({"tmx", QString::number(level), xml}).Exit, 0);
            ASSERT_TRUE(TiledResave(map, fromTiled));
            const QString ours = QString::fromUtf8(ReadBytes(xml));
            const QString theirs = QString::fromUtf8(ReadBytes(fromTiled));
            for (const char* layer : {"background", "foreground"})
                EXPECT_EQ(LayerCsv(theirs, layer).Gids, LayerCsv(ours, layer).Gids) << layer;
            EXPECT_EQ(XmlProperties(theirs), XmlProperties(ours));
            r = t.Run({"import-tmx", fromTiled, QString::number(level)});
            ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
            EXPECT_EQ(t.Game.ReadArchive(), before);
        }
    }
}

// Tiled's tile layer formats in JSON: a list of ids (CSV), base64, base64 with zlib, gzip or
// zstd. Each is made here from the editor's JSON map and, where Tiled is installed, by Tiled
// exporting an XML map of that format to JSON; each comes back as the same level byte for byte.
TEST(TmjTool, EveryLayerEncodingTiledWritesInJsonComesBack) {
    // Both an XML and a JSON map of the level are exported. The XML one is the source that
    // Reencode turns into each XML encoding for Tiled.
    TToolGame t(YardGame());
    const QByteArray before = t.Game.ReadArchive();
    ASSERT_EQ(t.Run({"tmx", "Yard", t.Path("yard.tmx")}).Exit, 0);
    ASSERT_EQ(t.Run({"tmx", "Yard", t.Path("yard.tmj")}).Exit, 0);
    const QString csv = QString::fromUtf8(ReadBytes(t.Path("yard.tmx")));
    const QJsonObject json = ParseJson(ReadBytes(t.Path("yard.tmj")));
    for (const QString format : {"csv", "base64", "zlib", "gzip", "zstd"}) {
        SCOPED_TRACE(qPrintable(format));
        // "csv" and "base64" are uncompressed; the other names are compression methods.
        const QString compression = format == "csv" || format == "base64" ? QString() : format;
        QStringList maps;
        // The tool's own yard.tmj already holds id lists, so a re-encoded copy is made only for
        // the base64 forms.
        if (format != "csv") {
            WriteBytes(t.Path("ours.tmj"), JsonBytes(ReencodeJson(json, compression)));
            maps << t.Path("ours.tmj");
        }
        QString xml = csv;
        if (format != "csv") Reencode(xml, compression);
        WriteBytes(t.Path("enc.tmx"), xml.toUtf8());
        // Tiled's output is checked and imported only when TiledResave reports success.
        if (TiledResave(t.Path("enc.tmx"), t.Path("tiled.tmj"))) {
            const QJsonObject made = ParseJson(ReadBytes(t.Path("tiled.tmj")));
            // Only the map's first layer is checked for the kept format.
            const QJsonObject layer = made["layers"].toArray()[0].toObject();
            EXPECT_EQ(layer["data"].isArray(), format == "csv") << "Tiled kept the format";
            if (format != "csv") {
                EXPECT_EQ(layer["encoding"], "base64");
            }
            if (!compression.isEmpty()) {
                EXPECT_EQ(layer["compression"], compression);
            }
            maps << t.Path("tiled.tmj");
        }
        // Every map gathered for this format must import back to the unchanged archive.
        for (const QString& map : maps) {
            const TToolRun r = t.Run({"import-tmx", map, "Yard"});
            ASSERT_EQ(r.Exit, 0) << qPrintable(map) << ": " << qPrintable(r.Err);
            EXPECT_EQ(t.Game.ReadArchive(), before) << qPrintable(map);
        }
    }
}

// What a level maker changes in the JSON (as Tiled changes it there) comes back, and nothing else.
TEST(TmjTool, EditsInTheJsonMapComeBack) {
    TToolGame t(YardGame());
    ASSERT_EQ(t.Run({"tmx", "Yard", t.Path("yard.tmj")}).Exit, 0);
    QJsonObject map = ParseJson(ReadBytes(t.Path("yard.tmj")));
    EditLayer(map, "background", [](QJsonObject& layer) {
        QJsonArray data = layer["data"].toArray();
        // The layer is 12 cells wide and stored row by row, so index 2·12+3 is cell (3, 2). A gid
        // is the tile number plus 1, so 6 stands for tile 5.
        data[2 * 12 + 3] = 1 + 5;   // cell (3, 2): tile 5
        layer["data"] = data;
    });
    EditObject(map, "1 BAT", [](QJsonObject& o) {
        o["x"] = o["x"].toDouble() + 36;
        o["y"] = 40.0;   // a whole number written as a float
        SetProperty(o, "Var1", 77);
    });
    EditObject(map, "Door 0", [](QJsonObject& o) { SetProperty(o, "DestX", 200); });
    EditObject(map, "Lk 0", [](QJsonObject& o) { SetProperty(o, "Color", "3"); });   // typed as text
    SetProperty(map, "CapsuleCount", 7);
    WriteBytes(t.Path("edited.tmj"), JsonBytes(map));

    // The same edits are applied to the level description: Objects[1] pairs with "1 BAT", Doors[0]
    // with "Door 0" and Locks[0] with "Lk 0". The archive built from that description is what the
    // import must produce.
    TLevelData want = t.Game.Game.Levels[0].Level;
    TLevelBlock& b = *want.Block;
    want.SetBackground(3, 2, 5);
    b.Objects[1].X += 36;
    b.Objects[1].Y = 40;
    b.Objects[1].Var1 = 77;
    b.Doors[0].DestX = 200;
    b.Locks[0].Color = 3;
    b.CapsuleCount = 7;
    const TToolRun r = t.Run({"import-tmx", t.Path("edited.tmj"), "Yard"});
    ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
    TGameDescription after = t.Game.Game;
    after.Levels[0].Level = want;
    EXPECT_EQ(t.Game.ReadArchive(), after.BuildArchive());
}

// ---------------------------------------------------------------------------------------------
// JSON that is no map a level can come from: one line naming the file and the first fault, exit
// status 2, the archive as it was.

TEST(TmjTool, HostileJsonMapsAreRefusedWithOneLine) {
    // For each case: write its bytes and import them. The run must exit with status 2 and print
    // one line that names bad.tmj, contains the expected text and has no doubled punctuation, and
    // the archive must be left as it was.
    TToolGame t(YardGame());
    ASSERT_EQ(t.Run({"tmx", "Yard", t.Path("yard.tmj")}).Exit, 0);
    const QByteArray text = ReadBytes(t.Path("yard.tmj"));
    const QJsonObject good = ParseJson(text);
    const QByteArray before = t.Game.ReadArchive();

    using TEdit = std::function<QByteArray()>;
    // Each TEdit is run later in the loop, after edited has returned. So edit is captured by
    // value, while good lives for the whole test. Every call starts from a fresh copy of the good
    // map.
    auto edited = [&](const std::function<void(QJsonObject&)>& edit) {
        return TEdit([&good, edit] {
            QJsonObject map = good;
            edit(map);
            return JsonBytes(map);
        });
    };
    // The layer name and value are captured by value because the TEdit outlives this call. The
    // inner reference capture is safe because EditLayer runs it at once.
    auto layerData = [&](const char* layer, const QJsonValue& data) {
        return edited([=](QJsonObject& m) { EditLayer(m, layer, [&](QJsonObject& l) { l["data"] = data; }); });
    };
    auto objectValue = [&](const char* object, const char* key, const QJsonValue& value) {
        return edited([=](QJsonObject& m) { EditObject(m, object, [&](QJsonObject& o) { o[key] = value; }); });
    };
    QJsonArray tooMany;
    // 97 ids, one more than the 12 × 8 = 96 cells of the layer.
    for (int i = 0; i < 12 * 8 + 1; ++i) tooMany.append(1);
    struct TCase {
        const char* Name;
        TEdit Bytes;
        QString Says;
    };
    const std::vector<TCase> cases = {
        {"cut short", [&] { return text.left(text.indexOf("\"objects\"") + 12); }, "the file ends early (line "},
        {"cut inside a string", [&] { return text.left(text.indexOf("\"orientation\"") + 5); },
         "the file ends early (line "},
        {"not JSON", [&] { return QByteArray(text).replace("\"infinite\": false", "\"infinite\": nope"); },
         "not a readable map (illegal value, line 4)"},
        {"neither XML nor JSON", [] { return QByteArray("width=12\nheight=8\n"); },
         "the file is not a Tiled map in XML (.tmx) or JSON (.tmj)"},
        {"empty", [] { return QByteArray(" \n"); }, "the file is empty, not a Tiled map in XML (.tmx) or JSON (.tmj)"},
        {"a list, not a map", [] { return QByteArray("[1, 2, 3]"); },
         "the file is not a Tiled map in XML (.tmx) or JSON (.tmj)"},
        {"a tileset, not a map", edited([](QJsonObject& m) { m["type"] = "tileset"; }),
         "this is not a Tiled map (its type is \"tileset\")"},
        {"a width as text", edited([](QJsonObject& m) { m["width"] = "12"; }),
         "the map's width is \"12\", not a whole number"},
        {"a fractional width", edited([](QJsonObject& m) { m["width"] = 12.5; }),
         "the map's width is 12.5, not a whole number"},
        {"no width", edited([](QJsonObject& m) { m.remove("width"); }), "the map's width is missing"},
        {"infinite as a word", edited([](QJsonObject& m) { m["infinite"] = "no"; }),
         "the map's \"infinite\" is \"no\", not true or false"},
        {"layers as an object", edited([](QJsonObject& m) { m["layers"] = QJsonObject(); }),
         "the map's \"layers\" is an object, not a list"},
        {"no layers", edited([](QJsonObject& m) { m.remove("layers"); }), "the map has no tile layer named background"},
        {"a layer that is a number", edited([](QJsonObject& m) { m["layers"] = QJsonArray{3}; }),
         "a layer of the map is 3, not an object"},
        {"a layer without data", edited([](QJsonObject& m) { EditLayer(m, "foreground", [](QJsonObject& l) { l.remove("data"); }); }),
         "layer foreground holds no tile data (its \"data\" is missing)"},
        {"layer data as text without an encoding", layerData("background", "1,2,3"),
         "the data of layer background is \"1,2,3\", not a list of tile ids"},
        {"a tile id as text", layerData("background", QJsonArray{"1"}), "layer background holds \"1\", which is not a tile id"},
        {"a negative tile id", layerData("background", QJsonArray{-1}), "layer background holds -1, which is not a tile id"},
        {"a tile id past 32 bits", layerData("background", QJsonArray{4294967296.0}),
         "layer background holds 4294967296, which is not a tile id"},
        {"a tile id beyond every number", layerData("background", [] {
             // Only the first id is out of range; the other 95 keep the count right, so the size
             // is the only fault.
             QJsonArray ids;
             for (int i = 0; i < 12 * 8; ++i) ids.append(i == 0 ? 1e23 : 1.0);
             return ids;
         }()),
         "layer background holds 1e+23, which is not a tile id"},
        {"more tile ids than cells", layerData("background", tooMany), "layer background holds more tile ids than a 12 x 8 layer has"},
        {"too few tile ids", layerData("foreground", QJsonArray{0, 0}), "layer foreground holds 2 tile ids; a 12 x 8 layer has 96"},
        {"base64 that is not", edited([](QJsonObject& m) {
             // The base64 encoding is declared, but the text cannot be decoded.
             EditLayer(m, "background", [](QJsonObject& l) {
                 l["encoding"] = "base64";
                 l["data"] = "not base64!";
             });
         }),
         "layer background is not valid base64"},
        {"a compression Tiled does not write", edited([](QJsonObject& m) {
             // base64 is declared with a compression name the editor does not accept.
             EditLayer(m, "background", [](QJsonObject& l) {
                 l["encoding"] = "base64";
                 l["compression"] = "lzma";
             });
         }),
         "layer background is compressed with lzma, which the editor does not read"},
        {"a layer of an infinite map", edited([](QJsonObject& m) {
             // The presence of "chunks" marks the layer as part of an infinite map.
             EditLayer(m, "background", [](QJsonObject& l) { l["chunks"] = QJsonArray(); });
         }),
         "layer background is a layer of an infinite map"},
        {"a huge layer", edited([](QJsonObject& m) {
             // A height far outside the accepted range of -10000000 to 10000000.
             EditLayer(m, "background", [](QJsonObject& l) { l["height"] = 1e300; });
         }),
         "the height of layer background 1e+300 is outside -10000000 to 10000000"},
        {"a width past 64 bits", [&] { return QByteArray(text).replace("\"width\": 12\n}", "\"width\": 1e30\n}"); },
         "the map's width 1e+30 is outside -10000000 to 10000000"},
        {"a number too large for JSON", [&] { return QByteArray(text).replace("\"width\": 12\n}", "\"width\": 1e999\n}"); },
         "not a readable map (illegal number, line "},
        {"a position as text", objectValue("1 BAT", "x", "left"),
         "has x \"left\", which is not a position in a level"},
        {"a position far beyond any level", objectValue("Lk 0", "y", 1e300),
         "has y 1e+300, which is not a position in a level"},
        {"objects as an object", edited([](QJsonObject& m) {
             // "objects" holds a JSON object where a list is expected.
             EditLayer(m, "objects", [](QJsonObject& l) { l["objects"] = QJsonObject(); });
         }),
         "the \"objects\" of layer objects is an object, not a list"},
        {"a property value that is an object", edited([](QJsonObject& m) {
             // The expected text shows how an object value is described in the message.
             EditObject(m, "1 BAT", [](QJsonObject& o) { SetProperty(o, "Var1", QJsonObject()); });
         }),
         "Var1 \"an object\" is not a whole number"},
        {"a property beyond every number", edited([](QJsonObject& m) {
             // Var2 must fit 0 to 255.
             EditObject(m, "1 BAT", [](QJsonObject& o) { SetProperty(o, "Var2", 1e20); });
         }),
         "Var2 1e+20 is outside 0 to 255"},
        {"properties as a number", edited([](QJsonObject& m) { m["properties"] = 5; }),
         "the properties of the map are 5, not a list"},
        {"the hidden level data missing", edited([](QJsonObject& m) {
             // Walking backwards keeps removeAt from skipping the entry that slides into the
             // removed slot.
             QJsonArray props = m["properties"].toArray();
             for (qsizetype i = props.size() - 1; i >= 0; --i)
                 if (props[i].toObject()["name"] == "quorbel-data") props.removeAt(i);
             m["properties"] = props;
         }),
         "was not written by quorbel-tool tmx"},
        {"lists nested past what the reader takes", [&] {
             QByteArray b = text;
             const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
             return b.insert(b.indexOf("\"compressionlevel\""), "\"deep\": " + deep + ",\n  ");
         },
         "not a readable map (too deeply nested document, line 2)"},
        {"groups nested past what the reader takes", [&] {
             // 2000 nested groups, each adding an object and a list around the original layers,
             // written compactly.
             QJsonObject map = good;
             QJsonArray layers = map["layers"].toArray();
             for (int i = 0; i < 2000; ++i) layers = QJsonArray{QJsonObject{{"type", "group"}, {"layers", layers}}};
             map["layers"] = layers;
             return QJsonDocument(map).toJson(QJsonDocument::Compact);
         },
         "not a readable map (too deeply nested document"},
    };
    // Each case is written over the same bad.tmj and checked against the archive saved before the
    // first case.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(t.Path("bad.tmj"), c.Bytes());
        const TToolRun r = t.Run({"import-tmx", t.Path("bad.tmj"), "Yard"});
        EXPECT_EQ(r.Exit, 2);
        // ASSERT stops this case before the text checks when the error is not exactly one line.
        ASSERT_EQ(r.ErrLines().size(), 1) << qPrintable(r.Err);
        EXPECT_TRUE(r.Err.contains(c.Says)) << qPrintable(r.Err);
        EXPECT_TRUE(r.Err.contains("bad.tmj: ")) << qPrintable(r.Err);
        EXPECT_FALSE(DoubledPunctuation(r.Err)) << qPrintable(r.Err);
        EXPECT_EQ(t.Game.ReadArchive(), before);
    }
}

// Groups of layers nest in JSON as deep as the reader takes lists, read in one loop.
TEST(TmjTool, NestedGroupsAreRead) {
    // 200 group levels, each named "g", wrap the original layers. The background, foreground and
    // objects layers now appear only inside groups, yet the import must still find them and give
    // back the same archive.
    TToolGame t(YardGame());
    ASSERT_EQ(t.Run({"tmx", "Yard", t.Path("yard.tmj")}).Exit, 0);
    const QByteArray before = t.Game.ReadArchive();
    QJsonObject map = ParseJson(ReadBytes(t.Path("yard.tmj")));
    QJsonArray layers = map["layers"].toArray();
    for (int i = 0; i < 200; ++i) layers = QJsonArray{QJsonObject{{"type", "group"}, {"name", "g"}, {"layers", layers}}};
    map["layers"] = layers;
    WriteBytes(t.Path("deep.tmj"), JsonBytes(map));
    const TToolRun r = t.Run({"import-tmx", t.Path("deep.tmj"), "Yard"});
    EXPECT_EQ(r.Exit, 0) << qPrintable(r.Err);
    EXPECT_EQ(t.Game.ReadArchive(), before);
}
