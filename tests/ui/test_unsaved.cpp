// Unsaved changes: the "*" of the caption, and the question that New, Open, Reopen, Import, a
// dropped file, closing and Exit ask first, answered Save, Discard and Cancel.
#include "_tmx.h"
#include "editor_fixture.h"
#include "engine_fixture.h"
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <utime.h>

namespace {

QByteArray ArchiveWithRecord(const TTempGame& game, int level, const TLevelData& data) {
    QByteArray archive = game.Game.BuildArchive();
    const QByteArray record = BuildLevelRecord(data);
    archive.replace(int(game.Game.Layout().LevelOffset[level]), record.size(), record);
    return archive;
}

void Drop(QWidget* window, const QString& file) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});
    // A drop reaches the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
}

const char* const EditedTitle = "Quorbel Level Editor - One*";

struct TAction {
    const char* Name;
    std::function<void(TEditorFixture&)> Run;
    const char* TitleAfter;   // the caption once the action went through; null: the window closed
};

std::vector<TAction> Actions() {
    return {
        {"New",
         [](TEditorFixture& f) {
             f.AnswerSetDialog({[](TSetDialog& d) {
                                    d.TilesetSelection_List->setCurrentRow(1);
                                    return true;
                                },
                                [](TSetDialog&) { return true; }});
             f.W().Newmap1->trigger();
         },
         "Quorbel Level Editor - Untitled"},
        {"Open",
         [](TEditorFixture& f) {
             f.AnswerSetDialog({TEditorFixture::PickLevel(1)});
             f.W().Openmap1->trigger();
         },
         "Quorbel Level Editor - Two"},
        {"Reopen", [](TEditorFixture& f) { f.W().Reopenmap1->trigger(); }, "Quorbel Level Editor - One"},
        {"Import",
         [](TEditorFixture& f) {
             f.Prompts.FileNames = {f.Game.Path("other.qbl")};
             f.W().Importmap1->trigger();
         },
         "Quorbel Level Editor - other.qbl"},
        {"Drop", [](TEditorFixture& f) { Drop(&f.W(), f.Game.Path("other.qbl")); },
         "Quorbel Level Editor - other.qbl"},
        {"Import a Tiled map",
         [](TEditorFixture& f) {
             f.Prompts.FileNames = {f.Game.Path("other.tmx")};
             f.W().Importmap1->trigger();
         },
         "Quorbel Level Editor - other.tmx"},
        {"Drop a Tiled map", [](TEditorFixture& f) { Drop(&f.W(), f.Game.Path("other.tmx")); },
         "Quorbel Level Editor - other.tmx"},
        // The command line's file is opened by the same routine, once the window is up.
        {"Command line", [](TEditorFixture& f) { f.W().FinishStartUp({f.Game.Path("other.qbl")}); },
         "Quorbel Level Editor - other.qbl"},
        {"Command line, a Tiled map",
         [](TEditorFixture& f) { f.W().FinishStartUp({f.Game.Path("other.tmx")}); },
         "Quorbel Level Editor - other.tmx"},
        {"Close", [](TEditorFixture& f) { f.W().close(); }, nullptr},
        {"Exit", [](TEditorFixture& f) { f.W().Exit1->trigger(); }, nullptr},
    };
}

// Level Two as a level file and as a Tiled map, to replace the open level with.
void WriteOtherFiles(TEditorFixture& f) {
    f.Game.WriteFile("other.qbl", BuildStandaloneLevel(f.Game.Game.Levels[1].Level, 1));
    TScriptedPrompts prompts;
    auto engine = LoadEngine(f.Game, prompts);
    engine->Map.LoadFromArchive(1);
    QFile map(f.Game.Path("other.tmx"));
    ASSERT_TRUE(map.open(QIODevice::WriteOnly));
    TTmxSheet sheet;
    sheet.Tileset = 1;
    sheet.Name = "Ice";
    sheet.ImageFile = "ice.png";
    sheet.ImageWidth = 320;
    sheet.ImageHeight = 32;
    sheet.TileCount = 40;
    ASSERT_TRUE(WriteTmx(map, engine->Map, sheet));
}

// Level One opened and a tile painted on it.
void OpenAndEdit(TEditorFixture& f) {
    WriteOtherFiles(f);
    f.W().OpenLevel(0);
    ASSERT_EQ(f.ShownTitle(), "Quorbel Level Editor - One");
    f.Map().FillArea(0, 0, 1, 1, 5);
    ASSERT_EQ(f.ShownTitle(), EditedTitle);
}

}  // namespace

