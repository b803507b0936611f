// The Tiles page: its controls, the brush they choose (tiles, patterns, blocks and presets) and
// what it does on the map.
#include "page_tiles.h"
#include "_engine.h"
#include "_prompts.h"
#include "main_texts.h"
#include "map_view.h"
#include "page_parts.h"
#include "widgets.h"
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

using namespace MainTexts;
using namespace PageParts;

namespace {
// Gives tile t's 16 x 16 source square on the tile sheet, which holds twenty tiles per row; tile
// 45 lies in row 2, column 5, at (80, 32).
QRect SheetTile(int t) { return QRect((t % 20) * 16, (t / 20) * 16, 16, 16); }
}  // namespace

// Both blocks start zeroed, so their width and height stay 0 until a copy or a preset fills them;
// block mode then previews the empty-block text.
TTilesPage::TTilesPage(TTilesHost& host, TMapView& view, TEngine& engine, TPrompts& prompts)
    : CurrentBlock(MakeZeroed<TMapBlock>()),
      StoredBlock(MakeZeroed<TMapBlock>()),
      Host(host),
      View(view),
      Map(engine.Map),
      Tileset(engine.Tileset),
      Renderer(engine.Renderer),
      Prompts(prompts) {
    setObjectName("PageTiles");
    BlockImageFrame = Named(new QFrame(this), "BlockImageFrame");
    BlockImageFrame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    BlockImageFrame->setGeometry(4, 4, 260, 260);
    BlockImage = Named(new TImageWidget(this), "BlockImage");
    BlockImage->setGeometry(6, 6, 256, 256);
    BlockImage->Picture = QImage(256, 256, QImage::Format_RGB32);
    // The button colour is also the background that DrawBrushPreview clears to, so an unloaded map
    // shows a blank face.
    BlockImage->Picture.fill(palette().color(QPalette::Button));
    BlockImage->OnMouseDown = [this](QMouseEvent* e) {
        // The position is relative to BlockImage, so these are the picture's own pixels, which
        // BlockImageMouseDown divides into tile cells. It runs inside TilesGuard, so an error ends
        // the click and is reported.
        const QPoint p = e->position().toPoint();
        Host.TilesGuard([&] { BlockImageMouseDown(p.x(), p.y()); });
    };

    rbTileMode = Named(new QRadioButton("Tile mode", this), "rbTileMode");
    rbTileMode->setGeometry(8, 270, 120, 20);
    rbPatternMode = Named(new QRadioButton("Pattern mode", this), "rbPatternMode");
    rbPatternMode->setGeometry(8, 290, 120, 20);
    rbBlockMode = Named(new QRadioButton("Block mode", this), "rbBlockMode");
    rbBlockMode->setGeometry(8, 310, 120, 20);
    rbTileMode->setChecked(true);
    cbAllLayers = Named(new QCheckBox("All layers mode", this), "cbAllLayers");
    cbAllLayers->setGeometry(8, 334, 124, 20);
    // All four buttons share one handler. NoFocus keeps a click from taking the keyboard focus.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{rbTileMode, rbPatternMode, rbBlockMode, cbAllLayers}) {
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QAbstractButton::clicked, this, [this] { Host.TilesGuard([this] { EditingModeChange(); }); });
    }

    lbBrushWidth = Label(this, "lbBrushWidth", "Brush width:", 136, 270);
    lbBrushHeight = Label(this, "lbBrushHeight", "Brush height:", 136, 310);
    // Both sliders cover 1 to 8 cells in steps of 1. A change only updates the number labels,
    // because the map handlers read the slider values at each press.
    auto makeTrack = [&](const char* name, int y) {
        auto* t = Named(new QSlider(Qt::Horizontal, this), name);
        t->setRange(1, 8);
        t->setValue(1);
        t->setPageStep(1);
        t->setTickPosition(QSlider::TicksBelow);
        t->setTickInterval(1);
        t->setFocusPolicy(Qt::NoFocus);
        t->setGeometry(132, y, 104, 22);
        connect(t, &QSlider::valueChanged, this, [this] { Host.TilesGuard([this] { tbBrushSizeChange(); }); });
        return t;
    };
    tbBrushWidth = makeTrack("tbBrushWidth", 286);
    tbBrushHeight = makeTrack("tbBrushHeight", 326);
    lbBrushWidthVal = Label(this, "lbBrushWidthVal", "1", 242, 289);
    lbBrushHeightVal = Label(this, "lbBrushHeightVal", "1", 242, 329);

    btnSavePreset = Button(this, "btnSavePreset", SavePatternAsPreset, QRect(140, 356, 121, 21));
    // Wide enough for either caption in the window's face: the button grows to the left, its
    // right edge where the layout puts it.
    int width = btnSavePreset->width();
    // After the loop the caption is SavePatternAsPreset; each place that shows the button sets its
    // caption first.
    for (const char* caption : {SaveBlockAsPreset, SavePatternAsPreset}) {
        btnSavePreset->setText(caption);
        width = std::max(width, btnSavePreset->sizeHint().width());
    }
    btnSavePreset->setGeometry(261 - width, 356, width, 21);
    // The button stays hidden until a selection copies a hand-made pattern or block.
    btnSavePreset->hide();
    connect(btnSavePreset, &QPushButton::clicked, this, [this] { Host.TilesGuard([this] { btnSavePresetClick(); }); });
}

