// "Test from here" and "Test without saving" on a test copy of the game, and the "Level check"
// panel: its findings as the level is made and mended, and where choosing one leads.
#include "_testcopy.h"
#include "fake_dosbox.h"
#include "input_helpers.h"
#include "level_check_panel.h"
#include "page_fixture.h"
#include "page_locks.h"
#include "page_objects.h"
#include "page_other.h"
#include "page_switches.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray SaveGame() {
    QByteArray data(1000, '\0');
    for (int i = 0; i < data.size(); ++i) data[i] = char((i * 5 + 1) % 249);
    return data;
}

}  // namespace

class TestRun : public ::testing::Test, public TInputHelpers {
protected:
    TestRun() {
        Window = &F.W();
        // TTestCopy::Root points the test copies at this temporary folder, so Copies() sees each
        // one.
        TTestCopy::Root = Roots.path();
        F.Game.WriteFile("QUORBEL.EXE", QByteArray("MZ stand-in"));
        F.Game.WriteFile("DATA.DAT", SaveGame());
        // The fake DOSBox records its arguments and working folder in the game folder instead of
        // running anything.
        S().DosboxPath = WriteFakeDosbox(F.Game);
        S().GameExecutable = F.Game.Path("QUORBEL.EXE");
    }
    // WriteFault is shared by all TTestCopy use. Clearing it stops a fault set by one test
    // reaching the next.
    ~TestRun() override { TTestCopy::WriteFault = nullptr; }

