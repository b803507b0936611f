#pragma once
// The editor's main window: the map view with its scroll bars, the side panel with the minimap,
// the render-setting buttons and the six editing pages, the status bar and the menus.
// One class, split over main*.cpp by concern:
//   main.cpp        creation, lifecycle, menus, help
//   main_view.cpp   layout, scrolling, minimap, cursor overlay, status bar
//   main_input.cpp  mode predicates and the map canvas's mouse handling
//   main_keys.cpp   the keyboard: the window's key handler and the dialog keys
//   main_brush.cpp  brush picture, block cursor, patterns, blocks, presets and the clipboard
//   main_files.cpp  file commands, tileset menu, map image, map size and shift, test launch
//   main_pages.cpp  the six pages of EditorPages and their refresh; each page but Tiles is a
//                   class of its own (page_*.cpp) that the window's names point into
#include "_engine.h"
#include "_prompts.h"
#include "main_texts.h"
#include "page_host.h"
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QStaticText>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <random>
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
class TBlockPresetDialog;
class TDoorsPage;
class TLevelPropertiesDialog;
class TLocksPage;
class TObjectsPage;
class TOtherPage;
class TSetDialog;
class TSwitchesPage;
class TTilePropertiesDialog;
class TTransBlockPanel;

// An image component: shows its Picture 1:1 from the top-left corner and hands its mouse events
// to the window.
class TImageWidget : public QWidget {
    Q_OBJECT
public:
    explicit TImageWidget(QWidget* parent = nullptr);
    QImage Picture;
    std::function<void(QMouseEvent*)> OnMouseDown;
    std::function<void(QMouseEvent*)> OnMouseMove;
    std::function<void(QMouseEvent*)> OnMouseUp;
    std::function<void(QMouseEvent*)> OnDblClick;
    std::function<void()> OnMouseLeave;
    std::function<void()> OnPainted;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
};

// The status bar: panels of fixed widths side by side, the last one taking the rest.
class TStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);
    static constexpr int PanelCount = 8;
    QString Text(int panel) const { return Texts[panel]; }
    void SetText(int panel, const QString& text);
    int PanelWidth(int panel) const { return Widths[panel]; }
    QRect PanelRect(int panel) const;
    void SetPanelWidth(int panel, int width);
    // The face a panel's text is drawn in: the bar's own, or a smaller one for a text that would
    // not fit its panel otherwise.
    QFont PanelFont(int panel) const;
    // The face that panel `panel`'s text is drawn in, and in `shown` the text as it fits.
    QFont FitPanelText(int panel, QString& shown) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    struct TPanelText {
        QString Source;
        int Width = -1;
        QFont Font;
        QStaticText Text;
    };
    std::array<QString, PanelCount> Texts;
    std::array<int, PanelCount> Widths{};
    std::array<TPanelText, PanelCount> Shown;
};

// The area below the menu bar, status bar included: every geometry formula uses its size.
class TClientArea : public QWidget {
    Q_OBJECT
public:
    explicit TClientArea(QWidget* parent = nullptr) : QWidget(parent) {}
    std::function<void()> OnResize;

protected:
    void resizeEvent(QResizeEvent* e) override;
};

enum TEditorMode {
    TileMode = 0,
    PatternMode = 1,
    BlockMode = 2,
    DragPaint = 3,
    AreaSelect = 4,
    RightDragScroll = 5,
    PixelPlace = 6,
    TileMarker = 7,
    TilesPage = 8,
    ObjectsPage = 9,
    DoorsPage = 10,
    SwitchesPage = 11,
    LocksPage = 12,
    OtherPage = 13,
};

// Modifier keys and held mouse buttons of the latest mouse or key event.
struct TShiftState {
    Qt::KeyboardModifiers Keys;
    Qt::MouseButtons Buttons;
    bool Double = false;
    bool Shift() const { return Keys & Qt::ShiftModifier; }
    bool Ctrl() const { return Keys & Qt::ControlModifier; }
    bool Alt() const { return Keys & Qt::AltModifier; }
    bool Left() const { return Buttons & Qt::LeftButton; }
    bool Right() const { return Buttons & Qt::RightButton; }
    bool Middle() const { return Buttons & Qt::MiddleButton; }
};