TTilesPage::~TTilesPage() = default;

TTilesPage::TMode TTilesPage::Mode() const {
    // Returns None on any other page, so the map handlers that switch on Mode() do nothing there.
    // Modes and MapDoubleClick read the buttons directly instead.
    if (!Host.TilesPageActive()) return TMode::None;
    if (rbTileMode->isChecked()) return TMode::Tile;
    if (rbPatternMode->isChecked()) return TMode::Pattern;
    if (rbBlockMode->isChecked()) return TMode::Block;
    return TMode::None;
}

// ---------------------------------------------------------------------------------------------
// The controls

void TTilesPage::EditingModeChange() {
    // Only pattern mode gives 0; tile mode and block mode both give 1, so the preset window shows
    // block presets in tile mode too.
    PresetKind = rbPatternMode->isChecked() ? 0 : 1;
    BrushChanged();
    Host.TilesModeChanged();
    // The save button is hidden on every mode change, even though the hand-made copy stays stored.
    btnSavePreset->hide();
}

void TTilesPage::SetModeButton(QAbstractButton* button, bool checked) {
    // Returning early keeps EditingModeChange to one run per real change. It has to be called here
    // because setChecked does not emit clicked, so the connected handler does not run.
    if (button->isChecked() == checked) return;
    button->setChecked(checked);
    EditingModeChange();
}

void TTilesPage::tbBrushSizeChange() {
    lbBrushWidthVal->setText(QString::number(tbBrushWidth->value()));
    lbBrushHeightVal->setText(QString::number(tbBrushHeight->value()));
}

// ---------------------------------------------------------------------------------------------
// The brush

void TTilesPage::BrushChanged() {
    if (Mode() == TMode::Tile && Host.TilesUsePredefined()) {
        // An index outside 0 to 63 (for example -1 after a middle click found no matching
        // predefined tile) leaves SelectedTile as it was.
        if (PredefinedTileIndex >= 0 && PredefinedTileIndex < 64)
            SelectedTile = Tileset.PredefinedTiles[0][PredefinedTileIndex];
    } else {
        // Every other case, plain tile mode included, reloads the pattern or the block, whichever
        // PresetKind picks.
        LoadBrush();
    }
    // The preview is drawn first, then the cursor overlay and the press cycle follow, and finally
    // the preset window is told which kind to list.
    DrawBrushPreview();
    View.UpdateCursorOverlay();
    View.OpenPress();
    Host.TilesPresetKind(PresetKind);
}

void TTilesPage::LoadBrush() {
    // This is the preset index of the current kind; -1 stands for the hand-made copy, which is
    // restored from StoredPattern or StoredBlock.
    const int n = PresetKind == 0 ? PatternPresetIndex : BlockPresetIndex;
    if (n == -1) {
        if (PresetKind == 0)
            Map.SetPattern(StoredPattern);
        else
            *CurrentBlock = *StoredBlock;
    } else {
        // A number beyond the stored presets gives an empty preset.
        TPattern preset = {};
        // Any number outside the stored count, other than -1, leaves the preset empty at width and
        // height 0.
        if (n >= 0 && n < Tileset.PresetCounts[PresetKind][0]) preset = Tileset.Presets[PresetKind][0][n];
        if (PresetKind == 0) {
            Map.SetPattern(preset);
        } else {
            TMapBlock& b = *CurrentBlock;
            // Every PatternMax x PatternMax cell is first set to tile 255 with BlockNothing, so
            // cells outside the preset's size hold nothing from an earlier block.
            for (int x = 0; x < PatternMax; ++x)
                for (int y = 0; y < PatternMax; ++y) b.Cells[CellIndex(x, y)] = MakeCell(255, BlockNothing);
            // The size is capped at PatternMax so the loops below stay inside Tiles and Cells.
            b.Width = std::min<uint16_t>(preset.Width, PatternMax);
            b.Height = std::min<uint16_t>(preset.Height, PatternMax);
            for (int x = 0; x < b.Width; ++x)
                for (int y = 0; y < b.Height; ++y) {
                    TMapCell& c = b.Cells[CellIndex(x, y)];
                    // This keeps the foreground that was just cleared to BlockNothing and replaces
                    // only the background with the preset's tile.
                    c = MakeCell(preset.Tiles[x][y], CellForeground(c));
                }
        }
        // Choosing a preset hides the save button; the -1 branch leaves it as it is.
        btnSavePreset->hide();
    }
    // The block cursor is redrawn from CurrentBlock whatever the mode, even after only the pattern
    // changed.
    DrawBlockCursor();
}

