// The level from its Tiled map: everything the map shows is checked against what a level can
// hold before anything is taken, and put back into the level by the rules of each kind of item.
#include "_tmx.h"
#include "_tmx_map.h"
#include <QStringList>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

using namespace TmxMap;

namespace {

// ---------------------------------------------------------------------------------------------
// Reader: the level from the map

class TLevelFromMap : TMapTaking {
public:
    TLevelFromMap(const TTiledMap& map, TTmxLevel& out) : M(map), Out(out) {}

    [[noreturn]] void Fail(const QString& what) const override { M.Fail(what); }

    void Run() {
        CheckMap();
        ReadHidden();
        ReadCells();
        ReadMapProperties();
        ReadObjects();
        ForEachItemKind([this](const auto& kind) { ReadItems(kind); });
        ReadBlocks();
        ReadBorders();
        CheckBorders();
    }

private:
    void CheckMap() {
        if (M.Infinite) Fail("the map is infinite; a level has a fixed size");
        if (!M.Orientation.isEmpty() && M.Orientation != QLatin1String("orthogonal"))
            Fail("the map is " + M.Orientation + "; a level is an orthogonal map");
        if (M.TileWidth != CellPx || M.TileHeight != CellPx)
            Fail(QString("the map's tiles are %1 x %2 pixels; a level's are 16 x 16")
                     .arg(M.TileWidth).arg(M.TileHeight));
        if (M.Width < 1 || M.Height < 1 || M.Width > MaxMapWidth || M.Height > MaxMapHeight)
            Fail(QString("the map is %1 x %2 tiles; a level holds 1 x 1 to %3 x %4")
                     .arg(M.Width).arg(M.Height).arg(MaxMapWidth).arg(MaxMapHeight));
        for (const auto* layer : {&M.Background, &M.Foreground}) {
            const char* name = layer == &M.Background ? "background" : "foreground";
            if (!layer->Found) Fail(QString("the map has no tile layer named ") + name);
            if (layer->Width != M.Width || layer->Height != M.Height)
                Fail(QString("layer %1 is %2 x %3 tiles, but the map is %4 x %5")
                         .arg(name).arg(layer->Width).arg(layer->Height).arg(M.Width).arg(M.Height));
            if (!layer->HasData || qint64(layer->Gids.size()) != M.Width * M.Height)
                Fail(QString("layer %1 holds no tile data (its %2 is missing)")
                         .arg(name, M.Format == TTiledFormat::Json ? "\"data\"" : "<data> element"));
        }
        if (!M.HasObjectLayer) Fail(QString("the map has no object layer named ") + ObjectLayerName);
        Out.Width = uint16_t(M.Width);
        Out.Height = uint16_t(M.Height);
    }

    void ReadHidden() {
        const QString* it = FindProperty(M.Props, DataProperty);
        if (!it)
            Fail(QString("the map has no \"%1\" property, so it was not written by quorbel-tool "
                         "tmx; only such maps carry the whole level")
                     .arg(DataProperty));
        const auto packed = QByteArray::fromBase64Encoding(it->trimmed().toLatin1(),
                                                           QByteArray::AbortOnBase64DecodingErrors);
        const qsizetype most = BlobHeader + LevelBlockSize + 2 + TransBlockCapacity + 4 +
                               qsizetype(ExceptionSize) * 2 * MaxMapWidth * MaxMapHeight;
        QByteArray blob;
        const QString damaged = QString("the \"%1\" property is damaged").arg(DataProperty);
        if (!packed || !Inflate(*packed, most, false, blob)) Fail(damaged);
        const uchar* p = reinterpret_cast<const uchar*>(blob.constData());
        qsizetype at = BlobHeader;
        if (blob.size() < BlobHeader + LevelBlockSize + 2 || std::memcmp(p, BlobMagic, 4) != 0)
            Fail(damaged);
        if (Get16(p + 4) != BlobVersion)
            Fail(QString("the \"%1\" property is of version %2, which this editor does not read")
                     .arg(DataProperty).arg(Get16(p + 4)));
        Out.Block = std::make_unique<TLevelBlock>();
        std::memcpy(Out.Block.get(), p + at, LevelBlockSize);
        Orig = *Out.Block;
        at += LevelBlockSize;
        const int trans = Get16(p + at);
        at += 2;
        if (trans > TransBlockCapacity || blob.size() < at + trans + 4) Fail(damaged);
        Out.TransData = blob.mid(at, trans);
        at += trans;
        const qsizetype count = qsizetype(Get32(p + at));
        at += 4;
        if (count > 2 * MaxMapWidth * MaxMapHeight || blob.size() != at + count * ExceptionSize)
            Fail(damaged);
        for (qsizetype i = 0; i < count; ++i, at += ExceptionSize) {
            const TException e{Get16(p + at), Get16(p + at + 2), p[at + 4], Get16(p + at + 5)};
            if (e.Layer > 1) Fail(damaged);
            if (e.X < M.Width && e.Y < M.Height) Hidden[{e.Layer, CellIndex(e.X, e.Y)}] = e.Value;
        }
        // The counts index fixed arrays: a damaged block must not reach the model.
        ForEachItemKind([&](const auto& kind) {
            if (!kind.CountFits(Orig)) Fail(damaged);
        });
    }

