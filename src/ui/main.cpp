// The main window: creation, lifecycle, help, and the filter that sees every key first.
#include "main.h"
#include "game_hint.h"
#include "block_preset_dialog.h"
#include "level_props_dialog.h"
#include "set_dialog.h"
#include "map_hint.h"
#include "page_objects.h"
#include "page_other.h"
#include "page_parts.h"
#include "tile_props_dialog.h"
#include "_errors.h"
#include "help_texts.h"
#include "key_filter.h"
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QMenuBar>
#include <QPaintEvent>
#include <QMimeData>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QWindow>
#include <QWheelEvent>
#include <algorithm>
#include <exception>

using namespace MainTexts;

namespace {
// Hints show after 500 ms and hide after 10 s.
class THintStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay) return 500;
        if (hint == QStyle::SH_ToolTip_FallAsleepDelay) return 10000;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

TMainWindow::TMainWindow(TEngine& engine, TPrompts& prompts, const QString& editorFolder,
                         QWidget* parent, TDialogs dialogs)
    : QMainWindow(parent),
      Engine(engine),
      Renderer(engine.Renderer),
      Map(engine.Map),
      Tileset(engine.Tileset),
      Settings(engine.Settings),
      Archive(engine.Archive),
      ObjectInfo(engine.ObjectInfo),
      Prompts(prompts),
      EditorFolder(editorFolder.endsWith('/') ? editorFolder : editorFolder + '/') {
    setObjectName("MainWindow");
    setWindowTitle(Caption);
    // The designed bounds; the creation handler moves the window to top 60 before the
    // settings are read.
    setMinimumSize(528, 544);
    setGeometry(190, 111, 950, 650);
    // The hint delays (step 3 of FormCreate) come with the application's style, which is set
    // before any control exists, so that none is styled twice.
    if (!dynamic_cast<THintStyle*>(qApp->style()))
        qApp->setStyle(new THintStyle(QStyleFactory::create("Fusion")));
    CreateComponents();

    Tileset.SetListener(this);
    Map.SetViewListener(this);
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { ActivationChanged(); });

    // The creation handler: its steps up to the window's bounds now, the rest (the game's data)
    // with the dialogs, so that the editor's window can be shown in between.
    Guard([&] {
        FormCreateWindow();
        CreationStopped = false;
    });
    if (dialogs == TDialogs::WithWindow) {
        CreateDialogs();
        RemoveOldTestCopies();
        return;
    }
    // The pages but Tiles and the dialogs, and the removal of old test copies, once the first
    // frame is painted and the events waiting then are handled.
    PagesAfterPaint = true;
    ClientArea->OnPainted = [this] {
        if (DialogsMade) return;
        DialogsMade = true;
        QTimer::singleShot(0, this, [this] {
            Guard([this] { CreateDialogs(); });
            Guard([this] { RemoveOldTestCopies(); });
        });
    };
}

void TMainWindow::FinishCreation() {
    if (CreationFinished) return;
    CreationFinished = true;
    if (PagesAfterPaint)
        AddPagePlaceholders();
    else
        CreateOtherPages();
    if (!CreationStopped) {
        CreationStopped = true;
        Guard([&] {
            FormCreateData();
            CreationStopped = false;
        });
    }
    if (CreationStopped) {
        // The creation handler stopped at an error: give the parts it did not reach an empty
        // start so that the window works with what could be loaded.
        if (Renderer.SaveBitmap.isNull()) Renderer.Initialize();
        if (Tileset.TileSheet.isNull()) Tileset.Initialize();
        if (OtherPagesMade() && !Page<TOtherPage>().ItemButtons[0]) Page<TOtherPage>().CreateItemButtons();
    }
}

