/*
 * Reads behaviour names from config/obj_behaviors.ini, whose sections are named by behaviour
 * number, and lists all of them as "number - name" entries.
 */
#include "_objectinfo.h"

#include "_ini.h"
#include "_settings.h"

void TObjectInfo::Load() {
    // Cleared first, so a number absent from the file gets no name rather than one left from an
    // earlier Load.
    for (TObjBehaviorInfo& b : Behaviors) b.Name.clear();
    const TIniFile ini(Settings.EditorFolder + "config/obj_behaviors.ini");
    for (const QString& section : ini.Sections()) {
        int number = -1;
        if (!TryStrToInt(section, number)) number = -1;
        // Sections named "abc" or "50" are skipped.
        if (number >= 0 && number < BehaviorCount)
            Behaviors[number].Name = ini.ReadString(section, "name", QString());
    }
}

QStringList TObjectInfo::BehaviorEntries() const {
    QStringList entries;
    for (int n = 0; n < BehaviorCount; ++n)
        entries << QString::number(n) + " - " + Behaviors[n].Name;
    return entries;
}