void TTilesPage::DrawBlockCursor() { View.DrawBlockCursor(*CurrentBlock, cbAllLayers->isChecked()); }

void TTilesPage::DrawBrushPreview() {
    QImage& img = BlockImage->Picture;
    img.fill(palette().color(QPalette::Button));
    BlockImage->update();
    // Until a map is loaded and a tile sheet exists, the picture stays plain background.
    if (!Map.Loaded || Tileset.TileSheet.isNull()) return;
    const QImage& sheet = Tileset.TileSheet;
    const TMode mode = Mode();
    QPainter p(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    const QPen red(QColor(255, 0, 0), 0);
    if (mode == TMode::Tile && !Host.TilesUsePredefined()) {
        // The tile picker: tiles 0 to 255, sixteen per row, the selected one outlined in red.
        for (int t = 0; t < 256; ++t) p.drawImage(QRect(16 * (t % 16), 16 * (t / 16), 16, 16), sheet, SheetTile(t));
        if (SelectedTile < 256) {
            p.setPen(red);
            // A 15 x 15 rectangle drawn with the cosmetic pen covers the 16 pixel cell exactly.
            p.drawRect(16 * (SelectedTile % 16), 16 * (SelectedTile / 16), 15, 15);
        }
    } else if (mode == TMode::Tile) {
        // The predefined tiles, eight per row at 32 x 32.
        for (int i = 0; i < 64; ++i)
            p.drawImage(QRect(32 * (i % 8), 32 * (i / 8), 32, 32), sheet, SheetTile(Tileset.PredefinedTiles[0][i]));
        // As in the plain picker, an index outside 0 to 63 draws no outline.
        if (PredefinedTileIndex >= 0 && PredefinedTileIndex < 64) {
            p.setPen(red);
            p.drawRect(32 * (PredefinedTileIndex % 8), 32 * (PredefinedTileIndex / 8), 31, 31);
        }
    } else if (mode == TMode::Pattern) {
        const TPattern& pattern = Map.Pattern;
        const int w = std::min<int>(pattern.Width, PatternMax), h = std::min<int>(pattern.Height, PatternMax);
        // This centres the pattern at 32 pixels a tile; a 3 x 2 pattern gives ox = (256 - 96) / 2
        // = 80 and oy = (256 - 64) / 2 = 96. Tiles of value 255 are left as background.
        const int ox = (256 - 32 * w) / 2, oy = (256 - 32 * h) / 2;
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                const int t = pattern.Tiles[x][y];
                if (t != 255) p.drawImage(QRect(ox + 32 * x, oy + 32 * y, 32, 32), sheet, SheetTile(t));
            }
    } else if (mode == TMode::Block) {
        const TMapBlock& b = *CurrentBlock;
        QString text;
        if (b.Width == 0 || b.Height == 0) text = EmptyBlock;
        // The too-big text is set second, so it wins when both hold, as with width 0 and height 9.
        // The text is centred horizontally, with its baseline at 122 plus the font ascent.
        if (b.Width > 8 || b.Height > 8) text = BlockTooBig;
        if (!text.isEmpty()) {
            p.setFont(font());
            p.setPen(palette().color(QPalette::WindowText));
            const QFontMetrics fm(p.font());
            p.drawText((256 - fm.horizontalAdvance(text)) / 2, 122 + fm.ascent(), text);
        } else {
            // The painter on img is ended before the renderer draws into the same image.
            p.end();
            // The preview is always at the default scale, whatever the view's.
            const TViewGeometry g;
            // These offsets centre the block: a 4 x 3 block at c pixels per cell starts at ((256 -
            // 4c) / 2, (256 - 3c) / 2).
            Renderer.DrawMapAt(g, img, 0, 0, b.Width, b.Height, (256 - g.CellPixels() * b.Width) / 2,
                               (256 - g.CellPixels() * b.Height) / 2, b.Cells, 0,
                               BlockRenderSettings(cbAllLayers->isChecked()));
        }
    }
}

