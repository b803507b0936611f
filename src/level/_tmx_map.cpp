// The pieces of the level's Tiled map that the writer and the reader share.
#include "_tmx_map.h"
#include <zlib.h>

namespace TmxMap {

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
    const int indexed = TMap::IndexTransBlockData(data, size, count, offsets);
    return std::vector<int>(offsets, offsets + indexed);
}

}  // namespace TmxMap
