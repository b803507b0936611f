#include "tile_props_dialog.h"

TTilePropertiesDialog::TTilePropertiesDialog(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName("TilePropertiesDialog");
    setWindowTitle("Tile properties");
    setModal(false);
    setFixedSize(793, 442);
}

void TTilePropertiesDialog::LoadFromLevel(const TMap&) { Modified = false; }
