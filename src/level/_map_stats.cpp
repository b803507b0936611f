// Level statistics (status bar panels 5 and 6) and the level check before save and test launch.
#include "_map.h"
#include "_tileset.h"
#include <QStringList>
#include <cstring>
#include <initializer_list>

namespace {

// Points per item kind, indexed by the kind that ItemKindTable gives. Kind 0 counts as a cap and
// scores nothing; every other kind counts as a treasure.
constexpr int ItemPoints[5] = {0, 100, 250, 500, 1000};
// Findings past this many are summed up by CheckErrors in a single "... and N more" line.
constexpr int MaxCheckLines = 20;

// The ASCII text `pattern` with %1 to %9 replaced by `values`, made in one go: a damaged level
// can have a finding for every object slot.
QString Finding(const char* pattern, std::initializer_list<qint64> values) {
    // The text is capped at 256 characters, and put silently drops anything beyond that, so an
    // overlong result is cut short rather than overrunning the buffer.
    char text[256];
    size_t n = 0;
    auto put = [&](char c) {
        if (n < sizeof text) text[n++] = c;
    };
    for (const char* p = pattern; *p; ++p) {
        // k is the 0-based value index for %1 to %9, and -1 otherwise. A placeholder with no
        // value, such as %4 with three values, is copied literally: the '%' here, then its digit
        // on the next pass.
        const int k = p[0] == '%' && p[1] >= '1' && p[1] <= '9' ? p[1] - '1' : -1;
        if (k < 0 || size_t(k) >= values.size()) {
            put(*p);
            continue;
        }
        ++p;
        const qint64 v = values.begin()[k];
        char digits[24];
        int d = 0;
        // The magnitude is taken in unsigned arithmetic, so the most negative qint64 works too: 0
        // - quint64(v) wraps to its absolute value.
        quint64 u = v < 0 ? 0 - quint64(v) : quint64(v);
        // A do-while, so zero still gives the single digit '0'. Digits come out least significant
        // first and are written back reversed: 250 is collected as "052" and written as "250".
        do {
            digits[d++] = char('0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (v < 0) put('-');
        while (d > 0) put(digits[--d]);
    }
    return QString::fromLatin1(text, qsizetype(n));
}

}  // namespace

// Item kind of each foreground tile; item ranges hold byte tile numbers, and where ranges overlap
// the higher kind wins. -1: no item.
void TMap::ItemKindTable(int8_t kind[256]) const {
    // Every tile starts as "no item"; only tiles inside some kind's range get a kind.
    std::memset(kind, -1, 256);
    // Later kinds overwrite earlier ones, which is how the higher kind wins an overlap.
    for (int k = 0; k < ItemKinds; ++k)
        for (int t = Block.ItemFirstTile[k]; t <= Block.ItemLastTile[k]; ++t) kind[t] = int8_t(k);
}

// Adds (sign +1) or removes (sign -1) one cell's item from the running Stats, so the counts can
// follow single-cell changes without a full recount. Its test must match the one in UpdateStats.
void TMap::CountCell(TMapCell c, const int8_t kind[256], int sign) {
    const uint16_t t = CellForeground(c);
    // Tile 0 and tiles above 255 are never items, and the > 255 test also keeps the lookup inside
    // the 256-entry table.
    if (t == 0 || t > 255 || kind[t] < 0) return;
    if (kind[t] == 0)
        Stats.Caps += sign;
    else
        Stats.Treasures += sign;
    Stats.Points += sign * ItemPoints[kind[t]];
}

void TMap::UpdateStats() {
    // Clears every field, including HealA, HealB and Monsters, which nothing in this file sets
    // again.
    Stats = {};
    int8_t kind[256];
    ItemKindTable(kind);
    for (int x = 0; x < Width; ++x) {
        // Cells are stored column by column, so each column is contiguous from CellIndex(x, 0).
        const TMapCell* column = Cells + CellIndex(x, 0);
        for (int y = 0; y < Height; ++y) {
            const uint16_t t = CellForeground(column[y]);
            if (t == 0 || t > 255 || kind[t] < 0) continue;
            if (kind[t] == 0)
                ++Stats.Caps;
            else
                ++Stats.Treasures;
            Stats.Points += ItemPoints[kind[t]];
        }
    }
    // Marks the counts as valid, so later changes may adjust them through CountCell instead of
    // recounting.
    StatsCounted = true;
    FinishStats();
}

void TMap::FinishStats() {
    // Objects are recounted from the slots each time; every slot that is not FreeSlot counts.
    Stats.Objects = 0;
    for (const TMapObject& o : Block.Objects)
        if (o.ObjType != FreeSlot) ++Stats.Objects;
    // Without a listener the stats are still brought up to date, but nothing shows them.
    if (ViewListener) ViewListener->ShowStats(StatsText(), PointsText());
}

QString TMap::StatsText() const {
    return QString("Caps: %1  Tre: %2  Heal: %3/%4  Mon: %5  Obj: %6")
        .arg(Stats.Caps).arg(Stats.Treasures).arg(Stats.HealA).arg(Stats.HealB)
        .arg(Stats.Monsters).arg(Stats.Objects);
}

QString TMap::PointsText() const { return QString("Points: %1").arg(Stats.Points); }

// Finds what would break the level in the game or be lost on saving: one finding per problem,
// in the order objects, borders, doors, switches, locks, cells (a missing start first), each
// with the record and the cell it is about.
std::vector<TLevelProblem> TMap::CheckProblems() const {
    std::vector<TLevelProblem> problems;
    // An unloaded level yields no findings, so CheckErrors returns an empty string.
    if (!Loaded) return problems;
    // Object and door-destination positions are in pixels, 16 per cell. With Width 40, pxW is 640,
    // and an object at x 640 (column 40) is outside.
    const int pxW = Width * 16, pxH = Height * 16;
    // Each finding carries its kind, the record index (-1 when level-wide) and the cell to point
    // at.
    auto add = [&](TLevelProblem::TKind kind, int index, int column, int row, const QString& text) {
        problems.push_back({text, kind, index, column, row});
    };

    bool hasStart = false;
    for (int i = 0; i < MaxObjects; ++i) {
        const TMapObject& o = Block.Objects[i];
        if (o.ObjType == FreeSlot) continue;
        // Type 0 marks the player start.
        if (o.ObjType == 0) hasStart = true;
        // Pixels to cells by integer division: x 37 gives column 2.
        const int column = o.X / 16, row = o.Y / 16;
        if (o.X >= pxW || o.Y >= pxH)
            add(TLevelProblem::Object, i, column, row,
                Finding("Object %1 lies outside the level (x %2, y %3).", {i, o.X, o.Y}));
        // The else-if means the sprite table is consulted only for in-range types, so Sprites is
        // never indexed at or past MaxSprites.
        if (o.ObjType >= MaxSprites)
            add(TLevelProblem::Object, i, column, row,
                Finding("Object %1 has type %2, which does not exist (types are 0 to 29).", {i, o.ObjType}));
        else if (Block.Sprites[o.ObjType].Name[0] == 0)
            add(TLevelProblem::Object, i, column, row,
                Finding("Object %1 has type %2, which the level's sprite table does not use.", {i, o.ObjType}));
    }
    // Inserted at the front, so it leads the list even though it is known only after the loop; it
    // names no record or cell (-1).
    if (!hasStart)
        problems.insert(problems.begin(), {QString("The level has no player start (no object of type 0)."),
                                           TLevelProblem::Object, -1, -1, -1});

    // Borders are in cells. Lying outside is tested before inversion, so a border that is both
    // gives a single finding.
    auto checkBorders = [&](TLevelProblem::TKind kind, int index, const QString& what, int left, int top,
                            int right, int bottom) {
        // The comparison is > rather than >=, so right == Width passes: with Width 40, right 40 is
        // accepted and right 41 is reported.
        if (right > Width || bottom > Height)
            add(kind, index, left, top,
                QString("%1 lie outside the level (left %2, top %3, right %4, bottom %5).")
                    .arg(what).arg(left).arg(top).arg(right).arg(bottom));
        else if (left > right || top > bottom)
            add(kind, index, left, top,
                QString("%1 are inverted (left %2, top %3, right %4, bottom %5).")
                    .arg(what).arg(left).arg(top).arg(right).arg(bottom));
    };
    checkBorders(TLevelProblem::Borders, -1, "The scrolling borders", Block.BorderLeft, Block.BorderTop,
                 Block.BorderRight, Block.BorderBottom);

    // Only doors in use are checked, and likewise switches and locks below.
    for (int i = 0; i < DoorsInUse(); ++i) {
        const TDoor& d = Block.Doors[i];
        if (d.EntranceLeft >= Width || d.EntranceRight >= Width || d.EntranceTop >= Height ||
            d.EntranceBottom >= Height)
            add(TLevelProblem::Door, i, d.EntranceLeft, d.EntranceTop,
                Finding("Door %1: the entrance lies outside the level (columns %2 to %3, rows %4 to %5).",
                        {i, d.EntranceLeft, d.EntranceRight, d.EntranceTop, d.EntranceBottom}));
        if (d.DestX >= pxW || d.DestY >= pxH)
            add(TLevelProblem::Door, i, d.DestX / 16, d.DestY / 16,
                Finding("Door %1: the destination lies outside the level (x %2, y %3).", {i, d.DestX, d.DestY}));
        // The door's own label is built with Finding, so the text reads "Door 2: the scrolling
        // borders lie outside ...".
        checkBorders(TLevelProblem::Door, i, Finding("Door %1: the scrolling borders", {i}), d.BorderLeft,
                     d.BorderTop, d.BorderRight, d.BorderBottom);
    }

    for (int i = 0; i < SwitchesInUse(); ++i) {
        const TSwitch& s = Block.Switches[i];
        if (s.X >= Width || s.Y >= Height)
            add(TLevelProblem::Switch, i, s.X, s.Y,
                Finding("Switch %1 lies outside the level (column %2, row %3).", {i, s.X, s.Y}));
        // For kind-3 switches Var1 names a transformation block, and 65535 is skipped. Valid
        // blocks run from 0 to TransBlockIndexed - 1.
        if (s.Kind == 3 && s.Var1 != 65535 && s.Var1 >= TransBlockIndexed)
            add(TLevelProblem::Switch, i, s.X, s.Y,
                Finding("Switch %1 applies transformation block %2, which does not exist.", {i, s.Var1}));
        // For kind-4 switches Var1 and Var2 are the area's top-left cell, and an empty area is
        // skipped. With Width 40, Var1 35 and AreaWidth 6, the sum 41 exceeds 40, so the finding
        // reads columns 35 to 40.
        if (s.Kind == 4 && s.AreaWidth > 0 && s.AreaHeight > 0 &&
            (s.Var1 + s.AreaWidth > Width || s.Var2 + s.AreaHeight > Height))
            add(TLevelProblem::Switch, i, s.Var1, s.Var2,
                Finding("Switch %1: its area lies outside the level (columns %2 to %3, rows %4 to %5).",
                        {i, s.Var1, s.Var1 + s.AreaWidth - 1, s.Var2, s.Var2 + s.AreaHeight - 1}));
    }

    for (int i = 0; i < LocksInUse(); ++i) {
        const TLock& l = Block.Locks[i];
        if (l.X >= Width || l.Y >= Height)
            add(TLevelProblem::Lock, i, l.X, l.Y,
                Finding("Lock %1 lies outside the level (column %2, row %3).", {i, l.X, l.Y}));
        // NoTransBlock means the lock opens no block and is skipped.
        if (l.TransBlock != NoTransBlock && l.TransBlock >= TransBlockIndexed)
            add(TLevelProblem::Lock, i, l.X, l.Y,
                Finding("Lock %1 opens transformation block %2, which does not exist.", {i, l.TransBlock}));
    }

    // Tiles: one finding per kind of trouble, naming the first cell and how many there are.
    struct TTileProblem {
        // Every problem cell is counted, but only the first one's position and tile are kept.
        int Count = 0, X = 0, Y = 0, Tile = 0;
        void Add(int x, int y, int tile) {
            // The comma operator makes all three assignments run only on the first Add.
            if (Count++ == 0) X = x, Y = y, Tile = tile;
        }
    } wideFg, badBg, badFg;
    // With no current tileset the limit is 65536, so only foreground tiles above 255 can be
    // reported.
    const bool checkTileset = Tileset.Current >= 0;
    const int tiles = checkTileset ? Tileset.DecodedTileCount : 65536;
    // Row by row, so that "first" is the first cell in reading order; the cells are kept in
    // columns, so each row's cells lie a column apart.
    for (int y = 0; y < Height; ++y) {
        const TMapCell* cell = Cells + CellIndex(0, y);
        for (int x = 0; x < Width; ++x, cell += MaxMapHeight) {
            const TMapCell c = *cell;
            if (c < 0x01000000u && CellBackground(c) < tiles && CellForeground(c) < tiles) continue;
            const int bg = CellBackground(c), fg = CellForeground(c);
            // One cell can add to more than one tally.
            if (fg > 255) wideFg.Add(x, y, fg);
            if (bg >= tiles) badBg.Add(x, y, bg);
            // A foreground of 0 is exempt; it is never reported as beyond the tileset.
            if (fg != 0 && fg >= tiles) badFg.Add(x, y, fg);
        }
    }
    // Gives "1 cell holds" for one cell and "3 cells hold" for three.
    auto cells = [](int n) { return n == 1 ? QString("1 cell holds") : QString("%1 cells hold").arg(n); };
    if (wideFg.Count)
        add(TLevelProblem::Cells, -1, wideFg.X, wideFg.Y,
            QString("%1 a foreground tile above 255, which the saved level cannot keep "
                    "(first at column %2, row %3: tile %4).")
                .arg(cells(wideFg.Count)).arg(wideFg.X).arg(wideFg.Y).arg(wideFg.Tile));
    if (badBg.Count)
        add(TLevelProblem::Cells, -1, badBg.X, badBg.Y,
            QString("%1 a background tile beyond the tileset's %2 tiles (first at column %3, row %4: tile %5).")
                .arg(cells(badBg.Count)).arg(tiles).arg(badBg.X).arg(badBg.Y).arg(badBg.Tile));
    if (badFg.Count)
        add(TLevelProblem::Cells, -1, badFg.X, badFg.Y,
            QString("%1 a foreground tile beyond the tileset's %2 tiles (first at column %3, row %4: tile %5).")
                .arg(cells(badFg.Count)).arg(tiles).arg(badFg.X).arg(badFg.Y).arg(badFg.Tile));
    return problems;
}

// The findings as the "Map error" box shows them: one line each, lines separated by '\r', at
// most MaxCheckLines and a line saying how many more; empty when the level is sound.
QString TMap::CheckErrors() const {
    const std::vector<TLevelProblem> found = CheckProblems();
    QStringList lines;
    // Only the first MaxCheckLines findings become lines, in CheckProblems' order.
    for (size_t i = 0; i < found.size() && i < size_t(MaxCheckLines); ++i) lines << found[i].Text;
    if (found.size() > size_t(MaxCheckLines)) {
        // For example, 23 findings give 20 lines and then "... and 3 more problems."
        const int more = int(found.size()) - MaxCheckLines;
        lines << (more == 1 ? QString("... and 1 more problem.") : QString("... and %1 more problems.").arg(more));
    }
    // An empty list joins to an empty string, which means the level is sound.
    return lines.join('\r');
}
