// The level as a Tiled map: what the map shows of the level (made once, written as XML or JSON),
// and the map written beside its tile sheet as the tool and the window export it.
#include "_tmx.h"
#include "_archive.h"
#include "_tileset.h"
#include "_tmx_map.h"
#include <QFileInfo>
#include <QDir>
#include <QImage>
#include <QSaveFile>

using namespace TmxMap;

namespace {

class TTmxWriter : TMapMaking {
public:
    // The writer keeps references to the map, its level block and the sheet, so all of them must
    // outlive it. WriteTmx makes and uses it within one statement.
    TTmxWriter(const TMap& map, const TTmxSheet& sheet) : Map(map), Sheet(sheet), B(map.Block) {}

    // Make is called once, because it moves the built map out. Properties come first, then the two
    // tilesets, the two layers and the objects. Object ids count from M.Objects.size(), so the
    // objects start at 1 only because nothing was added to M before.
    TTiledMap Make() {
        M.Orientation = "orthogonal";
        M.Width = Map.Width;
        M.Height = Map.Height;
        M.TileWidth = M.TileHeight = CellPx;
        IntProperty(M.Props, "Tileset", Sheet.Tileset);
        IntProperty(M.Props, "CapsuleCount", B.CapsuleCount);
        IntProperty(M.Props, "BorderLeft", B.BorderLeft);
        IntProperty(M.Props, "BorderTop", B.BorderTop);
        IntProperty(M.Props, "BorderRight", B.BorderRight);
        IntProperty(M.Props, "BorderBottom", B.BorderBottom);
        IntProperty(M.Props, "FinishX", B.FinishX);
        IntProperty(M.Props, "FinishY", B.FinishY);
        // The hidden data is deflated, turned into Base64 text and stored as a string property
        // named by DataProperty. It carries the whole level block and every tile that the layers
        // cannot show.
        M.Props.push_back({DataProperty, "string", QString::fromLatin1(Deflate(HiddenData()).toBase64())});

        // Background tiles are opaque, key colour included, as the editor shows them; the
        // foreground's key colour is transparent.
        M.Tilesets.push_back(Tileset(1, Sheet.Name, QString()));
        // Both tilesets use the same picture, and the second's gids follow the first's. With
        // TileCount 200, background tiles are gids 1 to 200 and foreground tiles are gids 201 to
        // 400.
        M.Tilesets.push_back(Tileset(1 + Sheet.TileCount, Sheet.Name + " (foreground)", "010000"));
        M.Background = Layer(false);
        M.Foreground = Layer(true);
        M.HasObjectLayer = true;
        Objects();
        return std::move(M);
    }

private:
    // Tile 0 of the foreground is empty, so it is not shown. Background tile 0 is shown like any
    // tile within the sheet.
    bool Shown(int tile, bool foreground) const {
        return tile < Sheet.TileCount && !(foreground && tile == 0);
    }

    // The layout is the 4 magic bytes, then the version, width, height and a zero word, each as 16
    // bits. Next come LevelBlockSize raw bytes of the block, and a 16-bit length followed by that
    // many trans-block bytes. Then comes a count of hidden tiles, and for each one its x, y, a
    // layer byte (0 for background, 1 for foreground) and its tile number.
    QByteArray HiddenData() const {
        QByteArray b(BlobMagic, 4);
        Put16(b, BlobVersion);
        Put16(b, Map.Width);
        Put16(b, Map.Height);
        Put16(b, 0);
        b.append(reinterpret_cast<const char*>(&Map.Block), LevelBlockSize);
        // At most TransBlockCapacity bytes are written, and a negative size writes none.
        const int trans = std::clamp(Map.TransBlockDataSize, 0, TransBlockCapacity);
        Put16(b, unsigned(trans));
        b.append(reinterpret_cast<const char*>(Map.TransBlockData), trans);
        std::vector<TException> hidden;
        for (int y = 0; y < Map.Height; ++y)
            for (int x = 0; x < Map.Width; ++x) {
                const TMapCell c = Map.Cell(x, y);
                // Background tiles past the sheet are kept here. Foreground 0 is only an empty
                // cell, so it is not kept. With TileCount 200, foreground tile 250 at (4, 7) goes
                // to the layer as gid 0 and is kept here as (4, 7, 1, 250).
                if (!Shown(CellBackground(c), false))
                    hidden.push_back({uint16_t(x), uint16_t(y), 0, CellBackground(c)});
                if (CellForeground(c) != 0 && !Shown(CellForeground(c), true))
                    hidden.push_back({uint16_t(x), uint16_t(y), 1, CellForeground(c)});
            }
        // The count is written as its low 16 bits, then its high 16 bits, so a count above 65535
        // is not cut short.
        Put16(b, unsigned(hidden.size() & 0xFFFF));
        Put16(b, unsigned(hidden.size() >> 16));
        for (const TException& e : hidden) {
            Put16(b, e.X);
            Put16(b, e.Y);
            b.append(char(e.Layer));
            Put16(b, e.Value);
        }
        return b;
    }