// Each dialog starts showing what the window shows now: the level lists, the preset list of the
// brush, the level's properties and caption, the level's tiles; and where the settings put it.
void TMainWindow::CreateDialogs() {
    FinishCreation();
    CreateOtherPages();
    auto place = [&](int dialog) {
        if (const std::optional<int> left = PendingDialogPosition[size_t(2 * dialog)]) SetDialogLeft(dialog, *left);
        if (const std::optional<int> top = PendingDialogPosition[size_t(2 * dialog + 1)]) SetDialogTop(dialog, *top);
    };
    if (!SetDialog) {
        SetDialog = new TSetDialog(this);
        place(sdSet);
        if (Archive.Exists) Guard([&] { SetDialog->FillLists(Archive); });
    }
    if (!BlockPresetDialog) {
        BlockPresetDialog = new TBlockPresetDialog(*this, this, Settings, Tileset, Prompts);
        place(sdBlockPreset);
        BlockPresetDialog->ShowPresetList(Tiles().PresetKind, 0);
    }
    if (!LevelPropertiesDialog) {
        LevelPropertiesDialog = new TLevelPropertiesDialog(Map, this);
        place(sdLevelProperties);
        SetTitle(LevelName);
        RefreshLevelProperties();
    }
    if (!TilePropertiesDialog) {
        TilePropertiesDialog = new TTilePropertiesDialog(Tileset, Archive, this);
        if (Map.Loaded) TilePropertiesDialog->LoadFromLevel(Map);
        LinkPropertyDialogs();
    }
}

TMainWindow::~TMainWindow() {
    setAcceptDrops(false);
    qApp->removeEventFilter(this);
    Tileset.SetListener(nullptr);
    Map.SetViewListener(nullptr);
}

void TMainWindow::FormCreateWindow() {
    Settings.EditorFolder = EditorFolder;
    // Step 3, the hint delays: set with the style in the constructor.
    setAcceptDrops(true);
    BlockClipboardFormat = "QuorbelEditorBlock";
    move(x(), 60);
    Settings.Load(this);
    ShowLevelCheckSetting();
}

void TMainWindow::FormCreateData() {
    Archive.Load();
    Renderer.Initialize();
    Tileset.Initialize();
    ObjectInfo.Load();
    BehaviorsLoaded = true;
    ShowBehaviors();
    // The item buttons of the Other page; button 0 is down.
    if (OtherPagesMade()) Page<TOtherPage>().CreateItemButtons();
    switch (Settings.TestMapDifficulty) {
    case 0: Easy1->setChecked(true); break;
    case 1: Moderate1->setChecked(true); break;
    case 2: Hard1->setChecked(true); break;
    default: break;
    }
    Minimapshowstiles1->setChecked(Settings.MiniMapShowsTiles);
    View().SetMiniMapKind(Settings.MiniMapShowsTiles ? TMiniMapKind::Tiles : TMiniMapKind::TileClasses);
    View().SetViewScale(TViewGeometry::Nearest(Settings.ViewScale));
    ShowComfortSettings();
    ShowGameHint();
}

void TMainWindow::FinishStartUp(const QStringList& arguments) {
    Guard([&] { Settings.LoadDialogPositions(this); });
    if (SetDialog) Guard([&] { SetDialog->FillLists(Archive); });
    if (!arguments.isEmpty()) Guard([&] { ImportLevelFile(arguments.first()); });
}

void TMainWindow::ReportError(const QString& text) {
    Prompts.MessageBox(ApplicationTitle, text, TPromptIcon::Error, TPromptButtons::Ok);
}

void TMainWindow::Guard(const std::function<void()>& action) {
    try {
        action();
    } catch (const EEditorError& e) {
        ReportError(e.Message);
    } catch (const std::exception& e) {
        ReportError(QString::fromLocal8Bit(e.what()));
    }
}

void TMainWindow::CreateComponents() {
    CreateMenus();
    AddComfortItems();
    AddGameFolderItems();
    AddTestRunItems();
    ArrangeMenus();

    ClientArea = new TClientArea(this);
    ClientArea->setObjectName("ClientArea");
    setCentralWidget(ClientArea);

    // The side panel first, so that the map view's minimap has its place.
    EditorMenu = new QFrame(ClientArea);
    EditorMenu->setObjectName("EditorMenu");
    EditorMenu->setGeometry(0, 0, 280, 400);
    MapView = std::make_unique<TMapView>(Engine, *this, ClientArea, EditorMenu);
    EditorMenu->raise();
    CreateSidePanel();

    StatusBar = new TStatusBar(ClientArea);
    const int widths[TStatusBar::PanelCount] = {80, 80, 70, 64, 180, 250, 100, 0};
    for (int i = 0; i < TStatusBar::PanelCount; ++i) StatusBar->SetPanelWidth(i, widths[i]);
    StatusBar->SetText(2, TilesetNamePanel);
    StatusBar->SetText(4, NoMapLoaded);
    StatusBar->SetText(7, VersionLabel);
    new TMapHint(ClientArea, View().MapCanvas, Map);

    ClientArea->OnResize = [this] { Guard([this] { FormResize(); }); };
}

