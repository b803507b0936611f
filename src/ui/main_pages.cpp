// The six pages of EditorPages: their creation (one row each), the page change, the side list
// refresh, and what the pages and the property windows ask of the window (TPageHost,
// TTilesHost); the View menu, the render settings and what the map view asks of the window
// (TMapViewHost).
#include "main.h"
#include "block_preset_dialog.h"
#include "level_props_dialog.h"
#include "page_doors.h"
#include "page_locks.h"
#include "page_objects.h"
#include "page_other.h"
#include "page_switches.h"
#include "page_transblocks.h"
#include "tile_props_dialog.h"
#include <QAction>
#include <QComboBox>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <tuple>

void TMainWindow::CreatePages() {
    // The Tiles page, the one shown first; the others are made with the game's data (CreateOtherPages),
    // before anything is painted.
    AddPage(new TTilesPage(*this, View(), Engine, Prompts));
    EditorPages->addTab(Pages[size_t(TPage::Tiles)].Widget, Pages[size_t(TPage::Tiles)].Caption);
}

void TMainWindow::CreateOtherPages() {
    if (OtherPagesMade()) return;
    // Pages made after the first frame take the places of their placeholders.
    std::array<QWidget*, PageCount> placeholders{};
    for (TPage page : AllPages)
        if (page != TPage::Tiles) placeholders[size_t(page)] = Pages[size_t(page)].Widget;
    const TPage shown = ActivePage();
    // The transformation block panel, which lies on the Locks page or on the Switches page.
    pnTansblock = new TTransBlockPanel(nullptr, *this, Map, Tileset);
    // One row per page; each page class names its place (Kind) and its tab's caption.
    AddPage(new TObjectsPage(*this, Map));
    AddPage(new TDoorsPage(*this, Map));
    AddPage(new TSwitchesPage(*this, Map, *pnTansblock));
    AddPage(new TLocksPage(*this, Map, *pnTansblock));
    AddPage(new TOtherPage(*this, Map, Tileset));
    // (Each of these classes is one of TOtherPageClasses, whose captions the placeholders show.)
    {
        const QSignalBlocker block(EditorPages);
        for (TPage page : AllPages) {
            if (page == TPage::Tiles) continue;
            const TPageSlot& slot = Pages[size_t(page)];
            QWidget* placeholder = placeholders[size_t(page)];
            const int at = placeholder ? EditorPages->indexOf(placeholder) : -1;
            if (at < 0) {
                EditorPages->addTab(slot.Widget, slot.Caption);
                continue;
            }
            EditorPages->removeTab(at);
            EditorPages->insertTab(at, slot.Widget, slot.Caption);
            delete placeholder;
        }
        EditorPages->setCurrentWidget(Pages[size_t(shown)].Widget);
    }
    if (!placeholders[size_t(TPage::Other)]) return;
    // Made after the game's data and the level: they show them.
    ShowBehaviors();
    Page<TOtherPage>().CreateItemButtons();
    if (Map.Loaded) RefreshSideLists();
}

namespace {
// The classes of the pages that CreateOtherPages makes, one each: their places and captions.
using TOtherPageClasses = std::tuple<TObjectsPage, TDoorsPage, TSwitchesPage, TLocksPage, TOtherPage>;
static_assert(std::tuple_size_v<TOtherPageClasses> == PageCount - 1);

template <class... P>
constexpr std::array<std::pair<TPage, const char*>, sizeof...(P)> Captions(std::tuple<P...>*) {
    return {{{P::Kind, P::Caption}...}};
}
}  // namespace

// Empty pages that show the tabs' captions, in the tabs' order, until the pages are made.
void TMainWindow::AddPagePlaceholders() {
    std::array<const char*, PageCount> captions{};
    for (const auto& [page, caption] : Captions(static_cast<TOtherPageClasses*>(nullptr)))
        captions[size_t(page)] = caption;
    for (TPage page : AllPages) {
        if (page == TPage::Tiles || Pages[size_t(page)].Widget) continue;
        TPageSlot& slot = Pages[size_t(page)];
        slot.Widget = new QWidget();
        slot.Caption = captions[size_t(page)];
        EditorPages->addTab(slot.Widget, slot.Caption);
    }
}

void TMainWindow::ShowBehaviors() {
    if (!OtherPagesMade() || !BehaviorsLoaded) return;
    Page<TObjectsPage>().cbxObjectBehavior->clear();
    Page<TObjectsPage>().cbxObjectBehavior->addItems(ObjectInfo.BehaviorEntries());
}

TPage TMainWindow::ActivePage() const {
    const QWidget* current = EditorPages->currentWidget();
    for (TPage page : AllPages)
        if (Pages[size_t(page)].Widget == current) return page;
    return TPage::Tiles;
}

// A page not made yet is made now (with the others).
TMapPage& TMainWindow::MapPage(TPage page) const {
    if (!Pages[size_t(page)].Map) const_cast<TMainWindow*>(this)->CreateOtherPages();
    return *Pages[size_t(page)].Map;
}

void TMainWindow::SetActivePage(TPage page) {
    CreateOtherPages();
    {
        const QSignalBlocker block(EditorPages);
        EditorPages->setCurrentWidget(Pages[size_t(page)].Widget);
    }
    EditorPagesChange();
}