    TSettings& S() { return F.Engine->Settings; }
    // Each test copy is a subfolder of Roots.
    QStringList Copies() const { return QDir(Roots.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }
    // The arguments and working folder the stand-in DOSBox received, once it has run.
    QStringList DosboxArguments() { return FakeDosboxArguments(F.Game); }
    // A '/' is appended so callers can add a file name directly.
    QString DosboxFolder() { return FakeDosboxFolder(F.Game) + '/'; }
    // The start object's position in the archive file `archive` (level 0).
    QPoint StartIn(const QByteArray& archive) {
        TMap& m = F.Map();
        // After the entry's 4 header bytes come 3 bytes per cell; the level block follows them.
        // For a 4 x 3 level the block starts 4 + 36 = 40 bytes in, and the start object's X lies
        // at its slot within Objects.
        const qint64 at = F.Engine->Archive.EntryOffset(F.Engine->Archive.FirstLevelEntry) + 4 +
                          3 * m.Width * m.Height + offsetof(TLevelBlock, Objects) +
                          StartObjectSlot(m) * sizeof(TMapObject) + offsetof(TMapObject, X);
        // Values are little-endian 16-bit. X is read at `at` and Y two bytes later.
        auto u16 = [&](qint64 i) { return uint8_t(archive[i]) | (uint8_t(archive[i + 1]) << 8); };
        return QPoint(u16(at), u16(at + 2));
    }

    TEditorFixture F;
    QTemporaryDir Roots;
};

// Painted and not saved, Shift+F8 over a cell: the game runs in a copy whose level has the paint
// and the start on that cell, while the user's archive, DATA.DAT, backups and the unsaved state
// stay as they were.
TEST_F(TestRun, FromHereRunsTheEditedLevelInACopyWithTheStartOnThePointedCell) {
    W().OpenLevel(0);
    // The click paints a cell and leaves the map unsaved.
    Click(2, 1);   // paints
    ASSERT_TRUE(F.Map().Modified());
    const QByteArray archive = F.Game.ReadArchive();
    // The start object's position in the editor is kept, to show the test run does not move it.
    const QPoint start(F.Map().Block.Objects[StartObjectSlot(F.Map())].X,
                       F.Map().Block.Objects[StartObjectSlot(F.Map())].Y);

    MoveTo(3, 2);
    Key(Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_TRUE(F.Prompts.Boxes.empty());
    const QStringList args = DosboxArguments();
    const QString copy = DosboxFolder();
    EXPECT_TRUE(copy.startsWith(Roots.path() + "/")) << copy.toStdString();
    // DOSBox gets the game program's path inside the copy as its only argument.
    EXPECT_EQ(args, QStringList{copy + "QUORBEL.EXE"});

    // ReadFile takes a path relative to the game folder, so the copy's archive is reached through
    // one.
    const QByteArray copied = F.Game.ReadFile(QDir(F.Game.Folder).relativeFilePath(copy + "QUORBEL.LBR"));
    const TLevelSprite& sprite = F.Map().Block.Sprites[0];
    // The expected start is worked out from the sprite's last corner plus one and the pointed cell
    // (3, 2).
    EXPECT_EQ(StartIn(copied), StartPlacement(sprite.LastX + 1, sprite.LastY + 1, 3, 2));
    qint64 offset = 0;
    const std::vector<uint8_t> record = F.Map().ArchiveRecord(0, offset);
    // The copy's header and cells equal the editor's current record, so the unsaved paint was
    // written into the copy.
    EXPECT_EQ(copied.mid(offset, 4 + 3 * F.Map().Width * F.Map().Height),
              QByteArray(reinterpret_cast<const char*>(record.data()), 4 + 3 * F.Map().Width * F.Map().Height));

    EXPECT_EQ(F.Game.ReadArchive(), archive);
    EXPECT_EQ(F.Game.ReadFile("DATA.DAT"), SaveGame());
    EXPECT_FALSE(QFileInfo::exists(F.Game.Path("QUORBEL.LBR.bak")));
    EXPECT_FALSE(QFileInfo::exists(F.Game.Path("DATA.DAT.bak")));
    // The title keeps its '*', so the level is still unsaved after the run.
    EXPECT_TRUE(F.ShownTitle().contains('*')) << F.ShownTitle().toStdString();
    EXPECT_EQ(QPoint(F.Map().Block.Objects[StartObjectSlot(F.Map())].X,
                     F.Map().Block.Objects[StartObjectSlot(F.Map())].Y), start);

    // From the menu, after the pointer left the map: the cell it was last over.
    QFile::remove(F.Game.Path("dosbox-run.args"));
    MoveTo(1, 0);
    // Leaving the map canvas does not forget the last pointed cell.
    W().View().ImageMouseLeave(W().View().MapCanvas);
    W().TestFromHere1->trigger();
    // The comma operator reads the arguments first, as in the first run, and keeps only the
    // folder.
    const QString second = (DosboxArguments(), DosboxFolder());
    // Each run makes a new copy folder.
    EXPECT_NE(second, copy);
    EXPECT_EQ(StartIn(F.Game.ReadFile(QDir(F.Game.Folder).relativeFilePath(second + "QUORBEL.LBR"))),
              StartPlacement(sprite.LastX + 1, sprite.LastY + 1, 1, 0));
}

TEST_F(TestRun, WithoutSavingKeepsTheStartAndCopiesGoAtTheNextStart) {
    W().OpenLevel(0);
    Click(1, 1);
    const QByteArray archive = F.Game.ReadArchive();
    W().TestWithoutSaving1->trigger();
    EXPECT_TRUE(F.Prompts.Boxes.empty());
    (void)DosboxArguments();
    const QString copy = DosboxFolder();
    const QByteArray copied = F.Game.ReadFile(QDir(F.Game.Folder).relativeFilePath(copy + "QUORBEL.LBR"));
    const TMapObject& o = F.Map().Block.Objects[StartObjectSlot(F.Map())];
    // Without saving, the copy keeps the level's own start position.
    EXPECT_EQ(StartIn(copied), QPoint(o.X, o.Y));
    EXPECT_EQ(F.Game.ReadArchive(), archive);
    // The level is still modified and the user's archive is unchanged.
    EXPECT_TRUE(F.Map().Modified());
    // The copy stays after the run, one folder per test.
    ASSERT_EQ(Copies().size(), 1);

    // The next editor (a copy left by one that ended: here, by this process) removes it.
    TScriptedPrompts prompts;
    auto engine = TEngine::Create(prompts);
    {
        // Constructing the next editor over the same game folder removes the copy this process
        // left.
        TMainWindow next(*engine, prompts, F.Game.Folder);
        EXPECT_EQ(Copies(), QStringList());
    }
}

// Each failure says its line and starts nothing; the user's files stay.
TEST_F(TestRun, FailuresSayTheirLineAndStartNothing) {
    struct TCase {
        const char* Name;
        std::function<void()> Prepare;
        QString Line;
    };
    const TCase cases[] = {
        {"no start object", [&] { F.Map().ClearObject(StartObjectSlot(F.Map())); },
         "The level has no start (object type 0)."},
        {"no archive slot", [&] { F.Map().LevelIndex = -1; }, "Save the level into the game once before testing it."},
        {"no game program", [&] { S().GameExecutable = F.Game.Path("GONE.EXE"); },
         "Cannot find game executable (" + F.Game.Path("GONE.EXE") + ")"},
        {"the disk fills",
         [&] {
             // The hook fails only the write of DATA.DAT. An empty result lets every other file be
             // copied.
             TTestCopy::WriteFault = [](const QString& path) {
                 return path.endsWith("/DATA.DAT") ? QString("No space left on device") : QString();
             };
         },
         "Cannot copy " + F.Game.Path("DATA.DAT") + " into the test copy (No space left on device)."},
    };
    // The level check on test is switched off, so each case's single box is its own failure.
    S().CheckMapErrorsOnTest = false;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        W().OpenLevel(0);
        Click(1, 1);
        MoveTo(2, 2);
        // The fault hook and the game program are reset before each case, so no case inherits the
        // previous one's setup.
        TTestCopy::WriteFault = nullptr;
        S().GameExecutable = F.Game.Path("QUORBEL.EXE");
        c.Prepare();
        // The archive is read after Prepare, so the comparison covers only the test run.
        const QByteArray archive = F.Game.ReadArchive();
        F.Prompts.Boxes.clear();
        W().TestFromHere1->trigger();
        ASSERT_EQ(F.Prompts.Boxes.size(), 1u);
        EXPECT_EQ(F.Prompts.Boxes[0].Title, "Cannot test map");
        EXPECT_EQ(F.Prompts.Boxes[0].Text, c.Line);
        // No copy is left behind, even when copying fails part-way.
        EXPECT_EQ(Copies(), QStringList());
        EXPECT_EQ(F.Game.ReadArchive(), archive);
        EXPECT_EQ(F.Game.ReadFile("DATA.DAT"), SaveGame());
    }
    // After the wait there is still no DOSBox record, so none of the failures started the game
    // late.
    QTest::qWait(200);
    EXPECT_FALSE(QFileInfo::exists(F.Game.Path("dosbox-run.args")));
}

// ---------------------------------------------------------------------------------------------

class LevelCheckPanel : public ::testing::Test, public TInputHelpers {
protected:
    LevelCheckPanel() : F(PagesGame()) {
        Window = &F.W();
        W().OpenLevel(PagesLevel);
        // The view menu item shows the panel for the opened level.
        W().Levelcheck1->trigger();
    }
    TLevelCheckPanel& P() { return *W().LevelCheckPanel; }
    // What the panel shows once the event that changed the level is done.
    QStringList Shown() {
        // The panel updates after the changing event completes, so pending events are run first.
        QApplication::processEvents();
        return Entries(P().lstLevelCheck);
    }
    bool Lists(const QString& words) {
        QApplication::processEvents();
        // Lists searches the panel's problem list, not its shown text.
        return std::any_of(P().Problems().begin(), P().Problems().end(),
                           [&](const TLevelProblem& p) { return p.Text.contains(words); });
    }
    TEditorFixture F;
};

TEST_F(LevelCheckPanel, ShownFromTheViewMenuAndRemembered) {
    EXPECT_TRUE(W().Levelcheck1->isChecked());
    EXPECT_TRUE(P().isVisible());
    EXPECT_TRUE(F.Engine->Settings.ShowLevelCheck);
    EXPECT_EQ(Shown().size(), int(F.Map().CheckProblems().size()));
    // Each entry's text comes from EntryText applied to the map's own check result.
    EXPECT_EQ(Shown().first(), TLevelCheckPanel::EntryText(F.Map().CheckProblems().front()));
    W().Levelcheck1->trigger();
    EXPECT_FALSE(P().isVisible());
    // Hiding the panel is stored in the settings too.
    EXPECT_FALSE(F.Engine->Settings.ShowLevelCheck);
}

// Faults appear as they are made and go as they are mended, through the pages as a user edits.
TEST_F(LevelCheckPanel, FaultsAppearAndDisappearAsTheyAreMadeAndMended) {
    auto& objects = W().Page<TObjectsPage>();
    auto& other = W().Page<TOtherPage>();
    auto& switches = W().Page<TSwitchesPage>();
    struct TCase {
        const char* Name;
        QString Words;
        std::function<void()> Make, Mend;
    };
    const TCase cases[] = {
        {"scrolling borders inverted", "The scrolling borders are inverted",
         [&] {
             W().SetActivePage(TPage::Other);
             // A first border of 110 sets the scrolling borders the wrong way round. A border of 0
             // mends it.
             Type(other.seBorder[0], "110");
         },
         [&] { Type(other.seBorder[0], "0"); }},
        {"a switch applies a transformation block that does not exist",
         "Switch 0 applies transformation block 9",
         [&] {
             W().SetActivePage(TPage::Switches);
             ClickEntry(switches.lstSwitchList, 0);
             // Transformation block 9 does not exist. Switching back to 1 mends it.
             Type(switches.seSwitchVar1, "9");
         },
         [&] { Type(switches.seSwitchVar1, "1"); }},
        {"the start erased", "no player start",
         [&] {
             W().SetActivePage(TPage::Objects);
             Click(1, 2, Qt::RightButton);   // START at (16, 32), 16 x 32
         },
         [&] {
             ClickEntry(objects.lstObjectList, 0);
             // Object type 0 is the start, so choosing it for object 0 restores the player start.
             Choose(objects.cbxObjectType, 0);
         }},
    };
    // The level already has findings. Each case must add exactly one above this count and then
    // return to it.
    const int before = int(Shown().size());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The finding must be absent before the case makes it, or its appearance proves nothing.
        ASSERT_FALSE(Lists(c.Words));
        c.Make();
        EXPECT_TRUE(Lists(c.Words)) << Shown().join('\n').toStdString();
        EXPECT_EQ(int(Shown().size()), before + 1);
        c.Mend();
        EXPECT_FALSE(Lists(c.Words)) << Shown().join('\n').toStdString();
        EXPECT_EQ(int(Shown().size()), before);
    }
}

