// The preset window: four rows of ten cells of 128 x 128 pixels, cell (r, c) showing preset
// 10 r + c of the list chosen by the main window's mode.
#include "block_preset_dialog.h"
#include "_prompts.h"
#include "_settings.h"
#include "_tileset.h"
#include "key_filter.h"
#include "main_texts.h"
#include "widgets.h"
#include <QKeyEvent>
#include <QPainter>

using namespace MainTexts;

TBlockPresetDialog::TBlockPresetDialog(TPresetHost& host, QWidget* parent, const TSettings& settings,
                                       TTileset& tileset, TPrompts& prompts)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      Host(host),
      Settings(settings),
      Tileset(tileset),
      Prompts(prompts) {
    setObjectName("BlockPresetDialog");
    setWindowTitle(PresetWindowCaption);
    setModal(false);
    // The picture widget is 1280 × 512: ten columns and four rows of 128-pixel cells.
    BlockPresetImage = new TImageWidget(this);
    BlockPresetImage->setObjectName("BlockPresetImage");
    BlockPresetImage->setGeometry(0, 0, 1280, 512);
    // The picture (2.5 MB) is made when the first preset is painted; until then the widget
    // shows the button face, as the picture would.
    BlockPresetImage->OnMouseDown = [this](QMouseEvent* e) {
        const QPoint p = e->position().toPoint();
        // The position is taken before the guard runs, and the click runs inside the host's guard,
        // so an error while choosing or deleting ends only this click.
        Host.PresetGuard([&] { BlockPresetImageMouseDown(e->button(), p.x(), p.y()); });
    };
    setFixedSize(1280, 512);
    move(192, 114);
}

void TBlockPresetDialog::ShowPresetList(int kind, int layer) {
    // Kind and layer each index a two-entry table; any other value is ignored, and the list stays
    // as it was.
    if (kind < 0 || kind > 1 || layer < 0 || layer > 1) return;
    setWindowTitle(QString(PresetListCaption) + PresetSectionNames[kind][layer]);
    ListKind = kind;
    ListLayer = layer;
    // A hidden window only marks the repaint, and showEvent does it when the window appears.
    if (isVisible())
        PaintAllPresets();
    else
        RepaintPending = true;
}

void TBlockPresetDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A null picture means nothing has been painted yet, so the first show paints all forty cells
    // even without a pending repaint.
    if (RepaintPending || BlockPresetImage->Picture.isNull()) {
        RepaintPending = false;
        PaintAllPresets();
    }
}

void TBlockPresetDialog::ChoosePreset(int number) {
    // The window is hidden before the host is told, when the settings ask for that.
    if (Settings.HidePresetWindow) hide();
    Host.PresetChosen(ListKind, number);
}

void TBlockPresetDialog::PaintAllPresets() {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 10; ++c) PaintPreset(r, c);
    BlockPresetImage->update();
}

