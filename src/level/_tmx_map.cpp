// The pieces of the level's Tiled map that the writer, the two file formats and the reader share:
// the hidden part's compression, the map file and its tile layers' data.
#include "_tmx_map.h"
#include "_zstd.h"
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <cmath>
#include <zlib.h>

namespace TmxMap {

// Compresses at zlib's highest level into a buffer of compressBound bytes, the most compress2 can
// need, then shrinks it to the bytes written; the result is a zlib stream that Inflate reads back.
// A failure throws EInOutError.
QByteArray Deflate(const QByteArray& in) {
    uLongf size = compressBound(uLong(in.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(in.constData()), uLong(in.size()), 9) != Z_OK)
        throw EInOutError("Cannot compress the level data for the map");
    out.resize(qsizetype(size));
    return out;
}

bool Inflate(const QByteArray& in, qsizetype expect, bool exact, QByteArray& out) {
    // The one spare byte lets a stream that is longer than `expect` write past it, so that the
    // size check below rejects it.
    out = QByteArray(expect + 1, Qt::Uninitialized);
    z_stream s{};
    // Window bits of 15 plus 32 make zlib take either a zlib or a gzip header, whichever the data
    // starts with.
    if (inflateInit2(&s, 15 + 32) != Z_OK) return false;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    s.avail_in = uInt(in.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    // A single call with Z_FINISH does all the work: any result other than Z_STREAM_END means
    // damaged or cut-off data, or output larger than the buffer.
    const int rc = inflate(&s, Z_FINISH);
    const qsizetype got = qsizetype(s.total_out);
    // Input left over after the stream's end counts as a failure, so trailing bytes are never
    // ignored.
    const uInt after = s.avail_in;
    inflateEnd(&s);
    if (rc != Z_STREAM_END || after != 0) return false;
    out.resize(got);
    // For a 20 x 10 layer, `expect` is 800: exact data must inflate to exactly 800 bytes, while
    // inexact data passes at any size up to 800.
    return exact ? got == expect : got <= expect;
}

// Name is a fixed array. Reading stops at its first zero byte, drops control bytes (below 32 and
// 127), takes bytes 128 to 255 as Latin-1 characters and trims blanks from both ends.
QString SpriteName(const TLevelSprite& s) {
    QString name;
    for (char ch : s.Name) {
        if (ch == 0) break;
        const uchar u = uchar(ch);
        if (u >= 32 && u != 127) name += QChar(u);
    }
    return name.trimmed();
}

std::vector<int> BlockOffsets(const uint8_t* data, int size, int count) {
    int32_t offsets[MaxTransBlocks] = {};
    // Only the first `indexed` entries of `offsets` are filled, so only those go into the vector.
    const int indexed = TMap::IndexTransBlockData(data, size, count, offsets);
    return std::vector<int>(offsets, offsets + indexed);
}

QString CoordinateText(double v) {
    // A whole number prints without a decimal point (48.0 gives "48"). The 1e15 bound keeps the
    // cast inside qint64; other values get the shortest text that reads back the same (2.5 gives
    // "2.5").
    if (v == std::floor(v) && std::abs(v) < 1e15) return QString::number(qint64(v));
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString ErrorText(QString text) {
    // For example, "unexpected end of file." becomes "unexpected end of file", so that it reads
    // well in "(...)".
    text = text.trimmed();
    while (text.endsWith('.')) text.chop(1);
    return text;
}

// ---------------------------------------------------------------------------------------------
// The map file

QByteArray ReadMapBytes(QFile& file, const QString& what, const TTiledMap& map) {
    QByteArray bytes;
    // The size the file claims is clamped to 0..MaxMapFileSize, so a negative or huge size never
    // sets the reservation; the loop still reads until read() returns 0.
    bytes.reserve(qsizetype(std::clamp<qint64>(file.size(), 0, MaxMapFileSize)));
    char piece[16384];   // on the stack: a map is read once, in a few pieces
    for (;;) {
        const qint64 got = file.read(piece, qint64(sizeof piece));
        // Fail throws, so the loop ends here with no further read.
        if (got < 0) map.Fail("cannot read " + what + " (" + ErrorText(file.errorString()) + ")");
        if (got == 0) return bytes;
        bytes.append(piece, qsizetype(got));
        // This check runs after each piece, so at most MaxMapFileSize plus one piece of 16384
        // bytes is ever held.
        if (bytes.size() > MaxMapFileSize)
            map.Fail(QString("%1 is more than %2 bytes, more than a level's map can be")
                         .arg(what).arg(MaxMapFileSize));
    }
}

namespace {

// The first character of a text file that is not a blank (nor the mark of UTF-8), 0 for none.
char FirstCharacter(const QByteArray& bytes) {
    // A leading UTF-8 byte order mark is skipped before blanks are.
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
    return i < bytes.size() ? bytes[i] : 0;
}

}  // namespace

TTiledMap ParseMapFile(const QString& path) {
    TTiledMap map;
    map.Path = path;
    QFile file(path);
    // Fail throws, so the lines below run only on an opened file.
    if (!file.open(QIODevice::ReadOnly))
        map.Fail("cannot open the map (" + ErrorText(file.errorString()) + ")");
    const QByteArray bytes = ReadMapBytes(file, "the map", map);
    // The format is chosen by the content, not by the file's extension.
    switch (FirstCharacter(bytes)) {
    case '<':
        map.Format = TTiledFormat::Xml;
        ParseXmlMap(map, bytes);
        break;
    case '{':
        map.Format = TTiledFormat::Json;
        ParseJsonMap(map, bytes);
        break;
    default:
        // A file that is only blanks gets its own message.
        map.Fail(bytes.trimmed().isEmpty() ? "the file is empty, not a Tiled map in XML (.tmx) or JSON (.tmj)"
                                           : "the file is not a Tiled map in XML (.tmx) or JSON (.tmj)");
    }
    return map;
}

TTiledTileset ReadTilesetFile(const TTiledMap& map, const QString& source, uint32_t firstGid) {
    TTiledTileset t;
    t.FirstGid = firstGid;
    // `source` is resolved against the map's own directory; an absolute path stays as it is.
    QFile file(QFileInfo(map.Path).absoluteDir().filePath(source));
    // A file of the map's own kind: not a device or a pipe that never ends.
    if (!QFileInfo(file.fileName()).isFile() || file.size() > MaxMapFileSize)
        map.Fail("the tileset file " + source + " is not a tileset file");
    if (!file.open(QIODevice::ReadOnly))
        map.Fail("cannot read the tileset file " + source + " (" + ErrorText(file.errorString()) + ")");
    const QByteArray bytes = ReadMapBytes(file, "the tileset file " + source, map);
    switch (FirstCharacter(bytes)) {
    case '<': ParseXmlTileset(map, source, bytes, t); break;
    case '{': ParseJsonTileset(map, source, bytes, t); break;
    default: map.Fail("the tileset file " + source + " holds no tileset");
    }
    return t;
}

// ---------------------------------------------------------------------------------------------
// Tile layer data

void CheckLayerFormat(const TTiledMap& map, const TTiledLayer& layer, const QString& name,
                      const QString& encoding, const QString& compression) {
    // These bounds also keep Width * Height small for the cell counts that DecodeLayerText and
    // CheckLayerCount compute.
    if (layer.Width < 1 || layer.Height < 1 || layer.Width > MaxMapWidth || layer.Height > MaxMapHeight)
        map.Fail(QString("layer %1 is %2 x %3 tiles; a level holds 1 x 1 to %4 x %5")
                     .arg(name).arg(layer.Width).arg(layer.Height).arg(MaxMapWidth).arg(MaxMapHeight));
    if (!compression.isEmpty() && compression != QLatin1String("zlib") &&
        compression != QLatin1String("gzip") && compression != QLatin1String("zstd"))
        map.Fail("layer " + name + " is compressed with " + compression + ", which the editor does not read");
    if (!encoding.isEmpty() && encoding != QLatin1String("csv") && encoding != QLatin1String("base64"))
        map.Fail("layer " + name + " has the unknown encoding " + encoding);
}

void DecodeLayerText(const TTiledMap& map, TTiledLayer& layer, const QString& name,
                     const QString& encoding, const QString& compression, QStringView text) {
    const qint64 cells = qint64(layer.Width) * layer.Height;
    if (encoding == QLatin1String("csv")) {
        for (QStringView item : text.split(u',')) {
            const QStringView v = item.trimmed();
            // An empty item is skipped only once the layer already holds an id for every cell, so
            // a trailing comma after the last row passes. An empty item before that point fails
            // below as not a tile id.
            if (v.isEmpty() && layer.Gids.size() >= size_t(cells)) continue;
            bool ok = false;
            const qulonglong g = v.toULongLong(&ok);
            // Any value up to 32 bits is kept as it is, including the high flag bits that Tiled
            // sets on a gid.
            if (!ok || g > 0xFFFFFFFFull)
                map.Fail(QString("layer %1 holds \"%2\", which is not a tile id").arg(name, v.toString()));
            layer.Gids.push_back(uint32_t(g));
        }
    } else if (encoding == QLatin1String("base64")) {
        const auto decoded = QByteArray::fromBase64Encoding(
            text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) map.Fail("layer " + name + " is not valid base64");
        QByteArray bytes = *decoded;
        if (!compression.isEmpty()) {
            QByteArray raw;
            const bool zstd = compression == QLatin1String("zstd");
            // zstd data goes to DecompressZstd and anything else to Inflate. Either way the result
            // must be exactly four bytes per cell.
            if (!(zstd ? DecompressZstd(bytes, cells * 4, raw) : Inflate(bytes, cells * 4, true, raw)))
                map.Fail("layer " + name + ": its " + compression + " data is damaged or not "
                         "the size of the layer");
            bytes = raw;
        }
        // This check also covers uncompressed base64: a 20 x 10 layer needs exactly 800 bytes.
        if (bytes.size() != cells * 4)
            map.Fail(QString("layer %1 holds %2 tile ids; a %3 x %4 layer has %5")
                         .arg(name).arg(bytes.size() / 4).arg(layer.Width).arg(layer.Height).arg(cells));
        const uchar* p = reinterpret_cast<const uchar*>(bytes.constData());
        // Get32 reads each id as little-endian, the byte order Tiled writes.
        for (qint64 i = 0; i < cells; ++i) layer.Gids.push_back(Get32(p + 4 * i));
    }
}

// Needed mainly after csv data, which may hold fewer or more items than cells.
void CheckLayerCount(const TTiledMap& map, const TTiledLayer& layer, const QString& name) {
    const qint64 cells = qint64(layer.Width) * layer.Height;
    if (qint64(layer.Gids.size()) != cells)
        map.Fail(QString("layer %1 holds %2 tile ids; a %3 x %4 layer has %5")
                     .arg(name).arg(layer.Gids.size()).arg(layer.Width).arg(layer.Height).arg(cells));
}

}  // namespace TmxMap
