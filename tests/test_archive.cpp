// The game archive: release detection and its messages, the release configuration, the entry
// table, byte reads and in-place writes, and the held-open bracket.
#include "_archive.h"
#include "_errors.h"
#include "_prompts.h"
#include "_settings.h"
#include "raw_archive.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Entries of 10, 0, 5 and 7 bytes with recognisable contents.
std::vector<QByteArray> SmallEntries() {
    // The empty second entry gives a slot whose start and end are the same offset. The four sizes
    // add up to 22 content bytes, so with the 26-byte table the archive is 48 bytes.
    return {QByteArray("0123456789"), QByteArray(), QByteArray("ABCDE"), QByteArray("abcdefg")};
}

struct ArchiveTest : ::testing::Test {
    QTemporaryDir Dir;
    // Members are initialised in declaration order, so Dir exists before Folder reads its path.
    // Archive is declared after Settings and Prompts, so the references it takes are already
    // built.
    QString Folder = Dir.path() + '/';
    TSettings Settings;
    TScriptedPrompts Prompts;
    TArchive Archive{Settings, Prompts};

    // The editor and game folders are the same temporary directory, so the archive and config/ are
    // both looked up there.
    ArchiveTest() {
        Settings.EditorFolder = Folder;
        Settings.GameFolder = Folder;
    }
    QByteArray WriteArchive(const std::vector<QByteArray>& entries, const QString& name = "QUORBEL.LBR") {
        QByteArray bytes = raw::Archive(entries);
        raw::WriteFile(Folder + name, bytes);
        return bytes;
    }
    void WriteConfig(const QString& name, const QByteArray& text) {
        raw::WriteFile(Folder + "config/" + name, text);
    }
    // How often this process has the archive open (the game must be able to open it meanwhile).
    int OpenHandles() const {
        int n = 0;
        // Each entry under /proc/self/fd is a link to an open file. Comparing against the
        // archive's resolved path counts only this process's handles on the archive, not the
        // handle used to list the directory.
        const QString target = QFileInfo(Archive.FileName).canonicalFilePath();
        for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files))
            if (fd.symLinkTarget() == target) ++n;
        return n;
    }
};

// The archive is 48 bytes, and both Second and Third give that size. Second is picked, so the
// first match in file order wins and the later equal one is ignored.
TEST_F(ArchiveTest, SizeMatchingTheSecondOfThreeReleasesSelectsIt) {
    const QByteArray bytes = WriteArchive(SmallEntries());
    WriteConfig("versions.ini", "[Versions]\nFirst=12\nSecond=" + QByteArray::number(bytes.size()) +
                                    "\nThird=" + QByteArray::number(bytes.size()) + "\n");
    WriteConfig("Second.ini", "[Basic]\nFirst_Level_File_Index=3\n[Tilesets]\nRock=1.2\n"
                              "[Levels]\nOne=1\n");
    WriteConfig("Third.ini", "[Basic]\nFirst_Level_File_Index=9\n");
    Archive.Load();
    EXPECT_TRUE(Archive.Exists);
    EXPECT_EQ(Archive.FileSize, bytes.size());
    EXPECT_EQ(Archive.VersionName, "Second");
    EXPECT_EQ(Archive.FirstLevelEntry, 3);
    EXPECT_EQ(Archive.TilesetCount, 1);
    EXPECT_TRUE(Prompts.Boxes.empty());
    EXPECT_EQ(Archive.EntryCount, 4);
}

