#include "_archive.h"

#include "_errors.h"
#include "_folders.h"
#include "_ini.h"
#include "_prompts.h"
#include "_settings.h"
#include "_tileset.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <cerrno>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const ArchiveName = "QUORBEL.LBR";

uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A release name becomes part of a configuration file's path: it must stay a plain name.
bool IsPlainFileName(const QString& name) {
    return !name.contains('/') && !name.contains('\\') && !name.contains(QStringLiteral(".."));
}

}  // namespace

TArchive::TArchive(const TSettings& settings, TPrompts& prompts)
    : Settings(settings), Prompts(prompts) {}

TArchive::~TArchive() = default;

void TArchive::CloseAfterFailure() {
    HeldOpen = false;
    if (File && File->isOpen()) File->close();
}

void TArchive::Fail(const QString& what) {
    CloseAfterFailure();
    throw EInOutError(QString("%1: %2").arg(FileName, what));
}

void TArchive::Load() {
    VersionName.clear();
    // Until the entry table has been read, no write is allowed.
    Stamp = {};
    FileName = FindFileNoCase(Settings.GameFolder, ArchiveName);
    const QFileInfo info(FileName);
    if (!info.isFile()) {
        Exists = false;
        Prompts.MessageBox("Fatal Error",
                           "Could not find game data (QUORBEL.LBR) file.\r"
                           "Please copy the editor into your QRBL game folder\r"
                           "or specify the game folder in QuorbelEditor.ini file.",
                           TPromptIcon::Error, TPromptButtons::Ok);
        return;
    }
    Exists = true;
    SettleLeftoversAtLoad();
    const qint64 size = QFileInfo(FileName).size();
    FileSize = size >= 0 ? size : 0;

    // The release is the first key of "Versions" whose size matches; else the last key.
    const TIniFile versions(Settings.EditorFolder + "config/versions.ini");
    QString release;
    for (const auto& [key, value] : versions.KeyValues("Versions")) {
        int known = 0;
        if (!TryStrToInt(value, known)) known = 0;
        release = key;
        if (known == FileSize) {
            VersionName = key;
            break;
        }
    }
    if (VersionName.isEmpty())
        Prompts.MessageBox("Error",
                           "Could not detect your game version - the QUORBEL.LBR file size does "
                           "not match any known size.\rUsing settings for this version: " +
                               release + "\rThe levels and graphics may be broken.",
                           TPromptIcon::Warning, TPromptButtons::Ok);

    if (!IsPlainFileName(release))
        throw EInOutError(QString("%1: the release name '%2' cannot be used as a file name")
                              .arg(versions.FileName, release));
    LoadVersionConfig(Settings.EditorFolder + "config/" + release + ".ini");
    ReadEntryTable();
}

namespace {

// The most bytes that one write into the archive open as `fd` can have: its largest slot, as its
// entry table tells (the whole file when the table cannot be read).
int64_t LargestSlot(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return 0;
    const int64_t size = int64_t(st.st_size);
    uint8_t head[2];
    if (::pread(fd, head, 2, 0) != 2) return size;
    const int count = ReadU16(head);
    std::vector<uint8_t> table(size_t(6 * count));
    if (count == 0 || ::pread(fd, table.data(), table.size(), 2) != ssize_t(table.size())) return size;
    int64_t largest = 0;
    for (int i = 0; i < count; ++i) {
        const int64_t start = ReadU32(&table[6 * i + 2]);
        const int64_t end = i + 1 < count ? int64_t(ReadU32(&table[6 * (i + 1) + 2])) : size;
        if (start <= end && end <= size) largest = std::max(largest, end - start);
    }
    return largest;
}

}  // namespace

