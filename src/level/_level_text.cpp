// A level in words: its text, a line to a record, and the differences between two levels.
//
// Both are made from one list of records per level. A record is a thing of the level with named
// fields ("door 0": EntranceLeft 2, ...) or one value ("CapsuleCount 2"); every level has the same
// records in the same order (all ten doors, all 150 object slots, ...), apart from the
// transformation blocks, which its data gives. The text shows the records that are in use or hold
// something; the diff compares record by record and field by field.
#include "_level_text.h"
#include "_tmx.h"
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <type_traits>

namespace {

// ---------------------------------------------------------------------------------------------
// Records

enum class TShow : uint8_t {
    Number,   // one value
    List,     // numbers separated by blanks
    Bytes,    // bytes in hexadecimal
    Name,     // bytes of a name: in quotes when they are plain text, else in hexadecimal
};

struct TField {
    QString Name;
    std::vector<int64_t> Values;
    TShow Show = TShow::Number;
    bool HiddenWhenZero = false;   // left out of the text while every value is 0
    int IndexBase = 0;             // the number of its first value, where a change names one

    bool Zero() const {
        return std::all_of(Values.begin(), Values.end(), [](int64_t v) { return v == 0; });
    }
};

struct TRecord {
    QString Key;            // what two levels' records are matched by
    QString Label;          // what the text and the diff call it
    bool InUse = true;      // a counted door, an object slot that is not free, ...
    bool Shown = true;      // in the text (a record not in use shows while it holds something)
    QString Table;          // of a row of a long table: the table's name, for its entries
    std::vector<TField> Fields;

    bool Single() const { return Fields.size() == 1 && Fields[0].Name.isEmpty(); }
};

QString NameText(const std::vector<int64_t>& bytes) {
    QString text;
    bool ended = false, plain = true;
    for (int64_t b : bytes) {
        if (b == 0) ended = true;
        else if (ended || b < 32 || b > 126 || b == '"' || b == '\\') plain = false;
        else text += QChar(char(b));
    }
    if (plain) return "\"" + text + "\"";
    QStringList hex;
    for (int64_t b : bytes) hex << QString("%1").arg(b, 2, 16, QChar('0'));
    return hex.join(' ');
}

QString ValueText(const TField& f) {
    switch (f.Show) {
    case TShow::Number: return f.Values.empty() ? QString() : QString::number(f.Values[0]);
    case TShow::Name: return NameText(f.Values);
    case TShow::List:
    case TShow::Bytes: {
        QStringList parts;
        for (int64_t v : f.Values)
            parts << (f.Show == TShow::Bytes ? QString("%1").arg(v, 2, 16, QChar('0')) : QString::number(v));
        return parts.join(' ');
    }
    }
    return QString();
}

QString FieldsText(const TRecord& r) {
    QStringList parts;
    for (const TField& f : r.Fields)
        if (!(f.HiddenWhenZero && f.Zero())) parts << f.Name + " " + ValueText(f);
    return parts.join(", ");
}

class TRecords {
public:
    std::vector<TRecord> List;

