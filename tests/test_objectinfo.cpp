// The object behaviour catalogue and the entries of the behaviour list.
#include "_objectinfo.h"
#include "_settings.h"
#include "raw_archive.h"

#include <gtest/gtest.h>

namespace {

struct ObjectInfoTest : ::testing::Test {
    QTemporaryDir Dir;
    TSettings Settings;
    TObjectInfo Info{Settings};
    // The folder needs the trailing slash because Write appends "config/..." straight onto it.
    ObjectInfoTest() { Settings.EditorFolder = Dir.path() + '/'; }
    void Write(const QByteArray& text) {
        raw::WriteFile(Settings.EditorFolder + "config/obj_behaviors.ini", text);
    }
};

TEST_F(ObjectInfoTest, OnlySectionsNumberedZeroToFortyNineNameBehaviours) {
    // Sections 50, -1 and "abc" lie outside 0 to 49, and section 7 has no name key, so only 3 and
    // 49 get names; "NAME" still counts as the name key.
    Write("[3]\nname=Walker\n[49]\nNAME=Last one\nother=x\n[50]\nname=Too far\n[-1]\nname=Neg\n"
          "[abc]\nname=Text\n[7]\nlabel=no name key\n");
    Info.Load();
    for (int n = 0; n < TObjectInfo::BehaviorCount; ++n) {
        const QString expected = n == 3 ? "Walker" : n == 49 ? "Last one" : "";
        EXPECT_EQ(Info.Behaviors[n].Name, expected) << n;
    }
}

TEST_F(ObjectInfoTest, EntriesCarryTheNumberAndTheName) {
    Write("[12]\nname=Bouncer\n");
    Info.Load();
    const QStringList entries = Info.BehaviorEntries();
    // One entry for each of the 50 slots, named or not, each formatted as "number - name".
    ASSERT_EQ(entries.size(), 50);
    EXPECT_EQ(entries[12], "12 - Bouncer");
    EXPECT_EQ(entries[13], "13 - ");
    EXPECT_EQ(entries[0], "0 - ");
    EXPECT_EQ(entries[49], "49 - ");
}

TEST_F(ObjectInfoTest, MissingFileLeavesEveryNameEmpty) {
    // A name set before Load, with no file written, must still come out empty, so Load clears old
    // names when the file is missing.
    Info.Behaviors[5].Name = "stale";
    Info.Load();
    for (const QString& e : Info.BehaviorEntries()) EXPECT_TRUE(e.endsWith(" - ")) << e.toStdString();
}

}  // namespace
