#include "level_props_dialog.h"

TLevelPropertiesDialog::TLevelPropertiesDialog(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName("LevelPropertiesDialog");
    setWindowTitle(Caption);
    setModal(false);
    resize(560, 420);
    move(192, 114);
}
