// A standalone level file: import, statistics, check, drawing, and (on the inputs that FuzzWrites
// picks) export and a save into a slot.
#include "_builder.h"
#include "_errors.h"
#include "env.h"
#include <algorithm>

namespace {
QByteArray SlotLevel() {
    TLevelData l(6, 4);
    for (int x = 0; x < 6; ++x) l.SetBackground(x, 3, uint16_t(x + 1));
    l.SetForeground(2, 2, 17);
    l.AddTransBlock(1, 1, 2, 2, {3, 4, 5, 6});
    l.AddObject(0, 16, 16, 0);
    return BuildLevelRecord(l) + QByteArray(3000, '\0');
}
}  // namespace

int FuzzQbl(const uint8_t* data, size_t size) {
    FuzzStart();
    WriteRelease("[Basic]\nFirst_Level_File_Index=2\n[Tilesets]\nT=1.0\nU=1.0\n[Levels]\nL=1\n");
    const QByteArray next(16, '\x5A');
    static const QByteArray archive = BuildArchive({{FixedPalette()}, {FixedTiles()}, {SlotLevel()}, {next}});
    WriteFuzzFileIfChanged("QUORBEL.LBR", archive);
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    WriteFuzzFile("in.qbl", input);
    TFuzzEngine e(true, 0);
    TMap& m = e->Map;
    m.LoadFromArchive(0);
    try {
        m.ImportFile(FuzzFolder() + "in.qbl");
    } catch (const EEditorError&) {
        return 0;
    }
    (void)m.StatsText();
    (void)m.CheckErrors();
    DrawSome(*e.Engine, m.Cells, 0, 0, std::min<int>(m.Width, DrawCols), std::min<int>(m.Height, DrawRows));
    if (!FuzzWrites(data, size)) return 0;

    // Exported again, the file holds what was imported (after the header's tileset byte).
    m.ExportFile(FuzzFolder() + "out.qbl");
    const QByteArray out = ReadFuzzFile("out.qbl");
    FUZZ_CHECK(out.size() == 13346 + 3 * m.Width * m.Height);
    FUZZ_CHECK(out.mid(4) == input.mid(4, out.size() - 4));

    try {
        m.SaveToArchive(0);
    } catch (const EEditorError&) {
    }
    FUZZ_CHECK(ReadFuzzFile("QUORBEL.LBR").endsWith(next));
    return 0;
}
