// The archive file as a whole: release detection, the entry table, slots, palettes, tile
// graphics and level records located through it.
#include "_errors.h"
#include "env.h"
#include <bitset>

// Writes the input as the whole archive under a release naming two tilesets and three levels, and
// stops if loading throws or finds no archive. It then checks that each entry lies within the
// file, that each tileset decodes to a count in range on a sheet of matching height, and that each
// level that loads has a size within the limits before making a new level.
int FuzzArchive(const uint8_t* data, size_t size) {
    FuzzStart();
    WriteRelease("[Basic]\nFirst_Level_File_Index=2\n[Tilesets]\nA=0.1\nB=1.0\n[Levels]\nL0=1\nL1=2\nL2=1\n");
    WriteFuzzFile("QUORBEL.LBR", QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    TFuzzEngine e(false);
    TArchive& a = e->Archive;
    try {
        a.Load();
    } catch (const EEditorError&) {
        return 0;
    }
    if (!a.Exists) return 0;
    FUZZ_CHECK(int(a.Entries.size()) == a.EntryCount);
    for (int i = 0; i < a.EntryCount; ++i) {
        try {
            FUZZ_CHECK(a.EntryOffset(i) <= a.EntryEnd(i));
            FUZZ_CHECK(qint64(a.EntryEnd(i)) <= a.FileSize);
        } catch (const EEditorError&) {
        }
    }
    for (int t = 0; t < 2; ++t) {
        QImage sheet;
        // Starting at -1, a decode that returns without setting the count fails the check below.
        int32_t count = -1;
        std::bitset<TileCount> masked;
        try {
            a.DecodeTileData(t, sheet, count, masked);
            FUZZ_CHECK(count >= 0 && count <= TileCount);
            // Twenty tiles per 16-pixel row: 41 tiles give (41 + 19) / 20 = 3 rows, 48 pixels.
            FUZZ_CHECK(sheet.height() == 16 * ((count + 19) / 20));
        } catch (const EEditorError&) {
        }
    }
    for (int level = 0; level < 3; ++level) {
        try {
            e->Map.LoadFromArchive(level);
            FUZZ_CHECK(e->Map.Width >= 1 && e->Map.Width <= MaxMapWidth);
            FUZZ_CHECK(e->Map.Height >= 1 && e->Map.Height <= MaxMapHeight);
            (void)e->Map.CheckErrors();
        } catch (const EEditorError&) {
        }
    }
    try {
        e->Map.NewLevel(1, 3, 2);
    } catch (const EEditorError&) {
    }
    return 0;
}