    // The tile number of a layer's id, or -1 for no tile.
    int TileOf(uint32_t gid, int x, int y, const char* layer) const {
        if (gid == 0) return -1;
        if (gid & 0xF0000000u)
            Fail(QString("cell %1, %2 of layer %3 holds a flipped or rotated tile, which a level "
                         "cannot store").arg(x).arg(y).arg(layer));
        const std::vector<TTiledTileset>& sets = Sets;
        for (int i = int(sets.size()) - 1; i >= 0; --i) {
            if (gid < sets[i].FirstGid) continue;
            const qint64 tile = qint64(gid) - sets[i].FirstGid;
            // The first two tilesets show the level's sheet (background and foreground).
            if (i >= 2)
                Fail(QString("cell %1, %2 of layer %3 holds a tile of tileset \"%4\", which is not "
                             "the level's tileset").arg(x).arg(y).arg(layer, sets[i].Name));
            if (tile >= sets[i].TileCount)
                Fail(QString("cell %1, %2 of layer %3 holds tile id %4, outside the level's tileset "
                             "(%5 tiles)").arg(x).arg(y).arg(layer).arg(gid).arg(sets[i].TileCount));
            return int(tile);
        }
        Fail(QString("cell %1, %2 of layer %3 holds tile id %4, outside the level's tileset")
                 .arg(x).arg(y).arg(layer).arg(gid));
    }

    void ReadCells() {
        Sets = M.Tilesets;
        std::sort(Sets.begin(), Sets.end(),
                  [](const TTiledTileset& a, const TTiledTileset& b) { return a.FirstGid < b.FirstGid; });
        Out.Cells.assign(size_t(MaxMapWidth) * MaxMapHeight, 0);
        for (int y = 0; y < M.Height; ++y)
            for (int x = 0; x < M.Width; ++x) {
                const size_t i = size_t(y) * M.Width + x;
                int bg = TileOf(M.Background.Gids[i], x, y, "background");
                int fg = TileOf(M.Foreground.Gids[i], x, y, "foreground");
                // Every cell has a background tile. The map shows none where the sheet has no
                // square for it (the hidden part keeps it); anywhere else the cell was erased.
                if (bg < 0) bg = HiddenValue(0, x, y);
                if (bg < 0)
                    Fail(QString("cell %1, %2 of layer background is empty (erased); every cell of "
                                 "a level has a background tile").arg(x).arg(y));
                if (fg < 0) fg = std::max(HiddenValue(1, x, y), 0);
                if (bg > 0xFFFF)
                    Fail(QString("cell %1, %2 of layer background holds tile %3; a level stores "
                                 "tiles 0 to 65535").arg(x).arg(y).arg(bg));
                if (fg > 255)
                    Fail(QString("cell %1, %2 of layer foreground holds tile %3; a level stores "
                                 "foreground tiles 0 to 255").arg(x).arg(y).arg(fg));
                Out.Cells[size_t(CellIndex(x, y))] = MakeCell(uint16_t(bg), uint16_t(fg));
            }
    }

    // The tile that the hidden part keeps for a cell, -1 for none.
    int HiddenValue(int layer, int x, int y) const {
        const auto it = Hidden.find({layer, CellIndex(x, y)});
        return it == Hidden.end() ? -1 : it->second;
    }

