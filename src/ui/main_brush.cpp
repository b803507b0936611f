// The brush: its picture on the Tiles page, the block cursor over the map, patterns, blocks,
// presets and the block clipboard.
#include "main.h"
#include "block_preset_dialog.h"
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <cstring>

using namespace MainTexts;

namespace {
QRect SheetTile(int t) { return QRect((t % 20) * 16, (t / 20) * 16, 16, 16); }

// A block as it shows in a picture: background always, foreground only in all-layers mode,
// drawn transparently; no marks, markers, objects or grid.
TRenderSettings BlockRenderSettings(bool allLayers) {
    TRenderSettings s;
    s.ShowBackground = true;
    s.ShowForeground = allLayers;
    s.TransparentForeground = true;
    s.ShowObjects = false;
    s.ShowMarkers = false;
    s.MarkTiles = false;
    s.ShowGrid = false;
    return s;
}
}  // namespace

void TMainWindow::BrushChanged() {
    if (IsMode(TileMode) && Usepredefinedtiles1->isChecked()) {
        if (PredefinedTileIndex >= 0 && PredefinedTileIndex < 64)
            SelectedTile = Tileset.PredefinedTiles[0][PredefinedTileIndex];
    } else {
        LoadBrush();
    }
    DrawBrushPreview();
    UpdateCursorOverlay();
    PressHandled = false;
    if (BlockPresetDialog) BlockPresetDialog->ShowPresetList(PresetKind, 0);
}

void TMainWindow::LoadBrush() {
    const int n = PresetKind == 0 ? PatternPresetIndex : BlockPresetIndex;
    if (n == -1) {
        if (PresetKind == 0)
            Map.SetPattern(StoredPattern);
        else
            *CurrentBlock = *StoredBlock;
    } else {
        // A number beyond the stored presets gives an empty preset.
        TPattern preset = {};
        if (n >= 0 && n < Tileset.PresetCounts[PresetKind][0]) preset = Tileset.Presets[PresetKind][0][n];
        if (PresetKind == 0) {
            Map.SetPattern(preset);
        } else {
            TMapBlock& b = *CurrentBlock;
            for (int x = 0; x < PatternMax; ++x)
                for (int y = 0; y < PatternMax; ++y) b.Cells[CellIndex(x, y)] = MakeCell(255, BlockNothing);
            b.Width = std::min<uint16_t>(preset.Width, PatternMax);
            b.Height = std::min<uint16_t>(preset.Height, PatternMax);
            for (int x = 0; x < b.Width; ++x)
                for (int y = 0; y < b.Height; ++y) {
                    TMapCell& c = b.Cells[CellIndex(x, y)];
                    c = MakeCell(preset.Tiles[x][y], CellForeground(c));
                }
        }
        btnSavePreset->hide();
    }
    DrawBlockCursor();
}

