// Tiled from the window: File > Export as Tiled map in both of Tiled's formats and Import map
// back, the folders the file dialogs remember, and the options of Save map image.
#include "_view_geometry.h"
#include "editor_fixture.h"
#include "main_texts.h"
#include <QDir>
#include <QFile>
#include <QImage>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {
QString NoSlash(const QString& folder) { return QDir(folder).absolutePath(); }
}  // namespace

class TiledWindow : public ::testing::Test {
protected:
    TEditorFixture F;
    TMainWindow& W() { return F.W(); }
    // The level as a level file writes it: every byte the level holds.
    QByteArray LevelBytes(const TTempGame& where, const QString& name) {
        F.Map().ExportFile(where.Path(name));
        return where.ReadFile(name);
    }
};

TEST_F(TiledWindow, ExportAsTiledMapInEitherFormatAndImportGiveBackTheLevel) {
    W().OpenLevel(0);
    TTempGame out;
    const QByteArray before = LevelBytes(out, "before.qbl");
    for (const QString name : {"one.tmx", "one.tmj", "one.json"}) {
        SCOPED_TRACE(name.toStdString());
        W().OpenLevel(0);
        F.Prompts.Dialogs.clear();
        F.Prompts.FileNames = {out.Path(name)};
        W().ExportTiledmap1->trigger();
        ASSERT_EQ(F.Prompts.Dialogs.size(), 1u);
        EXPECT_TRUE(F.Prompts.Dialogs[0].Save);
        EXPECT_EQ(F.Prompts.Dialogs[0].Title, "Export as Tiled map");
        EXPECT_EQ(F.Prompts.Dialogs[0].Filter, MainTexts::TiledMapFilter);
        EXPECT_EQ(F.Prompts.Dialogs[0].DefaultExt, "tmx");
        ASSERT_TRUE(QFileInfo(out.Path(name)).isFile());
        const QString sheet = QFileInfo(name).completeBaseName() + "_tiles.png";
        EXPECT_FALSE(QImage(out.Path(sheet)).isNull());
        // The JSON map is Tiled's JSON, the XML map Tiled's XML.
        EXPECT_EQ(out.ReadFile(name).trimmed().startsWith('{'), !name.endsWith(".tmx"));

        F.Prompts.FileNames = {out.Path(name)};
        W().Importmap1->trigger();
        EXPECT_EQ(F.Map().LevelIndex, -1);
        EXPECT_EQ(F.ShownTitle(), "Quorbel Level Editor - " + name);
        EXPECT_EQ(LevelBytes(out, "after.qbl"), before);
    }
    // Dropped on the window, a Tiled map opens as Import map opens it.
    W().OpenLevel(1);
    W().OpenDroppedFiles({out.Path("one.tmj")});
    EXPECT_EQ(LevelBytes(out, "dropped.qbl"), before);
}

TEST_F(TiledWindow, DialogsSuggestTheLevelsNameInTheFolderOfTheirKindAndTheSettingsKeepIt) {
    W().OpenLevel(0);
    TTempGame maps, levels, pictures;
    auto suggested = [&](QAction* item, const QString& answer) {
        F.Prompts.Dialogs.clear();
        F.Prompts.FileNames = {answer};
        item->trigger();
        return F.Prompts.Dialogs.empty() ? QString() : F.Prompts.Dialogs.back().InitialDir;
    };
    // Nothing remembered yet: the game folder, with the level's name.
    EXPECT_EQ(suggested(W().ExportTiledmap1, maps.Path("x.tmx")), F.Game.Folder + "One.tmx");
    EXPECT_EQ(suggested(W().Exportmap1, levels.Path("x.qbl")), F.Game.Folder + "One.qbl");
    EXPECT_EQ(suggested(W().Savemapimage1, pictures.Path("x.png")), F.Game.Folder + "One.png");
    // Each kind now starts where it picked last; the others are not disturbed.
    EXPECT_EQ(suggested(W().ExportTiledmap1, maps.Path("y.tmj")), maps.Folder + "One.tmx");
    EXPECT_EQ(suggested(W().Exportmap1, levels.Path("y.qbl")), levels.Folder + "One.qbl");
    EXPECT_EQ(suggested(W().Savemapimage1, pictures.Path("y.png")), pictures.Folder + "One.png");
    // Import map, which opens either kind, starts where a map file of either kind was picked last.
    EXPECT_EQ(suggested(W().Importmap1, QString()), NoSlash(levels.Folder));
    suggested(W().ExportTiledmap1, maps.Path("z.tmx"));
    EXPECT_EQ(suggested(W().Importmap1, QString()), NoSlash(maps.Folder));
    EXPECT_EQ(F.Engine->Settings.TiledMapsFolder, NoSlash(maps.Folder));
    EXPECT_EQ(F.Engine->Settings.LevelsFolder, NoSlash(levels.Folder));
    EXPECT_EQ(F.Engine->Settings.PicturesFolder, NoSlash(pictures.Folder));

    // Kept in the settings file: a new window starts each kind there; a folder that is gone
    // gives the game folder again.
    const QByteArray ini = "[Folders]\r\nTiledMaps=" + NoSlash(maps.Folder).toUtf8() +
                           "\r\nLevels=/no/such/folder\r\n";
    TEditorFixture again(SmallGame(), ini);
    again.W().OpenLevel(0);
    again.Prompts.FileNames = {};
    again.W().ExportTiledmap1->trigger();
    again.W().Exportmap1->trigger();
    ASSERT_EQ(again.Prompts.Dialogs.size(), 2u);
    EXPECT_EQ(again.Prompts.Dialogs[0].InitialDir, maps.Folder + "One.tmx");
    EXPECT_EQ(again.Prompts.Dialogs[1].InitialDir, again.Game.Folder + "One.qbl");
    again.W().SaveSettings();
    EXPECT_TRUE(again.Game.ReadFile("QuorbelEditor.ini").contains("TiledMaps=" + NoSlash(maps.Folder).toUtf8()));
}

