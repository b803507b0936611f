// The brush: its picture on the Tiles page, the block cursor over the map, patterns, blocks,
// presets and the block clipboard.
#include "main.h"
#include <QPainter>
#include <QRadioButton>
#include <QTabWidget>

void TMainWindow::BrushChanged() {
    if (IsMode(TileMode) && Usepredefinedtiles1->isChecked()) {
        if (PredefinedTileIndex >= 0 && PredefinedTileIndex < 64)
            SelectedTile = Tileset.PredefinedTiles[0][PredefinedTileIndex];
    }
    DrawBrushPreview();
    UpdateCursorOverlay();
    PressHandled = false;
}

void TMainWindow::DrawBrushPreview() {
    QImage& img = BlockImage->Picture;
    img.fill(palette().color(QPalette::Button));
    BlockImage->update();
    if (!Map.Loaded || Tileset.TileSheet.isNull()) return;
    const QImage& sheet = Tileset.TileSheet;
    QPainter p(&img);
    auto tileRect = [](int t) { return QRect((t % 20) * 16, (t / 20) * 16, 16, 16); };
    if (IsMode(TileMode) && !Usepredefinedtiles1->isChecked()) {
        // The tile picker: tiles 0 to 255, sixteen per row, the selected one outlined in red.
        for (int t = 0; t < 256; ++t)
            p.drawImage(QRect(16 * (t % 16), 16 * (t / 16), 16, 16), sheet, tileRect(t));
        p.setPen(QPen(QColor(255, 0, 0), 0));
        p.setBrush(Qt::NoBrush);
        const int s = SelectedTile % 256;
        p.drawRect(16 * (s % 16), 16 * (s / 16), 15, 15);
    } else if (IsMode(TileMode)) {
        // The predefined tiles, eight per row at 32 x 32.
        for (int i = 0; i < 64; ++i)
            p.drawImage(QRect(32 * (i % 8), 32 * (i / 8), 32, 32), sheet,
                        tileRect(Tileset.PredefinedTiles[0][i]));
        if (PredefinedTileIndex >= 0 && PredefinedTileIndex < 64) {
            p.setPen(QPen(QColor(255, 0, 0), 0));
            p.setBrush(Qt::NoBrush);
            p.drawRect(32 * (PredefinedTileIndex % 8), 32 * (PredefinedTileIndex / 8), 31, 31);
        }
    }
}


void TMainWindow::FitBlockCursor() {
    const int c = (CursorImage->x() - MapCanvas->x()) / 32;
    const int r = (CursorImage->y() - MapCanvas->y()) / 32;
    const int w = c + CurrentBlock->Width > ViewWidth ? 32 * (ViewWidth - c) : 32 * CurrentBlock->Width + 1;
    const int h = r + CurrentBlock->Height > ViewHeight ? 32 * (ViewHeight - r) : 32 * CurrentBlock->Height + 1;
    CursorImage->resize(std::max(0, w), std::max(0, h));
}

