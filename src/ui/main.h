#pragma once
// The editor's main window: the map view (a component of its own, TMapView), the side panel
// with the render-setting buttons and the six editing pages, the status bar, the menus and the
// dialogs. Its public part is what the menus and the tests use; everything it lends to others
// (the view, the pages, the preset window, the settings, the tileset and the level model) goes
// through their small interfaces: TMapViewHost, TPageHost, TTilesHost, TPresetHost, ...
//
// One class, split over main*.cpp by concern:
//   main.cpp        creation, lifecycle, help, the key and wheel filter
//   main_menus.cpp  the menus, from the menu table
//   main_keys.cpp   the keyboard: the window's key handler and the dialog keys
//   main_brush.cpp  the block clipboard and the preset window
//   main_files.cpp  file commands, tileset menu, map image, map size and shift, test launch
//   main_pages.cpp  the pages of EditorPages (one row each), page change and side list refresh,
//                   and what the view and the pages ask of the window
//   main_comforts.cpp   whole-stroke undo and the recent maps
//   main_undo.cpp   undo and redo, "Undo covers items" and the captions that name the step
//   main_gamefolder.cpp "Choose game folder...", the demo game and the no-game hint
//   main_testrun.cpp    "Test from here", "Test without saving" and the level check panel
// Where the rest lives:
//   map_view.h      TMapView: the map canvas, the block cursor, the scroll bars and the minimap;
//                   scale and zoom, the press cycle, selections and the redraws
//   map_page.h      TPage, the editing modes, TMapPage (what a page does on the map)
//   page_tiles.cpp  the Tiles page: its controls and the brush (tiles, patterns, blocks, presets)
//   page_*.cpp      the Objects, Doors, Switches, Locks and Other pages and the transformation
//                   block panel; each owns its controls, handlers and field rows
//   field_rows.h    a page's fields as rows bound to the level model's operations
//   shown_entry.h   the record a page shows: its list's current row, the one its edits change
//   widgets.h       the image widget, the status bar and the client area
//   key_filter.h    the key codes of the key table, and whether a key is a text field's
//   undo_text.h     the names of the undo steps that "Undo" and "Redo" show
//   dialog_folders.h  the folders the file dialogs start in, and the names they suggest
//   recent_maps.h   the entries of the recent maps
//   help_texts.h    the Help menu's texts
#include "_engine.h"
#include "_prompts.h"
#include "block_preset_dialog.h"
#include "dialog_folders.h"
#include "main_texts.h"
#include "map_page.h"
#include "map_view.h"
#include "page_host.h"
#include "page_tiles.h"
#include "widgets.h"
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QActionGroup;
class QFrame;
class QTabWidget;
class QToolButton;
class TLevelCheckPanel;
class TLevelPropertiesDialog;
class TSetDialog;
class TTilePropertiesDialog;
class TTransBlockPanel;

