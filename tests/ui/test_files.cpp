// The File, Edit and Tileset menus: captions and panels of every situation, the bytes that reach
// the archive and the level files, the file dialogs, and errors that change nothing.
#include "editor_fixture.h"
#include "level_props_dialog.h"
#include "_tmx.h"
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {
QByteArray ArchiveWithRecord(const TTempGame& game, int level, const TLevelData& data) {
    QByteArray archive = game.Game.BuildArchive();
    const TGameLayout layout = game.Game.Layout();
    const QByteArray record = BuildLevelRecord(data);
    archive.replace(int(layout.LevelOffset[level]), record.size(), record);
    return archive;
}

const QString LevelFilter = "Quorbel level (*.qbl)|*.qbl|All files (*.*)|*.*";
const QString ImportFilter =
    "Quorbel level or Tiled map (*.qbl;*.tmx;*.tmj;*.json)|*.qbl;*.tmx;*.tmj;*.json|"
    "Quorbel level (*.qbl)|*.qbl|Tiled map (*.tmx;*.tmj;*.json)|*.tmx;*.tmj;*.json|All files (*.*)|*.*";
}  // namespace

class Files : public ::testing::Test {
protected:
    TEditorFixture F;
    TMainWindow& W() { return F.W(); }
    TMap& M() { return F.Map(); }
    QString Title() { return F.ShownTitle(); }
    QString Panel(int i) { return W().StatusBar->Text(i); }
};

TEST_F(Files, OpenShowsTheLevelInCaptionsAndPanels) {
    F.AnswerSetDialog({TEditorFixture::PickLevel(1)});
    W().Openmap1->trigger();
    EXPECT_EQ(W().SetDialog->Mode, 3);
    EXPECT_EQ(W().SetDialog->windowTitle(), "Select level");
    EXPECT_EQ(Title(), "Quorbel Level Editor - Two");
    EXPECT_EQ(W().LevelPropertiesDialog->windowTitle(), "Level properties - Two");
    EXPECT_EQ(Panel(2), "Ice");
    EXPECT_EQ(Panel(3), "1 x 1");
    EXPECT_EQ(Panel(4), "Two");
    EXPECT_EQ(M().LevelIndex, 1);
    // A cancelled dialog changes nothing.
    F.AnswerSetDialog({[](TSetDialog& d) {
        d.LevelSelection_List->setCurrentRow(0);
        return false;
    }});
    W().Openmap1->trigger();
    EXPECT_EQ(Title(), "Quorbel Level Editor - Two");
    EXPECT_TRUE(F.Prompts.Boxes.empty());
}

TEST_F(Files, SaveWritesTheEditedRecordIntoItsSlot) {
    W().OpenLevel(0);
    M().FillArea(0, 0, 1, 1, 5);
    W().Savemap1->trigger();
    EXPECT_TRUE(F.Prompts.Boxes.empty());
    TLevelData expected = F.Game.Game.Levels[0].Level;
    expected.SetBackground(0, 0, 5);
    EXPECT_EQ(F.Game.ReadArchive(), ArchiveWithRecord(F.Game, 0, expected));
    EXPECT_EQ(Title(), "Quorbel Level Editor - One");
}

TEST_F(Files, TilesetMismatchAsksAndNoWritesNothing) {
    W().OpenLevel(0);
    const QByteArray before = F.Game.ReadArchive();
    F.AnswerSetDialog({TEditorFixture::PickLevel(1)});
    F.Prompts.Answers = {TPromptAnswer::Yes, TPromptAnswer::No};   // replace level Two: yes
    W().Savemapas1->trigger();
    ASSERT_EQ(F.Prompts.Boxes.size(), 2u);
    EXPECT_EQ(F.Prompts.Boxes[1].Title, "Warning");
    EXPECT_EQ(F.Prompts.Boxes[1].Text,
              "The current tileset (Rock) does not match with the tileset assigned to level Two "
              "(Ice).\rDo you want to save the map anyway?");
    EXPECT_EQ(F.Prompts.Boxes[1].Icon, TPromptIcon::Warning);
    EXPECT_EQ(F.Prompts.Boxes[1].Buttons, TPromptButtons::YesNo);
    EXPECT_EQ(F.Game.ReadArchive(), before);
    EXPECT_EQ(M().LevelIndex, 0);
}

