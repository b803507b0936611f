// The folders the file dialogs start in, and the names they suggest.
#include "dialog_folders.h"
#include "_settings.h"
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {
// The setting that keeps a kind's folder (a template so that it serves const settings too).
template <class TS>
auto& FolderOf(TS& s, TFolderKind kind) {
    switch (kind) {
    case TFolderKind::Levels: return s.LevelsFolder;
    case TFolderKind::TiledMaps: return s.TiledMapsFolder;
    case TFolderKind::Pictures: return s.PicturesFolder;
    case TFolderKind::GameFolders: break;
    }
    return s.GameFoldersFolder;
}
}  // namespace

QString StartFolder(const TSettings& settings, TFolderKind kind, const QString& otherwise) {
    const QString& folder = FolderOf(settings, kind);
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    return otherwise.isEmpty() ? settings.GameFolder : otherwise;
}

void RememberFolder(TSettings& settings, TFolderKind kind, const QString& folder) {
    if (!folder.isEmpty()) FolderOf(settings, kind) = QDir(folder).absolutePath();
}

QString SuggestedFile(const TSettings& settings, TFolderKind kind, const QString& levelName, const QString& ext) {
    QString name = levelName;
    // A level opened from a file is named by that file; its extension goes.
    const QFileInfo shown(name);
    if (QStringList{"qbl", "tmx", "tmj", "json"}.contains(shown.suffix(), Qt::CaseInsensitive))
        name = shown.completeBaseName();
    for (QChar& c : name)
        if (c == '/' || c == '\\' || c.unicode() < 32) c = '_';
    name = name.trimmed();
    if (name.isEmpty() || name.startsWith('.')) name = "level" + name;
    return QDir(StartFolder(settings, kind)).filePath(name + '.' + ext);
}