class TMainWindow : public QMainWindow,
                    public TSettingsWindows,
                    public TTilesetListener,
                    public TMapViewListener,
                    public TMapViewHost,
                    public TPageHost,
                    public TTilesHost,
                    public TPresetHost {
    Q_OBJECT
public:
    // When the game's data is loaded and the dialogs are made: with the window, or after it is
    // shown (the editor's start-up: the window appears without waiting for them, and the first
    // frame without waiting for the dialogs, which it does not show).
    enum class TDialogs { WithWindow, AfterShow };
    // Runs the creation handler (loads settings, archive, tileset and catalogue) and creates the
    // dialogs; with AfterShow only its steps up to the window's bounds, the rest with
    // FinishCreation, and the dialogs once the first frame is painted (or on first use). An
    // error of the creation handler is shown and ends the handler at that step.
    TMainWindow(TEngine& engine, TPrompts& prompts, const QString& editorFolder,
                QWidget* parent = nullptr, TDialogs dialogs = TDialogs::WithWindow);
    // The rest of the creation handler (the pages but Tiles, the game's data); once. With
    // AfterShow the pages but Tiles wait, like the dialogs, for the first frame (their tabs show).
    void FinishCreation();
    // The pages but Tiles when they wait, then the set, preset and property dialogs, in their
    // order, showing what the window shows; nothing for those that exist already.
    void CreateDialogs();
    ~TMainWindow() override;

    // The start-up steps after the windows exist: dialog positions, the selection lists, the
    // level file named first in `arguments` (each step's error is shown; start-up goes on).
    void FinishStartUp(const QStringList& arguments);

    // The general error report: the error's text in a box with the application title.
    void ReportError(const QString& text);
    // Runs one user action; an error ends it and is reported.
    void Guard(const std::function<void()>& action);

    // ---- Global objects
    TEngine& Engine;
    TRenderer& Renderer;
    TMap& Map;
    TTileset& Tileset;
    TSettings& Settings;
    TArchive& Archive;
    TObjectInfo& ObjectInfo;
    TPrompts& Prompts;
    QString EditorFolder;

    // ---- Dialogs (created after the main window's creation handler; null until then)
    TSetDialog* SetDialog = nullptr;
    TBlockPresetDialog* BlockPresetDialog = nullptr;
    TLevelPropertiesDialog* LevelPropertiesDialog = nullptr;
    TTilePropertiesDialog* TilePropertiesDialog = nullptr;

    // ---- The map view: the canvas, the block cursor, the scroll bars and the minimap, with
    // their state (View().MapCanvas, View().Geometry(), View().Cursor(), ...)
    TMapView& View() const { return *MapView; }
    // ---- The Tiles page: its controls and the brush (Tiles().rbTileMode, Tiles().SelectedTile)
    TTilesPage& Tiles() const { return Page<TTilesPage>(); }

    // ---- Editing state
    bool Updating = false;

    // ---- Components
    QFrame* EditorMenu = nullptr;
    QToolButton* sbBackgroundLayer = nullptr;
    QToolButton* sbForegroundLayer = nullptr;
    QToolButton* sbTransparentDraw = nullptr;
    QToolButton* sbShowObjects = nullptr;
    QToolButton* sbShowMarkers = nullptr;
    QToolButton* sbMarkTiles = nullptr;
    QToolButton* sbShowGrid = nullptr;
    QTabWidget* EditorPages = nullptr;
    // The transformation block panel, on the Locks page or the Switches page.
    TTransBlockPanel* pnTansblock = nullptr;
    TStatusBar* StatusBar = nullptr;

    // ---- Menu items
    QAction* Newmap1 = nullptr;
    QAction* Openmap1 = nullptr;
    QAction* Reopenmap1 = nullptr;
    QAction* Importmap1 = nullptr;
    QAction* Savemap1 = nullptr;
    QAction* Savemapas1 = nullptr;
    QAction* Exportmap1 = nullptr;
    QAction* Savemapimage1 = nullptr;
    QAction* ExportTiledmap1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* Undo1 = nullptr;
    QAction* Redo1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* Setmapsize1 = nullptr;
    QAction* Shiftmap1 = nullptr;
    QAction* Levelproperties1 = nullptr;
    QAction* Tileproperties1 = nullptr;
    QAction* Selecttileset1 = nullptr;
    QAction* Selectnext1 = nullptr;
    QAction* Loadcustomimage1 = nullptr;
    QAction* Usepredefinedtiles1 = nullptr;
    QAction* Viewscale1 = nullptr;   // shows the scale; not a command
    QAction* Zoomin1 = nullptr;
    QAction* Zoomout1 = nullptr;
    QAction* Minimapshowstiles1 = nullptr;
    QAction* LaunchGame1 = nullptr;
    QAction* Easy1 = nullptr;
    QAction* Moderate1 = nullptr;
    QAction* Hard1 = nullptr;
    QAction* KeyShortcuts1 = nullptr;
    QAction* Mouseactions1 = nullptr;
    QAction* About1 = nullptr;

    // ---- Menu handlers (main.cpp, main_brush.cpp, main_files.cpp)
    void Newmap1Click();
    void Openmap1Click();
    void Reopenmap1Click();
    void Importmap1Click();
    void Savemap1Click();
    void Savemapas1Click();
    void Exportmap1Click();
    void ExportTiledmap1Click();   // File > Export as Tiled map...
    void Savemapimage1Click();
    void Exit1Click();
    void Undo1Click();
    void Redo1Click();
    void Copy1Click();
    void Paste1Click();
    void Setmapsize1Click();
    void Shiftmap1Click();
    void Levelproperties1Click();
    void Tileproperties1Click();
    void Selecttileset1Click();
    void Selectnext1Click();
    void Loadcustomimage1Click();
    void Usepredefinedtiles1Click();
    void Zoomin1Click();
    void Zoomout1Click();
    void Normalsize1Click();
    void Minimapshowstiles1Click();
    void TestMapDifficultyClick(QAction* item);
    void LaunchGame1Click();
    void KeyShortcuts1Click();
    void Mouseactions1Click();
    void About1Click();

    // ---- What the menu handlers do, by parts (main_files.cpp)
    void OpenLevel(int level);
    void ImportLevelFile(const QString& fileName);
    void ExportLevelFile(const QString& fileName);
    // The kind of map file the user last picked (level files or Tiled maps): "Import map", which
    // opens either, starts in its folder.
    TFolderKind LastMapKind = TFolderKind::Levels;
    // The window shows the level that the model now holds: the view, the lists, the dialogs.
    void LevelRefresh();
    void ResizeLevel(int width, int height);
    void ShiftLevel(int direction, int count);

    // ---- Pages (main_pages.cpp)
    // The page of class P (TTilesPage, TObjectsPage, ...): Page<TObjectsPage>().lstObjectList.
    // Each builds and owns its controls.
    template <class P>
    P& Page() const {
        MapPage(P::Kind);   // made, if it was not yet
        return static_cast<P&>(*Pages[size_t(P::Kind)].Widget);
    }
    // Makes `page` the active page of EditorPages and runs EditorPagesChange once.
    void SetActivePage(TPage page);
    // Rebuilds the lists of the active page whose refresh flags are set.
    void RefreshSideLists();
    void RefreshLevelProperties();

    // ---- View (main_pages.cpp)
    int ClientWidth() const;
    int ClientHeight() const;
    TRenderSettings CurrentRenderSettings() const;
    // The door whose scrolling borders the map shows: the one the Doors page shows while it is
    // active, else -1.
    int SelectedDoor() const;

    // ---- The preset window (main_brush.cpp)
    void ShowPresetWindow();

    // ---- Whole-stroke undo and the recent maps (main_comforts.cpp)
    QAction* Undowholestrokes1 = nullptr;
    QMenu* RecentMaps1 = nullptr;
    void Undowholestrokes1Click();
    void ShowRecentMaps();

    // ---- Test copies and the level check panel (main_testrun.cpp)
    QAction* TestFromHere1 = nullptr;
    QAction* TestWithoutSaving1 = nullptr;
    QAction* Levelcheck1 = nullptr;
    TLevelCheckPanel* LevelCheckPanel = nullptr;
    // The game on a test copy of the game folder, the level as it stands, its start moved to
    // stand on the cell under the pointer (the cell it was last over, from the menu).
    void TestFromHere1Click();
    // The same with the start where the level has it.
    void TestWithoutSaving1Click();
    // Centres the view on a finding of the level check and shows its record on its page.
    void ShowLevelProblem(const TLevelProblem& p);
    // ---- Undo and redo of items (main_undo.cpp)
    QAction* Undocoversitems1 = nullptr;
    void Undocoversitems1Click();

    // ---- Another game folder (main_gamefolder.cpp)
    QAction* Choosegamefolder1 = nullptr;
    class TGameHint* GameHint = nullptr;
    void Choosegamefolder1Click();
    void CreateDemoGameClick();
    // Archive, release, tilesets, object catalogue and selection lists, from Settings.GameFolder.
    void LoadGame();

    // ---- The key handlers (main_keys.cpp); every key they use is a row of the key table
    // `key` is the key as the key table means it (see key_filter.h). Returns true when the key
    // was used; a used key does not reach the focused control.
    bool FormKeyDown(int& key, Qt::KeyboardModifiers modifiers);
    // Tab: switches between the Tiles and the Objects page and never moves the focus.
    bool CMDialogKey(int key);

    // Opens the first of the files dropped on the window.
    void OpenDroppedFiles(const QStringList& files);
    // The settings written (the dialogs made first, so that their places are written too).
    void SaveSettings();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // What only the window itself uses; the rest of its private part follows by concern.
    // ---- Components and menu items that only the window itself reaches
    TClientArea* ClientArea = nullptr;
    std::unique_ptr<TMapView> MapView;
    QAction* Normalsize1 = nullptr;
    QActionGroup* DifficultyGroup = nullptr;

    // ---- Pages (main_pages.cpp)
    TPage ActivePage() const;
    void EditorPagesChange();
    void RenderSettingChange();

    // ---- Files (main_files.cpp)
    void SaveLevel(int level);
    // The archive is read again (release, configuration, entry table; the level lists follow)
    // when another program changed it since it was read.
    void RereadArchiveIfChanged();
    void RereadArchive();

    // ---- Whole-stroke undo and the recent maps (main_comforts.cpp)
    void AddComfortItems();        // into the menus made by CreateMenus
    void ShowComfortSettings();    // the items' states from the settings
    void RememberRecent(const QString& entry);   // an entry of recent_maps.h
    // Opens entry `index` of the recent maps; one that is gone is said so and leaves the list.
    void OpenRecentMap(int index);

    // ---- Test copies and the level check panel (main_testrun.cpp)
    void AddTestRunItems();
    // Removes the copies of the game that an editor that ended left (at start; once the first
    // frame is painted when the window is shown before the game is read).
    void RemoveOldTestCopies();
    void ShowLevelCheckSetting();
    bool PointedCell(QPoint& cell) const;
    bool CheckTestCopyLaunch();
    void StartTestCopy(std::optional<QPoint> cell);
    // The context menu key over the map; true when it was used.
    bool TestRunMenuKey();
    // The panel shows the level's findings (checked again only when the level changed).
    void RefreshLevelCheck(bool force = false);
    void RefreshLevelCheckAfterStep();
    // ---- Undo and redo of items (main_undo.cpp)
    void AddUndoItems();       // into the Edit menu
    void ShowUndoSettings();   // the option's state from the settings
    // The record that an undone or redone item step changed, shown where it is edited.
    void ShowStepRecord(TStepName step);
    bool CaptionsName = false;   // the captions of Undo and Redo name their steps

    // ---- Another game folder (main_gamefolder.cpp)
    void AddGameFolderItems();
    // The empty map area's words when no game was found (hidden while there is a game).
    void ShowGameHint();
    void TryGameFolderAgain();
    // The folder the demo game is made in: the user's data folder.
    static QString DemoGameFolder();
    // A folder that holds the game's archive becomes the game folder, after the unsaved-changes
    // question, and is loaded as at start-up; another is refused in one line. True when switched.
    bool UseGameFolder(const QString& folder);
    // No level is open any more: the view is empty and the map area's hint is back.
    void CloseLevel();

    // ---- The pages, one slot each in the order of TPage
    struct TPageSlot {
        QWidget* Widget = nullptr;
        TMapPage* Map = nullptr;
        const char* Caption = "";
        TPageSlot() = default;
        template <class TPageClass>
        TPageSlot(TPageClass* page, const char* caption) : Widget(page), Map(page), Caption(caption) {}
    };
    std::array<TPageSlot, PageCount> Pages;
    TMapPage& MapPage(TPage page) const;
    template <class P>
    void AddPage(P* page) { Pages[size_t(P::Kind)] = TPageSlot(page, P::Caption); }
    void CreatePages();
    // The pages but Tiles: made with the game's data, or (AfterShow) after the first frame, in
    // place of placeholders that show their tabs' captions until then; once. Anything that needs
    // one of them makes them (MapPage, SetActivePage, EditorPagesChange).
    void CreateOtherPages();
    void AddPagePlaceholders();
    bool OtherPagesMade() const { return Pages[size_t(TPage::Other)].Map != nullptr; }
    bool PagesAfterPaint = false;
    // The object behaviours on the Objects page, once read and the page made.
    void ShowBehaviors();
    bool BehaviorsLoaded = false;

    // ---- Creation and lifecycle (main.cpp)
    // The creation handler in two parts: up to the window's bounds from the settings, and the
    // game's data (archive, renderer, tileset, object catalogue, what the menus show of the
    // settings). An error ends the handler at its step; the parts it did not reach start empty.
    void FormCreateWindow();
    void FormCreateData();
    bool CreationStopped = true;   // the creation handler ended at an error
    bool CreationFinished = false;
    bool DialogsMade = false;      // made, or their making is on its way
    void FormResize();
    void FormActivate();
    void FormDeactivate();
    void ActivationChanged();
    // Before an action replaces the level or ends the program: with unsaved changes, asks
    // "Save changes to <level>?" (Save / Discard / Cancel). True when the action may go on:
    // nothing was unsaved, the user chose Discard, or Save saved the level.
    bool MaySaveOrDiscard();
    void CreateComponents();
    void CreateMenus();                 // the menu bar's menus and the items of the menu table
    void ArrangeMenus();                // every menu's items in the table's order, with separators
    void CreateSidePanel();
    // Item `name` of the menu table (its caption, mnemonic and shortcuts from there) in `menu`.
    QAction* AddMenuItem(QMenu* menu, const QString& name, void (TMainWindow::*handler)());
    // Wires the two property windows to the window (map redraws, side lists).
    void LinkPropertyDialogs();
    std::vector<QAction*> MenuItems;   // every item of the main menu
    bool ResizeDetached = false;
    bool Exiting = false;
    QString LevelName;   // the name SetTitle shows
    // Dialog positions from the settings for dialogs not made yet: left and top of the preset,
    // set and level properties windows (sdBlockPreset ...).
    std::array<std::optional<int>, 6> PendingDialogPosition;

    // ---- Keys and the wheel (main.cpp, main_keys.cpp; whose a key is: key_filter.h)
    bool FilterKeyEvent(QWidget* target, QKeyEvent* e);
    // The key press that the key handler has seen: a key that it did not use travels on to the
    // parents of the focused control, and must not be handled again there.
    const QEvent* KeySeen = nullptr;

    // ---- The block clipboard (main_brush.cpp)
    QString BlockClipboardFormat;

    // ---- Files (main_files.cpp)
    void SetTitle(const QString& name);
    bool CheckLevel();
    bool CheckTestLaunch();
    void LaunchTest();

    // ---- TSettingsWindows
    QRect MainWindowBounds() const override;
    void SetMainWindowLeft(int v) override;
    void SetMainWindowTop(int v) override;
    void SetMainWindowWidth(int v) override;
    void SetMainWindowHeight(int v) override;
    bool AllLayersChecked() const override;
    void SetAllLayersChecked(bool v) override;
    bool UsePredefinedTilesChecked() const override;
    void SetUsePredefinedTilesChecked(bool v) override;
    QPoint DialogPosition(int dialog) const override;
    void SetDialogLeft(int dialog, int v) override;
    void SetDialogTop(int dialog, int v) override;

    // ---- TTilesetListener
    void SetTilesetStatus(const QString& text) override;
    void AfterTilesetChange() override;

    // ---- TMapViewListener
    void SetUndoEnabled(bool enabled) override;
    void SetRedoEnabled(bool enabled) override;
    void ShowStats(const QString& panel5, const QString& panel6) override;
    void SetModified(bool modified) override;
    void LevelChanged() override;   // main_testrun.cpp
    bool LevelCheckQueued = false;
    void UndoStepsChanged() override;

    // ---- TMapViewHost (main_pages.cpp)
    TPage ViewActivePage() const override { return ActivePage(); }
    TMapPage& ViewPage() const override { return MapPage(ActivePage()); }
    TRenderSettings ViewRenderSettings() const override { return CurrentRenderSettings(); }
    void ViewStatusText(int panel, const QString& text) override;
    QSize ViewBrushSize() const override;
    bool ViewCovered(QPoint global) const override;
    void ViewRefreshSideLists() override { RefreshSideLists(); }
    void ViewScaleChanged(const TViewGeometry& g) override;
    void ViewGuard(const std::function<void()>& action) override { Guard(action); }

    // ---- TPageHost (main_pages.cpp)
    bool& PageUpdating() override { return Updating; }
    void PageRedrawMap() override;
    void PageUpdateCursorOverlay() override;
    void PageCenterViewOn(int column, int row) override;
    void PageRefreshSideLists() override;
    void PageShowEntry(TPage page, int index) override;

    // ---- TTilesHost (main_pages.cpp)
    bool TilesPageActive() const override { return ActivePage() == TPage::Tiles; }
    bool TilesUsePredefined() const override;
    void TilesPresetKind(int kind) override;
    void TilesShowPresetWindow() override { ShowPresetWindow(); }
    void TilesModeChanged() override;
    void TilesGuard(const std::function<void()>& action) override { Guard(action); }

    // ---- TPresetHost (main_brush.cpp)
    void PresetChosen(int kind, int number) override;
    void PresetWindowKey(int key, Qt::KeyboardModifiers modifiers) override;
    void PresetGuard(const std::function<void()>& action) override { Guard(action); }
};
