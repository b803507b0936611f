#include "_settings.h"

#include "_ini.h"

#include <QStandardPaths>
#include <variant>

namespace {

const char* const Preferences = "Preferences";
const char* const Paths = "Paths";
const char* const Gui = "GUI";
const char* const Recent = "RecentMaps";
const char* const Folders = "Folders";

// Window bounds: a number outside what a screen coordinate can be counts as unreadable (the
// key's default), so that no later arithmetic on it can overflow.
constexpr int MaxCoordinate = 32767;

// The kinds of value a key holds. A field of TSettings carries its default; a window value's
// default is the value the window has when the key is read.
struct TFlag {
    bool TSettings::*Field;
    bool Default;
};
struct TNumber {
    int TSettings::*Field;
    int Default;
};
struct TText {
    QString TSettings::*Field;
    // From the settings read before the key (the executable's default follows the game folder).
    QString (*Default)(const TSettings&);
    // Puts a value read into its form in memory; none when the value is kept as read.
    void (*Settle)(TSettings&) = nullptr;
};
struct TWindowFlag {
    bool (*Get)(const TSettingsWindows&);
    void (*Set)(TSettingsWindows&, bool);
};
struct TWindowNumber {
    int (*Get)(const TSettingsWindows&);
    void (*Set)(TSettingsWindows&, int);
    int Min;   // positions may lie left of or above the screen; extents may not be negative
};
// A list kept as numbered keys (Key1, Key2, ...); empty values and those past Count are dropped.
struct TTextList {
    QStringList TSettings::*Field;
    int Count;
};
using TValue = std::variant<TFlag, TNumber, TText, TTextList, TWindowFlag, TWindowNumber>;

// When a key is read: with the preferences and paths, with the main window (both in Load, the
// window's keys only when PreserveGUISettings is set), or with the dialogs (LoadDialogPositions).
enum class TPhase { Settings, MainWindow, Dialogs };

struct TKey {
    const char* Section;
    const char* Key;
    TPhase Phase;
    TValue Value;
};

QString NoText(const TSettings&) { return QString(); }

// Every key of the file, in file order: Load and LoadDialogPositions read them in this order
// and Save writes them in this order.
const TKey Keys[] = {
    {Preferences, "PreserveGUISettings", TPhase::Settings, TFlag{&TSettings::PreserveGUISettings, true}},
    {Preferences, "HidePresetWindow", TPhase::Settings, TFlag{&TSettings::HidePresetWindow, true}},
    {Preferences, "CheckMapErrorsOnSave", TPhase::Settings, TFlag{&TSettings::CheckMapErrorsOnSave, true}},
    {Preferences, "CheckMapErrorsOnTest", TPhase::Settings, TFlag{&TSettings::CheckMapErrorsOnTest, true}},
    {Preferences, "AlwaysAskOnQuit", TPhase::Settings, TFlag{&TSettings::AlwaysAskOnQuit, true}},
    {Preferences, "DrawObjectBrush", TPhase::Settings, TFlag{&TSettings::DrawObjectBrush, true}},
    {Preferences, "DrawPaintBrush", TPhase::Settings, TFlag{&TSettings::DrawPaintBrush, true}},
    {Preferences, "TestMapDifficulty", TPhase::Settings, TNumber{&TSettings::TestMapDifficulty, 1}},
    {Preferences, "DosboxParameters", TPhase::Settings, TText{&TSettings::DosboxParameters, NoText}},
    {Preferences, "ViewScale", TPhase::Settings, TNumber{&TSettings::ViewScale, 200}},
    {Preferences, "MiniMapShowsTiles", TPhase::Settings, TFlag{&TSettings::MiniMapShowsTiles, false}},
    {Preferences, "UndoWholeStrokes", TPhase::Settings, TFlag{&TSettings::UndoWholeStrokes, false}},
    {Preferences, "ShowLevelCheck", TPhase::Settings, TFlag{&TSettings::ShowLevelCheck, false}},
    {Preferences, "UndoCoversItems", TPhase::Settings, TFlag{&TSettings::UndoCoversItems, false}},
    {Preferences, "PictureScale", TPhase::Settings, TNumber{&TSettings::PictureScale, 200}},

    {Paths, "GameFolder", TPhase::Settings,
     TText{&TSettings::GameFolder, [](const TSettings& s) { return s.EditorFolder; },
           [](TSettings& s) {
               // An empty value names no folder: the editor's own folder is the game folder then.
               if (s.GameFolder.isEmpty()) s.GameFolder = s.EditorFolder;
               if (!s.GameFolder.endsWith('/')) s.GameFolder += '/';
           }}},
    {Paths, "GameExecutable", TPhase::Settings,
     TText{&TSettings::GameExecutable,
           [](const TSettings& s) { return FindFileNoCase(s.GameFolder, QStringLiteral("QUORBEL.EXE")); }}},
    {Paths, "DosboxPath", TPhase::Settings,
     TText{&TSettings::DosboxPath, [](const TSettings& s) { return DefaultDosboxPath(s.EditorFolder); }}},
    {Recent, "Map", TPhase::Settings, TTextList{&TSettings::RecentMaps, TSettings::MaxRecentMaps}},
    {Folders, "Levels", TPhase::Settings, TText{&TSettings::LevelsFolder, NoText}},
    {Folders, "TiledMaps", TPhase::Settings, TText{&TSettings::TiledMapsFolder, NoText}},
    {Folders, "Pictures", TPhase::Settings, TText{&TSettings::PicturesFolder, NoText}},
    {Folders, "GameFolders", TPhase::Settings, TText{&TSettings::GameFoldersFolder, NoText}},

    // Each bound is applied right after it is read; the next key's default is then the window's
    // value as it stands.
    {Gui, "MainWindow.Left", TPhase::MainWindow,
     TWindowNumber{[](const TSettingsWindows& w) { return w.MainWindowBounds().left(); },
                   [](TSettingsWindows& w, int v) { w.SetMainWindowLeft(v); }, -MaxCoordinate - 1}},
    {Gui, "MainWindow.Top", TPhase::MainWindow,
     TWindowNumber{[](const TSettingsWindows& w) { return w.MainWindowBounds().top(); },
                   [](TSettingsWindows& w, int v) { w.SetMainWindowTop(v); }, -MaxCoordinate - 1}},
    {Gui, "MainWindow.Width", TPhase::MainWindow,
     TWindowNumber{[](const TSettingsWindows& w) { return w.MainWindowBounds().width(); },
                   [](TSettingsWindows& w, int v) { w.SetMainWindowWidth(v); }, 0}},
    {Gui, "MainWindow.Height", TPhase::MainWindow,
     TWindowNumber{[](const TSettingsWindows& w) { return w.MainWindowBounds().height(); },
                   [](TSettingsWindows& w, int v) { w.SetMainWindowHeight(v); }, 0}},
    {Gui, "MainWindow.cbAllLayers.Checked", TPhase::MainWindow,
     TWindowFlag{[](const TSettingsWindows& w) { return w.AllLayersChecked(); },
                 [](TSettingsWindows& w, bool v) { w.SetAllLayersChecked(v); }}},
    {Gui, "MainWindow.Usepredefinedtiles1.Checked", TPhase::MainWindow,
     TWindowFlag{[](const TSettingsWindows& w) { return w.UsePredefinedTilesChecked(); },
                 [](TSettingsWindows& w, bool v) { w.SetUsePredefinedTilesChecked(v); }}},

    {Gui, "BlockPresetDialog.Left", TPhase::Dialogs,
     TWindowNumber{[](const TSettingsWindows& w) { return w.DialogPosition(sdBlockPreset).x(); },
                   [](TSettingsWindows& w, int v) { w.SetDialogLeft(sdBlockPreset, v); }, -MaxCoordinate - 1}},
    {Gui, "BlockPresetDialog.Top", TPhase::Dialogs,
     TWindowNumber{[](const TSettingsWindows& w) { return w.DialogPosition(sdBlockPreset).y(); },
                   [](TSettingsWindows& w, int v) { w.SetDialogTop(sdBlockPreset, v); }, -MaxCoordinate - 1}},
    {Gui, "SetDialog.Left", TPhase::Dialogs,
     TWindowNumber{[](const TSettingsWindows& w) { return w.DialogPosition(sdSet).x(); },
                   [](TSettingsWindows& w, int v) { w.SetDialogLeft(sdSet, v); }, -MaxCoordinate - 1}},
    {Gui, "SetDialog.Top", TPhase::Dialogs,
     TWindowNumber{[](const TSettingsWindows& w) { return w.DialogPosition(sdSet).y(); },
                   [](TSettingsWindows& w, int v) { w.SetDialogTop(sdSet, v); }, -MaxCoordinate - 1}},
    {Gui, "LevelPropertiesDialog.Left", TPhase::Dialogs,
     TWindowNumber{[](const TSettingsWindows& w) { return w.DialogPosition(sdLevelProperties).x(); },
                   [](TSettingsWindows& w, int v) { w.SetDialogLeft(sdLevelProperties, v); }, -MaxCoordinate - 1}},
    {Gui, "LevelPropertiesDialog.Top", TPhase::Dialogs,
     TWindowNumber{[](const TSettingsWindows& w) { return w.DialogPosition(sdLevelProperties).y(); },
                   [](TSettingsWindows& w, int v) { w.SetDialogTop(sdLevelProperties, v); }, -MaxCoordinate - 1}},
};

template <class... T>
struct TOverloaded : T... {
    using T::operator()...;
};
// Spelled out for compilers without aggregate deduction (clang before 17).
template <class... T>
TOverloaded(T...) -> TOverloaded<T...>;

// Reads the keys of one phase into the settings and the windows (none: their keys are skipped).
void ReadKeys(const TIniFile& ini, TPhase phase, TSettings& s, TSettingsWindows* windows) {
    for (const TKey& k : Keys) {
        if (k.Phase != phase) continue;
        std::visit(TOverloaded{
                       [&](const TFlag& f) { s.*f.Field = ini.ReadBool(k.Section, k.Key, f.Default); },
                       [&](const TNumber& n) { s.*n.Field = ini.ReadInteger(k.Section, k.Key, n.Default); },
                       [&](const TText& t) {
                           // A default is made only when it is needed: some look into folders.
                           s.*t.Field = ini.ValueExists(k.Section, k.Key)
                                            ? ini.ReadString(k.Section, k.Key, QString())
                                            : t.Default(s);
                           if (t.Settle) t.Settle(s);
                       },
                       [&](const TTextList& l) {
                           QStringList& list = s.*l.Field;
                           list.clear();
                           for (int i = 1; i <= l.Count; ++i) {
                               const QString v = ini.ReadString(k.Section, k.Key + QString::number(i), QString());
                               if (!v.isEmpty()) list.append(v);
                           }
                       },
                       [&](const TWindowFlag& f) {
                           if (windows) f.Set(*windows, ini.ReadBool(k.Section, k.Key, f.Get(*windows)));
                       },
                       [&](const TWindowNumber& n) {
                           if (!windows) return;
                           const int def = n.Get(*windows);
                           const int v = ini.ReadInteger(k.Section, k.Key, def);
                           n.Set(*windows, v >= n.Min && v <= MaxCoordinate ? v : def);
                       },
                   },
                   k.Value);
    }
}

}  // namespace