TEST_F(Files, ASaveThatDoesNotFitItsSlotIsReportedAndChangesNothing) {
    W().OpenLevel(0);
    const QByteArray before = F.Game.ReadArchive();
    F.AnswerSetDialog({TEditorFixture::PickLevel(1)});
    F.Prompts.Answers = {TPromptAnswer::Yes, TPromptAnswer::Yes};   // replace it, whatever its tileset
    W().Savemapas1->trigger();
    ASSERT_EQ(F.Prompts.Boxes.size(), 3u);
    const auto& error = F.Prompts.Boxes[2];
    EXPECT_EQ(error.Title, "QuorbelEditor");
    EXPECT_EQ(error.Icon, TPromptIcon::Error);
    EXPECT_TRUE(error.Text.contains("too long")) << error.Text.toStdString();
    EXPECT_EQ(F.Game.ReadArchive(), before);
    EXPECT_EQ(M().LevelIndex, 0);
    EXPECT_EQ(Title(), "Quorbel Level Editor - One");
    EXPECT_EQ(Panel(4), "One");
}

TEST_F(Files, NewLevelIsUntitledUntilSavedIntoASlot) {
    F.AnswerSetDialog({[](TSetDialog& d) {
                           EXPECT_EQ(d.Mode, 4);
                           EXPECT_EQ(d.windowTitle(), "Select Tileset");
                           d.TilesetSelection_List->setCurrentRow(0);
                           return true;
                       },
                       [](TSetDialog& d) {
                           EXPECT_EQ(d.Mode, 5);
                           EXPECT_EQ(d.windowTitle(), "Map size");
                           EXPECT_EQ(d.SetMapSize_Width->value(), 160);   // the first time
                           EXPECT_EQ(d.SetMapSize_Height->value(), 60);
                           d.SetMapSize_Width->setValue(4);
                           d.SetMapSize_Height->setValue(3);
                           return true;
                       }});
    W().Newmap1->trigger();
    EXPECT_TRUE(M().Loaded);
    EXPECT_EQ(M().LevelIndex, -1);
    EXPECT_EQ(Title(), "Quorbel Level Editor - Untitled");
    EXPECT_EQ(Panel(4), "Map not saved");
    EXPECT_EQ(Panel(3), "4 x 3");
    EXPECT_EQ(Panel(2), "Rock");
    EXPECT_FALSE(W().Undo1->isEnabled());

    // Reopen does nothing for a level without a slot; Save goes to the level list.
    W().Reopenmap1->trigger();
    EXPECT_EQ(Title(), "Quorbel Level Editor - Untitled");
    F.AnswerSetDialog({[](TSetDialog& d) {
        EXPECT_EQ(d.Mode, 3);
        d.LevelSelection_List->setCurrentRow(0);
        return true;
    }});
    W().Savemap1->trigger();
    EXPECT_EQ(M().LevelIndex, 0);
    EXPECT_EQ(Title(), "Quorbel Level Editor - One");
    EXPECT_EQ(Panel(4), "One");
}

// A level saved into the slot of another level replaces it: the editor asks first. Saving into
// the level's own slot asks nothing.
TEST_F(Files, SavingOverAnotherLevelAsksFirst) {
    F.AnswerSetDialog({[](TSetDialog& d) {
                           d.TilesetSelection_List->setCurrentRow(0);
                           return true;
                       },
                       [](TSetDialog& d) {
                           d.SetMapSize_Width->setValue(4);
                           d.SetMapSize_Height->setValue(3);
                           return true;
                       }});
    W().Newmap1->trigger();
    M().FillArea(0, 0, 1, 1, 5);
    W().Settings.CheckMapErrorsOnSave = false;   // the level check's boxes are another matter
    const QByteArray before = F.Game.ReadArchive();

    // "Save map" of the new level into the slot of level One: No writes nothing.
    F.AnswerSetDialog({TEditorFixture::PickLevel(0)});
    F.Prompts.Answers = {TPromptAnswer::No};
    W().Savemap1->trigger();
    ASSERT_EQ(F.Prompts.Boxes.size(), 1u);
    EXPECT_EQ(F.Prompts.Boxes[0].Title, "Warning");
    EXPECT_EQ(F.Prompts.Boxes[0].Text, "Replace level \"One\"?");
    EXPECT_EQ(F.Prompts.Boxes[0].Icon, TPromptIcon::Warning);
    EXPECT_EQ(F.Prompts.Boxes[0].Buttons, TPromptButtons::YesNo);
    EXPECT_EQ(F.Game.ReadArchive(), before);
    EXPECT_EQ(M().LevelIndex, -1);

    // Yes replaces it.
    F.AnswerSetDialog({TEditorFixture::PickLevel(0)});
    F.Prompts.Answers = {TPromptAnswer::Yes};
    W().Savemap1->trigger();
    ASSERT_EQ(F.Prompts.Boxes.size(), 2u);
    EXPECT_EQ(M().LevelIndex, 0);
    TMap reread(F.Engine->Archive, F.Engine->Tileset);
    reread.LoadFromArchive(0);
    EXPECT_EQ(reread.Width, 4);
    EXPECT_EQ(CellBackground(reread.Cell(0, 0)), 5);

    // Its own slot now: "Save map" and "Save map as..." into it ask nothing.
    M().FillArea(1, 0, 1, 1, 6);
    W().Savemap1->trigger();
    F.AnswerSetDialog({TEditorFixture::PickLevel(0)});
    W().Savemapas1->trigger();
    EXPECT_EQ(F.Prompts.Boxes.size(), 2u);
    reread.LoadFromArchive(0);
    EXPECT_EQ(CellBackground(reread.Cell(1, 0)), 6);
}