void TMainWindow::CreateSidePanel() {
    struct TButtonDef {
        QToolButton** Button;
        const char* Name;
        int Left;
        const char* Caption;
        const char* Hint;
        bool Down;
    };
    const TButtonDef defs[] = {
        {&sbBackgroundLayer, "sbBackgroundLayer", 8, "Bgnd", "Background layer", true},
        {&sbForegroundLayer, "sbForegroundLayer", 46, "Fgnd", "Foreground layer", true},
        {&sbTransparentDraw, "sbTransparentDraw", 84, "Tran", "Draw foreground tiles transparently", true},
        {&sbShowObjects, "sbShowObjects", 122, "Obj", "Show objects", true},
        {&sbShowMarkers, "sbShowMarkers", 160, "Mark", "Show markers", true},
        {&sbMarkTiles, "sbMarkTiles", 198, "Tiles", "Mark tiles", false},
        {&sbShowGrid, "sbShowGrid", 236, "Grid", "Show grid", false},
    };
    for (const TButtonDef& d : defs) {
        auto* b = new QToolButton(EditorMenu);
        b->setObjectName(d.Name);
        b->setText(d.Caption);
        b->setToolTip(d.Hint);
        b->setToolTipDuration(10000);
        b->setCheckable(true);
        b->setChecked(d.Down);
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(d.Left, 152, 38, 22);
        connect(b, &QToolButton::clicked, this, [this] { Guard([this] { RenderSettingChange(); }); });
        *d.Button = b;
    }

    EditorPages = new QTabWidget(EditorMenu);
    EditorPages->setObjectName("EditorPages");
    EditorPages->setGeometry(2, 184, 276, 400 - 184);
    EditorPages->setUsesScrollButtons(false);
    EditorPages->setDocumentMode(false);
    // Six tabs side by side in the panel's width. (Style sheets go on the widgets they style: one
    // on a container would restyle every control put into it, at a cost at start-up.)
    EditorPages->tabBar()->setStyleSheet("QTabBar::tab { padding: 3px 5px; }");
    CreatePages();
    connect(EditorPages, &QTabWidget::currentChanged, this,
            [this] { Guard([this] { EditorPagesChange(); }); });
    for (QToolButton* b : EditorMenu->findChildren<QToolButton*>()) PageParts::StyleToolButton(b);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void TMainWindow::FormResize() {
    if (ResizeDetached) return;
    View().UpdateViewLayout();
    const int cw = ClientWidth();
    const int ch = ClientHeight();
    const int statusHeight = 19;
    StatusBar->setGeometry(0, ch - statusHeight, cw, statusHeight);
    EditorMenu->setGeometry(cw - EditorMenu->width(), 0, EditorMenu->width(), ch - statusHeight);
    EditorPages->setGeometry(EditorPages->x(), 184, EditorPages->width(), EditorMenu->height() - 184);
    StatusBar->SetPanelWidth(4, cw - 720);
    if (Map.Loaded) {
        View().PresentMiniMap();
        View().RedrawMap();
    }
}

void TMainWindow::FormActivate() {
    Undo1->setShortcut(QKeySequence("Ctrl+Z"));
    Redo1->setShortcut(QKeySequence("Ctrl+Y"));
    Copy1->setShortcut(QKeySequence("Ctrl+C"));
    Paste1->setShortcut(QKeySequence("Ctrl+V"));
}

void TMainWindow::FormDeactivate() {
    for (QAction* item : {Undo1, Redo1, Copy1, Paste1}) item->setShortcut(QKeySequence());
}

void TMainWindow::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange) ActivationChanged();
    QMainWindow::changeEvent(e);
}

void TMainWindow::ActivationChanged() {
    // Qt keeps a window's shortcuts working while one of its tool windows is active; the editor
    // takes them away whenever another window is the active one.
    if (QApplication::activeWindow() == this)
        FormActivate();
    else
        FormDeactivate();
}