// What earlier runs (of the editor or the tool) left beside the archive when they were cut off:
// a rollback record, whose old bytes go back before anything is read, and the temporary files of
// backup copies, which are removed. The user is told in one line what was done with a record, or
// why it was kept; reading goes on, and while a record is kept nothing is written (and no backup
// replaced). A writer at work holds the archive's lock: what it has under way is not a leftover.
void TArchive::SettleLeftoversAtLoad() {
    const bool record = JournalPresent(FileName);
    if (!record && !HasLeftoverBackupCopies(FileName)) return;
    try {
        QFile file(FileName);
        const bool writable = file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
        if (!writable && !file.open(QIODevice::ReadOnly | QIODevice::ExistingOnly))
            throw EInOutError(QString("%1: cannot open the file to look at what a save that was cut off "
                                      "left beside it (%2)")
                                  .arg(FileName, file.errorString()));
        if (!LockForWriting(file.handle(), record ? 10000 : 0)) return;
        struct TUnlock {
            int Fd;
            ~TUnlock() { UnlockForWriting(Fd); }
        } unlock{file.handle()};
        RemoveLeftoverBackupCopies(FileName);
        const TJournalRecovery r = SettleJournal(FileName, file.handle(), writable, LargestSlot(file.handle()));
        if (r.Outcome == TJournalRecovery::RolledBack)
            Prompts.MessageBox("Warning",
                               QString("%1: a save into it was cut off part-way (%2 bytes at offset %3); "
                                       "the old bytes were put back, so the archive is as it was "
                                       "before that save.")
                                   .arg(FileName)
                                   .arg(r.Count)
                                   .arg(r.Offset),
                               TPromptIcon::Warning, TPromptButtons::Ok);
        else if (r.Outcome == TJournalRecovery::Kept)
            Prompts.MessageBox("Warning", r.Message, TPromptIcon::Warning, TPromptButtons::Ok);
    } catch (const EEditorError& e) {
        Prompts.MessageBox("Error", e.Message, TPromptIcon::Error, TPromptButtons::Ok);
    }
}

QString TArchive::PathOnDisk() const { return FindFileNoCase(Settings.GameFolder, ArchiveName); }

bool TArchive::ChangedOnDisk() const {
    const TFileStamp now = TFileStamp::OfPath(PathOnDisk());
    return now.Valid && !now.SameFile(Stamp);
}

bool TArchive::GoneFromDisk() const { return !TFileStamp::OfPath(PathOnDisk()).Valid; }

void TArchive::LoadVersionConfig(const QString& path) {
    const TIniFile ini(path);
    const int32_t first = ini.ReadInteger("Basic", "First_Level_File_Index", 116);
    // Level L is entry first + L: the number must be an entry number of the archive's table.
    if (first < 0 || first > 65535)
        throw EConvertError(QString("%1, section Basic, key First_Level_File_Index: %2 is not an "
                                    "archive entry number (0 to 65535)")
                                .arg(path)
                                .arg(first));

    std::vector<TTilesetInfo> tilesets;
    for (const auto& [key, value] : ini.KeyValues("Tilesets")) {
        const QString context = QString("%1, section Tilesets, key %2").arg(path, key);
        const QStringList parts = value.split('.');
        if (parts.size() < 2)
            throw EConvertError(
                QString("'%1' is not two entry numbers joined by a full stop (%2)")
                    .arg(value, context));
        TTilesetInfo t;
        t.Name = key;
        t.TilesEntry = StrToInt(parts[0], context);
        t.PaletteEntry = StrToInt(parts[1], context);
        tilesets.push_back(t);
    }

    std::vector<TLevelInfo> levels;
    for (const auto& [key, value] : ini.KeyValues("Levels")) {
        int number = 1;
        if (!TryStrToInt(value, number)) number = 1;
        TLevelInfo l;
        l.Name = key;
        l.Tileset = int32_t(std::max<qint64>(qint64(number) - 1, std::numeric_limits<int32_t>::min()));
        levels.push_back(l);
    }

    FirstLevelEntry = first;
    Tilesets = std::move(tilesets);
    TilesetCount = uint16_t(std::min<size_t>(Tilesets.size(), 65535));
    Tilesets.resize(TilesetCount);
    Levels = std::move(levels);
    LevelCount = int32_t(Levels.size());
}

