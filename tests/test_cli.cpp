// quorbel-tool info / sheet / make-demo, run as the user runs them: the built program in a
// separate process, checked by its exit status, its output and the files it writes.
#include "_archive.h"
#include "_demo.h"
#include "_demo_tiles.h"
#include "fixture_game.h"
#include "tool_run.h"
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

TToolRun Tool(const QStringList& args) { return RunTool(BuiltTool(), args); }

// A game folder made by the tool itself.
class ToolOnDemo : public ::testing::Test {
protected:
    TTempGame Game;
    void SetUp() override {
        TToolRun r = Tool({"make-demo", Game.Folder});
        ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    }
    TToolRun Run(QStringList args) {
        args.prepend(Game.Folder);
        args.prepend("--game-folder");
        return Tool(args);
    }
};

}  // namespace

TEST_F(ToolOnDemo, MakeDemoWritesTheDemoFilesAndKeepsExistingOnes) {
    const TDemoGame demo = BuildDemoGame();
    EXPECT_EQ(Game.ReadArchive(), demo.Archive);
    EXPECT_EQ(Game.ReadFile("DATA.DAT"), demo.SaveGame);
    EXPECT_EQ(Game.ReadFile("QUORBEL.EXE"), demo.Program);

    // A game folder is never overwritten by accident, whatever the letter case of its files.
    ASSERT_TRUE(QFile::remove(Game.ArchivePath()));
    Game.WriteFile("quorbel.lbr", "precious levels");
    TToolRun again = Tool({"make-demo", Game.Folder});
    EXPECT_EQ(again.Exit, 2);
    EXPECT_EQ(again.ErrLines().size(), 1) << again.Err.toStdString();
    EXPECT_EQ(Game.ReadFile("quorbel.lbr"), QByteArray("precious levels"));
    EXPECT_EQ(Tool({"make-demo", Game.Folder, "--force"}).Exit, 0);
    EXPECT_EQ(Game.ReadFile("quorbel.lbr"), demo.Archive);
    EXPECT_FALSE(QFile::exists(Game.ArchivePath()));
}

TEST_F(ToolOnDemo, InfoJsonDescribesTheRelease) {
    TToolRun r = Run({"info", "--json"});
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.isEmpty()) << r.Err.toStdString();
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(r.Out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.Out.toStdString();
    QJsonObject o = doc.object();

    const TGameDescription g = DemoGameDescription();
    const TGameLayout layout = g.Layout();
    EXPECT_EQ(o["VersionName"].toString(), DemoReleaseName);
    EXPECT_EQ(o["FileSize"].toInteger(), Game.ReadArchive().size());
    EXPECT_EQ(o["EntryCount"].toInt(), layout.EntryCount);
    EXPECT_EQ(o["FirstLevelEntry"].toInt(), layout.FirstLevelEntry);
    QJsonArray tilesets = o["Tilesets"].toArray();
    ASSERT_EQ(tilesets.size(), qsizetype(g.Tilesets.size()));
    for (int i = 0; i < tilesets.size(); ++i) {
        QJsonObject t = tilesets[i].toObject();
        EXPECT_EQ(t["Name"].toString(), g.Tilesets[i].Name);
        EXPECT_EQ(t["TilesEntry"].toInt(), layout.TilesEntry[i]);
        EXPECT_EQ(t["PaletteEntry"].toInt(), layout.PaletteEntry[i]);
    }
    QJsonArray levels = o["Levels"].toArray();
    ASSERT_EQ(levels.size(), qsizetype(g.Levels.size()));
    for (int i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i].toObject()["Name"].toString(), g.Levels[i].Name);
        EXPECT_EQ(levels[i].toObject()["Tileset"].toInt(), g.Levels[i].Tileset);
    }
}

TEST(Tool, InfoOnAnUnknownReleaseSaysSo) {
    TTempGame game(SmallGame());   // its size is not in the tool's versions.ini
    TToolRun r = Tool({"--game-folder", game.Folder, "info"});
    EXPECT_EQ(r.Exit, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.contains("Release:           not recognised")) << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains(QString("Archive size:      %1 bytes").arg(game.ReadArchive().size())));
    EXPECT_TRUE(r.Err.contains("Could not detect your game version")) << r.Err.toStdString();

    // An archive of 3 GiB (sparse: its last entry runs on to the end) says its size, as text and
    // as JSON.
    const qint64 large = qint64(3) << 30;
    {
        QFile f(game.ArchivePath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(large));
    }
    r = Tool({"--game-folder", game.Folder, "info"});
    EXPECT_EQ(r.Exit, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.contains("Archive size:      3221225472 bytes")) << r.Out.toStdString();
    r = Tool({"--game-folder", game.Folder, "info", "--json"});
    EXPECT_EQ(QJsonDocument::fromJson(r.Out.toUtf8()).object()["FileSize"].toInteger(), large) << r.Out.toStdString();
}

