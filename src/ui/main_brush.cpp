// The brush's commands of the window: the block clipboard and the preset window. The brush
// itself is the Tiles page's (page_tiles.cpp).
#include "main.h"
#include "block_preset_dialog.h"
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRadioButton>

void TMainWindow::Copy1Click() {
    if (!Map.Loaded || Tiles().Mode() != TTilesPage::TMode::Block) return;
    auto* data = new QMimeData();
    data->setData(BlockClipboardFormat,
                  QByteArray(reinterpret_cast<const char*>(Tiles().CurrentBlock.get()), sizeof(TMapBlock)));
    QGuiApplication::clipboard()->setMimeData(data);
}

void TMainWindow::Paste1Click() {
    if (!Map.Loaded) return;
    // Only an item the editor can use: exactly a block record, within the largest level.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(BlockClipboardFormat)) return;
    const QByteArray bytes = data->data(BlockClipboardFormat);
    auto item = std::make_unique<TMapBlock>();
    if (!ReadClipboardBlock(bytes.constData(), size_t(bytes.size()), *item)) return;
    TTilesPage& tiles = Tiles();
    tiles.SetModeButton(tiles.rbBlockMode, true);
    tiles.SetModeButton(tiles.cbAllLayers, item->AllLayers != 0);
    if (ActivePage() != TPage::Tiles) SetActivePage(TPage::Tiles);
    tiles.TakeBlock(*item);
}

// The preset window takes the keyboard when it shows: its keys (a preset's key, Esc) reach it,
// not the main window.
void TMainWindow::ShowPresetWindow() {
    CreateDialogs();
    BlockPresetDialog->show();
    BlockPresetDialog->raise();
    BlockPresetDialog->activateWindow();
}

void TMainWindow::PresetChosen(int kind, int number) { Tiles().PresetChosen(kind, number); }

void TMainWindow::PresetWindowKey(int key, Qt::KeyboardModifiers modifiers) { FormKeyDown(key, modifiers); }
