#pragma once
// The preset window: the forty pattern or block presets of the current tileset. It floats on top
// of the main window without blocking it.
#include <QDialog>

class TImageWidget;
class TMainWindow;

class TBlockPresetDialog : public QDialog {
    Q_OBJECT
public:
    explicit TBlockPresetDialog(TMainWindow& main);

    int32_t ListKind = 0;
    int32_t ListLayer = 0;
    bool RepaintPending = false;
    bool ShowKeys = false;
    TImageWidget* BlockPresetImage = nullptr;

    void ShowPresetList(int kind, int layer);
    void ChoosePreset(int number);
    void PaintAllPresets();
    void PaintPreset(int row, int column);
    void BlockPresetImageMouseDown(Qt::MouseButton button, int x, int y);
    // Returns true when the key was used.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TMainWindow& Main;
};
