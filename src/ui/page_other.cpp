/*
 * Builds the Other page's spin edits and binds them to level fields in two groups, so that a
 * change stores only its own group. Fill loads those fields with the host's page-updating flag
 * raised, so the OnChange handlers return at once instead of writing back. The item buttons are
 * made separately, pictured from the tileset's sheet and kept to one pressed button by
 * sbObjectClick. The pressed button's index, ItemKind, is what a left click on the map places as a
 * random tile of that kind.
 */
#include "page_other.h"
#include "_map.h"
#include "_tileset.h"
#include "page_host.h"
#include "page_parts.h"
#include <QPainter>
#include <QRandomGenerator>
#include <QToolButton>

using namespace PageParts;

TOtherPage::TOtherPage(TPageHost& host, TMap& map, const TTileset& tileset)
    : Host(host), Map(map), Tileset(tileset), Random(QRandomGenerator::global()->generate()) {
    setObjectName("PageOther");
    lbCapsuleCount = Label(this, "lbCapsuleCount", "Capsule count:", 6, 64);
    seCapsuleCount = Spin(this, "seCapsuleCount", SpinMin, SpinMax, QRect(176, 60, 88, 24));
    seCapsuleCount->OnChange = [this] { seCapsuleCountChange(); };
    const char* labels[4] = {"lbBorderLeft", "lbBorderRight", "lbBorderTop", "lbBorderBottom"};
    const char* spins[4] = {"seBorderLeft", "seBorderRight", "seBorderTop", "seBorderBottom"};
    const char* captions[4] = {"Left scrolling border:", "Right scrolling border:",
                               "Top scrolling border:", "Bottom scrolling border:"};
    for (int i = 0; i < 4; ++i) {
        lbBorder[i] = Label(this, labels[i], captions[i], 6, 98 + 30 * i);
        // The border spins start with a maximum of 0; Fill raises it to the level's width or
        // height before any value is loaded.
        seBorder[i] = Spin(this, spins[i], 0, 0, QRect(176, 94 + 30 * i, 88, 24));
        seBorder[i]->OnChange = [this] { seBorderChange(); };
    }
    lbMapFinishPos = TextLabel(this, "lbMapFinishPos", "Where you appear on MAP after you finish this level:",
                               QRect(6, 218, 258, 34));
    lbMapFinishPos->setWordWrap(true);
    lbMapFinishPixelX = Label(this, "lbMapFinishPixelX", "X:", 6, 262);
    seMapFinishPixelX = Spin(this, "seMapFinishPixelX", SpinMin, SpinMax, QRect(24, 258, 80, 24));
    lbMapFinishPixelY = Label(this, "lbMapFinishPixelY", "Y:", 120, 262);
    seMapFinishPixelY = Spin(this, "seMapFinishPixelY", SpinMin, SpinMax, QRect(138, 258, 80, 24));
    // The finish position is in the border group, so it goes through seBorderChange and storing it
    // stores all six values together.
    seMapFinishPixelX->OnChange = [this] { seBorderChange(); };
    seMapFinishPixelY->OnChange = [this] { seBorderChange(); };

    // The capsule count alone; the borders (in cells) and the finish position (in pixels, shown
    // in cells) all six at once. The map draws the borders.
    Fields.Add(seCapsuleCount, Map, TLevelField::CapsuleCount).InGroup(CapsuleGroup);
    const TLevelField borders[4] = {TLevelField::BorderLeft, TLevelField::BorderRight, TLevelField::BorderTop,
                                    TLevelField::BorderBottom};
    for (int i = 0; i < 4; ++i) Fields.Add(seBorder[i], Map, borders[i]).InGroup(BorderGroup).Follows();
    // A factor of 16 between the stored pixels and the shown cells: a stored 320 shows as 20.
    Fields.Add(seMapFinishPixelX, Map, TLevelField::FinishX).InGroup(BorderGroup).Scaled(16).Follows();
    Fields.Add(seMapFinishPixelY, Map, TLevelField::FinishY).InGroup(BorderGroup).Scaled(16).Follows();
}

void TOtherPage::Fill() {
    // The old flag is put back rather than cleared, so a Fill made while the host is already
    // updating leaves the flag raised.
    bool& updating = Host.PageUpdating();
    const bool was = updating;
    updating = true;
    // The maxima are set before the values, so a stored border is not clamped by the old maximum
    // (0 on the first Fill).
    seBorder[0]->setMaximum(Map.Width);
    seBorder[1]->setMaximum(Map.Width);
    seBorder[2]->setMaximum(Map.Height);
    seBorder[3]->setMaximum(Map.Height);
    Fields.Fill(0, updating);
    updating = was;
}

