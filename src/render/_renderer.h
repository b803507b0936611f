#pragma once
// Draws tile grids at any of the view's scales (a zoom of two unless told otherwise), the minimap
// and the cursor overlay; builds tile masks.
#include "_map.h"
#include "_tileset.h"
#include "_view_geometry.h"
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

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

// A block as its pictures show it (the brush picture, the block cursor): background always,
// foreground only in all-layers mode, drawn transparently; no marks, markers, objects or grid.
inline TRenderSettings BlockRenderSettings(bool allLayers) {
    TRenderSettings s;
    s.ShowForeground = allLayers;
    s.ShowObjects = false;
    s.ShowMarkers = false;
    return s;
}

enum class TPenStyle { Solid, Dotted };

// What the minimap shows of a cell: the colour of its tile class (the default), or the colour of
// its tiles, the foreground's over the background's where the cell has a foreground tile.
enum class TMiniMapKind { TileClasses, Tiles };

// Colours of the pictures (0xffRRGGBB).
constexpr QRgb HiddenBackgroundColor = 0xffa0e0ff;   // (160, 224, 255)
constexpr QRgb MiniMapSurroundColor = 0xfff0f0f0;    // the button face of the window
constexpr int MiniMapWidth = 264;
constexpr int MiniMapHeight = 136;

// The colour that the tile-class rules give a cell: the X mark of the map view (0 = no mark)
// and the minimap pixel.
QRgb TileMarkColor(const TLevelBlock& block, TMapCell cell);
QRgb MiniMapColor(const TLevelBlock& block, TMapCell cell);

// Writes `image` as an uncompressed 24-bit BMP, row by row straight from the image, through a
// temporary file that replaces `path` only when everything was written. Throws EInOutError.
void SaveBmp24(const QImage& image, const QString& path);
// The same as a PNG file (with a palette when it has at most 256 colours). Throws EInOutError.
void SavePng(const QImage& image, const QString& path);
// Whether a picture named `path` is written as PNG: its name ends in ".png" (any case).
bool IsPngFileName(const QString& path);
// PNG for a name ending in ".png", the 24-bit BMP otherwise.
void SavePicture(const QImage& image, const QString& path);

class TRenderer : public TMaskBuilder, public TMapChangeListener {
public:
    TRenderer(const TMap& map, const TTileset& tileset);
    ~TRenderer() override;

    // The incremental state of the map view. The renderer writes it itself: DrawMap, the
    // change reports (BeginChange, InvalidateTile), the overlay and ResetView; others only read.
    uint16_t LastScrollX = 0;
    uint16_t LastScrollY = 0;
    bool DirtyValid = false;
    bool SkipNextDraw = false;
    int32_t DirtyRect[4] = {};    // left, top, right, bottom; inclusive
    QImage SaveBitmap;
    QRect SaveRect;               // view pixels the saved ones came from (its size is the saved size)
    bool SaveValid = false;
    // The map view's picture holds nothing of what was drawn (a new picture, a new level, a new
    // scale): the next minimap and map drawing cover everything, with nothing pending, no
    // overlay to put back and a last view position that no scroll can match.
    void ResetView();
    // Canvas pixels that incremental map drawing and the overlay changed since TakeDamage: the
    // part of the map view that must be shown again.
    QRect Damage;
    QRect TakeDamage() {
        const QRect r = Damage;
        Damage = QRect();
        return r;
    }

    void Initialize();
    // Back to the state of a renderer just made and initialised: the view's scale, incremental
    // state, damage, saved overlay pixels, outlines and minimap kind. The tile caches stay: they
    // are keyed by the tile sheet and mask they were made from. For a program that draws many
    // levels with one engine (the fuzz targets).
    void ForgetViewKeepTiles();
    // The map view's scale. A new one forgets the incremental state (the next DrawMap draws the
    // whole view) and the saved overlay pixels, which belong to the old scale.
    const TViewGeometry& Geometry() const { return ViewGeometry; }
    void SetGeometry(const TViewGeometry& geometry);
    // What the minimap shows; a new kind takes effect with the next whole minimap.
    TMiniMapKind MiniMapKind = TMiniMapKind::TileClasses;
    // The picture minimap's colour of a tile of the current tile sheet: as a background tile
    // (every pixel counts, the key colour included, as the view draws it) and as a foreground
    // tile (only the pixels the mask leaves opaque; 0 when it has none, so the background shows).
    // The most frequent colour wins, the smaller value of two equally frequent ones, so that the
    // minimap keeps the palette's colours. Decided once per tile and tile sheet.
    QRgb TileBackgroundColor(uint16_t tile);
    QRgb TileForegroundColor(uint16_t tile);
    // The picture minimap's colour of a cell.
    QRgb TilesColor(TMapCell cell);
    void BuildMask(const QImage& sheet, QImage& mask, const QString& path) override;
    void BeginChange() override;
    void InvalidateTile(uint16_t x, uint16_t y) override;

