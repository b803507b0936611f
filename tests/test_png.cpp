// PNG pictures: the deflate pieces that threads compress apart join into one valid stream, and
// the files hold the pixels they were given, with a palette when there are at most 256 colours.
// The files are checked by a reader of the test's own (every chunk's CRC, zlib's inflate with its
// Adler-32 check, the row filters undone) as well as by Qt's.
#include "_deflate.h"
#include "_errors.h"
#include "_png.h"
#include "_renderer.h"
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <zlib.h>

namespace {

std::vector<uint8_t> Inflate(const std::vector<uint8_t>& in, int windowBits, size_t expect, int* rc) {
    std::vector<uint8_t> out(expect + 16);
    z_stream z{};
    inflateInit2(&z, windowBits);
    z.next_in = const_cast<uint8_t*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    *rc = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    // Nothing may follow the end of the stream.
    if (*rc == Z_STREAM_END && z.avail_in != 0) *rc = Z_DATA_ERROR;
    inflateEnd(&z);
    return out;
}

// Inputs shaped like the things a compressor gets wrong: nothing, one byte, long runs, matches at
// the longest distance, every byte value, data that does not compress, more symbols than a block
// holds, and rows of a picture.
std::vector<std::pair<const char*, std::vector<uint8_t>>> DeflateInputs() {
    std::vector<std::pair<const char*, std::vector<uint8_t>>> inputs;
    std::mt19937 random(7);
    inputs.push_back({"empty", {}});
    inputs.push_back({"one byte", {42}});
    inputs.push_back({"zeros", std::vector<uint8_t>(300000, 0)});
    std::vector<uint8_t> v;
    for (int i = 0; i < 256 * 40; ++i) v.push_back(uint8_t(i));
    inputs.push_back({"every byte value", v});
    v.assign(200000, 0);
    for (auto& b : v) b = uint8_t(random());
    inputs.push_back({"random", v});
    // A random block repeated at exactly 32768 bytes and just beyond.
    v.assign(32768, 0);
    for (auto& b : v) b = uint8_t(random());
    std::vector<uint8_t> far = v;
    far.insert(far.end(), v.begin(), v.end());
    far.push_back(1);
    far.insert(far.end(), v.begin(), v.begin() + 1000);
    inputs.push_back({"matches 32 KiB back", far});
    // Short repeats of few symbols: many matches of 3 to 10 bytes, many blocks.
    v.clear();
    for (int i = 0; i < 400000; ++i) v.push_back(uint8_t("abcab"[random() % 5] + (random() % 7 == 0)));
    inputs.push_back({"short repeats", v});
    // Picture rows: every row twice (the second filtered to zeros), tiles repeated across.
    v.clear();
    for (int y = 0; y < 64; ++y) {
        v.push_back(2);
        for (int x = 0; x < 2000; ++x) v.push_back(y % 2 ? 0 : uint8_t(((x / 2) * 7 + y * 3) % 32 % 11));
    }
    inputs.push_back({"picture rows", v});
    // Lengths of runs around the limits of a match (258, and 3 for what is left of a long run)
    // and of the run check (8).
    v.clear();
    for (int len : {1, 2, 3, 4, 7, 8, 9, 257, 258, 259, 260, 261, 262, 515, 516, 517, 518, 519, 520, 9000})
        v.insert(v.end(), size_t(len), uint8_t(len));
    inputs.push_back({"runs at the match limits", v});
    return inputs;
}

TEST(Deflate, PiecesCompressedApartJoinIntoOneStream) {
    for (const auto& [name, data] : DeflateInputs()) {
        for (size_t pieces : {size_t(1), size_t(3), size_t(17)}) {
            SCOPED_TRACE(std::string(name) + ", " + std::to_string(pieces) + " pieces");
            std::vector<uint8_t> stream;
            TDeflater deflater;
            for (size_t i = 0; i < pieces; ++i) {
                const size_t start = data.size() * i / pieces, end = data.size() * (i + 1) / pieces;
                std::vector<uint8_t> piece;
                deflater.Compress(data.data(), start, end, i + 1 == pieces, piece);
                stream.insert(stream.end(), piece.begin(), piece.end());
            }
            int rc;
            const std::vector<uint8_t> back = Inflate(stream, -15, data.size(), &rc);
            EXPECT_EQ(rc, Z_STREAM_END);
            EXPECT_TRUE(back == data);
        }
    }
}

TEST(Deflate, CompressesRepeatsAndStopsAtTheEnd) {
    // Two megabytes of a repeated row: a few kilobytes; the same input twice gives the same bytes.
    std::vector<uint8_t> rows;
    for (int i = 0; i < 2 << 20; ++i) rows.push_back(uint8_t(i % 1000 % 37));
    std::vector<uint8_t> a, b;
    TDeflater().Compress(rows.data(), 0, rows.size(), true, a);
    TDeflater().Compress(rows.data(), 0, rows.size(), true, b);
    EXPECT_LT(a.size(), 20000u);
    EXPECT_TRUE(a == b);
}

// ---------------------------------------------------------------------------------------------
// The test's own PNG reader.

struct TReadPng {
    QString Error;
    int Width = 0, Height = 0, ColorType = -1;
    std::vector<QRgb> Palette;
    int IdatChunks = 0;
    QImage Image;
};

uint32_t BE32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

TReadPng ReadPng(const QString& path) {
    TReadPng r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return r.Error = "cannot open", r;
    const QByteArray bytes = f.readAll();
    const auto* d = reinterpret_cast<const uint8_t*>(bytes.constData());
    const size_t n = size_t(bytes.size());
    if (n < 8 || std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) != 0) return r.Error = "no signature", r;
    std::vector<uint8_t> idat;
    bool end = false;
    std::string order;
    for (size_t p = 8; p < n;) {
        if (p + 12 > n) return r.Error = "cut chunk", r;
        const uint32_t len = BE32(d + p);
        if (p + 12 + len > n) return r.Error = "cut chunk", r;
        const std::string type(reinterpret_cast<const char*>(d + p + 4), 4);
        if (uint32_t(crc32(0, d + p + 4, len + 4)) != BE32(d + p + 8 + len)) return r.Error = "bad CRC in " + QString::fromStdString(type), r;
        const uint8_t* body = d + p + 8;
        if (type == "IHDR") {
            r.Width = int(BE32(body));
            r.Height = int(BE32(body + 4));
            r.ColorType = body[9];
            if (body[8] != 8 || body[10] || body[11] || body[12]) return r.Error = "unexpected header", r;
        } else if (type == "PLTE") {
            for (uint32_t i = 0; i + 3 <= len; i += 3) r.Palette.push_back(qRgb(body[i], body[i + 1], body[i + 2]));
        } else if (type == "IDAT") {
            if (order.find("IDAT") != std::string::npos && order.substr(order.size() - 4) != "IDAT")
                return r.Error = "IDAT chunks apart", r;
            idat.insert(idat.end(), body, body + len);
            ++r.IdatChunks;
        } else if (type == "IEND") {
            end = true;
        }
        order += type;
        p += 12 + len;
    }
    if (!end || order.substr(0, 4) != "IHDR") return r.Error = "chunks out of order", r;
    if (r.ColorType == 3 && order.find("PLTE") > order.find("IDAT")) return r.Error = "palette after the data", r;
    const int bpp = r.ColorType == 3 ? 1 : 3;
    const size_t line = size_t(r.Width) * bpp + 1;
    int rc;
    const std::vector<uint8_t> raw = Inflate(idat, 15, line * size_t(r.Height), &rc);
    if (rc != Z_STREAM_END) return r.Error = QString("inflate: %1").arg(rc), r;
    if (raw.size() != line * size_t(r.Height)) return r.Error = "wrong amount of data", r;
    r.Image = QImage(r.Width, r.Height, QImage::Format_RGB32);
    std::vector<uint8_t> prev(line - 1, 0), cur(line - 1);
    for (int y = 0; y < r.Height; ++y) {
        const uint8_t* in = raw.data() + size_t(y) * line;
        for (size_t x = 0; x < line - 1; ++x) {
            const uint8_t a = x >= size_t(bpp) ? cur[x - bpp] : 0, b = prev[x], c = x >= size_t(bpp) ? prev[x - bpp] : 0;
            uint8_t pred = 0;
            switch (in[0]) {
            case 0: break;
            case 1: pred = a; break;
            case 2: pred = b; break;
            case 3: pred = uint8_t((a + b) / 2); break;
            case 4: {
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            default: return r.Error = "unknown filter", r;
            }
            cur[x] = uint8_t(in[1 + x] + pred);
        }
        auto* out = reinterpret_cast<QRgb*>(r.Image.scanLine(y));
        for (int x = 0; x < r.Width; ++x) {
            if (bpp == 1) {
                if (cur[size_t(x)] >= r.Palette.size()) return r.Error = "index beyond the palette", r;
                out[x] = r.Palette[cur[size_t(x)]];
            } else {
                out[x] = qRgb(cur[3 * size_t(x)], cur[3 * size_t(x) + 1], cur[3 * size_t(x) + 2]);
            }
        }
        std::swap(prev, cur);
    }
    return r;
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Pictures with a given number of colours, the last new colour placed at `lastColorAt` (a row).
QImage Picture(int w, int h, int colors, int lastColorAt = 0) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Pixels in 2 x 2 blocks, as the zoom of two draws them; the colours cycle.
            const int c = ((x / 2) * 5 + (y / 2) * 3) % std::max(1, colors - 1);
            row[x] = qRgb(c * 37 % 256, c * 11 % 256, c / 7);
        }
    }
    if (colors > 1) img.setPixel(w - 1, lastColorAt, qRgb(255, 255, 254));   // the last colour
    return img;
}

