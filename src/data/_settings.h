#pragma once
// The editor's preferences, paths and window positions, kept in QuorbelEditor.ini beside the editor.
// Every key of the file is one row of the key table in _settings.cpp (section, key, the field or
// window value it fills, its default); loading and saving both walk that table, in file order.
#include "_folders.h"
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>

class TIniFile;

// What the settings read from and write to the main window and the three dialogs.
class TSettingsWindows {
public:
    virtual ~TSettingsWindows() = default;
    virtual QRect MainWindowBounds() const = 0;          // left, top, width, height
    virtual void SetMainWindowLeft(int v) = 0;
    virtual void SetMainWindowTop(int v) = 0;
    virtual void SetMainWindowWidth(int v) = 0;
    virtual void SetMainWindowHeight(int v) = 0;
    virtual bool AllLayersChecked() const = 0;           // cbAllLayers
    virtual void SetAllLayersChecked(bool v) = 0;
    virtual bool UsePredefinedTilesChecked() const = 0;  // Usepredefinedtiles1
    virtual void SetUsePredefinedTilesChecked(bool v) = 0;
    // Dialog positions: 0 TBlockPresetDialog, 1 TSetDialog, 2 TLevelPropertiesDialog.
    virtual QPoint DialogPosition(int dialog) const = 0;
    virtual void SetDialogLeft(int dialog, int v) = 0;
    virtual void SetDialogTop(int dialog, int v) = 0;
};

enum TSettingsDialog { sdBlockPreset = 0, sdSet = 1, sdLevelProperties = 2 };

class TSettings {
public:
    TSettings();
    ~TSettings();

    // The editor's own folder, ending in '/'. Set first thing at start-up.
    QString EditorFolder;

    bool PreserveGUISettings = true;
    bool HidePresetWindow = true;
    bool CheckMapErrorsOnSave = true;
    bool CheckMapErrorsOnTest = true;
    bool AlwaysAskOnQuit = true;
    bool DrawObjectBrush = true;
    bool DrawPaintBrush = true;
    // Everything from a press on the map to its release is one undo step (off: one per stamp).
    bool UndoWholeStrokes = false;
    // The "Level check" panel beside the map is shown.
    bool ShowLevelCheck = false;
    // Undo and redo take back the edits of objects, doors, switches, locks and level-wide values
    // too, in one history with the tile edits (off: tile edits only).
    bool UndoCoversItems = false;
    int TestMapDifficulty = 1;
    int ViewScale = 200;              // percent of the game's pixels (the window keeps it a scale)
    bool MiniMapShowsTiles = false;   // the minimap shows the tiles' colours, not the tile classes
    QString DosboxParameters;
    QString GameFolder;       // always ends in '/'
    QString GameExecutable;
    QString DosboxPath;
    // The levels and files opened last, newest first, at most MaxRecentMaps (see RecentMap).
    QStringList RecentMaps;
    static constexpr int MaxRecentMaps = 8;
    // The scale of "Save map image", in percent of the game's pixels.
    int PictureScale = 200;
    // Where the file dialogs of each kind last picked something (empty: not yet).
    QString LevelsFolder;        // level files (.qbl)
    QString TiledMapsFolder;     // Tiled maps
    QString PicturesFolder;      // map pictures and custom tileset images
    QString GameFoldersFolder;   // the folder in which "Choose game folder..." starts

    // Beside the editor, or in the user's XDG config folder when the editor cannot write there.
    QString FileName() const {
        return UserFileFolder(EditorFolder, TUserFile::Settings) + "QuorbelEditor.ini";
    }

    // First start-up phase: reads preferences and paths, and the main window's bounds and
    // check states when PreserveGUISettings is set. Keeps the reader for the second phase.
    void Load(TSettingsWindows* windows);
    // Second phase, after the dialogs exist: their positions; releases the reader.
    void LoadDialogPositions(TSettingsWindows* windows);
    // Writes every key, keeping what the editor does not know. Throws EInOutError.
    void Save(const TSettingsWindows* windows);

private:
    std::unique_ptr<TIniFile> Reader;
};

// The DOSBox found on PATH, else the editor's folder + "../dosbox/dosbox".
QString DefaultDosboxPath(const QString& editorFolder);
