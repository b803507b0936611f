// The recent maps' entries: read, made, added and shown.
#include "recent_maps.h"
#include <QFileInfo>

namespace {
const QString LevelPrefix = QStringLiteral("level:");
const QString FilePrefix = QStringLiteral("file:");
}  // namespace

TRecentMap ParseRecentMap(const QString& entry) {
    TRecentMap r;
    if (entry.startsWith(LevelPrefix)) {
        const QString rest = entry.mid(LevelPrefix.size());
        const int colon = rest.indexOf(':');
        bool ok = false;
        // Only a non-empty number before the first colon counts. "level:3:Field" gives slot 3 and
        // name "Field", while "level::x" or "level:a:x" stay entries that are not understood, with
        // IsLevel false and an empty name.
        const int slot = colon > 0 ? rest.left(colon).toInt(&ok) : -1;
        if (ok && slot >= 0) {
            r.IsLevel = true;
            r.Slot = slot;
            // The name keeps any further colons, since only the first colon after the prefix
            // splits.
            r.Name = rest.mid(colon + 1);
        }
    } else if (entry.startsWith(FilePrefix)) {
        r.Name = entry.mid(FilePrefix.size());
    }
    return r;
}

QString RecentLevelEntry(int slot, const QString& name) { return LevelPrefix + QString::number(slot) + ':' + name; }

QString RecentFileEntry(const QString& fileName) { return FilePrefix + QFileInfo(fileName).absoluteFilePath(); }

void AddRecentMap(QStringList& list, const QString& entry, int maxCount) {
    // Removing before prepending moves an entry that is added again to the front instead of
    // listing it twice. Entries match only as exact strings.
    list.removeAll(entry);
    list.prepend(entry);
    while (list.size() > maxCount) list.removeLast();
}

QString RecentMapCaption(int index, const QString& entry) {
    const TRecentMap r = ParseRecentMap(entry);
    const QString text = r.IsLevel ? QString("%1 (level %2)").arg(r.Name).arg(r.Slot) : r.Name;
    // Index 0 gives "&1 ". The '&' is doubled on a copy of the text, because replace works in
    // place.
    return QString("&%1 ").arg(index + 1) + QString(text).replace('&', "&&");
}
