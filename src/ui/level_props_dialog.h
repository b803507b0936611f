#pragma once
// The level properties window: the level block's raw values (sprite properties, two arrays of
// 16-bit values, the transformation block data). Non-modal, beside the main window; Escape
// closes it.
#include <QDialog>
#include <functional>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class TMap;

class TLevelPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    TLevelPropertiesDialog(TMap& map, QWidget* parent = nullptr);
    static constexpr const char* Caption = "Level properties";

    QGroupBox* gbUsedSprites = nullptr;
    QListWidget* lstSpriteList = nullptr;
    QPushButton* btnClearMonster = nullptr;
    // Key/value editors: a key column and an editable value column; row i stands for element i.
    QTableWidget* ValueListEditor1 = nullptr;   // RawValuesA, 13 words
    QTableWidget* ValueListEditor2 = nullptr;   // RawValuesB, 570 words
    QTableWidget* ValueListEditor3 = nullptr;   // Props of the selected sprite entry, 102 bytes
    QTableWidget* ValueListEditor4 = nullptr;   // TransBlockData, one row per whole word
    QLabel* lbValues1 = nullptr;
    QLabel* lbValues2 = nullptr;
    QLabel* lbValues4 = nullptr;

    // Runs after a word of the transformation block data changed (the blocks were indexed anew).
    std::function<void()> OnTransBlockDataChanged;

    // Fills everything from the level; nothing while no level is loaded.
    void RefreshLevelProperties();
    void ShowSpriteProps();
    // Chooses the value in `row` of `editor`; for the sprite properties, of sprite `sprite`.
    void ShowValue(QTableWidget* editor, int row, int sprite = -1);
    void lstSpriteListClick();
    // Stores the value of `row` of `editor` into the level.
    void ValueListEditorStringsChange(QTableWidget* editor, int row);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TMap& Map;
    bool Filling = false;
    QTableWidget* MakeEditor(const char* name, QRect r);
    void FillEditor(QTableWidget* editor, int rows, int keyStep, const std::function<int(int)>& value);
};
