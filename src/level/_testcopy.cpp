/*
 * Builds a throwaway copy of the game folder in which the level as edited can be run, with the
 * user's own files never written. Make checks the map and builds the level record through
 * LevelRecord, which can move the start object. It then copies the game folder into a fresh
 * temporary folder, writes the record into the copy's archive at the offset ArchiveRecord
 * reported, prepares the copy's DATA.DAT and returns the DOSBox command. Any error before the end
 * leaves QTemporaryDir to delete the half-made folder. Folder names carry the process id, which
 * RemoveOldCopies reads back.
 */
#include "_testcopy.h"
#include "_archive.h"
#include "_errors.h"
#include "_gamefiles.h"
#include "_map.h"
#include "_savegame.h"
#include "_settings.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <unistd.h>

const QString TTestCopy::NoStart = QStringLiteral("The level has no start (object type 0).");
const QString TTestCopy::NoSlot = QStringLiteral("Save the level into the game once before testing it.");
QString TTestCopy::Root = QDir::tempPath();
std::function<QString(const QString&)> TTestCopy::WriteFault;

// Scans the slots in order, so with several start objects the lowest slot wins.
int StartObjectSlot(const TMap& map) {
    for (int i = 0; i < MaxObjects; ++i)
        if (map.Block.Objects[i].ObjType == StartObjectType) return i;
    return -1;
}

// Example: a 20 x 24 sprite on column 3, row 5 gives x = 48 + 8 - 10 = 46 and y = 96 - 24 = 72.
QPoint StartPlacement(int width, int height, int column, int row) {
    const int x = 16 * column + 8 - width / 2;
    const int y = 16 * (row + 1) - height;
    return QPoint(std::max(x, 0), std::max(y, 0));
}

namespace {

// Only the low 16 bits of v are kept, low byte first.
void PutU16(uint8_t* p, int v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Files of the game folder that a test copy leaves out: the editor's backups, their cut-off
// temporary copies and rollback records (the game never reads them).
bool LeftOut(const QString& name) {
    // Matches names ending in .bak, in .bak plus a dot and six letters or digits, or in .journal,
    // in any letter case.
    static const QRegularExpression editorFiles(
        QStringLiteral("\\.(bak|bak\\.[A-Za-z0-9]{6}|journal)$"), QRegularExpression::CaseInsensitiveOption);
    return editorFiles.match(name).hasMatch();
}

QString Fault(const QString& path) { return TTestCopy::WriteFault ? TTestCopy::WriteFault(path) : QString(); }

// Copies `from` to the new file `to`; the error line names the game's file.
QString CopyFile(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return QString("Cannot read %1 for the test copy (%2).").arg(from, in.errorString());
    QFile out(to);
    // NewOnly makes an existing file at `to` an error instead of overwriting it.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QString("Cannot copy %1 into the test copy (%2).").arg(from, out.errorString());
    // The test hook is asked after the target file exists, so a reported failure leaves a partial
    // file for QTemporaryDir to remove.
    const QString fault = Fault(to);
    if (!fault.isEmpty()) return QString("Cannot copy %1 into the test copy (%2).").arg(from, fault);
    QByteArray chunk;
    for (;;) {
        chunk = in.read(1 << 20);
        if (chunk.isEmpty()) {
            // An empty read ends the copy only at end of file with no error; anything else counts
            // as a read failure.
            if (in.error() != QFileDevice::NoError || !in.atEnd())
                return QString("Cannot read %1 for the test copy (%2).").arg(from, in.errorString());
            break;
        }
        if (out.write(chunk) != chunk.size())
            return QString("Cannot copy %1 into the test copy (%2).").arg(from, out.errorString());
    }
    if (!out.flush()) return QString("Cannot copy %1 into the test copy (%2).").arg(from, out.errorString());
    out.close();
    // Gives the copy the source's permissions, such as an executable bit.
    out.setPermissions(in.permissions());
    return QString();
}

// Copies the game folder's files (its subfolders too) into `copy`.
QString CopyGameFolder(const QString& game, const QString& copy) {
    const QDir source(game);
    QDirIterator it(game, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString relative = source.relativeFilePath(from);
        // Test copies made inside the game folder (a temporary folder there) are not copied again.
        if (relative.contains(TTestCopy::Prefix) || LeftOut(relative)) continue;
        // `copy` ends in '/', so this is the copy folder followed by the relative path.
        const QString to = copy + relative;
        const QString folder = QFileInfo(to).absolutePath();
        if (!QDir().mkpath(folder)) return QString("Cannot make the folder %1 of the test copy.").arg(folder);
        const QString error = CopyFile(from, to);
        if (!error.isEmpty()) return error;
    }
    return QString();
}

// Writes `record` at `offset` of the copy's archive.
QString WriteRecord(const QString& archive, const std::vector<uint8_t>& record, qint64 offset) {
    QFile file(archive);
    auto fail = [&](const QString& why) {
        return QString("Cannot write the level into the test copy's %1 (%2).").arg(archive, why);
    };
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) return fail(file.errorString());
    const QString fault = Fault(archive);
    if (!fault.isEmpty()) return fail(fault);
    // The slot must lie wholly inside the existing archive, so a write never grows the file.
    if (offset + qint64(record.size()) > file.size()) return fail("the archive is shorter than the level's slot");
    if (!file.seek(offset) ||
        file.write(reinterpret_cast<const char*>(record.data()), qint64(record.size())) != qint64(record.size()) ||
        !file.flush())
        return fail(file.errorString());
    return QString();
}

// The process id in a copy's name, 0 when the name holds none.
qint64 CopyOwner(const QString& name) {
    // Example: "quorbel-testcopy-1234-AbC123" leaves "1234-AbC123", whose part before the first
    // '-' gives 1234; a part that is no number gives 0.
    const QString rest = name.mid(int(std::strlen(TTestCopy::Prefix)));
    bool ok = false;
    const qint64 pid = rest.section('-', 0, 0).toLongLong(&ok);
    return ok ? pid : 0;
}

}  // namespace

