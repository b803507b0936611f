#pragma once
// The tileset that the editor shows and paints with: its tile sheet and mask, predefined and
// window-edge tiles, and the pattern and block presets of its definition file.
#include "_types.h"
#include <QImage>
#include <QString>
#include <array>
#include <bitset>
#include <cstdint>

class TArchive;
class TSettings;

// Builds or loads the 1-bit mask of a tile sheet (the renderer does this).
class TMaskBuilder {
public:
    virtual ~TMaskBuilder() = default;
    virtual void BuildMask(const QImage& sheet, QImage& mask, const QString& path) = 0;
};

// What the tileset tells the main window.
class TTilesetListener {
public:
    virtual ~TTilesetListener() = default;
    virtual void SetTilesetStatus(const QString& text) = 0;   // status bar panel 2
    virtual void AfterTilesetChange() = 0;
};

constexpr char PresetKeys[] = "1234567890QWERTYUIOPASDFGHJKL:ZXCVBNM<>?";
extern const char* const PresetSectionNames[2][2];   // [kind][layer]

class TTileset {
public:
    TTileset(TArchive& archive, const TSettings& settings, TMaskBuilder& maskBuilder);

    void SetListener(TTilesetListener* listener) { Listener = listener; }

    bool PresetsModified = false;
    QString CustomImageFile;
    QString DefinitionFile;
    QImage TileSheet;
    QImage MaskSheet;
    int32_t Current = -1;
    int32_t DecodedTileCount = 0;
    std::bitset<TileCount> MaskedTiles;
    uint8_t PredefinedTiles[2][64] = {};
    uint8_t WindowEdgeTiles[9] = {};
    alignas(4) TPattern Presets[2][2][PresetCapacity] = {};   // aligned: fields are read by reference
    int32_t PresetCounts[2][2] = {};

    bool IsMasked(uint32_t tile) const { return tile < uint32_t(TileCount) && MaskedTiles[tile]; }

    void Initialize();
    void Select(int index);
    void SelectNext();
    void LoadCustomImage(const QString& path);
    void LoadDefinition();
    void SavePresets();
    int AddPreset(const TPattern& preset, int kind, int layer);
    void DeletePreset(int kind, int layer, int number);
    static int PresetIndexForKey(int key);

    // EditorFolder + "tilesets/" + name + ".ini" and + "_mask.bmp". A name that could lead
    // out of the tilesets folder (empty, or holding '/', '\\' or "..") throws EInOutError.
    QString DefinitionPath(const QString& name) const;
    QString MaskPath(const QString& name) const;

private:
    // A definition file as read, applied to the tileset only when all of it was read.
    struct TDefinition {
        QString File;
        uint8_t PredefinedTiles[2][64] = {};
        uint8_t WindowEdgeTiles[9] = {};
        alignas(4) TPattern Presets[2][2][PresetCapacity] = {};
        int32_t PresetCounts[2][2] = {};
    };
    void ReadDefinition(const QString& name, TDefinition& def) const;
    void ApplyDefinition(const TDefinition& def);

    TArchive& Archive;
    const TSettings& Settings;
    TMaskBuilder& MaskBuilder;
    TTilesetListener* Listener = nullptr;
};
