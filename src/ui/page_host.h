#pragma once
// What the side pages need of the main window: its Updating guard and the few view calls that
// follow an edit. The pages edit the level through the level model's operations (TMap), never by
// writing its level block.
#include "map_page.h"

class TPageHost {
public:
    virtual ~TPageHost() = default;
    // Set while a page fills its controls from the level, so that the controls' change handlers
    // do not write the shown values back.
    virtual bool& PageUpdating() = 0;
    // The level's objects, doors, switches, locks or borders changed: the map view follows.
    virtual void PageRedrawMap() = 0;
    // The size of what a click on the map places changed: the cursor overlay follows.
    virtual void PageUpdateCursorOverlay() = 0;
    virtual void PageCenterViewOn(int column, int row) = 0;
    // Rebuilds the lists of the active page whose refresh flags are set.
    virtual void PageRefreshSideLists() = 0;
    // Makes `page` the active page and shows entry `index` of its list (a middle click on a
    // switch or a lock shows it on its own page).
    virtual void PageShowEntry(TPage page, int index) = 0;
};
