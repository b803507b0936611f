// PNG pictures in bands. The main thread draws each band as palette indices or RGB bytes
// (straight as indices, or in 32-bit pixels whose colours it then looks up), each row behind a
// byte for its filter, and notes the rows it knows to repeat the row above; a worker finds the
// other repeated rows, filters the band's rows in place, sums them for the stream's Adler-32 and
// compresses them as one piece of the deflate stream, with the rows before the band as the
// history its matches may reach into. The pieces are written in order as IDAT chunks, each as
// soon as it and all before it are done, so a few bands at most are held at any time. A palette
// found by looking up colours is complete only at the end: its chunk is written first with room
// for 256 colours and filled in when the last band is written.
#include "_png.h"
#include "_deflate.h"
#include "_errors.h"
#include <QSaveFile>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <zlib.h>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace {

constexpr int MaxPaletteColors = TColorPalette::MaxColors;
constexpr uint8_t FilterUp = 2;
// How much of the rows before a band the deflater looks at for matches.
constexpr qsizetype HistoryBytes = qsizetype(TDeflater::IndexedHistory);
constexpr int MaxBandsInFlight = 3;

void PutBE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Vectors of 16 bytes, as the compilers' vector extensions give them on any processor.
typedef uint8_t TBytes16 __attribute__((vector_size(16)));

// out = row - above, byte by byte (out may be row itself).
void SubtractRow(uint8_t* out, const uint8_t* row, const uint8_t* above, int n) {
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        TBytes16 a, b;
        std::memcpy(&a, row + x, 16);
        std::memcpy(&b, above + x, 16);
        const TBytes16 d = a - b;
        std::memcpy(out + x, &d, 16);
    }
    for (; x < n; ++x) out[x] = uint8_t(row[x] - above[x]);
}

constexpr uint32_t AdlerMod = 65521;
constexpr size_t AdlerMaxRun = 5552;   // bytes summed before the sums must be reduced

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Adler-32 sixteen bytes at a time: per 32 bytes, the byte sums by _mm_sad_epu8 and the
// position-weighted sums by _mm_maddubs_epi16; the sums of the bytes before each block are
// added at the end of a run of blocks, 32 times over.
__attribute__((target("ssse3"))) uint32_t AdlerSsse3(uint32_t adler, const uint8_t* p, size_t len) {
    uint32_t s1 = adler & 0xffff, s2 = adler >> 16;
    size_t blocks = len / 32;
    len -= blocks * 32;
    const __m128i weights1 = _mm_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17);
    const __m128i weights2 = _mm_setr_epi8(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(1);
    while (blocks) {
        size_t n = std::min<size_t>(blocks, AdlerMaxRun / 32);
        blocks -= n;
        __m128i before = _mm_set_epi32(0, 0, 0, int(s1 * n));
        __m128i sum2 = _mm_set_epi32(0, 0, 0, int(s2));
        __m128i sum1 = zero;
        do {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
            before = _mm_add_epi32(before, sum1);
            sum1 = _mm_add_epi32(sum1, _mm_sad_epu8(a, zero));
            sum2 = _mm_add_epi32(sum2, _mm_madd_epi16(_mm_maddubs_epi16(a, weights1), ones));
            sum1 = _mm_add_epi32(sum1, _mm_sad_epu8(b, zero));
            sum2 = _mm_add_epi32(sum2, _mm_madd_epi16(_mm_maddubs_epi16(b, weights2), ones));
            p += 32;
        } while (--n);
        sum2 = _mm_add_epi32(sum2, _mm_slli_epi32(before, 5));
        sum1 = _mm_add_epi32(sum1, _mm_shuffle_epi32(sum1, _MM_SHUFFLE(2, 3, 0, 1)));
        sum1 = _mm_add_epi32(sum1, _mm_shuffle_epi32(sum1, _MM_SHUFFLE(1, 0, 3, 2)));
        sum2 = _mm_add_epi32(sum2, _mm_shuffle_epi32(sum2, _MM_SHUFFLE(2, 3, 0, 1)));
        sum2 = _mm_add_epi32(sum2, _mm_shuffle_epi32(sum2, _MM_SHUFFLE(1, 0, 3, 2)));
        s1 = (s1 + uint32_t(_mm_cvtsi128_si32(sum1))) % AdlerMod;
        s2 = uint32_t(_mm_cvtsi128_si32(sum2)) % AdlerMod;
    }
    for (; len > 0; --len) {
        s1 += *p++;
        s2 += s1;
    }
    return (s2 % AdlerMod) << 16 | (s1 % AdlerMod);
}
#endif

