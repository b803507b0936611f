#pragma once
// The save-game record that a test launch writes: the first 654 bytes of the game's DATA.DAT
// become a saved game named "TESTMAP" for the level being tested.
#include <QString>

class TGameFileBackups;
class TMap;

constexpr int TestSaveSize = 654;

// The game's save-game file in `gameFolder` (found ignoring letter case).
QString FindDataDat(const QString& gameFolder);

// Rewrites the first 654 bytes of `dataDatPath` for a test of `map` at `difficulty` (0 easy,
// 1 moderate, 2 hard); every other byte and the file's length stay as they were. The first write
// of the run leaves a backup copy beside the file (through `backups`). A missing file, one
// shorter than 654 bytes, a level without archive slot or a backup that cannot be made throws
// EInOutError and writes nothing; a write that fails part-way puts the old bytes back.
void WriteTestSave(const QString& dataDatPath, const TMap& map, int difficulty,
                   TGameFileBackups& backups);
