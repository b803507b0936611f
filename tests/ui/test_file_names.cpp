// The names the file dialogs suggest for the open level, and the recent maps' entries as the
// settings keep them and the File menu shows them.
#include "_settings.h"
#include "dialog_folders.h"
#include "recent_maps.h"
#include <QDir>
#include <gtest/gtest.h>

TEST(FileNames, TheSuggestedFileIsTheLevelsNameMadeAFileName) {
    TSettings settings;
    settings.GameFolder = "/game/";
    settings.LevelsFolder = "/no/such/folder";   // gone: the game folder instead
    const struct {
        const char* Shown;   // the level's name as the title shows it
        const char* File;
    } cases[] = {
        {"One", "/game/One.qbl"},
        {"two.tmx", "/game/two.qbl"},          // opened from a file: its map extension goes
        {"two.TMJ", "/game/two.qbl"},
        {"a.b.qbl", "/game/a.b.qbl"},
        {"notes.txt", "/game/notes.txt.qbl"},  // not a map's extension: part of the name
        {"Up/Down", "/game/Up_Down.qbl"},      // no folders made of a level's name
        {"Back\\slash", "/game/Back_slash.qbl"},
        {"tab\there", "/game/tab_here.qbl"},
        {"  Spaced  ", "/game/Spaced.qbl"},
        {"", "/game/level.qbl"},
        {".qbl", "/game/level.qbl"},
        {".hidden", "/game/level.hidden.qbl"},  // never a hidden file
    };
    for (const auto& c : cases)
        EXPECT_EQ(SuggestedFile(settings, TFolderKind::Levels, c.Shown, "qbl"), c.File) << c.Shown;
}

TEST(FileNames, RecentMapEntriesAreReadAndShown) {
    const struct {
        const char* Entry;
        bool IsLevel;
        int Slot;
        const char* Name;
        const char* Caption;   // as item 1 of the menu
    } cases[] = {
        {"level:0:Field", true, 0, "Field", "&1 Field (level 0)"},
        {"level:12:A:B", true, 12, "A:B", "&1 A:B (level 12)"},
        {"level:3:Tom & Jerry", true, 3, "Tom & Jerry", "&1 Tom && Jerry (level 3)"},
        {"level:4:", true, 4, "", "&1  (level 4)"},
        {"file:/maps/two.qbl", false, -1, "/maps/two.qbl", "&1 /maps/two.qbl"},
        {"file:/maps/R&D.tmx", false, -1, "/maps/R&D.tmx", "&1 /maps/R&&D.tmx"},
        // Not understood: nothing to open.
        {"level:x:Field", false, -1, "", "&1 "},
        {"level:-1:Field", false, -1, "", "&1 "},
        {"level::Field", false, -1, "", "&1 "},
        {"level:5", false, -1, "", "&1 "},
        {"/maps/two.qbl", false, -1, "", "&1 "},
    };
    for (const auto& c : cases) {
        const TRecentMap r = ParseRecentMap(c.Entry);
        EXPECT_EQ(r.IsLevel, c.IsLevel) << c.Entry;
        EXPECT_EQ(r.Slot, c.Slot) << c.Entry;
        EXPECT_EQ(r.Name, c.Name) << c.Entry;
        EXPECT_EQ(RecentMapCaption(0, c.Entry), c.Caption) << c.Entry;
    }
    EXPECT_EQ(RecentMapCaption(7, "level:1:Meadow"), "&8 Meadow (level 1)");

    // What the window remembers reads back as it was.
    const TRecentMap level = ParseRecentMap(RecentLevelEntry(9, "Cave: 2"));
    EXPECT_TRUE(level.IsLevel);
    EXPECT_EQ(level.Slot, 9);
    EXPECT_EQ(level.Name, "Cave: 2");
    const TRecentMap file = ParseRecentMap(RecentFileEntry("maps/one.tmj"));
    EXPECT_FALSE(file.IsLevel);
    EXPECT_EQ(file.Name, QDir::current().absoluteFilePath("maps/one.tmj"));
}

TEST(FileNames, ARecentMapComesFirstOnceAndTheOldestGo) {
    QStringList list{"a", "b", "c"};
    AddRecentMap(list, "b", 3);
    EXPECT_EQ(list, QStringList({"b", "a", "c"}));
    AddRecentMap(list, "d", 3);
    EXPECT_EQ(list, QStringList({"d", "b", "a"}));
    AddRecentMap(list, "e", 2);
    EXPECT_EQ(list, QStringList({"e", "d"}));
}
