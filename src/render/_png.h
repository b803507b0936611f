#pragma once
// PNG pictures, written band by band: the bands are drawn in order, and compressed on two threads
// while the next ones are drawn.
#include <QImage>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

// Colours to palette indices in the order they are first met, up to 256 of them.
class TColorPalette {
public:
    static constexpr int MaxColors = 256;
    // The colour's index (alpha ignored); -1 when the palette is full and the colour is not in it.
    int IndexOf(QRgb color) {
        const uint32_t key = color | 0xff000000u;   // never 0: 0 marks a free slot
        for (uint32_t slot = (key * 2654435761u) >> (32 - SlotBits);; slot = (slot + 1) & (SlotCount - 1)) {
            if (Keys[slot] == key) return Index[slot];
            if (Keys[slot] == 0) {
                if (Count == MaxColors) return -1;
                Keys[slot] = key;
                Index[slot] = uint8_t(Count);
                Colors[Count] = key;
                return Count++;
            }
        }
    }
    QList<QRgb> List() const { return QList<QRgb>(Colors, Colors + Count); }
    int Count = 0;
    QRgb Colors[MaxColors] = {};

private:
    static constexpr int SlotBits = 10;
    static constexpr uint32_t SlotCount = 1u << SlotBits;
    uint32_t Keys[SlotCount] = {};
    uint8_t Index[SlotCount] = {};
};

// Draws rows [top, top + rows) of a picture into the first `rows` rows of `band` (32-bit pixels).
using TBandPainter = std::function<void(QImage& band, int top, int rows)>;
// Draws rows [top, top + count) of a picture as palette indices: picture row top + y goes to the
// `width` bytes at out + y * stride. The painter may set repeats[y] (0 before) for a row it knows
// to be the same as the row above: the row is compressed without looking at it again.
using TIndexPainter =
    std::function<void(uint8_t* out, qsizetype stride, int top, int count, uint8_t* repeats)>;

// Writes a picture of width x height pixels, drawn from the top in bands of `bandRows` rows, as a
// PNG file: with a palette when the picture has at most 256 colours, else as 8-bit RGB. Rows go
// through the "up" filter (the row above subtracted), which makes the repeated rows of a picture
// drawn at a zoom of two all zeros. The file goes through a temporary file that replaces `path`
// only when it is complete. The same picture always gives the same bytes. Throws EInOutError.
void WritePng(const QString& path, int width, int height, int bandRows, const TBandPainter& paint);
// The same for a picture drawn straight as indices into `palette` (1 to 256 colours; every index
// drawn must be below its size): no colours to look up, a quarter of the bytes to draw.
void WriteIndexedPng(const QString& path, int width, int height, int bandRows,
                     const QList<QRgb>& palette, const TIndexPainter& paint);