void TOtherPage::seCapsuleCountChange() {
    if (Host.PageUpdating()) return;
    Fields.Store(0, CapsuleGroup);
}

void TOtherPage::seBorderChange() {
    if (Host.PageUpdating()) return;
    // The map is redrawn only when a stored field is marked Follows, as the borders and the finish
    // position all are.
    if (Fields.Store(0, BorderGroup).MapFollows) Host.PageRedrawMap();
}

void TOtherPage::CreateItemButtons() {
    static const char* const hints[ItemKinds] = {"Capsule", "100 Points", "250 Points", "500 Points",
                                                 "1000 Points"};
    for (int i = 0; i < ItemKinds; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString("ItemButton%1").arg(i));
        // Six buttons per row, 44 pixels apart; the five kinds fit in one row, button 4 at (180,
        // 8).
        b->setGeometry(44 * (i % 6) + 4, 44 * (i / 6) + 8, 40, 40);
        b->setIconSize(QSize(32, 32));
        b->setToolTip(hints[i]);
        b->setToolTipDuration(10000);
        b->setCheckable(true);
        b->setAutoExclusive(false);   // group 10: sbObjectClick keeps exactly one down
        b->setFocusPolicy(Qt::NoFocus);
        b->setProperty("tag", i);
        StyleToolButton(b);
        b->show();
        connect(b, &QToolButton::clicked, this, [this, i] { sbObjectClick(i); });
        ItemButtons[i] = b;
    }
    DrawItemButtonGlyphs();
    // PressedItemButton is still null here, so this presses button 0 and sets ItemKind to 0.
    sbObjectClick(0);
}

void TOtherPage::DrawItemButtonGlyphs() {
    const QImage& sheet = Tileset.TileSheet;
    for (int i = 0; i < ItemKinds; ++i) {
        QToolButton* b = ItemButtons[i];
        if (!b) continue;
        const int t = Map.Block.ItemFirstTile[i];
        QImage glyph(32, 32, QImage::Format_RGB32);
        glyph.fill(palette().color(QPalette::Button));
        QPainter p(&glyph);
        // Tile 0, or a tileset without a sheet, gives an empty square framed in the palette's dark
        // colour.
        if (t == 0 || sheet.isNull()) {
            p.setPen(QPen(palette().color(QPalette::Dark), 0));
            p.drawRect(0, 0, 31, 31);
        } else {
            // The sheet is 20 tiles of 16 pixels wide: tile 45 is column 5, row 2, taken from (80,
            // 32).
            p.drawImage(QRect(0, 0, 32, 32), sheet, QRect((t % 20) * 16, (t / 20) * 16, 16, 16));
        }
        p.end();
        b->setIcon(QIcon(QPixmap::fromImage(glyph)));
    }
}

void TOtherPage::sbObjectClick(int index) {
    QToolButton* b = ItemButtons[index];
    if (!b) return;
    if (b == PressedItemButton) {
        b->setChecked(true);   // a pressed item button cannot be released by clicking it
        return;
    }
    if (PressedItemButton) PressedItemButton->setChecked(false);
    b->setChecked(true);
    PressedItemButton = b;
    ItemKind = index;
    // The cursor overlay is updated, so it reflects the newly chosen kind.
    Host.PageUpdateCursorOverlay();
}

uint16_t TOtherPage::RandomItemTile(int kind) {
    const int first = Map.Block.ItemFirstTile[kind];
    const int last = Map.Block.ItemLastTile[kind];
    const int lo = std::min(first, last), hi = std::max(first, last);
    // With equal bounds the one tile is returned; the distribution would otherwise be asked for 0
    // to -1.
    if (lo == hi) return uint16_t(first);
    // First tile 14 and last tile 10 give lo 10 and hi 14, so a tile from 10 to 13.
    return uint16_t(lo + std::uniform_int_distribution<int>(0, hi - lo - 1)(Random));
}

// ---- The map

bool TOtherPage::MapLeftDown(const TMapPress& p) {
    // Each press draws a new random tile, so painting a row of cells mixes the kind's tiles.
    Map.FillArea(p.X, p.Y, 1, 1, RandomItemTile(ItemKind));
    return true;
}

bool TOtherPage::MapRightDown(const TMapPress& p) {
    Map.FillArea(p.X, p.Y, 1, 1, TileErase);
    return true;
}

void TOtherPage::RefreshLists() {
    // The page is filled again only when TakeRefresh reports the rfOther flag.
    if (Map.TakeRefresh(rfOther)) Fill();
}
