#pragma once
// The level properties window: the level block's raw values (sprite properties, two arrays of
// 16-bit values, the transformation block data). Non-modal, beside the main window.
#include <QDialog>

class TLevelPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    explicit TLevelPropertiesDialog(QWidget* parent = nullptr);
    static constexpr const char* Caption = "Level properties";
};
