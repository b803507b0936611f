#pragma once
// The level's Tiled map as the tests edit it: a fixture level with something of everything, the
// map's XML changed the way Tiled changes it, tile layers stored in Tiled's other encodings, and
// Tiled itself (where it is installed) loading a map and saving it again.
#include "_demo.h"
#include "_prompts.h"
#include "engine_fixture.h"
#include "fixture_game.h"
#include "raw_archive.h"
#include "tool_run.h"
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

namespace TiledMaps {

// ---------------------------------------------------------------------------------------------
// Fixtures

// A level with something of everything: objects, a door pair, a switch with an area, another
// switch, a lock, two transformation blocks, and room behind its record to grow. Rock has 21
// tiles (16 to 20 masked), so the map's sheet has 40 squares: foreground ids start at 41.
inline TGameDescription YardGame() {
    TGameDescription g;
    g.Tilesets.push_back(TGameTileset::Plain("Rock", 21, {16, 17, 18, 19, 20}));
    g.Tilesets.push_back(TGameTileset::Plain("Ice", 40));
    TLevelData& l = g.AddLevel("Yard", 0, 12, 8).Level;
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 8; ++y) l.SetBackground(x, y, uint16_t((x + y) % 16));
    l.SetForeground(4, 5, 16);
    l.SetForeground(8, 2, 20);
    l.SetSprite(0, "START", 16, 32, 0);
    l.SetSprite(1, "BAT", 16, 8, 3);
    l.AddObject(0, 16, 80, 0);
    l.AddObject(1, 64, 32, 3);
    l.AddObject(1, 128, 48, 3);
    l.Block->Objects[1].Var1 = 9;
    l.Block->Objects[1].Unused2[3] = 0x5A;   // bytes the editor does not know travel along
    l.AddDoorPair(2, 6, 9, 6, 2);
    l.AddSwitch(5, 6, 4, 7, 1, 3, 2);
    l.AddSwitch(6, 6, 1);
    l.Block->Switches[1].Unused[4] = 0x77;
    l.AddLock(10, 3, 2, 0);
    l.AddTransBlock(1, 1, 2, 1, {3, 4});
    l.AddTransBlock(7, 4, 1, 2, {5, 6});
    l.Block->CapsuleCount = 2;
    l.Leftover = QByteArray(600, '\0');
    g.AddLevel("Tiny", 1, 1, 1);
    return g;
}

inline QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The level of archive slot `level` as the editor reads it.
struct TReadBack {
    std::unique_ptr<TEngine> Engine;
    TScriptedPrompts Prompts;
    TMap& Map() { return Engine->Map; }
};
inline std::unique_ptr<TReadBack> ReadLevel(const TTempGame& game, int level) {
    auto r = std::make_unique<TReadBack>();
    r->Engine = LoadEngine(game, r->Prompts);
    r->Engine->Map.LoadFromArchive(level);
    return r;
}

// ---------------------------------------------------------------------------------------------
// Editing the map as Tiled does: these helpers change the XML the way Tiled writes it.