    // An integer property in [min, max]; false when it is absent.
    bool Prop(const TTiledProperties& props, const char* name, qint64 min, qint64 max,
              qint64& out, const QString& owner) const {
        const QString* it = FindProperty(props, name);
        if (!it) return false;
        bool ok = false;
        qint64 v = it->trimmed().toLongLong(&ok);
        if (!ok) {
            // Tiled may write a whole number as a float ("3.0"); one too large for any field
            // is out of range, whatever its form.
            const double d = it->trimmed().toDouble(&ok);
            ok = ok && std::isfinite(d) && d == std::floor(d);
            if (ok && std::abs(d) >= 1e15)
                Fail(QString("%1: %2 %3 is outside %4 to %5").arg(owner, name, it->trimmed()).arg(min).arg(max));
            if (ok) v = qint64(d);
        }
        if (!ok) Fail(QString("%1: %2 \"%3\" is not a whole number").arg(owner, name, *it));
        if (v < min || v > max)
            Fail(QString("%1: %2 %3 is outside %4 to %5").arg(owner, name).arg(v).arg(min).arg(max));
        out = v;
        return true;
    }
    template <typename T>
    void PropInto(const TTiledProperties& props, const char* name, T& field,
                  const QString& owner) const {
        qint64 v = 0;
        if (Prop(props, name, 0, std::numeric_limits<T>::max(), v, owner)) field = T(v);
    }

    // A coordinate of the map in level pixels or cells, as a 16-bit field.
    uint16_t Field(qint64 v, const QString& owner, const char* what) const override {
        if (v < 0 || v > 0xFFFF)
            Fail(QString("%1 lies outside the level's coordinates (%2 %3)").arg(owner, what).arg(v));
        return uint16_t(v);
    }

    void ReadMapProperties() {
        TLevelBlock& b = *Out.Block;
        const QString owner = "the map's properties";
        PropInto(M.Props, "CapsuleCount", b.CapsuleCount, owner);
        PropInto(M.Props, "BorderLeft", b.BorderLeft, owner);
        PropInto(M.Props, "BorderTop", b.BorderTop, owner);
        PropInto(M.Props, "BorderRight", b.BorderRight, owner);
        PropInto(M.Props, "BorderBottom", b.BorderBottom, owner);
        PropInto(M.Props, "FinishX", b.FinishX, owner);
        PropInto(M.Props, "FinishY", b.FinishY, owner);
        qint64 t = -1;
        if (Prop(M.Props, "Tileset", -1, 255, t, owner)) Out.Tileset = int(t);
        for (const TTiledObject& o : M.Objects) {
            static const QStringList known = QString(KnownClasses).split(", ");
            if (o.Template)
                Fail(o.What() + " is an instance of a template; detach it in Tiled first");
            if (o.TileObject) Fail(o.What() + " is a tile object, which a level cannot store");
            if (!known.contains(o.Class))
                Fail(QString("%1 has the type \"%2\", which a level does not know (%3)")
                         .arg(o.What(), o.Class, KnownClasses));
        }
    }

    std::vector<const TTiledObject*> OfClass(const char* cls) const {
        std::vector<const TTiledObject*> v;
        for (const TTiledObject& o : M.Objects)
            if (o.Class == QLatin1String(cls)) v.push_back(&o);
        return v;
    }

    // Entries of a counted list (doors, switches, locks): the map's objects of one class, each
    // naming the entry it shows by an index property. The first object that names an entry
    // keeps it; entries come in the order of their old indexes, then the objects that name no
    // entry (or one already taken: a copy made in Tiled, which starts from that entry).
    using TEntry = TItemEntry;
    std::vector<TEntry> Entries(const char* cls, const char* indexProp, int count, int capacity,
                                const char* plural) const {
        std::vector<TEntry> kept, added;
        std::vector<bool> taken(size_t(std::max(count, 0)), false);
        for (const TTiledObject* o : OfClass(cls)) {
            qint64 i = -1;
            Prop(o->Props, indexProp, -1, 0xFFFF, i, o->What());
            if (i >= 0 && i < count && !taken[size_t(i)]) {
                taken[size_t(i)] = true;
                kept.push_back({int(i), true, o});
            } else {
                added.push_back({i >= 0 && i < count ? int(i) : -1, false, o});
            }
        }
        std::stable_sort(kept.begin(), kept.end(),
                         [](const TEntry& a, const TEntry& b) { return a.Base < b.Base; });
        kept.insert(kept.end(), added.begin(), added.end());
        if (int(kept.size()) > capacity)
            Fail(QString("the map has %1 %2, more than the %3 a level can hold")
                     .arg(kept.size()).arg(plural).arg(capacity));
        return kept;
    }

    // The first object of class `cls` whose `indexProp` names entry `index`.
    const TTiledObject* Companion(const char* cls, const char* indexProp, int index) const override {
        for (const TTiledObject* o : OfClass(cls)) {
            qint64 i = -1;
            if (Prop(o->Props, indexProp, -1, 0xFFFF, i, o->What()) && i == index) return o;
        }
        return nullptr;
    }

