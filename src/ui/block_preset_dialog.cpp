#include "block_preset_dialog.h"
#include "main.h"

TBlockPresetDialog::TBlockPresetDialog(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName("BlockPresetDialog");
    setWindowTitle("Block preset selection");
    setModal(false);
    BlockPresetImage = new TImageWidget(this);
    BlockPresetImage->setObjectName("BlockPresetImage");
    BlockPresetImage->setGeometry(0, 0, 1280, 512);
    BlockPresetImage->Picture = QImage(1280, 512, QImage::Format_RGB32);
    BlockPresetImage->Picture.fill(palette().color(QPalette::Button));
    setFixedSize(1280, 512);
    move(192, 114);
}