// The whole <object> element of the object named `name`.
inline QString ObjectElement(const QString& xml, const QString& name) {
    const QRegularExpression re("<object id=\"\\d+\" name=\"" + QRegularExpression::escape(name) +
                                "\"(?:[^>]*/>|.*?</object>)",
                                QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(xml);
    EXPECT_TRUE(m.hasMatch()) << "no object " << qPrintable(name);
    return m.captured(0);
}

inline void ReplaceObject(QString& xml, const QString& name, const QString& element) {
    xml.replace(ObjectElement(xml, name), element);
}

inline QString WithAttr(QString element, const QString& attr, const QString& value) {
    const QRegularExpression re("(\\s" + attr + "=\")[^\"]*(\")");
    if (element.contains(re)) return element.replace(re, "\\1" + value + "\\2");
    return element.replace(QRegularExpression("^<object "), "<object " + attr + "=\"" + value + "\" ");
}

inline QString WithProperty(QString element, const QString& prop, const QString& value) {
    const QRegularExpression re("(<property name=\"" + prop + "\"[^>]*value=\")[^\"]*(\")");
    EXPECT_TRUE(element.contains(re)) << qPrintable(prop);
    return element.replace(re, "\\1" + value + "\\2");
}

inline int Attr(const QString& element, const QString& attr) {
    const QRegularExpressionMatch m =
        QRegularExpression("\\s" + attr + "=\"(-?\\d+)\"").match(element);
    EXPECT_TRUE(m.hasMatch()) << qPrintable(attr);
    return m.captured(1).toInt();
}

inline void MoveObject(QString& xml, const QString& name, int dx, int dy) {
    QString e = ObjectElement(xml, name);
    const QString moved = WithAttr(WithAttr(e, "x", QString::number(Attr(e, "x") + dx)), "y",
                                   QString::number(Attr(e, "y") + dy));
    xml.replace(e, moved);
}

// Adds `element` (a copy made in Tiled gets a new id) at the end of the object layer.
inline void AddObject(QString& xml, const QString& element, int id) {
    xml.replace("</objectgroup>", WithAttr(element, "id", QString::number(id)) + "\n </objectgroup>");
}

inline void SetMapProperty(QString& xml, const QString& name, const QString& value) {
    const QRegularExpression re("(<property name=\"" + name + "\"[^>]*value=\")[^\"]*(\")");
    // The map's properties come first: the first match is the map's.
    const QRegularExpressionMatch m = re.match(xml);
    ASSERT_TRUE(m.hasMatch()) << qPrintable(name);
    xml.replace(m.capturedStart(0), m.capturedLength(0), m.captured(1) + value + m.captured(2));
}

// The CSV of a layer: start and length of the text in `xml`, and the ids.
struct TLayerText {
    qsizetype Start = 0, Length = 0;
    std::vector<uint32_t> Gids;
};
inline TLayerText LayerCsv(const QString& xml, const QString& layer) {
    const QRegularExpression re("<layer [^>]*name=\"" + layer +
                                "\"[^>]*>\\s*<data encoding=\"csv\">([^<]*)</data>");
    const QRegularExpressionMatch m = re.match(xml);
    EXPECT_TRUE(m.hasMatch()) << qPrintable(layer);
    TLayerText t{m.capturedStart(1), m.capturedLength(1), {}};
    for (const QString& v : m.captured(1).split(',')) t.Gids.push_back(v.trimmed().toUInt());
    return t;
}

inline void SetGid(QString& xml, const QString& layer, int width, int x, int y, uint32_t gid) {
    TLayerText t = LayerCsv(xml, layer);
    t.Gids[size_t(y * width + x)] = gid;
    QStringList out;
    for (uint32_t g : t.Gids) out << QString::number(g);
    xml.replace(t.Start, t.Length, "\n" + out.join(',') + "\n");
}

inline QByteArray Compress(const QByteArray& raw, const QString& compression) {
    if (compression == "zstd") {
        QByteArray out(qsizetype(ZSTD_compressBound(size_t(raw.size()))), '\0');
        const size_t n = ZSTD_compress(out.data(), size_t(out.size()), raw.constData(), size_t(raw.size()), 3);
        EXPECT_FALSE(ZSTD_isError(n));
        out.resize(qsizetype(n));
        return out;
    }
    const bool gzip = compression == "gzip";
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray out(int(deflateBound(&s, uLong(raw.size()))) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    s.avail_in = uInt(raw.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(int(s.total_out));
    deflateEnd(&s);
    return out;
}

// Stores both tile layers as Tiled does with the map's tile layer format set to base64,
// uncompressed or compressed ("zlib", "gzip", "zstd").
inline void Reencode(QString& xml, const QString& compression) {
    for (const char* layer : {"background", "foreground"}) {
        const TLayerText t = LayerCsv(xml, layer);
        QByteArray raw;
        for (uint32_t g : t.Gids) raw::U32(raw, g);
        if (!compression.isEmpty()) raw = Compress(raw, compression);
        const qsizetype dataStart = xml.lastIndexOf("<data", t.Start);
        const qsizetype dataEnd = xml.indexOf("</data>", t.Start);
        const QString attrs = compression.isEmpty()
                                  ? QString("encoding=\"base64\"")
                                  : QString("encoding=\"base64\" compression=\"%1\"").arg(compression);
        xml.replace(dataStart, dataEnd - dataStart,
                    "<data " + attrs + ">\n   " + QString::fromLatin1(raw.toBase64()) + "\n  ");
    }
}

// Puts bytes after the end of the compressed stream of one layer that Reencode wrote.
inline void AppendToLayerData(QString& xml, const QString& layer, const QString& compression) {
    const qsizetype named = xml.indexOf("name=\"" + layer + "\"");
    const QString open = QString("compression=\"%1\">").arg(compression);
    const qsizetype at = xml.indexOf(open, named) + open.size();
    const qsizetype end = xml.indexOf("</data>", at);
    QByteArray data = QByteArray::fromBase64(xml.mid(at, end - at).trimmed().toLatin1());
    data += QByteArray("\x00\x00\x00\x00extra", 9);
    xml.replace(at, end - at, "\n   " + QString::fromLatin1(data.toBase64()) + "\n  ");
}

// Tiled itself loads the map and saves it again, as a user who opened it and pressed Save (or, when
// `out` is named for Tiled's other map format, chose File > Export As).
inline bool TiledResave(const QString& in, const QString& out) {
    const QString tiled = QStandardPaths::findExecutable("tiled");
    if (tiled.isEmpty()) return false;
    const TToolRun r = RunTool(tiled, {"--export-map", in, out});
    EXPECT_EQ(r.Exit, 0) << qPrintable(r.Err);
    return r.Exit == 0;
}


// Whether a message doubles its punctuation ("document., line", "file..", "(why.)").
inline bool DoubledPunctuation(const QString& message) {
    static const QRegularExpression doubled(R"(\.[,;:)]|[,;:][.,;:)]|(?<!\.)\.\.(?!\.))");
    return message.contains(doubled);
}

}  // namespace TiledMaps