// None of the sizes is 48 and Broken is not a number. The last listed release supplies the
// configuration, but VersionName stays empty because nothing was recognised.
TEST_F(ArchiveTest, NoMatchingSizeWarnsAndUsesTheLastRelease) {
    WriteArchive(SmallEntries());
    WriteConfig("versions.ini", "[Versions]\nOld=1\nBroken=not a number\nNewest=99\n");
    WriteConfig("Newest.ini", "[Basic]\nFirst_Level_File_Index=2\n");
    Archive.Load();
    EXPECT_EQ(Archive.VersionName, "");
    EXPECT_EQ(Archive.FirstLevelEntry, 2);
    ASSERT_EQ(Prompts.Boxes.size(), 1u);
    EXPECT_EQ(Prompts.Boxes[0].Title, "Error");
    EXPECT_EQ(Prompts.Boxes[0].Icon, TPromptIcon::Warning);
    EXPECT_EQ(Prompts.Boxes[0].Text,
              "Could not detect your game version - the QUORBEL.LBR file size does not match any "
              "known size.\rUsing settings for this version: Newest\rThe levels and graphics may "
              "be broken.");
}

// Without versions.ini the release name is empty, so the configuration file read is "config/.ini".
// The warning then shows an empty name before the line break.
TEST_F(ArchiveTest, MissingReleaseListUsesTheConfigurationNamedJustIni) {
    WriteArchive(SmallEntries());
    WriteConfig(".ini", "[Tilesets]\nOnly=1.2\n");
    Archive.Load();
    ASSERT_EQ(Prompts.Boxes.size(), 1u);
    EXPECT_TRUE(Prompts.Boxes[0].Text.contains("Using settings for this version: \r"));
    EXPECT_EQ(Archive.VersionName, "");
    ASSERT_EQ(Archive.Tilesets.size(), 1u);
    EXPECT_EQ(Archive.Tilesets[0].Name, "Only");
    // 116 is the first level entry used when the configuration has no Basic section.
    EXPECT_EQ(Archive.FirstLevelEntry, 116);
}

// Even when the archive is absent, FileName holds the upper-case path, and the release
// configuration is not read.
TEST_F(ArchiveTest, MissingArchiveShowsTheFatalErrorAndLoadsNothing) {
    WriteConfig("versions.ini", "[Versions]\nA=1\n");
    WriteConfig("A.ini", "[Tilesets]\nRock=1.2\n");
    Archive.Load();
    EXPECT_FALSE(Archive.Exists);
    EXPECT_EQ(Archive.FileName, Folder + "QUORBEL.LBR");
    EXPECT_EQ(Archive.TilesetCount, 0);
    EXPECT_EQ(Archive.EntryCount, 0);
    ASSERT_EQ(Prompts.Boxes.size(), 1u);
    EXPECT_EQ(Prompts.Boxes[0].Title, "Fatal Error");
    EXPECT_EQ(Prompts.Boxes[0].Icon, TPromptIcon::Error);
    EXPECT_EQ(Prompts.Boxes[0].Text,
              "Could not find game data (QUORBEL.LBR) file.\rPlease copy the editor into your "
              "QRBL game folder\ror specify the game folder in QuorbelEditor.ini file.");
}

// The file is found by a name that differs only in letter case, and FileName keeps the name found
// on disk.
TEST_F(ArchiveTest, ArchiveWithALowerCaseNameIsFound) {
    const QByteArray bytes = WriteArchive(SmallEntries(), "quorbel.lbr");
    WriteConfig("versions.ini", "[Versions]\nA=" + QByteArray::number(bytes.size()) + "\n");
    Archive.Load();
    EXPECT_TRUE(Archive.Exists);
    EXPECT_EQ(Archive.FileName, Folder + "quorbel.lbr");
    EXPECT_EQ(Archive.VersionName, "A");
    EXPECT_EQ(Archive.EntryCount, 4);
}

