// File commands, the tileset menu, map size and shift, the level check, the map image and the
// test launch.
#include "main.h"
#include "_errors.h"
#include "_savegame.h"
#include "_tmx.h"
#include "_view_geometry.h"
#include "dialog_folders.h"
#include "recent_maps.h"
#include "level_props_dialog.h"
#include "page_other.h"
#include "set_dialog.h"
#include "tile_props_dialog.h"
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSpinBox>
#include <exception>

using namespace MainTexts;

namespace {
QString SizeText(const TMap& map) { return QString("%1 x %2").arg(map.Width).arg(map.Height); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Title and refresh

void TMainWindow::SetTitle(const QString& name) {
    QString caption = Caption;
    QString dialogCaption = TLevelPropertiesDialog::Caption;
    if (!name.isEmpty()) {
        // "[*]" shows "*" while the level has unsaved changes, and nothing otherwise.
        caption += " - " + name + "[*]";
        dialogCaption += " - " + name;
    }
    LevelName = name;
    setWindowTitle(caption);
    setWindowModified(!name.isEmpty() && Map.Modified());
    if (LevelPropertiesDialog) LevelPropertiesDialog->setWindowTitle(dialogCaption);
}

void TMainWindow::LevelRefresh() {
    RefreshLevelProperties();
    // The level is new to the view: the minimap and the map are drawn whole.
    View().ShowNewLevel();
    RefreshSideLists();
    if (TilePropertiesDialog) TilePropertiesDialog->LoadFromLevel(Map);
    if (OtherPagesMade()) Page<TOtherPage>().DrawItemButtonGlyphs();
    RefreshLevelCheck();
}

bool TMainWindow::CheckLevel() {
    const QString errors = Map.CheckErrors();
    if (errors.isEmpty()) return true;
    Prompts.MessageBox(MapErrorTitle, errors, TPromptIcon::Warning, TPromptButtons::Ok);
    return false;
}

// Runs `select` (a tileset selection that follows a level change) and then `finish` (the
// captions and the level refresh). `finish` runs even when the selection fails, so that the
// window always shows the level that the model now holds; the selection's error is passed on.
static void SelectThenFinish(const std::function<void()>& select, const std::function<void()>& finish) {
    std::exception_ptr error;
    try {
        select();
    } catch (...) {
        error = std::current_exception();
    }
    finish();
    if (error) std::rethrow_exception(error);
}

// ---------------------------------------------------------------------------------------------
// File menu

void TMainWindow::Newmap1Click() {
    // A new level starts from a level of the archive: the archive as it is now.
    RereadArchiveIfChanged();
    CreateDialogs();
    if (!SetDialog->ShowMode(TSetDialog::smSelectTileset)) return;
    if (!SetDialog->ShowMode(TSetDialog::smNewMapSize)) return;
    const int tileset = SetDialog->SelectedTileset();
    if (tileset < 0) return;
    const int width = SetDialog->SetMapSize_Width->value();
    const int height = SetDialog->SetMapSize_Height->value();
    if (!MaySaveOrDiscard()) return;
    Map.NewLevel(tileset, width, height);
    SelectThenFinish([&] { Tileset.Select(tileset); },
                     [&] {
                         StatusBar->SetText(3, SizeText(Map));
                         StatusBar->SetText(4, MapNotSaved);
                         SetTitle(Untitled);
                         LevelRefresh();
                     });
}

void TMainWindow::Openmap1Click() {
    // The level list of the archive as it is now.
    RereadArchiveIfChanged();
    CreateDialogs();
    if (!SetDialog->ShowMode(TSetDialog::smSelectLevel)) return;
    const int level = SetDialog->SelectedLevel();
    if (level >= 0 && MaySaveOrDiscard()) OpenLevel(level);
}

void TMainWindow::Reopenmap1Click() {
    if (Map.Loaded && Map.LevelIndex != -1 && MaySaveOrDiscard()) OpenLevel(Map.LevelIndex);
}

void TMainWindow::RereadArchiveIfChanged() {
    // Also an archive that is back, or there for the first time; one that is gone is not read.
    if (Archive.ChangedOnDisk()) RereadArchive();
}

void TMainWindow::RereadArchive() {
    Archive.Reread();
    if (SetDialog) SetDialog->FillLists(Archive);
}

void TMainWindow::OpenLevel(int level) {
    // Open and Reopen read the level as the archive holds it now.
    RereadArchiveIfChanged();
    if (level < 0 || level >= int(Archive.Levels.size())) return;
    Map.LoadFromArchive(level);
    const TLevelInfo info = Archive.Levels[level];
    SelectThenFinish([&] { Tileset.Select(info.Tileset); },
                     [&] {
                         StatusBar->SetText(4, info.Name);
                         StatusBar->SetText(3, SizeText(Map));
                         SetTitle(info.Name);
                         LevelRefresh();
                     });
    RememberRecent(RecentLevelEntry(level, info.Name));
}

void TMainWindow::Importmap1Click() {
    const QString file = Prompts.OpenFileDialog(ImportDialogTitle, LevelImportFilter, LevelFileExt,
                                                StartFolder(Settings, LastMapKind));
    if (file.isEmpty()) return;
    LastMapKind = IsTiledMapName(file) ? TFolderKind::TiledMaps : TFolderKind::Levels;
    RememberFolder(Settings, LastMapKind, QFileInfo(file).absolutePath());
    ImportLevelFile(file);
}

void TMainWindow::ImportLevelFile(const QString& fileName) {
    if (!QFileInfo(fileName).isFile()) return;
    if (IsTiledMapName(fileName)) {
        // A map from Tiled is read and checked whole first: one that the level cannot hold
        // leaves the level as it was, and asks nothing. Then, as for every level that replaces
        // the open one, unsaved changes are asked about.
        const TTmxLevel level = ReadTmx(fileName);
        if (!MaySaveOrDiscard()) return;
        TakeTmxLevel(Map, level);
        SelectThenFinish(
            [&] {
                if (level.Tileset >= 0 && level.Tileset < int(Archive.Tilesets.size()))
                    Tileset.Select(level.Tileset);
            },
            [&] {
                StatusBar->SetText(4, fileName);
                StatusBar->SetText(3, SizeText(Map));
                SetTitle(QFileInfo(fileName).fileName());
                LevelRefresh();
            });
        RememberRecent(RecentFileEntry(fileName));
        return;
    }
    if (fileName.right(3).toUpper() != "QBL") {
        Prompts.MessageBox(LoadMapErrorTitle, InvalidFileType, TPromptIcon::Error, TPromptButtons::Ok);
        return;
    }
    if (!MaySaveOrDiscard()) return;
    try {
        Map.ImportFile(fileName);
    } catch (...) {
        // A file that cannot be imported leaves the level as it was; should the import have
        // come further (the tileset of a file taken over), the view still shows the model.
        if (Map.Loaded) {
            try {
                StatusBar->SetText(3, SizeText(Map));
                LevelRefresh();
            } catch (...) {
            }
        }
        throw;
    }
    StatusBar->SetText(4, fileName);
    StatusBar->SetText(3, SizeText(Map));
    SetTitle(QFileInfo(fileName).fileName());
    LevelRefresh();
    RememberRecent(RecentFileEntry(fileName));
}

void TMainWindow::Savemap1Click() {
    if (!Map.Loaded) return;
    if (Map.LevelIndex == -1) {
        Savemapas1Click();
        return;
    }
    if (Settings.CheckMapErrorsOnSave) CheckLevel();   // a warning only
    SaveLevel(Map.LevelIndex);
}

void TMainWindow::Savemapas1Click() {
    if (!Map.Loaded) return;
    if (Settings.CheckMapErrorsOnSave) CheckLevel();
    CreateDialogs();
    if (!SetDialog->ShowMode(TSetDialog::smSelectLevel)) return;
    const int level = SetDialog->SelectedLevel();
    if (level < 0 || level >= int(Archive.Levels.size())) return;
    // The slot of another level (every slot holds one): that level would be gone.
    if (level != Map.LevelIndex &&
        Prompts.MessageBox(WarningTitle, ReplaceLevelQuestion(Archive.Levels[level].Name), TPromptIcon::Warning,
                           TPromptButtons::YesNo) != TPromptAnswer::Yes)
        return;
    SaveLevel(level);
}

void TMainWindow::SaveLevel(int level) {
    if (!Map.Loaded) return;
    if (level < 0 || level >= int(Archive.Levels.size())) return;
    // An archive renamed away, moved or deleted: nothing to write into, and nothing is read
    // again, so that the archive put back (the same file) takes the map as before.
    if (Archive.GoneFromDisk()) throw EInOutError(ArchiveGoneOnSave(Archive.FileName));
    // Another program changed the archive since it was read: the map goes into it only when the
    // user says so, and then into the archive as it is now (its slot must still take the map).
    if (Archive.ChangedOnDisk()) {
        if (Prompts.MessageBox(WarningTitle, ArchiveChangedQuestion(Archive.Levels[level].Name),
                               TPromptIcon::Warning, TPromptButtons::YesNo) != TPromptAnswer::Yes)
            return;
        RereadArchive();
        if (level >= int(Archive.Levels.size()))
            throw EInOutError(QString("%1: the archive as it is now has no level %2. Nothing was written.")
                                  .arg(Archive.FileName).arg(level));
    }
    const TLevelInfo& info = Archive.Levels[level];
    if (info.Tileset != Tileset.Current) {
        auto tilesetName = [&](int index) {
            if (index >= 0 && index < int(Archive.Tilesets.size())) return Archive.Tilesets[index].Name;
            return QString(Tileset.CustomImageFile.isEmpty() ? "none" : "custom image");
        };
        const QString text = TilesetMismatch(tilesetName(Tileset.Current), info.Name, tilesetName(info.Tileset));
        if (Prompts.MessageBox(WarningTitle, text, TPromptIcon::Warning, TPromptButtons::YesNo) !=
            TPromptAnswer::Yes)
            return;
    }
    const int before = Map.LevelIndex;
    Map.SaveToArchive(level);
    if (Map.LevelIndex != before && Map.LevelIndex >= 0 && Map.LevelIndex < int(Archive.Levels.size())) {
        const QString name = Archive.Levels[Map.LevelIndex].Name;
        StatusBar->SetText(4, name);
        SetTitle(name);
    }
}

void TMainWindow::Exportmap1Click() {
    if (!Map.Loaded) return;
    if (Settings.CheckMapErrorsOnSave) CheckLevel();
    const QString file = Prompts.SaveFileDialog(ExportDialogTitle, LevelFileFilter, LevelFileExt,
                                                SuggestedFile(Settings, TFolderKind::Levels, LevelName, LevelFileExt));
    if (file.isEmpty()) return;
    LastMapKind = TFolderKind::Levels;
    RememberFolder(Settings, LastMapKind, QFileInfo(file).absolutePath());
    ExportLevelFile(file);
}

// The level as a Tiled map (XML, or JSON for a name ending in .tmj or .json) with the tile sheet
// beside it, as quorbel-tool tmx writes them; "Import map" reads either back.
void TMainWindow::ExportTiledmap1Click() {
    if (!Map.Loaded) return;
    const QString file = Prompts.SaveFileDialog(TiledExportDialogTitle, TiledMapFilter, TiledMapExt,
                                                SuggestedFile(Settings, TFolderKind::TiledMaps, LevelName, TiledMapExt));
    if (file.isEmpty()) return;
    LastMapKind = TFolderKind::TiledMaps;
    RememberFolder(Settings, LastMapKind, QFileInfo(file).absolutePath());
    Archive.RefuseOutputOverGameFiles(file, "a Tiled map");
    ExportTiledMap(file, Map, Tileset, Archive);
}

void TMainWindow::ExportLevelFile(const QString& fileName) {
    if (!Map.Loaded) return;
    Map.ExportFile(fileName);
    if (Map.LevelIndex == -1) {
        // A level without archive slot now lives in that file: it is saved.
        Map.MarkSaved();
        StatusBar->SetText(4, fileName);
        SetTitle(QFileInfo(fileName).fileName());
    }
}

void TMainWindow::Savemapimage1Click() {
    if (!Map.Loaded) return;
    // The scale is remembered; what is shown starts from the render buttons each time, so that
    // the picture shows what the view shows unless the user says otherwise.
    TRenderSettings settings = CurrentRenderSettings();
    TPictureChoice choice;
    choice.Scale = TViewGeometry::Nearest(Settings.PictureScale).Percent();
    choice.Objects = settings.ShowObjects;
    choice.Markers = settings.ShowMarkers;
    choice.Marks = settings.MarkTiles;
    choice.Grid = settings.ShowGrid;
    if (!Prompts.PictureOptions(choice)) return;
    const TViewGeometry geometry = TViewGeometry::Nearest(choice.Scale);
    Settings.PictureScale = geometry.Percent();
    settings.ShowObjects = choice.Objects;
    settings.ShowMarkers = choice.Markers;
    settings.MarkTiles = choice.Marks;
    settings.ShowGrid = choice.Grid;
    const QString file = Prompts.SaveFileDialog(MapImageDialogTitle, MapImageFilter, MapImageExt,
                                                SuggestedFile(Settings, TFolderKind::Pictures, LevelName, MapImageExt));
    if (file.isEmpty()) return;
    RememberFolder(Settings, TFolderKind::Pictures, QFileInfo(file).absolutePath());
    Archive.RefuseOutputOverGameFiles(file, "a picture");
    // The same drawing as the view, whole; drawn and written in bands so that the largest level
    // does not need its whole picture in memory. A name ending in ".png" gives a PNG file, any
    // other a BMP file.
    Renderer.SaveLevelPicture(settings, file, geometry);
}

// ---------------------------------------------------------------------------------------------
// Map menu

void TMainWindow::Setmapsize1Click() {
    // Without a level there is nothing to size.
    if (!Map.Loaded) return;
    CreateDialogs();
    if (!SetDialog->ShowMode(TSetDialog::smMapSize, Map.Width, Map.Height)) return;
    ResizeLevel(SetDialog->SetMapSize_Width->value(), SetDialog->SetMapSize_Height->value());
}

void TMainWindow::ResizeLevel(int width, int height) {
    if (width == Map.Width && height == Map.Height) return;
    Map.Resize(width, height);   // the border limits of the Other page follow the size
    StatusBar->SetText(3, SizeText(Map));
    // The minimap centres the level anew: it is drawn whole, like the view.
    View().ShowNewLevel();
    RefreshSideLists();
}

void TMainWindow::Shiftmap1Click() {
    if (!Map.Loaded) return;
    CreateDialogs();
    if (!SetDialog->ShowMode(TSetDialog::smShiftMap)) return;
    ShiftLevel(SetDialog->ShiftDirection, SetDialog->ShiftMap_NumTiles->value());
}

void TMainWindow::ShiftLevel(int direction, int count) {
    Map.Shift(direction, count);
    View().RedrawMiniMap();
    View().RedrawMap();
    RefreshSideLists();
}

void TMainWindow::Levelproperties1Click() {
    CreateDialogs();
    LevelPropertiesDialog->show();
    LevelPropertiesDialog->raise();
}

void TMainWindow::Tileproperties1Click() {
    CreateDialogs();
    TilePropertiesDialog->show();
    TilePropertiesDialog->raise();
}

// ---------------------------------------------------------------------------------------------
// Tileset menu

void TMainWindow::Selecttileset1Click() {
    CreateDialogs();
    if (!SetDialog->ShowMode(TSetDialog::smSelectTileset)) return;
    const int tileset = SetDialog->SelectedTileset();
    if (tileset < 0) return;
    Tileset.Select(tileset);
    View().RedrawMiniMap();
    View().RedrawMap();
}

void TMainWindow::Selectnext1Click() {
    Tileset.SelectNext();
    View().RedrawMiniMap();
    View().RedrawMap();
}

void TMainWindow::Loadcustomimage1Click() {
    const QString file = Prompts.OpenFileDialog(TilesetImageDialogTitle, TilesetImageFilter, TilesetImageExt,
                                                StartFolder(Settings, TFolderKind::Pictures, EditorFolder + "tilesets"));
    if (file.isEmpty()) return;
    RememberFolder(Settings, TFolderKind::Pictures, QFileInfo(file).absolutePath());
    Tileset.LoadCustomImage(file);
    View().RedrawMap();
}

void TMainWindow::Usepredefinedtiles1Click() { Tiles().BrushChanged(); }

// ---------------------------------------------------------------------------------------------
// Test menu

void TMainWindow::TestMapDifficultyClick(QAction* item) {
    item->setChecked(true);
    Settings.TestMapDifficulty = item->data().toInt();
}

void TMainWindow::LaunchGame1Click() {
    if (CheckTestLaunch()) LaunchTest();
}

bool TMainWindow::CheckTestLaunch() {
    auto fail = [&](const QString& text) {
        Prompts.MessageBox(CannotTestTitle, text, TPromptIcon::Error, TPromptButtons::Ok);
        return false;
    };
    if (!Map.Loaded) return fail(NoMapToTest);
    if (Map.LevelIndex == -1) return fail(MapNotInArchive);
    if (!QFileInfo(Settings.GameExecutable).isFile())
        return fail(GameExecutableMissing(Settings.GameExecutable));
    if (!QFileInfo(Settings.DosboxPath).isFile())
        return fail(DosboxMissing);
    if (Settings.CheckMapErrorsOnTest && !CheckLevel()) return false;
    return true;
}

void TMainWindow::LaunchTest() {
    SaveLevel(Map.LevelIndex);
    WriteTestSave(FindDataDat(Settings.GameFolder), Map, Settings.TestMapDifficulty, Archive.Backups);
    // DOSBox gets the game program as its first argument and the user's further parameters
    // split as a shell would, but no shell runs: nothing in them can start anything else.
    QStringList arguments{Settings.GameExecutable};
    arguments += QProcess::splitCommand(Settings.DosboxParameters);
    QProcess::startDetached(Settings.DosboxPath, arguments, Settings.GameFolder);
}