    // `grid` is a cell grid with stride 136 (the level's Cells or a block's Cells). Cells beyond
    // the grid's 264 x 136 capacity are drawn as empty cells. A tile number beyond the tile
    // sheet draws like a square of the sheet that no tile fills: the key colour as a background
    // tile, nothing as a transparent foreground tile.
    void DrawMap(QImage& canvas, uint16_t scrollX, uint16_t scrollY, uint16_t cols, uint16_t rows,
                 int offsetX, int offsetY, const TMapCell* grid, int selectedDoor,
                 const TRenderSettings& settings, bool incremental);
    // The same drawing at any scale, in full and without touching the view's incremental state
    // (pictures, previews).
    void DrawMapAt(const TViewGeometry& geometry, QImage& canvas, uint16_t scrollX,
                   uint16_t scrollY, uint16_t cols, uint16_t rows, int offsetX, int offsetY,
                   const TMapCell* grid, int selectedDoor, const TRenderSettings& settings);
    // Returns the minimap pixels that were painted (empty when nothing was).
    QRect DrawMiniMap(QImage& canvas, const TMapCell* grid, int width, int height);
    void DrawOverlay(QImage& canvas, uint16_t scrollX, uint16_t scrollY, uint16_t cols,
                     uint16_t rows, uint16_t x, uint16_t y, uint16_t w, uint16_t h,
                     TPenStyle penStyle, QColor color);
    void RestoreOverlay(QImage& canvas);

    // The whole level as one picture of (cell pixels) Width x (cell pixels) Height pixels at the
    // given scale (32 x 32 per cell by default), drawn once and in full (no incremental state, no
    // overlay, no door selected): the pixels the view shows at that scale. Throws EInOutError
    // when the picture cannot be allocated.
    QImage RenderLevelPicture(const TRenderSettings& settings,
                              const TViewGeometry& geometry = TViewGeometry());
    // The same picture written straight to a 24-bit BMP file (a PNG file for a name ending in
    // ".png"), drawn and written in bands so that the whole picture is never held in memory.
    // Throws EInOutError; a file that cannot be written completely is left as it was.
    void SaveLevelPicture(const TRenderSettings& settings, const QString& path,
                          const TViewGeometry& geometry = TViewGeometry());
    // The whole minimap (264 x 136) of the current kind, whatever the pending dirty rectangle says.
    QImage RenderMiniMapPicture();
    // The font of the labels (8-point sans-serif, fixed pixel size, no anti-aliasing so that a
    // label drawn twice at the same place looks the same).
    static QFont LabelFont();

private:
    // Tiles at the zoom of two, started anew when the tile sheet or the mask changes. A tile is
    // read from the sheet when it is first drawn (NeedTile): opening a level reads the tiles its
    // view shows, not the whole sheet.
    struct TTileCache {
        qint64 SheetKey = -1;
        qint64 MaskKey = -1;
        int Count = 0;                    // tiles held; tile numbers from Count up draw `Blank`
        // (Count + 1) tiles of 32 x 32 pixels, row by row, once Tiles() was asked; a tile's are
        // there when Made says so.
        std::unique_ptr<uint32_t[]> Pixels;
        std::vector<uint32_t> RowMask;    // 16 per tile: bit k set = pixel k of both rows opaque
        std::vector<uint8_t> Opacity;     // per tile: 0 all transparent, 1 mixed, 2 all opaque
        std::vector<uint8_t> Made;        // per tile: its pixels, row mask and opacity are read
        // The tileset's sheet and mask that the cache was made from (a cache made from equal
        // pictures would be the same), and as the tiles are read from them (32-bit, and 1 bit
        // per pixel).
        QImage SourceSheet;
        QImage SourceMask;
        QImage Sheet;
        QImage Mask;
        bool MaskWhite[2] = {false, true};   // mask bit -> transparent
        bool MaskLsb = false;
        // The same tiles as indices into IndexColors at the game's size, 16 x 16 per tile (the
        // zoom of two doubles them as it draws), for pictures drawn straight as palette indices;
        // made for the whole sheet on the first such picture, with every tile's row mask and
        // opacity. IndexColors stays empty when the tiles have more than 256 colours.
        bool IndicesMade = false;
        std::vector<uint8_t> Indices;
        QList<QRgb> IndexColors;
    };

