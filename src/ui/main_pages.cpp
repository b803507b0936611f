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
    // The transformation block panel, which lies on the Locks page or on the Switches page.
    pnTansblock = new TTransBlockPanel(nullptr, *this, Map, Tileset);
    // One row per page, in the order of TPage: the page, and its tab's caption.
    const TPageSlot pages[PageCount] = {
        {PageTiles = new TTilesPage(*this), "Tiles"},
        {PageObjects = new TObjectsPage(*this, Map), "Objects"},
        {PageDoors = new TDoorsPage(*this, Map), "Doors"},
        {PageSwitches = new TSwitchesPage(*this, Map, *pnTansblock), "Switches"},
        {PageLocks = new TLocksPage(*this, Map, *pnTansblock), "Locks"},
        {PageOther = new TOtherPage(*this, Map, Tileset), "Other"},
    };
    for (TPage page : AllPages) {
        Pages[size_t(page)] = pages[size_t(page)];
        EditorPages->addTab(pages[size_t(page)].Widget, pages[size_t(page)].Caption);
    }
    CreateTilesPage();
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
        PageOther->DrawItemButtonGlyphs();
    };
    LevelPropertiesDialog->OnTransBlockDataChanged = [this] {
        // The block list, the lock targets and the block marks on the map follow the data (the
        // level model set their refresh flags).
        RefreshSideLists();
        RedrawMap();
    };
}

// ---- TPageHost

void TMainWindow::PageRedrawMap() { RedrawMap(); }
void TMainWindow::PageUpdateCursorOverlay() { UpdateCursorOverlay(); }
void TMainWindow::PageCenterViewOn(int column, int row) { CenterViewOn(column, row); }
void TMainWindow::PageRefreshSideLists() { RefreshSideLists(); }

void TMainWindow::PageShowEntry(TPage page, int index) {
    SetActivePage(page);
    MapPage(page).ShowEntry(index);
}
