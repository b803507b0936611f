#pragma once
// The Tiles page of EditorPages: the brush picture, the three mode buttons, "All layers mode",
// the brush size and "Save ... as preset", and the brush they choose: a single tile, the level
// model's pattern, or a block (with the presets of the current tileset behind the pattern and
// the block). On the map it paints, erases, picks, copies patterns and blocks and places blocks,
// each a level model operation that records an undo step; the block cursor over the map is the
// map view's, which the page asks to show its block.
#include "map_page.h"
#include "_map.h"
#include <QWidget>
#include <functional>
#include <memory>

class QAbstractButton;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class TImageWidget;
class TMapView;
class TPrompts;
class TRenderer;
class TTileset;
struct TEngine;

// What the Tiles page needs of the window.
class TTilesHost {
public:
    virtual ~TTilesHost() = default;
    // The Tiles page is the active page (the mode buttons count only then).
    virtual bool TilesPageActive() const = 0;
    // "Use predefined tiles" is checked.
    virtual bool TilesUsePredefined() const = 0;
    // The preset window, when it exists, shows the presets of `kind` (0 patterns, 1 blocks).
    virtual void TilesPresetKind(int kind) = 0;
    virtual void TilesShowPresetWindow() = 0;
    // The mode buttons changed: the focus goes to the pages (while the window is visible).
    virtual void TilesModeChanged() = 0;
    // Runs one user action; an error ends it and is reported.
    virtual void TilesGuard(const std::function<void()>& action) = 0;
};

class TTilesPage : public QWidget, public TMapPage {
public:
    // Its place among the pages and its tab's caption.
    static constexpr TPage Kind = TPage::Tiles;
    static constexpr const char* Caption = "Tiles";
    TTilesPage(TTilesHost& host, TMapView& view, TEngine& engine, TPrompts& prompts);
    ~TTilesPage() override;

    // ---- Controls
    QFrame* BlockImageFrame = nullptr;
    TImageWidget* BlockImage = nullptr;
    QRadioButton* rbTileMode = nullptr;
    QRadioButton* rbPatternMode = nullptr;
    QRadioButton* rbBlockMode = nullptr;
    QCheckBox* cbAllLayers = nullptr;
    QLabel* lbBrushWidth = nullptr;
    QLabel* lbBrushHeight = nullptr;
    QSlider* tbBrushWidth = nullptr;
    QSlider* tbBrushHeight = nullptr;
    QLabel* lbBrushWidthVal = nullptr;
    QLabel* lbBrushHeightVal = nullptr;
    QPushButton* btnSavePreset = nullptr;

    // ---- The brush
    int32_t PresetKind = 0;   // 0 while pattern mode is checked (pattern presets), else 1
    uint16_t SelectedTile = 0;
    int32_t PredefinedTileIndex = 0;
    int32_t PatternPresetIndex = 0;   // -1: the hand-made StoredPattern
    int32_t BlockPresetIndex = 0;     // -1: the hand-made StoredBlock
    TZeroed<TMapBlock> CurrentBlock;
    TPattern StoredPattern = {};
    TZeroed<TMapBlock> StoredBlock;

    // The mode that the mode buttons choose while the page is active; None on another page.
    enum class TMode { None, Tile, Pattern, Block };
    TMode Mode() const;

    // Re-reads the brush after anything that chose another tile, predefined tile, preset or
    // mode: the brush picture, the cursor overlay, the press cycle and the preset window follow.
    void BrushChanged();
    // The pattern or the block from the selected preset, or from the stored copy.
    void LoadBrush();
    void DrawBrushPreview();
    // The block cursor over the map shows CurrentBlock.
    void DrawBlockCursor();
    void BlockImageMouseDown(int x, int y);
    void btnSavePresetClick();
    void EditingModeChange();
    void tbBrushSizeChange();
    // Checks or unchecks a mode button or "All layers mode" as a click would: the mode change
    // runs when the state changes.
    void SetModeButton(QAbstractButton* button, bool checked);
    // Preset `number` of `kind` (0 patterns, 1 blocks) becomes the brush.
    void PresetChosen(int kind, int number);
    // A block from the clipboard: block mode with its all-layers state; the block is the brush
    // until the next BrushChanged.
    void TakeBlock(const TMapBlock& block);

    // ---- TMapPage
    TMapModes Modes(const TShiftState& s) const override;
    // Left: the brush, the window edge (tile mode with Shift) or the block; right: erases the
    // brush's cells (tile and pattern mode); middle: picks the tile under the mouse (tile mode),
    // makes it the pattern (pattern mode) or empties the block (block mode).
    bool MapLeftDown(const TMapPress& p) override;
    bool MapRightDown(const TMapPress& p) override;
    void MapMiddleDown(const TMapPress& p) override;
    // Ctrl fills the area (the right button erases it), Shift copies it as the pattern (pattern
    // mode) or as the block (block mode; with Ctrl also cut).
    bool MapSelectionDone(const TMapArea& a) override;
    // Fills from the cell with the tile (tile mode) or the pattern (pattern mode).
    bool MapDoubleClick(const TMapCursor& c) override;
    QColor SelectionColor(const TShiftState& s) const override;

private:
    TTilesHost& Host;
    TMapView& View;
    TMap& Map;
    TTileset& Tileset;
    TRenderer& Renderer;
    TPrompts& Prompts;
};