// The Adler-32 of zlib streams, continued over `len` more bytes.
uint32_t Adler32(uint32_t adler, const uint8_t* p, size_t len) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) return AdlerSsse3(adler, p, len);
#endif
    return uint32_t(adler32(adler, p, uInt(len)));
}

// Adler-32 of `n` zero bytes after `adler`.
uint32_t AdlerOfZeros(uint32_t adler, qint64 n) {
    constexpr uint64_t Mod = 65521;
    const uint64_t a = adler & 0xffff;
    const uint64_t b = ((adler >> 16) + (uint64_t(n) % Mod) * a) % Mod;
    return uint32_t((b << 16) | a);
}

// Bytes that are all written before they are read: not zeroed when made (a band's buffer is
// fresh memory, which costs enough to touch once), and made anew only when more are needed.
class TByteBuffer {
public:
    void Resize(size_t size) {
        if (size > Capacity) {
            Bytes = std::make_unique_for_overwrite<uint8_t[]>(size);
            Capacity = size;
        }
        Size = size;
    }
    uint8_t* data() { return Bytes.get(); }
    uint8_t* end() { return Bytes.get() + Size; }

private:
    std::unique_ptr<uint8_t[]> Bytes;
    size_t Size = 0, Capacity = 0;
};

// One band: its rows (palette indices or RGB bytes), and before them the rows whose filtered
// bytes are the history of its piece of the stream.
struct TBand {
    int FirstRow = 0;                // picture row of the first row in Rows
    int HistoryRows = 0;             // rows before the band's own (the first of them only as
                                     // the row above the second, unless it is the picture's top)
    int BandRows = 0;
    bool Last = false;
    TByteBuffer Rows;                // row after row, each behind its filter byte
    std::vector<uint8_t> Repeats;    // per row: known to be the same as the row above
    // Filled in by the worker.
    std::vector<uint8_t> Deflated;
    uint32_t Adler = 1;              // of the band's own filtered rows
    qint64 Length = 0;
    bool Done = false;
    bool Failed = false;
};

// Filters and compresses bands on worker threads.
class TCompressors {
public:
    TCompressors(int rowBytes, int threads) : RowBytes(rowBytes) {
        for (int i = 0; i < threads; ++i) Threads.emplace_back([this] { Run(); });
    }
    ~TCompressors() {
        {
            std::lock_guard<std::mutex> lock(Mutex);
            Stopping = true;
        }
        Wake.notify_all();
        for (std::thread& t : Threads) t.join();
    }
    void Submit(TBand* band) {
        {
            std::lock_guard<std::mutex> lock(Mutex);
            Queue.push_back(band);
        }
        Wake.notify_one();
    }
    void WaitFor(TBand* band) {
        std::unique_lock<std::mutex> lock(Mutex);
        Awaited = band;
        Finished.wait(lock, [band] { return band->Done; });
        Awaited = nullptr;
    }
    bool IsDone(TBand* band) {
        std::lock_guard<std::mutex> lock(Mutex);
        return band->Done;
    }

private:
    void Run() {
        TDeflater deflater;
        for (;;) {
            TBand* band;
            {
                std::unique_lock<std::mutex> lock(Mutex);
                Wake.wait(lock, [this] { return Stopping || !Queue.empty(); });
                if (Stopping) return;
                band = Queue.front();
                Queue.pop_front();
            }
            bool failed = false;
            try {
                Compress(*band, deflater);
            } catch (...) {   // out of memory: reported by the writer
                failed = true;
            }
            bool awaited;
            {
                std::lock_guard<std::mutex> lock(Mutex);
                band->Failed = failed;
                band->Done = true;
                awaited = band == Awaited;
            }
            // Only the band the writer waits for wakes it (a wake-up costs more than a band's
            // bookkeeping).
            if (awaited) Finished.notify_one();
        }
    }