void TArchive::ReadEntryTable() {
    TArchiveHold hold(*this, 0);
    const qint64 size = File->size();
    if (size < 2) Fail(QString("the file (%1 bytes) is too short to hold the entry count").arg(size));
    uint8_t countBytes[2];
    ReadBytes(countBytes, 0, 2);
    const uint16_t count = ReadU16(countBytes);
    const qint64 tableSize = 6 * qint64(count);
    if (2 + tableSize > size)
        Fail(QString("the entry table of %1 entries (%2 bytes at offset 2) runs past the end of "
                     "the file (%3 bytes)")
                 .arg(count)
                 .arg(tableSize)
                 .arg(size));
    std::vector<uint8_t> raw(size_t(tableSize) + 1);
    ReadBytes(raw.data(), 2, tableSize);
    // The file whose table this is: writes go only into it. One that changed size since it was
    // measured is not the file the release was told by.
    const TFileStamp stamp = TFileStamp::OfHandle(File->handle());
    hold.Close();

    std::vector<TArchiveEntry> entries(count);
    for (int i = 0; i < count; ++i) {
        entries[i].Value = ReadU16(&raw[6 * i]);
        entries[i].Offset = ReadU32(&raw[6 * i + 2]);
    }
    EntryCount = count;
    Entries = std::move(entries);
    Stamp = stamp.Size == FileSize ? stamp : TFileStamp{};
}

void TArchive::OpenFile(int mode, bool hold) {
    mode = mode == 0 ? 0 : 2;
    const bool isOpen = File && File->isOpen();
    if (isOpen && HeldOpen) {
        // Held already in this mode, or held for reading and writing, which grants reading too.
        if (OpenMode == mode || OpenMode == 2) return;
        // Held for reading, writing asked: reopen for both, and the bracket stays held.
        hold = true;
        File->close();
    } else if (isOpen) {
        File->close();
    }
    HeldOpen = hold;
    OpenMode = mode;
    File = std::make_unique<QFile>(FileName);
    // Every read is of a whole range into the caller's buffer: a QFile buffer would only be
    // allocated, filled and copied out of on each open.
    const QIODevice::OpenMode how = QIODevice::ExistingOnly | QIODevice::Unbuffered |
        (mode == 2 ? QIODevice::ReadWrite : QIODevice::ReadOnly);
    if (!File->open(how)) {
        HeldOpen = false;
        throw EInOutError(QString("%1: cannot open the file for %2: %3")
                              .arg(FileName, mode == 2 ? "reading and writing" : "reading",
                                   File->errorString()));
    }
}

void TArchive::CloseFile(bool force) {
    if (HeldOpen && !force) return;
    HeldOpen = false;
    if (File && File->isOpen()) {
        const bool flushed = OpenMode != 2 || File->flush();
        File->close();
        if (!flushed)
            throw EInOutError(QString("%1: cannot close the file: %2").arg(FileName, File->errorString()));
    }
}

void TArchive::ReadBytes(void* buffer, qint64 offset, qint64 count) {
    if (offset < 0 || count < 0)
        throw EInOutError(QString("%1: cannot read %2 bytes at offset %3").arg(FileName).arg(count).arg(offset));
    OpenFile(0, false);
    if (count > 0) {
        if (!File->seek(offset))
            Fail(QString("cannot seek to offset %1: %2").arg(offset).arg(File->errorString()));
        char* p = static_cast<char*>(buffer);
        qint64 done = 0;
        while (done < count) {
            const qint64 got = File->read(p + done, count - done);
            if (got <= 0) break;
            done += got;
        }
        if (done != count)
            Fail(QString("could not read %1 bytes at offset %2: the file ended after %3")
                     .arg(count)
                     .arg(offset)
                     .arg(done));
    }
    CloseFile(false);
}

void TArchive::FailChangedOnDisk() {
    Fail("QUORBEL.LBR changed on disk since it was read; nothing was written. " + ChangedOnDiskAdvice);
}

void TArchive::CheckUnchangedOnDisk() {
    if (!TFileStamp::OfPath(FileName).SameFile(Stamp)) FailChangedOnDisk();
}