TEST_F(TiledWindow, MapImageOptionsScaleRememberedAndWhatToShowFromTheButtons) {
    W().OpenLevel(0);
    TTempGame out;
    // Shown as the view's buttons stand and at the described 200 %; the user picks 100 % and the
    // grid.
    F.Prompts.PictureAnswer = [](TPictureChoice& c) {
        c.Scale = 100;
        c.Grid = true;
        return true;
    };
    F.Prompts.FileNames = {out.Path("small.png")};
    W().Savemapimage1->trigger();
    ASSERT_EQ(F.Prompts.PicturesAsked.size(), 1u);
    EXPECT_EQ(F.Prompts.PicturesAsked[0].Scale, 200);
    EXPECT_TRUE(F.Prompts.PicturesAsked[0].Objects);
    EXPECT_TRUE(F.Prompts.PicturesAsked[0].Markers);
    EXPECT_FALSE(F.Prompts.PicturesAsked[0].Grid);
    QImage small(out.Path("small.png"), "PNG");
    // 100 %: one game pixel per pixel, 16 x 16 per cell, as the level's Tiled map lays it out.
    ASSERT_EQ(small.size(), QSize(16 * 4, 16 * 3));
    TRenderSettings withGrid = W().CurrentRenderSettings();
    withGrid.ShowGrid = true;
    EXPECT_EQ(small.convertToFormat(QImage::Format_RGB32),
              F.Engine->Renderer.RenderLevelPicture(withGrid, TViewGeometry::Nearest(100))
                  .convertToFormat(QImage::Format_RGB32));
    EXPECT_FALSE(W().sbShowGrid->isChecked());   // the view's buttons stay as they were

    // The next time: the scale remembered, the ticks from the buttons again. Cancelling the
    // options writes nothing and asks for no file.
    F.Prompts.PictureAnswer = [](TPictureChoice&) { return false; };
    F.Prompts.Dialogs.clear();
    W().Savemapimage1->trigger();
    ASSERT_EQ(F.Prompts.PicturesAsked.size(), 2u);
    EXPECT_EQ(F.Prompts.PicturesAsked[1].Scale, 100);
    EXPECT_FALSE(F.Prompts.PicturesAsked[1].Grid);
    EXPECT_TRUE(F.Prompts.Dialogs.empty());
    EXPECT_EQ(F.Engine->Settings.PictureScale, 100);
}

TEST_F(TiledWindow, SavingIntoAReadOnlyGameFolderSaysSoAndSuggestsExportMap) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    W().OpenLevel(0);
    F.Map().FillArea(1, 1, 1, 1, 2);
    const QByteArray archive = F.Game.ReadArchive();
    QFile::setPermissions(NoSlash(F.Game.Folder), QFile::ReadOwner | QFile::ExeOwner);
    W().Savemap1->trigger();
    QFile::setPermissions(NoSlash(F.Game.Folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_FALSE(F.Prompts.Boxes.empty());
    const QString text = F.Prompts.Boxes.back().Text;
    EXPECT_TRUE(text.contains("is read-only")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"Export map\" (Ctrl+E)")) << text.toStdString();
    EXPECT_FALSE(text.contains("..") || text.contains(". .")) << text.toStdString();
    EXPECT_EQ(F.Game.ReadArchive(), archive);
    EXPECT_TRUE(F.ShownTitle().endsWith('*'));
}