void TTilesPage::BlockImageMouseDown(int x, int y) {
    const TMode mode = Mode();
    if (mode == TMode::Tile && !Host.TilesUsePredefined()) {
        // A click at (40, 70) picks 16 * 4 + 2 = tile 66, which is the inverse of the picker's
        // layout.
        SelectedTile = uint16_t(16 * (y / 16) + x / 16);
        BrushChanged();
    } else if (mode == TMode::Tile) {
        // A click at (70, 100) picks 8 * 3 + 2 = predefined tile 26.
        PredefinedTileIndex = 8 * (y / 32) + x / 32;
        BrushChanged();
    } else if (mode == TMode::Pattern || mode == TMode::Block) {
        // In pattern or block mode the picture opens the preset window instead of picking
        // anything.
        Host.TilesShowPresetWindow();
    }
}

void TTilesPage::btnSavePresetClick() {
    int n;
    const TMode mode = Mode();
    if (mode == TMode::Pattern) {
        // AddPreset returns -1 when no more presets fit; the preset index takes that value as
        // well, which keeps the hand-made copy in use.
        n = Tileset.AddPreset(Map.Pattern, 0, 0);
        PatternPresetIndex = n;
    } else if (mode == TMode::Block) {
        const TMapBlock& b = *CurrentBlock;
        TPattern preset = {};
        // Block presets keep only the background tile of each cell, at most PatternMax in each
        // direction.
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
    // After a successful save, the preset window is told to list this kind again.
    Host.TilesPresetKind(PresetKind);
    btnSavePreset->hide();
}

void TTilesPage::PresetChosen(int kind, int number) {
    // Any kind other than 0 counts as a block preset.
    if (kind == 0)
        PatternPresetIndex = number;
    else
        BlockPresetIndex = number;
    BrushChanged();
}

void TTilesPage::TakeBlock(const TMapBlock& block) {
    *CurrentBlock = block;
    DrawBlockCursor();
    DrawBrushPreview();
}

// ---------------------------------------------------------------------------------------------
// The map

TMapModes TTilesPage::Modes(const TShiftState& s) const {
    // These read the buttons directly rather than Mode(). Area selection needs Shift in pattern or
    // block mode, or Ctrl in tile or pattern mode, so a block cut needs Shift and Ctrl together.
    const bool tile = rbTileMode->isChecked();
    const bool pattern = rbPatternMode->isChecked();
    const bool block = rbBlockMode->isChecked();
    return TMapModes()
        .Set(TileMode, tile)
        .Set(PatternMode, pattern)
        .Set(BlockMode, block)
        .SetIdle(DragPaint, tile || pattern)
        .Set(AreaSelect, ((pattern || block) && s.Shift()) || ((tile || pattern) && s.Ctrl()))
        .Set(RightDragScroll, block);
}

bool TTilesPage::MapLeftDown(const TMapPress& p) {
    // Brush width and height are read fresh at each press.
    const int bw = tbBrushWidth->value(), bh = tbBrushHeight->value();
    switch (Mode()) {
    case TMode::Tile:
        // In tile mode, Shift traces the window edge instead of painting.
        if (p.Shift.Shift())
            Map.TraceWindowEdge(p.X, p.Y);
        else
            Map.FillArea(p.X, p.Y, bw, bh, SelectedTile);
        break;
    case TMode::Pattern: Map.FillArea(p.X, p.Y, bw, bh, TilePattern); break;
    case TMode::Block: {
        // The block goes where its cursor lies, which the keypad may have moved off the mouse.
        const QPoint at = View.BlockCursorCell();
        Map.PasteBlock(at.x(), at.y(), 0, cbAllLayers->isChecked(), *CurrentBlock);
        break;
    }
    case TMode::None: break;
    }
    // Returns true in every mode, None included.
    return true;
}

bool TTilesPage::MapRightDown(const TMapPress& p) {
    const TMode mode = Mode();
    // The right button erases in tile and pattern mode only; block mode gets RightDragScroll from
    // Modes instead.
    if (mode == TMode::Tile || mode == TMode::Pattern)
        Map.FillArea(p.X, p.Y, tbBrushWidth->value(), tbBrushHeight->value(), TileErase);
    return true;
}

void TTilesPage::MapMiddleDown(const TMapPress& p) {
    switch (Mode()) {
    case TMode::Tile:
        // Picks the background tile of the clicked cell.
        SelectedTile = CellBackground(Map.Cell(p.X, p.Y));
        if (Host.TilesUsePredefined()) {
            PredefinedTileIndex = -1;
            // The first predefined slot holding that tile is selected; when none matches, the
            // index is -1 and BrushChanged keeps the picked tile.
            for (int i = 0; i < 64; ++i)
                if (Tileset.PredefinedTiles[0][i] == SelectedTile) {
                    PredefinedTileIndex = i;
                    break;
                }
        }
        BrushChanged();
        break;
    case TMode::Pattern:
        // The clicked cell becomes a 1 x 1 pattern. Storing it with index -1 lets LoadBrush
        // restore it after a mode change.
        Map.CopyPattern(p.X, p.Y, 0, 1, 1);
        StoredPattern = Map.Pattern;
        PatternPresetIndex = -1;
        DrawBrushPreview();
        break;
    case TMode::Block:
        // A zero size empties the block; StoredBlock keeps the last copy.
        CurrentBlock->Width = 0;
        CurrentBlock->Height = 0;
        DrawBrushPreview();
        View.UpdateCursorOverlay();
        break;
    case TMode::None: break;
    }
}

bool TTilesPage::MapSelectionDone(const TMapArea& a) {
    const int x1 = a.Left, y1 = a.Top, w = a.Width(), h = a.Height();
    const TMode mode = Mode();
    const bool tile = mode == TMode::Tile, pattern = mode == TMode::Pattern;
    // The right button is tested first, so a right drag with Ctrl erases rather than fills.
    if ((tile || pattern) && a.Button == Qt::RightButton) {
        Map.FillArea(x1, y1, w, h, TileErase);
    } else if (tile && a.Shift.Ctrl()) {
        Map.FillArea(x1, y1, w, h, SelectedTile);
    } else if (pattern && a.Shift.Ctrl()) {
        Map.FillArea(x1, y1, w, h, TilePattern);
    } else if (pattern && a.Shift.Shift()) {
        Map.CopyPattern(x1, y1, 0, w, h);
        StoredPattern = Map.Pattern;
        PatternPresetIndex = -1;
        // A copied pattern offers the save button with the pattern caption.
        btnSavePreset->setText(SavePatternAsPreset);
        btnSavePreset->show();
        DrawBrushPreview();
    } else if (mode == TMode::Block) {
        const bool allLayers = cbAllLayers->isChecked();
        Map.CopyBlock(x1, y1, w, h, 0, allLayers, *CurrentBlock);
        *StoredBlock = *CurrentBlock;
        BlockPresetIndex = -1;
        // The save button is offered only for single-layer blocks of at most 8 x 8, because block
        // presets keep only background tiles.
        if (!allLayers && w <= 8 && h <= 8) {
            btnSavePreset->setText(SaveBlockAsPreset);
            btnSavePreset->show();
        }
        DrawBlockCursor();
        DrawBrushPreview();
        if (!a.Shift.Ctrl()) return false;   // nothing in the level changed
        // Cut: the area's foreground is erased, once, or twice in all-layers mode (each time an
        // undo step of its own).
        Map.FillArea(x1, y1, w, h, TileErase);
        if (allLayers) Map.FillArea(x1, y1, w, h, TileErase);
    }
    // Returning true tells the view that the level changed.
    return true;
}

// The mode buttons as they are: the view asks only while a held button paints (tile or pattern
// mode), and only on this page (on the Other page a double click is its two presses).
bool TTilesPage::MapDoubleClick(const TMapCursor& c) {
    // In block mode a double click does nothing, yet it still returns true.
    if (rbTileMode->isChecked())
        Map.FloodFill(c.X, c.Y, SelectedTile);
    else if (rbPatternMode->isChecked())
        Map.FloodFill(c.X, c.Y, TilePattern);
    return true;
}

QColor TTilesPage::SelectionColor(const TShiftState& s) const {
    const TMode mode = Mode();
    // Purple is used in tile mode, in pattern mode without Shift, and in block mode without all
    // layers; dark red is used in every other case, None included.
    if (mode == TMode::Tile || (mode == TMode::Pattern && !s.Shift()) ||
        (mode == TMode::Block && !cbAllLayers->isChecked()))
        return QColor(192, 32, 192);
    return QColor(128, 0, 0);
}