TEST_F(Files, ExportWritesTheLevelFile) {
    W().OpenLevel(0);
    TTempGame out;
    F.Prompts.FileNames = {out.Path("one.qbl")};
    W().Exportmap1->trigger();
    ASSERT_EQ(F.Prompts.Dialogs.size(), 1u);
    EXPECT_TRUE(F.Prompts.Dialogs[0].Save);
    EXPECT_EQ(F.Prompts.Dialogs[0].Title, "Export map");
    EXPECT_EQ(F.Prompts.Dialogs[0].Filter, LevelFilter);
    EXPECT_EQ(F.Prompts.Dialogs[0].DefaultExt, "qbl");
    // The level's name is suggested, in the game folder until a level file was picked elsewhere.
    EXPECT_EQ(F.Prompts.Dialogs[0].InitialDir, F.Game.Folder + "One.qbl");
    EXPECT_EQ(out.ReadFile("one.qbl"), BuildStandaloneLevel(F.Game.Game.Levels[0].Level, 0));
    // A level of the archive keeps its name.
    EXPECT_EQ(Title(), "Quorbel Level Editor - One");
    EXPECT_EQ(Panel(4), "One");
}

TEST_F(Files, ImportedLevelIsNamedByItsFileAndExportRenamesIt) {
    TTempGame files;
    files.WriteFile("two.QBL", BuildStandaloneLevel(F.Game.Game.Levels[1].Level, 1));
    F.Prompts.FileNames = {files.Path("two.QBL")};
    W().Importmap1->trigger();
    ASSERT_EQ(F.Prompts.Dialogs.size(), 1u);
    EXPECT_FALSE(F.Prompts.Dialogs[0].Save);
    EXPECT_EQ(F.Prompts.Dialogs[0].Title, "Import map");
    EXPECT_EQ(F.Prompts.Dialogs[0].Filter, ImportFilter);
    EXPECT_EQ(F.Prompts.Dialogs[0].InitialDir, F.Game.Folder);
    EXPECT_EQ(Title(), "Quorbel Level Editor - two.QBL");
    EXPECT_EQ(Panel(4), files.Path("two.QBL"));
    EXPECT_EQ(Panel(2), "Ice");
    EXPECT_EQ(M().LevelIndex, -1);

    F.Prompts.FileNames = {files.Path("copy.qbl")};
    W().Exportmap1->trigger();
    EXPECT_EQ(Title(), "Quorbel Level Editor - copy.qbl");
    EXPECT_EQ(Panel(4), files.Path("copy.qbl"));
    EXPECT_EQ(files.ReadFile("copy.qbl"), files.ReadFile("two.QBL"));
}

TEST_F(Files, ImportRefusesOtherNamesAndDamagedFiles) {
    W().OpenLevel(0);
    TTempGame files;
    files.WriteFile("level.txt", BuildStandaloneLevel(F.Game.Game.Levels[1].Level, 1));
    W().ImportLevelFile(files.Path("level.txt"));
    ASSERT_EQ(F.Prompts.Boxes.size(), 1u);
    EXPECT_EQ(F.Prompts.Boxes[0].Title, "Load map error");
    EXPECT_EQ(F.Prompts.Boxes[0].Text, "Invalid file type");
    EXPECT_EQ(F.Prompts.Boxes[0].Icon, TPromptIcon::Error);

    // A missing file: nothing at all.
    W().ImportLevelFile(files.Path("missing.qbl"));
    EXPECT_EQ(F.Prompts.Boxes.size(), 1u);

    // A damaged file: the error is shown and the open level stays.
    const QByteArray whole = BuildStandaloneLevel(F.Game.Game.Levels[1].Level, 1);
    files.WriteFile("short.qbl", whole.left(whole.size() - 100));
    F.Prompts.FileNames = {files.Path("short.qbl")};
    W().Importmap1->trigger();
    ASSERT_EQ(F.Prompts.Boxes.size(), 2u);
    EXPECT_EQ(F.Prompts.Boxes[1].Title, "QuorbelEditor");
    EXPECT_EQ(F.Prompts.Boxes[1].Icon, TPromptIcon::Error);
    EXPECT_TRUE(F.Prompts.Boxes[1].Text.contains("short.qbl"));
    EXPECT_EQ(Title(), "Quorbel Level Editor - One");
    EXPECT_EQ(M().Width, 4);
    EXPECT_EQ(M().LevelIndex, 0);
}

