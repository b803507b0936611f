// The six pages of EditorPages: their creation (one row each), the page change, the side list
// refresh, and what the pages and the property windows ask of the window (TPageHost).
#include "main.h"
#include "level_props_dialog.h"
#include "main_tiles.h"
#include "page_doors.h"
#include "page_locks.h"
#include "page_objects.h"
#include "page_other.h"
#include "page_switches.h"
#include "page_transblocks.h"
#include "tile_props_dialog.h"
#include <QTabWidget>

void TMainWindow::CreatePages() {
    // The Tiles page, the one shown first; the others are made with the game's data (CreateOtherPages),
    // before anything is painted.
    AddPage(new TTilesPage(*this));
    EditorPages->addTab(Pages[size_t(TPage::Tiles)].Widget, Pages[size_t(TPage::Tiles)].Caption);
    CreateTilesPage();
}

void TMainWindow::CreateOtherPages() {
    // The transformation block panel, which lies on the Locks page or on the Switches page.
    pnTansblock = new TTransBlockPanel(nullptr, *this, Map, Tileset);
    // One row per page; each page class names its place (Kind) and its tab's caption.
    AddPage(new TObjectsPage(*this, Map));
    AddPage(new TDoorsPage(*this, Map));
    AddPage(new TSwitchesPage(*this, Map, *pnTansblock));
    AddPage(new TLocksPage(*this, Map, *pnTansblock));
    AddPage(new TOtherPage(*this, Map, Tileset));
    for (TPage page : AllPages)
        if (page != TPage::Tiles) EditorPages->addTab(Pages[size_t(page)].Widget, Pages[size_t(page)].Caption);
}

TPage TMainWindow::ActivePage() const {
    const QWidget* current = EditorPages->currentWidget();
    for (TPage page : AllPages)
        if (Pages[size_t(page)].Widget == current) return page;
    return TPage::Tiles;
}

TMapPage& TMainWindow::MapPage(TPage page) const { return *Pages[size_t(page)].Map; }

void TMainWindow::SetActivePage(TPage page) {
    {
        const QSignalBlocker block(EditorPages);
        EditorPages->setCurrentWidget(Pages[size_t(page)].Widget);
    }
    EditorPagesChange();
}

void TMainWindow::EditorPagesChange() {
    TMapPage& page = MapPage(ActivePage());
    // The transformation block panel comes onto the Switches or the Locks page.
    page.Entering();
    BrushChanged();
    RefreshSideLists();
    page.Entered();
    // The map shows the scrolling borders of the door that the Doors page shows, and no door's
    // on the other pages.
    if (SelectedDoor() != DoorOnMapDrawn) RedrawMap();
}

void TMainWindow::RefreshSideLists() {
    for (TPage page : AllPages) MapPage(page).RefreshAlways();
    MapPage(ActivePage()).RefreshLists();
}

void TMainWindow::RefreshLevelProperties() {
    if (LevelPropertiesDialog) LevelPropertiesDialog->RefreshLevelProperties();
}

void TMainWindow::LinkPropertyDialogs() {
    TilePropertiesDialog->OnLevelTilesChanged = [this] {
        RedrawMiniMap();
        RedrawMap();
        // The item buttons show the first tile of each item kind.
        Page<TOtherPage>().DrawItemButtonGlyphs();
    };
    LevelPropertiesDialog->OnTransBlockDataChanged = [this] {
        // The block list, the lock targets and the block marks on the map follow the data (the
        // level model set their refresh flags).
        RefreshSideLists();
        RedrawMap();
        RefreshLevelCheck();
    };
}

// ---- TPageHost

void TMainWindow::PageRedrawMap() {
    RedrawMap();
    RefreshLevelCheckAfterStep();
}
void TMainWindow::PageUpdateCursorOverlay() { UpdateCursorOverlay(); }
void TMainWindow::PageCenterViewOn(int column, int row) { CenterViewOn(column, row); }
void TMainWindow::PageRefreshSideLists() {
    RefreshSideLists();
    RefreshLevelCheckAfterStep();
}

void TMainWindow::PageShowEntry(TPage page, int index) {
    SetActivePage(page);
    MapPage(page).ShowEntry(index);
}
