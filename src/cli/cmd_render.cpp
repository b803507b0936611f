// quorbel-tool render / minimap: pictures of a level drawn by the editor's renderer.
#include "_errors.h"
#include "tool.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

namespace {

// The names of the seven render settings on the command line, in the order of the buttons.
struct TSettingName {
    // Each entry ties a command-line word to the field it switches, through a pointer to a member.
    const char* Name;
    bool TRenderSettings::*Field;
};
// The table drives the name lookup in ApplySettingList and the value list in OptionValues, so a
// new setting only needs an entry here, plus its name in the error text.
const TSettingName SettingNames[] = {
    {"background", &TRenderSettings::ShowBackground},
    {"foreground", &TRenderSettings::ShowForeground},
    {"transparent", &TRenderSettings::TransparentForeground},
    {"objects", &TRenderSettings::ShowObjects},
    {"markers", &TRenderSettings::ShowMarkers},
    {"marks", &TRenderSettings::MarkTiles},
    {"grid", &TRenderSettings::ShowGrid},
};

// Each comma-separated name is trimmed and lowercased, so " Grid,objects" sets grid and objects.
// Empty pieces such as ",," are skipped.
void ApplySettingList(TRenderSettings& s, const QString& list, bool on) {
    for (const QString& raw : list.split(',', Qt::SkipEmptyParts)) {
        const QString name = raw.trimmed().toLower();
        auto it = std::find_if(std::begin(SettingNames), std::end(SettingNames),
                               [&](const TSettingName& n) { return name == n.Name; });
        if (it == std::end(SettingNames))
            throw EUsageError(qPrintable("unknown render setting '" + raw +
                                         "' (background, foreground, transparent, objects, "
                                         "markers, marks, grid)"));
        // The chosen bool member of s is set through the stored pointer to member.
        s.*(it->Field) = on;
    }
}

void ExpectArgs(const QStringList& args, int count) {
    for (const QString& a : args)
        if (a.startsWith("--")) throw EUsageError(qPrintable("unknown option " + a));
    if (args.size() != count) throw EUsageError("wrong number of arguments");
}

// The scale of --scale: one of the view's scales, in percent. Anything else is refused before
// anything is read or written.
TViewGeometry ScaleArg(const QString& value) {
    // The value is trimmed and must parse as an integer that IsScale accepts, for example "200" or
    // " 50 ". Anything else throws std::invalid_argument, not EUsageError.
    bool ok = false;
    const int percent = value.trimmed().toInt(&ok);
    if (!ok || !TViewGeometry::IsScale(percent))
        throw std::invalid_argument(qPrintable(
            "--scale takes 25, 50, 100, 200, 300 or 400 (percent of the game's pixels), not '" +
            value + "'"));
    return TViewGeometry::Nearest(percent);
}

int RunRender(TToolContext& ctx, const QStringList& argsIn) {
    QStringList args = argsIn;
    TRenderSettings settings;   // as the buttons start
    QString list;
    TViewGeometry geometry;
    // Without --scale, the geometry keeps its default-constructed value.
    if (QString scale; TakeOption(args, "--scale", scale)) geometry = ScaleArg(scale);
    // Options apply in the order given on the command line.
    for (;;) {
        // Each pass finds the earliest --hide or --show, either bare or with "=", and applies that
        // one, so later options override earlier ones.
        int hide = args.indexOf(QRegularExpression("^--hide(=.*)?$"));
        int show = args.indexOf(QRegularExpression("^--show(=.*)?$"));
        if (hide < 0 && show < 0) break;
        // The pass turns settings on when there is no --hide, or when the first --show comes
        // before the first --hide.
        const bool on = hide < 0 || (show >= 0 && show < hide);
        TakeOption(args, on ? "--show" : "--hide", list);
        ApplySettingList(settings, list, on);
    }
    // Only the level and the output path may remain once every option has been taken.
    ExpectArgs(args, 2);
    const int level = ctx.LevelArg(args[0]);
    // The output is checked before the level is opened, so a bad path fails before the level is
    // read.
    ctx.CheckOutput(args[1], "a picture");
    ctx.OpenLevel(level);
    TEngine& e = *ctx.Engine;
    e.Renderer.SaveLevelPicture(settings, args[1], geometry);
    return 0;
}

int RunMiniMap(TToolContext& ctx, const QStringList& argsIn) {
    QStringList args = argsIn;
    const bool tiles = TakeFlag(args, "--tiles");
    ExpectArgs(args, 2);
    const int level = ctx.LevelArg(args[0]);
    ctx.CheckOutput(args[1], "a picture");
    ctx.OpenLevel(level);
    // The minimap kind is set on the renderer before RenderMiniMapPicture, which draws with it.
    if (tiles) ctx.Engine->Renderer.MiniMapKind = TMiniMapKind::Tiles;
    SavePicture(ctx.Engine->Renderer.RenderMiniMapPicture(), args[1]);
    return 0;
}

const TRegisterCommand RenderCommand({
    "render", "LEVEL OUT.bmp|OUT.png [--hide LIST] [--show LIST] [--scale PERCENT]",
    "Draws the whole level as the editor's \"Save map image\" does, at a zoom of two (32 x 32 "
    "pixels per cell) or at the map view's scale PERCENT of the game's pixels (25, 50, 100, 200, "
    "300 or 400: 4, 8, 16, 32, 48 or 64 pixels per cell, the same pixels as the view shows at "
    "that scale; labels are left out at 25 %), and writes it as a 24-bit BMP file, or as a PNG file when the name ends "
    "in .png (with a palette when the picture has at most 256 colours, compressed on two "
    "threads); either is written in bands, so the whole picture is never in memory. LIST names render settings separated "
    "by commas: background, foreground, transparent, objects, markers, marks, grid. They start "
    "as the editor's buttons do: background, foreground, transparent, objects and markers on, "
    "marks and grid off.",
    RunRender});

const TRegisterCommand MiniMapCommand({
    "minimap", "LEVEL OUT.bmp|OUT.png [--tiles]",
    "Writes the level's minimap, one pixel per cell, centred in 264 x 136 pixels, as a 24-bit BMP "
    "file, or as a PNG file when the name ends in .png. Each cell shows the colour of its tile "
    "class, or with --tiles the colour of its tiles: the foreground tile's most frequent opaque "
    "colour where the cell has a foreground tile with opaque pixels, else the background tile's "
    "most frequent colour.",
    RunMiniMap});

} // namespace

// The list is built once, on the first call, as a function-local static. The setting names come
// from SettingNames and the scales from TViewGeometry::Scales, so both follow those tables.
const std::vector<TOptionValues>& OptionValues() {
    static const std::vector<TOptionValues> values = [] {
        QStringList settings, scales;
        for (const TSettingName& n : SettingNames) settings << n.Name;
        for (int s : TViewGeometry::Scales) scales << QString::number(s);
        return std::vector<TOptionValues>{{"--hide", settings, true}, {"--show", settings, true},
                                          {"--scale", scales, false}};
    }();
    return values;
}
