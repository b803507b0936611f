/*
 * Chooses where the editor's own files go and finds game files whatever their letter case.
 * UserFileFolder uses the editor's folder only when the editor is not installed and Writable
 * accepts that folder; otherwise it uses a user folder from UserFolder.
 */
#include "_folders.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// A folder the editor can write into; a folder that does not exist counts as its parent.
bool Writable(const QString& folder) {
    QFileInfo info(folder);
    // A folder not made yet is judged by its parent, so it counts as writable when the parent can
    // be written.
    if (!info.exists()) info = QFileInfo(info.absolutePath());
    return info.isDir() && info.isWritable();
}

QString UserFolder(QStandardPaths::StandardLocation base, const QString& sub) {
    QString folder = QStandardPaths::writableLocation(base) + "/" + UserFolderName + "/" + sub;
    // With an empty `sub`, the path already ends in '/', so no second one is added.
    if (!folder.endsWith('/')) folder += '/';
    QDir().mkpath(folder);
    return folder;
}

}  // namespace

bool IsInstalledEditor(const QString& editorFolder) { return QFileInfo(editorFolder + "installed").isFile(); }

QString UserFileFolder(const QString& editorFolder, TUserFile kind) {
    const bool own = !IsInstalledEditor(editorFolder);
    switch (kind) {
    case TUserFile::Settings:
        if (own && Writable(editorFolder)) return editorFolder;
        return UserFolder(QStandardPaths::GenericConfigLocation, QString());
    case TUserFile::Definitions:
        if (own && Writable(editorFolder + "tilesets")) return editorFolder + "tilesets/";
        return UserFolder(QStandardPaths::GenericConfigLocation, "tilesets");
    case TUserFile::Masks:
        if (own && Writable(editorFolder + "tilesets")) return editorFolder + "tilesets/";
        // Masks fall back to the cache location, unlike settings and definitions.
        return UserFolder(QStandardPaths::GenericCacheLocation, QString());
    }
    return editorFolder;
}

QString FindFileNoCase(const QString& folder, const QString& name) {
    const QString exact = folder + name;
    if (QFileInfo::exists(exact)) return exact;
    // An empty folder searches the current directory.
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList entries =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // When several names differ only by case, the first in name order wins.
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return folder + e;
    return exact;
}
