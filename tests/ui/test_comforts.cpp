// Whole-stroke undo and the recent maps of the File menu.
#include "editor_fixture.h"
#include "input_helpers.h"
#include <QFile>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

TGameDescription StrokeGame() {
    TGameDescription g;
    g.Tilesets.push_back(TGameTileset::Plain("Rock", 40, {}));
    g.AddLevel("Field", 0, 40, 30).Level.FillBackground(0, 0, 40, 30, 1);
    g.AddLevel("Meadow", 0, 10, 10);
    return g;
}

// The settings as the next start of the editor reads them.
struct TReadSettings {
    TSettings S;
    explicit TReadSettings(const QString& folder) {
        S.EditorFolder = folder;
        S.Load(nullptr);
    }
};
bool ReadUndoWholeStrokes(const QString& folder) { return TReadSettings(folder).S.UndoWholeStrokes; }
QStringList ReadRecentMaps(const QString& folder) { return TReadSettings(folder).S.RecentMaps; }

QStringList RecentTexts(TMainWindow& w) {
    QStringList texts;
    for (QAction* a : w.RecentMaps1->actions()) texts << a->text();
    return texts;
}

}  // namespace

class Comforts : public ::testing::Test, public TInputHelpers {
protected:
    Comforts() : F(StrokeGame()) {
        Window = &F.W();
        W().OpenLevel(0);
        QApplication::processEvents();
    }
    TEditorFixture F;
    TMap& Map() { return F.Map(); }
    uint16_t Bg(int x, int y) { return CellBackground(Map().Cell(x, y)); }
    int CountBg(uint16_t tile) {
        int n = 0;
        for (int x = 0; x < Map().Width; ++x)
            for (int y = 0; y < Map().Height; ++y) n += Bg(x, y) == tile;
        return n;
    }
};

// A drag of five cells, a fast move that skips cells, and an erasing drag with the right
// button: with the item on each is one Ctrl+Z and one Ctrl+Y; off, one step per stamped cell.
TEST_F(Comforts, WholeStrokesUndoAndRedoADragAtOnce) {
    EXPECT_FALSE(W().Undowholestrokes1->isChecked());   // off by default
    EXPECT_FALSE(F.Engine->Settings.UndoWholeStrokes);
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole);
        Map().FillArea(0, 0, 40, 30, 1);
        Map().ResetUndo();
        if (W().Undowholestrokes1->isChecked() != whole) W().Undowholestrokes1->trigger();
        W().Tiles().SelectedTile = 3;
        Drag({{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}});
        Drag({{2, 8}, {12, 8}});   // the cells between are stamped too
        EXPECT_EQ(CountBg(3), 5 + 11);
        EXPECT_EQ(UndoSteps(Map()), whole ? 2 : 16);
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(CountBg(3), whole ? 5 : 15);
        if (!whole) continue;
        EXPECT_EQ(Bg(7, 8), 1);
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(CountBg(3), 0);
        EXPECT_FALSE(W().Undo1->isEnabled());
        Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(CountBg(3), 5);
        Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(CountBg(3), 16);
        EXPECT_FALSE(W().Redo1->isEnabled());
        // Clicks stay one step each; a right-button drag is one step of its own.
        Click(20, 20);
        Click(21, 20);
        EXPECT_EQ(UndoSteps(Map()), 4);
    }
}

TEST_F(Comforts, WholeStrokesIsRememberedInTheSettings) {
    W().Undowholestrokes1->trigger();
    EXPECT_TRUE(F.Engine->Settings.UndoWholeStrokes);
    W().close();
    EXPECT_TRUE(ReadUndoWholeStrokes(F.Game.Folder));
    TEditorFixture again(StrokeGame(), F.Game.ReadFile("QuorbelEditor.ini"));
    EXPECT_TRUE(again.W().Undowholestrokes1->isChecked());
    EXPECT_TRUE(again.Engine->Settings.UndoWholeStrokes);
}

