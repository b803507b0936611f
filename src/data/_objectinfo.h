#pragma once
// Names of the 50 object behaviours, from config/obj_behaviors.ini.
#include <QString>
#include <QStringList>
#include <array>

class TSettings;

struct TObjBehaviorInfo {
    QString Name;
};

class TObjectInfo {
public:
    explicit TObjectInfo(const TSettings& settings) : Settings(settings) {}
    static constexpr int BehaviorCount = 50;
    std::array<TObjBehaviorInfo, BehaviorCount> Behaviors;

    void Load();
    // The 50 entries of the behaviour list: "12 - Name", or "13 - " without a name.
    QStringList BehaviorEntries() const;

private:
    const TSettings& Settings;
};