TEST(PngFiles, PaletteUpTo256ColoursElseRgb) {
    QTemporaryDir dir;
    struct TCase {
        const char* Name;
        int W, H, Colors, LastColorAt, Band;
        int ColorType;
    } cases[] = {
        {"one colour", 40, 30, 1, 0, 8, 3},
        {"one pixel", 1, 1, 1, 0, 1, 3},
        {"one column", 1, 700, 200, 600, 64, 3},
        {"256 colours", 300, 200, 256, 150, 32, 3},
        {"257 colours", 300, 200, 257, 0, 32, 2},
        {"257th colour in the last band", 300, 200, 257, 199, 32, 2},
        {"wide rows, many bands", 7000, 300, 100, 250, 7, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage img = Picture(c.W, c.H, c.Colors, c.LastColorAt);
        const QString path = dir.filePath(QString(c.Name) + ".png");
        auto write = [&] {
            WritePng(path, c.W, c.H, c.Band, [&](QImage& band, int top, int rows) {
                ASSERT_GE(band.height(), rows);
                for (int y = 0; y < rows; ++y)
                    std::memcpy(band.scanLine(y), img.constScanLine(top + y), size_t(c.W) * 4);
            });
        };
        write();
        const TReadPng r = ReadPng(path);
        ASSERT_TRUE(r.Error.isEmpty()) << qPrintable(r.Error);
        EXPECT_EQ(r.ColorType, c.ColorType);
        EXPECT_EQ(r.Image, img);
        EXPECT_EQ(r.IdatChunks, (c.H + c.Band - 1) / c.Band);
        QImageReader qt(path, "png");
        const QImage read = qt.read();
        ASSERT_FALSE(read.isNull()) << qPrintable(qt.errorString());
        EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), img);
        // The same picture gives the same bytes, whatever the threads did first.
        const QByteArray first = FileBytes(path);
        write();
        EXPECT_EQ(FileBytes(path), first);
        // A whole image in memory (its own bands).
        SavePng(img, path);
        EXPECT_EQ(ReadPng(path).Image, img);
    }
}

