// A custom tile image ("Load custom image"): the picture read by Qt, then the tile cache and the
// drawing of a level with it, whatever its size.
#include "_errors.h"
#include "env.h"
#include <QImageReader>

int FuzzCustomImage(const uint8_t* data, size_t size) {
    FuzzStart();
    WriteFuzzFile("custom.bmp", QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QString path = FuzzFolder() + "custom.bmp";
    {
        // Pictures of more than 4 million pixels only take longer to go through.
        QImageReader reader(path);
        const QSize s = reader.size();
        if (s.isValid() && qint64(s.width()) * s.height() > (qint64(1) << 22)) return 0;
    }
    TFuzzEngine e(false);
    TMap& m = e->Map;
    m.NewLevel(0, 12, 9);
    for (int x = 0; x < m.Width; ++x)
        for (int y = 0; y < m.Height; ++y)
            m.Cell(x, y) = MakeCell(uint16_t((x * 37 + y * 11) % 600), uint16_t((x + y) % 3 ? 0 : x * y));
    try {
        e->Tileset.LoadCustomImage(path);
    } catch (const EEditorError&) {
        return 0;
    }
    // A sheet of thousands of tile rows (a BMP header may claim them for a file of a few bytes)
    // only makes the tile cache longer to fill.
    const QImage& sheet = e->Tileset.TileSheet;
    if (qint64(sheet.width()) * sheet.height() > (qint64(1) << 22) || sheet.height() > 16 * 400) return 0;
    DrawSome(*e.Engine, m.Cells, 0, 0, m.Width, m.Height);
    const QImage picture = e->Renderer.RenderLevelPicture(TRenderSettings());
    FUZZ_CHECK(picture.size() == QSize(32 * m.Width, 32 * m.Height));
    return 0;
}
