#pragma once
// The editor's main window: the map view with its scroll bars, the side panel with the minimap,
// the render-setting buttons and the six editing pages, the status bar and the menus. Its public
// part is what the menus, the map canvas's handlers and the tests use; everything it lends to
// others (the pages, the preset window, the settings, the tileset and the level model) goes
// through their small interfaces.
//
// One class, split over main*.cpp by concern:
//   main.cpp        creation, lifecycle, menus, help, the key and wheel filter
//   main_view.cpp   layout, scrolling, minimap, cursor overlay
//   main_input.cpp  mode predicates and the map canvas's mouse handling
//   main_keys.cpp   the keyboard: the window's key handler and the dialog keys
//   main_brush.cpp  brush picture, block cursor, patterns, blocks, presets and the clipboard
//   main_files.cpp  file commands, tileset menu, map image, map size and shift, test launch
//   main_pages.cpp  the pages of EditorPages (one row each), page change and side list refresh
//   main_tiles.cpp  the Tiles page: its controls and what it does on the map
//   main_comforts.cpp   whole-stroke undo and the recent maps
//   main_undo.cpp   undo and redo, "Undo covers items" and the captions that name the step
//   main_gamefolder.cpp "Choose game folder...", the demo game and the no-game hint
// Where the rest lives:
//   map_page.h      TPage, the editing modes, TMapPage (what a page does on the map)
//   page_*.cpp      the Objects, Doors, Switches, Locks and Other pages and the transformation
//                   block panel; each owns its controls, handlers and field rows
//   field_rows.h    a page's fields as rows bound to the level model's operations
//   shown_entry.h   the record a page shows: its list's current row, the one its edits change
//   widgets.h       the image widget, the status bar and the client area
#include "_engine.h"
#include "_prompts.h"
#include "block_preset_dialog.h"
#include "main_texts.h"
#include "map_page.h"
#include "page_host.h"
#include "widgets.h"
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QAction;
class QActionGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;
class QTabWidget;
class QToolButton;
class TLevelPropertiesDialog;
class TSetDialog;
class TTilePropertiesDialog;
class TTransBlockPanel;