TEST_F(LevelCheckPanel, ASoundLevelSaysSoAndAStrokeIsCheckedOnce) {
    W().OpenLevel(OddLevel);
    EXPECT_TRUE(Lists("no player start"));
    // A sprite named with 'S' gives the level a start sprite, which the start object needs.
    F.Map().Block.Sprites[0].Name[0] = 'S';   // the level's sprite table gets a start sprite
    auto& objects = W().Page<TObjectsPage>();
    W().SetActivePage(TPage::Objects);
    ClickEntry(objects.lstObjectList, 0);
    Choose(objects.cbxObjectType, 0);
    // With the start in place, the only entry is the sound-level message.
    EXPECT_EQ(Shown(), QStringList{"No problems found."});
    W().SetActivePage(TPage::Tiles);
    // Checks counts runs of the level check.
    const int checks = P().Checks();
    // This five-cell drag is one stroke, so it adds a single check. The undo then adds one more.
    Drag({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}});
    QApplication::processEvents();
    EXPECT_EQ(P().Checks(), checks + 1);
    W().Undo1->trigger();
    QApplication::processEvents();
    EXPECT_EQ(P().Checks(), checks + 2);
}

// Choosing a finding (a click, Enter) centres the view on it and shows its record on its page.
TEST_F(LevelCheckPanel, ChoosingAFindingShowsItAndItsRecord) {
    struct TCase {
        QString Words;
        TPage Page;
        QListWidget* List;
        int Row;
    };
    auto& objects = W().Page<TObjectsPage>();
    const TCase cases[] = {
        {"Object 3 has type 40", TPage::Objects, objects.lstObjectList, 3},
        {"Lock 1 opens transformation block 5", TPage::Locks, W().Page<TLocksPage>().lstLockList, 1},
    };
    W().SetActivePage(TPage::Tiles);
    bool byKey = false;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Words.toStdString());
        const auto& found = P().Problems();
        const auto at = std::find_if(found.begin(), found.end(),
                                     [&](const TLevelProblem& p) { return p.Text.contains(c.Words); });
        ASSERT_NE(at, found.end());
        const TLevelProblem p = *at;
        // The finding's row in the panel is its index in Problems.
        const int row = int(at - found.begin());
        // The view at the level's far corner, away from the finding.
        W().View().MapScrollH->setValue(W().View().MapScrollH->maximum());
        W().View().MapScrollV->setValue(W().View().MapScrollV->maximum());
        ASSERT_FALSE(p.Column >= W().View().ScrollX && p.Row >= W().View().ScrollY);
        // The cases alternate between choosing by click and choosing by Enter. The first case
        // clicks.
        if (byKey) {
            P().lstLevelCheck->setCurrentRow(row);
            P().lstLevelCheck->setFocus();
            QTest::keyClick(P().lstLevelCheck, Qt::Key_Return);
        } else {
            ClickEntry(P().lstLevelCheck, row);
        }
        byKey = !byKey;
        // The page index equals the case's TPage value. The record's row is selected in that
        // page's list.
        EXPECT_EQ(int(W().EditorPages->currentIndex()), int(c.Page));
        EXPECT_EQ(c.List->currentRow(), c.Row);
        // The finding's column and row now both fall inside the visible view.
        EXPECT_TRUE(p.Column >= W().View().ScrollX && p.Column < W().View().ScrollX + W().View().ViewWidth);
        EXPECT_TRUE(p.Row >= W().View().ScrollY && p.Row < W().View().ScrollY + W().View().ViewHeight);
    }
}
