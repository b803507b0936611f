#pragma once
// The preset window: the forty pattern or block presets of the current tileset. It floats on top
// of the main window without blocking it.
#include <QDialog>

class TImageWidget;

class TBlockPresetDialog : public QDialog {
    Q_OBJECT
public:
    explicit TBlockPresetDialog(QWidget* parent = nullptr);

    int32_t ListKind = 0;
    int32_t ListLayer = 0;
    bool RepaintPending = false;
    bool ShowKeys = false;
    TImageWidget* BlockPresetImage = nullptr;
};
