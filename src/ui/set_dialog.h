#pragma once
// One small modal dialog for four purposes: a map size, a shift direction and distance, a level
// of the game version and a tileset. The caller picks the mode, shows it and reads the controls.
#include <QDialog>
#include <functional>

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TArchive;

class TSetDialog : public QDialog {
    Q_OBJECT
public:
    enum TMode { smMapSize = 1, smShiftMap = 2, smSelectLevel = 3, smSelectTileset = 4, smNewMapSize = 5 };

    explicit TSetDialog(QWidget* parent = nullptr);

    int Mode = 0;
    int ShiftDirection = 0;   // 0 left, 1 up, 2 right, 3 down: the tag of the direction clicked last

    QFrame* SetMapSize_Menu = nullptr;
    QLabel* SetMapSize_LbWidth = nullptr;
    QSpinBox* SetMapSize_Width = nullptr;
    QLabel* SetMapSize_LbHeight = nullptr;
    QSpinBox* SetMapSize_Height = nullptr;
    QFrame* ShiftMap_Menu = nullptr;
    QRadioButton* ShiftMap_RbUp = nullptr;
    QRadioButton* ShiftMap_RbDown = nullptr;
    QRadioButton* ShiftMap_RbLeft = nullptr;
    QRadioButton* ShiftMap_RbRight = nullptr;
    QLabel* ShiftMap_LbNumTiles = nullptr;
    QSpinBox* ShiftMap_NumTiles = nullptr;
    QFrame* LevelSelection_Menu = nullptr;
    QListWidget* LevelSelection_List = nullptr;
    QFrame* TilesetSelection_Menu = nullptr;
    QListWidget* TilesetSelection_List = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

    // Fills the level and tileset lists in archive order and selects the first entry of each.
    void FillLists(const TArchive& archive);
    // Prepares the dialog for mode 1 to 5 and shows it modally; true for OK. In mode 1 the size
    // fields show `levelWidth` x `levelHeight` first.
    bool ShowMode(int mode, int levelWidth = 0, int levelHeight = 0);
    // The selected list position of the level or tileset list, -1 for none.
    int SelectedLevel() const;
    int SelectedTileset() const;

    // The client width of the dialog in each mode: the designed 176, or wider where a list needs
    // it to show every name whole or the window's frame needs it to show the caption whole.
    int ModeWidth(int mode) const;

    // Tests answer the modal dialog through this: called instead of the modal loop, after the
    // dialog was prepared; the result is what the dialog returns.
    std::function<bool(TSetDialog&)> ModalHook;

    void BtnOKClick();
    void BtnCancelClick();
    void ShiftMap_SelectDirection(int tag);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormCreate();
    void ShowPanel(QFrame* panel);
    // Columns of `list` as wide as its longest name; returns the client width that it needs.
    int FitColumns(QListWidget* list, int columns);
    void LayOut(int width, QFrame* panel);

    int LevelListWidth = 176;
    int TilesetListWidth = 176;
};
