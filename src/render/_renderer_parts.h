#pragma once
// The renderer's own helpers, shared by its parts (_renderer*.cpp): raw access to 32-bit
// canvases, the tile cache's cell size, the key colour as a pixel and the pens of lines.
#include "_archive.h"
#include "_renderer.h"
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPen>
#include <algorithm>
#include <cstring>

namespace RendererParts {

inline constexpr int CellPixels = 32;   // a 16-pixel tile at the zoom of two (the tile cache's size)
inline constexpr int TilesPerSheetRow = 20;

inline bool Is32Bit(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

// Canvases are 32-bit images; anything else is converted once, in place.
inline void Ensure32Bit(QImage& canvas) {
    if (!canvas.isNull() && !Is32Bit(canvas)) canvas.convertTo(QImage::Format_RGB32);
}

// Raw access to a canvas for the row copies.
struct TPixels {
    uint32_t* Bits = nullptr;
    qsizetype Stride = 0;   // in pixels
    int Width = 0;
    int Height = 0;

    explicit TPixels(QImage& canvas) {
        if (canvas.isNull()) return;
        Bits = reinterpret_cast<uint32_t*>(canvas.bits());
        Stride = canvas.bytesPerLine() / 4;
        Width = canvas.width();
        Height = canvas.height();
    }
    uint32_t* Row(int y) const { return Bits + Stride * y; }
};

inline void FillRect(const TPixels& px, int left, int top, int w, int h, uint32_t color) {
    int x0 = std::max(left, 0), x1 = std::min(left + w, px.Width);
    int y0 = std::max(top, 0), y1 = std::min(top + h, px.Height);
    if (x0 >= x1 || y0 >= y1) return;
    for (int y = y0; y < y1; ++y) std::fill(px.Row(y) + x0, px.Row(y) + x1, color);
}

// The key colour written into an image: always opaque.
inline constexpr uint32_t KeyPixel = KeyColor | 0xff000000u;

inline QPen MakePen(QRgb color, int width, TPenStyle style = TPenStyle::Solid) {
    QPen pen(QColor::fromRgb(color), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (style == TPenStyle::Dotted) pen.setDashPattern({1.0, 1.0});
    return pen;
}

inline bool HaveGuiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace RendererParts