QString DefaultDosboxPath(const QString& editorFolder) {
    const QString found = QStandardPaths::findExecutable(QStringLiteral("dosbox"));
    return found.isEmpty() ? editorFolder + "../dosbox/dosbox" : found;
}

TSettings::TSettings() = default;
TSettings::~TSettings() = default;

void TSettings::Load(TSettingsWindows* windows) {
    Reader = std::make_unique<TIniFile>(FileName());
    ReadKeys(*Reader, TPhase::Settings, *this, windows);
    if (PreserveGUISettings && windows) ReadKeys(*Reader, TPhase::MainWindow, *this, windows);
}

void TSettings::LoadDialogPositions(TSettingsWindows* windows) {
    if (PreserveGUISettings && windows && Reader) ReadKeys(*Reader, TPhase::Dialogs, *this, windows);
    Reader.reset();
}

void TSettings::Save(const TSettingsWindows* windows) {
    TIniFile ini(FileName());
    // Every key, whatever PreserveGUISettings says; the windows' keys when there are windows.
    for (const TKey& k : Keys) {
        std::visit(TOverloaded{
                       [&](const TFlag& f) { ini.WriteBool(k.Section, k.Key, this->*f.Field); },
                       [&](const TNumber& n) { ini.WriteInteger(k.Section, k.Key, this->*n.Field); },
                       [&](const TText& t) { ini.WriteString(k.Section, k.Key, this->*t.Field); },
                       [&](const TTextList& l) {
                           const QStringList& list = this->*l.Field;
                           for (int i = 1; i <= l.Count; ++i) {
                               const QString key = k.Key + QString::number(i);
                               if (i <= list.size())
                                   ini.WriteString(k.Section, key, list[i - 1]);
                               else
                                   ini.DeleteKey(k.Section, key);
                           }
                       },
                       [&](const TWindowFlag& f) {
                           if (windows) ini.WriteBool(k.Section, k.Key, f.Get(*windows));
                       },
                       [&](const TWindowNumber& n) {
                           if (windows) ini.WriteInteger(k.Section, k.Key, n.Get(*windows));
                       },
                   },
                   k.Value);
    }
    ini.Save();
}