    void Compress(TBand& band, TDeflater& deflater) const {
        const size_t lineBytes = size_t(RowBytes) + 1;
        const int rows = band.HistoryRows + band.BandRows;
        // The first row is there only as the row above the next, except at the picture's top.
        const int firstFiltered = band.FirstRow == 0 ? 0 : 1;
        // From the bottom up, so that the row above is still as drawn.
        std::vector<uint8_t>& repeats = band.Repeats;
        for (int i = rows - 1; i >= firstFiltered; --i) {
            uint8_t* line = band.Rows.data() + size_t(i) * lineBytes;
            uint8_t* row = line + 1;
            line[0] = FilterUp;
            if (i == 0) continue;   // the picture's top row: nothing above to subtract
            // A row that repeats the one above (as the painter said, or as it turns out) filters
            // to zeros: a picture at a zoom of two repeats every other row.
            if (repeats[size_t(i)] || std::memcmp(row, row - lineBytes, size_t(RowBytes)) == 0) {
                repeats[size_t(i)] = 1;
                std::memset(row, 0, size_t(RowBytes));
            } else {
                SubtractRow(row, row, row - lineBytes, RowBytes);
            }
        }
        uint32_t adler = 1;
        for (int i = band.HistoryRows; i < rows; ++i) {
            const uint8_t* line = band.Rows.data() + size_t(i) * lineBytes;
            adler = repeats[size_t(i)] ? AdlerOfZeros(Adler32(adler, line, 1), RowBytes)
                                       : Adler32(adler, line, lineBytes);
        }
        const uint8_t* data = band.Rows.data() + size_t(firstFiltered) * lineBytes;
        band.Deflated.clear();
        deflater.Compress(data, size_t(band.HistoryRows - firstFiltered) * lineBytes,
                          size_t(rows - firstFiltered) * lineBytes, band.Last, band.Deflated);
        band.Adler = adler;
        band.Length = qint64(band.BandRows) * qint64(lineBytes);
    }

    const int RowBytes;
    std::mutex Mutex;
    std::condition_variable Wake, Finished;
    const TBand* Awaited = nullptr;   // the band the writer waits for
    std::deque<TBand*> Queue;
    bool Stopping = false;
    std::vector<std::thread> Threads;
};

// The file: chunks written through a temporary file that replaces the target on Commit.
class TPngFile {
public:
    explicit TPngFile(const QString& path) : Path(path), File(path) {
        if (!File.open(QIODevice::WriteOnly))
            throw EInOutError(path + ": cannot create the file (" + File.errorString() + ")");
        static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        Write(signature, 8);
    }
    qint64 Offset() const { return Written; }

    void Chunk(const char* type, const uint8_t* a, qsizetype aSize, const uint8_t* b = nullptr,
               qsizetype bSize = 0, const uint8_t* c = nullptr, qsizetype cSize = 0) {
        uint8_t head[8];
        PutBE32(head, uint32_t(aSize + bSize + cSize));
        std::memcpy(head + 4, type, 4);
        uLong crc = crc32(0, head + 4, 4);
        Write(head, 8);
        for (auto [data, size] : {std::pair{a, aSize}, std::pair{b, bSize}, std::pair{c, cSize}}) {
            if (size == 0) continue;
            crc = crc32(crc, data, uInt(size));
            Write(data, size);
        }
        uint8_t tail[4];
        PutBE32(tail, uint32_t(crc));
        Write(tail, 4);
    }

    // Writes a chunk of the same size again at `offset`, where it was written before.
    void Rewrite(qint64 offset, const char* type, const uint8_t* data, qsizetype size) {
        const qint64 end = Written;
        if (!File.seek(offset)) Fail(File.errorString());
        Written = offset;
        Chunk(type, data, size);
        if (!File.seek(end)) Fail(File.errorString());
        Written = end;
    }

    void Commit() {
        if (!File.commit())
            throw EInOutError(QStringLiteral("%1: the file could not be completed (%2)")
                                  .arg(Path, File.errorString()));
    }

private:
    void Write(const uint8_t* data, qsizetype size) {
        if (File.write(reinterpret_cast<const char*>(data), size) != size) Fail(File.errorString());
        Written += size;
    }
    [[noreturn]] void Fail(const QString& why) {
        File.cancelWriting();
        throw EInOutError(QStringLiteral("%1: writing the PNG file failed at offset %2 (%3)")
                              .arg(Path)
                              .arg(Written)
                              .arg(why));
    }

    QString Path;
    QSaveFile File;
    qint64 Written = 0;
};

// Fills the rows of a band: `rows` rows of the picture from row `top`, `stride` bytes apart from
// `out` on; the row `stride` bytes before `out` holds the picture row above `top` (when there is
// one). May set repeats[y] (0 before) for a row known to be the same as the row above. Returns
// false when the picture turns out to have more colours than a palette holds.
using TRowSource =
    std::function<bool(uint8_t* out, qsizetype stride, int top, int rows, uint8_t* repeats)>;

