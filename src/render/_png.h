#pragma once
// PNG pictures, written band by band: the bands are drawn in order, and compressed on two threads
// while the next ones are drawn.
#include <QImage>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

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
