// The Tiled map file as Tiled wrote it: the XML, its tilesets, and the tile layers in every
// encoding Tiled writes. Only the map's form is checked here; what a level can hold is the
// business of _tmx_take.cpp.
#include "_tmx_map.h"
#include "_zstd.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>

namespace TmxMap {

namespace {

// Reads one Tiled map file into the public TTmxMap M. Parse checks that the whole file is
// well-formed XML, then the single reader X walks the children of <map> and hands each element to
// its reader. Each reader fills M or a part of it. Every failure goes through Fail, which never
// returns, so code after a Fail call only runs on input that passed the check.
class TTmxParser {
public:
    // Dir is the map's folder, which ReadTileset uses to find a tileset's source path. M.Path is
    // also the file that Parse opens.
    explicit TTmxParser(const QString& path) : Dir(QFileInfo(path).absoluteDir()) { M.Path = path; }

    [[noreturn]] void Fail(const QString& what) const { M.Fail(what); }

    // The file is read in two passes over the same bytes. The first pass uses its own reader and
    // only looks for XML errors. The second pass, on X, takes the values. The root's sizes only
    // need to be whole numbers within plus or minus MaxCoordinateInt here.
    void Parse() {
        QFile file(M.Path);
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
        // readNextStartElement moves past the prolog and any comments; false here means there is
        // no root element at all.
        if (!X.readNextStartElement()) XmlFail();
        if (X.name() != QLatin1String("map")) Fail("this is not a Tiled map (no <map> element)");
        const QXmlStreamAttributes a = X.attributes();
        M.Orientation = a.value("orientation").toString();
        M.Width = Number(a.value("width"), "the map's width");
        M.Height = Number(a.value("height"), "the map's height");
        M.TileWidth = Number(a.value("tilewidth"), "the map's tile width");
        M.TileHeight = Number(a.value("tileheight"), "the map's tile height");
        // Any value other than exactly "1", including a missing attribute, counts as a finite map.
        M.Infinite = a.value("infinite") == QLatin1String("1");
        Children();
        // Children stops at </map>. Any error X met while reading is reported here, with X's line
        // number.
        if (X.hasError()) XmlFail();
    }

    TTmxMap M;

private:
    QDir Dir;
    QXmlStreamReader X;