void TArchive::CheckWritable() const {
    const QString advice = "nothing was written and the map is kept. Keep it in a file with "
                           "\"Export map\" (Ctrl+E), or make the game folder writable and save again.";
    const QString folder = QFileInfo(FileName).absolutePath();
    auto readOnly = [](const QString& path) {
        return ::access(QFile::encodeName(path).constData(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
    };
    if (readOnly(folder))
        throw EInOutError(QString("%1 cannot be written: its folder %2 is read-only, so %3").arg(FileName, folder, advice));
    if (readOnly(FileName))
        throw EInOutError(QString("%1 cannot be written: the file is read-only, so %2").arg(FileName, advice));
}

void TArchive::WriteBytes(const void* buffer, qint64 offset, qint64 count) {
    if (offset < 0 || count < 0)
        throw EInOutError(QString("%1: cannot write %2 bytes at offset %3").arg(FileName).arg(count).arg(offset));
    if (count > 0) CheckUnchangedOnDisk();
    if (count > 0) CheckWritable();
    OpenFile(2, false);
    if (count > 0) {
        const int fd = File->handle();
        // One writer at a time (editors and tools); the lock goes with the file's close.
        if (!LockForWriting(fd))
            Fail("another program is writing into it; nothing was written. Try again in a moment.");
        struct TUnlock {
            QFile* File;
            int Fd;
            ~TUnlock() {
                if (File->isOpen() && File->handle() == Fd) UnlockForWriting(Fd);
            }
        } unlock{File.get(), fd};
        // A write of another run that was cut off is settled first (its old bytes back); the
        // file then differs from the one read, and the check below refuses the write. A record
        // that cannot be used, or that does not fit the archive as it is, stops every write
        // (and every backup) until the user restores the backup or deletes the record.
        TJournalRecovery settled;
        try {
            settled = SettleJournal(FileName, fd, true, LargestSlot(fd));
        } catch (...) {
            CloseAfterFailure();
            throw;
        }
        if (settled.Outcome == TJournalRecovery::Kept) {
            CloseAfterFailure();
            throw EInOutError(settled.Message + " Nothing was written.");
        }
        if (!TFileStamp::OfHandle(fd).SameFile(Stamp)) FailChangedOnDisk();
        // The backup is read from the file about to be written.
        Backups.BeforeFirstWrite(FileName, fd);

        // Writes overwrite in place: the archive never grows.
        const qint64 size = File->size();
        if (offset + count > size)
            Fail(QString("writing %1 bytes at offset %2 would run past the end of the file (%3 "
                         "bytes)")
                     .arg(count)
                     .arg(offset)
                     .arg(size));
        // No write is longer than a slot: its rollback record is one that the next opener reads.
        if (count > LargestSlot(fd))
            Fail(QString("writing %1 bytes at offset %2 would run over more than a slot; nothing was "
                         "written")
                     .arg(count)
                     .arg(offset));
        // The bytes being replaced, so that a write that fails part-way can be taken back.
        std::vector<uint8_t> old(static_cast<size_t>(count));
        qint64 got = 0;
        while (got < count) {
            const ssize_t n = ::pread(fd, old.data() + got, size_t(count - got), off_t(offset + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += n;
        }
        if (got != count)
            Fail(QString("could not read the %1 bytes at offset %2 before replacing them; nothing "
                         "was written")
                     .arg(count)
                     .arg(offset));
        const auto* data = static_cast<const uint8_t*>(buffer);
        try {
            WriteJournal(FileName, size, offset, old.data(), data, count);
        } catch (...) {
            CloseAfterFailure();
            throw;
        }
        // Immediately before the write: the open file is still the one that was read, and its
        // name still leads to it (a file put in its place meanwhile would not get the bytes).
        const TFileStamp open = TFileStamp::OfHandle(fd);
        if (!open.SameFile(Stamp) || !TFileStamp::OfPath(FileName).SameFile(open)) {
            RemoveJournal(FileName);
            FailChangedOnDisk();
        }
        const TInPlaceResult r = WriteInPlace(fd, offset, data, old.data(), count);
        if (!r.Ok) {
            const QString backup = Backups.Made(FileName)
                ? QString("The archive as it was before this session's first write is in %1.")
                      .arg(TGameFileBackups::BackupPath(FileName))
                : QString("No backup copy of it was made in this session.");
            if (r.Restored) {
                RemoveJournal(FileName);
                Fail(QString("could not write %1 bytes at offset %2 (%3). The old bytes were put "
                             "back: the archive is as it was. %4")
                         .arg(count)
                         .arg(offset)
                         .arg(r.Error, backup));
            }
            // The rollback record stays: whoever opens the archive next puts the old bytes back.
            Fail(QString("could not write %1 bytes at offset %2 (%3), and the old bytes could not "
                         "be put back (%4): the archive is damaged from offset %2 on. The rollback "
                         "record %5 keeps them; the next start of the editor or the tool puts them "
                         "back. %6")
                     .arg(count)
                     .arg(offset)
                     .arg(r.Error, r.RestoreError, JournalPath(FileName), backup));
        }
        // The write is synced: the rollback record has served. One that cannot be removed is
        // settled by the next open, which finds the new bytes whole.
        RemoveJournal(FileName);
        Stamp = TFileStamp::OfHandle(fd);
    }
    CloseFile(false);
}

uint32_t TArchive::EntryOffset(int i) const {
    if (i < 0 || i >= EntryCount)
        throw EInOutError(QString("%1: entry %2 does not exist (the archive has %3 entries)")
                              .arg(FileName)
                              .arg(i)
                              .arg(EntryCount));
    const uint32_t offset = Entries[i].Offset;
    if (qint64(offset) > qint64(FileSize))
        throw EInOutError(QString("%1: entry %2 starts at offset %3, past the end of the file "
                                  "(%4 bytes)")
                              .arg(FileName)
                              .arg(i)
                              .arg(offset)
                              .arg(FileSize));
    return offset;
}

uint32_t TArchive::EntryEnd(int i) const {
    const uint32_t start = EntryOffset(i);
    const uint32_t end = i + 1 < EntryCount
        ? Entries[i + 1].Offset
        : uint32_t(std::min<int64_t>(FileSize, std::numeric_limits<uint32_t>::max()));
    if (qint64(end) > qint64(FileSize))
        throw EInOutError(QString("%1: entry %2 ends at offset %3, past the end of the file "
                                  "(%4 bytes)")
                              .arg(FileName)
                              .arg(i)
                              .arg(end)
                              .arg(FileSize));
    if (end < start)
        throw EInOutError(QString("%1: entry %2 ends (offset %3) before it starts (offset %4)")
                              .arg(FileName)
                              .arg(i)
                              .arg(end)
                              .arg(start));
    return end;
}

int TArchive::FindLevelByTileset(int tileset) const {
    for (size_t i = 0; i < Levels.size(); ++i)
        if (Levels[i].Tileset == tileset) return int(i);
    return -1;
}

QStringList TArchive::GameFiles() const {
    QStringList files;
    if (!FileName.isEmpty())
        files << FileName << TGameFileBackups::BackupPath(FileName) << JournalPath(FileName);
    const QString dataDat = FindFileNoCase(Settings.GameFolder, QStringLiteral("DATA.DAT"));
    files << dataDat << TGameFileBackups::BackupPath(dataDat);
    return files;
}

void TArchive::RefuseOutputOverGameFiles(const QString& output, const QString& what) const {
    RefuseOutputOver(output, GameFiles(), what);
}

void TArchive::ReadPaletteInto(int entry, std::array<QRgb, 256>& palette) {
    // The palette is read from the start of its entry on, 768 bytes whatever the slot's size:
    // a shorter slot goes on into the bytes that follow it. Only the file's end stops the read.
    const uint32_t start = EntryOffset(entry);
    uint8_t raw[PaletteSize];
    ReadBytes(raw, start, PaletteSize);
    for (int i = 0; i < 256; ++i) palette[i] = qRgb(raw[3 * i], raw[3 * i + 1], raw[3 * i + 2]);
}

void TArchive::ReadPalette(int entry) {
    std::array<QRgb, 256> palette;
    ReadPaletteInto(entry, palette);
    Palette = palette;
}

void TArchive::DecodeTiles(QImage& sheet, TTileset& tileset, int tilesetIndex) {
    DecodeTileData(tilesetIndex, sheet, tileset.DecodedTileCount, tileset.MaskedTiles);
}

void TArchive::DecodeTileData(int tilesetIndex, QImage& sheet, int32_t& decodedTileCount,
                              std::bitset<TileCount>& maskedTiles) {
    if (tilesetIndex < 0 || tilesetIndex >= int(Tilesets.size()))
        throw EInOutError(QString("%1: tileset %2 does not exist (the release has %3 tilesets)")
                              .arg(FileName)
                              .arg(tilesetIndex)
                              .arg(Tilesets.size()));
    const TTilesetInfo& info = Tilesets[tilesetIndex];

    std::array<QRgb, 256> palette;
    std::vector<uint8_t> data;
    {
        TArchiveHold hold(*this, 0);
        ReadPaletteInto(info.PaletteEntry, palette);
        const uint32_t start = EntryOffset(info.TilesEntry);
        const qint64 size = qint64(EntryEnd(info.TilesEntry)) - start;
        if (size > MaxTileEntrySize)
            Fail(QString("the tile graphics in entry %1 (tileset %2) are %3 bytes, more than the "
                         "%4 bytes a tileset may have")
                     .arg(info.TilesEntry)
                     .arg(info.Name)
                     .arg(size)
                     .arg(MaxTileEntrySize));
        if (size < 2)
            Fail(QString("the tile graphics in entry %1 (tileset %2) are %3 bytes, too short for "
                         "the tile count")
                     .arg(info.TilesEntry)
                     .arg(info.Name)
                     .arg(size));
        data.resize(size_t(size));
        ReadBytes(data.data(), start, size);
        hold.Close();
    }

    const qint64 size = qint64(data.size());
    const uint8_t* bytes = data.data();
    auto bad = [&](const QString& what) {
        throw EInOutError(QString("%1: the tile graphics in entry %2 (tileset %3) are damaged: %4")
                              .arg(FileName)
                              .arg(info.TilesEntry)
                              .arg(info.Name, what));
    };

    const int count = ReadU16(bytes);
    if (count > TileCount)
        bad(QString("%1 tiles, more than the %2 a tileset may have").arg(count).arg(TileCount));

    // Locate the descriptors and the pool; every body must lie inside the entry.
    std::vector<qint64> descriptors(static_cast<size_t>(count));
    qint64 pos = 2;
    for (int t = 0; t < count; ++t) {
        if (pos + 2 > size)
            bad(QString("the descriptor of tile %1 at byte %2 runs past the end of the entry (%3 "
                        "bytes)")
                    .arg(t)
                    .arg(pos)
                    .arg(size));
        const int length = ReadU16(bytes + pos);
        const int used = length == 192 ? 192 : 128;
        if (pos + 2 + std::max(length, used) > size)
            bad(QString("the descriptor of tile %1 at byte %2 (length %3) runs past the end of "
                        "the entry (%4 bytes)")
                    .arg(t)
                    .arg(pos)
                    .arg(length)
                    .arg(size));
        descriptors[t] = pos;
        pos += 2 + 2 * (length / 2);
    }
    const qint64 poolStart = pos + 2;   // after one word that the editor does not interpret
    const qint64 poolSize = std::max<qint64>(0, size - poolStart);
    const uint8_t* pool = bytes + std::min(poolStart, size);

    const int rows = (count + 19) / 20;
    QImage image;
    if (rows > 0) {
        image = QImage(320, 16 * rows, QImage::Format_RGB32);
        if (image.isNull()) bad("no memory for the tile sheet");
        image.fill(KeyColor);
    }
    std::bitset<TileCount> masked;
    for (int t = 0; t < count; ++t) {
        const uint8_t* d = bytes + descriptors[t];
        const bool isMasked = ReadU16(d) == 192;
        masked[t] = isMasked;
        const uint8_t* body = d + 2;
        const int left = 16 * (t % 20);
        const int top = 16 * (t / 20);
        for (int g = 0; g < 64; ++g) {
            unsigned mask;
            qint64 run;
            if (isMasked) {
                mask = body[3 * g];
                run = ReadU16(body + 3 * g + 1);
            } else {
                mask = 0xF;
                run = ReadU16(body + 2 * g);
            }
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(top + g / 4)) + left + 4 * (g % 4);
            for (int j = 0; j < 4; ++j) {
                if (!(mask & (1u << j))) continue;
                const qint64 at = 4 * run + j;
                if (at < poolSize) line[j] = palette[pool[at]];   // past the pool: key colour
            }
        }
    }

    Palette = palette;
    sheet = std::move(image);
    decodedTileCount = count;
    maskedTiles = masked;
}