TEST_F(ArchiveTest, ReleaseConfigurationListsInFileOrder) {
    // Spaces around the key, the dot and the numbers are accepted for "ice". In Levels, One=2
    // stores tileset 1, while Four=1, the empty Two and the non-numeric Three all end up at
    // tileset 0.
    WriteConfig("r.ini", "[Tilesets]\nRock=12.13\nice = 14 . 15\n[Levels]\nOne=2\nTwo=\nThree=x\n"
                         "Four=1\n");
    Archive.LoadVersionConfig(Folder + "config/r.ini");
    EXPECT_EQ(Archive.FirstLevelEntry, 116);   // no "Basic"
    ASSERT_EQ(Archive.TilesetCount, 2);
    EXPECT_EQ(Archive.Tilesets[1].Name, "ice");
    EXPECT_EQ(Archive.Tilesets[0].TilesEntry, 12);
    EXPECT_EQ(Archive.Tilesets[0].PaletteEntry, 13);
    EXPECT_EQ(Archive.Tilesets[1].PaletteEntry, 15);
    ASSERT_EQ(Archive.LevelCount, 4);
    std::vector<int> tilesets;
    for (const TLevelInfo& l : Archive.Levels) tilesets.push_back(l.Tileset);
    EXPECT_EQ(tilesets, std::vector<int>({1, 0, 0, 0}));
    EXPECT_EQ(Archive.Levels[2].Name, "Three");
    // FindLevelByTileset returns the first level with that tileset. Tileset 0 gives Two (level 1)
    // even though Three and Four also use it, and a tileset no level uses gives -1.
    EXPECT_EQ(Archive.FindLevelByTileset(0), 1);
    EXPECT_EQ(Archive.FindLevelByTileset(1), 0);
    EXPECT_EQ(Archive.FindLevelByTileset(2), -1);
}

TEST_F(ArchiveTest, MalformedTilesetValueIsAConversionErrorThatChangesNothing) {
    WriteConfig("good.ini", "[Basic]\nFirst_Level_File_Index=5\n[Tilesets]\nRock=1.2\n[Levels]\nA=1\n");
    Archive.LoadVersionConfig(Folder + "config/good.ini");
    // Each bad value must raise EConvertError naming the file and the key. Afterwards everything
    // from good.ini must still be there (first level 5, not 9; Ice not added), so a failed load
    // changes nothing.
    for (const char* value : {"12", "12.", "x.13", "12.y", ""}) {
        WriteConfig("bad.ini", QByteArray("[Basic]\nFirst_Level_File_Index=9\n[Tilesets]\nIce=3.4\n"
                                          "Broken=") + value + "\n");
        try {
            Archive.LoadVersionConfig(Folder + "config/bad.ini");
            ADD_FAILURE() << value << " was accepted";
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.Message.contains(Folder + "config/bad.ini")) << e.what();
            EXPECT_TRUE(e.Message.contains("Broken")) << e.what();
        }
        EXPECT_EQ(Archive.FirstLevelEntry, 5);
        ASSERT_EQ(Archive.Tilesets.size(), 1u);
        EXPECT_EQ(Archive.Tilesets[0].Name, "Rock");
        EXPECT_EQ(Archive.LevelCount, 1);
    }
}

TEST_F(ArchiveTest, EntryOffsetsAndEndsWithTheLastEntryEndingAtTheFileEnd) {
    const QByteArray bytes = WriteArchive(SmallEntries());
    Archive.Load();
    // The table is a 2-byte count followed by 6 bytes per entry, so four entries put the first
    // entry at 26.
    const uint32_t first = 2 + 6 * 4;
    EXPECT_EQ(Archive.EntryOffset(0), first);
    EXPECT_EQ(Archive.EntryEnd(0), first + 10);
    EXPECT_EQ(Archive.EntryOffset(1), Archive.EntryEnd(1));   // an empty slot
    EXPECT_EQ(Archive.EntryEnd(3), uint32_t(bytes.size()));
    // Index 4 is one past the last entry and -1 is below the first. Both are refused rather than
    // read from outside the table.
    EXPECT_THROW(Archive.EntryOffset(4), EInOutError);
    EXPECT_THROW(Archive.EntryOffset(-1), EInOutError);

    char buf[5] = {};
    Archive.ReadBytes(buf, Archive.EntryOffset(2), 5);
    EXPECT_EQ(QByteArray(buf, 5), "ABCDE");
}