class TMainWindow : public QMainWindow,
                    public TSettingsWindows,
                    public TTilesetListener,
                    public TMapViewListener,
                    public TPageHost {
    Q_OBJECT
public:
    // When the dialogs are made: with the window, or by CreateDialogs once the window is shown
    // (the editor's start-up: the window appears without waiting for them).
    enum class TDialogs { WithWindow, AfterShow };
    // Runs the creation handler (loads settings, archive, tileset and catalogue) and creates the
    // dialogs. An error of the creation handler is shown and ends the handler at that step.
    TMainWindow(TEngine& engine, TPrompts& prompts, const QString& editorFolder,
                QWidget* parent = nullptr, TDialogs dialogs = TDialogs::WithWindow);
    // The set, preset and property dialogs, in their order; nothing when they exist already.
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

    // ---- Editing state
    // Outside every level until the mouse is first over the map.
    uint16_t CursorX = MaxMapWidth;
    uint16_t CursorY = MaxMapHeight;
    uint16_t CursorPixelX = 0;
    uint16_t CursorPixelY = 0;
    bool PressHandled = false;
    Qt::MouseButton PressButton = Qt::NoButton;
    TShiftState LastShift;
    int32_t PresetKind = 0;
    uint16_t SelectedTile = 0;
    int32_t PredefinedTileIndex = 0;
    int32_t PatternPresetIndex = 0;
    int32_t BlockPresetIndex = 0;
    std::unique_ptr<TMapBlock> CurrentBlock;
    TPattern StoredPattern = {};
    std::unique_ptr<TMapBlock> StoredBlock;
    int32_t ItemKind = 0;
    QToolButton* PressedItemButton = nullptr;
    bool Updating = false;
    bool Selecting = false;
    uint16_t SelStartX = 0;
    uint16_t SelStartY = 0;
    uint16_t SelEndX = 0;
    uint16_t SelEndY = 0;
    // The level cell under the mouse at its last event on the map, not clamped: a stroke goes on
    // from there.
    QPoint MouseCell;
    bool MouseCellValid = false;
    QString BlockClipboardFormat;
    std::mt19937 Random;

    // ---- Components
    TClientArea* ClientArea = nullptr;
    TImageWidget* MapCanvas = nullptr;
    TImageWidget* CursorImage = nullptr;
    QScrollBar* MapScrollH = nullptr;
    QScrollBar* MapScrollV = nullptr;
    QFrame* EditorMenu = nullptr;
    QFrame* MiniMapFrame = nullptr;
    TImageWidget* MiniMap = nullptr;
    QToolButton* sbBackgroundLayer = nullptr;
    QToolButton* sbForegroundLayer = nullptr;
    QToolButton* sbTransparentDraw = nullptr;
    QToolButton* sbShowObjects = nullptr;
    QToolButton* sbShowMarkers = nullptr;
    QToolButton* sbMarkTiles = nullptr;
    QToolButton* sbShowGrid = nullptr;
    QTabWidget* EditorPages = nullptr;
    QWidget* PageTiles = nullptr;
    QWidget* PageObjects = nullptr;
    QWidget* PageDoors = nullptr;
    QWidget* PageSwitches = nullptr;
    QWidget* PageLocks = nullptr;
    QWidget* PageOther = nullptr;
    // The same pages as the classes that build and own their controls and handlers.
    TObjectsPage* PgObjects = nullptr;
    TDoorsPage* PgDoors = nullptr;
    TSwitchesPage* PgSwitches = nullptr;
    TLocksPage* PgLocks = nullptr;
    TOtherPage* PgOther = nullptr;
    // The transformation block panel pnTansblock (moves between the Switches and the Locks page).
    TTransBlockPanel* pnTansblock = nullptr;
    TStatusBar* StatusBar = nullptr;

    // Tiles page
    QFrame* BlockImageFrame = nullptr;
    TImageWidget* BlockImage = nullptr;
    QRadioButton* rbTileMode = nullptr;
    QRadioButton* rbPatternMode = nullptr;
    QRadioButton* rbBlockMode = nullptr;
    QCheckBox* cbAllLayers = nullptr;
    QLabel* lbBrushWidth = nullptr;
    QLabel* lbBrushHeight = nullptr;
    QSlider* tbBrushWidth = nullptr;
    QSlider* tbBrushHeight = nullptr;
    QLabel* lbBrushWidthVal = nullptr;
    QLabel* lbBrushHeightVal = nullptr;
    QPushButton* btnSavePreset = nullptr;
    std::array<QToolButton*, 5> ItemButtons{};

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
    QAction* LaunchGame1 = nullptr;
    QAction* Easy1 = nullptr;
    QAction* Moderate1 = nullptr;
    QAction* Hard1 = nullptr;
    QActionGroup* DifficultyGroup = nullptr;
    QAction* KeyShortcuts1 = nullptr;
    QAction* Mouseactions1 = nullptr;
    QAction* About1 = nullptr;

    // Called once after the map canvas first painted a loaded level (start-up timing).
    std::function<void()> OnFirstMapPaint;

    // ---- Lifecycle (main.cpp)
    void FormCreate();
    void FormResize();
    void FormActivate();
    void FormDeactivate();
    void ActivationChanged();
    void Exit1Click();
    void KeyShortcuts1Click();
    void Mouseactions1Click();
    void About1Click();
    void OpenDroppedFiles(const QStringList& files);
    // Before an action replaces the level or ends the program: with unsaved changes, asks
    // "Save changes to <level>?" (Save / Discard / Cancel). True when the action may go on:
    // nothing was unsaved, the user chose Discard, or Save saved the level.
    bool MaySaveOrDiscard();

    // ---- View (main_view.cpp)
    int ClientWidth() const;
    int ClientHeight() const;
    void UpdateViewLayout();
    void RedrawMap();
    void RedrawMiniMap();
    // Shows MiniMapBitmap with the frame of the view: all of it, or only the minimap pixels in
    // `changed` (and the frame).
    void PresentMiniMap();
    void PresentMiniMap(const QRect& changed);
    void UpdateCursorOverlay();
    void DrawCursorOverlay();
    bool IsMouseOverMap() const;
    void MapScrollChange();
    void RenderSettingChange();
    TRenderSettings CurrentRenderSettings() const;
    int SelectedDoor() const;
    QScrollBar* WheelTarget(QPoint globalPos) const;
    bool FormMouseWheelUp(QPoint globalPos);
    bool FormMouseWheelDown(QPoint globalPos);
    void MiniMapMouseDown(int x, int y);
    void MiniMapMouseMove(Qt::MouseButtons buttons, int x, int y);
    void ImageMouseLeave(QWidget* image);
    void CenterViewOn(int column, int row);

    // ---- Input (main_input.cpp)
    bool IsMode(TEditorMode mode) const;
    void MapCanvasMouseMove(const TShiftState& s, int x, int y);
    void MapCanvasMouseDown(Qt::MouseButton button, const TShiftState& s, int x, int y);
    void MapCanvasMouseUp(Qt::MouseButton button, const TShiftState& s);
    void MapCanvasDblClick();
    bool MapCanvasPress(Qt::MouseButton button, const TShiftState& s, int tx, int ty);
    void PaintStroke(Qt::MouseButton button, const TShiftState& s, QPoint from);
    bool IsCellInView(int column, int row) const;
    void MapCanvasMiddleDown(int tx, int ty);
    bool MapCanvasLeftDown(const TShiftState& s, int tx, int ty);
    bool MapCanvasRightDown(int tx, int ty);
    uint16_t RandomItemTile(int kind);
    // Makes page `page` of EditorPages the active one and runs EditorPagesChange once.
    void SetActivePage(int page);
    void sbObjectClick(int index);
    int32_t ObjectAtCursor() const;
    QRect PlacementPosition() const;   // level pixels; x and y wrap as unsigned 16-bit values

    // ---- Keyboard (main_keys.cpp)
    // `key` is the key as the key table means it (see main_keys.h). Returns true when the key
    // was used; a used key does not reach the focused control.
    bool FormKeyDown(int& key, Qt::KeyboardModifiers modifiers);
    // Tab: switches between the Tiles and the Objects page and never moves the focus.
    bool CMDialogKey(int key);
    // Checks or unchecks a mode radio button or "All layers mode" as a click would: the mode
    // change runs when the state changes.
    void SetModeButton(QAbstractButton* button, bool checked);
    void ShowPresetWindow();

    // ---- Brush (main_brush.cpp)
    void BrushChanged();
    void LoadBrush();
    void DrawBrushPreview();
    void DrawBlockCursor();
    void FitBlockCursor();
    // Moves the block preview by whole cells (the keypad), keeping it where the view shows it.
    void MoveBlockCursor(int dx, int dy);
    void BlockImageMouseDown(int x, int y);
    void btnSavePresetClick();
    void Copy1Click();
    void Paste1Click();

    // ---- Pages (main_pages.cpp)
    void EditorPagesChange();
    void EditingModeChange();
    void tbBrushSizeChange();
    void RefreshSideLists();
    void RefreshLevelProperties();
    void DrawItemButtonGlyphs();
    // The type number of the entry chosen in cbxObjectType, -1 when none is chosen.
    int ChosenObjectType() const;
    QString ObjectEntryText(int slot, uint16_t type) const;
    void ShowObject(int slot);
    void ShowDoor(int door);
    void ShowSwitch(int index);
    void ShowLock(int index);
    void lstObjectListClick();
    void lstDoorListClick();
    void lstSwitchListClick();
    void lstLockListClick();
    void ShowTransBlock(int index);
    // Wires the two property windows to the window (map redraws, side lists).
    void LinkPropertyDialogs();

    // ---- Files, tileset, map commands, test launch (main_files.cpp)
    void Newmap1Click();
    void Openmap1Click();
    void Reopenmap1Click();
    void Importmap1Click();
    void Savemap1Click();
    void Savemapas1Click();
    void Exportmap1Click();
    void Savemapimage1Click();
    void OpenLevel(int level);
    void SaveLevel(int level);
    // The archive is read again (release, configuration, entry table; the level lists follow)
    // when another program changed it since it was read.
    void RereadArchiveIfChanged();
    void RereadArchive();
    void ImportLevelFile(const QString& fileName);
    void ExportLevelFile(const QString& fileName);
    void SetTitle(const QString& name);
    void LevelRefresh();
    bool CheckLevel();
    void Undo1Click();
    void Redo1Click();
    void Setmapsize1Click();
    void Shiftmap1Click();
    void ResizeLevel(int width, int height);
    void ShiftLevel(int direction, int count);
    void Levelproperties1Click();
    void Tileproperties1Click();
    void Selecttileset1Click();
    void Selectnext1Click();
    void Loadcustomimage1Click();
    void Usepredefinedtiles1Click();
    void TestMapDifficultyClick(QAction* item);
    void LaunchGame1Click();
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

    // ---- TPageHost (main_pages.cpp)
    bool& PageUpdating() override { return Updating; }
    void PageRedrawMap() override;
    void PageUpdateCursorOverlay() override;
    void PageCenterViewOn(int column, int row) override;
    void PageRefreshSideLists() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool FilterKeyEvent(QWidget* target, QKeyEvent* e);
    bool FieldTakesKey(QWidget* target, const QKeyEvent& e) const;
    bool IsMenuShortcut(const QKeyEvent* e) const;
    std::vector<QAction*> MenuItems;   // every item of the main menu
    TShiftState CanvasShiftState(const QMouseEvent* e);
    // Mouse buttons whose press the map canvas (or the block cursor over it) received and whose
    // release it has not seen: a move reports only these as held, so a press that ended in
    // another window (a dialog closed by a double click) never paints on the map.
    Qt::MouseButtons CanvasButtons;
    // The key press that the key handler has seen: a key that it did not use travels on to the
    // parents of the focused control, and must not be handled again there.
    const QEvent* KeySeen = nullptr;
    QRect MiniMapFrameShown;   // the frame drawn on the minimap's picture
    bool ResizeDetached = false;
    bool Exiting = false;
    QString LevelName;   // the name SetTitle shows
    bool FirstMapPaintSeen = false;
    int WheelRemainder = 0;

    void CreateComponents();
    void CreateMenus();
    void CreateSidePanel();
    void CreatePages();
    void CreateTilesPage();
    void StyleToolButton(QToolButton* b);
    void CreateItemButtons();
    QAction* AddMenuItem(QMenu* menu, const QString& name, const QString& caption,
                         const QKeySequence& shortcut, void (TMainWindow::*handler)());
    void ResetRendererState();
    void MapCanvasPainted();
    void SetCanvasSize(int width, int height);
};
