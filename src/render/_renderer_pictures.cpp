// Whole pictures of the level: one image, or a BMP or PNG file drawn and written in bands (a
// picture of the tiles alone drawn straight as palette indices), and the BMP writer.
#include "_renderer.h"
#include "_errors.h"
#include "_png.h"
#include "_renderer_parts.h"
#include <QSaveFile>
#include <optional>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUORBEL_HAVE_SSSE3 1
#else
#define QUORBEL_HAVE_SSSE3 0
#endif

using namespace RendererParts;

// Whole pictures and the BMP file

QImage TRenderer::RenderLevelPicture(const TRenderSettings& settings, const TViewGeometry& geometry) {
    if (!Map.Loaded) return QImage();
    const int w = geometry.CellPixels() * Map.Width, h = geometry.CellPixels() * Map.Height;
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        throw EInOutError(QStringLiteral("Not enough memory for a picture of %1 x %2 pixels")
                              .arg(w)
                              .arg(h));
    DrawMapAt(geometry, image, 0, 0, Map.Width, Map.Height, 0, 0, Map.Cells, -1, settings);
    return image;
}

namespace {

void Put16(uchar*& p, uint16_t v) {
    *p++ = uchar(v);
    *p++ = uchar(v >> 8);
}
void Put32(uchar*& p, uint32_t v) {
    Put16(p, uint16_t(v));
    Put16(p, uint16_t(v >> 16));
}

#if QUORBEL_HAVE_SSSE3
bool HaveSsse3() {
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}

// Converts the leading multiple of 16 pixels of a row; returns how many it did.
__attribute__((target("ssse3"))) int ConvertPixelsSsse3(const QRgb* row, uchar* out, int width) {
    const __m128i drop = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), drop);
        const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 4)), drop);
        const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 8)), drop);
        const __m128i d = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 12)), drop);
        __m128i* o = reinterpret_cast<__m128i*>(out + 3 * x);
        _mm_storeu_si128(o, _mm_or_si128(a, _mm_slli_si128(b, 12)));
        _mm_storeu_si128(o + 1, _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
        _mm_storeu_si128(o + 2, _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
    }
    return x;
}
#endif

// An uncompressed 24-bit BMP file written row by row, bottom row first as the format stores
// them, through a temporary file that replaces the target only on Commit.
class TBmpWriter {
public:
    TBmpWriter(const QString& path, int width, int height)
        : Path(path), File(path), Width(width),
          RowBytes((qint64(width) * 3 + 3) & ~qint64(3)) {
        const qint64 dataBytes = RowBytes * height;
        if (width <= 0 || height <= 0) throw EInOutError(path + ": there is no picture to write");
        if (54 + dataBytes > 0xffffffffLL)
            throw EInOutError(path + ": the picture is too large for a BMP file");
        uchar header[54];
        uchar* p = header;
        *p++ = 'B';
        *p++ = 'M';
        Put32(p, uint32_t(54 + dataBytes));
        Put32(p, 0);
        Put32(p, 54);                  // offset of the pixels
        Put32(p, 40);                  // BITMAPINFOHEADER
        Put32(p, uint32_t(width));
        Put32(p, uint32_t(height));    // positive: rows bottom-up
        Put16(p, 1);                   // planes
        Put16(p, 24);                  // bits per pixel
        Put32(p, 0);                   // BI_RGB, uncompressed
        Put32(p, uint32_t(dataBytes));
        Put32(p, 3780);                // 96 dots per inch
        Put32(p, 3780);
        Put32(p, 0);
        Put32(p, 0);
        if (!File.open(QIODevice::WriteOnly))
            throw EInOutError(path + ": cannot create the file (" + File.errorString() + ")");
        Write(header, 54);
        BatchRows = int(std::max<qint64>(1, (1 << 20) / RowBytes));
        Buffer.resize(size_t(RowBytes) * size_t(BatchRows));
    }

    // Writes rows last .. first of `image` (a 32-bit image of the writer's width), in that order.
    void WriteRowsUp(const QImage& image, int first, int last) {
        for (int y = last; y >= first;) {
            int n = 0;
            for (; n < BatchRows && y >= first; ++n, --y)
                ConvertRow(reinterpret_cast<const QRgb*>(image.constScanLine(y)),
                           Buffer.data() + size_t(n) * size_t(RowBytes));
            Write(Buffer.data(), qint64(n) * RowBytes);
        }
    }