    static void IntProperty(TTiledProperties& props, const char* name, qint64 value) {
        props.push_back({name, "int", QString::number(value)});
    }

    TTiledTileset Tileset(uint32_t firstGid, const QString& name, const QString& transparent) const {
        TTiledTileset t;
        t.FirstGid = firstGid;
        t.Name = name;
        t.TileCount = Sheet.TileCount;
        t.Image = Sheet.ImageFile;
        t.ImageWidth = Sheet.ImageWidth;
        t.ImageHeight = Sheet.ImageHeight;
        t.TransparentColor = transparent;
        return t;
    }

    // A tile number that the sheet has no square for is written as no tile (the hidden part
    // keeps it).
    TTiledLayer Layer(bool foreground) const {
        // A gid is the tile number plus the tileset's first gid. Background tile 5 becomes gid 6.
        // With TileCount 200, foreground tile 5 becomes gid 206. Cells go row by row from the top,
        // left to right, which is the order the CSV writer breaks into lines.
        const int firstGid = foreground ? 1 + Sheet.TileCount : 1;
        TTiledLayer layer;
        layer.Found = layer.HasData = true;
        layer.Width = Map.Width;
        layer.Height = Map.Height;
        layer.Gids.reserve(size_t(Map.Width) * Map.Height);
        for (int y = 0; y < Map.Height; ++y)
            for (int x = 0; x < Map.Width; ++x) {
                const TMapCell c = Map.Cell(x, y);
                const int tile = foreground ? CellForeground(c) : CellBackground(c);
                layer.Gids.push_back(Shown(tile, foreground) ? uint32_t(tile + firstGid) : 0u);
            }
        return layer;
    }

    // A new object of the object layer, numbered in the order of the layer.
    TTiledObject& Add(const QString& name, const char* cls, const TPxRect& r,
                      std::initializer_list<std::pair<const char*, qint64>> props = {}) override {
        TTiledObject o;
        // Ids follow the order of adding, from 1. "Borders" is added first by Objects, so it gets
        // id 1.
        o.Id = int(M.Objects.size()) + 1;
        o.Name = name;
        o.Class = cls;
        o.X = double(r.X);
        o.Y = double(r.Y);
        o.W = double(r.W);
        o.H = double(r.H);
        for (const auto& [prop, value] : props) IntProperty(o.Props, prop, value);
        M.Objects.push_back(std::move(o));
        // The returned object is filled in by the caller right away. Items adds its properties
        // before running Extra, which may add further objects.
        return M.Objects.back();
    }

    // The items of one kind, each followed by what the kind shows besides (its Extra step).
    template <class TRecord, size_t Capacity, size_t PropertyCount>
    void Items(const TItemKind<TRecord, Capacity, PropertyCount>& kind) {
        // Only the first InUse(B) records of the kind's table are written. Each is named by its
        // prefix and index, such as "prefix 3", and carries that index as a property.
        for (int i = 0; i < kind.InUse(B); ++i) {
            const TRecord& r = (B.*kind.Table)[i];
            TTiledObject& o = Add(QString("%1 %2").arg(kind.NamePrefix).arg(i), kind.Class, kind.Rect(r),
                                  {{kind.IndexProperty, i}});
            // Each listed record member is written as an int property, under the name the kind
            // gives it.
            for (const TItemProperty<TRecord>& p : kind.Properties) IntProperty(o.Props, p.Name, r.*p.Member);
            if (kind.Extra) kind.Extra(*this, i, r);
        }
    }

    void Objects() {
        Add("Borders", ClsBorder, BorderRect(B));
        ForEachItemKind([this](const auto& kind) { Items(kind); });
        // Only the indexed trans blocks are written, at most MaxTransBlocks of them and none if
        // the count is negative.
        const int blocks = std::clamp<int>(Map.TransBlockIndexed, 0, MaxTransBlocks);
        for (int i = 0; i < blocks; ++i)
            Add(QString("B %1").arg(i), ClsBlock, BlockRect(Map.TransBlock(i)), {{"Block", i}});
        for (int slot = 0; slot < MaxObjects; ++slot) {
            const TMapObject& o = B.Objects[slot];
            // Free slots are skipped, but every object keeps its slot number as the "Slot"
            // property, so gaps between slots are not lost.
            if (o.ObjType == FreeSlot) continue;
            // Named by its slot, as the map view labels it, and its sprite's name.
            const QString sprite = o.ObjType < MaxSprites ? SpriteName(B.Sprites[o.ObjType]) : QString();
            const QSize size = SpriteSize(B, o.ObjType);
            Add(sprite.isEmpty() ? QString::number(slot) : QString("%1 %2").arg(slot).arg(sprite), ClsObject,
                {o.X, o.Y, size.width(), size.height()},
                {{"Slot", slot}, {"ObjType", o.ObjType}, {"Behavior", o.Behavior}, {"Var1", o.Var1},
                 {"Var2", o.Var2}, {"Var3", o.Var3}, {"Var4", o.Var4}, {"Var5", o.Var5}});
        }
    }

