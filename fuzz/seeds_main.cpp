// Writes seed inputs for every fuzz target from the demo game (and the editor's own INI files):
//   quorbel_fuzz_seeds OUT_FOLDER
// makes OUT_FOLDER/<target>/ with the archive, tile graphics entries, level records, level files,
// INI files, tile sheet pictures and clipboard items of the demo. The seeds are small (a few
// kilobytes to about 20): the levels are cut to their top left SeedCols x SeedRows cells, the
// tile graphics to their first 40 tiles, the clipboard items to the columns of the block, so that
// every seed fits whole in the -max_len that fuzz/run_all.sh gives its target.
#include "_builder.h"
#include "_demo.h"
#include "_errors.h"
#include "env.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include "_tmx.h"
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <zlib.h>

namespace {

QString Out;

constexpr int SeedCols = 24, SeedRows = 16;

// The level cut to its top left SeedCols x SeedRows cells (its items stay where they are).
TLevelData SeedLevel(const TLevelData& level) {
    TLevelData l = level;
    l.Width = uint16_t(std::min<int>(l.Width, SeedCols));
    l.Height = uint16_t(std::min<int>(l.Height, SeedRows));
    l.Leftover.clear();
    return l;
}

void Put(const char* target, const QString& name, const QByteArray& data) {
    QDir().mkpath(Out + target);
    QFile f(Out + target + '/' + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
}

QByteArray BlockItem(const TLevelData& level, int x, int y, int w, int h, bool allLayers) {
    auto block = std::make_unique<TMapBlock>();
    std::memset(block.get(), 0, sizeof(TMapBlock));
    block->Width = uint16_t(w);
    block->Height = uint16_t(h);
    block->Layer = allLayers ? 0 : 1;
    block->AllLayers = allLayers ? 1 : 0;
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) block->Cells[CellIndex(i, j)] = level.Cell(x + i, y + j);
    // The columns of the block: the clipboard target takes a shorter item as its first bytes.
    return QByteArray(reinterpret_cast<const char*>(block.get()), sizeof(TMapBlock))
        .left(qsizetype(offsetof(TMapBlock, Cells) + sizeof(TMapCell) * CellIndex(w, 0)));
}

QByteArray Compress(const QByteArray& raw, bool gzip) {
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&s, uLong(raw.size()))) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    s.avail_in = uInt(raw.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(qsizetype(s.total_out));
    deflateEnd(&s);
    return out;
}

// The map (as written, with CSV tile layers) with its tile layers in another of the forms Tiled
// writes: "base64", "zlib", "gzip" (base64 of the compressed ids) or "xml" (a <tile> per cell).
QByteArray WithLayerFormat(const QByteArray& csvMap, const QString& format) {
    if (format == "csv") return csvMap;
    const QString xml = QString::fromUtf8(csvMap);
    static const QRegularExpression data("<data encoding=\"csv\">([^<]*)</data>");
    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = data.globalMatch(xml);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += xml.mid(last, m.capturedStart(0) - last);
        last = m.capturedEnd(0);
        std::vector<uint32_t> gids;
        for (const QString& v : m.captured(1).split(',')) gids.push_back(v.trimmed().toUInt());
        if (format == "xml") {
            out += "<data>\n";
            for (uint32_t g : gids) out += g ? QString("   <tile gid=\"%1\"/>\n").arg(g) : QString("   <tile/>\n");
            out += "  </data>";
            continue;
        }
        QByteArray raw;
        for (uint32_t g : gids)
            for (int k = 0; k < 4; ++k) raw.append(char((g >> (8 * k)) & 0xFF));
        QString attrs = "encoding=\"base64\"";
        if (format != "base64") {
            raw = Compress(raw, format == "gzip");
            attrs += QString(" compression=\"%1\"").arg(format);
        }
        out += "<data " + attrs + ">\n   " + QString::fromLatin1(raw.toBase64()) + "\n  </data>";
    }
    out += xml.mid(last);
    return out.toUtf8();
}