    TRecord& Add(const QString& key, const QString& label = QString()) {
        TRecord r;
        r.Key = key;
        r.Label = label.isEmpty() ? key : label;
        List.push_back(r);
        return List.back();
    }
    void Value(const QString& key, int64_t v) { Add(key).Fields.push_back({QString(), {v}}); }
};

TRecord& Num(TRecord& r, const char* name, int64_t v) {
    r.Fields.push_back({name, {v}});
    return r;
}
template <class T>
std::vector<int64_t> Values(const T* p, size_t n) {
    return std::vector<int64_t>(p, p + n);
}
std::vector<int64_t> ByteValues(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    return std::vector<int64_t>(b, b + n);
}

QString SpriteLabel(const TLevelBlock& b, uint16_t type) {
    if (type >= MaxSprites) return QString();
    QString name;
    for (char c : b.Sprites[type].Name) {
        if (c == 0) break;
        if (uchar(c) >= 32 && uchar(c) < 127) name += QChar(c);
    }
    return name.trimmed();
}

// The level-wide values, as the Other page and the map's properties name them.
void HeadRecords(const TLevelImage& l, TRecords& out) {
    const TLevelBlock& b = l.Block;
    out.Value("Tileset", l.Tileset);
    out.Value("CapsuleCount", b.CapsuleCount);
    out.Value("BorderLeft", b.BorderLeft);
    out.Value("BorderTop", b.BorderTop);
    out.Value("BorderRight", b.BorderRight);
    out.Value("BorderBottom", b.BorderBottom);
    out.Value("FinishX", b.FinishX);
    out.Value("FinishY", b.FinishY);
    out.Value("TransBlockCount", b.TransBlockCount);
    out.Value("TileAnimCount", b.TileAnimCount);
    out.Value("PaletteAnimCount", b.PaletteAnimCount);
}

void ItemRecords(const TLevelImage& l, TRecords& out) {
    const TLevelBlock& b = l.Block;
    for (int slot = 0; slot < MaxObjects; ++slot) {
        const TMapObject& o = b.Objects[slot];
        const bool used = o.ObjType != FreeSlot;
        const QString sprite = used ? SpriteLabel(b, o.ObjType) : QString();
        TRecord& r = out.Add(QString("object %1").arg(slot),
                             !used ? QString("object %1 (free)").arg(slot)
                             : sprite.isEmpty() ? QString("object %1").arg(slot)
                                                : QString("object %1 (%2)").arg(slot).arg(sprite));
        r.InUse = used;
        Num(r, "ObjType", o.ObjType);
        Num(r, "X", o.X);
        Num(r, "Y", o.Y);
        Num(r, "Behavior", o.Behavior);
        Num(r, "Var1", o.Var1);
        Num(r, "Var2", o.Var2);
        Num(r, "Var3", o.Var3);
        Num(r, "Var4", o.Var4);
        Num(r, "Var5", o.Var5);
        std::vector<int64_t> unnamed = ByteValues(o.Unused1, sizeof o.Unused1);
        for (const auto& part : {ByteValues(o.Unused2, sizeof o.Unused2), ByteValues(o.Unused3, sizeof o.Unused3)})
            unnamed.insert(unnamed.end(), part.begin(), part.end());
        r.Fields.push_back({"Unnamed", unnamed, TShow::Bytes, true});
        TMapObject freed = FreedObject();
        r.Shown = used || std::memcmp(&o, &freed, sizeof o) != 0;
    }
    // The counted lists, every record of their tables: a record past the count is shown when
    // it holds something.
    ForEachListKind([&](const auto& kind) {
        const auto& table = b.*kind.Table;
        for (int i = 0; i < int(std::size(table)); ++i) {
            const auto& rec = table[i];
            const bool used = i < b.*kind.Count;
            TRecord& r = out.Add(QString("%1 %2").arg(kind.Name).arg(i),
                                 QString(used ? "%1 %2" : "%1 %2 (not counted)").arg(kind.Name).arg(i));
            r.InUse = used;
            for (const auto& field : kind.Fields) Num(r, field.Name, rec.*field.Member);
            if (kind.UnnamedSize)
                r.Fields.push_back({"Unnamed",
                                    ByteValues(reinterpret_cast<const uint8_t*>(&rec) + kind.UnnamedOffset, kind.UnnamedSize),
                                    TShow::Bytes, true});
            const std::remove_cvref_t<decltype(rec)> zero{};
            r.Shown = used || std::memcmp(&rec, &zero, sizeof rec) != 0;
        }
    });
}

// The transformation blocks the level counts, as far as its data holds them whole, and the bytes
// behind the last of them.
void BlockRecords(const TLevelImage& l, TRecords& out) {
    if (!l.HasTransData) return;
    const auto* data = reinterpret_cast<const uint8_t*>(l.TransData.constData());
    const int size = int(l.TransData.size());
    int32_t offsets[MaxTransBlocks] = {};
    const int count = TMap::IndexTransBlockData(data, size, l.Block.TransBlockCount, offsets);
    int end = 0;
    for (int i = 0; i < count; ++i) {
        TTransBlock h;
        std::memcpy(&h, data + offsets[i], sizeof h);
        TRecord& r = out.Add(QString("transformation block %1").arg(i));
        Num(r, "X", h.X);
        Num(r, "Y", h.Y);
        Num(r, "Width", h.Width);
        Num(r, "Height", h.Height);
        Num(r, "DataSize", h.DataSize);
        Num(r, "Unused1", h.Unused1);
        Num(r, "Unused2", h.Unused2);
        // The tiles; then the words the game's step covers besides, if any.
        const int tiles = h.Width * h.Height;
        const int step = 2 * (h.DataSize / 2);
        std::vector<int64_t> words;
        const uint8_t* p = data + offsets[i] + sizeof h;
        for (int w = 0; w < tiles; ++w) words.push_back(p[2 * w] | (p[2 * w + 1] << 8));
        r.Fields.push_back({"tiles", words, TShow::List});
        std::vector<int64_t> more;
        for (int w = tiles; 2 * w < step; ++w) more.push_back(p[2 * w] | (p[2 * w + 1] << 8));
        r.Fields.push_back({"more", more, TShow::List, true});
        end = std::max(end, int(offsets[i] + sizeof h) + std::max(step, 2 * tiles));
    }
    TRecord& rest = out.Add("transformation data after the blocks");
    rest.Fields.push_back({QString(), ByteValues(data + end, size_t(std::max(size - end, 0))), TShow::Bytes});
    rest.Shown = size > end;
}

// Tile classes, animations, hurting tiles, the sprite table, raw values and the stretches of the
// level block that have no name.
void BlockInsideRecords(const TLevelImage& l, TRecords& out) {
    const TLevelBlock& b = l.Block;
    out.Value("SolidTileEnd", b.SolidTileEnd);
    out.Value("PlatformTileEnd", b.PlatformTileEnd);
    out.Value("NoAnimLastTile", b.NoAnimLastTile);
    const std::pair<const char*, const TTileRange*> ranges[] = {
        {"ItemTiles", &b.ItemTiles},           {"ClimbableTiles", &b.ClimbableTiles},
        {"LadderTiles", &b.LadderTiles},       {"RailTiles", &b.RailTiles},
        {"TransparentTiles", &b.TransparentTiles}, {"BoundaryTiles", &b.BoundaryTiles},
        {"FrontTiles", &b.FrontTiles},         {"ItemAnimTiles", &b.ItemAnimTiles},
    };
    for (const auto& [name, range] : ranges) {
        TRecord& r = out.Add(name);
        Num(r, "First", range->First);
        Num(r, "Last", range->Last);
    }
    auto anim = [&](const QString& key, const TTileAnim& a) {
        TRecord& r = out.Add(key);
        Num(r, "FirstTile", a.FirstTile);
        Num(r, "LastTile", a.LastTile);
        Num(r, "Extra", a.Extra);
    };
    for (int i = 0; i < MaxTileAnims; ++i) anim(QString("tile animation %1").arg(i), b.TileAnims[i]);
    for (int i = 0; i < ItemKinds; ++i) anim(QString("item animation %1").arg(i), b.ItemAnims[i]);
    for (int i = 0; i < ItemKinds; ++i) {
        TRecord& r = out.Add(QString("item tiles %1").arg(i));
        Num(r, "First", b.ItemFirstTile[i]);
        Num(r, "Last", b.ItemLastTile[i]);
    }
    for (int i = 0; i < MaxPaletteAnims; ++i) {
        const TPaletteAnim& a = b.PaletteAnims[i];
        TRecord& r = out.Add(QString("palette animation %1").arg(i));
        Num(r, "FirstColor", a.FirstColor);
        Num(r, "LastColor", a.LastColor);
        Num(r, "FirstColorCopy", a.FirstColorCopy);
        Num(r, "Extra", a.Extra);
    }
    // Long tables in rows, so that a change shows in a line of its own.
    auto rows = [&](const QString& name, const std::vector<int64_t>& values, int per) {
        for (size_t at = 0; at < values.size(); at += size_t(per)) {
            const size_t end = std::min(values.size(), at + size_t(per));
            TRecord& r = out.Add(QString("%1 %2-%3").arg(name).arg(at).arg(end - 1));
            r.Table = name;
            r.Fields.push_back({QString(), std::vector<int64_t>(values.begin() + qsizetype(at), values.begin() + qsizetype(end)),
                                TShow::List, false, int(at)});
        }
    };
    rows("HurtFlags", ByteValues(b.HurtFlags, sizeof b.HurtFlags), 50);
    for (int i = 0; i < MaxSprites; ++i) {
        const TLevelSprite& s = b.Sprites[i];
        const QString name = SpriteLabel(b, uint16_t(i));
        TRecord& r = out.Add(QString("sprite %1").arg(i),
                             name.isEmpty() ? QString("sprite %1").arg(i) : QString("sprite %1 (%2)").arg(i).arg(name));
        r.Fields.push_back({"Name", ByteValues(s.Name, sizeof s.Name), TShow::Name});
        Num(r, "LastX", s.LastX);
        Num(r, "LastY", s.LastY);
        r.Fields.push_back({"Props", ByteValues(s.Props, sizeof s.Props), TShow::Bytes});
        const TLevelSprite zero{};
        r.Shown = std::memcmp(&s, &zero, sizeof s) != 0;
    }
    out.Add("RawValuesA").Fields.push_back({QString(), Values(b.RawValuesA, RawValuesACount), TShow::List});
    rows("RawValuesB", Values(b.RawValuesB, RawValuesBCount), 30);
    // The level block's own bytes, by their offset.
    for (const auto& [at, bytes] : {std::pair{offsetof(TLevelBlock, Unused1), ByteValues(b.Unused1, sizeof b.Unused1)},
                                    std::pair{offsetof(TLevelBlock, Unused2), ByteValues(b.Unused2, sizeof b.Unused2)}}) {
        TRecord& r = out.Add(QString("unnamed bytes at %1").arg(at));
        r.Table = "byte";
        r.Fields.push_back({QString(), bytes, TShow::Bytes, false, int(at)});
    }
}

TRecords BodyRecords(const TLevelImage& l) {
    TRecords r;
    ItemRecords(l, r);
    BlockRecords(l, r);
    BlockInsideRecords(l, r);
    return r;
}

// "CapsuleCount 2", "RawValuesA: 2 400 1 ...", "door 0: EntranceLeft 2, ...".
QString RecordLine(const TRecord& r) {
    if (!r.Single()) return r.Label + ": " + FieldsText(r);
    return r.Label + (r.Fields[0].Show == TShow::Number ? " " : ": ") + ValueText(r.Fields[0]);
}

// ---------------------------------------------------------------------------------------------
// Differences of records

QString Change(const QString& name, const QString& from, const QString& to) {
    return (name.isEmpty() ? QString() : name + " ") + from + " -> " + to;
}

// What changed in one field: the value, or for a list the entries that changed (at most eight
// of them named, as `name`[number]).
QStringList FieldChanges(const TField& a, const TField& b, const QString& name) {
    if (a.Values == b.Values) return {};
    if (a.Show == TShow::Number || a.Show == TShow::Name || a.Values.size() != b.Values.size()) {
        if (a.Show != TShow::Number && (a.Values.size() > 16 || b.Values.size() > 16)) {
            const char* unit = a.Show == TShow::Bytes ? "bytes" : "values";
            return {Change(name, QString("%1 %2").arg(a.Values.size()).arg(unit), QString("%1 %2").arg(b.Values.size()).arg(unit))};
        }
        return {Change(name, ValueText(a), ValueText(b))};
    }
    QStringList out;
    int changed = 0;
    for (size_t i = 0; i < a.Values.size(); ++i) {
        if (a.Values[i] == b.Values[i]) continue;
        if (++changed > 8) continue;
        TField x{QString(), {a.Values[i]}, a.Show}, y{QString(), {b.Values[i]}, a.Show};
        out << Change(QString("%1[%2]").arg(name).arg(a.IndexBase + int(i)), ValueText(x), ValueText(y));
    }
    if (changed > 8) out << QString("and %1 more").arg(changed - 8);
    return out;
}

void DiffRecords(const std::vector<TRecord>& from, const std::vector<TRecord>& to, QStringList& out) {
    std::map<QString, size_t> inFrom, inTo;
    for (size_t i = 0; i < from.size(); ++i) inFrom[from[i].Key] = i;
    for (size_t i = 0; i < to.size(); ++i) inTo[to[i].Key] = i;
    // Records only `from` has (transformation blocks) in their place among the others.
    size_t next = 0;
    auto removedUpTo = [&](size_t end) {
        for (; next < end; ++next)
            if (!inTo.count(from[next].Key)) out << from[next].Label + " removed (was " + FieldsText(from[next]) + ")";
    };
    for (const TRecord& b : to) {
        const auto it = inFrom.find(b.Key);
        if (it == inFrom.end()) {
            out << b.Label + " added: " + FieldsText(b);
            continue;
        }
        removedUpTo(it->second);
        next = std::max(next, it->second + 1);
        const TRecord& a = from[it->second];
        if (a.InUse && !b.InUse) {
            out << a.Label + " removed (was " + FieldsText(a) + ")";
            continue;
        }
        if (!a.InUse && b.InUse) {
            out << b.Label + " added: " + FieldsText(b);
            continue;
        }
        if (b.Single()) {
            // A value: "CapsuleCount 2 -> 3"; a row of a table: its entries by their numbers.
            const TField& fa = a.Fields[0];
            const TField& fb = b.Fields[0];
            const QStringList changes = FieldChanges(fa, fb, fb.Show == TShow::Number ? QString() : b.Table.isEmpty() ? b.Label : b.Table);
            if (!changes.isEmpty()) out << (fb.Show == TShow::Number ? b.Label + " " : QString()) + changes.join(", ");
            continue;
        }
        QStringList changes;
        for (size_t f = 0; f < b.Fields.size() && f < a.Fields.size(); ++f)
            changes << FieldChanges(a.Fields[f], b.Fields[f], b.Fields[f].Name);
        if (!changes.isEmpty()) out << b.Label + ": " + changes.join(", ");
    }
    removedUpTo(from.size());
}

// ---------------------------------------------------------------------------------------------
// Differences of cells, as rectangles

// A layer's tile at (x, y), -1 outside the level.
int Tile(const TLevelImage& l, int layer, int x, int y) {
    if (x >= l.Width || y >= l.Height) return -1;
    const TMapCell c = l.Cells[size_t(y) * size_t(l.Width) + size_t(x)];
    return layer == 0 ? CellBackground(c) : CellForeground(c);
}

QString TileName(int layer, int tile) {
    if (tile < 0) return "outside";
    if (layer == 1 && tile == 0) return "none";
    return QString::number(tile);
}

// The tiles of a rectangle in a word or a few: one tile, up to four of them, or their range.
QString TilesText(int layer, std::set<int> tiles) {
    if (tiles.size() == 1) return TileName(layer, *tiles.begin());
    if (tiles.size() <= 4) {
        QStringList names;
        for (int t : tiles) names << TileName(layer, t);
        return names.join('/');
    }
    return QString("mixed %1-%2").arg(TileName(layer, *tiles.begin()), TileName(layer, *tiles.rbegin()));
}

void DiffCells(const TLevelImage& a, const TLevelImage& b, QStringList& out) {
    const int width = std::max(a.Width, b.Width), height = std::max(a.Height, b.Height);
    for (int layer = 0; layer < 2; ++layer) {
        const char* name = layer == 0 ? "background" : "foreground";
        // Cells merge only with cells that lie inside the same levels.
        auto kind = [&](int x, int y) { return (x < a.Width && y < a.Height ? 1 : 0) | (x < b.Width && y < b.Height ? 2 : 0); };
        std::vector<char> covered(size_t(width) * size_t(height), 0);
        auto open = [&](int x, int y, int k) {
            return !covered[size_t(y) * size_t(width) + size_t(x)] && kind(x, y) == k &&
                   Tile(a, layer, x, y) != Tile(b, layer, x, y);
        };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int k = kind(x, y);
                if (!open(x, y, k)) continue;
                // As wide as the changed run goes, then as far down as whole rows of it go.
                int w = 1, h = 1;
                while (x + w < width && open(x + w, y, k)) ++w;
                for (bool whole = true; whole && y + h < height;) {
                    for (int i = 0; i < w && whole; ++i) whole = open(x + i, y + h, k);
                    if (whole) ++h;
                }
                std::set<int> was, now;
                for (int j = 0; j < h; ++j)
                    for (int i = 0; i < w; ++i) {
                        covered[size_t(y + j) * size_t(width) + size_t(x + i)] = 1;
                        was.insert(Tile(a, layer, x + i, y + j));
                        now.insert(Tile(b, layer, x + i, y + j));
                    }
                const QString where = w == 1 && h == 1
                                          ? QString("%1, %2").arg(x).arg(y)
                                          : QString("%1, %2 to %3, %4 (%5 x %6)").arg(x).arg(y).arg(x + w - 1).arg(y + h - 1).arg(w).arg(h);
                out << QString("%1 %2: %3 -> %4").arg(name, where, TilesText(layer, was), TilesText(layer, now));
            }
    }
}

}  // namespace

