#pragma once
// The test copy of the game: the level as it stands in the editor, unsaved changes included, is
// tried in a copy of the game folder made for the purpose, so that the user's archive, save-game
// file and backups are never written. The copy is a fresh folder in the temporary folder
// ("quorbel-testcopy-<editor's process id>-XXXXXX"); the level's record goes into the copy's
// archive at the level's slot (with the player's start moved to a chosen cell, if asked), the
// copy's DATA.DAT is prepared as a test launch prepares it, and what DOSBox needs to run the game
// in the copy is handed back. Old copies are removed at the editor's start and close.
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TArchive;
class TMap;
class TSettings;

// The player's start: the object of type 0.
constexpr uint16_t StartObjectType = 0;

// The first object slot that holds the player's start, -1 when the level has none.
int StartObjectSlot(const TMap& map);

// Where the start object (its sprite `width` x `height` level pixels) goes to stand on cell
// (column, row): centred on the cell, its bottom on the cell's bottom edge, as "Align to floor"
// puts an object's bottom on a tile boundary. Coordinates that would fall left of or above the
// level are 0.
QPoint StartPlacement(int width, int height, int column, int row);

// What starts the game in a test copy: the program (DOSBox), its arguments and the folder it runs
// in (the copy).
struct TTestRun {
    QString Folder;   // the copy, ending in '/'
    QString Program;
    QStringList Arguments;
};

struct TTestCopyResult {
    QString Error;   // one line; empty when the copy is made
    TTestRun Run;
};

class TTestCopy {
public:
    // The editor's own words for what stops a test.
    static const QString NoStart;     // "The level has no start (object type 0)."
    static const QString NoSlot;      // "Save the level into the game once before testing it."

    // Where copies are made: the system's temporary folder (tests choose another).
    static QString Root;
    static constexpr const char* Prefix = "quorbel-testcopy-";

    // Makes a copy of the game in `settings.GameFolder` for a test of `map` at
    // `settings.TestMapDifficulty`; with `startCell`, the start object is moved to stand on that
    // cell in the copy (the level itself is not changed). Nothing of the user's game folder is
    // written. On failure the half-made copy is removed and Error says why in one line.
    static TTestCopyResult Make(const TMap& map, const TArchive& archive, const TSettings& settings,
                                std::optional<QPoint> startCell);

    // The record of `map` as it goes into the copy's archive: what a save of it into its slot
    // writes, with the start moved to stand on `startCell` when there is one. Throws EInOutError.
    static std::vector<uint8_t> LevelRecord(const TMap& map, std::optional<QPoint> startCell, qint64& offset);

    // Removes the copies in Root made by this process (`own`) and those of editors that no longer
    // run. Returns how many were removed.
    static int RemoveOldCopies(bool own);

    // For tests: called before each file of the copy is written, with its path in the copy; a
    // non-empty result is the system's words for a failure of that write (as a full disk gives).
    static std::function<QString(const QString& path)> WriteFault;
};
