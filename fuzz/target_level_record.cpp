// A level record in its archive slot: load, statistics, check, drawing, and saves that must
// leave an unchanged record and everything outside the slot as they were (on the inputs that
// FuzzWrites picks).
#include "_builder.h"
#include "_errors.h"
#include "env.h"
#include <algorithm>
#include <vector>

namespace {
std::vector<uint8_t> TransBytes(const TMap& m, int count) {
    std::vector<uint8_t> all(m.TransBlockData, m.TransBlockData + m.TransBlockDataSize);
    all.insert(all.end(), m.TransBlockTail.begin(), m.TransBlockTail.end());
    all.resize(size_t(std::min<int>(count, int(all.size()))));
    return all;
}
}  // namespace

int FuzzLevelRecord(const uint8_t* data, size_t size) {
    FuzzStart();
    WriteRelease("[Basic]\nFirst_Level_File_Index=2\n[Tilesets]\nT=1.0\n[Levels]\nL=1\n");
    const QByteArray next(16, '\x5A');   // the entry after the level's slot
    const QByteArray archive = BuildArchive(
        {{FixedPalette()}, {FixedTiles()}, {QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))}, {next}});
    WriteFuzzFile("QUORBEL.LBR", archive);
    TFuzzEngine e(true, 0);
    TMap& m = e->Map;
    try {
        m.LoadFromArchive(0);
    } catch (const EEditorError&) {
        return 0;
    }
    try {
        e->Tileset.Select(0);
    } catch (const EEditorError&) {
    }
    (void)m.StatsText();
    (void)m.PointsText();
    (void)m.CheckErrors();
    const int cols = std::min<int>(m.Width, DrawCols), rows = std::min<int>(m.Height, DrawRows);
    DrawSome(*e.Engine, m.Cells, 0, 0, cols, rows);
    DrawSome(*e.Engine, m.Cells, m.Width - cols, m.Height - rows, cols, rows, false);
    if (!FuzzWrites(data, size)) return 0;

    // Saved back unchanged, the archive stays byte for byte as it was.
    m.SaveToArchive(0);
    FUZZ_CHECK(ReadFuzzFile("QUORBEL.LBR") == archive);

    // One column narrower, the record moves: the counted transformation blocks go with it whole,
    // the file keeps its size and the next entry is untouched.
    if (m.Width > 1) {
        const std::vector<uint8_t> blocks = TransBytes(m, m.TransBlockDataInUse());
        m.Resize(m.Width - 1, m.Height);
        m.SaveToArchive(0);
        const QByteArray after = ReadFuzzFile("QUORBEL.LBR");
        FUZZ_CHECK(after.size() == archive.size());
        FUZZ_CHECK(after.endsWith(next));
        m.LoadFromArchive(0);
        const std::vector<uint8_t> again = TransBytes(m, int(blocks.size()));
        FUZZ_CHECK(again == blocks);
    }

    // Out to a level file and back: the grid and the block come back.
    m.ExportFile(FuzzFolder() + "record.qbl");
    const int width = m.Width, height = m.Height;
    const TLevelBlock block = m.Block;
    m.ImportFile(FuzzFolder() + "record.qbl");
    FUZZ_CHECK(m.Width == width && m.Height == height);
    FUZZ_CHECK(std::memcmp(&block, &m.Block, sizeof block) == 0);
    return 0;
}
