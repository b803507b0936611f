// "Choose game folder..." and the demo game: another game is loaded as at start-up, without a
// restart; the empty map area says what to do when no game was found.
#include "main.h"
#include "_demo.h"
#include "_errors.h"
#include "_folders.h"
#include "dialog_folders.h"
#include "game_hint.h"
#include "page_objects.h"
#include "set_dialog.h"
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>

using namespace MainTexts;

void TMainWindow::AddGameFolderItems() {
    QMenu* file = menuBar()->findChild<QMenu*>("File1");
    Choosegamefolder1 = AddMenuItem(file, "Choosegamefolder1", &TMainWindow::Choosegamefolder1Click);
}

void TMainWindow::ShowGameHint() {
    if (!GameHint) {
        GameHint = new TGameHint(ClientArea);
        GameHint->OnTryAgain = [this] { Guard([this] { TryGameFolderAgain(); }); };
        GameHint->OnChooseFolder = [this] { Guard([this] { Choosegamefolder1Click(); }); };
        GameHint->OnCreateDemo = [this] { Guard([this] { CreateDemoGameClick(); }); };
    }
    if (Archive.Exists)
        GameHint->hide();
    else
        GameHint->ShowFor(Settings.GameFolder, Settings.FileName(), !QFileInfo(Settings.GameFolder).isDir());
}

// The game folder that the settings name, once more (the drive may be back): loaded as at
// start-up when it holds the game; the hint stays, saying what it found, when it does not.
void TMainWindow::TryGameFolderAgain() {
    if (QFileInfo(FindFileNoCase(Settings.GameFolder, "QUORBEL.LBR")).isFile()) {
        // The program's name as the folder spells it, unless the settings name one that is there.
        if (!QFileInfo(Settings.GameExecutable).isFile())
            Settings.GameExecutable = FindFileNoCase(Settings.GameFolder, "QUORBEL.EXE");
        LoadGame();
    } else {
        ShowGameHint();
    }
}

QString TMainWindow::DemoGameFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/quorbel-editor/demo/";
}

void TMainWindow::Choosegamefolder1Click() {
    // The chooser starts beside the game folder chosen last (where copies of the game tend to
    // sit side by side), else in the game folder.
    const QString folder = Prompts.FolderDialog(ChooseGameFolder, StartFolder(Settings, TFolderKind::GameFolders));
    if (folder.isEmpty()) return;
    RememberFolder(Settings, TFolderKind::GameFolders, QFileInfo(QDir(folder).absolutePath()).absolutePath());
    UseGameFolder(folder);
}

void TMainWindow::CreateDemoGameClick() {
    const QString folder = DemoGameFolder();
    // A demo made earlier is used as it is: its levels may hold the user's work.
    if (!QFileInfo(FindFileNoCase(folder, "QUORBEL.LBR")).isFile()) {
        if (!QDir().mkpath(folder)) throw EInOutError("Cannot create the folder " + folder);
        WriteDemoGame(folder);
    }
    // The demo's stand-in game ends DOSBox with it, so that a test launch comes back here.
    if (UseGameFolder(folder) && Settings.DosboxParameters.trimmed().isEmpty()) {
        Settings.DosboxParameters = "-exit";
        SaveSettings();
    }
}

bool TMainWindow::UseGameFolder(const QString& chosen) {
    QString folder = QDir(chosen).absolutePath();
    if (!folder.endsWith('/')) folder += '/';
    auto refuse = [&](const QString& text) {
        Prompts.MessageBox(ApplicationTitle, text, TPromptIcon::Warning, TPromptButtons::Ok);
        return false;
    };
    const QString archive = FindFileNoCase(folder, "QUORBEL.LBR");
    if (!QFileInfo(folder).isDir() || !QDir(folder).isReadable())
        return refuse(QString("%1 cannot be read; the game folder stays %2.").arg(folder, Settings.GameFolder));
    if (!QFileInfo(archive).isFile())
        return refuse(QString("%1 has no QUORBEL.LBR, the game's archive; the game folder stays %2.")
                          .arg(folder, Settings.GameFolder));
    QFile probe(archive);
    if (!probe.open(QIODevice::ReadOnly))
        return refuse(QString("%1 cannot be read (%2); the game folder stays %3.")
                          .arg(archive, probe.errorString(), Settings.GameFolder));
    probe.close();
    if (!MaySaveOrDiscard()) return false;

    const QString oldFolder = Settings.GameFolder, oldExecutable = Settings.GameExecutable;
    const bool hadGame = Archive.Exists;
    CloseLevel();
    Settings.GameFolder = folder;
    Settings.GameExecutable = FindFileNoCase(folder, "QUORBEL.EXE");
    try {
        LoadGame();
    } catch (...) {
        // An archive that cannot be read leaves the game that was there (or none).
        Settings.GameFolder = oldFolder;
        Settings.GameExecutable = oldExecutable;
        if (hadGame) {
            try {
                LoadGame();
            } catch (...) {
            }
        } else {
            Archive.Exists = false;
            ShowGameHint();
        }
        throw;
    }
    SaveSettings();
    return true;
}

void TMainWindow::LoadGame() {
    Archive.Load();
    Tileset.Initialize();
    ObjectInfo.Load();
    BehaviorsLoaded = true;
    ShowBehaviors();
    if (SetDialog) SetDialog->FillLists(Archive);
    StatusBar->SetText(2, TilesetNamePanel);
    ShowGameHint();
}

void TMainWindow::CloseLevel() {
    Map.EndStroke();
    if (!Map.Loaded) return;
    Map.Loaded = false;
    Map.LevelIndex = -1;
    Map.ResetUndo();
    SetTitle(QString());
    StatusBar->SetText(3, QString());
    StatusBar->SetText(4, NoMapLoaded);
    StatusBar->SetText(5, QString());
    StatusBar->SetText(6, QString());
    // The tile palette, the view and the minimap show nothing; the map area's hint comes back.
    View().CloseLevel();
    Tiles().DrawBrushPreview();
}