TEST(Unsaved, EachActionAsksAndDoesWhatTheAnswerSays) {
    for (const TAction& action : Actions()) {
        for (TPromptAnswer answer : {TPromptAnswer::Save, TPromptAnswer::Discard, TPromptAnswer::Cancel}) {
            const char* answerName = answer == TPromptAnswer::Save      ? "Save"
                                     : answer == TPromptAnswer::Discard ? "Discard"
                                                                        : "Cancel";
            SCOPED_TRACE(std::string(action.Name) + " / " + answerName);
            TEditorFixture f;
            OpenAndEdit(f);
            const QByteArray original = f.Game.ReadArchive();
            TLevelData edited = f.Game.Game.Levels[0].Level;
            edited.SetBackground(0, 0, 5);

            f.Prompts.Answers = {answer};
            action.Run(f);

            ASSERT_GE(f.Prompts.Boxes.size(), 1u);
            const TScriptedPrompts::TShownBox& box = f.Prompts.Boxes[0];
            EXPECT_EQ(box.Title, "QuorbelEditor");
            EXPECT_EQ(box.Text, "Save changes to One?");
            EXPECT_EQ(box.Icon, TPromptIcon::Question);
            EXPECT_EQ(box.Buttons, TPromptButtons::SaveDiscardCancel);
            // The question about the changes is the only one (no "Do you really want to quit?").
            EXPECT_EQ(f.Prompts.Boxes.size(), 1u);

            EXPECT_EQ(f.Game.ReadArchive(), answer == TPromptAnswer::Save
                                                ? ArchiveWithRecord(f.Game, 0, edited)
                                                : original);
            if (answer == TPromptAnswer::Cancel) {
                // Every edit is kept, the level stays, and so does the window.
                EXPECT_TRUE(f.W().isVisible());
                EXPECT_EQ(f.ShownTitle(), EditedTitle);
                EXPECT_EQ(f.Map().LevelIndex, 0);
                EXPECT_EQ(CellBackground(f.Map().Cell(0, 0)), 5);
                EXPECT_TRUE(f.Map().Modified());
                continue;
            }
            if (!action.TitleAfter) {
                EXPECT_FALSE(f.W().isVisible());
                continue;
            }
            EXPECT_TRUE(f.W().isVisible());
            EXPECT_EQ(f.ShownTitle(), action.TitleAfter);
            EXPECT_FALSE(f.Map().Modified());
            if (std::string(action.Name) == "Reopen") {
                EXPECT_EQ(CellBackground(f.Map().Cell(0, 0)), answer == TPromptAnswer::Save ? 5 : 0);
            }
        }
    }
}

TEST(Unsaved, WithNothingUnsavedNothingIsAsked) {
    for (const TAction& action : Actions()) {
        SCOPED_TRACE(action.Name);
        TEditorFixture f;
        WriteOtherFiles(f);
        f.W().OpenLevel(0);
        f.Map().FillArea(0, 0, 1, 1, 5);
        f.W().Savemap1->trigger();
        ASSERT_FALSE(f.Map().Modified());
        f.Prompts.Answers = {TPromptAnswer::Yes};   // the quit question, where the close asks it
        action.Run(f);
        for (const TScriptedPrompts::TShownBox& box : f.Prompts.Boxes)
            EXPECT_NE(box.Buttons, TPromptButtons::SaveDiscardCancel) << box.Text.toStdString();
        if (action.TitleAfter)
            EXPECT_EQ(f.ShownTitle(), action.TitleAfter);
        else
            EXPECT_FALSE(f.W().isVisible());
    }
}