    void Commit() {
        if (!File.commit())
            throw EInOutError(QStringLiteral("%1: the file could not be completed (%2)")
                                  .arg(Path, File.errorString()));
    }

private:
    void ConvertRow(const QRgb* row, uchar* o) const {
        // Four pixels (blue, green, red, unused in memory) become twelve bytes.
        int x = 0;
#if QUORBEL_HAVE_SSSE3
        if (HaveSsse3()) {
            x = ConvertPixelsSsse3(row, o, Width);
            o += 3 * x;
        }
#endif
        for (; x + 4 <= Width; x += 4) {
            const uint32_t p0 = row[x], p1 = row[x + 1], p2 = row[x + 2], p3 = row[x + 3];
            const uint32_t words[3] = {(p0 & 0xffffffu) | (p1 << 24),
                                       ((p1 >> 8) & 0xffffu) | (p2 << 16),
                                       ((p2 >> 16) & 0xffu) | (p3 << 8)};
            std::memcpy(o, words, 12);
            o += 12;
        }
        for (; x < Width; ++x) {
            const QRgb c = row[x];
            o[0] = uchar(c);
            o[1] = uchar(c >> 8);
            o[2] = uchar(c >> 16);
            o += 3;
        }
        for (qint64 k = qint64(Width) * 3; k < RowBytes; ++k) *o++ = 0;
    }

    void Write(const uchar* data, qint64 bytes) {
        if (File.write(reinterpret_cast<const char*>(data), bytes) == bytes) {
            Offset += bytes;
            return;
        }
        const QString why = File.errorString();
        File.cancelWriting();
        throw EInOutError(QStringLiteral("%1: writing failed at offset %2 (%3)")
                              .arg(Path)
                              .arg(Offset)
                              .arg(why));
    }

    QString Path;
    QSaveFile File;
    int Width;
    qint64 RowBytes;
    qint64 Offset = 0;
    int BatchRows = 1;
    std::vector<uchar> Buffer;
};

} // namespace

bool IsPngFileName(const QString& path) {
    return path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
}

void SavePng(const QImage& image, const QString& path) {
    if (image.isNull()) throw EInOutError(path + ": there is no picture to write");
    const QImage src = Is32Bit(image) ? image : image.convertToFormat(QImage::Format_RGB32);
    const int width = src.width();
    const int bandRows = std::max(1, (1 << 20) / (4 * width));
    WritePng(path, width, src.height(), bandRows, [&](QImage& band, int top, int rows) {
        for (int y = 0; y < rows; ++y)
            std::memcpy(band.scanLine(y), src.constScanLine(top + y), size_t(width) * 4);
    });
}

void SavePicture(const QImage& image, const QString& path) {
    if (IsPngFileName(path))
        SavePng(image, path);
    else
        SaveBmp24(image, path);
}

void SaveBmp24(const QImage& image, const QString& path) {
    if (image.isNull()) throw EInOutError(path + ": there is no picture to write");
    const QImage src = Is32Bit(image) ? image : image.convertToFormat(QImage::Format_RGB32);
    TBmpWriter bmp(path, src.width(), src.height());
    bmp.WriteRowsUp(src, 0, src.height() - 1);
    bmp.Commit();
}

std::optional<QList<QRgb>> TRenderer::LevelIndexColors(const TRenderSettings& settings) {
    if (settings.ShowObjects || settings.ShowMarkers || settings.MarkTiles || settings.ShowGrid)
        return std::nullopt;
    QList<QRgb> colors;
    if (settings.ShowBackground || settings.ShowForeground) {
        colors = TileIndices().IndexColors;
        if (colors.isEmpty()) return std::nullopt;   // more than 256 colours in the tiles
    }
    if (!settings.ShowBackground && !colors.contains(HiddenBackgroundColor)) {
        if (colors.size() == 256) return std::nullopt;
        colors.append(HiddenBackgroundColor);
    }
    return colors;
}

namespace {

// 16 indices, each twice, as the zoom of two draws them.
void CopyDoubled(uint8_t* out, const uint8_t* from) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi8(v, v));
#else
    for (int k = 0; k < 16; ++k) out[2 * k] = out[2 * k + 1] = from[k];
#endif
}

// One cell of a row of cells drawn as palette indices: the first rows of its tiles.
struct TIndexCell {
    const uint8_t* Back;     // the background tile; null: the hidden background's colour
    const uint8_t* Front;    // the foreground tile; null: none
    const void* FrontMask;   // its row masks: 32 bits per two rows at the zoom of two, else 64 per row
    bool FrontMasked;        // only the pixels its mask leaves opaque
};

