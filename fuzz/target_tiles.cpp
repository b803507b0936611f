// A tileset's tile graphics entry: decoding, the mask, the tile cache and the drawing of tiles.
#include "_builder.h"
#include "_errors.h"
#include "env.h"
#include <QFile>

// Puts the input as the tile graphics entry after a fixed palette, selects the tileset and stops
// if that throws. It then checks the decoded count, the sheet height, and that the mask matches
// the sheet, and draws a small level built from the tiles.
int FuzzTiles(const uint8_t* data, size_t size) {
    FuzzStart();
    WriteRelease("[Tilesets]\nT=1.0\n");
    WriteFuzzFile("QUORBEL.LBR",
                  BuildArchive({{FixedPalette()}, {QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))}}));
    QFile::remove(FuzzFolder() + "tilesets/T_mask.bmp");   // built anew for each input
    TFuzzEngine e(true);
    try {
        e->Tileset.Select(0);
    } catch (const EEditorError&) {
        return 0;
    }
    const int count = e->Tileset.DecodedTileCount;
    FUZZ_CHECK(count >= 0 && count <= TileCount);
    FUZZ_CHECK(e->Tileset.TileSheet.height() == 16 * ((count + 19) / 20));
    FUZZ_CHECK(e->Tileset.MaskSheet.size() == e->Tileset.TileSheet.size());

    TMap& m = e->Map;
    m.NewLevel(0, 11, 7);
    for (int x = 0; x < m.Width; ++x)
        for (int y = 0; y < m.Height; ++y) {
            // Ids reach count + 2, past the decoded tiles. Masked ids go in the foreground over
            // background x.
            const uint16_t t = uint16_t((x * 7 + y) % (count + 3));
            m.Cell(x, y) = e->Tileset.IsMasked(t) ? MakeCell(uint16_t(x), t) : MakeCell(t, 0);
        }
    DrawSome(*e.Engine, m.Cells, 0, 0, m.Width, m.Height);
    return 0;
}
