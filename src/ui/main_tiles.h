#pragma once
// The Tiles page of EditorPages: the brush picture, the three mode buttons, "All layers mode",
// the brush size and "Save ... as preset". Its controls and the brush they choose are the
// window's (main_brush.cpp); this class is what the page does on the map: painting, erasing,
// picking, patterns and blocks, each a level model operation that records an undo step.
#include "map_page.h"
#include <QWidget>

class TMainWindow;

class TTilesPage : public QWidget, public TMapPage {
public:
    // Its place among the pages and its tab's caption.
    static constexpr TPage Kind = TPage::Tiles;
    static constexpr const char* Caption = "Tiles";
    explicit TTilesPage(TMainWindow& window);

    bool Holds(TEditorMode mode, const TShiftState& s, bool selecting) const override;
    // Left: the brush, the window edge (tile mode with Shift) or the block; right: erases the
    // brush's cells (tile and pattern mode); middle: picks the tile under the mouse (tile mode),
    // makes it the pattern (pattern mode) or empties the block (block mode).
    bool MapLeftDown(const TMapPress& p) override;
    bool MapRightDown(const TMapPress& p) override;
    void MapMiddleDown(const TMapPress& p) override;
    // Ctrl fills the area (the right button erases it), Shift copies it as the pattern (pattern
    // mode) or as the block (block mode; with Ctrl also cut).
    bool MapSelectionDone(const TMapArea& a) override;
    QColor SelectionColor(const TShiftState& s) const override;

private:
    TMainWindow& W;
};