void TMainWindow::EditorPagesChange() {
    CreateOtherPages();
    TMapPage& page = MapPage(ActivePage());
    // The transformation block panel comes onto the Switches or the Locks page.
    page.Entering();
    Tiles().BrushChanged();
    RefreshSideLists();
    page.Entered();
    // The map shows the scrolling borders of the door that the Doors page shows, and no door's
    // on the other pages.
    View().FollowPageDoor();
}

// Pages not made yet fill their lists when they are made.
void TMainWindow::RefreshSideLists() {
    for (TPage page : AllPages)
        if (Pages[size_t(page)].Map) Pages[size_t(page)].Map->RefreshAlways();
    MapPage(ActivePage()).RefreshLists();
}

void TMainWindow::RefreshLevelProperties() {
    if (LevelPropertiesDialog) LevelPropertiesDialog->RefreshLevelProperties();
}

void TMainWindow::LinkPropertyDialogs() {
    TilePropertiesDialog->OnLevelTilesChanged = [this] {
        View().RedrawMiniMap();
        View().RedrawMap();
        // The item buttons show the first tile of each item kind.
        if (OtherPagesMade()) Page<TOtherPage>().DrawItemButtonGlyphs();
    };
    LevelPropertiesDialog->OnTransBlockDataChanged = [this] {
        // The block list, the lock targets and the block marks on the map follow the data (the
        // level model set their refresh flags).
        RefreshSideLists();
        View().RedrawMap();
        RefreshLevelCheck();
    };
}

// ---- TPageHost

void TMainWindow::PageRedrawMap() {
    View().RedrawMap();
    RefreshLevelCheckAfterStep();
}
void TMainWindow::PageUpdateCursorOverlay() { View().UpdateCursorOverlay(); }
void TMainWindow::PageCenterViewOn(int column, int row) { View().CenterViewOn(column, row); }
void TMainWindow::PageRefreshSideLists() {
    RefreshSideLists();
    RefreshLevelCheckAfterStep();
}

void TMainWindow::PageShowEntry(TPage page, int index) {
    SetActivePage(page);
    MapPage(page).ShowEntry(index);
}

// ---- TTilesHost

bool TMainWindow::TilesUsePredefined() const { return Usepredefinedtiles1->isChecked(); }

void TMainWindow::TilesPresetKind(int kind) {
    if (BlockPresetDialog) BlockPresetDialog->ShowPresetList(kind, 0);
}

void TMainWindow::TilesModeChanged() {
    if (isVisible()) EditorPages->setFocus();
}

// ---------------------------------------------------------------------------------------------
// The view: its menu, the render settings, and what it asks of the window (TMapViewHost)

int TMainWindow::ClientWidth() const { return ClientArea->width(); }
int TMainWindow::ClientHeight() const { return ClientArea->height(); }

void TMainWindow::Zoomin1Click() { View().SetViewScale(View().Geometry().ZoomedIn()); }
void TMainWindow::Zoomout1Click() { View().SetViewScale(View().Geometry().ZoomedOut()); }
void TMainWindow::Normalsize1Click() { View().SetViewScale(TViewGeometry()); }

void TMainWindow::Minimapshowstiles1Click() {
    Settings.MiniMapShowsTiles = Minimapshowstiles1->isChecked();
    View().SetMiniMapKind(Settings.MiniMapShowsTiles ? TMiniMapKind::Tiles : TMiniMapKind::TileClasses);
}

TRenderSettings TMainWindow::CurrentRenderSettings() const {
    TRenderSettings s;
    s.ShowBackground = sbBackgroundLayer->isChecked();
    s.ShowForeground = sbForegroundLayer->isChecked();
    s.TransparentForeground = sbTransparentDraw->isChecked();
    s.ShowObjects = sbShowObjects->isChecked();
    s.ShowMarkers = sbShowMarkers->isChecked();
    s.MarkTiles = sbMarkTiles->isChecked();
    s.ShowGrid = sbShowGrid->isChecked();
    return s;
}

void TMainWindow::RenderSettingChange() { View().RedrawMap(); }

int TMainWindow::SelectedDoor() const { return MapPage(ActivePage()).DoorOnMap(); }

void TMainWindow::ViewStatusText(int panel, const QString& text) { StatusBar->SetText(panel, text); }

QSize TMainWindow::ViewBrushSize() const {
    return QSize(Tiles().tbBrushWidth->value(), Tiles().tbBrushHeight->value());
}

bool TMainWindow::ViewCovered(QPoint global) const {
    for (const QWidget* w : {static_cast<const QWidget*>(BlockPresetDialog), static_cast<const QWidget*>(LevelPropertiesDialog)})
        if (w && w->isVisible() && w->frameGeometry().contains(global)) return true;
    return false;
}

void TMainWindow::ViewScaleChanged(const TViewGeometry& g) {
    if (Viewscale1) Viewscale1->setText(QString("Scale: %1 %").arg(g.Percent()));
    if (Zoomin1) Zoomin1->setEnabled(g.CanZoomIn());
    if (Zoomout1) Zoomout1->setEnabled(g.CanZoomOut());
}
