/*
 * Builds the transformation block panel: a list of the level's blocks beside a 128 x 128 picture
 * of the shown block's tiles. TShownEntry ties the list selection to ShowTransBlock, so a click
 * and a programmatic selection take the same path. FillList rebuilds the entries, shows the kept
 * selection and hands the texts to OnListFilled. A double click centres the host's view on the
 * block, and DockOn reparents the panel onto whichever page shows it.
 */
#include "page_transblocks.h"
#include "_map.h"
#include "_tileset.h"
#include "page_host.h"
#include "page_parts.h"
#include "widgets.h"
#include <QPainter>

using namespace PageParts;

TTransBlockPanel::TTransBlockPanel(QWidget* parent, TPageHost& host, TMap& map, const TTileset& tileset)
    : QFrame(parent), Host(host), Map(map), Tileset(tileset) {
    setObjectName("pnTansblock");
    resize(270, 148);
    lstTransblockList = List(this, "lstTransblockList", QRect(2, 2, 128, 144));
    lbTransblockNumber = TextLabel(this, "lbTransblockNumber", "Transformation Block", QRect(136, 2, 134, 16));
    imgTransblock = Named(new TImageWidget(this), "imgTransblock");
    imgTransblock->setGeometry(136, 18, 128, 128);
    imgTransblock->Picture = QImage(128, 128, QImage::Format_RGB32);
    imgTransblock->Picture.fill(Qt::white);
    Shown.Bind(lstTransblockList, this, [this](int row) { ShowTransBlock(row); });
    connect(lstTransblockList, &QListWidget::doubleClicked, this, [this] { lstTransblockListDblClick(); });
}

// The blocks that the level model could index: a damaged count never makes the panel read
// beyond the block data.
int TTransBlockPanel::BlockCount() const {
    // Takes the smaller of the stored count and the indexed count, then keeps it within 0 to
    // MaxTransBlocks; for example, a count of 12 with 10 indexed gives 10, and a negative count
    // gives 0.
    return std::clamp<int>(std::min<int>(Map.Block.TransBlockCount, Map.TransBlockIndexed), 0, MaxTransBlocks);
}

QStringList TTransBlockPanel::EntryTexts() const {
    QStringList texts;
    for (int i = 0; i < BlockCount(); ++i) {
        const TTransBlock& b = Map.TransBlock(i);
        texts << QString("B %1  [%2 x %3] (%4 , %5)").arg(i).arg(b.Width).arg(b.Height).arg(b.X).arg(b.Y);
    }
    return texts;
}

void TTransBlockPanel::DockOn(QWidget* page, QPoint place) {
    setParent(page);
    move(place);
    show();
}

void TTransBlockPanel::FillList() {
    const QStringList texts = EntryTexts();
    ShowTransBlock(ReplaceEntries(lstTransblockList, texts));
    if (OnListFilled) OnListFilled(texts);
}

void TTransBlockPanel::SelectBlock(int n) { ShowTransBlock(n); }

int TTransBlockPanel::SelectedBlock() const { return Shown.Index(); }

void TTransBlockPanel::ShowTransBlock(int n) {
    // An index at or past the count becomes -1, so the list shows no selection and the picture
    // stays blank with the plain caption.
    Shown.Showing(n < BlockCount() ? n : -1);
    n = Shown.Index();
    QImage& picture = imgTransblock->Picture;
    picture.fill(Qt::white);
    if (n < 0 || n >= BlockCount()) {
        lbTransblockNumber->setText("Transformation Block");
    } else {
        lbTransblockNumber->setText(QString("Transformation Block %1").arg(n));
        const TTransBlock& b = Map.TransBlock(n);
        QPainter p(&picture);
        // Without a tile sheet the painter is ended at once; the loop tests isActive, so nothing
        // is drawn and the picture stays white.
        if (Tileset.TileSheet.isNull()) p.end();
        // At most 4 x 4 tiles fit the picture; the rest is cut off.
        for (int j = 0; p.isActive() && j < std::min<int>(b.Height, 4); ++j)
            for (int i = 0; i < std::min<int>(b.Width, 4); ++i) {
                // Tiles are stored row by row at the block's full width, so in a 6-wide block row
                // 1 starts at index 6, although only its first 4 tiles are drawn.
                const int t = Map.TransBlockTile(n, i + j * b.Width);
                p.drawImage(QRect(32 * i, 32 * j, 32, 32), Tileset.TileSheet,
                            QRect((t % 20) * 16, (t / 20) * 16, 16, 16));
            }
    }
    imgTransblock->update();
}

void TTransBlockPanel::lstTransblockListClick() { ShowTransBlock(Selected(lstTransblockList)); }

void TTransBlockPanel::lstTransblockListDblClick() {
    const int n = SelectedBlock();
    // A double click with nothing shown, or on a block that no longer exists, does nothing.
    if (n < 0 || n >= BlockCount()) return;
    const TTransBlock& b = Map.TransBlock(n);
    Host.PageCenterViewOn(b.X, b.Y);
}
