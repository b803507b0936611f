// The map renderer: what it keeps for the map view's incremental drawing, the tile classes'
// colours and the mask of a tile sheet. Its drawing lives in parts, one file each:
//   _renderer_tiles.cpp     the tiles at the zoom of two and at the other scales (tile caches)
//   _renderer_map.cpp       tile grids: tiles, tile-class marks, grid and the items' marks
//   _renderer_minimap.cpp   the minimap, of tile classes or of the tiles' colours
//   _renderer_overlay.cpp   the cursor overlay over the map view
//   _renderer_pictures.cpp  whole pictures of the level (BMP and PNG files, drawn in bands)
//
// Tiles are never drawn with QPainter: the renderer keeps the current tile sheet at the zoom of
// two, one 32 x 32 block per tile, and copies whole rows into the canvas. Lines and labels go
// through QPainter without anti-aliasing, so drawing a marker again over itself changes nothing;
// the incremental redraws rely on that.
#include "_renderer.h"
#include "_errors.h"
#include "_renderer_parts.h"
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

using namespace RendererParts;

// ---------------------------------------------------------------------------------------------
// Tile classes

QRgb TileMarkColor(const TLevelBlock& b, TMapCell cell) {
    uint16_t t = CellForeground(cell) ? CellForeground(cell) : CellBackground(cell);
    QRgb c = 0;
    if (t < b.PlatformTileEnd) c = qRgb(112, 80, 112);
    if (t < b.SolidTileEnd) c = qRgb(255, 0, 0);
    // Tile numbers beyond the hurt table count as harmless.
    if (t < TileCount && b.HurtFlags[t] == 0) c = qRgb(192, 108, 0);
    if (b.ClimbableTiles.Contains(t)) c = qRgb(0, 208, 0);
    if (b.LadderTiles.Contains(t)) c = qRgb(192, 192, 192);
    if (b.RailTiles.Contains(t)) c = qRgb(192, 192, 192);
    if (b.FrontTiles.Contains(t)) c = 0;
    if (b.BoundaryTiles.Contains(t)) c = qRgb(255, 0, 255);
    if (b.ItemTiles.Contains(t)) c = qRgb(255, 255, 0);
    return c;
}

QRgb MiniMapColor(const TLevelBlock& b, TMapCell cell) {
    uint16_t fg = CellForeground(cell);
    uint16_t t = fg ? fg : CellBackground(cell);
    QRgb c = HiddenBackgroundColor;
    // The effective tile must be the cell's foreground: so a cell without a foreground tile
    // matches only when its background is tile 0.
    if (t == fg && b.TransparentTiles.Contains(t)) c = qRgb(96, 160, 192);
    if (t < b.PlatformTileEnd) c = qRgb(112, 80, 112);
    if (t < b.SolidTileEnd) c = qRgb(16, 80, 112);
    if (t < TileCount && b.HurtFlags[t] == 0) c = qRgb(192, 108, 0);
    if (b.ClimbableTiles.Contains(t)) c = qRgb(0, 208, 0);
    if (b.LadderTiles.Contains(t)) c = qRgb(192, 192, 192);
    if (b.RailTiles.Contains(t)) c = qRgb(192, 192, 192);
    if (b.FrontTiles.Contains(t)) c = qRgb(255, 0, 255);
    if (b.BoundaryTiles.Contains(t)) c = qRgb(208, 32, 32);
    if (b.ItemTiles.Contains(t)) c = qRgb(255, 255, 0);
    return c;
}


// ---------------------------------------------------------------------------------------------
// Set-up, mask, dirty bookkeeping

TRenderer::TRenderer(const TMap& map, const TTileset& tileset) : Map(map), Tileset(tileset) {}

TRenderer::~TRenderer() = default;

void TRenderer::Initialize() {
    SaveBitmap = QImage(128, 128, QImage::Format_RGB32);
    SaveBitmap.fill(0xff000000u);
}

void TRenderer::ForgetViewKeepTiles() {
    LastScrollX = LastScrollY = 0;
    DirtyValid = false;
    SkipNextDraw = false;
    std::fill(std::begin(DirtyRect), std::end(DirtyRect), 0);
    SaveRect = QRect();
    SaveValid = false;
    Damage = QRect();
    MiniMapKind = TMiniMapKind::TileClasses;
    ViewGeometry = TViewGeometry();
    Outlines.clear();
    // The saved pixels' picture as Initialize makes it; one of that size is only cleared.
    if (SaveBitmap.size() == QSize(128, 128) && SaveBitmap.format() == QImage::Format_RGB32)
        SaveBitmap.fill(0xff000000u);
    else
        Initialize();
}

QFont TRenderer::LabelFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);   // 8 points at 96 dots per inch
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// The mask of a tile sheet: white where the sheet shows the key colour, black elsewhere. A mask
// cached on disk is reused as it stands, whatever the sheet holds now.
void TRenderer::BuildMask(const QImage& sheet, QImage& mask, const QString& path) {
    if (QFileInfo::exists(path)) {
        // Read as BMP by Qt's own reader: without the format's plugins, which would all be
        // loaded to look at the file's contents first.
        QImageReader reader(path, "BMP");
        reader.setAutoDetectImageFormat(false);
        QImage loaded;
        if (!reader.read(&loaded))
            throw EInOutError(path + ": the mask file cannot be read as a BMP image");
        mask = loaded.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        return;
    }
    const QImage src = Is32Bit(sheet) ? sheet : sheet.convertToFormat(QImage::Format_RGB32);
    QImage m(src.width(), src.height(), QImage::Format_Mono);
    if (src.width() > 0 && src.height() > 0 && m.isNull())
        throw EInOutError(path + ": not enough memory for the mask");
    m.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});   // index 1 is white
    m.fill(0);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        uchar* bits = m.scanLine(y);
        for (int x = 0; x < src.width(); ++x)
            if ((row[x] | 0xff000000u) == KeyPixel) bits[x >> 3] |= uchar(0x80 >> (x & 7));
    }
    // The mask serves the editor even when its cache file cannot be written.
    mask = m;
    // A tileset without tiles has an empty mask: there is nothing to cache (and BMP files
    // cannot hold an empty picture).
    if (m.isNull()) return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(path + ": cannot create the mask file (" + file.errorString() + ")");
    if (!m.save(&file, "BMP"))
        throw EInOutError(path + ": cannot write the mask file (" + file.errorString() + ")");
    if (!file.commit())
        throw EInOutError(path + ": cannot write the mask file (" + file.errorString() + ")");
}

void TRenderer::BeginChange() {
    if (!DirtyValid) SkipNextDraw = true;
}

void TRenderer::InvalidateTile(uint16_t x, uint16_t y) {
    if (DirtyValid) {
        DirtyRect[0] = std::min<int32_t>(DirtyRect[0], x);
        DirtyRect[1] = std::min<int32_t>(DirtyRect[1], y);
        DirtyRect[2] = std::max<int32_t>(DirtyRect[2], x);
        DirtyRect[3] = std::max<int32_t>(DirtyRect[3], y);
    } else {
        DirtyRect[0] = DirtyRect[2] = x;
        DirtyRect[1] = DirtyRect[3] = y;
        DirtyValid = true;
    }
    SkipNextDraw = false;
}

void TRenderer::SetGeometry(const TViewGeometry& geometry) {
    if (geometry == ViewGeometry) return;
    ViewGeometry = geometry;
    ResetView();
}

void TRenderer::ResetView() {
    DirtyValid = false;
    SkipNextDraw = false;
    SaveValid = false;
    LastScrollX = LastScrollY = 0xFFFF;
}
