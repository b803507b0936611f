// A custom tile image ("Load custom image"): the picture read by Qt, then the tile cache and the
// drawing of a level with it, whatever its size.
#include "_errors.h"
#include "env.h"
#include <QImageReader>
#include <cstdlib>

namespace {
constexpr qint64 MaxPixels = qint64(1) << 16;
}

int FuzzCustomImage(const uint8_t* data, size_t size) {
    FuzzStart();
    WriteFuzzFile("custom.bmp", QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QString path = FuzzFolder() + "custom.bmp";
    {
        // Larger pictures than 65,536 pixels (a sheet of 320 x 204, 12 rows of tiles; or 16 x
        // 4,096, 256 rows) only take longer to go through: every size of sheet and row is there.
        QImageReader reader(path);
        // A BMP header stores a picture drawn top-down with a negative height.
        const QSize s = reader.size();
        if (qint64(std::abs(s.width())) * std::abs(s.height()) > MaxPixels) return 0;
    }
    TFuzzEngine e(false);
    TMap& m = e->Map;
    m.NewLevel(0, DrawCols, DrawRows);   // a picture of the whole level that fits a small block
    for (int x = 0; x < m.Width; ++x)
        for (int y = 0; y < m.Height; ++y)
            m.Cell(x, y) = MakeCell(uint16_t((x * 97 + y * 23) % 600), uint16_t((x + y) % 3 ? 0 : x * y));
    try {
        e->Tileset.LoadCustomImage(path);
    } catch (const EEditorError&) {
        return 0;
    }
    // A sheet of thousands of tile rows (a BMP header may claim them for a file of a few bytes)
    // only makes the tile cache longer to fill.
    const QImage& sheet = e->Tileset.TileSheet;
    if (qint64(sheet.width()) * sheet.height() > MaxPixels || sheet.height() > 16 * 400) return 0;
    DrawSome(*e.Engine, m.Cells, 0, 0, m.Width, m.Height);
    const QImage picture = e->Renderer.RenderLevelPicture(TRenderSettings());
    FUZZ_CHECK(picture.size() == QSize(32 * m.Width, 32 * m.Height));
    return 0;
}
