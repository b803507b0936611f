#pragma once
// Raw bytes of the game's files, written straight from the formats for the data-layer tests, so
// that the readers are checked against bytes made independently of the demo builder.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace raw {

inline void U16(QByteArray& b, unsigned v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
inline void U32(QByteArray& b, uint32_t v) {
    U16(b, v & 0xFFFF);
    U16(b, v >> 16);
}

// u16 count, then {u16 0, u32 offset} per entry, then the entries' data one after the other.
inline QByteArray Archive(const std::vector<QByteArray>& entries) {
    QByteArray b;
    U16(b, unsigned(entries.size()));
    uint32_t offset = uint32_t(2 + 6 * entries.size());
    for (const QByteArray& e : entries) {
        U16(b, 0);
        U32(b, offset);
        offset += uint32_t(e.size());
    }
    for (const QByteArray& e : entries) b += e;
    return b;
}

// 768 bytes; colour i is (red(i), green(i), blue(i)).
inline uint8_t Red(int i) { return uint8_t(i); }
inline uint8_t Green(int i) { return uint8_t(255 - i); }
inline uint8_t Blue(int i) { return uint8_t(i * 3 + 7); }
inline QByteArray Palette() {
    QByteArray b;
    for (int i = 0; i < 256; ++i) {
        b.append(char(Red(i)));
        b.append(char(Green(i)));
        b.append(char(Blue(i)));
    }
    return b;
}
inline uint32_t PaletteRgb(int i) {
    return 0xff000000u | (uint32_t(Red(i)) << 16) | (uint32_t(Green(i)) << 8) | Blue(i);
}

// A plain tile: u16 length, then 64 run numbers (length 128 unless told).
inline QByteArray PlainTile(const std::array<uint16_t, 64>& runs, int length = 128) {
    QByteArray b;
    U16(b, unsigned(length));
    for (uint16_t r : runs) U16(b, r);
    while (b.size() < 2 + length) b.append(char(0));
    return b;
}
inline QByteArray PlainTile(uint16_t run) {
    std::array<uint16_t, 64> runs;
    runs.fill(run);
    return PlainTile(runs);
}
// A masked tile: u16 192, then 64 x {mask byte, u16 run}.
inline QByteArray MaskedTile(const std::array<uint8_t, 64>& masks,
                             const std::array<uint16_t, 64>& runs) {
    QByteArray b;
    U16(b, 192);
    for (int g = 0; g < 64; ++g) {
        b.append(char(masks[g]));
        U16(b, runs[g]);
    }
    return b;
}
inline QByteArray MaskedTile(uint8_t mask, uint16_t run) {
    std::array<uint8_t, 64> masks;
    masks.fill(mask);
    std::array<uint16_t, 64> runs;
    runs.fill(run);
    return MaskedTile(masks, runs);
}
// u16 count, the descriptors, one uninterpreted word, then the pool.
inline QByteArray TileEntry(const std::vector<QByteArray>& tiles, const QByteArray& pool,
                            int count = -1) {
    QByteArray b;
    U16(b, unsigned(count < 0 ? int(tiles.size()) : count));
    for (const QByteArray& t : tiles) b += t;
    U16(b, 0xBEEF);
    b += pool;
    return b;
}
// A pool whose run k is four copies of colour k (k < 256).
inline QByteArray SolidRunsPool(int runs) {
    QByteArray b;
    for (int k = 0; k < runs; ++k) b += QByteArray(4, char(k));
    return b;
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write test file");
    f.write(bytes);
}
inline QByteArray ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

// A temporary folder that is both the editor's folder and the game folder: QUORBEL.LBR,
// config/versions.ini naming release "Test" by the archive's size, config/Test.ini, tilesets/.
struct TRawGame {
    QTemporaryDir Dir;
    QString Folder;   // ends in '/'

    TRawGame() : Folder(Dir.path() + '/') { QDir().mkpath(Folder + "tilesets"); }
    TRawGame(const QByteArray& archive, const QByteArray& releaseIni) : TRawGame() {
        WriteFile(Folder + "QUORBEL.LBR", archive);
        WriteFile(Folder + "config/versions.ini",
                  "[Versions]\nTest=" + QByteArray::number(archive.size()) + "\n");
        WriteFile(Folder + "config/Test.ini", releaseIni);
    }
    QString Path(const QString& name) const { return Folder + name; }
};

}  // namespace raw