// Every level of `game` as a Tiled map, in every tile layer form, and as JSON.
void PutMaps(const TGameDescription& game, const QString& prefix) {
    game.WriteGame(FuzzFolder());
    game.WriteConfig(FuzzFolder());
    TFuzzEngine e(true);
    for (size_t i = 0; i < game.Levels.size(); ++i) {
        const TGameLevel& l = game.Levels[i];
        e->Map.LoadFromArchive(int(i));
        e->Map.Resize(std::min<int>(e->Map.Width, SeedCols), std::min<int>(e->Map.Height, SeedRows));
        const int tiles = int(game.Tilesets[size_t(l.Tileset)].Tiles.size());
        TTmxSheet sheet;
        sheet.Tileset = l.Tileset;
        sheet.Name = game.Tilesets[size_t(l.Tileset)].Name;
        sheet.ImageFile = sheet.Name + "_tiles.png";
        sheet.ImageWidth = 320;
        sheet.ImageHeight = 16 * ((tiles + 19) / 20);
        sheet.TileCount = 20 * ((tiles + 19) / 20);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!WriteTmx(buffer, e->Map, sheet)) std::exit(1);
        for (const char* format : {"csv", "base64", "zlib", "gzip", "xml"})
            Put("tmx", QString("%1%2 %3-%4.tmx").arg(prefix).arg(i).arg(l.Name, format),
                WithLayerFormat(buffer.data(), format));
        QBuffer json;
        json.open(QIODevice::WriteOnly);
        if (!WriteTmx(json, e->Map, sheet, TTiledFormat::Json)) std::exit(1);
        Put("tmx", QString("%1%2 %3-json.tmj").arg(prefix).arg(i).arg(l.Name), json.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorbel_fuzz_seeds OUT_FOLDER\n");
        return 2;
    }
    FuzzStart();
    Out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + '/';
    const TGameDescription demo = DemoGameDescription();
    const TGameDescription small = [] {
        TGameDescription g;
        g.Tilesets.push_back(TGameTileset::Plain("Rock", 21, {16, 17, 18, 19, 20}));
        TLevelData& l = g.AddLevel("One", 0, 4, 3).Level;
        l.SetForeground(1, 1, 16);
        l.AddTransBlock(0, 0, 2, 1, {3, 4});
        l.AddObject(0, 16, 0, 0);
        return g;
    }();

    Put("archive", "demo.lbr", demo.BuildArchive());
    Put("archive", "small.lbr", small.BuildArchive());

    Put("tiles", "fixed.bin", FixedTiles());
    for (const TGameTileset& t : demo.Tilesets) {
        const std::vector<TTileImage> first(t.Tiles.begin(), t.Tiles.begin() + std::min<ptrdiff_t>(40, ptrdiff_t(t.Tiles.size())));
        Put("tiles", t.Name + ".bin", BuildTileGraphics(first, t.Word));
        // The sheet of the tileset as a custom image.
        std::vector<TArchiveEntryData> entries{{BuildPalette(t.Palette)}, {BuildTileGraphics(t.Tiles, t.Word)}};
        WriteRelease("[Tilesets]\nT=1.0\n");
        WriteFuzzFile("QUORBEL.LBR", BuildArchive(entries));
        TFuzzEngine e(true);
        QImage sheet;
        int32_t count = 0;
        std::bitset<TileCount> masked;
        e->Archive.DecodeTileData(0, sheet, count, masked);
        // Small pictures of the sheet, in the forms a BMP file takes (32, 8 and 1 bits per pixel)
        // and as a PNG.
        QDir().mkpath(Out + "custom_image");
        const QImage part = sheet.copy(0, 0, 80, 48);
        const struct {
            const char* Suffix;
            QImage Image;
            const char* Format;
        } pictures[] = {
            {"-32.bmp", part, "BMP"},
            {"-8.bmp", part.convertToFormat(QImage::Format_Indexed8), "BMP"},
            {"-1.bmp", part.convertToFormat(QImage::Format_Mono), "BMP"},
            {".png", part, "PNG"},
        };
        for (const auto& p : pictures) {
            QFile f(Out + "custom_image/" + t.Name + p.Suffix);
            if (!f.open(QIODevice::WriteOnly) || !p.Image.save(&f, p.Format)) return 1;
        }
    }

    for (size_t i = 0; i < demo.Levels.size(); ++i) {
        const TGameLevel& l = demo.Levels[i];
        const QString name = QString("%1 %2").arg(i).arg(l.Name);
        const TLevelData cut = SeedLevel(l.Level);
        Put("level_record", name + ".rec", BuildLevelRecord(cut));
        Put("qbl", name + ".qbl", BuildStandaloneLevel(cut, uint8_t(l.Tileset)));
        const int w = std::min<int>(l.Level.Width, 12), h = std::min<int>(l.Level.Height, 8);
        if (i < 3) Put("clipboard", name + ".block", BlockItem(l.Level, 0, 0, w, h, i % 2 == 0));
    }
    Put("level_record", "small.rec", BuildLevelRecord(small.Levels[0].Level));
    Put("qbl", "small.qbl", BuildStandaloneLevel(small.Levels[0].Level, 0));
    // A short clipboard input: the header and the first cells of a 3 x 2 block.
    Put("clipboard", "short.block", BlockItem(small.Levels[0].Level, 0, 0, 3, 2, true).left(8 + 4 * 140));

    QDirIterator it(QStringLiteral(QUORBEL_SOURCE_DIR "/assets"), {"*.ini"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return 1;
        Put("ini", QFileInfo(file).fileName(), f.readAll());
    }
    Put("ini", "QuorbelEditor.ini",
        "[Preferences]\r\nPreserveGUISettings=1\r\nTestMapDifficulty=2\r\nDosboxParameters=-c \"mount c .\"\r\n\r\n"
        "[Paths]\r\nGameFolder=/home/\xd0\x98\xd0\xb3\xd1\x80\xd1\x8b/Quorbel\r\n\r\n[GUI]\r\nMainWindow.Left=10\r\n"
        "SetDialog.Top=-5\r\n; caf\xe9\r\n");
    PutMaps(demo, "");
    PutMaps(small, "small ");
    std::printf("seeds written to %s\n", qPrintable(Out));
    return 0;
}