// Rows drawn in 32-bit pixels and turned into palette indices (colours looked up, in `Palette`)
// or into RGB bytes.
class TConvertedRows {
public:
    TConvertedRows(int width, int bandRows, const TBandPainter& paint, bool indexed)
        : Width(width), Indexed(indexed), Paint(paint), Band(width, bandRows, QImage::Format_RGB32),
          LastRow(size_t(width)) {
        if (Band.isNull())
            throw EInOutError(QStringLiteral("Not enough memory for a picture of %1 x %2 pixels")
                                  .arg(width)
                                  .arg(bandRows));
    }

    bool operator()(uint8_t* out, qsizetype stride, int top, int rows, uint8_t* repeats) {
        Paint(Band, top, rows);
        const int rowBytes = Indexed ? Width : 3 * Width;
        for (int y = 0; y < rows; ++y, out += stride) {
            const QRgb* src = reinterpret_cast<const QRgb*>(Band.constScanLine(y));
            const QRgb* above = y > 0 ? reinterpret_cast<const QRgb*>(Band.constScanLine(y - 1)) : LastRow.data();
            // A repeated row (every other one at a zoom of two) is copied, not looked up again.
            if (top + y > 0 && std::memcmp(src, above, size_t(Width) * 4) == 0) {
                std::memcpy(out, out - stride, size_t(rowBytes));
                repeats[y] = 1;
            } else if (Indexed) {
                QRgb last = src[0] ^ 1;
                int index = 0;
                for (int x = 0; x < Width; ++x) {
                    if (src[x] != last) {
                        last = src[x];
                        index = Palette.IndexOf(last);
                        if (index < 0) return false;   // more than 256 colours
                    }
                    out[x] = uint8_t(index);
                }
            } else {
                for (int x = 0; x < Width; ++x) {
                    out[3 * x] = uint8_t(qRed(src[x]));
                    out[3 * x + 1] = uint8_t(qGreen(src[x]));
                    out[3 * x + 2] = uint8_t(qBlue(src[x]));
                }
            }
        }
        std::memcpy(LastRow.data(), Band.constScanLine(rows - 1), size_t(Width) * 4);
        return true;
    }

    TColorPalette Palette;

private:
    const int Width;
    const bool Indexed;
    const TBandPainter& Paint;
    QImage Band;
    std::vector<QRgb> LastRow;   // the picture row above the band
};

