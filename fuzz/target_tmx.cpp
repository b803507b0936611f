// A Tiled map, in XML or JSON (as the input's first character that is no blank says): read and
// checked whole, taken as the open level, written as a map again and read
// back, and saved into a slot. A map that is refused changes nothing; a map that is taken comes
// back from its own written form as the same level. The save into a slot is tried on the inputs
// that FuzzWrites picks.
#include "_builder.h"
#include "_errors.h"
#include "_tmx.h"
#include "env.h"
#include <QBuffer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

QByteArray SlotLevel() {
    TLevelData l(6, 4);
    for (int x = 0; x < 6; ++x) l.SetBackground(x, 3, uint16_t(x + 1));
    l.SetForeground(2, 2, 17);
    l.AddTransBlock(1, 1, 2, 2, {3, 4, 5, 6});
    l.AddObject(0, 16, 16, 0);
    return BuildLevelRecord(l) + QByteArray(3000, '\0');
}

// What the model holds of the level, kept in storage that each input reuses (the grid alone is
// 143,616 bytes).
struct TLevelState {
    bool Loaded = false;
    int LevelIndex = 0;
    int Width = 0, Height = 0;
    std::vector<uint8_t> Cells, Block, Trans;
};

template <class T>
const uint8_t* Bytes(const T* p) {
    return reinterpret_cast<const uint8_t*>(p);
}

void Keep(const TMap& m, TLevelState& s) {
    s.Loaded = m.Loaded;
    s.LevelIndex = m.LevelIndex;
    s.Width = m.Width;
    s.Height = m.Height;
    s.Cells.assign(Bytes(m.Cells), Bytes(m.Cells) + sizeof m.Cells);
    s.Block.assign(Bytes(&m.Block), Bytes(&m.Block) + sizeof m.Block);
    s.Trans.assign(m.TransBlockData, m.TransBlockData + m.TransBlockDataSize);
}

bool Holds(const TMap& m, const TLevelState& s) {
    return s.Loaded == m.Loaded && s.LevelIndex == m.LevelIndex && s.Width == m.Width && s.Height == m.Height &&
           std::memcmp(s.Cells.data(), m.Cells, sizeof m.Cells) == 0 &&
           std::memcmp(s.Block.data(), &m.Block, sizeof m.Block) == 0 &&
           s.Trans.size() == size_t(m.TransBlockDataSize) &&
           std::equal(s.Trans.begin(), s.Trans.end(), m.TransBlockData);
}

bool SameLevel(const TTmxLevel& a, const TTmxLevel& b) {
    return a.Width == b.Width && a.Height == b.Height && a.Cells == b.Cells &&
           std::memcmp(a.Block.get(), b.Block.get(), sizeof(TLevelBlock)) == 0 &&
           a.TransData == b.TransData;
}

}  // namespace

int FuzzTmx(const uint8_t* data, size_t size) {
    FuzzStart();
    WriteRelease("[Basic]\nFirst_Level_File_Index=2\n[Tilesets]\nT=1.0\nU=1.0\n[Levels]\nL=1\n");
    const QByteArray next(16, '\x5A');
    static const QByteArray archive = BuildArchive({{FixedPalette()}, {FixedTiles()}, {SlotLevel()}, {next}});
    WriteFuzzFileIfChanged("QUORBEL.LBR", archive);
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool json = input.trimmed().startsWith('{');
    const QString suffix = json ? ".tmj" : ".tmx";
    WriteFuzzFile("in" + suffix, input);
    TFuzzEngine e(true);
    TMap& m = e->Map;
    m.LoadFromArchive(0);
    m.FillArea(0, 0, 1, 1, 5);   // an edit of the open level
    static TLevelState before;
    Keep(m, before);

    TTmxLevel level;
    try {
        level = ReadTmx(FuzzFolder() + "in" + suffix);
    } catch (const EEditorError&) {
        FUZZ_CHECK(Holds(m, before));
        FUZZ_CHECK(m.Modified());
        FUZZ_CHECK(ReadFuzzFile("QUORBEL.LBR") == archive);
        return 0;
    }
    // What the reader hands over fits the model.
    FUZZ_CHECK(level.Width >= 1 && level.Width <= MaxMapWidth);
    FUZZ_CHECK(level.Height >= 1 && level.Height <= MaxMapHeight);
    FUZZ_CHECK(level.Cells.size() == size_t(MaxMapWidth) * MaxMapHeight);
    FUZZ_CHECK(level.Block != nullptr);
    FUZZ_CHECK(level.TransData.size() <= TransBlockCapacity);
    FUZZ_CHECK(level.Block->DoorCount <= 10 && level.Block->SwitchCount <= 25 &&
               level.Block->LockCount <= 15);

    TakeTmxLevel(m, level);
    FUZZ_CHECK(!m.Modified() && m.LevelIndex == -1);
    (void)m.StatsText();
    (void)m.CheckErrors();
    DrawSome(*e.Engine, m.Cells, 0, 0, std::min<int>(m.Width, DrawCols), std::min<int>(m.Height, DrawRows));

    // The level written as a map reads back as the same level.
    TTmxSheet sheet;
    sheet.Tileset = 0;
    sheet.Name = "T";
    sheet.ImageFile = "t.png";
    sheet.ImageWidth = 320;
    sheet.ImageHeight = 32;
    sheet.TileCount = 40;
    {
        QBuffer out;
        FUZZ_CHECK(out.open(QIODevice::WriteOnly));
        FUZZ_CHECK(WriteTmx(out, m, sheet, json ? TTiledFormat::Json : TTiledFormat::Xml));
        WriteFuzzFile("out" + suffix, out.data());
    }
    TTmxLevel again;
    try {
        again = ReadTmx(FuzzFolder() + "out" + suffix);
    } catch (const EEditorError& err) {
        std::fprintf(stderr, "the written map is refused: %s\n", qPrintable(err.Message));
        FUZZ_CHECK(!"a written map reads back");
    }
    FUZZ_CHECK(SameLevel(again, level));

    if (!FuzzWrites(data, size)) return 0;
    try {
        m.SaveToArchive(0);
    } catch (const EEditorError&) {
    }
    FUZZ_CHECK(ReadFuzzFile("QUORBEL.LBR").endsWith(next));
    return 0;
}