TLevelImage LevelImageOf(const TMap& map, int tileset, bool withTransData) {
    TLevelImage l;
    l.Tileset = tileset;
    l.Width = map.Width;
    l.Height = map.Height;
    l.Cells.reserve(size_t(l.Width) * size_t(l.Height));
    for (int y = 0; y < l.Height; ++y)
        for (int x = 0; x < l.Width; ++x) l.Cells.push_back(map.Cell(x, y));
    l.Block = map.Block;
    l.HasTransData = withTransData;
    if (withTransData) {
        l.TransData = QByteArray(reinterpret_cast<const char*>(map.TransBlockData),
                                 std::clamp(map.TransBlockDataSize, 0, TransBlockCapacity));
        l.TransData.append(reinterpret_cast<const char*>(map.TransBlockTail.data()), qsizetype(map.TransBlockTail.size()));
    }
    return l;
}

TLevelImage LevelImageOf(const TTmxLevel& level) {
    TLevelImage l;
    l.Tileset = level.Tileset;
    l.Width = level.Width;
    l.Height = level.Height;
    l.Cells.reserve(size_t(l.Width) * size_t(l.Height));
    for (int y = 0; y < l.Height; ++y)
        for (int x = 0; x < l.Width; ++x) l.Cells.push_back(level.Cells[size_t(CellIndex(x, y))]);
    if (level.Block) l.Block = *level.Block;
    l.HasTransData = true;
    l.TransData = level.TransData;
    return l;
}

