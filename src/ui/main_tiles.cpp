// The Tiles page: its controls (the window's, like the brush they choose) and what it does on the
// map.
#include "main_tiles.h"
#include "main.h"
#include "page_parts.h"
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

using namespace MainTexts;
using namespace PageParts;

// Builds the Tiles page's controls at fixed pixel positions on the page widget. Each control is
// named through Named, and every change handler runs inside Guard.
void TMainWindow::CreateTilesPage() {
    QWidget* p = &Page<TTilesPage>();
    BlockImageFrame = Named(new QFrame(p), "BlockImageFrame");
    BlockImageFrame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    BlockImageFrame->setGeometry(4, 4, 260, 260);
    BlockImage = Named(new TImageWidget(p), "BlockImage");
    BlockImage->setGeometry(6, 6, 256, 256);
    // The brush picture starts as a blank 256×256 image in the window's button colour, until a
    // brush is drawn into it.
    BlockImage->Picture = QImage(256, 256, QImage::Format_RGB32);
    BlockImage->Picture.fill(palette().color(QPalette::Button));

    rbTileMode = Named(new QRadioButton("Tile mode", p), "rbTileMode");
    rbTileMode->setGeometry(8, 270, 120, 20);
    rbPatternMode = Named(new QRadioButton("Pattern mode", p), "rbPatternMode");
    rbPatternMode->setGeometry(8, 290, 120, 20);
    rbBlockMode = Named(new QRadioButton("Block mode", p), "rbBlockMode");
    rbBlockMode->setGeometry(8, 310, 120, 20);
    // Tile mode is the starting mode. The three radio buttons share one parent, so Qt keeps only
    // one of them checked.
    rbTileMode->setChecked(true);
    cbAllLayers = Named(new QCheckBox("All layers mode", p), "cbAllLayers");
    cbAllLayers->setGeometry(8, 334, 124, 20);
    // None of the four takes focus, so keys keep going to the map. A click re-reads the mode
    // through EditingModeChange.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{rbTileMode, rbPatternMode, rbBlockMode, cbAllLayers}) {
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QAbstractButton::clicked, this, [this] { Guard([this] { EditingModeChange(); }); });
    }

    lbBrushWidth = Label(p, "lbBrushWidth", "Brush width:", 136, 270);
    lbBrushHeight = Label(p, "lbBrushHeight", "Brush height:", 136, 310);
    // Both sliders run from 1 to 8 cells in steps of 1. Moving one only rewrites the number
    // labels; the map code reads the slider values directly when it paints.
    auto makeTrack = [&](const char* name, int y) {
        auto* t = Named(new QSlider(Qt::Horizontal, p), name);
        t->setRange(1, 8);
        t->setValue(1);
        t->setPageStep(1);
        t->setTickPosition(QSlider::TicksBelow);
        t->setTickInterval(1);
        t->setFocusPolicy(Qt::NoFocus);
        t->setGeometry(132, y, 104, 22);
        connect(t, &QSlider::valueChanged, this, [this] { Guard([this] { tbBrushSizeChange(); }); });
        return t;
    };
    tbBrushWidth = makeTrack("tbBrushWidth", 286);
    tbBrushHeight = makeTrack("tbBrushHeight", 326);
    lbBrushWidthVal = Label(p, "lbBrushWidthVal", "1", 242, 289);
    lbBrushHeightVal = Label(p, "lbBrushHeightVal", "1", 242, 329);

    btnSavePreset = Button(p, "btnSavePreset", MainTexts::SavePatternAsPreset, QRect(140, 356, 121, 21));
    // Wide enough for either caption in the window's face: the button grows to the left, its
    // right edge where the layout puts it.
    int width = btnSavePreset->width();
    // Tries both captions and keeps the widest size hint. Example: a 140 px hint gives width 140,
    // so the left edge is 261 − 140 = 121 and the right edge stays at 261.
    for (const char* caption : {MainTexts::SaveBlockAsPreset, MainTexts::SavePatternAsPreset}) {
        btnSavePreset->setText(caption);
        width = std::max(width, btnSavePreset->sizeHint().width());
    }
    // Hidden until a pattern or block is copied by area (MapSelectionDone).
    btnSavePreset->setGeometry(261 - width, 356, width, 21);
    btnSavePreset->hide();
}