std::vector<uint8_t> TTestCopy::LevelRecord(const TMap& map, std::optional<QPoint> startCell, qint64& offset) {
    // ArchiveRecord also sets `offset`, the place where the record goes in the archive.
    std::vector<uint8_t> record = map.ArchiveRecord(map.LevelIndex, offset);
    if (!startCell) return record;
    const int slot = StartObjectSlot(map);
    if (slot < 0) throw EInOutError(NoStart);
    const TLevelSprite& sprite = map.Block.Sprites[StartObjectType];
    // Clamps the cell into the level; max(..., 0) keeps the upper bound valid when a dimension is
    // 0.
    const int column = std::clamp(startCell->x(), 0, std::max(map.Width - 1, 0));
    const int row = std::clamp(startCell->y(), 0, std::max(map.Height - 1, 0));
    const QPoint at = StartPlacement(sprite.LastX + 1, sprite.LastY + 1, column, row);
    // The object's position in the record's level block.
    const size_t object = 4 + 3 * size_t(map.Width) * map.Height + offsetof(TLevelBlock, Objects) +
                          size_t(slot) * sizeof(TMapObject);
    // For a 10 x 5 level, the level block starts 4 + 150 = 154 bytes into the record, followed by
    // the Objects field and the slot's place in it.
    PutU16(record.data() + object + offsetof(TMapObject, X), at.x());
    PutU16(record.data() + object + offsetof(TMapObject, Y), at.y());
    return record;
}

