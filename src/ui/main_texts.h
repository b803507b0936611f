#pragma once
// The main window's own words, in one place. The help texts are built in help_texts.cpp.
#include <QString>

namespace MainTexts {
inline constexpr const char* ApplicationTitle = "QuorbelEditor";
inline constexpr const char* Caption = "Quorbel Level Editor";
inline constexpr const char* VersionLabel = "alpha 0.5";
inline constexpr const char* ReleaseDate = "2025-06-02";

// Status bar
inline constexpr const char* TilesetNamePanel = "Tileset name";
inline constexpr const char* NoMapLoaded = "No map loaded";
inline constexpr const char* MapNotSaved = "Map not saved";
inline constexpr const char* Untitled = "Untitled";
// The map area before the first level is open.
inline constexpr const char* EmptyMapHint =
    "No level is open.\n\n"
    "Open a level of the game with File > Open map (Ctrl+O),\n"
    "start a new one with File > New map (Ctrl+N),\n"
    "or drop a .qbl level file (or a Tiled map: .tmx, .tmj) here.";
// ... when no game was found, and the way to another game folder.
inline constexpr const char* ChooseGameFolder = "Choose game folder...";
inline constexpr const char* CreateDemoGame = "Create the demo game";
inline constexpr const char* TryAgain = "Try again";
// %1 the folder searched, %2 the settings file.
inline constexpr const char* NoGameHint =
    "No game was found: %1 holds no QUORBEL.LBR.\n\n"
    "The game folder is named in %2 ([Paths] GameFolder).\n"
    "Choose the folder of the game, or make the demo game to try the editor.";
// %1 the folder the settings name, which does not exist (now), %2 the settings file.
inline constexpr const char* MissingGameFolderHint =
    "The game folder %1 is missing.\n\n"
    "It is named in %2 ([Paths] GameFolder) and is kept there: if it lies on a drive that is not "
    "plugged in or a share that is not mounted, bring it back and try again.\n"
    "Or choose another game folder, or make the demo game to try the editor.";

// Brush and presets
inline constexpr const char* SavePatternAsPreset = "Save pattern as preset";
inline constexpr const char* SaveBlockAsPreset = "Save block as preset";
inline constexpr const char* EmptyBlock = "Empty block is selected.";
inline constexpr const char* BlockTooBig = "Block is too big to display it here.";
inline constexpr const char* PresetLimit = "Maximum number of presets was reached.";
inline constexpr const char* ErrorTitle = "Error";
inline constexpr const char* PresetWindowCaption = "Block preset selection";
inline constexpr const char* PresetListCaption = "Preset selection - ";
inline constexpr const char* DeletePresetTitle = "Delete preset";
inline constexpr const char* DeletePresetQuestion = "Do you want to delete this preset?";
inline constexpr const char* BlockClipboardFormat = "QuorbelEditorBlock";

// Closing
inline constexpr const char* QuitQuestion = "Do you really want to quit?";

// Unsaved changes: asked before New, Open, Reopen, Import, a dropped file, closing and Exit.
inline QString SaveChangesQuestion(const QString& level) { return "Save changes to " + level + "?"; }

// Saving when another program changed QUORBEL.LBR since the editor read it.
inline QString ArchiveChangedQuestion(const QString& level) {
    return "QUORBEL.LBR has been changed on disk (by another program) since the editor read it.\r"
           "Read it again and save the map into level " + level + " of it anyway?\r"
           "No: nothing is written.";
}

// Saving when QUORBEL.LBR is not where it was read (renamed, moved or deleted).
inline QString ArchiveGoneOnSave(const QString& path) {
    return path + " is not there any more (renamed, moved or deleted), so nothing was written; the map "
                  "is kept. Put the archive back and save again, or keep the map in a file with "
                  "\"Export map\" (Ctrl+E).";
}

// Help
inline constexpr const char* KeyShortcutsTitle = "Key Shortcuts";
inline constexpr const char* MouseActionsTitle = "Mouse Actions";

// File commands
inline constexpr const char* LevelFileFilter = "Quorbel level (*.qbl)|*.qbl|All files (*.*)|*.*";
// "Import map" also reads maps that quorbel-tool tmx wrote and Tiled edited.
inline constexpr const char* LevelImportFilter =
    "Quorbel level or Tiled map (*.qbl;*.tmx;*.tmj;*.json)|*.qbl;*.tmx;*.tmj;*.json|"
    "Quorbel level (*.qbl)|*.qbl|Tiled map (*.tmx;*.tmj;*.json)|*.tmx;*.tmj;*.json|All files (*.*)|*.*";
inline constexpr const char* LevelFileExt = "qbl";
inline constexpr const char* ImportDialogTitle = "Import map";
inline constexpr const char* ExportDialogTitle = "Export map";
inline constexpr const char* LoadMapErrorTitle = "Load map error";
inline constexpr const char* InvalidFileType = "Invalid file type";
inline constexpr const char* WarningTitle = "Warning";
inline constexpr const char* MapErrorTitle = "Map error";
inline constexpr const char* MapImageDialogTitle = "Save map image";
// PNG first, as Tiled users make pictures; BMP beside it.
inline constexpr const char* MapImageFilter = "PNG image (*.png)|*.png|Image (*.bmp)|*.bmp";
inline constexpr const char* MapImageExt = "png";
// File > Export as Tiled map...: either of Tiled's map formats, by the name's extension.
inline constexpr const char* TiledExportDialogTitle = "Export as Tiled map";
inline constexpr const char* TiledMapFilter =
    "Tiled map (*.tmx)|*.tmx|Tiled JSON map (*.tmj)|*.tmj|JSON map (*.json)|*.json";
inline constexpr const char* TiledMapExt = "tmx";

// Tileset menu
inline constexpr const char* TilesetImageDialogTitle = "Load Tileset image";
inline constexpr const char* TilesetImageFilter = "Tileset image (*.bmp)|*.bmp";
inline constexpr const char* TilesetImageExt = "bmp";

// Test launch
inline constexpr const char* CannotTestTitle = "Cannot test map";
inline constexpr const char* NoMapToTest = "No map to test.";
inline constexpr const char* MapNotInArchive = "Map is not saved in the game archive.";
inline constexpr const char* DosboxMissing =
    "Cannot find Dosbox. Please specify full path to Dosbox in QuorbelEditor.ini file.";

// "The current tileset (A) does not match with the tileset assigned to level L (B).\r
// Do you want to save the map anyway?"
inline QString TilesetMismatch(const QString& current, const QString& level, const QString& levelTileset) {
    return "The current tileset (" + current + ") does not match with the tileset assigned to level " +
           level + " (" + levelTileset + ")." + "\rDo you want to save the map anyway?";
}
// Asked before a level is saved into the slot of another level.
inline QString ReplaceLevelQuestion(const QString& level) { return "Replace level \"" + level + "\"?"; }
inline QString GameExecutableMissing(const QString& path) {
    return "Cannot find game executable (" + path + ")";
}
}  // namespace MainTexts
