/*
 * Turns the first record of the game's save-game file into a saved game for the level under test,
 * changing only those bytes in place. WriteTestSave reads the record, patches a copy of it, lets
 * `backups` act before the first write, and then calls WriteInPlace with both the new and the old
 * bytes, so a failed write can be undone. Whether the old bytes were put back decides which error
 * text is thrown.
 */
#include "_savegame.h"
#include "_folders.h"
#include "_errors.h"
#include "_gamefiles.h"
#include "_map.h"
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstring>

namespace {

// Little-endian: 0x1234 is stored as 0x34, then 0x12.
void PutU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

}  // namespace

QString FindDataDat(const QString& gameFolder) { return FindFileNoCase(gameFolder, "DATA.DAT"); }

void WriteTestSave(const QString& dataDatPath, const TMap& map, int difficulty,
                   TGameFileBackups& backups) {
    if (map.LevelIndex < 0)
        throw EInOutError(dataDatPath + ": no test save written, the level is not saved in the game archive");
    if (!QFileInfo(dataDatPath).isFile())
        throw EInOutError(dataDatPath + ": the save-game file does not exist");
    QFile file(dataDatPath);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        throw EInOutError(dataDatPath + ": cannot open the save-game file (" + file.errorString() + ")");
    uint8_t r[TestSaveSize];
    const qint64 got = file.read(reinterpret_cast<char*>(r), TestSaveSize);
    // A file shorter than one record is rejected before anything is written.
    if (got != TestSaveSize)
        throw EInOutError(QString("%1: the save-game file holds %2 bytes, fewer than the %3 of its first record")
                              .arg(dataDatPath).arg(file.size()).arg(TestSaveSize));

    // The unpatched record is handed to WriteInPlace so that a failed write can put it back.
    uint8_t old[TestSaveSize];
    std::memcpy(old, r, TestSaveSize);
    static const uint8_t name[7] = {45, 30, 44, 45, 38, 26, 41};   // "TESTMAP", letter code - 39
    // Clears the whole 24-byte name field first, so the bytes after the seven letters are zero.
    std::memset(r, 0, 24);
    std::memcpy(r, name, sizeof name);
    PutU16(r + 24, map.Block.FinishX);
    PutU16(r + 26, map.Block.FinishY);
    // 65535 easy, 0 moderate, 1 hard; any other setting wraps the same way (unsigned arithmetic).
    PutU16(r + 28, uint16_t(uint32_t(difficulty) - 1u));
    // Example: level index 20 gives 2.
    PutU16(r + 34, uint16_t(map.LevelIndex / 9));
    PutU16(r + 36, 9);
    std::memset(r + 38, 0, 27);
    std::memset(r + 103, 255, 6);
    r[102] = 0;

    // Must come before the write, because a backup that cannot be made throws and leaves the file
    // untouched.
    backups.BeforeFirstWrite(dataDatPath);
    const TInPlaceResult w = WriteInPlace(file.handle(), 0, r, old, TestSaveSize);
    if (!w.Ok) {
        const QString backup = backups.Made(dataDatPath)
            ? QString("Its copy from before this session's first write is %1.")
                  .arg(TGameFileBackups::BackupPath(dataDatPath))
            : QString("No backup copy of it was made in this session.");
        if (w.Restored)
            throw EInOutError(QString("%1: cannot write the save-game file (%2). The old bytes were "
                                      "put back: the file is as it was. %3")
                                  .arg(dataDatPath, w.Error, backup));
        throw EInOutError(QString("%1: cannot write the save-game file (%2), and the old bytes could "
                                  "not be put back (%3): its first record is damaged. %4")
                              .arg(dataDatPath, w.Error, w.RestoreError, backup));
    }
    file.close();
}
