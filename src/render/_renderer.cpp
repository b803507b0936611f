#include "_renderer.h"
#include "_archive.h"
#include "_errors.h"
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

TRenderer::TRenderer(const TMap& map, const TTileset& tileset) : Map(map), Tileset(tileset) {}

void TRenderer::Initialize() {
    SaveBitmap = QImage(128, 128, QImage::Format_RGB32);
    SaveBitmap.fill(0);
}

// The mask of a tile sheet: white where the sheet shows the key colour, black elsewhere. A mask
// cached on disk is reused as it stands, whatever the sheet holds now.
void TRenderer::BuildMask(const QImage& sheet, QImage& mask, const QString& path) {
    if (QFileInfo::exists(path)) {
        QImage loaded;
        if (!loaded.load(path, "BMP"))
            throw EInOutError(path + ": the mask file cannot be read as a BMP image");
        mask = loaded.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        return;
    }
    const QImage src = sheet.format() == QImage::Format_RGB32 || sheet.format() == QImage::Format_ARGB32
                           ? sheet
                           : sheet.convertToFormat(QImage::Format_RGB32);
    QImage m(src.width(), src.height(), QImage::Format_Mono);
    m.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    m.fill(0);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < src.width(); ++x)
            if ((row[x] | 0xff000000u) == KeyColor) m.setPixel(x, y, 1);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(path + ": cannot create the mask file (" + file.errorString() + ")");
    if (!m.save(&file, "BMP") || !file.commit())
        throw EInOutError(path + ": cannot write the mask file (" + file.errorString() + ")");
    mask = m;
}

void TRenderer::BeginChange() {
    if (!DirtyValid) SkipNextDraw = true;
}

void TRenderer::InvalidateTile(uint16_t x, uint16_t y) {
    if (DirtyValid) {
        DirtyRect[0] = std::min<int32_t>(DirtyRect[0], x);
        DirtyRect[1] = std::min<int32_t>(DirtyRect[1], y);
        DirtyRect[2] = std::max<int32_t>(DirtyRect[2], x);
        DirtyRect[3] = std::max<int32_t>(DirtyRect[3], y);
    } else {
        DirtyRect[0] = DirtyRect[2] = x;
        DirtyRect[1] = DirtyRect[3] = y;
        DirtyValid = true;
    }
    SkipNextDraw = false;
}

void TRenderer::DrawMap(QImage&, uint16_t, uint16_t, uint16_t, uint16_t, int, int, const TMapCell*, int,
                        const TRenderSettings&, bool) {}
void TRenderer::DrawMiniMap(QImage&, const TMapCell*, int, int) {}
void TRenderer::DrawOverlay(QImage&, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t,
                            uint16_t, TPenStyle, QColor) {}
void TRenderer::RestoreOverlay(QImage&) {}