    // The whole file, read in pieces: at most MaxMapFileSize bytes, whatever the file claims.
    QByteArray ReadWhole(QFile& file, const QString& what) const {
        QByteArray bytes;
        // The reservation is clamped, so a size of -1 (unknown) reserves nothing and a huge
        // claimed size reserves at most MaxMapFileSize. The loop reads until read returns 0, so
        // the real byte count decides and the claimed size does not.
        bytes.reserve(qsizetype(std::clamp<qint64>(file.size(), 0, MaxMapFileSize)));
        std::vector<char> piece(size_t(1) << 16);
        for (;;) {
            const qint64 got = file.read(piece.data(), qint64(piece.size()));
            if (got < 0) Fail("cannot read " + what + " (" + file.errorString() + ")");
            if (got == 0) return bytes;
            bytes.append(piece.data(), qsizetype(got));
            // The limit is checked after each append, so at most one 64 KiB piece beyond
            // MaxMapFileSize is ever held before the read fails.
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
        // toLongLong fails both on text that is not an integer and on an integer too large for
        // qint64. The pattern tells these apart: "99999999999999999999" matches the digits
        // pattern, so it is reported as out of range, while "12px" or an absent attribute (empty
        // text) is reported as not a whole number.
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
        // groups counts the <group> elements currently open. readNextStartElement returns false at
        // an end element: at depth 0 that end is </map>, and deeper it closes a group. For
        // example, <map><group><layer/></group></map> gives groups = 1, then the layer is read,
        // then </group> brings groups back to 0, then </map> ends the loop. Properties and
        // tilesets count only at the top level, while layers and object groups count at any depth.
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

    void ReadProperties(QHash<QString, QString>& into) {
        // The loop ends at </properties>. Elements other than <property> are skipped whole. When a
        // name repeats, its first value is kept.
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
            // QDir::filePath resolves a relative source against the map's folder and leaves an
            // absolute path as it is.
            QFile tsx(Dir.filePath(source));
            // A file of the map's own kind: not a device or a pipe that never ends.
            if (!QFileInfo(tsx.fileName()).isFile() || tsx.size() > MaxMapFileSize)
                Fail("the tileset file " + source + " is not a tileset file");
            if (!tsx.open(QIODevice::ReadOnly))
                Fail("cannot read the tileset file " + source + " (" + tsx.errorString() + ")");
            // Only the root element of the .tsx is read, and only its name and tilecount are
            // taken. ReadWhole still caps the bytes in case the file grows after its size was
            // checked.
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
        // In both branches, the rest of the map's <tileset> element (images, per-tile data) is
        // skipped in X.
        X.skipCurrentElement();
        M.Tilesets.push_back(t);
    }

    void ReadLayer() {
        const QString name = X.attributes().value("name").toString();
        // Only layers named background or foreground are kept, and any other tile layer is skipped
        // whole. A second layer with either of these names fails.
        TXmlLayer* target = name == QLatin1String("background")   ? &M.Background
                            : name == QLatin1String("foreground") ? &M.Foreground
                                                                   : nullptr;
        if (!target) {
            X.skipCurrentElement();
            return;
        }
        if (target->Found) Fail("the map has two layers named " + name);
        target->Found = true;
        // The width and height are read before the <data> element, because ReadData sizes and
        // checks the ids against them. If a layer has several <data> elements, each one clears
        // Gids, so the last one wins.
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
        // The cell count is computed in 64 bits and checked against the level's limits before
        // reserve, so the reservation stays bounded.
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
        // The loop reads the tokens inside <data> until the first end element, which is </data>
        // because every child is skipped whole. Text that arrives in several character tokens is
        // joined. A <tile> child counts only when no encoding is given, and one without a gid
        // stands for 0.
        while (!X.atEnd()) {
            const QXmlStreamReader::TokenType t = X.readNext();
            if (t == QXmlStreamReader::Characters) {
                text += X.text();
            } else if (t == QXmlStreamReader::StartElement) {
                if (X.name() == QLatin1String("chunk"))
                    Fail("layer " + name + " is a layer of an infinite map, which a level cannot be");
                if (X.name() == QLatin1String("tile") && encoding.isEmpty()) {
                    const QStringView g = X.attributes().value("gid");
                    // The count is checked before the push. For example, a fifth <tile> in a 2 x 2
                    // layer fails at once instead of growing Gids.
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
                // An empty item is skipped only once every cell is filled. So "1,2,3,4," on a 2 x
                // 2 layer passes despite its trailing comma, but an empty item earlier in the list
                // fails as not a tile id.
                if (v.isEmpty() && layer.Gids.size() >= size_t(cells)) continue;
                bool ok = false;
                // toULongLong rejects signs like "-1", and ids above 0xFFFFFFFF fail. If there are
                // too many or too few items, the count check at the end reports it.
                const qulonglong g = v.toULongLong(&ok);
                if (!ok || g > 0xFFFFFFFFull)
                    Fail(QString("layer %1 holds \"%2\", which is not a tile id").arg(name, v.toString()));
                layer.Gids.push_back(uint32_t(g));
            }
        } else if (encoding == QLatin1String("base64")) {
            // AbortOnBase64DecodingErrors makes bad input give a failed result, which is tested
            // below, instead of a partly decoded one.
            const auto decoded = QByteArray::fromBase64Encoding(
                text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) Fail("layer " + name + " is not valid base64");
            QByteArray bytes = *decoded;
            if (!compression.isEmpty()) {
                QByteArray raw;
                const bool zstd = compression == QLatin1String("zstd");
                // cells * 4 (four bytes per id) is handed to the decompressor with the data. A
                // false return is reported as damaged data or data of the wrong size.
                if (!(zstd ? DecompressZstd(bytes, cells * 4, raw) : Inflate(bytes, cells * 4, true, raw)))
                    Fail("layer " + name + ": its " + compression + " data is damaged or not "
                         "the size of the layer");
                bytes = raw;
            }
            // This size check also covers uncompressed base64. For example, a 3 x 2 layer needs
            // exactly 24 bytes.
            if (bytes.size() != cells * 4)
                Fail(QString("layer %1 holds %2 tile ids; a %3 x %4 layer has %5")
                         .arg(name).arg(bytes.size() / 4).arg(layer.Width).arg(layer.Height).arg(cells));
            const uchar* p = reinterpret_cast<const uchar*>(bytes.constData());
            for (qint64 i = 0; i < cells; ++i) layer.Gids.push_back(Get32(p + 4 * i));
        }
        // This final count check applies to every form, including plain <tile> children that stop
        // short and CSV lists of the wrong length.
        if (qint64(layer.Gids.size()) != cells)
            Fail(QString("layer %1 holds %2 tile ids; a %3 x %4 layer has %5")
                     .arg(name).arg(layer.Gids.size()).arg(layer.Width).arg(layer.Height).arg(cells));
    }

    void ReadObjectGroup() {
        // Only the object group named ObjectLayerName is read; any other is skipped whole, and a
        // second group with that name fails.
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
            TXmlObject o;
            const QXmlStreamAttributes a = X.attributes();
            // toInt gives 0 when the id is absent or not a number.
            o.Id = a.value("id").toInt();
            o.Name = a.value("name").toString();
            // Tiled 1.9 wrote an object's type as "class".
            o.Class = a.hasAttribute("type") ? a.value("type").toString() : a.value("class").toString();
            o.X = Coordinate(a, "x", o.What());
            o.Y = Coordinate(a, "y", o.What());
            o.W = Coordinate(a, "width", o.What());
            o.H = Coordinate(a, "height", o.What());
            // Only whether the gid and template attributes are present is kept; their values are
            // not read.
            o.TileObject = a.hasAttribute("gid");
            o.Template = a.hasAttribute("template");
            // This loop reads the object's children up to </object>, and only <properties> is
            // taken from them.
            while (X.readNextStartElement()) {
                if (X.name() == QLatin1String("properties")) ReadProperties(o.Props);
                else X.skipCurrentElement();
            }
            M.Objects.push_back(o);
        }
    }
};

}  // namespace

// The parser lives only for this call, so its map is moved out rather than copied.
TTmxMap ParseTmx(const QString& path) {
    TTmxParser parser(path);
    parser.Parse();
    return std::move(parser.M);
}

}  // namespace TmxMap
