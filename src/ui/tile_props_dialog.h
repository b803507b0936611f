#pragma once
// The tile properties window: tile classes, animations, hurting tiles and palette animations of
// the level, edited by clicking the tile sheet and the palette. Non-modal; Escape closes it.
#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QTableWidget;
class TArchive;
class TImageWidget;
class TMap;
class TSpinEdit;
class TTileset;

// The caption of a tile class's row ("Solid tiles", "Animation 3").
QString TileClassCaption(int tileClass);

class TTilePropertiesDialog : public QDialog {
    Q_OBJECT
public:
    TTilePropertiesDialog(const TTileset& tileset, const TArchive& archive, QWidget* parent = nullptr);

    int32_t SelectedRow = 1;
    bool Modified = false;

    QTableWidget* TilePropsGrid = nullptr;    // rows 1 to 36 of the grid are table rows 0 to 35
    TImageWidget* TilePropsImage = nullptr;
    QLabel* lbTileIndex = nullptr;
    QCheckBox* cbHurtTilesMode = nullptr;
    QLabel* lbUsedAnimations = nullptr;
    TSpinEdit* seUsedAnimations = nullptr;
    QLabel* lbPaletteAnims = nullptr;
    QListWidget* lstPaletteAnims = nullptr;
    QLabel* lbPaletteAnimsNum = nullptr;
    TSpinEdit* sePaletteAnims = nullptr;
    TImageWidget* PaletteImage = nullptr;
    QLabel* lbPaletteIndex = nullptr;

    // Runs when a click on the tile sheet changed what the map view and the minimap show.
    std::function<void()> OnLevelTilesChanged;

    // Fills the dialog from the level that was just loaded, created or imported; from then on the
    // dialog edits that level.
    void LoadFromLevel(TMap& map);
    // Chooses the grid row of tile class `tileClass`.
    void ShowTileClass(int tileClass);
    void FillPaletteAnimList();
    void DrawTileSheet();
    void DrawPalette();
    // The text of a grid cell; `row` as the grid counts (1 to 36), `column` 0 to 3.
    QString Cell(int row, int column) const;

    void TilePropsGridSelectCell(int row);
    void TilePropsImageMouseDown(Qt::MouseButton button, int x, int y);
    void TilePropsImageMouseMove(int x, int y);
    void FormMouseMove();
    void cbHurtTilesModeClick();
    void seUsedAnimationsChange();
    void PaletteImageMouseDown(Qt::MouseButton button, int x, int y);
    void PaletteImageMouseMove(int x, int y);
    void lstPaletteAnimsClick();
    void sePaletteAnimsChange();

protected:
    void hideEvent(QHideEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    const TTileset& Tileset;
    const TArchive& Archive;
    TMap* Map = nullptr;
    bool Loading = false;

    void FormCreate();
    void FormClose();
    void SetCell(int row, int column, const QString& text);
    void SetCell(int row, int column, int value) { SetCell(row, column, QString::number(value)); }
    bool HaveLevel() const;
};
