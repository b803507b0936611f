// The save-game record that a test launch writes into DATA.DAT.
#include "map_fixture.h"
#include "_errors.h"
#include "_savegame.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each byte is (i * 37 + 11) mod 256, so neighbouring bytes differ and any byte the save
// overwrites shows up. Byte 0 is 11, byte 1 is 48 and byte 7 is 14.
QByteArray Patterned(int size) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i) b[i] = char((i * 37 + 11) & 0xFF);
    return b;
}

void Write(const QString& path, const QByteArray& data) {
    QFile f(path);
    // A failed ASSERT here only returns from this helper. The calling test goes on and then fails
    // when it compares the file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray Read(const QString& path) {
    QFile f(path);
    // An unopenable file reads as an empty array, which never equals a non-empty expectation.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(TestSave, RewritesTheFirstRecordByteForByte) {
    struct TCase {
        int Difficulty, LevelIndex;
        uint8_t Diff0, Diff1, Group;
    };
    // Each case gives a difficulty, a level index and the bytes expected at 28, 29 and 34. For
    // difficulty 2 with level 9, bytes 28 and 29 must be 1 and 0 and byte 34 must be 1.
    const TCase cases[] = {{0, 20, 255, 255, 2}, {1, 8, 0, 0, 0}, {2, 9, 1, 0, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Difficulty);
        QTemporaryDir dir;
        const QString path = dir.filePath("data.dat");   // found whatever its letter case
        const QByteArray before = Patterned(1000);
        Write(path, before);
        TMapBench b(4, 4);
        b.Map.LevelIndex = c.LevelIndex;
        // Both finish coordinates are written little-endian: 0x1234 gives bytes 24-25 as 0x34
        // 0x12, and 0x0305 gives bytes 26-27 as 0x05 0x03.
        b.Map.Block.FinishX = 0x1234;
        b.Map.Block.FinishY = 0x0305;
        ASSERT_EQ(FindDataDat(dir.path() + "/"), path);
        WriteTestSave(FindDataDat(dir.path() + "/"), b.Map, c.Difficulty, b.Engine->Archive.Backups);

        QByteArray want = before;
        const uint8_t name[7] = {45, 30, 44, 45, 38, 26, 41};
        // The first 24 bytes become the seven given bytes followed by zero padding.
        for (int i = 0; i < 24; ++i) want[i] = char(i < 7 ? name[i] : 0);
        const uint8_t mid[] = {0x34, 0x12, 0x05, 0x03, c.Diff0, c.Diff1};
        for (int i = 0; i < 6; ++i) want[24 + i] = char(mid[i]);
        want[34] = char(c.Group), want[35] = 0, want[36] = 9, want[37] = 0;
        for (int i = 38; i < 65; ++i) want[i] = 0;
        want[102] = 0;
        for (int i = 103; i < 109; ++i) want[i] = char(255);
        EXPECT_EQ(Read(path), want);   // bytes 30-33, 65-101 and from 109 on unchanged, same length
    }
}

TEST(TestSave, MissingOrShortFileIsAnErrorAndNothingIsWritten) {
    QTemporaryDir dir;
    TMapBench b(4, 4);
    b.Map.LevelIndex = 3;
    const QString missing = dir.filePath("DATA.DAT");
    EXPECT_THROW(WriteTestSave(missing, b.Map, 1, b.Engine->Archive.Backups), EInOutError);
    EXPECT_FALSE(QFile::exists(missing));

    const QString shortFile = dir.filePath("short.dat");
    // 653 bytes is one short of the 654-byte file accepted below. The error must name both the
    // path and that size.
    Write(shortFile, Patterned(653));
    try {
        WriteTestSave(shortFile, b.Map, 1, b.Engine->Archive.Backups);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message.contains(shortFile)) << e.what();
        EXPECT_TRUE(e.Message.contains("653")) << e.what();
    }
    EXPECT_EQ(Read(shortFile), Patterned(653));
    EXPECT_FALSE(QFile::exists(shortFile + ".bak"));   // nothing to write: no backup either

    const QString exact = dir.filePath("exact.dat");   // exactly one record is enough
    Write(exact, Patterned(654));
    WriteTestSave(exact, b.Map, 1, b.Engine->Archive.Backups);
    EXPECT_EQ(Read(exact).size(), 654);

    // Moving to index -1 makes the same 654-byte file fail, so the level index is checked as well
    // as the file length.
    b.Map.LevelIndex = -1;   // a level without archive slot cannot be tested
    EXPECT_THROW(WriteTestSave(exact, b.Map, 1, b.Engine->Archive.Backups), EInOutError);
}