void TMainWindow::EditingModeChange() {
    // PresetKind is 0 in pattern mode and 1 in tile or block mode.
    PresetKind = rbPatternMode->isChecked() ? 0 : 1;
    BrushChanged();
    if (isVisible()) EditorPages->setFocus();
    // Any mode change hides the save button; only a new copy shows it again.
    btnSavePreset->hide();
}

void TMainWindow::tbBrushSizeChange() {
    lbBrushWidthVal->setText(QString::number(tbBrushWidth->value()));
    lbBrushHeightVal->setText(QString::number(tbBrushHeight->value()));
}

// ---------------------------------------------------------------------------------------------
// The map

TTilesPage::TTilesPage(TMainWindow& window) : W(window) { setObjectName("PageTiles"); }

// Maps the checked radio button to the behaviours this page takes. Example: Shift selects an area
// in pattern or block mode, and Ctrl does so in tile or pattern mode. Dragging paints only in tile
// or pattern mode, and not while selecting.
bool TTilesPage::Holds(TEditorMode mode, const TShiftState& s, bool selecting) const {
    const bool tile = W.rbTileMode->isChecked();
    const bool pattern = W.rbPatternMode->isChecked();
    const bool block = W.rbBlockMode->isChecked();
    switch (mode) {
    case TileMode: return tile;
    case PatternMode: return pattern;
    case BlockMode: return block;
    case DragPaint: return (tile || pattern) && !selecting;
    case AreaSelect: return ((pattern || block) && s.Shift()) || ((tile || pattern) && s.Ctrl());
    case RightDragScroll: return block;
    default: return false;
    }
}

bool TTilesPage::MapLeftDown(const TMapPress& p) {
    TMap& map = W.Map;
    const int bw = W.tbBrushWidth->value(), bh = W.tbBrushHeight->value();
    // In tile mode, Shift traces the window edge from the cell instead of painting the brush.
    if (W.IsMode(TileMode) && p.Shift.Shift()) {
        map.TraceWindowEdge(p.X, p.Y);
    } else if (W.IsMode(TileMode)) {
        map.FillArea(p.X, p.Y, bw, bh, W.SelectedTile);
    } else if (W.IsMode(PatternMode)) {
        map.FillArea(p.X, p.Y, bw, bh, TilePattern);
    } else if (W.IsMode(BlockMode)) {
        // The block goes where its preview lies, which the keypad may have moved off the mouse:
        // then the next press on this cell places it again.
        const int cell = W.View().CellPixels();
        // Turns the preview's pixel offset from the canvas into a cell. Example: 96 px with 16 px
        // cells and ScrollX 10 gives bx = 10 + 6 = 16.
        const int bx = W.ScrollX + (W.CursorImage->x() - W.MapCanvas->x()) / cell;
        const int by = W.ScrollY + (W.CursorImage->y() - W.MapCanvas->y()) / cell;
        if (bx != p.X || by != p.Y) W.PressHandled = false;
        // Layer 0 is passed; the "All layers mode" box decides whether the other layers are pasted
        // too.
        map.PasteBlock(bx, by, 0, W.cbAllLayers->isChecked(), *W.CurrentBlock);
    }
    return true;
}

// Erases a brush-sized area in tile or pattern mode. Block mode changes nothing, yet it still
// reports true.
bool TTilesPage::MapRightDown(const TMapPress& p) {
    if (W.IsMode(TileMode) || W.IsMode(PatternMode))
        W.Map.FillArea(p.X, p.Y, W.tbBrushWidth->value(), W.tbBrushHeight->value(), TileErase);
    return true;
}