// Row r of a row of cells of `cellPx` pixels (Fixed when the size is known at compile time: the
// copies are then of a size the compiler knows), as BlitTile and BlitScaledTile draw it. At the
// zoom of two (Doubled) the tiles are those of the cache, at the game's size.
template <int Fixed, bool Doubled = false>
void DrawIndexRow(uint8_t* out, const std::vector<TIndexCell>& cells, int r, uint8_t hidden,
                  int cellPx) {
    const int cell = Fixed ? Fixed : cellPx;
    const uint64_t all = cell >= 64 ? ~uint64_t(0) : (uint64_t(1) << cell) - 1;
    const int from = Doubled ? 16 * (r >> 1) : r * cell;   // where row r starts in a tile
    for (const TIndexCell& c : cells) {
        if (!c.Back)
            std::memset(out, hidden, size_t(cell));
        else if (Doubled)
            CopyDoubled(out, c.Back + from);
        else
            std::memcpy(out, c.Back + from, size_t(cell));
        if (c.Front) {
            const uint8_t* s = c.Front + from;
            uint64_t m = ~uint64_t(0);
            if (c.FrontMasked)
                m = Doubled ? static_cast<const uint32_t*>(c.FrontMask)[r >> 1]
                            : static_cast<const uint64_t*>(c.FrontMask)[r];
            if ((m & all) == all) {
                if (Doubled)
                    CopyDoubled(out, s);
                else
                    std::memcpy(out, s, size_t(cell));
            } else {
                for (uint64_t bits = m & all; bits; bits &= bits - 1) {
                    const int k = std::countr_zero(bits);
                    out[k] = s[Doubled ? k >> 1 : k];
                }
            }
        }
        out += cell;
    }
}

} // namespace

// The tiles of DrawMapWith's step 4 for the whole level, without marks, row by row of pixels: a
// row that shows the same rows of the tiles as the row above (every other row at a zoom of two)
// is a copy of it.
void TRenderer::DrawLevelIndices(const TViewGeometry& g, uint8_t* out, qsizetype stride, int top,
                                 int count, const TRenderSettings& settings,
                                 uint8_t hiddenBackground, uint8_t* repeats) {
    const int cellPx = g.CellPixels();
    const int width = cellPx * Map.Width;
    const bool tilesShown = settings.ShowBackground || settings.ShowForeground;
    const TTileCache& tiles = tilesShown ? TileIndices() : Cache;
    const bool scaled = cellPx != CellPixels;
    if (scaled && tilesShown) ScaledTiles(cellPx);
    const size_t area = size_t(cellPx) * size_t(cellPx);
    // Where tile t is at this scale: made first for the whole row of cells (making a scaled
    // tile may move the others), then looked up.
    auto place = [&](int t) { return scaled ? ScaledTileIndices(t) : t; };
    auto indices = [&](int at) {
        return scaled ? &Scaled.Indices[size_t(at) * area] : &tiles.Indices[size_t(at) * 256];
    };
    auto masks = [&](int at) -> const void* {
        return scaled ? static_cast<const void*>(&Scaled.RowMask[size_t(at) * size_t(cellPx)])
                      : static_cast<const void*>(&tiles.RowMask[size_t(at) * 16]);
    };
    std::vector<TIndexCell> cells(size_t(Map.Width));
    std::vector<std::pair<int, int>> places(size_t(Map.Width));   // background, foreground; -1 none
    for (int j = top / cellPx; j < Map.Height && cellPx * j < top + count; ++j) {
        for (int i = 0; i < Map.Width; ++i) {
            const TMapCell cell =
                i < MaxMapWidth && j < MaxMapHeight ? Map.Cells[CellIndex(i, j)] : TMapCell(0);
            auto& [back, front] = places[size_t(i)];
            back = settings.ShowBackground ? place(std::min<int>(CellBackground(cell), tiles.Count)) : -1;
            front = -1;
            cells[size_t(i)].FrontMasked = false;
            if (settings.ShowForeground && CellForeground(cell) != 0) {
                const int t = std::min<int>(CellForeground(cell), tiles.Count);
                const uint8_t opacity = tiles.Opacity[size_t(t)];
                cells[size_t(i)].FrontMasked = settings.TransparentForeground && opacity != 2;
                if (!settings.TransparentForeground || opacity != 0) front = place(t);
            }
        }
        for (int i = 0; i < Map.Width; ++i) {
            const auto [back, front] = places[size_t(i)];
            TIndexCell& c = cells[size_t(i)];
            c.Back = back >= 0 ? indices(back) : nullptr;
            c.Front = front >= 0 ? indices(front) : nullptr;
            c.FrontMask = front >= 0 ? masks(front) : nullptr;
        }
        const int r0 = std::max(0, top - cellPx * j), r1 = std::min(cellPx, top + count - cellPx * j);
        for (int r = r0; r < r1; ++r) {
            const int y = cellPx * j + r - top;
            uint8_t* row = out + y * stride;
            // The tiles' rows repeat where the scale takes the same row of the game's pixels.
            const bool repeat = r > 0 && 16 * r / cellPx == 16 * (r - 1) / cellPx;
            if (repeat) repeats[y] = 1;
            if (repeat && y > 0) {
                std::memcpy(row, row - stride, size_t(width));
                continue;
            }
            switch (cellPx) {
            case 4: DrawIndexRow<4>(row, cells, r, hiddenBackground, cellPx); break;
            case 8: DrawIndexRow<8>(row, cells, r, hiddenBackground, cellPx); break;
            case 16: DrawIndexRow<16>(row, cells, r, hiddenBackground, cellPx); break;
            case 32: DrawIndexRow<32, true>(row, cells, r, hiddenBackground, cellPx); break;
            case 48: DrawIndexRow<48>(row, cells, r, hiddenBackground, cellPx); break;
            case 64: DrawIndexRow<64>(row, cells, r, hiddenBackground, cellPx); break;
            default: DrawIndexRow<0>(row, cells, r, hiddenBackground, cellPx); break;
            }
        }
    }
}

