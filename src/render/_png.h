#pragma once
// PNG pictures, written band by band: the bands are drawn (and their colours looked up) in order,
// and compressed on two threads while the next ones are drawn.
#include <QImage>
#include <QString>
#include <functional>

// Draws rows [top, top + rows) of a picture into the first `rows` rows of `band` (32-bit pixels).
using TBandPainter = std::function<void(QImage& band, int top, int rows)>;

// Writes a picture of width x height pixels, drawn from the top in bands of `bandRows` rows, as a
// PNG file: with a palette when the picture has at most 256 colours, else as 8-bit RGB. Rows go
// through the "up" filter (the row above subtracted), which makes the repeated rows of a picture
// drawn at a zoom of two all zeros. The file goes through a temporary file that replaces `path`
// only when it is complete. The same picture always gives the same bytes. Throws EInOutError.
void WritePng(const QString& path, int width, int height, int bandRows, const TBandPainter& paint);