TEST_F(Files, UndoRedoAndReopen) {
    W().OpenLevel(0);
    const TMapCell original = M().Cell(2, 1);
    M().FillArea(2, 1, 1, 1, 9);
    EXPECT_TRUE(W().Undo1->isEnabled());
    EXPECT_FALSE(W().Redo1->isEnabled());
    W().Undo1->trigger();
    EXPECT_EQ(M().Cell(2, 1), original);
    EXPECT_FALSE(W().Undo1->isEnabled());
    EXPECT_TRUE(W().Redo1->isEnabled());
    W().Redo1->trigger();
    EXPECT_EQ(CellBackground(M().Cell(2, 1)), 9);
    // The view shows the level as it now is.
    const QImage whole = F.Engine->Renderer.RenderLevelPicture(W().CurrentRenderSettings());
    EXPECT_EQ(W().View().MapCanvas->Picture, whole.convertToFormat(W().View().MapCanvas->Picture.format()));

    // Reopen throws the changes away once the question about them is answered Discard.
    F.Prompts.Answers = {TPromptAnswer::Discard};
    W().Reopenmap1->trigger();
    EXPECT_EQ(M().Cell(2, 1), original);
    EXPECT_FALSE(W().Undo1->isEnabled());
    EXPECT_FALSE(W().Redo1->isEnabled());
}

TEST_F(Files, MapImageIsTheWholeLevelPicture) {
    W().OpenLevel(0);
    TTempGame out;
    F.Prompts.FileNames = {out.Path("one")};
    W().Savemapimage1->trigger();
    ASSERT_EQ(F.Prompts.Dialogs.size(), 1u);
    EXPECT_EQ(F.Prompts.Dialogs[0].Title, "Save map image");
    EXPECT_EQ(F.Prompts.Dialogs[0].Filter, "PNG image (*.png)|*.png|Image (*.bmp)|*.bmp");
    EXPECT_EQ(F.Prompts.Dialogs[0].DefaultExt, "png");
    QImage saved(out.Path("one"), "BMP");
    ASSERT_EQ(saved.size(), QSize(128, 96));
    const QImage whole = F.Engine->Renderer.RenderLevelPicture(W().CurrentRenderSettings());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), whole.convertToFormat(QImage::Format_RGB32));
    // A name ending in .png gives the same picture as a PNG file.
    F.Prompts.FileNames = {out.Path("one.PNG")};
    W().Savemapimage1->trigger();
    QImage png(out.Path("one.PNG"), "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), whole.convertToFormat(QImage::Format_RGB32));

    // With every render button up the picture is one flat colour.
    for (QToolButton* b : {W().sbBackgroundLayer, W().sbForegroundLayer, W().sbTransparentDraw,
                           W().sbShowObjects, W().sbShowMarkers})
        b->click();
    F.Prompts.FileNames = {out.Path("flat.bmp")};
    W().Savemapimage1->trigger();
    QImage flat(out.Path("flat.bmp"));
    ASSERT_EQ(flat.size(), QSize(128, 96));
    for (int y = 0; y < flat.height(); y += 7)
        for (int x = 0; x < flat.width(); x += 5) ASSERT_EQ(flat.pixel(x, y), qRgb(160, 224, 255));
}

TEST_F(Files, TilesetMenu) {
    W().OpenLevel(0);
    EXPECT_EQ(Panel(2), "Rock");
    W().Selectnext1->trigger();
    EXPECT_EQ(Panel(2), "Ice");
    W().Selectnext1->trigger();
    EXPECT_EQ(Panel(2), "Rock");

    F.AnswerSetDialog({[](TSetDialog& d) {
        d.TilesetSelection_List->setCurrentRow(1);
        return true;
    }});
    W().Selecttileset1->trigger();
    EXPECT_EQ(Panel(2), "Ice");

    QImage sheet(320, 32, QImage::Format_RGB32);
    sheet.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(sheet.save(F.Game.Path("tilesets/custom.bmp")));
    F.Prompts.FileNames = {F.Game.Path("tilesets/custom.bmp")};
    W().Loadcustomimage1->trigger();
    ASSERT_EQ(F.Prompts.Dialogs.size(), 1u);
    EXPECT_EQ(F.Prompts.Dialogs[0].Title, "Load Tileset image");
    EXPECT_EQ(F.Prompts.Dialogs[0].Filter, "Tileset image (*.bmp)|*.bmp");
    EXPECT_EQ(F.Prompts.Dialogs[0].DefaultExt, "bmp");
    EXPECT_EQ(F.Prompts.Dialogs[0].InitialDir, F.Game.Folder + "tilesets");
    EXPECT_EQ(Panel(2), "Custom image");
    EXPECT_EQ(W().View().MapCanvas->Picture.pixel(40, 70), qRgb(10, 200, 30));
}