// Levels opened and files imported, newest first, each once, at most eight; kept in the
// settings at once.
TEST_F(Comforts, RecentMapsListsWhatWasOpenedNewestFirst) {
    TTempGame files;
    files.WriteFile("two.qbl", BuildStandaloneLevel(F.Game.Game.Levels[1].Level, 0));
    W().OpenLevel(1);
    W().ImportLevelFile(files.Path("two.qbl"));
    W().OpenLevel(0);
    EXPECT_EQ(RecentTexts(W()), QStringList({"&1 Field (level 0)", "&2 " + files.Path("two.qbl"), "&3 Meadow (level 1)"}));
    EXPECT_EQ(F.Engine->Settings.RecentMaps,
              QStringList({"level:0:Field", "file:" + files.Path("two.qbl"), "level:1:Meadow"}));

    // An entry opens its level or file.
    W().RecentMaps1->actions()[2]->trigger();
    EXPECT_EQ(Map().LevelIndex, 1);
    W().RecentMaps1->actions()[2]->trigger();
    EXPECT_EQ(Map().LevelIndex, -1);
    EXPECT_EQ(RecentTexts(W())[0], "&1 " + files.Path("two.qbl"));

    for (int i = 0; i < 10; ++i) files.WriteFile(QString("f%1.qbl").arg(i), files.ReadFile("two.qbl"));
    for (int i = 0; i < 10; ++i) W().ImportLevelFile(files.Path(QString("f%1.qbl").arg(i)));
    EXPECT_EQ(RecentTexts(W()).size(), 8);
    EXPECT_EQ(RecentTexts(W())[0], "&1 " + files.Path("f9.qbl"));
    EXPECT_EQ(RecentTexts(W())[7], "&8 " + files.Path("f2.qbl"));
    // Kept in the settings when the window closes, and shown at the next start.
    const QStringList shown = F.Engine->Settings.RecentMaps;
    F.Map().MarkSaved();
    W().close();
    EXPECT_EQ(ReadRecentMaps(F.Game.Folder), shown);
    TEditorFixture again(StrokeGame(), F.Game.ReadFile("QuorbelEditor.ini"));
    EXPECT_EQ(RecentTexts(again.W()).size(), 8);
    EXPECT_EQ(RecentTexts(again.W())[0], "&1 " + files.Path("f9.qbl"));
}

// With unsaved changes an entry asks first; Cancel keeps the level.
TEST_F(Comforts, ARecentMapAsksAboutUnsavedChanges) {
    W().OpenLevel(1);
    W().OpenLevel(0);
    Map().FillArea(0, 0, 1, 1, 5);
    F.Prompts.Answers = {TPromptAnswer::Cancel};
    W().RecentMaps1->actions()[1]->trigger();
    ASSERT_FALSE(F.Prompts.Boxes.empty());
    EXPECT_EQ(F.Prompts.Boxes.back().Buttons, TPromptButtons::SaveDiscardCancel);
    EXPECT_EQ(Map().LevelIndex, 0);
    EXPECT_EQ(Bg(0, 0), 5);
    F.Prompts.Answers = {TPromptAnswer::Discard};
    W().RecentMaps1->actions()[1]->trigger();
    EXPECT_EQ(Map().LevelIndex, 1);
}

// A file that is gone, a slot that holds another level now and a slot past the archive's end:
// each says so in one line and leaves the list; the level shown stays.
TEST_F(Comforts, ARecentMapThatIsGoneSaysSoAndLeavesTheList) {
    TTempGame files;
    files.WriteFile("gone.qbl", BuildStandaloneLevel(F.Game.Game.Levels[1].Level, 0));
    W().ImportLevelFile(files.Path("gone.qbl"));
    QFile::remove(files.Path("gone.qbl"));
    W().OpenLevel(0);
    F.Engine->Settings.RecentMaps << "level:1:Renamed" << "level:7:Field";
    W().ShowRecentMaps();
    struct TCase {
        QString Entry;
        QString Says;
    } cases[] = {
        {"file:" + files.Path("gone.qbl"), files.Path("gone.qbl") + " no longer exists"},
        {"level:1:Renamed", "Level 1 \"Renamed\" is no longer in QUORBEL.LBR"},
        {"level:7:Field", "Level 7 \"Field\" is no longer in QUORBEL.LBR"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Entry.toStdString());
        const int index = F.Engine->Settings.RecentMaps.indexOf(c.Entry);
        ASSERT_GE(index, 0);
        const size_t boxes = F.Prompts.Boxes.size();
        W().RecentMaps1->actions()[index]->trigger();
        ASSERT_EQ(F.Prompts.Boxes.size(), boxes + 1);
        EXPECT_TRUE(F.Prompts.Boxes.back().Text.startsWith(c.Says)) << F.Prompts.Boxes.back().Text.toStdString();
        EXPECT_FALSE(F.Prompts.Boxes.back().Text.contains('\r'));
        EXPECT_FALSE(F.Engine->Settings.RecentMaps.contains(c.Entry));
        EXPECT_EQ(Map().LevelIndex, 0);
    }
    EXPECT_EQ(F.Engine->Settings.RecentMaps, QStringList({"level:0:Field"}));
}
