#pragma once
// The game archive QUORBEL.LBR: release detection, the entry table, byte reads and in-place writes,
// and the decoding of palettes and tile graphics.
#include <QFile>
#include <QString>
#include <QRgb>
#include <QtGlobal>
#include "_gamefiles.h"
#include "_types.h"
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

class QImage;
class TSettings;
class TPrompts;
class TTileset;

struct TTilesetInfo {
    QString Name;
    int32_t TilesEntry = 0;
    int32_t PaletteEntry = 0;
};

struct TLevelInfo {
    QString Name;
    int32_t Tileset = 0;   // index from 0 into Tilesets
};

struct TArchiveEntry {
    uint16_t Value = 0;    // not interpreted
    uint32_t Offset = 0;
};

constexpr int MaxTileEntrySize = 131072;   // largest tile graphics entry
constexpr int PaletteSize = 768;

class TArchive {
public:
    TArchive(const TSettings& settings, TPrompts& prompts);
    ~TArchive();

    bool HeldOpen = false;
    bool Exists = false;
    QString FileName;
    int64_t FileSize = 0;                   // 0 when it cannot be measured
    QString VersionName;
    int OpenMode = 0;                       // 0 read only, 2 read and write
    std::array<QRgb, 256> Palette{};        // as QRgb (0xffRRGGBB)
    uint16_t EntryCount = 0;
    std::vector<TArchiveEntry> Entries;
    uint16_t TilesetCount = 0;
    std::vector<TTilesetInfo> Tilesets;
    int32_t FirstLevelEntry = 116;
    int32_t LevelCount = 0;
    std::vector<TLevelInfo> Levels;

    // The copies of QUORBEL.LBR and DATA.DAT made before this run's first write into them.
    TGameFileBackups Backups;

    // Also settles what a write that was cut off left beside the archive: a rollback record (the
    // old bytes are put back, and a box says so; a record that cannot be used or does not fit
    // the archive is kept, a box says so, and no write is made while it is there) and the
    // temporary files of a backup copy (removed). Load can run again (Reread): everything it
    // reads is read anew.
    void Load();
    // There is an archive on disk, and it is not the file that Load read (or that this run wrote
    // last): another program wrote it, touched it or put another file in its place, or none was
    // there when Load ran. An archive renamed away and back is the same file.
    bool ChangedOnDisk() const;
    // No archive is on disk now (renamed, moved or deleted since it was read).
    bool GoneFromDisk() const;
    // What a refused write into an archive that changed on disk tells the user to do; it must
    // not cost the user the edits.
    QString ChangedOnDiskAdvice = "Save again to read it again first (the map is kept), or keep the map "
                                  "in a file with \"Export map\" (Ctrl+E).";
    // Reads the archive again after it changed on disk: the rollback record, the release, the
    // configuration and the entry table, as at start.
    void Reread() { Load(); }
    void LoadVersionConfig(const QString& path);
    void ReadEntryTable();
    void OpenFile(int mode, bool hold);
    void CloseFile(bool force);
    void ReadBytes(void* buffer, qint64 offset, qint64 count);
    // Overwrites the bytes in place, safely: the file must still be the one that Load read (or
    // that this run wrote last), else nothing is written; the first write of the run leaves a
    // backup copy beside the archive; a rollback record with the old bytes is written and synced
    // first, the new bytes go in one write followed by a sync, and the record is removed; when
    // the write fails part-way the old bytes are written back. The open file is checked against
    // the one read immediately before the write. Every failure throws EInOutError saying what
    // failed and naming the backup.
    void WriteBytes(const void* buffer, qint64 offset, qint64 count);
    // Offset of entry i, and of entry i + 1 (the end of entry i's slot; the file's end for the
    // last entry). Throw EInOutError for an entry that does not exist or lies past the file.
    uint32_t EntryOffset(int i) const;
    uint32_t EntryEnd(int i) const;
    int FindLevelByTileset(int tileset) const;
    // The game's files that no other output may be written over: the archive, DATA.DAT and
    // their backups.
    QStringList GameFiles() const;
    // Throws EInOutError when `output` is one of GameFiles(); `what` names the output.
    void RefuseOutputOverGameFiles(const QString& output, const QString& what) const;

    void ReadPalette(int entry);
    // Fills `sheet` (RGB32) and the tileset's DecodedTileCount and MaskedTiles. Nothing changes
    // (sheet, palette, flags) when the data is bad: EInOutError names the file and the fault.
    void DecodeTiles(QImage& sheet, TTileset& tileset, int tilesetIndex);
    // The same, with the results handed out separately (the tileset commits them itself).
    void DecodeTileData(int tilesetIndex, QImage& sheet, int32_t& decodedTileCount,
                        std::bitset<TileCount>& maskedTiles);

private:
    const TSettings& Settings;
    TPrompts& Prompts;
    std::unique_ptr<QFile> File;
    TFileStamp Stamp;   // the archive as read by Load or as written last by this run

    void CheckUnchangedOnDisk();
    [[noreturn]] void FailChangedOnDisk();
    // Refuses a write, before anything is written, when the file or its folder (where the backup
    // and the rollback record go) is read-only, with what the user can do instead.
    void CheckWritable() const;
    void SettleLeftoversAtLoad();
    QString PathOnDisk() const;   // where Load would look for the archive now

    void ReadPaletteInto(int entry, std::array<QRgb, 256>& palette);
    [[noreturn]] void Fail(const QString& what);   // closes the file, throws EInOutError
    void CloseAfterFailure();
};

// Holds the archive open for a bracket of reads or writes, and closes it however the bracket
// ends: OpenFile(mode, true) ... CloseFile(true).
class TArchiveHold {
public:
    TArchiveHold(TArchive& archive, int mode) : Archive(archive) { Archive.OpenFile(mode, true); }
    ~TArchiveHold() {
        if (!Open) return;
        try {
            Archive.CloseFile(true);
        } catch (...) {
        }
    }
    // Closes now, so that a failing close reaches the caller.
    void Close() {
        Open = false;
        Archive.CloseFile(true);
    }
    TArchiveHold(const TArchiveHold&) = delete;
    TArchiveHold& operator=(const TArchiveHold&) = delete;

private:
    TArchive& Archive;
    bool Open = true;
};

// The key colour that marks transparent pixels of the tile sheet: red 1, green 0, blue 0.
constexpr QRgb KeyColor = 0xff010000;