void TMainWindow::closeEvent(QCloseEvent* e) {
    if (Exiting) {
        e->accept();
        return;
    }
    if (Map.Modified()) {
        // The question about the unsaved changes answers the quit question as well.
        if (!MaySaveOrDiscard()) {
            e->ignore();
            return;
        }
    } else if (Map.Loaded && Settings.AlwaysAskOnQuit) {
        if (Prompts.MessageBox(ApplicationTitle, QuitQuestion,
                               TPromptIcon::Question, TPromptButtons::YesNo) != TPromptAnswer::Yes) {
            e->ignore();
            return;
        }
    }
    // A settings file that cannot be written is reported, and the editor still closes: it holds
    // only preferences. Presets that cannot be written keep the editor open, so that they are
    // not lost (Exit leaves without them).
    Guard([this] { SaveSettings(); });
    bool presetsSaved = false;
    Guard([&] {
        Tileset.SavePresets();
        presetsSaved = true;
    });
    if (!presetsSaved) {
        e->ignore();
        return;
    }
    ResizeDetached = true;
    e->accept();
}

void TMainWindow::Exit1Click() {
    // Ends the program at once, writing neither settings nor presets; only unsaved changes of the
    // level are asked about.
    if (!MaySaveOrDiscard()) return;
    ResizeDetached = true;
    Exiting = true;
    close();
    // Ends the message loop (closing the other windows without asking); with no loop running
    // (the tests) nothing more happens.
    QCoreApplication::quit();
}

void TMainWindow::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls()) {
        for (const QUrl& url : e->mimeData()->urls()) {
            if (url.isLocalFile()) {
                e->acceptProposedAction();
                return;
            }
        }
    }
}

void TMainWindow::dropEvent(QDropEvent* e) {
    QStringList files;
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    e->acceptProposedAction();
    OpenDroppedFiles(files);
}

void TMainWindow::OpenDroppedFiles(const QStringList& files) {
    // Only the first dropped file is opened.
    if (files.isEmpty()) return;
    Guard([&] { ImportLevelFile(files.first()); });
}

// The window sees every key before its focused control: menu shortcuts first, then Tab, then the
// key handler. Returns true when the key is used up.
bool TMainWindow::FilterKeyEvent(QWidget* target, QKeyEvent* e) {
    // An open menu has the keyboard: the arrows it hands on to the menu bar move between the
    // menus, they do not scroll the map.
    if (QApplication::activePopupWidget()) return false;
    QWidget* window = target->window();
    if (e->type() == QEvent::ShortcutOverride) {
        KeySeen = nullptr;
        if (window == BlockPresetDialog) {
            // The preset window has no shortcuts: its keys are its own, even those of the main
            // window's menu.
            e->accept();
            return true;
        }
        // A control that would keep a key for itself (Ctrl+Z in a spin edit) does not get it
        // before the menu.
        return window == this && IsMenuShortcut(MenuItems, *e);
    }
    if (window != this || e == KeySeen) return false;
    KeySeen = e;
    if (GameHint && GameHint->TakeKey(target, *e)) return true;
    if (FieldTakesKey(target, *e)) {
        View().SetKeys(e->modifiers());
        return false;
    }
    int key = PhysicalKey(*e);
    // F10 opens the menu bar (its first menu), as on other desktop programs; the arrows then
    // move through the menus.
    if (key == Qt::Key_F10 && !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        if (QAction* first = menuBar()->actions().value(0)) menuBar()->setActiveAction(first);
        return true;
    }
    bool used = false;
    Guard([&] {
        used = key == Qt::Key_Tab    ? CMDialogKey(key)
               : key == Qt::Key_Menu ? TestRunMenuKey()
                                     : FormKeyDown(key, e->modifiers());
    });
    return used;
}