// Pictures drawn straight as palette indices: the file holds the palette given (any size up to
// 256) and the pixels, in bands of any height, whether or not the painter tells which rows
// repeat the row above; the same indices give the same bytes.
TEST(PngFiles, IndicesDrawnStraightKeepTheirPalette) {
    QTemporaryDir dir;
    struct TCase {
        const char* Name;
        int W, H, Colors, Band;
        bool Told;   // the painter tells the repeated rows
    } cases[] = {
        {"one colour", 40, 30, 1, 8, false},
        {"one pixel", 1, 1, 2, 1, true},
        {"256 colours, rows repeated", 300, 200, 256, 32, false},
        {"256 colours, repeated rows told", 300, 200, 256, 32, true},
        {"wide rows, bands of one row", 7000, 40, 17, 1, true},
        {"bands of odd heights", 500, 101, 30, 7, true},
        {"tall, one band", 33, 900, 200, 900, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QList<QRgb> palette;
        for (int i = 0; i < c.Colors; ++i) palette.append(qRgb(i, 255 - i, (i * 7) & 255));
        // Pixels in 2 x 2 blocks, as the zoom of two draws them.
        auto index = [&](int x, int y) { return uint8_t(((x / 2) * 5 + (y / 2) * 3) % c.Colors); };
        QImage want(c.W, c.H, QImage::Format_RGB32);
        for (int y = 0; y < c.H; ++y)
            for (int x = 0; x < c.W; ++x) want.setPixel(x, y, palette[index(x, y)]);
        const QString path = dir.filePath(QString(c.Name) + ".png");
        auto write = [&] {
            int next = 0;   // bands come in order, each as tall as asked or the rest
            WriteIndexedPng(path, c.W, c.H, c.Band, palette,
                            [&](uint8_t* out, qsizetype stride, int top, int count, uint8_t* repeats) {
                EXPECT_EQ(top, next);
                EXPECT_EQ(count, std::min(c.Band, c.H - top));
                next = top + count;
                for (int y = 0; y < count; ++y) {
                    EXPECT_EQ(repeats[y], 0);
                    for (int x = 0; x < c.W; ++x) out[y * stride + x] = index(x, top + y);
                    if (c.Told && (top + y) % 2 == 1) repeats[y] = 1;
                }
            });
            EXPECT_EQ(next, c.H);
        };
        write();
        const TReadPng r = ReadPng(path);
        ASSERT_TRUE(r.Error.isEmpty()) << qPrintable(r.Error);
        EXPECT_EQ(r.ColorType, 3);
        EXPECT_EQ(r.Palette, std::vector<QRgb>(palette.begin(), palette.end()));
        EXPECT_EQ(r.Image, want);
        QImageReader qt(path, "png");
        const QImage read = qt.read();
        ASSERT_FALSE(read.isNull()) << qPrintable(qt.errorString());
        EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), want);
        const QByteArray first = FileBytes(path);
        write();
        EXPECT_EQ(FileBytes(path), first);
    }
    // A palette that a PNG file cannot hold is refused before anything is written.
    const QString path = dir.filePath("refused.png");
    auto nothing = [](uint8_t*, qsizetype, int, int, uint8_t*) {};
    EXPECT_THROW(WriteIndexedPng(path, 4, 4, 4, {}, nothing), EInOutError);
    EXPECT_THROW(WriteIndexedPng(path, 4, 4, 4, QList<QRgb>(257, qRgb(1, 2, 3)), nothing), EInOutError);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(PngFiles, AFailedWriteLeavesTheFileAndReportsIt) {
    QTemporaryDir dir;
    const QImage img = Picture(64, 64, 10);
    EXPECT_THROW(SavePng(img, dir.filePath("missing/x.png")), EInOutError);
    // A painter that fails part-way: the old file stays, no temporary file is left.
    const QString path = dir.filePath("kept.png");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old picture");
    }
    EXPECT_THROW(WritePng(path, 64, 64, 8, [&](QImage&, int top, int) {
                     if (top >= 32) throw EInOutError("drawing failed");
                 }),
                 EInOutError);
    EXPECT_EQ(FileBytes(path), "old picture");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.png"});
    EXPECT_THROW(WritePng(path, 0, 10, 8, [](QImage&, int, int) {}), EInOutError);
}

} // namespace