TEST_F(Files, MapSizeAndShift) {
    W().OpenLevel(0);
    M().FillArea(0, 0, 1, 1, 9);
    // The present size again: nothing happens, the undo history stays.
    F.AnswerSetDialog({[](TSetDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Set map size");
        EXPECT_EQ(d.SetMapSize_Width->value(), 4);
        EXPECT_EQ(d.SetMapSize_Height->value(), 3);
        return true;
    }});
    W().Setmapsize1->trigger();
    EXPECT_TRUE(W().Undo1->isEnabled());

    F.AnswerSetDialog({[](TSetDialog& d) {
        d.SetMapSize_Width->setValue(30);
        d.SetMapSize_Height->setValue(20);
        return true;
    }});
    W().Setmapsize1->trigger();
    EXPECT_EQ(M().Width, 30);
    EXPECT_EQ(M().Height, 20);
    EXPECT_EQ(Panel(3), "30 x 20");
    EXPECT_EQ(W().View().ViewWidth, 20);
    EXPECT_EQ(W().View().MapScrollH->maximum(), 10);
    EXPECT_FALSE(W().Undo1->isEnabled());
    EXPECT_EQ(W().View().MiniMapOffsetX, (264 - 30) / 2);
    EXPECT_EQ(W().View().MiniMapBitmap, F.Engine->Renderer.RenderMiniMapPicture().convertToFormat(W().View().MiniMapBitmap.format()));

    const TMapCell moved = M().Cell(0, 2);
    F.AnswerSetDialog({[](TSetDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Shift map");
        d.ShiftMap_RbRight->click();
        d.ShiftMap_NumTiles->setValue(3);
        return true;
    }});
    W().Shiftmap1->trigger();
    EXPECT_EQ(M().Cell(3, 2), moved);
    const QImage whole = F.Engine->Renderer.RenderLevelPicture(W().CurrentRenderSettings());
    EXPECT_EQ(W().View().MapCanvas->Picture, whole.copy(0, 0, 32 * 20, 32 * 18).convertToFormat(W().View().MapCanvas->Picture.format()));
}

TEST_F(Files, MapCommandsWithoutALevelDoNothing) {
    bool shown = false;
    W().SetDialog->ModalHook = [&](TSetDialog&) {
        shown = true;
        return true;
    };
    W().Setmapsize1->trigger();
    W().Shiftmap1->trigger();
    W().Savemap1->trigger();
    W().Exportmap1->trigger();
    W().Savemapimage1->trigger();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(M().Loaded);
    EXPECT_EQ(M().Width, 0);
    EXPECT_TRUE(F.Prompts.Boxes.empty());
    EXPECT_TRUE(F.Prompts.Dialogs.empty());
}

TEST_F(Files, ATilesetThatFailsToLoadStillLeavesTheOpenedLevelShown) {
    W().OpenLevel(0);
    F.Game.WriteFile("tilesets/Ice.ini", "[Tiles]\nBackground=1.x.3\n");
    F.AnswerSetDialog({TEditorFixture::PickLevel(1)});
    W().Openmap1->trigger();
    ASSERT_EQ(F.Prompts.Boxes.size(), 1u);
    EXPECT_EQ(F.Prompts.Boxes[0].Title, "QuorbelEditor");
    EXPECT_EQ(F.Prompts.Boxes[0].Icon, TPromptIcon::Error);
    EXPECT_TRUE(F.Prompts.Boxes[0].Text.contains("Ice.ini")) << F.Prompts.Boxes[0].Text.toStdString();
    // The level was read: the window shows it, under its name.
    EXPECT_EQ(M().LevelIndex, 1);
    EXPECT_EQ(Title(), "Quorbel Level Editor - Two");
    EXPECT_EQ(Panel(3), "1 x 1");
    EXPECT_EQ(W().View().ViewWidth, 1);
    EXPECT_EQ(W().View().MapCanvas->Picture.size(), QSize(32, 32));
}