void TBlockPresetDialog::PaintPreset(int r, int c) {
    const TTileset& tileset = Tileset;
    const int p = 10 * r + c;
    TPattern preset = {};
    // A number at or past the list's count keeps the value-initialised preset, so its cell shows
    // only the face, the border and the key.
    if (p < tileset.PresetCounts[ListKind][ListLayer]) preset = tileset.Presets[ListKind][ListLayer][p];
    // The sizes are capped at PatternMax, which bounds the Tiles loops below.
    const int w = std::min<int>(preset.Width, PatternMax), h = std::min<int>(preset.Height, PatternMax);

    QImage& img = BlockPresetImage->Picture;
    if (img.isNull()) {
        img = QImage(1280, 512, QImage::Format_RGB32);
        img.fill(palette().color(QPalette::Button));
    }
    QPainter painter(&img);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor face = palette().color(QPalette::Button);
    const QRect cell(128 * c, 128 * r, 128, 128);
    painter.fillRect(cell, face);
    // Tiles are drawn 32 pixels wide for patterns up to 4 × 4 and 16 pixels otherwise, then
    // centred. A 3 × 2 pattern gives x0 = cell.x + (128 − 96)/2 = cell.x + 16 and y0 = cell.y +
    // 32.
    const int f = (w > 4 || h > 4) ? 16 : 32;
    const int x0 = cell.x() + (128 - f * w) / 2, y0 = cell.y() + (128 - f * h) / 2;
    const QImage& sheet = tileset.TileSheet;
    if (!sheet.isNull())
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                const int t = preset.Tiles[x][y];
                // Tile 255 is skipped, so the face shows through.
                if (t == 255) continue;
                // The sheet holds 20 tiles of 16 × 16 pixels per row. For example, tile 47 is read
                // from (7 × 16, 2 × 16) = (112, 32).
                painter.drawImage(QRect(x0 + f * x, y0 + f * y, f, f), sheet,
                                  QRect((t % 20) * 16, (t / 20) * 16, 16, 16));
            }
    if (ShowKeys) {
        // The key character on the button face, like text written with the cell's fill.
        painter.setFont(font());
        const QFontMetrics fm(painter.font());
        const QString key(QChar::fromLatin1(PresetKeys[p]));
        // The box is 4 pixels in and 2 pixels down, sized to the character. It is filled with the
        // face first so the character covers any tile beneath it.
        const QRect box(cell.x() + 4, cell.y() + 2, fm.horizontalAdvance(key), fm.height());
        painter.fillRect(box, face);
        painter.setPen(Qt::black);
        painter.drawText(box.x(), box.y() + fm.ascent(), key);
    }
    painter.setPen(QPen(Qt::black, 0));
    // Each cell draws only its top and left edges; its neighbours' edges make up the grid between
    // cells.
    painter.drawLine(cell.x(), cell.y(), cell.x() + 127, cell.y());
    painter.drawLine(cell.x(), cell.y(), cell.x(), cell.y() + 127);
    // Only this cell's rectangle is queued for repainting.
    BlockPresetImage->update(cell);
}

void TBlockPresetDialog::BlockPresetImageMouseDown(Qt::MouseButton button, int x, int y) {
    if (x < 0 || y < 0 || x >= 1280 || y >= 512) return;
    // The number is the column plus 10 × the row: (300, 200) is column 2, row 1, number 12.
    const int number = x / 128 + 10 * (y / 128);
    switch (button) {
    case Qt::LeftButton: ChoosePreset(number); break;
    case Qt::RightButton:
        // A right click deletes the preset only after the user answers Yes.
        if (Prompts.MessageBox(DeletePresetTitle, DeletePresetQuestion, TPromptIcon::Question,
                                    TPromptButtons::YesNo) == TPromptAnswer::Yes) {
            Tileset.DeletePreset(ListKind, ListLayer, number);
            // All forty cells are repainted after a deletion, not just the clicked one.
            PaintAllPresets();
        }
        break;
    case Qt::MiddleButton:
        // A middle click toggles the key characters on every cell.
        ShowKeys = !ShowKeys;
        PaintAllPresets();
        break;
    default: break;
    }
}

bool TBlockPresetDialog::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_Escape) {
        hide();
        return true;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F4) {
        // F1 to F4 go to the main window's handling.
        Host.PresetWindowKey(key, modifiers);
        return true;
    }
    const int c = PresetKeyCharacter(key);
    // A character of 0 means the key chooses no preset, so the key is reported unused.
    if (c == 0) return false;
    ChoosePreset(TTileset::PresetIndexForKey(c));
    return true;
}

void TBlockPresetDialog::keyPressEvent(QKeyEvent* e) {
    bool used = false;
    // The key runs inside the host's guard; an unused key falls through to QDialog's own handling.
    Host.PresetGuard([&] { used = FormKeyDown(PhysicalKey(*e), e->modifiers()); });
    if (!used) QDialog::keyPressEvent(e);
}
