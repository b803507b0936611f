#pragma once
// The tile properties window: tile classes, animations, hurting tiles and palette animations of
// the level, edited by clicking the tile sheet. Non-modal.
#include <QDialog>

class TMap;

class TTilePropertiesDialog : public QDialog {
    Q_OBJECT
public:
    explicit TTilePropertiesDialog(QWidget* parent = nullptr);
    int32_t SelectedRow = 1;
    bool Modified = false;
    // Fills the dialog from the level that was just loaded, created or imported.
    void LoadFromLevel(const TMap& map);
};
