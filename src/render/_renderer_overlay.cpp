// The renderer's cursor overlay: an outline over the map view whose pixels are saved first and
// put back later.
#include "_renderer.h"
#include "_renderer_parts.h"
#include <QPainter>

using namespace RendererParts;

// The cursor overlay

void TRenderer::DrawOverlay(QImage& canvas, uint16_t scrollX, uint16_t scrollY, uint16_t cols,
                            uint16_t rows, uint16_t x, uint16_t y, uint16_t w, uint16_t h,
                            TPenStyle penStyle, QColor color) {
    RestoreOverlay(canvas);
    Ensure32Bit(canvas);
    const TViewGeometry& g = ViewGeometry;
    const int l = g.LevelToCanvas(x, scrollX), t = g.LevelToCanvas(y, scrollY);
    const int r = g.LevelToCanvas(int(x) + int(w), scrollX);
    const int b = g.LevelToCanvas(int(y) + int(h), scrollY);
    // The view, and never more than the canvas holds.
    const int sl = std::max(l, 0), st = std::max(t, 0);
    const int sr = std::min({r + 1, g.CellPixels() * int(cols), canvas.width()});
    const int sb = std::min({b + 1, g.CellPixels() * int(rows), canvas.height()});
    SaveRect = QRect(sl, st, std::max(sr - sl, 0), std::max(sb - st, 0));
    if (sr <= sl || sb <= st) return;

    const int needW = std::max(SaveBitmap.width(), sr - sl);
    const int needH = std::max(SaveBitmap.height(), sb - st);
    if (SaveBitmap.isNull() || needW > SaveBitmap.width() || needH > SaveBitmap.height()) {
        QImage bigger(needW, needH, QImage::Format_RGB32);
        if (bigger.isNull()) return;   // no memory: draw no overlay rather than lose pixels
        bigger.fill(0xff000000u);
        SaveBitmap = bigger;
    }
    TPixels from(canvas);
    TPixels to(SaveBitmap);
    for (int yy = st; yy < sb; ++yy)
        std::memcpy(to.Row(yy - st), from.Row(yy) + sl, size_t(sr - sl) * 4);
    SaveValid = true;
    Damage |= SaveRect;

    if (r <= l || b <= t) return;
    // An outline that lies wholly in the saved pixels is drawn from its shape (the painter's
    // pixels found once per size and pen); one cut by the view's edge goes through the painter,
    // whose dots depend on where the cut falls.
    if (SaveRect.contains(QRect(l, t, r - l, b - t))) {
        if (const std::vector<uint32_t>* shape = OutlineShape(r - l, b - t, penStyle)) {
            TPixels px(canvas);
            const uint32_t c = color.rgb() | 0xff000000u;
            for (uint32_t o : *shape) px.Row(t + int(o >> 16))[l + int(o & 0xffff)] = c;
            return;
        }
    }
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipRect(SaveRect);   // everything drawn can be put back
    p.setBrush(Qt::NoBrush);
    p.setPen(MakePen(color.rgb(), 1, penStyle));
    p.drawRect(QRect(l, t, r - l - 1, b - t - 1));
}

// The pixels of an outline of w x h pixels (as Frame1 draws it with a 1-pixel pen) relative to its
// top-left corner, each as row << 16 | column; null for outlines too large to keep.
const std::vector<uint32_t>* TRenderer::OutlineShape(int w, int h, TPenStyle style) {
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return nullptr;
    for (size_t i = 0; i < Outlines.size(); ++i)
        if (Outlines[i].W == w && Outlines[i].H == h && Outlines[i].Style == style) {
            if (i > 0) std::swap(Outlines[i], Outlines[0]);   // the newest in front
            return &Outlines[0].Pixels;
        }
    QImage img(w, h, QImage::Format_ARGB32);
    if (img.isNull()) return nullptr;
    img.fill(0);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Qt::NoBrush);
        p.setPen(MakePen(qRgb(0, 0, 0), 1, style));
        p.drawRect(QRect(0, 0, w - 1, h - 1));
    }
    TOutline outline{w, h, style, {}};
    // Only the frame's rows and columns can hold pixels.
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        const bool edgeRow = y == 0 || y == h - 1;
        for (int x = 0; x < w; x = (edgeRow || x == w - 1) ? x + 1 : w - 1)
            if (qAlpha(row[x])) outline.Pixels.push_back(uint32_t(y) << 16 | uint32_t(x));
    }
    if (Outlines.size() >= 8) Outlines.pop_back();
    Outlines.insert(Outlines.begin(), std::move(outline));
    return &Outlines[0].Pixels;
}

void TRenderer::RestoreOverlay(QImage& canvas) {
    if (!SaveValid) return;
    SaveValid = false;
    Ensure32Bit(canvas);
    // The canvas may have been resized since; only what still fits goes back.
    const QRect target = SaveRect & canvas.rect() & QRect(SaveRect.topLeft(), SaveBitmap.size());
    if (target.isEmpty()) return;
    Damage |= target;
    TPixels to(canvas);
    TPixels from(SaveBitmap);
    for (int y = target.top(); y <= target.bottom(); ++y)
        std::memcpy(to.Row(y) + target.left(),
                    from.Row(y - SaveRect.top()) + (target.left() - SaveRect.left()),
                    size_t(target.width()) * 4);
}

