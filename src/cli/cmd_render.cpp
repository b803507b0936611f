// quorbel-tool render / minimap / tmx: pictures of a level drawn by the editor's renderer, and
// the level as a Tiled map.
#include "_errors.h"
#include "tool.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <algorithm>

namespace {

// The names of the seven render settings on the command line, in the order of the buttons.
struct TSettingName {
    const char* Name;
    bool TRenderSettings::*Field;
};
const TSettingName SettingNames[] = {
    {"background", &TRenderSettings::ShowBackground},
    {"foreground", &TRenderSettings::ShowForeground},
    {"transparent", &TRenderSettings::TransparentForeground},
    {"objects", &TRenderSettings::ShowObjects},
    {"markers", &TRenderSettings::ShowMarkers},
    {"marks", &TRenderSettings::MarkTiles},
    {"grid", &TRenderSettings::ShowGrid},
};

void ApplySettingList(TRenderSettings& s, const QString& list, bool on) {
    for (const QString& raw : list.split(',', Qt::SkipEmptyParts)) {
        const QString name = raw.trimmed().toLower();
        auto it = std::find_if(std::begin(SettingNames), std::end(SettingNames),
                               [&](const TSettingName& n) { return name == n.Name; });
        if (it == std::end(SettingNames))
            throw EUsageError(qPrintable("unknown render setting '" + raw +
                                         "' (background, foreground, transparent, objects, "
                                         "markers, marks, grid)"));
        s.*(it->Field) = on;
    }
}

void ExpectArgs(const QStringList& args, int count) {
    for (const QString& a : args)
        if (a.startsWith("--")) throw EUsageError(qPrintable("unknown option " + a));
    if (args.size() != count) throw EUsageError("wrong number of arguments");
}

int RunRender(TToolContext& ctx, const QStringList& argsIn) {
    QStringList args = argsIn;
    TRenderSettings settings;   // as the buttons start
    QString list;
    // Options apply in the order given on the command line.
    for (;;) {
        int hide = args.indexOf(QRegularExpression("^--hide(=.*)?$"));
        int show = args.indexOf(QRegularExpression("^--show(=.*)?$"));
        if (hide < 0 && show < 0) break;
        const bool on = hide < 0 || (show >= 0 && show < hide);
        TakeOption(args, on ? "--show" : "--hide", list);
        ApplySettingList(settings, list, on);
    }
    ExpectArgs(args, 2);
    const int level = ctx.LevelArg(args[0]);
    ctx.CheckOutput(args[1], "a picture");
    ctx.OpenLevel(level);
    TEngine& e = *ctx.Engine;
    e.Renderer.SaveLevelPicture(settings, args[1]);
    return 0;
}

int RunMiniMap(TToolContext& ctx, const QStringList& args) {
    ExpectArgs(args, 2);
    const int level = ctx.LevelArg(args[0]);
    ctx.CheckOutput(args[1], "a picture");
    ctx.OpenLevel(level);
    SaveBmp24(ctx.Engine->Renderer.RenderMiniMapPicture(), args[1]);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Tiled map

// Text of a sprite name for the map file: printable characters only.
QString SpriteName(const TLevelSprite& s) {
    QString name;
    for (char ch : s.Name) {
        if (ch == 0) break;
        const uchar u = uchar(ch);
        if (u >= 32 && u != 127) name += QChar(u);
    }
    return name.trimmed();
}

class TTmxWriter {
public:
    TTmxWriter(QIODevice* device, const TMap& map) : X(device), Map(map) {}

    void Write(const QString& tilesetName, const QString& imageName, QSize sheetSize,
               int tileCount) {
        X.setAutoFormatting(true);
        X.setAutoFormattingIndent(1);
        X.writeStartDocument();
        X.writeStartElement("map");
        X.writeAttribute("version", "1.8");
        X.writeAttribute("orientation", "orthogonal");
        X.writeAttribute("renderorder", "right-down");
        X.writeAttribute("width", QString::number(Map.Width));
        X.writeAttribute("height", QString::number(Map.Height));
        X.writeAttribute("tilewidth", "16");
        X.writeAttribute("tileheight", "16");
        X.writeAttribute("infinite", "0");
        X.writeAttribute("nextlayerid", "4");

        // Background tiles are opaque, key colour included, as the editor shows them; the
        // foreground's key colour is transparent.
        Tileset(1, tilesetName, imageName, sheetSize, tileCount, false);
        Tileset(1 + tileCount, tilesetName + " (foreground)", imageName, sheetSize, tileCount,
                true);
        Layer(1, "background", tileCount, 1, false);
        Layer(2, "foreground", tileCount, 1 + tileCount, true);
        Objects();
        X.writeEndElement();
        X.writeEndDocument();
    }

    bool HasError() const { return X.hasError(); }

private:
    void Tileset(int firstGid, const QString& name, const QString& image, QSize size, int count,
                 bool transparent) {
        X.writeStartElement("tileset");
        X.writeAttribute("firstgid", QString::number(firstGid));
        X.writeAttribute("name", name);
        X.writeAttribute("tilewidth", "16");
        X.writeAttribute("tileheight", "16");
        X.writeAttribute("tilecount", QString::number(count));
        X.writeAttribute("columns", "20");
        X.writeStartElement("image");
        X.writeAttribute("source", image);
        if (transparent) X.writeAttribute("trans", "010000");
        X.writeAttribute("width", QString::number(size.width()));
        X.writeAttribute("height", QString::number(size.height()));
        X.writeEndElement();
        X.writeEndElement();
    }

    // A tile number that the sheet does not hold is written as no tile.
    void Layer(int id, const char* name, int tileCount, int firstGid, bool foreground) {
        X.writeStartElement("layer");
        X.writeAttribute("id", QString::number(id));
        X.writeAttribute("name", name);
        X.writeAttribute("width", QString::number(Map.Width));
        X.writeAttribute("height", QString::number(Map.Height));
        X.writeStartElement("data");
        X.writeAttribute("encoding", "csv");
        QString csv;
        csv.reserve(Map.Width * Map.Height * 5 + Map.Height + 1);
        csv += '\n';
        for (int y = 0; y < Map.Height; ++y) {
            for (int x = 0; x < Map.Width; ++x) {
                const TMapCell c = Map.Cell(x, y);
                const int tile = foreground ? CellForeground(c) : CellBackground(c);
                const bool none = (foreground && tile == 0) || tile >= tileCount;
                csv += QString::number(none ? 0 : tile + firstGid);
                if (x + 1 < Map.Width || y + 1 < Map.Height) csv += ',';
            }
            csv += '\n';
        }
        X.writeCharacters(csv);
        X.writeEndElement();
        X.writeEndElement();
    }

    // A named rectangle in level pixels (16 per cell); corners in any order.
    void Rect(const QString& name, const QString& type, int x1, int y1, int x2, int y2) {
        X.writeStartElement("object");
        X.writeAttribute("id", QString::number(NextId++));
        X.writeAttribute("name", name);
        if (!type.isEmpty()) X.writeAttribute("type", type);
        X.writeAttribute("x", QString::number(std::min(x1, x2)));
        X.writeAttribute("y", QString::number(std::min(y1, y2)));
        X.writeAttribute("width", QString::number(std::abs(x2 - x1)));
        X.writeAttribute("height", QString::number(std::abs(y2 - y1)));
        X.writeEndElement();
    }

    void Point(const QString& name, const QString& type, int x, int y) {
        X.writeStartElement("object");
        X.writeAttribute("id", QString::number(NextId++));
        X.writeAttribute("name", name);
        X.writeAttribute("type", type);
        X.writeAttribute("x", QString::number(x));
        X.writeAttribute("y", QString::number(y));
        X.writeEmptyElement("point");
        X.writeEndElement();
    }

    void Objects() {
        const TLevelBlock& b = Map.Block;
        X.writeStartElement("objectgroup");
        X.writeAttribute("id", "3");
        X.writeAttribute("name", "objects");
        Rect("Borders", "border", 16 * b.BorderLeft, 16 * b.BorderTop, 16 * b.BorderRight,
             16 * b.BorderBottom);
        for (int i = 0; i < std::min<int>(b.DoorCount, 10); ++i) {
            const TDoor& d = b.Doors[i];
            Rect(QString("Door %1").arg(i), "door", 16 * d.EntranceLeft, 16 * d.EntranceTop,
                 16 * (d.EntranceRight + 1), 16 * (d.EntranceBottom + 1));
            Point(QString("Dest %1").arg(i), "door destination", d.DestX, d.DestY);
        }
        for (int i = 0; i < std::min<int>(b.SwitchCount, 25); ++i) {
            const TSwitch& s = b.Switches[i];
            Rect(QString("Sw %1").arg(i), "switch", 16 * s.X, 16 * s.Y, 16 * s.X + 16,
                 16 * s.Y + 16);
            if (s.Kind == 4)
                Rect(QString("Rw %1").arg(i), "switch area", 16 * s.Var1, 16 * s.Var2,
                     16 * (s.Var1 + s.AreaWidth), 16 * (s.Var2 + s.AreaHeight));
        }
        for (int i = 0; i < std::min<int>(b.LockCount, 15); ++i) {
            const TLock& k = b.Locks[i];
            Rect(QString("Lk %1").arg(i), "lock", 16 * k.X, 16 * k.Y, 16 * k.X + 16, 16 * k.Y + 16);
        }
        const int blocks = std::clamp<int>(Map.TransBlockIndexed, 0, MaxTransBlocks);
        for (int i = 0; i < blocks; ++i) {
            const int at = Map.TransBlocks[i];
            if (at < 0 || at + int(sizeof(TTransBlock)) > TransBlockCapacity) continue;
            const TTransBlock& h = Map.TransBlock(i);
            Rect(QString("B %1").arg(i), "transformation block", 16 * h.X, 16 * h.Y,
                 16 * (h.X + h.Width), 16 * (h.Y + h.Height));
        }
        for (int slot = 0; slot < 150; ++slot) {
            const TMapObject& o = b.Objects[slot];
            if (o.ObjType == 65535) continue;
            int w = 16, h = 16;
            QString type = QString("type %1").arg(o.ObjType);
            if (o.ObjType < 30) {
                w = b.Sprites[o.ObjType].LastX + 1;
                h = b.Sprites[o.ObjType].LastY + 1;
                const QString name = SpriteName(b.Sprites[o.ObjType]);
                if (!name.isEmpty()) type = name;
            }
            const QString name = o.ObjType == 0 ? QString("%1 Start").arg(slot)
                                                : QString::number(slot);
            Rect(name, type, o.X, o.Y, o.X + w, o.Y + h);
        }
        X.writeEndElement();
    }

    QXmlStreamWriter X;
    const TMap& Map;
    int NextId = 1;
};

int RunTmx(TToolContext& ctx, const QStringList& args) {
    ExpectArgs(args, 2);
    const int level = ctx.LevelArg(args[0]);
    ctx.OpenLevel(level);
    TEngine& e = *ctx.Engine;
    const QImage& sheet = e.Tileset.TileSheet;
    const QString tmxPath = args[1];
    if (sheet.isNull() || sheet.width() < 16 || sheet.height() < 16)
        throw EInOutError(tmxPath + ": the level's tileset has no tiles to write");
    const QFileInfo info(tmxPath);
    const QString imageName = info.completeBaseName() + "_tiles.png";
    const QString imagePath = info.dir().filePath(imageName);
    ctx.CheckOutput(tmxPath, "a Tiled map");
    ctx.CheckOutput(imagePath, "a picture");
    const int tileCount = 20 * (sheet.height() / 16);
    QString tilesetName = "tiles";
    if (e.Tileset.Current >= 0 && e.Tileset.Current < int(e.Archive.Tilesets.size()))
        tilesetName = e.Archive.Tilesets[e.Tileset.Current].Name;

    // Both files are complete in their temporary form before either replaces anything.
    QSaveFile png(imagePath);
    if (!png.open(QIODevice::WriteOnly))
        throw EInOutError(imagePath + ": cannot create the file (" + png.errorString() + ")");
    const QImage image = sheet.copy(0, 0, 320, 16 * (sheet.height() / 16))
                             .convertToFormat(QImage::Format_RGB32);
    if (!image.save(&png, "PNG"))
        throw EInOutError(imagePath + ": cannot write the tile sheet (" + png.errorString() + ")");

    QSaveFile tmx(tmxPath);
    if (!tmx.open(QIODevice::WriteOnly))
        throw EInOutError(tmxPath + ": cannot create the file (" + tmx.errorString() + ")");
    TTmxWriter writer(&tmx, e.Map);
    writer.Write(tilesetName, imageName, image.size(), tileCount);
    if (writer.HasError())
        throw EInOutError(tmxPath + ": cannot write the map (" + tmx.errorString() + ")");
    if (!png.commit())
        throw EInOutError(imagePath + ": cannot write the tile sheet (" + png.errorString() + ")");
    if (!tmx.commit())
        throw EInOutError(tmxPath + ": cannot write the map (" + tmx.errorString() + ")");
    return 0;
}

const TRegisterCommand RenderCommand({
    "render", "LEVEL OUT.bmp [--hide LIST] [--show LIST]",
    "Draws the whole level as the editor's \"Save map image\" does, at a zoom of two (32 x 32 "
    "pixels per cell), and writes it as a 24-bit BMP file. LIST names render settings separated "
    "by commas: background, foreground, transparent, objects, markers, marks, grid. They start "
    "as the editor's buttons do: background, foreground, transparent, objects and markers on, "
    "marks and grid off.",
    RunRender});

const TRegisterCommand MiniMapCommand({
    "minimap", "LEVEL OUT.bmp",
    "Writes the level's minimap, one pixel per cell, centred in 264 x 136 pixels, as a 24-bit BMP "
    "file.",
    RunMiniMap});

const TRegisterCommand TmxCommand({
    "tmx", "LEVEL OUT.tmx",
    "Writes the level as a Tiled map: orthogonal, 16 x 16 tiles, tile layers \"background\" and "
    "\"foreground\" and an object layer \"objects\" with the level's borders, doors, switches, "
    "locks, transformation blocks and objects as named rectangles. The tile sheet goes beside "
    "it as OUT_tiles.png; its key colour (1, 0, 0) is the foreground's transparent colour.",
    RunTmx});

} // namespace