// The sheet is the decoded tileset: 20 tiles a row, the window tile fully drawn and the key
// colour where a masked tile draws nothing.
TEST_F(ToolOnDemo, SheetWritesTheDecodedTiles) {
    for (const QString& name : {QString("Castle"), QString("2")}) {
        SCOPED_TRACE(name.toStdString());
        const QString out = Game.Path("sheet.bmp");
        TToolRun r = Run({"sheet", name, out});
        ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
        QImage sheet(out, "BMP");
        ASSERT_EQ(sheet.size(), QSize(320, 16 * 13));
        const int tileset = name == "2" ? 2 : 1;
        const std::vector<TGameTileset> sets = DemoTilesets();
        const TGameTileset& t = sets[tileset];
        auto pixel = [&](int tile, int x, int y) {
            return sheet.pixel(16 * (tile % 20) + x, 16 * (tile / 20) + y) & 0xFFFFFF;
        };
        const TTileImage& window = t.Tiles[DemoTile::Window];
        EXPECT_EQ(pixel(DemoTile::Window, 11, 4), t.Palette[window.At(11, 4)] & 0xFFFFFF);
        EXPECT_EQ(pixel(DemoTile::Capsule, 0, 0), KeyColor & 0xFFFFFF);
        QFile::remove(out);
    }
}

// Bad usage and failures exit with status 2 and say why on stderr; nothing goes to stdout.
TEST_F(ToolOnDemo, BadUsageAndErrorsExitWithTwo) {
    const QString bmp = Game.Path("x.bmp");
    const std::vector<QStringList> cases = {
        {"info", "extra"},          {"info", "--bogus"},  {"sheet"},
        {"sheet", "Nope", bmp},     {"sheet", "7", bmp},  {"frobnicate"},
        {"make-demo"},              {"sheet", "0", Game.Path("no/such/folder/x.bmp")},
    };
    for (const QStringList& c : cases) {
        SCOPED_TRACE(c.join(' ').toStdString());
        TToolRun r = Run(c);
        EXPECT_EQ(r.Exit, 2);
        EXPECT_FALSE(r.Err.isEmpty());
        EXPECT_TRUE(r.Out.isEmpty()) << r.Out.toStdString();
    }
    EXPECT_FALSE(QFile::exists(bmp));
}

TEST(Tool, MissingArchiveIsOneLine) {
    TTempGame empty;
    for (const char* command : {"info", "sheet"}) {
        QStringList args{"--game-folder", empty.Folder, command};
        if (QString(command) == "sheet") args << "0" << empty.Path("x.bmp");
        TToolRun r = Tool(args);
        EXPECT_EQ(r.Exit, 2);
        ASSERT_EQ(r.ErrLines().size(), 1) << r.Err.toStdString();
        EXPECT_TRUE(r.ErrLines()[0].contains("QUORBEL.LBR"));
        EXPECT_TRUE(r.Out.isEmpty());
    }
}

// make-demo --use names the demo as the editor's game in the settings beside the tool, and lets
// DOSBox close when the stand-in game ends; what the user set stays.
TEST(MakeDemo, UseNamesTheDemoInTheSettings) {
    TToolGame editor(SmallGame());   // a copy of the tool in a folder of its own
    editor.Game.WriteFile("QuorbelEditor.ini",
                          "[Preferences]\nTestMapDifficulty=2\n[Paths]\nGameExecutable=/old/QUORBEL.EXE\n");
    TTempGame demo;
    TToolRun r = editor.Run({"make-demo", demo.Folder + "game", "--use"});
    ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
    QString ini = QString::fromUtf8(editor.Game.ReadFile("QuorbelEditor.ini"));
    EXPECT_TRUE(ini.contains("GameFolder=" + demo.Folder + "game/\n")) << qPrintable(ini);
    EXPECT_TRUE(ini.contains("GameExecutable=" + demo.Folder + "game/QUORBEL.EXE\n")) << qPrintable(ini);
    EXPECT_TRUE(ini.contains("DosboxParameters=-exit\n")) << qPrintable(ini);
    EXPECT_TRUE(ini.contains("TestMapDifficulty=2\n")) << qPrintable(ini);
    // The tool now finds the demo without being told where it is.
    r = editor.Run({"info"});
    EXPECT_TRUE(r.Out.contains("Archive:           " + demo.Folder + "game/QUORBEL.LBR\n"))
        << qPrintable(r.Out + r.Err);

    // Parameters the user chose are kept.
    editor.Game.WriteFile("QuorbelEditor.ini", "[Preferences]\nDosboxParameters=-fullscreen\n");
    r = editor.Run({"make-demo", demo.Folder + "game", "--force", "--use"});
    ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
    ini = QString::fromUtf8(editor.Game.ReadFile("QuorbelEditor.ini"));
    EXPECT_TRUE(ini.contains("DosboxParameters=-fullscreen\n")) << qPrintable(ini);
    EXPECT_FALSE(ini.contains("-exit")) << qPrintable(ini);
}

// make-demo --use on a folder that holds a game already names it and writes no game file: a demo
// made earlier keeps the levels the user changed. Without --use it is still refused.
TEST(MakeDemo, UseKeepsAGameThatIsThereAlready) {
    TToolGame editor(SmallGame());
    TTempGame demo;
    ASSERT_EQ(editor.Run({"make-demo", demo.Folder + "game"}).Exit, 0);
    demo.WriteFile("game/QUORBEL.LBR", "the user's archive");
    EXPECT_EQ(editor.Run({"make-demo", demo.Folder + "game"}).Exit, 2);
    TToolRun r = editor.Run({"make-demo", demo.Folder + "game", "--use"});
    ASSERT_EQ(r.Exit, 0) << qPrintable(r.Err);
    EXPECT_EQ(demo.ReadFile("game/QUORBEL.LBR"), "the user's archive");
    EXPECT_TRUE(QString::fromUtf8(editor.Game.ReadFile("QuorbelEditor.ini")).contains("GameFolder=" + demo.Folder + "game/\n"));
}
