#pragma once
// The entries of the recent maps as the settings keep them, newest first: "level:SLOT:NAME" for
// a level of the archive, "file:PATH" for an imported level file or Tiled map.
#include <QString>
#include <QStringList>

struct TRecentMap {
    bool IsLevel = false;
    int Slot = -1;
    QString Name;   // the level's name, or the file's path; empty for an entry not understood
};

TRecentMap ParseRecentMap(const QString& entry);
QString RecentLevelEntry(int slot, const QString& name);
QString RecentFileEntry(const QString& fileName);   // with the file's absolute path
// `entry` first in `list`, once; the oldest go beyond `maxCount`.
void AddRecentMap(QStringList& list, const QString& entry, int maxCount);
// The caption of item `index` (from 0) of the menu: "&1 Field (level 0)", "&2 /maps/two.qbl";
// an '&' of a name is shown, not taken for an accelerator.
QString RecentMapCaption(int index, const QString& entry);