TTestCopyResult TTestCopy::Make(const TMap& map, const TArchive& archive, const TSettings& settings,
                                std::optional<QPoint> startCell) {
    TTestCopyResult result;
    // These checks run first, each with its own message, so nothing is copied for a map that
    // cannot be tested.
    if (!map.Loaded) return {QStringLiteral("No map to test."), {}};
    if (map.LevelIndex < 0) return {NoSlot, {}};
    if (StartObjectSlot(map) < 0) return {NoStart, {}};
    std::vector<uint8_t> record;
    qint64 offset = 0;
    try {
        record = LevelRecord(map, startCell, offset);
    } catch (const EEditorError& e) {
        return {e.Message, {}};
    }

    // The name embeds this process id, which CopyOwner reads back; QTemporaryDir replaces XXXXXX
    // with a unique suffix.
    QTemporaryDir made(QDir(Root).filePath(QString("%1%2-XXXXXX").arg(Prefix).arg(qint64(getpid()))));
    if (!made.isValid())
        return {QString("Cannot make a folder for the test copy in %1 (%2).").arg(Root, made.errorString()), {}};
    const QString copy = made.path() + '/';
    QString gameFolder = settings.GameFolder;
    if (!gameFolder.endsWith('/')) gameFolder += '/';

    // Every exit after the folder exists goes through here. An error keeps auto-removal on, while
    // success turns it off so that the copy outlives `made`.
    auto done = [&](const QString& error) -> TTestCopyResult {
        if (!error.isEmpty()) return {error, {}};   // `made` removes the half-made copy
        made.setAutoRemove(false);
        result.Run.Folder = copy;
        return result;
    };
    QString error = CopyGameFolder(gameFolder, copy);
    if (!error.isEmpty()) return done(error);

    // The archive in the copy is the one the editor read: the level's slot lies where it did.
    const QString archiveCopy = copy + QDir(gameFolder).relativeFilePath(archive.FileName);
    // The copy's archive path reuses the relative path of archive.FileName under the game folder.
    if (!QFileInfo(archiveCopy).isFile())
        return done(QString("The test copy has no %1: the game's archive is gone.").arg(archive.FileName));
    // A changed size means the slot's offset may no longer match; a FileSize of 0 skips this
    // check.
    if (archive.FileSize > 0 && QFileInfo(archiveCopy).size() != archive.FileSize)
        return done(QString("%1 changed since the editor read it: open the level again to test it.")
                        .arg(archive.FileName));
    error = WriteRecord(archiveCopy, record, offset);
    if (!error.isEmpty()) return done(error);

    // DATA.DAT as a test launch prepares it; the copy keeps no backup.
    const QString dataDat = FindDataDat(copy);
    const QString fault = Fault(dataDat);
    if (!fault.isEmpty()) return done(QString("Cannot prepare the test copy's %1 (%2).").arg(dataDat, fault));
    try {
        TGameFileBackups noBackups;
        noBackups.Enabled = false;
        WriteTestSave(dataDat, map, settings.TestMapDifficulty, noBackups);
    } catch (const EEditorError& e) {
        return done(e.Message);
    }

    // The game's program as the copy holds it, when it lies in the game folder.
    QString program = settings.GameExecutable;
    // Canonical paths resolve links and relative parts, so a program inside the game folder is
    // still found through another spelling of its path. A program elsewhere is run from where it
    // is.
    const QString canonicalGame = QFileInfo(gameFolder).canonicalFilePath();
    const QString canonicalProgram = QFileInfo(program).canonicalFilePath();
    if (!canonicalGame.isEmpty() && canonicalProgram.startsWith(canonicalGame + '/'))
        program = copy + QDir(canonicalGame).relativeFilePath(canonicalProgram);
    result.Run.Program = settings.DosboxPath;
    // As "Launch game" passes them: the game's program, then the user's parameters split as a
    // shell would (no shell runs).
    result.Run.Arguments = QStringList{program} + QProcess::splitCommand(settings.DosboxParameters);
    return done(QString());
}

int TTestCopy::RemoveOldCopies(bool own) {
    const qint64 self = getpid();
    int removed = 0;
    // Lists the folders whose names start with Prefix, hidden ones included; NoSymLinks keeps a
    // link named like a copy from being followed and its target removed.
    const QDir root(Root);
    const QStringList names =
        root.entryList({QString(Prefix) + '*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        const qint64 pid = CopyOwner(name);
        bool remove;
        // A copy made by this process goes only when `own` is set, and one with no id in its name
        // always goes. Otherwise, kill with signal 0 only probes the owner: ESRCH (no such
        // process) marks a dead owner, while any other failure, such as EPERM, keeps the copy.
        if (pid == self)
            remove = own;
        else
            remove = pid <= 0 || (kill(pid_t(pid), 0) != 0 && errno == ESRCH);
        // Counts only the folders that were removed completely.
        if (remove && QDir(root.filePath(name)).removeRecursively()) ++removed;
    }
    return removed;
}
