// The demo game's levels through the level model: each loads, passes the level check with its
// tileset selected, and goes back into the archive byte for byte, directly and by way of a
// standalone level file.
#include "_demo.h"
#include "engine_fixture.h"
#include "fixture_game.h"
#include "_prompts.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

void CopyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + "/" + name, to + "/" + name);
}

}  // namespace

TEST(MapDemo, EveryLevelLoadsPassesTheCheckAndSavesBackByteForByte) {
    TTempGame game;
    WriteDemoGame(game.Folder);
    CopyFolder(QStringLiteral(QUORBEL_SOURCE_DIR "/assets/config"), game.Path("config"));
    CopyFolder(QStringLiteral(QUORBEL_SOURCE_DIR "/assets/tilesets"), game.Path("tilesets"));
    TScriptedPrompts prompts;
    auto e = LoadEngine(game, prompts);
    ASSERT_EQ(e->Archive.VersionName, DemoReleaseName);
    ASSERT_EQ(e->Archive.Levels.size(), 9u);
    const QByteArray archive = game.ReadArchive();
    bool largest = false;

    for (int L = 0; L < int(e->Archive.Levels.size()); ++L) {
        SCOPED_TRACE(e->Archive.Levels[L].Name.toStdString());
        e->Map.LoadFromArchive(L);
        e->Tileset.Select(e->Archive.Levels[L].Tileset);
        largest |= e->Map.Width == MaxMapWidth && e->Map.Height == MaxMapHeight;
        EXPECT_EQ(e->Map.CheckErrors(), "");
        EXPECT_EQ(e->Map.TransBlockIndexed, e->Map.Block.TransBlockCount);
        e->Map.SaveToArchive(L);
        EXPECT_EQ(game.ReadArchive(), archive);

        const QString file = game.Path(QString("level%1.qbl").arg(L));
        e->Map.ExportFile(file);
        e->Map.ImportFile(file);
        e->Map.SaveToArchive(L);
        EXPECT_EQ(game.ReadArchive(), archive);
    }
    EXPECT_TRUE(largest) << "the demo has a level of 264 x 136";
}