    const TMap& Map;
    const TTmxSheet& Sheet;
    const TLevelBlock& B;
    TTiledMap M;
};

}  // namespace

// The suffix is compared without regard to case. ".tmj" and ".json" give JSON, and any other
// suffix, none included, gives XML.
TTiledFormat TiledFormatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("tmj") || suffix == QLatin1String("json") ? TTiledFormat::Json
                                                                             : TTiledFormat::Xml;
}

// The same three suffixes, again compared without regard to case.
bool IsTiledMapName(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("tmx") || suffix == QLatin1String("tmj") || suffix == QLatin1String("json");
}

bool WriteTmx(QIODevice& device, const TMap& map, const TTmxSheet& sheet, TTiledFormat format) {
    // The map is built in full before anything is written to the device.
    const TTiledMap tiled = TTmxWriter(map, sheet).Make();
    return format == TTiledFormat::Json ? WriteJsonMap(device, tiled) : WriteXmlMap(device, tiled);
}

void ExportTiledMap(const QString& path, const TMap& map, const TTileset& tileset, const TArchive& archive) {
    const QImage& sheet = tileset.TileSheet;
    // Less than one 16-pixel square in either direction counts as no tiles.
    if (sheet.isNull() || sheet.width() < 16 || sheet.height() < 16)
        throw EInOutError(path + ": the level's tileset has no tiles to write");
    const QFileInfo info(path);
    TTmxSheet s;
    s.Tileset = tileset.Current;
    // The picture goes in the map's folder, named after the map. "maps/a.b.tmx" gives
    // "maps/a.b_tiles.png", since completeBaseName keeps every dot but the last.
    s.ImageFile = info.completeBaseName() + "_tiles.png";
    // Each whole 16-pixel row holds 20 tiles, the column count the XML tileset states. A sheet 100
    // pixels high has 6 rows, so 120 tiles.
    s.TileCount = 20 * (sheet.height() / 16);
    s.Name = "tiles";
    // If the current tileset number is outside the archive's list, the name stays "tiles".
    if (tileset.Current >= 0 && tileset.Current < int(archive.Tilesets.size()))
        s.Name = archive.Tilesets[tileset.Current].Name;
    const QString imagePath = info.dir().filePath(s.ImageFile);
    // Both paths are checked before either file is opened.
    archive.RefuseOutputOverGameFiles(path, "a Tiled map");
    archive.RefuseOutputOverGameFiles(imagePath, "a picture");

    // Both files are complete in their temporary form before either replaces anything.
    QSaveFile png(imagePath);
    if (!png.open(QIODevice::WriteOnly))
        throw EInOutError(imagePath + ": cannot create the file (" + ErrorText(png.errorString()) + ")");
    // Only the first 320 pixels across and the whole 16-pixel rows are kept. A 336 x 100 sheet
    // becomes 320 x 96. RGB32 holds no alpha, so the picture is opaque.
    const QImage image = sheet.copy(0, 0, 320, 16 * (sheet.height() / 16)).convertToFormat(QImage::Format_RGB32);
    if (!image.save(&png, "PNG"))
        throw EInOutError(imagePath + ": cannot write the tile sheet (" + ErrorText(png.errorString()) + ")");
    // The size is taken from the cropped picture, because that is the picture the tilesets name.
    // It must be known before WriteTmx runs.
    s.ImageWidth = image.width();
    s.ImageHeight = image.height();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(path + ": cannot create the file (" + ErrorText(file.errorString()) + ")");
    if (!WriteTmx(file, map, s, TiledFormatOf(path)))
        throw EInOutError(path + ": cannot write the map (" + ErrorText(file.errorString()) + ")");
    // An exception before this point leaves both QSaveFiles uncommitted, so neither old file is
    // replaced. The picture commits first, then the map.
    if (!png.commit())
        throw EInOutError(imagePath + ": cannot write the tile sheet (" + ErrorText(png.errorString()) + ")");
    if (!file.commit())
        throw EInOutError(path + ": cannot write the map (" + ErrorText(file.errorString()) + ")");
}