    // Minimap colours of tiles 0 .. 511, for a cell whose foreground is the tile ([1]) or not
    // ([0]), valid while the level block's tile classes are those in `Classes`.
    struct TMiniMapColors {
        bool Valid = false;
        uint8_t Classes[4 + 500 + 7 * 4] = {};
        QRgb Color[2][512] = {};
    };

    // Tiles at another scale, made from the zoom of two by taking every (32 / cell)-th pixel
    // (smaller) or repeating each pixel (larger), so they keep the sheet's colours. A tile is
    // made when it is first drawn: memory grows with the tiles in use, not with the sheet.
    struct TScaledTiles {
        qint64 SheetKey = -1;
        qint64 MaskKey = -1;
        int Cell = 0;                     // pixels per tile side
        std::vector<int32_t> Slot;        // per tile number up to Count: its place, -1 not made
        std::vector<uint32_t> Pixels;     // the made tiles, Cell x Cell pixels each
        std::vector<uint64_t> RowMask;    // Cell per tile: bit k set = pixel k of the row opaque
        std::vector<uint8_t> Indices;     // the made tiles as the cache's indices, when asked for
        std::vector<uint8_t> HasIndices;  // per made tile: its Indices are filled in
    };

    // The picture minimap's tile colours, for the tile sheet of the keys; 1 = not decided yet.
    struct TTileColors {
        qint64 SheetKey = -1;
        qint64 MaskKey = -1;
        std::vector<QRgb> Background, Foreground;
    };

    struct TOutline {
        int W = 0, H = 0;
        TPenStyle Style = TPenStyle::Solid;
        std::vector<uint32_t> Pixels;
    };

    // The cache of the current sheet, ready for pixels; a tile is there after NeedTile.
    const TTileCache& Tiles();
    void NeedTile(int t) {
        if (!Cache.Made[size_t(t)]) MakeTile(t);
    }
    void MakeTile(int t);
    // The cache with every tile's indices, row masks and opacity (see TTileCache::IndexColors),
    // the pixels not necessarily.
    const TTileCache& TileIndices();
    // The cache for the current sheet and mask (started anew when they changed).
    void SheetCache();
    // Tile n's row masks and opacity, and its pixels or indices where asked for.
    struct TIndexing;
    void ReadTile(int n, uint32_t* pixels, TIndexing* indexing);
    // Readies the tiles of one cell size; ScaledTile then gives tile t (t <= the cache's Count).
    void ScaledTiles(int cell);
    int ScaledTile(int t);
    // The same, with the tile's indices made too (the cache's indices must be made).
    int ScaledTileIndices(int t);
    TTileColors& TileColors();
    void DrawMapWith(const TViewGeometry& g, QImage& canvas, uint16_t scrollX, uint16_t scrollY,
                     uint16_t cols, uint16_t rows, int offsetX, int offsetY, const TMapCell* grid,
                     int selectedDoor, const TRenderSettings& settings, bool incremental);
    // The colours of a whole level's picture drawn straight as palette indices: the picture
    // shows tiles only (no lines or labels) and its colours fit a palette; else nothing.
    std::optional<QList<QRgb>> LevelIndexColors(const TRenderSettings& settings);
    // Rows [top, top + count) of the whole level's picture drawn as indices into the colours that
    // LevelIndexColors gave, `stride` bytes from one row to the next; repeats[y] is set for a row
    // that is the same as the row above by the way the tiles are scaled.
    void DrawLevelIndices(const TViewGeometry& g, uint8_t* out, qsizetype stride, int top,
                          int count, const TRenderSettings& settings, uint8_t hiddenBackground,
                          uint8_t* repeats);
    const std::vector<uint32_t>* OutlineShape(int w, int h, TPenStyle style);
    const TMiniMapColors& MiniMapColors();
    QRect PaintMiniMap(QImage& canvas, const TMapCell* grid, int width, int height, bool whole,
                       int left, int top, int right, int bottom);

    const TMap& Map;
    const TTileset& Tileset;
    TViewGeometry ViewGeometry;
    TTileCache Cache;
    TScaledTiles Scaled;
    TTileColors Colors;
    std::vector<TOutline> Outlines;   // the shapes of recent overlay outlines, newest first
    std::unique_ptr<TMiniMapColors> MiniColors = std::make_unique<TMiniMapColors>();
};