void TMainWindow::DrawBrushPreview() {
    QImage& img = BlockImage->Picture;
    img.fill(palette().color(QPalette::Button));
    BlockImage->update();
    if (!Map.Loaded || Tileset.TileSheet.isNull()) return;
    const QImage& sheet = Tileset.TileSheet;
    QPainter p(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    const QPen red(QColor(255, 0, 0), 0);
    if (IsMode(TileMode) && !Usepredefinedtiles1->isChecked()) {
        // The tile picker: tiles 0 to 255, sixteen per row, the selected one outlined in red.
        for (int t = 0; t < 256; ++t) p.drawImage(QRect(16 * (t % 16), 16 * (t / 16), 16, 16), sheet, SheetTile(t));
        if (SelectedTile < 256) {
            p.setPen(red);
            p.drawRect(16 * (SelectedTile % 16), 16 * (SelectedTile / 16), 15, 15);
        }
    } else if (IsMode(TileMode)) {
        // The predefined tiles, eight per row at 32 x 32.
        for (int i = 0; i < 64; ++i)
            p.drawImage(QRect(32 * (i % 8), 32 * (i / 8), 32, 32), sheet, SheetTile(Tileset.PredefinedTiles[0][i]));
        if (PredefinedTileIndex >= 0 && PredefinedTileIndex < 64) {
            p.setPen(red);
            p.drawRect(32 * (PredefinedTileIndex % 8), 32 * (PredefinedTileIndex / 8), 31, 31);
        }
    } else if (IsMode(PatternMode)) {
        const TPattern& pattern = Map.Pattern;
        const int w = std::min<int>(pattern.Width, PatternMax), h = std::min<int>(pattern.Height, PatternMax);
        const int ox = (256 - 32 * w) / 2, oy = (256 - 32 * h) / 2;
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                const int t = pattern.Tiles[x][y];
                if (t != 255) p.drawImage(QRect(ox + 32 * x, oy + 32 * y, 32, 32), sheet, SheetTile(t));
            }
    } else if (IsMode(BlockMode)) {
        const TMapBlock& b = *CurrentBlock;
        QString text;
        if (b.Width == 0 || b.Height == 0) text = EmptyBlock;
        if (b.Width > 8 || b.Height > 8) text = BlockTooBig;
        if (!text.isEmpty()) {
            p.setFont(font());
            p.setPen(palette().color(QPalette::WindowText));
            const QFontMetrics fm(p.font());
            p.drawText((256 - fm.horizontalAdvance(text)) / 2, 122 + fm.ascent(), text);
        } else {
            p.end();
            // The preview is always at the default scale, whatever the view's.
            const TViewGeometry g;
            Renderer.DrawMapAt(g, img, 0, 0, b.Width, b.Height, (256 - g.CellPixels() * b.Width) / 2,
                               (256 - g.CellPixels() * b.Height) / 2, b.Cells, 0,
                               BlockRenderSettings(cbAllLayers->isChecked()));
        }
    }
}

void TMainWindow::DrawBlockCursor() {
    if (!IsMode(BlockMode)) return;
    const TMapBlock& b = *CurrentBlock;
    const int w = std::min<int>(b.Width, MaxMapWidth), h = std::min<int>(b.Height, MaxMapHeight);
    // Only the block's top-left part can ever show (the cursor is cut at the view's edges), so
    // the picture holds no more than the view: a block of the largest level stays small.
    const int cols = std::min(w, std::max<int>(ViewWidth, 1));
    const int rows = std::min(h, std::max<int>(ViewHeight, 1));
    QImage& pic = CursorImage->Picture;
    const TViewGeometry& g = View();
    const int cell = g.CellPixels();
    const QSize size(cell * cols + 1, cell * rows + 1);
    if (pic.size() != size) pic = QImage(size, QImage::Format_RGB32);
    pic.fill(palette().color(QPalette::Window));
    if (Map.Loaded && cols > 0 && rows > 0)
        Renderer.DrawMapAt(g, pic, 0, 0, uint16_t(cols), uint16_t(rows), 0, 0, b.Cells, -1,
                           BlockRenderSettings(cbAllLayers->isChecked()));
    QPainter p(&pic);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(cbAllLayers->isChecked() ? QColor(128, 0, 0) : QColor(192, 32, 192), 0));
    // The outline runs around the whole block: pixels 0 .. cell w on both axes.
    p.drawRect(0, 0, cell * w, cell * h);
    p.end();
    CursorImage->update();
    FitBlockCursor();
    UpdateCursorOverlay();
}

void TMainWindow::FitBlockCursor() {
    const int cell = View().CellPixels();
    const int c = (CursorImage->x() - MapCanvas->x()) / cell;
    const int r = (CursorImage->y() - MapCanvas->y()) / cell;
    const int w = c + CurrentBlock->Width > ViewWidth ? cell * (ViewWidth - c) : cell * CurrentBlock->Width + 1;
    const int h = r + CurrentBlock->Height > ViewHeight ? cell * (ViewHeight - r) : cell * CurrentBlock->Height + 1;
    CursorImage->resize(std::max(0, w), std::max(0, h));
}