// "Import map" reads a map from Tiled like a level file: the level is the map's, without an
// archive slot, and a map that the level cannot hold changes nothing.
TEST_F(Files, ImportReadsATiledMap) {
    W().OpenLevel(0);
    M().FillArea(3, 0, 1, 1, 7);
    TTempGame files;
    const QString map = files.Path("edited.TMX");
    {
        QFile f(map);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        TTmxSheet sheet;
        sheet.Tileset = 0;
        sheet.Name = "Rock";
        sheet.ImageFile = "rock.png";
        sheet.ImageWidth = 320;
        sheet.ImageHeight = 32;
        sheet.TileCount = 40;
        ASSERT_TRUE(WriteTmx(f, M(), sheet));
    }
    W().OpenLevel(1);   // another level and tileset in the meantime
    F.Prompts.FileNames = {map};
    W().Importmap1->trigger();
    EXPECT_TRUE(F.Prompts.Boxes.empty());
    EXPECT_EQ(M().LevelIndex, -1);
    EXPECT_EQ(M().Width, 4);
    EXPECT_EQ(CellBackground(M().Cell(3, 0)), 7);
    EXPECT_EQ(M().Block.Objects[0].X, 16);
    EXPECT_EQ(Title(), "Quorbel Level Editor - edited.TMX");
    EXPECT_EQ(Panel(4), map);
    EXPECT_EQ(Panel(3), "4 x 3");
    EXPECT_EQ(Panel(2), "Rock");
    // The view shows it.
    const QImage whole = F.Engine->Renderer.RenderLevelPicture(W().CurrentRenderSettings());
    EXPECT_EQ(W().View().MapCanvas->Picture, whole.convertToFormat(W().View().MapCanvas->Picture.format()));

    // A map whose layer is missing: the error report, and the level stays.
    W().OpenLevel(1);
    QFile f(map);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray xml = f.readAll();
    f.close();
    xml.replace("name=\"foreground\"", "name=\"front\"");
    files.WriteFile("broken.tmx", xml);
    F.Prompts.FileNames = {files.Path("broken.tmx")};
    W().Importmap1->trigger();
    ASSERT_EQ(F.Prompts.Boxes.size(), 1u);
    EXPECT_EQ(F.Prompts.Boxes[0].Icon, TPromptIcon::Error);
    EXPECT_TRUE(F.Prompts.Boxes[0].Text.contains("foreground")) << qPrintable(F.Prompts.Boxes[0].Text);
    EXPECT_EQ(M().LevelIndex, 1);
    EXPECT_EQ(Title(), "Quorbel Level Editor - Two");
}

// ---------------------------------------------------------------------------------------------
// An archive that another program changed since the editor read it

namespace {
// Another program writes the archive of `g` (and the editor's release list learns its size).
void WrittenByAnotherProgram(TEditorFixture& f, const TGameDescription& g) {
    f.Game.WriteFile("QUORBEL.LBR", g.BuildArchive());
    f.Game.WriteFile("config/versions.ini", g.VersionsIni().toUtf8());
}
}  // namespace

// A save asks first; No writes nothing and keeps the changes; Yes reads the archive again and
// saves into it, at the slot as it is now, keeping the other program's changes. Then the editor
// writes without asking again.
TEST_F(Files, SavingIntoAnArchiveChangedByAnotherProgramAsksAndReadsItAgain) {
    W().OpenLevel(0);
    M().FillArea(0, 0, 1, 1, 5);
    TGameDescription other = F.Game.Game;
    other.Levels[0].Level.Leftover = QByteArray(40, '\x2B');   // the entries moved
    other.Levels[1].Level.SetBackground(0, 0, 33);
    WrittenByAnotherProgram(F, other);
    const QByteArray theirs = F.Game.ReadArchive();

    F.Prompts.Answers = {TPromptAnswer::No};
    W().Savemap1->trigger();
    ASSERT_EQ(F.Prompts.Boxes.size(), 1u);
    EXPECT_EQ(F.Prompts.Boxes[0].Title, "Warning");
    EXPECT_EQ(F.Prompts.Boxes[0].Text,
              "QUORBEL.LBR has been changed on disk (by another program) since the editor read it.\r"
              "Read it again and save the map into level One of it anyway?\rNo: nothing is written.");
    EXPECT_EQ(F.Prompts.Boxes[0].Icon, TPromptIcon::Warning);
    EXPECT_EQ(F.Prompts.Boxes[0].Buttons, TPromptButtons::YesNo);
    EXPECT_EQ(F.Game.ReadArchive(), theirs);
    EXPECT_TRUE(M().Modified());

    F.Prompts.Answers = {TPromptAnswer::Yes};
    W().Savemap1->trigger();
    EXPECT_EQ(F.Prompts.Boxes.size(), 2u);
    TGameDescription want = other;
    want.Levels[0].Level.SetBackground(0, 0, 5);
    EXPECT_EQ(F.Game.ReadArchive(), want.BuildArchive());
    EXPECT_FALSE(M().Modified());
    EXPECT_EQ(Title(), "Quorbel Level Editor - One");

    M().FillArea(1, 0, 1, 1, 6);
    W().Savemap1->trigger();
    EXPECT_EQ(F.Prompts.Boxes.size(), 2u);
    want.Levels[0].Level.SetBackground(1, 0, 6);
    EXPECT_EQ(F.Game.ReadArchive(), want.BuildArchive());
}