TEST_F(ArchiveTest, DamagedEntryTablesAreClearErrors) {
    struct Case {
        const char* Name;
        QByteArray Bytes;
    };
    // A count of 9 needs 2 + 9 × 6 = 56 bytes of table, but only 14 bytes follow. The one-byte
    // file cannot even hold the count.
    QByteArray longTable;                       // claims 9 entries, holds 2
    raw::U16(longTable, 9);
    longTable += QByteArray(12, '\0');
    const Case cases[] = {{"one byte", QByteArray(1, '\x01')}, {"short table", longTable}};
    for (const Case& c : cases) {
        raw::WriteFile(Folder + "QUORBEL.LBR", c.Bytes);
        // A fresh archive for each case shows that a failed Load leaves no partial table behind
        // and no handle held open.
        TArchive archive(Settings, Prompts);
        try {
            archive.Load();
            ADD_FAILURE() << c.Name << " was accepted";
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message.contains(Folder + "QUORBEL.LBR")) << e.what();
        }
        EXPECT_EQ(archive.EntryCount, 0) << c.Name;
        EXPECT_FALSE(archive.HeldOpen);
    }
}

TEST_F(ArchiveTest, EntriesThatLieOutsideTheFileAreRefusedWhenUsed) {
    QByteArray bytes;
    raw::U16(bytes, 3);
    // The table for three entries ends at 2 + 18 = 20, so entry 0 starts there. Entry 2 at 19
    // overlaps the table but is still accepted: entries are checked only against the file size and
    // each other.
    for (uint32_t offset : {20u, 500u, 19u}) {   // entry 1 past the end, entry 2 before entry 1
        raw::U16(bytes, 0);
        raw::U32(bytes, offset);
    }
    bytes += QByteArray(30 - bytes.size(), 'x');
    raw::WriteFile(Folder + "QUORBEL.LBR", bytes);
    Archive.Load();
    ASSERT_EQ(Archive.EntryCount, 3);
    EXPECT_EQ(Archive.EntryOffset(0), 20u);
    try {
        // An entry ends where the next one starts, here 500, which is past the 30-byte file.
        Archive.EntryEnd(0);   // ends where entry 1 starts: past the file
        ADD_FAILURE();
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message.contains("entry 0")) << e.what();
    }
    EXPECT_THROW(Archive.EntryOffset(1), EInOutError);
    EXPECT_EQ(Archive.EntryOffset(2), 19u);
    // The last entry ends at the file size, 30.
    EXPECT_EQ(Archive.EntryEnd(2), 30u);
    // Only the in-memory table is changed. It now gives entry 1 the range 25 to 22, an end before
    // its start.
    Archive.Entries[1].Offset = 25;
    Archive.Entries[2].Offset = 22;
    try {
        Archive.EntryEnd(1);   // entry 2 starts before entry 1: an end before the start
        ADD_FAILURE();
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message.contains("before it starts")) << e.what();
    }
}

TEST_F(ArchiveTest, ReadingPastTheEndFailsNamingFileOffsetAndCount) {
    const QByteArray bytes = WriteArchive(SmallEntries());
    Archive.Load();
    char buf[16];
    try {
        // Eight bytes from offset 45 would reach 53, five past the 48-byte end. The message must
        // name the file, the offset 45 and the count.
        Archive.ReadBytes(buf, bytes.size() - 3, 8);
        ADD_FAILURE();
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message.contains(Archive.FileName)) << e.what();
        EXPECT_TRUE(e.Message.contains(QString::number(bytes.size() - 3))) << e.what();
        EXPECT_TRUE(e.Message.contains("8 bytes")) << e.what();
    }
    EXPECT_EQ(OpenHandles(), 0);
}

