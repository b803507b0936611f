#pragma once
// Where the editor keeps the files it writes itself: its settings, the tileset definitions that
// hold the user's presets, and the mask caches. They live beside the editor (`EditorFolder`)
// while that folder can be written, as in a build or a copy in the user's own folders. An
// installed editor (its folder holds the file "installed", which installing puts there) never
// writes into its folder, whoever runs it (root too), and neither does one whose folder cannot be
// written; their files go to the user's XDG folders: settings and definitions to
// $XDG_CONFIG_HOME/quorbel-editor, masks to $XDG_CACHE_HOME/quorbel-editor.
#include <QString>

enum class TUserFile { Settings, Definitions, Masks };

// The folder for files of `kind`, ending in '/'. A user folder is made when it is chosen; the
// editor's own folders are never made here.
QString UserFileFolder(const QString& editorFolder, TUserFile kind);

// Whether the editor in `editorFolder` was installed (for the whole system or by a package).
bool IsInstalledEditor(const QString& editorFolder);

// Finds `name` in `folder` ignoring letter case (a DOS game copied to Linux often has lower-case
// names); returns the path as it exists, or folder + name when there is no such file.
QString FindFileNoCase(const QString& folder, const QString& name);

// The name of the application's folders below the XDG base folders.
inline constexpr const char* UserFolderName = "quorbel-editor";