    // Writes a rebuilt list into `array` (capacity entries): entries 0 .. n - 1 from `rebuilt`,
    // the ones that fell out of the count zeroed, the rest as they were.
    template <typename T>
    static void PutList(T* array, int oldCount, const std::vector<T>& rebuilt) {
        const int n = int(rebuilt.size());
        for (int i = 0; i < n; ++i) array[i] = rebuilt[size_t(i)];
        for (int i = n; i < oldCount; ++i) std::memset(&array[i], 0, sizeof(T));
    }

    void ReadObjects() {
        TLevelBlock& b = *Out.Block;
        const auto objects = OfClass(ClsObject);
        if (objects.size() > size_t(MaxObjects))
            Fail(QString("the map has %1 objects, more than the %2 a level can hold")
                     .arg(objects.size()).arg(MaxObjects));
        bool claimed[MaxObjects] = {};
        std::vector<std::pair<int, const TTiledObject*>> kept, added;
        for (const TTiledObject* o : objects) {
            qint64 s = -1;
            Prop(o->Props, "Slot", -1, MaxObjects - 1, s, o->What());
            const bool used = s >= 0 && Orig.Objects[s].ObjType != FreeSlot;
            if (used && !claimed[s]) {
                claimed[s] = true;
                kept.push_back({int(s), o});
            } else {
                added.push_back({used ? int(s) : -1, o});
            }
        }
        // Objects that the map no longer has leave their slots free, as the editor frees them.
        for (int s = 0; s < MaxObjects; ++s)
            if (Orig.Objects[s].ObjType != FreeSlot && !claimed[s]) b.Objects[s] = FreedObject();
        for (const auto& [s, o] : kept) ApplyObject(b.Objects[s], &Orig.Objects[s], *o);
        int next = 0;
        for (const auto& [base, o] : added) {
            while (next < MaxObjects && (claimed[next] || b.Objects[next].ObjType != FreeSlot)) ++next;
            if (next >= MaxObjects)
                Fail(QString("the map has more objects than the %1 a level can hold").arg(MaxObjects));
            TMapObject fresh{};
            if (base >= 0) fresh = Orig.Objects[base];
            b.Objects[next] = fresh;
            ApplyObject(b.Objects[next], base >= 0 ? &Orig.Objects[base] : nullptr, *o);
            claimed[next] = true;
        }
    }

    void ApplyObject(TMapObject& r, const TMapObject* base, const TTiledObject& o) const {
        const QString owner = o.What();
        qint64 type = 0;
        if (Prop(o.Props, "ObjType", 0, 65534, type, owner)) r.ObjType = uint16_t(type);
        else if (!base) Fail(owner + " has no ObjType property");
        if (!base && !FindProperty(o.Props, "Behavior") && r.ObjType < MaxSprites)
            r.Behavior = Out.Block->Sprites[r.ObjType].Props[0];
        PropInto(o.Props, "Behavior", r.Behavior, owner);
        PropInto(o.Props, "Var1", r.Var1, owner);
        PropInto(o.Props, "Var2", r.Var2, owner);
        PropInto(o.Props, "Var3", r.Var3, owner);
        PropInto(o.Props, "Var4", r.Var4, owner);
        PropInto(o.Props, "Var5", r.Var5, owner);
        const TPxRect at = o.Rect();
        if (!base || at.X != base->X || at.Y != base->Y) {
            r.X = Field(at.X, owner, "x");
            r.Y = Field(at.Y, owner, "y");
        }
    }

    // The items of one kind: those the level had, in their order, then the ones the map adds
    // (each starting as the level model starts a new one), their properties, and the kind's own
    // Take step for the position and what it has besides.
    template <class TRecord, size_t Capacity, size_t PropertyCount>
    void ReadItems(const TItemKind<TRecord, Capacity, PropertyCount>& kind) {
        TLevelBlock& b = *Out.Block;
        const int count = Orig.*kind.Count;
        std::vector<TRecord> records;
        for (const TEntry& e : Entries(kind.Class, kind.IndexProperty, count, int(Capacity), kind.Plural)) {
            const QString owner = e.Object->What();
            const TRecord* was = e.Base >= 0 ? &(Orig.*kind.Table)[e.Base] : nullptr;
            TRecord r = was ? *was : kind.Start(b);
            for (const TItemProperty<TRecord>& p : kind.Properties)
                PropInto(e.Object->Props, p.Name, r.*p.Member, owner);
            kind.Take(*this, e, was, owner, r);
            records.push_back(r);
        }
        PutList(b.*kind.Table, count, records);
        b.*kind.Count = uint16_t(records.size());
    }

