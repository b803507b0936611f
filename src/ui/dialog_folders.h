#pragma once
// The folders the file dialogs start in: one remembered per kind of file in the settings, and
// the name a save dialog suggests there.
#include <QString>

class TSettings;

// The kinds of file the dialogs remember a folder for.
enum class TFolderKind { Levels, TiledMaps, Pictures, GameFolders };

// Where a dialog of that kind starts: the folder last used for it while it exists, else
// `otherwise` (the game folder when empty).
QString StartFolder(const TSettings& settings, TFolderKind kind, const QString& otherwise = QString());
void RememberFolder(TSettings& settings, TFolderKind kind, const QString& folder);
// The level named `levelName` (as the title shows it) as a file in the kind's start folder, with
// extension `ext`: a file's name loses its map extension, characters a file name cannot hold
// become '_', and an empty or hidden name gets "level" before it.
QString SuggestedFile(const TSettings& settings, TFolderKind kind, const QString& levelName, const QString& ext);