// Read again, the slot may no longer take the map: the save is refused and nothing is written.
TEST(FilesChangedArchive, AMapThatNoLongerFitsTheSlotReadAgainIsNotWritten) {
    TGameDescription g = SmallGame();
    g.Levels[0].Level.Leftover = QByteArray(40, '\0');
    TEditorFixture f(g);
    f.W().OpenLevel(0);
    f.W().ResizeLevel(5, 3);   // three cells more: fits the 40 spare bytes
    TGameDescription other = g;
    other.Levels[0].Level.Leftover.clear();
    WrittenByAnotherProgram(f, other);
    const QByteArray theirs = f.Game.ReadArchive();
    f.Prompts.Answers = {TPromptAnswer::Yes};
    f.W().Savemap1->trigger();
    ASSERT_EQ(f.Prompts.Boxes.size(), 2u);
    EXPECT_TRUE(f.Prompts.Boxes[1].Text.contains("too long for its slot")) << qPrintable(f.Prompts.Boxes[1].Text);
    EXPECT_TRUE(f.Prompts.Boxes[1].Text.contains("Nothing was written")) << qPrintable(f.Prompts.Boxes[1].Text);
    EXPECT_EQ(f.Game.ReadArchive(), theirs);
    EXPECT_TRUE(f.Map().Modified());
}

// Open and Reopen read the archive again when it changed: the level as the other program wrote
// it, from where its slot is now, and the level list with it.
TEST_F(Files, OpenAndReopenReadAChangedArchiveAgain) {
    W().OpenLevel(0);
    TGameDescription other = F.Game.Game;
    other.Levels[0].Level.SetBackground(2, 1, 12);
    other.Levels[0].Level.Leftover = QByteArray(40, '\x2B');
    other.Levels[1].Level.SetBackground(0, 0, 33);
    WrittenByAnotherProgram(F, other);

    W().Reopenmap1->trigger();
    EXPECT_TRUE(F.Prompts.Boxes.empty());
    EXPECT_EQ(CellBackground(M().Cell(2, 1)), 12);
    F.AnswerSetDialog({TEditorFixture::PickLevel(1)});
    W().Openmap1->trigger();
    EXPECT_EQ(M().LevelIndex, 1);
    EXPECT_EQ(CellBackground(M().Cell(0, 0)), 33);
    // The archive read again takes saves without a question (level Two's check shows its
    // "Map error" box, a warning only).
    M().FillArea(0, 0, 1, 1, 7);
    W().Savemap1->trigger();
    for (const auto& box : F.Prompts.Boxes) EXPECT_EQ(box.Title, "Map error") << qPrintable(box.Text);
    other.Levels[1].Level.SetBackground(0, 0, 7);
    EXPECT_EQ(F.Game.ReadArchive(), other.BuildArchive());
}

// ---------------------------------------------------------------------------------------------
// An archive that vanished (renamed away, moved or deleted) while a level is open

