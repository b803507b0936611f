#include "_tileset.h"

#include "_archive.h"
#include "_errors.h"
#include "_ini.h"
#include "_settings.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <exception>

const char* const PresetSectionNames[2][2] = {
    {"Patterns_Background", "Patterns_Foreground"},
    {"Blocks_Background", "Blocks_Foreground"},
};

namespace {

const char* const TilesSection = "Tiles";

// "w.h.t.t.t...": width, height, then the tiles row by row.
QString PresetText(const TPattern& p) {
    const int w = std::min<int>(p.Width, PatternMax);
    const int h = std::min<int>(p.Height, PatternMax);
    QStringList parts;
    parts << QString::number(p.Width) << QString::number(p.Height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) parts << QString::number(p.Tiles[x][y]);
    return parts.join('.');
}

void CheckTilesetName(const QString& name) {
    if (name.isEmpty() || name.contains('/') || name.contains('\\') ||
        name.contains(QStringLiteral("..")) || name.contains(QChar(0)))
        throw EInOutError(QString("The tileset name '%1' cannot be used for a file in the "
                                  "tilesets folder")
                              .arg(name));
}

}  // namespace

TTileset::TTileset(TArchive& archive, const TSettings& settings, TMaskBuilder& maskBuilder)
    : Archive(archive), Settings(settings), MaskBuilder(maskBuilder) {}

QString TTileset::DefinitionPath(const QString& name) const {
    CheckTilesetName(name);
    // The user's own copy (where presets are written when the editor's folder cannot be) is
    // read when there is one.
    const QString own = UserFileFolder(Settings.EditorFolder, TUserFile::Definitions) + name + ".ini";
    const QString shipped = Settings.EditorFolder + "tilesets/" + name + ".ini";
    return QFileInfo::exists(own) ? own : shipped;
}

QString TTileset::MaskPath(const QString& name) const {
    CheckTilesetName(name);
    return UserFileFolder(Settings.EditorFolder, TUserFile::Masks) + name + "_mask.bmp";
}

void TTileset::Initialize() {
    TileSheet = QImage(320, 200, QImage::Format_RGB32);
    TileSheet.fill(qRgb(0, 0, 0));
    MaskSheet = QImage(320, 200, QImage::Format_Mono);
    MaskSheet.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    MaskSheet.fill(0);
    Current = -1;
}

void TTileset::Select(int index) {
    if (index == Current) return;
    if (index < 0 || index >= int(Archive.TilesetCount) || index >= int(Archive.Tilesets.size()))
        return;
    SavePresets();   // for the tileset being left

    // Everything is read and decoded first; the tileset changes only when all of it worked,
    // so a damaged file leaves the tileset (and its unsaved presets) as they were.
    const QString name = Archive.Tilesets[index].Name;
    TDefinition def;
    ReadDefinition(name, def);
    const QString maskPath = MaskPath(name);
    QImage sheet;
    int32_t count = 0;
    std::bitset<TileCount> masked;
    const std::array<QRgb, 256> oldPalette = Archive.Palette;
    QImage mask;
    try {
        Archive.DecodeTileData(index, sheet, count, masked);
    } catch (...) {
        Archive.Palette = oldPalette;
        throw;
    }
    try {
        MaskBuilder.BuildMask(sheet, mask, maskPath);
    } catch (...) {
        // A mask that was built but whose cache file could not be written (no home folder, a
        // read-only cache) still serves: the cache is only a cache, and the selection goes
        // through. Anything else undoes it.
        if (mask.size() != sheet.size()) {
            Archive.Palette = oldPalette;
            throw;
        }
    }

    Current = index;
    if (Listener) Listener->SetTilesetStatus(name);
    ApplyDefinition(def);
    TileSheet = std::move(sheet);
    MaskSheet = std::move(mask);
    DecodedTileCount = count;
    MaskedTiles = masked;
    CustomImageFile.clear();
    if (Listener) Listener->AfterTilesetChange();
}

void TTileset::SelectNext() {
    if (Current + 1 < int(Archive.TilesetCount))
        Select(Current + 1);
    else
        Select(0);
}

void TTileset::LoadCustomImage(const QString& path) {
    QImage image;
    if (!image.load(path) || image.isNull())
        throw EInOutError(QString("Cannot read the image file %1").arg(path));
    // Presets not yet written belong to the tileset being left: write them now, because the
    // custom image has no definition file and the next selection reads the file again.
    SavePresets();
    Current = -1;
    if (Listener) Listener->SetTilesetStatus("Custom image");
    TileSheet = image.convertToFormat(QImage::Format_RGB32);
    CustomImageFile = path;
    if (Listener) Listener->AfterTilesetChange();
}

