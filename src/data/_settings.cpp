#include "_settings.h"

#include "_archive.h"
#include "_ini.h"

#include <QStandardPaths>

namespace {

const char* const Preferences = "Preferences";
const char* const Paths = "Paths";
const char* const Gui = "GUI";

// The dialogs' key prefixes, by TSettingsDialog.
const char* const DialogKeys[3] = {"BlockPresetDialog", "SetDialog", "LevelPropertiesDialog"};

// Window bounds: a number outside what a screen coordinate can be counts as unreadable (the
// key's default), so that no later arithmetic on it can overflow.
constexpr int MaxCoordinate = 32767;

int ReadPosition(const TIniFile& ini, const QString& key, int def) {
    const int v = ini.ReadInteger(Gui, key, def);
    return v >= -MaxCoordinate - 1 && v <= MaxCoordinate ? v : def;
}

int ReadExtent(const TIniFile& ini, const QString& key, int def) {
    const int v = ini.ReadInteger(Gui, key, def);
    return v >= 0 && v <= MaxCoordinate ? v : def;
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
    const TIniFile& ini = *Reader;

    PreserveGUISettings = ini.ReadBool(Preferences, "PreserveGUISettings", true);
    HidePresetWindow = ini.ReadBool(Preferences, "HidePresetWindow", true);
    CheckMapErrorsOnSave = ini.ReadBool(Preferences, "CheckMapErrorsOnSave", true);
    CheckMapErrorsOnTest = ini.ReadBool(Preferences, "CheckMapErrorsOnTest", true);
    AlwaysAskOnQuit = ini.ReadBool(Preferences, "AlwaysAskOnQuit", true);
    DrawObjectBrush = ini.ReadBool(Preferences, "DrawObjectBrush", true);
    DrawPaintBrush = ini.ReadBool(Preferences, "DrawPaintBrush", true);
    TestMapDifficulty = ini.ReadInteger(Preferences, "TestMapDifficulty", 1);
    DosboxParameters = ini.ReadString(Preferences, "DosboxParameters", QString());

    // An empty value names no folder: the editor's own folder is the game folder then.
    GameFolder = ini.ReadString(Paths, "GameFolder", EditorFolder);
    if (GameFolder.isEmpty()) GameFolder = EditorFolder;
    if (!GameFolder.endsWith('/')) GameFolder += '/';
    GameExecutable = ini.ReadString(Paths, "GameExecutable",
                                    FindFileNoCase(GameFolder, QStringLiteral("QUORBEL.EXE")));
    DosboxPath = ini.ReadString(Paths, "DosboxPath", DefaultDosboxPath(EditorFolder));

    if (PreserveGUISettings && windows) {
        // Each bound is applied right after it is read; the next key's default is then the
        // window's value as it stands.
        windows->SetMainWindowLeft(
            ReadPosition(ini, "MainWindow.Left", windows->MainWindowBounds().left()));
        windows->SetMainWindowTop(
            ReadPosition(ini, "MainWindow.Top", windows->MainWindowBounds().top()));
        windows->SetMainWindowWidth(
            ReadExtent(ini, "MainWindow.Width", windows->MainWindowBounds().width()));
        windows->SetMainWindowHeight(
            ReadExtent(ini, "MainWindow.Height", windows->MainWindowBounds().height()));
        windows->SetAllLayersChecked(
            ini.ReadBool(Gui, "MainWindow.cbAllLayers.Checked", windows->AllLayersChecked()));
        windows->SetUsePredefinedTilesChecked(ini.ReadBool(
            Gui, "MainWindow.Usepredefinedtiles1.Checked", windows->UsePredefinedTilesChecked()));
    }
}

void TSettings::LoadDialogPositions(TSettingsWindows* windows) {
    if (PreserveGUISettings && windows && Reader) {
        for (int d : {int(sdBlockPreset), int(sdSet), int(sdLevelProperties)}) {
            const QString key = DialogKeys[d];
            windows->SetDialogLeft(d, ReadPosition(*Reader, key + ".Left", windows->DialogPosition(d).x()));
            windows->SetDialogTop(d, ReadPosition(*Reader, key + ".Top", windows->DialogPosition(d).y()));
        }
    }
    Reader.reset();
}

void TSettings::Save(const TSettingsWindows* windows) {
    TIniFile ini(FileName());

    ini.WriteBool(Preferences, "PreserveGUISettings", PreserveGUISettings);
    ini.WriteBool(Preferences, "HidePresetWindow", HidePresetWindow);
    ini.WriteBool(Preferences, "CheckMapErrorsOnSave", CheckMapErrorsOnSave);
    ini.WriteBool(Preferences, "CheckMapErrorsOnTest", CheckMapErrorsOnTest);
    ini.WriteBool(Preferences, "AlwaysAskOnQuit", AlwaysAskOnQuit);
    ini.WriteBool(Preferences, "DrawObjectBrush", DrawObjectBrush);
    ini.WriteBool(Preferences, "DrawPaintBrush", DrawPaintBrush);
    ini.WriteInteger(Preferences, "TestMapDifficulty", TestMapDifficulty);
    ini.WriteString(Preferences, "DosboxParameters", DosboxParameters);

    ini.WriteString(Paths, "GameFolder", GameFolder);
    ini.WriteString(Paths, "GameExecutable", GameExecutable);
    ini.WriteString(Paths, "DosboxPath", DosboxPath);

    if (windows) {
        const QRect bounds = windows->MainWindowBounds();
        ini.WriteInteger(Gui, "MainWindow.Left", bounds.left());
        ini.WriteInteger(Gui, "MainWindow.Top", bounds.top());
        ini.WriteInteger(Gui, "MainWindow.Width", bounds.width());
        ini.WriteInteger(Gui, "MainWindow.Height", bounds.height());
        ini.WriteBool(Gui, "MainWindow.cbAllLayers.Checked", windows->AllLayersChecked());
        ini.WriteBool(Gui, "MainWindow.Usepredefinedtiles1.Checked",
                      windows->UsePredefinedTilesChecked());
        for (int d : {int(sdBlockPreset), int(sdSet), int(sdLevelProperties)}) {
            const QString key = DialogKeys[d];
            const QPoint p = windows->DialogPosition(d);
            ini.WriteInteger(Gui, key + ".Left", p.x());
            ini.WriteInteger(Gui, key + ".Top", p.y());
        }
    }

    ini.Save();
}