// A save while it is away writes nothing, keeps the edits and says how to keep them (never to
// reopen); once it is back, Save writes into it without a question, and Reopen reads it.
TEST_F(Files, AnArchiveRenamedAwayAndBackTakesTheSaveAgain) {
    const QByteArray original = F.Game.ReadArchive();
    W().OpenLevel(0);
    M().FillArea(0, 0, 1, 1, 5);
    ASSERT_TRUE(QFile::rename(F.Game.ArchivePath(), F.Game.Path("away.lbr")));
    W().Savemap1->trigger();
    ASSERT_EQ(F.Prompts.Boxes.size(), 1u);
    EXPECT_EQ(F.Prompts.Boxes[0].Icon, TPromptIcon::Error);
    EXPECT_EQ(F.Prompts.Boxes[0].Text,
              F.Game.ArchivePath() + " is not there any more (renamed, moved or deleted), so nothing was "
                                     "written; the map is kept. Put the archive back and save again, or "
                                     "keep the map in a file with \"Export map\" (Ctrl+E).");
    EXPECT_TRUE(M().Modified());
    EXPECT_FALSE(QFile::exists(F.Game.ArchivePath()));
    // Open while it is away reads nothing: no box, and the level list stays as it was read.
    int listed = -1;
    F.AnswerSetDialog({[&](TSetDialog& d) {
        listed = d.LevelSelection_List->count();
        return false;
    }});
    W().Openmap1->trigger();
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(F.Prompts.Boxes.size(), 1u);

    ASSERT_TRUE(QFile::rename(F.Game.Path("away.lbr"), F.Game.ArchivePath()));
    W().Savemap1->trigger();
    EXPECT_EQ(F.Prompts.Boxes.size(), 1u);
    TLevelData expected = F.Game.Game.Levels[0].Level;
    expected.SetBackground(0, 0, 5);
    EXPECT_EQ(F.Game.ReadArchive(), ArchiveWithRecord(F.Game, 0, expected));
    EXPECT_FALSE(M().Modified());
    EXPECT_EQ(F.Game.ReadFile("QUORBEL.LBR.bak"), original);

    M().FillArea(1, 0, 1, 1, 6);
    F.Prompts.Answers = {TPromptAnswer::Discard};
    W().Reopenmap1->trigger();
    EXPECT_EQ(F.Prompts.Boxes.size(), 2u);   // "Save changes to One?"
    EXPECT_EQ(CellBackground(M().Cell(0, 0)), 5);
    EXPECT_EQ(M().Cell(1, 0), F.Game.Game.Levels[0].Level.Cell(1, 0));
}

// Another file put in the archive's place after this run's first save: Save asks, and Yes
// writes into it after a backup of that file (the backup of the first file is replaced).
TEST_F(Files, AnArchiveReplacedByAnotherFileGetsABackupBeforeItsFirstWrite) {
    const QByteArray original = F.Game.ReadArchive();
    W().OpenLevel(0);
    M().FillArea(0, 0, 1, 1, 5);
    W().Savemap1->trigger();
    ASSERT_EQ(F.Game.ReadFile("QUORBEL.LBR.bak"), original);

    TGameDescription other = F.Game.Game;
    other.Levels[1].Level.SetBackground(0, 0, 33);
    F.Game.WriteFile("other.lbr", other.BuildArchive());
    ASSERT_TRUE(QFile::remove(F.Game.ArchivePath()));
    ASSERT_TRUE(QFile::rename(F.Game.Path("other.lbr"), F.Game.ArchivePath()));
    M().FillArea(1, 0, 1, 1, 6);
    F.Prompts.Answers = {TPromptAnswer::Yes};
    W().Savemap1->trigger();
    ASSERT_EQ(F.Prompts.Boxes.size(), 1u);
    EXPECT_TRUE(F.Prompts.Boxes[0].Text.startsWith("QUORBEL.LBR has been changed on disk"));
    EXPECT_EQ(F.Game.ReadFile("QUORBEL.LBR.bak"), other.BuildArchive());
    other.Levels[0].Level.SetBackground(0, 0, 5);
    other.Levels[0].Level.SetBackground(1, 0, 6);
    EXPECT_EQ(F.Game.ReadArchive(), other.BuildArchive());
}

// Missing when the editor started, the archive is read once it is there: Open lists its levels
// and opens one, and Save writes into it.
TEST(FilesVanishedArchive, AnArchiveMissingAtStartIsReadOnceItIsThere) {
    TEditorFixture f(SmallGame(), {}, {}, {},
                     [](const TTempGame& g) { ASSERT_TRUE(QFile::rename(g.ArchivePath(), g.Path("away.lbr"))); });
    ASSERT_EQ(f.Prompts.Boxes.size(), 1u);
    EXPECT_EQ(f.Prompts.Boxes[0].Title, "Fatal Error");
    ASSERT_TRUE(QFile::rename(f.Game.Path("away.lbr"), f.Game.ArchivePath()));
    f.AnswerSetDialog({TEditorFixture::PickLevel(1)});
    f.W().Openmap1->trigger();
    EXPECT_EQ(f.Prompts.Boxes.size(), 1u);
    EXPECT_EQ(f.Map().LevelIndex, 1);
    EXPECT_EQ(f.ShownTitle(), "Quorbel Level Editor - Two");
    f.Map().FillArea(0, 0, 1, 1, 7);
    f.W().Savemap1->trigger();
    for (size_t i = 1; i < f.Prompts.Boxes.size(); ++i)
        EXPECT_EQ(f.Prompts.Boxes[i].Title, "Map error") << qPrintable(f.Prompts.Boxes[i].Text);
    TGameDescription want = f.Game.Game;
    want.Levels[1].Level.SetBackground(0, 0, 7);
    EXPECT_EQ(f.Game.ReadArchive(), want.BuildArchive());
}