void TTileset::LoadDefinition() {
    TDefinition def;
    if (Current >= 0 && Current < int(Archive.Tilesets.size()))
        ReadDefinition(Archive.Tilesets[Current].Name, def);
    ApplyDefinition(def);
}

void TTileset::ReadDefinition(const QString& name, TDefinition& def) const {
    def.File = DefinitionPath(name);
    if (!QFileInfo::exists(def.File)) return;
    const TIniFile ini(def.File);

    auto readList = [&](const char* key, uint8_t* target, int size) {
        const QString context = QString("%1, section Tiles, key %2").arg(def.File, key);
        const std::vector<int> numbers =
            SplitNumbers(ini.ReadString(TilesSection, key, QString()), context);
        for (int i = 0; i < size && i < int(numbers.size()); ++i) target[i] = uint8_t(numbers[i]);
    };
    readList("Background", def.PredefinedTiles[0], 64);
    readList("Foreground", def.PredefinedTiles[1], 64);
    readList("Window_Edge", def.WindowEdgeTiles, 9);

    for (int kind = 0; kind < 2; ++kind) {
        for (int layer = 0; layer < 2; ++layer) {
            const QString section = PresetSectionNames[kind][layer];
            const auto pairs = ini.KeyValues(section);
            const int count = std::min<int>(int(pairs.size()), PresetCapacity);
            for (int i = 0; i < count; ++i) {
                const QString context =
                    QString("%1, section %2, key %3").arg(def.File, section, pairs[i].first);
                const std::vector<int> parts = SplitNumbers(pairs[i].second, context);
                TPattern& p = def.Presets[kind][layer][i];
                if (parts.size() < 2) continue;
                const int w = parts[0];
                const int h = parts[1];
                if (w < 0 || w > PatternMax || h < 0 || h > PatternMax) continue;
                p.Width = uint16_t(w);
                p.Height = uint16_t(h);
                // Tile values beyond width x height (or with an empty size) are ignored.
                const int cells = w * h;
                for (int q = 0; q < cells && 2 + q < int(parts.size()); ++q)
                    p.Tiles[q % w][q / w] = uint16_t(parts[2 + q]);
            }
            def.PresetCounts[kind][layer] = count;
        }
    }
}

void TTileset::ApplyDefinition(const TDefinition& def) {
    DefinitionFile = def.File;
    std::memcpy(PredefinedTiles, def.PredefinedTiles, sizeof PredefinedTiles);
    std::memcpy(WindowEdgeTiles, def.WindowEdgeTiles, sizeof WindowEdgeTiles);
    std::memcpy(Presets, def.Presets, sizeof Presets);
    std::memcpy(PresetCounts, def.PresetCounts, sizeof PresetCounts);
}

void TTileset::SavePresets() {
    if (!PresetsModified || Current == -1) return;
    TIniFile ini(DefinitionFile);
    for (int kind = 0; kind < 2; ++kind) {
        for (int layer = 0; layer < 2; ++layer) {
            const QString section = PresetSectionNames[kind][layer];
            ini.EraseSection(section);
            for (int n = 0; n < PresetCounts[kind][layer]; ++n)
                ini.WriteString(section, QString::number(n + 1), PresetText(Presets[kind][layer][n]));
        }
    }
    // A definition that came with a system-wide editor is written as the user's own copy, which
    // keeps its other sections; from then on the copy is the tileset's definition.
    const QString target = UserFileFolder(Settings.EditorFolder, TUserFile::Definitions) +
                           QFileInfo(DefinitionFile).fileName();
    ini.Save(target);
    DefinitionFile = target;
    // Cleared only once the file is written, so that a failed write is tried again later.
    PresetsModified = false;
}

int TTileset::AddPreset(const TPattern& preset, int kind, int layer) {
    if (kind < 0 || kind > 1 || layer < 0 || layer > 1) return -1;
    int32_t& count = PresetCounts[kind][layer];
    if (count >= PresetCapacity) return -1;
    Presets[kind][layer][count] = preset;
    PresetsModified = true;
    return count++;
}

void TTileset::DeletePreset(int kind, int layer, int number) {
    if (kind < 0 || kind > 1 || layer < 0 || layer > 1) return;
    int32_t& count = PresetCounts[kind][layer];
    if (number < 0 || number >= count) return;
    TPattern* list = Presets[kind][layer];
    for (int i = number; i < PresetCapacity - 1; ++i) list[i] = list[i + 1];
    list[PresetCapacity - 1] = TPattern{};
    --count;
    PresetsModified = true;
}

int TTileset::PresetIndexForKey(int key) {
    for (int i = 0; PresetKeys[i]; ++i)
        if (key == int(static_cast<unsigned char>(PresetKeys[i]))) return i;
    return -1;
}
