// The level as a Tiled map: the writer.
#include "_tmx.h"
#include "_tmx_map.h"
#include <QXmlStreamWriter>

using namespace TmxMap;

namespace {

// ---------------------------------------------------------------------------------------------
// Writer

class TTmxWriter {
public:
    TTmxWriter(QIODevice& device, const TMap& map, const TTmxSheet& sheet)
        : X(&device), Map(map), Sheet(sheet), B(map.Block) {}

    bool Write() {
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
        X.writeAttribute("nextobjectid", QString::number(CountObjects() + 1));

        X.writeStartElement("properties");
        IntProperty("Tileset", Sheet.Tileset);
        IntProperty("CapsuleCount", B.CapsuleCount);
        IntProperty("BorderLeft", B.BorderLeft);
        IntProperty("BorderTop", B.BorderTop);
        IntProperty("BorderRight", B.BorderRight);
        IntProperty("BorderBottom", B.BorderBottom);
        IntProperty("FinishX", B.FinishX);
        IntProperty("FinishY", B.FinishY);
        X.writeStartElement("property");
        X.writeAttribute("name", DataProperty);
        X.writeAttribute("value", QString::fromLatin1(Deflate(HiddenData()).toBase64()));
        X.writeEndElement();
        X.writeEndElement();

        // Background tiles are opaque, key colour included, as the editor shows them; the
        // foreground's key colour is transparent.
        Tileset(1, Sheet.Name, false);
        Tileset(1 + Sheet.TileCount, Sheet.Name + " (foreground)", true);
        Layer(1, "background", false);
        Layer(2, "foreground", true);
        Objects();
        X.writeEndElement();
        X.writeEndDocument();
        return !X.hasError();
    }

private:
    int CountObjects() const {
        // The border, each item (a door with its destination point, a switch that removes tiles
        // with its area), each block and each object.
        int n = 1 + 2 * DoorKind.InUse(B) + LockKind.InUse(B);
        for (int i = 0; i < SwitchKind.InUse(B); ++i) n += B.Switches[i].Kind == 4 ? 2 : 1;
        n += std::clamp<int>(Map.TransBlockIndexed, 0, MaxTransBlocks);
        for (const TMapObject& o : B.Objects) n += o.ObjType != FreeSlot;
        return n;
    }

    bool Shown(int tile, bool foreground) const {
        return tile < Sheet.TileCount && !(foreground && tile == 0);
    }

    QByteArray HiddenData() const {
        QByteArray b(BlobMagic, 4);
        Put16(b, BlobVersion);
        Put16(b, Map.Width);
        Put16(b, Map.Height);
        Put16(b, 0);
        b.append(reinterpret_cast<const char*>(&Map.Block), LevelBlockSize);
        const int trans = std::clamp(Map.TransBlockDataSize, 0, TransBlockCapacity);
        Put16(b, unsigned(trans));
        b.append(reinterpret_cast<const char*>(Map.TransBlockData), trans);
        std::vector<TException> hidden;
        for (int y = 0; y < Map.Height; ++y)
            for (int x = 0; x < Map.Width; ++x) {
                const TMapCell c = Map.Cell(x, y);
                if (!Shown(CellBackground(c), false))
                    hidden.push_back({uint16_t(x), uint16_t(y), 0, CellBackground(c)});
                if (CellForeground(c) != 0 && !Shown(CellForeground(c), true))
                    hidden.push_back({uint16_t(x), uint16_t(y), 1, CellForeground(c)});
            }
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

    void IntProperty(const QString& name, qint64 value) {
        X.writeStartElement("property");
        X.writeAttribute("name", name);
        X.writeAttribute("type", "int");
        X.writeAttribute("value", QString::number(value));
        X.writeEndElement();
    }

    void Tileset(int firstGid, const QString& name, bool transparent) {
        X.writeStartElement("tileset");
        X.writeAttribute("firstgid", QString::number(firstGid));
        X.writeAttribute("name", name);
        X.writeAttribute("tilewidth", "16");
        X.writeAttribute("tileheight", "16");
        X.writeAttribute("tilecount", QString::number(Sheet.TileCount));
        X.writeAttribute("columns", "20");
        X.writeStartElement("image");
        X.writeAttribute("source", Sheet.ImageFile);
        if (transparent) X.writeAttribute("trans", "010000");
        X.writeAttribute("width", QString::number(Sheet.ImageWidth));
        X.writeAttribute("height", QString::number(Sheet.ImageHeight));
        X.writeEndElement();
        X.writeEndElement();
    }

    // A tile number that the sheet has no square for is written as no tile (the hidden part
    // keeps it).
    void Layer(int id, const char* name, bool foreground) {
        const int firstGid = foreground ? 1 + Sheet.TileCount : 1;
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
                csv += QString::number(Shown(tile, foreground) ? tile + firstGid : 0);
                if (x + 1 < Map.Width || y + 1 < Map.Height) csv += ',';
            }
            csv += '\n';
        }
        X.writeCharacters(csv);
        X.writeEndElement();
        X.writeEndElement();
    }

