// The clipboard item "QuorbelEditorBlock": read, pasted into a level in both layer modes, drawn,
// undone and redone. An input shorter than the item is taken as its first bytes (the rest zero),
// so that the header and the first cells are what the fuzzer changes.
#include "env.h"
#include <algorithm>
#include <cstring>
#include <vector>

int FuzzClipboard(const uint8_t* data, size_t size) {
    FuzzStart();
    static std::vector<uint8_t> item(sizeof(TMapBlock));
    static const auto block = std::make_unique<TMapBlock>();   // made once: it is large
    // The item as given: only one of exactly 143,624 bytes within the largest level is taken.
    const bool fits = size == sizeof(TMapBlock) && (data[0] | (data[1] << 8)) <= MaxMapWidth &&
                      (data[2] | (data[3] << 8)) <= MaxMapHeight;
    FUZZ_CHECK(ReadClipboardBlock(data, size, *block) == fits);
    std::fill(item.begin(), item.end(), 0);
    std::memcpy(item.data(), data, std::min(size, item.size()));
    if (!ReadClipboardBlock(item.data(), item.size(), *block)) return 0;
    FUZZ_CHECK(block->Width <= MaxMapWidth && block->Height <= MaxMapHeight);

    TFuzzEngine e(false);
    TMap& m = e->Map;
    m.NewLevel(0, 40, 30);
    m.PasteBlock(3, 2, block->Layer, block->AllLayers != 0, *block);
    m.PasteBlock(m.Width - 2, m.Height - 1, 1, false, *block);
    const int w = std::min<int>(block->Width, m.Width), h = std::min<int>(block->Height, m.Height);
    std::vector<TMapCell> under;   // the level under the block at (0, 0)
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) under.push_back(m.Cell(x, y));
    m.PasteBlock(0, 0, 0, true, *block);
    DrawSome(*e.Engine, block->Cells, 0, 0, std::min<int>(std::max<int>(block->Width, 1), DrawCols),
             std::min<int>(std::max<int>(block->Height, 1), DrawRows), false);
    DrawSome(*e.Engine, m.Cells, 0, 0, DrawCols, DrawRows);
    // Pasted whole at (0, 0), the level holds the block's cells there; where the block's
    // foreground holds nothing (BlockNothing), the level keeps its own foreground.
    for (int x = 0, i = 0; x < w; ++x)
        for (int y = 0; y < h; ++y, ++i) {
            const TMapCell c = block->Cells[CellIndex(x, y)];
            const uint16_t fg = CellForeground(c) == BlockNothing ? CellForeground(under[size_t(i)]) : CellForeground(c);
            FUZZ_CHECK(m.Cell(x, y) == MakeCell(CellBackground(c), fg));
        }
    m.Undo();
    m.Undo();
    m.Undo();
    for (int x = 0; x < m.Width; ++x)
        for (int y = 0; y < m.Height; ++y) FUZZ_CHECK(m.Cell(x, y) == 0);
    m.Redo();
    return 0;
}