class TMainWindow : public QMainWindow,
                    public TSettingsWindows,
                    public TTilesetListener,
                    public TMapViewListener,
                    public TPageHost,
                    public TPresetHost {
    Q_OBJECT
public:
    // When the game's data is loaded and the dialogs are made: with the window, or by
    // CreateDialogs once the window is shown (the editor's start-up: the window appears without
    // waiting for them).
    enum class TDialogs { WithWindow, AfterShow };
    // Runs the creation handler (loads settings, archive, tileset and catalogue) and creates the
    // dialogs; with AfterShow only its steps up to the window's bounds, the rest with
    // CreateDialogs. An error of the creation handler is shown and ends the handler at that step.
    TMainWindow(TEngine& engine, TPrompts& prompts, const QString& editorFolder,
                QWidget* parent = nullptr, TDialogs dialogs = TDialogs::WithWindow);
    // The rest of the creation handler (the game's data), then the set, preset and property
    // dialogs, in their order; nothing when they exist already.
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

    // ---- Dialogs (created after the main window's creation handler)
    TSetDialog* SetDialog = nullptr;
    TBlockPresetDialog* BlockPresetDialog = nullptr;
    TLevelPropertiesDialog* LevelPropertiesDialog = nullptr;
    TTilePropertiesDialog* TilePropertiesDialog = nullptr;

    // ---- View state
    uint16_t ScrollX = 0;
    uint16_t ScrollY = 0;
    uint16_t ViewWidth = 0;
    uint16_t ViewHeight = 0;
    int MiniMapOffsetX = 0;
    int MiniMapOffsetY = 0;
    QImage MiniMapBitmap;
    // The map view's scale and its conversions (the renderer draws through the same geometry).
    const TViewGeometry& View() const { return Renderer.Geometry(); }
    // Zooms to `g`, keeping the level pixel under canvas pixel `anchor` where it is (as near as
    // scrolling by whole cells allows); without an anchor, the middle of the view stays.
    void SetViewScale(const TViewGeometry& g, const QPoint* anchor = nullptr);

    // ---- Editing state
    // Outside every level until the mouse is first over the map.
    uint16_t CursorX = MaxMapWidth;
    uint16_t CursorY = MaxMapHeight;
    uint16_t CursorPixelX = 0;
    uint16_t CursorPixelY = 0;
    bool PressHandled = false;
    uint16_t SelectedTile = 0;
    int32_t PredefinedTileIndex = 0;
    int32_t PatternPresetIndex = 0;
    int32_t BlockPresetIndex = 0;
    std::unique_ptr<TMapBlock> CurrentBlock;
    TPattern StoredPattern = {};
    std::unique_ptr<TMapBlock> StoredBlock;
    bool Updating = false;
    bool Selecting = false;

    // ---- Components
    TImageWidget* MapCanvas = nullptr;
    TImageWidget* CursorImage = nullptr;
    QScrollBar* MapScrollH = nullptr;
    QScrollBar* MapScrollV = nullptr;
    QFrame* EditorMenu = nullptr;
    TImageWidget* MiniMap = nullptr;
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

    // Tiles page
    TImageWidget* BlockImage = nullptr;
    QRadioButton* rbTileMode = nullptr;
    QRadioButton* rbPatternMode = nullptr;
    QRadioButton* rbBlockMode = nullptr;
    QCheckBox* cbAllLayers = nullptr;
    QSlider* tbBrushWidth = nullptr;
    QSlider* tbBrushHeight = nullptr;
    QLabel* lbBrushWidthVal = nullptr;
    QPushButton* btnSavePreset = nullptr;

    // ---- Menu items
    QAction* Newmap1 = nullptr;
    QAction* Openmap1 = nullptr;
    QAction* Reopenmap1 = nullptr;
    QAction* Importmap1 = nullptr;
    QAction* Savemap1 = nullptr;
    QAction* Savemapas1 = nullptr;
    QAction* Exportmap1 = nullptr;
    QAction* Savemapimage1 = nullptr;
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

    // Called once after the map canvas first painted a loaded level (start-up timing).
    std::function<void()> OnFirstMapPaint;

    // ---- Menu handlers (main.cpp, main_brush.cpp, main_files.cpp)
    void Newmap1Click();
    void Openmap1Click();
    void Reopenmap1Click();
    void Importmap1Click();
    void Savemap1Click();
    void Savemapas1Click();
    void Exportmap1Click();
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
    // The window shows the level that the model now holds: the view, the lists, the dialogs.
    void LevelRefresh();
    void ResizeLevel(int width, int height);
    void ShiftLevel(int direction, int count);

    // ---- The map canvas (main_input.cpp)
    void MapCanvasMouseMove(const TShiftState& s, int x, int y);
    void MapCanvasMouseDown(Qt::MouseButton button, const TShiftState& s, int x, int y);
    void MapCanvasMouseUp(Qt::MouseButton button, const TShiftState& s);
    void MapCanvasDblClick();
    bool IsMode(TEditorMode mode) const;
    // Where a click at the mouse places what the active page places (level pixels; x and y wrap
    // as unsigned 16-bit values).
    QRect PlacementPosition() const;

    // ---- Pages (main_pages.cpp, main_tiles.cpp)
    // The page of class P (TTilesPage, TObjectsPage, ...): Page<TObjectsPage>().lstObjectList.
    // Each but Tiles builds and owns its controls.
    template <class P>
    P& Page() const { return static_cast<P&>(*Pages[size_t(P::Kind)].Widget); }
    // Makes `page` the active page of EditorPages and runs EditorPagesChange once.
    void SetActivePage(TPage page);
    // Rebuilds the lists of the active page whose refresh flags are set.
    void RefreshSideLists();
    void RefreshLevelProperties();

    // ---- View (main_view.cpp)
    int ClientWidth() const;
    int ClientHeight() const;
    void RedrawMap();
    void RedrawMiniMap();
    void UpdateCursorOverlay();
    bool IsMouseOverMap() const;
    void ImageMouseLeave(QWidget* image);
    TRenderSettings CurrentRenderSettings() const;
    // The door whose scrolling borders the map shows: the one the Doors page shows while it is
    // active, else -1.
    int SelectedDoor() const;

    // ---- Brush (main_brush.cpp)
    void BrushChanged();
    void DrawBrushPreview();
    void DrawBlockCursor();
    void ShowPresetWindow();

    // ---- Whole-stroke undo and the recent maps (main_comforts.cpp)
    QAction* Undowholestrokes1 = nullptr;
    QMenu* RecentMaps1 = nullptr;
    void Undowholestrokes1Click();
    void ShowRecentMaps();

    // ---- Undo and redo of items (main_undo.cpp)
    QAction* Undocoversitems1 = nullptr;
    void Undocoversitems1Click();
    // What a step did, as the captions of "Undo" and "Redo" name it ("painting", "Object 3 type").
    static QString StepText(TStepName step);

    // ---- Another game folder (main_gamefolder.cpp)
    QAction* Choosegamefolder1 = nullptr;
    class TGameHint* GameHint = nullptr;
    void Choosegamefolder1Click();
    void CreateDemoGameClick();
    // Archive, release, tilesets, object catalogue and selection lists, from Settings.GameFolder.
    void LoadGame();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // What only the window itself uses; the rest of its private part follows by concern.
    // ---- Editing state
    Qt::MouseButton PressButton = Qt::NoButton;
    TShiftState LastShift;
    int32_t PresetKind = 0;
    uint16_t SelStartX = 0;
    uint16_t SelStartY = 0;
    uint16_t SelEndX = 0;
    uint16_t SelEndY = 0;

    // ---- Components and menu items that only the window itself reaches
    TClientArea* ClientArea = nullptr;
    QFrame* MiniMapFrame = nullptr;
    QFrame* BlockImageFrame = nullptr;
    QLabel* lbBrushWidth = nullptr;
    QLabel* lbBrushHeight = nullptr;
    QLabel* lbBrushHeightVal = nullptr;
    QAction* Normalsize1 = nullptr;
    QActionGroup* DifficultyGroup = nullptr;

    // ---- Pages (main_pages.cpp, main_tiles.cpp)
    TPage ActivePage() const;
    void EditorPagesChange();
    void EditingModeChange();
    void tbBrushSizeChange();

    // ---- View (main_view.cpp)
    // One zoom step in (or out) around canvas pixel `at` (Ctrl+wheel).
    void ZoomAt(bool in, QPoint at) { SetViewScale(in ? View().ZoomedIn() : View().ZoomedOut(), &at); }
    // Canvas pixel -> level cell and level pixel under it (not clamped).
    int CanvasCellX(int x) const { return View().CanvasToCell(x, ScrollX); }
    int CanvasCellY(int y) const { return View().CanvasToCell(y, ScrollY); }
    void UpdateViewLayout();
    void RenderSettingChange();
    void CenterViewOn(int column, int row);

    // ---- Files (main_files.cpp)
    void SaveLevel(int level);
    // The archive is read again (release, configuration, entry table; the level lists follow)
    // when another program changed it since it was read.
    void RereadArchiveIfChanged();
    void RereadArchive();

    // ---- Whole-stroke undo and the recent maps (main_comforts.cpp)
    void AddComfortItems();        // into the menus made by CreateMenus
    void ShowComfortSettings();    // the items' states from the settings
    // A press and a release on the map canvas (CanvasButtons already follows them).
    void StrokePressed(Qt::MouseButton button);
    void StrokeReleased();
    void RememberRecentLevel(int slot, const QString& name);
    void RememberRecentFile(const QString& fileName);
    void RememberRecent(const QString& entry);
    // Opens entry `index` of the recent maps; one that is gone is said so and leaves the list.
    void OpenRecentMap(int index);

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
    void CreateOtherPages();
    void CreateTilesPage();
    // The door whose borders the map view was last drawn with.
    int DoorOnMapDrawn = -1;

    // ---- Creation and lifecycle (main.cpp)
    // The creation handler in two parts: up to the window's bounds from the settings, and the
    // game's data (archive, renderer, tileset, object catalogue, what the menus show of the
    // settings). An error ends the handler at its step; the parts it did not reach start empty.
    void FormCreateWindow();
    void FormCreateData();
    // The pages other than Tiles and the creation handler's second part; once, from CreateDialogs.
    void FinishCreation();
    bool CreationStopped = true;   // the creation handler ended at an error
    void FormResize();
    void FormActivate();
    void FormDeactivate();
    void ActivationChanged();
    void OpenDroppedFiles(const QStringList& files);
    // Before an action replaces the level or ends the program: with unsaved changes, asks
    // "Save changes to <level>?" (Save / Discard / Cancel). True when the action may go on:
    // nothing was unsaved, the user chose Discard, or Save saved the level.
    bool MaySaveOrDiscard();
    void CreateComponents();
    void CreateMenus();
    void CreateViewMenu(QMenu* before);
    void CreateSidePanel();
    QAction* AddMenuItem(QMenu* menu, const QString& name, const QString& caption,
                         const QKeySequence& shortcut, void (TMainWindow::*handler)());
    // Wires the two property windows to the window (map redraws, side lists).
    void LinkPropertyDialogs();
    std::vector<QAction*> MenuItems;   // every item of the main menu
    bool ResizeDetached = false;
    bool Exiting = false;
    QString LevelName;   // the name SetTitle shows
    bool FirstMapPaintSeen = false;

    // ---- Keys and the wheel (main.cpp, main_keys.cpp)
    bool FilterKeyEvent(QWidget* target, QKeyEvent* e);
    bool FieldTakesKey(QWidget* target, const QKeyEvent& e) const;
    bool IsMenuShortcut(const QKeyEvent* e) const;
    // `key` is the key as the key table means it (see main_keys.h). Returns true when the key
    // was used; a used key does not reach the focused control.
    bool FormKeyDown(int& key, Qt::KeyboardModifiers modifiers);
    // Tab: switches between the Tiles and the Objects page and never moves the focus.
    bool CMDialogKey(int key);
    // Checks or unchecks a mode radio button or "All layers mode" as a click would: the mode
    // change runs when the state changes.
    void SetModeButton(QAbstractButton* button, bool checked);
    // The key press that the key handler has seen: a key that it did not use travels on to the
    // parents of the focused control, and must not be handled again there.
    const QEvent* KeySeen = nullptr;
    int WheelRemainder = 0;

    // ---- The map canvas (main_input.cpp)
    TMapCursor Cursor() const;
    bool MapCanvasPress(Qt::MouseButton button, const TShiftState& s, int tx, int ty);
    void PaintStroke(Qt::MouseButton button, const TShiftState& s, QPoint from);
    bool IsCellInView(int column, int row) const;
    TShiftState CanvasShiftState(const QMouseEvent* e);
    // Mouse buttons whose press the map canvas (or the block cursor over it) received and whose
    // release it has not seen: a move reports only these as held, so a press that ended in
    // another window (a dialog closed by a double click) never paints on the map.
    Qt::MouseButtons CanvasButtons;
    // The level cell under the mouse at its last event on the map, not clamped: a stroke goes on
    // from there.
    QPoint MouseCell;
    bool MouseCellValid = false;

    // ---- View (main_view.cpp)
    // Shows MiniMapBitmap with the frame of the view: all of it, or only the minimap pixels in
    // `changed` (and the frame).
    void PresentMiniMap();
    void PresentMiniMap(const QRect& changed);
    void DrawCursorOverlay();
    void MapScrollChange();
    QScrollBar* WheelTarget(QPoint globalPos) const;
    bool FormMouseWheelUp(QPoint globalPos);
    bool FormMouseWheelDown(QPoint globalPos);
    void MiniMapMouseDown(int x, int y);
    void MiniMapMouseMove(Qt::MouseButtons buttons, int x, int y);
    void ResetRendererState();
    void MapCanvasPainted();
    void SetCanvasSize(int width, int height);
    QRect MiniMapFrameShown;   // the frame drawn on the minimap's picture

    // ---- Brush (main_brush.cpp)
    void LoadBrush();
    void FitBlockCursor();
    // Moves the block preview by whole cells (the keypad), keeping it where the view shows it.
    void MoveBlockCursor(int dx, int dy);
    void BlockImageMouseDown(int x, int y);
    void btnSavePresetClick();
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
    void UndoStepsChanged() override;

    // ---- TPageHost (main_pages.cpp)
    bool& PageUpdating() override { return Updating; }
    void PageRedrawMap() override;
    void PageUpdateCursorOverlay() override;
    void PageCenterViewOn(int column, int row) override;
    void PageRefreshSideLists() override;
    void PageShowEntry(TPage page, int index) override;

    // ---- TPresetHost (main_brush.cpp)
    void PresetChosen(int kind, int number) override;
    void PresetWindowKey(int key, Qt::KeyboardModifiers modifiers) override;
    void PresetGuard(const std::function<void()>& action) override { Guard(action); }
};