void TMainWindow::MoveBlockCursor(int dx, int dy) {
    if (ViewWidth == 0 || ViewHeight == 0) return;
    // The level cell under the preview's top-left corner, moved.
    const int cell = View().CellPixels();
    int column = ScrollX + (CursorImage->x() - MapCanvas->x()) / cell + dx;
    int row = ScrollY + (CursorImage->y() - MapCanvas->y()) / cell + dy;
    // The view follows a preview that leaves it, as far as the level goes (a scroll puts the
    // preview under the mouse; it is placed again below).
    if (column < ScrollX || column >= ScrollX + ViewWidth)
        MapScrollH->setValue(column < ScrollX ? column : column - ViewWidth + 1);
    if (row < ScrollY || row >= ScrollY + ViewHeight)
        MapScrollV->setValue(row < ScrollY ? row : row - ViewHeight + 1);
    column = std::clamp<int>(column, ScrollX, ScrollX + ViewWidth - 1);
    row = std::clamp<int>(row, ScrollY, ScrollY + ViewHeight - 1);
    CursorImage->move(MapCanvas->x() + cell * (column - ScrollX), MapCanvas->y() + cell * (row - ScrollY));
    FitBlockCursor();
}

void TMainWindow::BlockImageMouseDown(int x, int y) {
    if (IsMode(TileMode) && !Usepredefinedtiles1->isChecked()) {
        SelectedTile = uint16_t(16 * (y / 16) + x / 16);
        BrushChanged();
    } else if (IsMode(TileMode)) {
        PredefinedTileIndex = 8 * (y / 32) + x / 32;
        BrushChanged();
    } else if (IsMode(PatternMode) || IsMode(BlockMode)) {
        ShowPresetWindow();
    }
}

void TMainWindow::btnSavePresetClick() {
    int n;
    if (IsMode(PatternMode)) {
        n = Tileset.AddPreset(Map.Pattern, 0, 0);
        PatternPresetIndex = n;
    } else if (IsMode(BlockMode)) {
        const TMapBlock& b = *CurrentBlock;
        TPattern preset = {};
        preset.Width = std::min<uint16_t>(b.Width, PatternMax);
        preset.Height = std::min<uint16_t>(b.Height, PatternMax);
        for (int x = 0; x < preset.Width; ++x)
            for (int y = 0; y < preset.Height; ++y) preset.Tiles[x][y] = CellBackground(b.Cells[CellIndex(x, y)]);
        n = Tileset.AddPreset(preset, 1, 0);
        BlockPresetIndex = n;
    } else {
        return;
    }
    if (n == -1) {
        // The hand-made pattern or block stays in use (its preset index is -1).
        Prompts.MessageBox(ErrorTitle, PresetLimit, TPromptIcon::Error, TPromptButtons::Ok);
        return;
    }
    BlockPresetDialog->ShowPresetList(PresetKind, 0);
    btnSavePreset->hide();
}

void TMainWindow::PresetChosen(int kind, int number) {
    if (kind == 0)
        PatternPresetIndex = number;
    else
        BlockPresetIndex = number;
    BrushChanged();
}

void TMainWindow::PresetWindowKey(int key, Qt::KeyboardModifiers modifiers) { FormKeyDown(key, modifiers); }

void TMainWindow::Copy1Click() {
    if (!Map.Loaded || !IsMode(BlockMode)) return;
    auto* data = new QMimeData();
    data->setData(BlockClipboardFormat,
                  QByteArray(reinterpret_cast<const char*>(CurrentBlock.get()), sizeof(TMapBlock)));
    QGuiApplication::clipboard()->setMimeData(data);
}

void TMainWindow::Paste1Click() {
    if (!Map.Loaded) return;
    // Only an item the editor can use: exactly a block record, within the largest level.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(BlockClipboardFormat)) return;
    const QByteArray bytes = data->data(BlockClipboardFormat);
    auto item = std::make_unique<TMapBlock>();
    if (!ReadClipboardBlock(bytes.constData(), size_t(bytes.size()), *item)) return;
    if (!rbBlockMode->isChecked()) {
        rbBlockMode->setChecked(true);
        EditingModeChange();
    }
    if (cbAllLayers->isChecked() != (item->AllLayers != 0)) {
        cbAllLayers->setChecked(item->AllLayers != 0);
        EditingModeChange();
    }
    if (ActivePage() != TPage::Tiles) SetActivePage(TPage::Tiles);
    *CurrentBlock = *item;
    DrawBlockCursor();
    DrawBrushPreview();
}