    // Transformation blocks can be moved; their size is fixed by their data, and blocks cannot
    // be added (a block whose object was deleted stays, since the level's switches and locks
    // refer to blocks by number).
    void ReadBlocks() {
        uint8_t* data = reinterpret_cast<uint8_t*>(Out.TransData.data());
        const std::vector<int> offsets =
            BlockOffsets(data, int(Out.TransData.size()), Out.Block->TransBlockCount);
        std::vector<bool> seen(offsets.size(), false);
        for (const TTiledObject* o : OfClass(ClsBlock)) {
            qint64 i = -1;
            Prop(o->Props, "Block", -1, 0xFFFF, i, o->What());
            if (i < 0 || i >= qint64(offsets.size()) || seen[size_t(i)])
                Fail(o->What() + " is a transformation block that the level does not have; blocks "
                                 "cannot be added in Tiled");
            seen[size_t(i)] = true;
            TTransBlock h;
            std::memcpy(&h, data + offsets[size_t(i)], sizeof h);
            const TPxRect was = BlockRect(h);
            const TPxRect r = o->Rect();
            if (r == was) continue;
            if (r.W != was.W || r.H != was.H)
                Fail(QString("%1: transformation block %2 is %3 x %4 cells and cannot change its size")
                         .arg(o->What()).arg(i).arg(h.Width).arg(h.Height));
            h.X = Field(CellOf(r.X), o->What(), "column");
            h.Y = Field(CellOf(r.Y), o->What(), "row");
            std::memcpy(data + offsets[size_t(i)], &h, sizeof h);
        }
    }

    // The border rectangle, moved or sized in Tiled, wins over the map's border properties.
    void ReadBorders() {
        const auto borders = OfClass(ClsBorder);
        if (borders.empty()) return;
        const TTiledObject& o = *borders.front();
        const TPxRect r = o.Rect();
        if (r == BorderRect(Orig)) return;
        TLevelBlock& b = *Out.Block;
        b.BorderLeft = Field(CellOf(r.X), o.What(), "column");
        b.BorderTop = Field(CellOf(r.Y), o.What(), "row");
        b.BorderRight = Field(CellOf(r.X + r.W), o.What(), "column");
        b.BorderBottom = Field(CellOf(r.Y + r.H), o.What(), "row");
    }

    // Scrolling borders that the map sets lie on the level: columns 0 to its width, rows 0 to its
    // height, as the editor's own border fields allow. Borders the map leaves as they were come
    // back as they were.
    void CheckBorders() const {
        const TLevelBlock& b = *Out.Block;
        const struct {
            const char* Name;
            uint16_t Value, Was;
            int Limit;
        } borders[] = {
            {"BorderLeft", b.BorderLeft, Orig.BorderLeft, Out.Width},
            {"BorderRight", b.BorderRight, Orig.BorderRight, Out.Width},
            {"BorderTop", b.BorderTop, Orig.BorderTop, Out.Height},
            {"BorderBottom", b.BorderBottom, Orig.BorderBottom, Out.Height},
        };
        for (const auto& border : borders)
            if (border.Value != border.Was && border.Value > border.Limit)
                Fail(QString("the level's scrolling border %1 %2 lies outside the map (0 to %3)")
                         .arg(border.Name).arg(border.Value).arg(border.Limit));
    }

    const TTiledMap& M;
    TTmxLevel& Out;
    TLevelBlock Orig{};   // the level block as the hidden part holds it
    std::map<std::pair<int, int>, int> Hidden;   // (layer, cell index) -> tile
    std::vector<TTiledTileset> Sets;               // the map's tilesets by first id
};

}  // namespace

TTmxLevel ReadTmx(const QString& path) {
    const TTiledMap map = ParseMapFile(path);
    TTmxLevel level;
    TLevelFromMap(map, level).Run();
    return level;
}

void TakeTmxLevel(TMap& map, const TTmxLevel& level) {
    for (int x = 0; x < level.Width; ++x)
        std::copy_n(level.Cells.begin() + CellIndex(x, 0), level.Height, map.Cells + CellIndex(x, 0));
    map.Width = level.Width;
    map.Height = level.Height;
    map.Block = *level.Block;
    std::memcpy(map.TransBlockData, level.TransData.constData(), size_t(level.TransData.size()));
    map.TransBlockDataSize = int32_t(level.TransData.size());
    map.IndexTransBlocks();
    map.Loaded = true;
    map.LevelIndex = -1;
    map.ResetUndo();
    map.UpdateStats();
    map.RefreshFlags = rfAll;
    // A level replaced as a whole is a change, and the new level is as opened.
    map.NoteChange();
    map.MarkSaved();
}
