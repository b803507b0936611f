#include "_savegame.h"
#include "_archive.h"
#include "_errors.h"
#include "_map.h"
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstring>

namespace {

void PutU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

}  // namespace

QString FindDataDat(const QString& gameFolder) { return FindFileNoCase(gameFolder, "DATA.DAT"); }

void WriteTestSave(const QString& dataDatPath, const TMap& map, int difficulty) {
    if (map.LevelIndex < 0)
        throw EInOutError(dataDatPath + ": no test save written, the level is not saved in the game archive");
    if (!QFileInfo(dataDatPath).isFile())
        throw EInOutError(dataDatPath + ": the save-game file does not exist");
    QFile file(dataDatPath);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        throw EInOutError(dataDatPath + ": cannot open the save-game file (" + file.errorString() + ")");
    uint8_t r[TestSaveSize];
    const qint64 got = file.read(reinterpret_cast<char*>(r), TestSaveSize);
    if (got != TestSaveSize)
        throw EInOutError(QString("%1: the save-game file holds %2 bytes, fewer than the %3 of its first record")
                              .arg(dataDatPath).arg(file.size()).arg(TestSaveSize));

    static const uint8_t name[7] = {45, 30, 44, 45, 38, 26, 41};   // "TESTMAP", letter code - 39
    std::memset(r, 0, 24);
    std::memcpy(r, name, sizeof name);
    PutU16(r + 24, map.Block.FinishX);
    PutU16(r + 26, map.Block.FinishY);
    PutU16(r + 28, uint16_t(difficulty - 1));   // 65535 easy, 0 moderate, 1 hard
    PutU16(r + 34, uint16_t(map.LevelIndex / 9));
    PutU16(r + 36, 9);
    std::memset(r + 38, 0, 27);
    std::memset(r + 103, 255, 6);
    r[102] = 0;

    if (!file.seek(0) || file.write(reinterpret_cast<const char*>(r), TestSaveSize) != TestSaveSize)
        throw EInOutError(dataDatPath + ": cannot write the save-game file (" + file.errorString() + ")");
    if (!file.flush())
        throw EInOutError(dataDatPath + ": cannot write the save-game file (" + file.errorString() + ")");
    file.close();
}
