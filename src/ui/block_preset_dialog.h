#pragma once
// The preset window: the forty pattern or block presets of the current tileset. It floats on top
// of the main window without blocking it, and tells the window (TPresetHost) what was chosen.
#include <QDialog>
#include <functional>

class TImageWidget;
class TPrompts;
class TSettings;
class TTileset;

// What the preset window needs of the main window.
class TPresetHost {
public:
    virtual ~TPresetHost() = default;
    // Preset `number` of `kind` (0 patterns, 1 blocks) was chosen: it becomes the brush.
    virtual void PresetChosen(int kind, int number) = 0;
    // F1 to F4 in the preset window act as in the main window.
    virtual void PresetWindowKey(int key, Qt::KeyboardModifiers modifiers) = 0;
    // Runs one user action of the window; an error ends it and is reported.
    virtual void PresetGuard(const std::function<void()>& action) = 0;
};

class TBlockPresetDialog : public QDialog {
    Q_OBJECT
public:
    TBlockPresetDialog(TPresetHost& host, QWidget* parent, const TSettings& settings, TTileset& tileset,
                       TPrompts& prompts);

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
    TPresetHost& Host;
    const TSettings& Settings;
    TTileset& Tileset;
    TPrompts& Prompts;
};