bool TMainWindow::eventFilter(QObject* watched, QEvent* e) {
    if ((e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) && watched->isWidgetType())
        if (FilterKeyEvent(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(e))) return true;
    // The wheel over the map's region of the window is the map view's.
    if (e->type() == QEvent::Wheel && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this)
        return View().MapWheel(static_cast<QWheelEvent*>(e));
    return QMainWindow::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------------------------
// Help

void TMainWindow::KeyShortcuts1Click() {
    Prompts.MessageBox(KeyShortcutsTitle, KeyHelpText(), TPromptIcon::Information, TPromptButtons::Ok);
}

void TMainWindow::Mouseactions1Click() {
    Prompts.MessageBox(MouseActionsTitle, MouseHelpText(), TPromptIcon::Information, TPromptButtons::Ok);
}

void TMainWindow::About1Click() {
    Prompts.MessageBox(ApplicationTitle, AboutText(Archive.VersionName), TPromptIcon::None,
                       TPromptButtons::Ok);
}

// ---------------------------------------------------------------------------------------------
// TSettingsWindows

QRect TMainWindow::MainWindowBounds() const { return QRect(pos(), size()); }
void TMainWindow::SetMainWindowLeft(int v) { move(v, y()); }
void TMainWindow::SetMainWindowTop(int v) { move(x(), v); }
void TMainWindow::SetMainWindowWidth(int v) { resize(v, height()); }
void TMainWindow::SetMainWindowHeight(int v) { resize(width(), v); }
bool TMainWindow::AllLayersChecked() const { return Tiles().cbAllLayers->isChecked(); }
void TMainWindow::SetAllLayersChecked(bool v) { Tiles().cbAllLayers->setChecked(v); }
bool TMainWindow::UsePredefinedTilesChecked() const { return Usepredefinedtiles1->isChecked(); }
void TMainWindow::SetUsePredefinedTilesChecked(bool v) { Usepredefinedtiles1->setChecked(v); }

namespace {
QWidget* DialogOf(const TMainWindow& w, int dialog) {
    switch (dialog) {
    case sdBlockPreset: return static_cast<QWidget*>(w.BlockPresetDialog);
    case sdSet: return static_cast<QWidget*>(w.SetDialog);
    case sdLevelProperties: return static_cast<QWidget*>(w.LevelPropertiesDialog);
    default: return nullptr;
    }
}
}  // namespace

QPoint TMainWindow::DialogPosition(int dialog) const {
    const QWidget* d = DialogOf(*this, dialog);
    return d ? d->pos() : QPoint();
}

// A dialog not made yet takes its place when it is made.
void TMainWindow::SetDialogLeft(int dialog, int v) {
    if (QWidget* d = DialogOf(*this, dialog))
        d->move(v, d->y());
    else if (dialog >= 0 && 2 * dialog < int(PendingDialogPosition.size()))
        PendingDialogPosition[size_t(2 * dialog)] = v;
}

void TMainWindow::SetDialogTop(int dialog, int v) {
    if (QWidget* d = DialogOf(*this, dialog))
        d->move(d->x(), v);
    else if (dialog >= 0 && 2 * dialog + 1 < int(PendingDialogPosition.size()))
        PendingDialogPosition[size_t(2 * dialog + 1)] = v;
}

void TMainWindow::SaveSettings() {
    CreateDialogs();
    Settings.Save(this);
}

// ---------------------------------------------------------------------------------------------
// TTilesetListener and TMapViewListener

void TMainWindow::SetTilesetStatus(const QString& text) { StatusBar->SetText(2, text); }

void TMainWindow::AfterTilesetChange() {
    if (OtherPagesMade()) Page<TOtherPage>().DrawItemButtonGlyphs();
    Tiles().PatternPresetIndex = 0;
    Tiles().BlockPresetIndex = 0;
    RefreshLevelProperties();
    // The tile properties window shows the new tiles.
    if (TilePropertiesDialog) TilePropertiesDialog->DrawTileSheet();
    Tiles().BrushChanged();
    RefreshLevelCheck(true);   // the tile count the check knows
}

bool TMainWindow::MaySaveOrDiscard() {
    if (!Map.Modified()) return true;
    const QString name = LevelName.isEmpty() ? QString(Untitled) : LevelName;
    switch (Prompts.MessageBox(ApplicationTitle, SaveChangesQuestion(name), TPromptIcon::Question,
                               TPromptButtons::SaveDiscardCancel)) {
    case TPromptAnswer::Save:
        // "Save map"; a save that fails (reported here), is refused or is cancelled leaves the
        // changes unsaved, and the action that asked does not go on.
        Guard([this] { Savemap1Click(); });
        return !Map.Modified();
    case TPromptAnswer::Discard:
        return true;
    default:
        return false;
    }
}

void TMainWindow::SetModified(bool modified) { setWindowModified(modified); }

void TMainWindow::SetUndoEnabled(bool enabled) { Undo1->setEnabled(enabled); }
void TMainWindow::SetRedoEnabled(bool enabled) { Redo1->setEnabled(enabled); }

void TMainWindow::ShowStats(const QString& panel5, const QString& panel6) {
    StatusBar->SetText(5, panel5);
    StatusBar->SetText(6, panel6);
    RefreshLevelCheck();
}