// One attempt at the file: with the colours of `palette` (known beforehand), with the colours
// that `counted` finds while the rows are filled, or (both null) in RGB. Returns false (and leaves
// the target as it was) when the rows turn out to have too many colours for a palette.
bool WriteAttempt(const QString& path, int width, int height, int bandRows,
                  const QList<QRgb>* palette, const TColorPalette* counted, const TRowSource& fill) {
    const bool indexed = palette || counted;
    const int rowBytes = indexed ? width : 3 * width;
    const qsizetype lineBytes = qsizetype(rowBytes) + 1;
    // Rows kept before each band: enough for the history and the row above it.
    const int historyRows = int(std::min<qsizetype>(height, (HistoryBytes + lineBytes - 1) / lineBytes + 1));

    TPngFile file(path);
    uint8_t header[13];
    PutBE32(header, uint32_t(width));
    PutBE32(header + 4, uint32_t(height));
    header[8] = 8;                 // bits per sample
    header[9] = indexed ? 3 : 2;   // palette indices or RGB
    header[10] = 0;                // deflate
    header[11] = 0;                // the five filters
    header[12] = 0;                // not interlaced
    file.Chunk("IHDR", header, 13);
    uint8_t density[9];
    PutBE32(density, 3780);        // 96 dots per inch
    PutBE32(density + 4, 3780);
    density[8] = 1;                // per metre
    file.Chunk("pHYs", density, 9);
    uint8_t colors[3 * MaxPaletteColors] = {};
    auto putColors = [&](const QRgb* c, int n) {
        for (int i = 0; i < n; ++i) {
            colors[3 * i] = uint8_t(qRed(c[i]));
            colors[3 * i + 1] = uint8_t(qGreen(c[i]));
            colors[3 * i + 2] = uint8_t(qBlue(c[i]));
        }
    };
    const qint64 paletteOffset = file.Offset();
    if (palette) {
        putColors(palette->constData(), int(palette->size()));
        file.Chunk("PLTE", colors, 3 * palette->size());
    } else if (counted) {
        file.Chunk("PLTE", colors, sizeof colors);
    }

    // The last rows of the bands so far, for the history.
    std::vector<uint8_t> recent;
    uint32_t adler = 1;
    bool firstPiece = true;

    // Bands being compressed, oldest first, and bands written whose buffers serve again (fresh
    // memory costs more to map than the rows cost to compress); declared before the workers,
    // which end first.
    std::deque<std::unique_ptr<TBand>> pending;
    std::vector<std::unique_ptr<TBand>> spare;
    const int threads = std::thread::hardware_concurrency() >= 2 ? 2 : 1;
    TCompressors workers(rowBytes, threads);

    auto writeOldest = [&] {
        std::unique_ptr<TBand> b = std::move(pending.front());
        pending.pop_front();
        workers.WaitFor(b.get());
        if (b->Failed) throw EInOutError(path + ": not enough memory to compress the picture");
        adler = uint32_t(adler32_combine(adler, b->Adler, b->Length));
        static const uint8_t zlibHeader[2] = {0x78, 0x01};   // deflate, 32 KiB window
        uint8_t trailer[4];
        PutBE32(trailer, adler);
        file.Chunk("IDAT", firstPiece ? zlibHeader : nullptr, firstPiece ? 2 : 0, b->Deflated.data(),
                   qsizetype(b->Deflated.size()), b->Last ? trailer : nullptr, b->Last ? 4 : 0);
        firstPiece = false;
        b->Done = false;
        spare.push_back(std::move(b));
    };

    for (int top = 0; top < height; top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        std::unique_ptr<TBand> b;
        if (spare.empty()) {
            b = std::make_unique<TBand>();
        } else {
            b = std::move(spare.back());
            spare.pop_back();
        }
        const int kept = int(recent.size() / size_t(lineBytes));
        b->FirstRow = top - kept;
        b->HistoryRows = kept;
        b->BandRows = rows;
        b->Last = top + rows == height;
        b->Rows.Resize(size_t(kept + rows) * size_t(lineBytes));
        b->Repeats.assign(size_t(kept + rows), 0);   // the history's rows are looked at again
        std::copy(recent.begin(), recent.end(), b->Rows.data());
        if (!fill(b->Rows.data() + size_t(kept) * size_t(lineBytes) + 1, lineBytes, top, rows,
                  b->Repeats.data() + kept))
            return false;
        // The last rows of all the rows held become the history of the next band.
        const int keep = std::min(historyRows, kept + rows);
        recent.assign(b->Rows.end() - qsizetype(keep) * lineBytes, b->Rows.end());

        workers.Submit(b.get());
        pending.push_back(std::move(b));
        // Whatever is done in order is written at once; the number of bands held stays small.
        while (!pending.empty() && (int(pending.size()) >= MaxBandsInFlight || workers.IsDone(pending.front().get())))
            writeOldest();
    }
    while (!pending.empty()) writeOldest();

    if (counted) {
        putColors(counted->Colors, counted->Count);
        file.Rewrite(paletteOffset, "PLTE", colors, sizeof colors);
    }
    file.Chunk("IEND", nullptr, 0);
    file.Commit();
    return true;
}

} // namespace

void WritePng(const QString& path, int width, int height, int bandRows, const TBandPainter& paint) {
    if (width <= 0 || height <= 0) throw EInOutError(path + ": there is no picture to write");
    bandRows = std::clamp(bandRows, 1, height);
    for (const bool indexed : {true, false}) {
        TConvertedRows rows(width, bandRows, paint, indexed);
        if (WriteAttempt(path, width, height, bandRows, nullptr, indexed ? &rows.Palette : nullptr,
                         std::ref(rows)))
            return;
    }
}

void WriteIndexedPng(const QString& path, int width, int height, int bandRows,
                     const QList<QRgb>& palette, const TIndexPainter& paint) {
    if (width <= 0 || height <= 0) throw EInOutError(path + ": there is no picture to write");
    if (palette.isEmpty() || palette.size() > MaxPaletteColors)
        throw EInOutError(path + ": a palette of " + QString::number(palette.size()) +
                          " colours cannot be written");
    bandRows = std::clamp(bandRows, 1, height);
    WriteAttempt(path, width, height, bandRows, &palette, nullptr,
                 [&](uint8_t* out, qsizetype stride, int top, int rows, uint8_t* repeats) {
                     paint(out, stride, top, rows, repeats);
                     return true;
                 });
}