TEST_F(ArchiveTest, WritesOverwriteInPlaceAndNeverGrowTheFile) {
    const QByteArray bytes = WriteArchive(SmallEntries());
    Archive.Load();
    // The offset is 26 + 10 + 0 = 36, and the slot is 5 bytes long.
    const uint32_t at = Archive.EntryOffset(2);

    // Reading a slot and writing it back unchanged leaves the file identical.
    QByteArray slot(int(Archive.EntryEnd(2) - at), '\0');
    // Each bracket is forced shut before the next one opens, so the read and the write use
    // separate handles. A write opened with 2 matches OpenMode 2 seen after a write in the held
    // test.
    Archive.OpenFile(0, true);
    Archive.ReadBytes(slot.data(), at, slot.size());
    Archive.CloseFile(true);
    Archive.OpenFile(2, true);
    Archive.WriteBytes(slot.constData(), at, slot.size());
    Archive.CloseFile(true);
    EXPECT_EQ(raw::ReadFile(Archive.FileName), bytes);

    // This write is outside any bracket, and it must still land at 37 and 38 only.
    Archive.WriteBytes("xy", at + 1, 2);
    QByteArray expected = bytes;
    expected.replace(int(at) + 1, 2, "xy");
    EXPECT_EQ(raw::ReadFile(Archive.FileName), expected);

    // Five bytes at 46 would end at 51. The write is refused whole: the file neither grows nor
    // gets the two bytes that would fit.
    EXPECT_THROW(Archive.WriteBytes("12345", bytes.size() - 2, 5), EInOutError);
    EXPECT_EQ(raw::ReadFile(Archive.FileName), expected);
    EXPECT_EQ(OpenHandles(), 0);
}

TEST_F(ArchiveTest, HeldBracketKeepsOneOpenFileAndSingleAccessesCloseIt) {
    WriteArchive(SmallEntries());
    Archive.Load();
    EXPECT_EQ(OpenHandles(), 0);
    char c;
    // A single access opens the file and closes it again.
    Archive.ReadBytes(&c, 0, 1);
    EXPECT_EQ(OpenHandles(), 0);

    Archive.OpenFile(0, true);
    Archive.ReadBytes(&c, 2, 1);
    // Without force the bracket stays open, so the next accesses reuse its handle.
    Archive.CloseFile(false);   // not forced: the bracket holds
    EXPECT_TRUE(Archive.HeldOpen);
    EXPECT_EQ(OpenHandles(), 1);
    // The held handle was opened for reading. The write replaces it with a writing one, and the
    // handle count must stay at one, not two.
    Archive.WriteBytes("Z", Archive.EntryOffset(0), 1);   // reopens for writing, still held
    EXPECT_TRUE(Archive.HeldOpen);
    EXPECT_EQ(Archive.OpenMode, 2);
    EXPECT_EQ(OpenHandles(), 1);
    Archive.ReadBytes(&c, Archive.EntryOffset(0), 1);
    EXPECT_EQ(c, 'Z');
    Archive.CloseFile(true);
    EXPECT_FALSE(Archive.HeldOpen);
    EXPECT_EQ(OpenHandles(), 0);

    // An I/O error inside a bracket ends the bracket: nothing stays open.
    Archive.OpenFile(0, true);
    // Offset 1000 is past the file. The failure closes the handle and clears HeldOpen, so the
    // forced close that follows has nothing left to close.
    EXPECT_THROW(Archive.ReadBytes(&c, 1000, 1), EInOutError);
    EXPECT_FALSE(Archive.HeldOpen);
    EXPECT_EQ(OpenHandles(), 0);
    Archive.CloseFile(true);
}

TEST_F(ArchiveTest, OpeningAVanishedArchiveFailsWithoutCreatingIt) {
    WriteArchive(SmallEntries());
    Archive.Load();
    QFile::remove(Archive.FileName);
    char c = 'x';
    // The write must open the missing file without creating it, so the failure leaves no new empty
    // archive behind.
    EXPECT_THROW(Archive.WriteBytes(&c, 0, 1), EInOutError);
    EXPECT_FALSE(QFile::exists(Archive.FileName));
    EXPECT_FALSE(Archive.HeldOpen);
}

}  // namespace