void TTilesPage::MapMiddleDown(const TMapPress& p) {
    TMap& map = W.Map;
    if (W.IsMode(TileMode)) {
        // Picks the cell's background tile. With predefined tiles on, it then searches the 64
        // entries of the first predefined row; the index stays −1 if the tile is not among them.
        W.SelectedTile = CellBackground(map.Cell(p.X, p.Y));
        if (W.Usepredefinedtiles1->isChecked()) {
            W.PredefinedTileIndex = -1;
            for (int i = 0; i < 64; ++i)
                if (W.Tileset.PredefinedTiles[0][i] == W.SelectedTile) {
                    W.PredefinedTileIndex = i;
                    break;
                }
        }
        W.BrushChanged();
    } else if (W.IsMode(PatternMode)) {
        // Makes a 1×1 pattern of the cell, stored so it outlasts later copies into map.Pattern.
        map.CopyPattern(p.X, p.Y, 0, 1, 1);
        W.StoredPattern = map.Pattern;
        W.PatternPresetIndex = -1;
        W.DrawBrushPreview();
    } else if (W.IsMode(BlockMode)) {
        // A zero-sized block is the empty block; the preview and the cursor overlay are redrawn to
        // match.
        W.CurrentBlock->Width = 0;
        W.CurrentBlock->Height = 0;
        W.DrawBrushPreview();
        W.UpdateCursorOverlay();
    }
}

bool TTilesPage::MapSelectionDone(const TMapArea& a) {
    TMap& map = W.Map;
    const int x1 = a.Left, y1 = a.Top, w = a.Width(), h = a.Height();
    const bool tile = W.IsMode(TileMode), pattern = W.IsMode(PatternMode);
    // The checks run in this order, so a right-button area erases even when Ctrl or Shift is held.
    if ((tile || pattern) && a.Button == Qt::RightButton) {
        map.FillArea(x1, y1, w, h, TileErase);
    } else if (tile && a.Shift.Ctrl()) {
        map.FillArea(x1, y1, w, h, W.SelectedTile);
    } else if (pattern && a.Shift.Ctrl()) {
        map.FillArea(x1, y1, w, h, TilePattern);
    } else if (pattern && a.Shift.Shift()) {
        map.CopyPattern(x1, y1, 0, w, h);
        W.StoredPattern = map.Pattern;
        W.PatternPresetIndex = -1;
        W.btnSavePreset->setText(SavePatternAsPreset);
        W.btnSavePreset->show();
        W.DrawBrushPreview();
    } else if (W.IsMode(BlockMode)) {
        const bool allLayers = W.cbAllLayers->isChecked();
        map.CopyBlock(x1, y1, w, h, 0, allLayers, *W.CurrentBlock);
        *W.StoredBlock = *W.CurrentBlock;
        W.BlockPresetIndex = -1;
        // "Save block as preset" is offered only for single-layer blocks of at most 8×8 cells.
        if (!allLayers && w <= 8 && h <= 8) {
            W.btnSavePreset->setText(SaveBlockAsPreset);
            W.btnSavePreset->show();
        }
        W.DrawBlockCursor();
        W.DrawBrushPreview();
        // Without Ctrl the block is only copied, and false reports an unchanged level. With Ctrl
        // it is cut.
        if (!a.Shift.Ctrl()) return false;   // nothing in the level changed
        // Cut: the area's foreground is erased, once, or twice in all-layers mode (each time an
        // undo step of its own).
        map.FillArea(x1, y1, w, h, TileErase);
        if (allLayers) map.FillArea(x1, y1, w, h, TileErase);
    }
    return true;
}

// Purple for tile-mode areas, for pattern areas without Shift and for single-layer blocks. Dark
// red for pattern copies with Shift and for all-layers blocks.
QColor TTilesPage::SelectionColor(const TShiftState& s) const {
    if (W.IsMode(TileMode) || (W.IsMode(PatternMode) && !s.Shift()) ||
        (W.IsMode(BlockMode) && !W.cbAllLayers->isChecked()))
        return QColor(192, 32, 192);
    return QColor(128, 0, 0);
}