    void Begin(const QString& name, const char* cls) {
        X.writeStartElement("object");
        X.writeAttribute("id", QString::number(NextId++));
        X.writeAttribute("name", name);
        X.writeAttribute("type", cls);
    }
    void Geometry(const TPxRect& r) {
        X.writeAttribute("x", QString::number(r.X));
        X.writeAttribute("y", QString::number(r.Y));
        X.writeAttribute("width", QString::number(r.W));
        X.writeAttribute("height", QString::number(r.H));
    }
    // The items of one kind, each followed by what `companion` writes for it.
    template <class TRecord, size_t Capacity, size_t PropertyCount, class TCompanion>
    void Items(const TItemKind<TRecord, Capacity, PropertyCount>& kind, TCompanion companion) {
        for (int i = 0; i < kind.InUse(B); ++i) {
            const TRecord& r = (B.*kind.Table)[i];
            Begin(QString("%1 %2").arg(kind.NamePrefix).arg(i), kind.Class);
            Geometry(kind.Rect(r));
            X.writeStartElement("properties");
            IntProperty(kind.IndexProperty, i);
            for (const TItemProperty<TRecord>& p : kind.Properties) IntProperty(p.Name, r.*p.Member);
            X.writeEndElement();
            X.writeEndElement();
            companion(i, r);
        }
    }
    void Properties(std::initializer_list<std::pair<const char*, qint64>> props) {
        X.writeStartElement("properties");
        for (const auto& [name, value] : props) IntProperty(name, value);
        X.writeEndElement();
    }

    void Objects() {
        X.writeStartElement("objectgroup");
        X.writeAttribute("id", "3");
        X.writeAttribute("name", ObjectLayerName);

        Begin("Borders", ClsBorder);
        Geometry(BorderRect(B));
        X.writeEndElement();

        Items(DoorKind, [this](int i, const TDoor& d) {
            Begin(QString("Dest %1").arg(i), ClsDestination);
            X.writeAttribute("x", QString::number(d.DestX));
            X.writeAttribute("y", QString::number(d.DestY));
            Properties({{"Door", i}});
            X.writeEmptyElement("point");
            X.writeEndElement();
        });
        Items(SwitchKind, [this](int i, const TSwitch& s) {
            if (s.Kind != 4) return;
            // The area whose foreground tiles the switch removes.
            Begin(QString("Rw %1").arg(i), ClsArea);
            Geometry(AreaRect(s));
            Properties({{"Switch", i}});
            X.writeEndElement();
        });
        Items(LockKind, [](int, const TLock&) {});
        const int blocks = std::clamp<int>(Map.TransBlockIndexed, 0, MaxTransBlocks);
        for (int i = 0; i < blocks; ++i) {
            Begin(QString("B %1").arg(i), ClsBlock);
            Geometry(BlockRect(Map.TransBlock(i)));
            Properties({{"Block", i}});
            X.writeEndElement();
        }
        for (int slot = 0; slot < MaxObjects; ++slot) {
            const TMapObject& o = B.Objects[slot];
            if (o.ObjType == FreeSlot) continue;
            // Named by its slot, as the map view labels it, and its sprite's name.
            const QString sprite = o.ObjType < MaxSprites ? SpriteName(B.Sprites[o.ObjType]) : QString();
            Begin(sprite.isEmpty() ? QString::number(slot) : QString("%1 %2").arg(slot).arg(sprite),
                  ClsObject);
            const QSize size = SpriteSize(B, o.ObjType);
            Geometry({o.X, o.Y, size.width(), size.height()});
            Properties({{"Slot", slot}, {"ObjType", o.ObjType}, {"Behavior", o.Behavior},
                        {"Var1", o.Var1}, {"Var2", o.Var2}, {"Var3", o.Var3}, {"Var4", o.Var4},
                        {"Var5", o.Var5}});
            X.writeEndElement();
        }
        X.writeEndElement();
    }

    QXmlStreamWriter X;
    const TMap& Map;
    const TTmxSheet& Sheet;
    const TLevelBlock& B;
    int NextId = 1;
};

}  // namespace

bool WriteTmx(QIODevice& device, const TMap& map, const TTmxSheet& sheet) {
    return TTmxWriter(device, map, sheet).Write();
}
