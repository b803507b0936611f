#pragma once
// Draws tile grids at a zoom of two, the minimap and the cursor overlay; builds tile masks.
#include "_map.h"
#include "_tileset.h"
#include <QColor>
#include <QImage>
#include <QRect>
#include <cstdint>

// The seven render settings of the main window's toggle buttons.
struct TRenderSettings {
    bool ShowBackground = true;
    bool ShowForeground = true;
    bool TransparentForeground = true;
    bool ShowObjects = true;
    bool ShowMarkers = true;
    bool MarkTiles = false;
    bool ShowGrid = false;
};

enum class TPenStyle { Solid, Dotted };

class TRenderer : public TMaskBuilder, public TMapChangeListener {
public:
    TRenderer(const TMap& map, const TTileset& tileset);

    uint16_t LastScrollX = 0;
    uint16_t LastScrollY = 0;
    bool DirtyValid = false;
    bool SkipNextDraw = false;
    int32_t DirtyRect[4] = {};    // left, top, right, bottom; inclusive
    QImage SaveBitmap;
    QRect SaveRect;               // left, top inclusive; see SaveRight/SaveBottom
    bool SaveValid = false;

    void Initialize();
    void BuildMask(const QImage& sheet, QImage& mask, const QString& path) override;
    void BeginChange() override;
    void InvalidateTile(uint16_t x, uint16_t y) override;

    // `grid` is a cell grid with stride 136 (the level's Cells or a block's Cells).
    void DrawMap(QImage& canvas, uint16_t scrollX, uint16_t scrollY, uint16_t cols, uint16_t rows,
                 int offsetX, int offsetY, const TMapCell* grid, int selectedDoor,
                 const TRenderSettings& settings, bool incremental);
    void DrawMiniMap(QImage& canvas, const TMapCell* grid, int width, int height);
    void DrawOverlay(QImage& canvas, uint16_t scrollX, uint16_t scrollY, uint16_t cols,
                     uint16_t rows, uint16_t x, uint16_t y, uint16_t w, uint16_t h,
                     TPenStyle penStyle, QColor color);
    void RestoreOverlay(QImage& canvas);

private:
    const TMap& Map;
    const TTileset& Tileset;
};
