// INI text as each of the editor's INI files: the file itself (written back byte for byte), the
// settings, the release configuration, a tileset definition with presets, the behaviour names.
// The settings and presets are written back on the inputs that FuzzWrites picks.
#include "_errors.h"
#include "_ini.h"
#include "env.h"

namespace {
struct TWindows : TSettingsWindows {
    QRect Main{190, 60, 950, 650};
    QPoint Dialogs[3] = {{192, 114}, {365, 188}, {192, 114}};
    bool AllLayers = false, Predefined = false;
    QRect MainWindowBounds() const override { return Main; }
    void SetMainWindowLeft(int v) override { Main.moveLeft(v); }
    void SetMainWindowTop(int v) override { Main.moveTop(v); }
    void SetMainWindowWidth(int v) override { Main.setWidth(v); }
    void SetMainWindowHeight(int v) override { Main.setHeight(v); }
    bool AllLayersChecked() const override { return AllLayers; }
    void SetAllLayersChecked(bool v) override { AllLayers = v; }
    bool UsePredefinedTilesChecked() const override { return Predefined; }
    void SetUsePredefinedTilesChecked(bool v) override { Predefined = v; }
    QPoint DialogPosition(int d) const override { return Dialogs[d]; }
    void SetDialogLeft(int d, int v) override { Dialogs[d].setX(v); }
    void SetDialogTop(int d, int v) override { Dialogs[d].setY(v); }
};
}  // namespace

int FuzzIni(const uint8_t* data, size_t size) {
    FuzzStart();
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    WriteFuzzFile("fuzz.ini", text);
    {
        TIniFile ini(FuzzFolder() + "fuzz.ini");
        FUZZ_CHECK(ini.ToBytes() == text);
        // Writing a key's own value changes nothing.
        for (const QString& section : ini.Sections())
            for (const auto& kv : ini.KeyValues(section))
                ini.WriteString(section, kv.first, ini.ReadString(section, kv.first, QString()));
        FUZZ_CHECK(ini.ToBytes() == text);
        // A written value reads back as written.
        const QString value = QString::fromUtf8("/home/Игры/") + QString::number(size);
        ini.WriteString("Fuzz", "Key", value);
        ini.WriteInteger("Preferences", "TestMapDifficulty", int(size) - 7);
        WriteFuzzFile("fuzz2.ini", ini.ToBytes());
        const TIniFile again(FuzzFolder() + "fuzz2.ini");
        FUZZ_CHECK(again.ReadString("Fuzz", "Key", QString()) == value);
        FUZZ_CHECK(again.ReadInteger("Preferences", "TestMapDifficulty", 0) == int(size) - 7);
    }

    TFuzzEngine e(false);
    // The settings, read in two phases and written back.
    WriteFuzzFile("QuorbelEditor.ini", text);
    TWindows windows;
    e->Settings.Load(&windows);
    e->Settings.LoadDialogPositions(&windows);
    const bool writes = FuzzWrites(data, size);
    if (writes) e->Settings.Save(&windows);
    // The release configuration.
    WriteFuzzFile("config/Fuzz.ini", text);
    try {
        e->Archive.LoadVersionConfig(FuzzFolder() + "config/Fuzz.ini");
        FUZZ_CHECK(e->Archive.FirstLevelEntry >= 0 && e->Archive.FirstLevelEntry <= 65535);
    } catch (const EEditorError&) {
    }
    // A tileset definition with its presets, read and written back.
    WriteFuzzFile("tilesets/T.ini", text);
    e->Archive.Tilesets = {TTilesetInfo{"T", 1, 0}};
    e->Archive.TilesetCount = 1;
    e->Tileset.Current = 0;
    try {
        e->Tileset.LoadDefinition();
        e->Tileset.PresetsModified = writes;
        e->Tileset.SavePresets();
    } catch (const EEditorError&) {
    }
    // The behaviour names.
    WriteFuzzFile("config/obj_behaviors.ini", text);
    e->ObjectInfo.Load();
    FUZZ_CHECK(e->ObjectInfo.BehaviorEntries().size() == TObjectInfo::BehaviorCount);
    return 0;
}