QStringList LevelText(const TLevelImage& level) {
    QStringList out;
    out << QString("size %1 x %2").arg(level.Width).arg(level.Height);
    TRecords head;
    HeadRecords(level, head);
    for (const TRecord& r : head.List) out << RecordLine(r);
    for (int layer = 0; layer < 2; ++layer)
        for (int y = 0; y < level.Height; ++y) {
            QStringList tiles;
            for (int x = 0; x < level.Width; ++x) tiles << QString::number(Tile(level, layer, x, y));
            out << QString("%1 row %2: %3").arg(layer == 0 ? "background" : "foreground").arg(y).arg(tiles.join(' '));
        }
    for (const TRecord& r : BodyRecords(level).List)
        if (r.Shown) out << RecordLine(r);
    return out;
}

QStringList LevelDiff(const TLevelImage& fromIn, const TLevelImage& toIn) {
    TLevelImage from = fromIn, to = toIn;
    if (from.HasTransData != to.HasTransData) {
        TLevelImage& lacking = from.HasTransData ? to : from;
        const TLevelImage& having = from.HasTransData ? from : to;
        lacking.HasTransData = true;
        lacking.TransData = having.TransData;
    }
    QStringList out;
    if (from.Width != to.Width || from.Height != to.Height)
        out << QString("size %1 x %2 -> %3 x %4").arg(from.Width).arg(from.Height).arg(to.Width).arg(to.Height);
    TRecords headFrom, headTo;
    HeadRecords(from, headFrom);
    HeadRecords(to, headTo);
    DiffRecords(headFrom.List, headTo.List, out);
    DiffCells(from, to, out);
    DiffRecords(BodyRecords(from).List, BodyRecords(to).List, out);
    return out;
}