// The same picture as RenderLevelPicture, drawn in bands of whole cell rows and written as each
// band is finished: a band of a few megabytes instead of the whole picture (up to 147 MB) in
// memory. A BMP file stores its rows bottom up, so its bands are drawn from the bottom; a PNG
// file's from the top. Lines and labels that cross a band's edge are drawn in both bands, at the
// same pixels as in one whole picture.
void TRenderer::SaveLevelPicture(const TRenderSettings& settings, const QString& path,
                                 const TViewGeometry& geometry) {
    if (!Map.Loaded) throw EInOutError(path + ": no level is loaded");
    const int cellPx = geometry.CellPixels();
    const int width = cellPx * Map.Width;
    const int rowBytes = width * 4 * cellPx;   // one row of cells
    const int bandRows = std::clamp((4 << 20) / rowBytes, 1, int(Map.Height));
    auto draw = [&](QImage& band, int top, int rows) {
        DrawMapAt(geometry, band, 0, uint16_t(top), Map.Width, uint16_t(rows), 0, 0, Map.Cells, -1,
                  settings);
    };
    if (IsPngFileName(path)) {
        // Bands of about 32 pixel rows, whole rows of cells (a megabyte for the widest level at
        // the zoom of two): they stay in the processor's caches while their colours are looked
        // up and they are compressed.
        const int bandPx = cellPx * std::max(1, 32 / cellPx);
        // A picture of tiles only is drawn straight as palette indices: a byte per pixel to
        // draw and no colours to look up.
        if (const std::optional<QList<QRgb>> colors = LevelIndexColors(settings)) {
            const uint8_t hidden = uint8_t(std::max<qsizetype>(0, colors->indexOf(HiddenBackgroundColor)));
            WriteIndexedPng(path, width, cellPx * Map.Height, bandPx, *colors,
                            [&](uint8_t* out, qsizetype stride, int top, int count, uint8_t* repeats) {
                                DrawLevelIndices(geometry, out, stride, top, count, settings,
                                                 hidden, repeats);
                            });
            return;
        }
        WritePng(path, width, cellPx * Map.Height, bandPx,
                 [&](QImage& band, int top, int rows) {
                     draw(band, top / cellPx, (rows + cellPx - 1) / cellPx);
                 });
        return;
    }
    QImage band(width, cellPx * bandRows, QImage::Format_RGB32);
    if (band.isNull())
        throw EInOutError(QStringLiteral("Not enough memory for a picture of %1 x %2 pixels")
                              .arg(width)
                              .arg(cellPx * bandRows));
    TBmpWriter bmp(path, width, cellPx * Map.Height);
    for (int bottom = Map.Height; bottom > 0; bottom -= bandRows) {
        const int top = std::max(0, bottom - bandRows);
        const int rows = bottom - top;
        draw(band, top, rows);
        bmp.WriteRowsUp(band, 0, cellPx * rows - 1);
    }
    bmp.Commit();
}