// "Save" that does not save (it fails, is refused, or its level list is cancelled) keeps the
// level open and cancels the action.
TEST(Unsaved, ASaveThatDoesNotHappenCancelsTheAction) {
    struct TCase {
        const char* Name;
        std::function<void(TEditorFixture&)> Prepare;
        std::deque<TPromptAnswer> Answers;
        const char* Says;   // a box shown besides the question
    };
    const TCase cases[] = {
        {"the archive changed on disk",
         [](TEditorFixture& f) {
             // The same bytes, a newer modification time: another program wrote the file.
             const time_t t = time(nullptr) + 5;
             utimbuf times{t, t};
             utime(QFile::encodeName(f.Game.ArchivePath()).constData(), &times);
         },
         {TPromptAnswer::Save, TPromptAnswer::No}, "has been changed on disk (by another program)"},
        {"the tileset question answered No", [](TEditorFixture& f) { f.Engine->Tileset.Select(1); },
         {TPromptAnswer::Save, TPromptAnswer::No}, "does not match"},
        {"a new level whose level list is cancelled",
         [](TEditorFixture& f) {
             f.AnswerSetDialog({[](TSetDialog&) { return true; }, [](TSetDialog&) { return true; },
                                [](TSetDialog&) { return false; }});
             f.Prompts.Answers = {TPromptAnswer::Discard};
             f.W().Newmap1->trigger();
             f.Map().FillArea(0, 0, 1, 1, 5);
             f.Prompts.Boxes.clear();
         },
         {TPromptAnswer::Save}, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TEditorFixture f;
        OpenAndEdit(f);
        c.Prepare(f);
        const QString title = f.ShownTitle();
        const QByteArray archive = f.Game.ReadArchive();
        f.Prompts.Answers = c.Answers;
        f.W().Exit1->trigger();
        EXPECT_TRUE(f.W().isVisible());
        EXPECT_TRUE(f.Map().Modified());
        EXPECT_EQ(f.ShownTitle(), title);
        EXPECT_EQ(f.Game.ReadArchive(), archive);
        EXPECT_TRUE(f.Prompts.Boxes[0].Text.startsWith("Save changes to"));
        if (c.Says) {
            bool shown = false;
            for (const auto& box : f.Prompts.Boxes) shown = shown || box.Text.contains(c.Says);
            EXPECT_TRUE(shown);
        }
    }
}

TEST(Unsaved, TheCaptionMarksUnsavedChanges) {
    TEditorFixture f;
    OpenAndEdit(f);
    f.W().Savemap1->trigger();
    EXPECT_EQ(f.ShownTitle(), "Quorbel Level Editor - One");
    // An undo is a change too, even back to the saved state.
    f.W().Undo1->trigger();
    EXPECT_EQ(f.ShownTitle(), EditedTitle);
    f.W().Savemap1->trigger();
    // A side page writes the level block and notes the change.
    f.Map().Block.CapsuleCount = 7;
    f.Map().NoteChange();
    EXPECT_EQ(f.ShownTitle(), EditedTitle);
    // A resize, and a shift.
    f.W().Savemap1->trigger();
    f.W().ResizeLevel(4, 2);
    EXPECT_EQ(f.ShownTitle(), EditedTitle);
    f.W().Savemap1->trigger();
    f.W().ShiftLevel(0, 1);
    EXPECT_EQ(f.ShownTitle(), EditedTitle);
    // An imported level exported to a file lives in that file: nothing unsaved.
    f.Game.WriteFile("other.qbl", BuildStandaloneLevel(f.Game.Game.Levels[1].Level, 1));
    f.Prompts.Answers = {TPromptAnswer::Discard};
    f.W().ImportLevelFile(f.Game.Path("other.qbl"));
    f.Map().FillArea(0, 0, 1, 1, 3);
    EXPECT_EQ(f.ShownTitle(), "Quorbel Level Editor - other.qbl*");
    f.W().ExportLevelFile(f.Game.Path("copy.qbl"));
    EXPECT_EQ(f.ShownTitle(), "Quorbel Level Editor - copy.qbl");
    // A level of the archive exported keeps its unsaved changes to the archive.
    f.W().OpenLevel(0);
    f.Map().FillArea(0, 0, 1, 1, 3);
    f.W().ExportLevelFile(f.Game.Path("one.qbl"));
    EXPECT_EQ(f.ShownTitle(), EditedTitle);
}

TEST(Unsaved, ExportOverTheArchiveIsRefused) {
    TEditorFixture f;
    f.W().OpenLevel(0);
    const QByteArray archive = f.Game.ReadArchive();
    f.Prompts.FileNames = {f.Game.ArchivePath()};
    f.W().Exportmap1->trigger();
    ASSERT_FALSE(f.Prompts.Boxes.empty());
    EXPECT_TRUE(f.Prompts.Boxes.back().Text.contains("is the game's file QUORBEL.LBR"))
        << f.Prompts.Boxes.back().Text.toStdString();
    EXPECT_EQ(f.Prompts.Boxes.back().Icon, TPromptIcon::Error);
    EXPECT_EQ(f.Game.ReadArchive(), archive);
    f.Prompts.FileNames = {f.Game.ArchivePath()};
    f.W().Savemapimage1->trigger();
    EXPECT_TRUE(f.Prompts.Boxes.back().Text.contains("is the game's file QUORBEL.LBR"));
    EXPECT_EQ(f.Game.ReadArchive(), archive);
}
