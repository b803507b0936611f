// Trying the level as it stands: "Test from here" and "Test without saving" start the game on a
// test copy of the game folder (the user's game is not written), and the "Level check" panel
// lists what the level check finds while the level is made.
#include "main.h"
#include "_testcopy.h"
#include "level_check_panel.h"
#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <algorithm>

using namespace MainTexts;

namespace {
constexpr const char* NoPointedCell = "Point at a cell of the map to start the test from.";
}

void TMainWindow::AddTestRunItems() {
    auto* test = findChild<QMenu*>("Test1");
    TestFromHere1 = AddMenuItem(test, "TestFromHere1", &TMainWindow::TestFromHere1Click);
    TestWithoutSaving1 = AddMenuItem(test, "TestWithoutSaving1", &TMainWindow::TestWithoutSaving1Click);

    // The level check panel, beside the map; hidden until the user shows it.
    LevelCheckPanel = new TLevelCheckPanel(this);
    addDockWidget(Qt::LeftDockWidgetArea, LevelCheckPanel);
    LevelCheckPanel->hide();
    LevelCheckPanel->OnChosen = [this](const TLevelProblem& p) { Guard([&] { ShowLevelProblem(p); }); };
    auto* view = findChild<QMenu*>("View1");
    Levelcheck1 = LevelCheckPanel->toggleViewAction();
    Levelcheck1->setObjectName("Levelcheck1");
    view->addAction(Levelcheck1);
    // Shown or hidden by the menu or the panel's own close button: remembered, and up to date
    // when it appears.
    connect(Levelcheck1, &QAction::toggled, this, [this](bool shown) {
        Settings.ShowLevelCheck = shown;
        if (shown) LevelCheckPanel->Refresh(Map, true);
    });

    // This editor's copies of the game go when it ends (those of an editor that ended go at the
    // start, RemoveOldTestCopies).
    connect(qApp, &QCoreApplication::aboutToQuit, this, [] { TTestCopy::RemoveOldCopies(true); });
}

void TMainWindow::RemoveOldTestCopies() { TTestCopy::RemoveOldCopies(true); }

void TMainWindow::ShowLevelCheckSetting() { LevelCheckPanel->setVisible(Settings.ShowLevelCheck); }

// ---------------------------------------------------------------------------------------------
// Test from here, Test without saving

bool TMainWindow::PointedCell(QPoint& cell) const {
    if (!Map.Loaded) return false;
    const TMapCursor at = View().Cursor();
    if (at.X < MaxMapWidth && at.Y < MaxMapHeight)
        cell = QPoint(at.X, at.Y);            // the pointer is over the map now
    else if (View().LastMouseCell())
        cell = *View().LastMouseCell();       // it left the map (for the menu) from this cell
    else
        return false;
    cell = QPoint(std::clamp(cell.x(), 0, Map.Width - 1), std::clamp(cell.y(), 0, Map.Height - 1));
    return true;
}

void TMainWindow::TestFromHere1Click() {
    QPoint cell;
    if (Map.Loaded && !PointedCell(cell)) {
        Prompts.MessageBox(CannotTestTitle, NoPointedCell, TPromptIcon::Error, TPromptButtons::Ok);
        return;
    }
    StartTestCopy(cell);
}

void TMainWindow::TestWithoutSaving1Click() { StartTestCopy(std::nullopt); }

bool TMainWindow::CheckTestCopyLaunch() {
    auto fail = [&](const QString& text) {
        Prompts.MessageBox(CannotTestTitle, text, TPromptIcon::Error, TPromptButtons::Ok);
        return false;
    };
    if (!Map.Loaded) return fail(NoMapToTest);
    if (Map.LevelIndex == -1) return fail(TTestCopy::NoSlot);
    if (!QFileInfo(Settings.GameExecutable).isFile()) return fail(GameExecutableMissing(Settings.GameExecutable));
    if (!QFileInfo(Settings.DosboxPath).isFile()) return fail(DosboxMissing);
    if (StartObjectSlot(Map) < 0) return fail(TTestCopy::NoStart);
    if (Settings.CheckMapErrorsOnTest && !CheckLevel()) return false;
    return true;
}

void TMainWindow::StartTestCopy(std::optional<QPoint> cell) {
    if (!CheckTestCopyLaunch()) return;
    // The copy is made of the archive as it is now, so its slots must be where the editor reads them.
    RereadArchiveIfChanged();
    const TTestCopyResult made = TTestCopy::Make(Map, Archive, Settings, cell);
    if (!made.Error.isEmpty()) {
        Prompts.MessageBox(CannotTestTitle, made.Error, TPromptIcon::Error, TPromptButtons::Ok);
        return;
    }
    QProcess::startDetached(made.Run.Program, made.Run.Arguments, made.Run.Folder);
}

bool TMainWindow::TestRunMenuKey() {
    // The context menu key over the map: the two tests at the pointer.
    QPoint cell;
    if (!Map.Loaded || View().Cursor().X >= MaxMapWidth || !PointedCell(cell)) return false;
    QMenu menu(this);
    menu.setObjectName("TestRunMenu");
    QAction* fromHere = menu.addAction(TestFromHere1->text());
    QAction* withoutSaving = menu.addAction(TestWithoutSaving1->text());
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen == fromHere) StartTestCopy(cell);
    if (chosen == withoutSaving) StartTestCopy(std::nullopt);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The level check panel

void TMainWindow::RefreshLevelCheck(bool force) {
    if (!LevelCheckPanel || LevelCheckPanel->isHidden()) return;
    LevelCheckPanel->Refresh(Map, force);
}

void TMainWindow::RefreshLevelCheckAfterStep() {
    // Painting with a button held is one change per cell: the release's statistics refresh the
    // panel once for the whole stroke.
    if (!View().ButtonsHeld()) RefreshLevelCheck();
}

void TMainWindow::LevelChanged() {
    // Once the step that changed the level is done (every edit counts, whatever shows it): the
    // panel is refreshed once for the step, after the event that made it.
    if (LevelCheckQueued || !LevelCheckPanel || LevelCheckPanel->isHidden()) return;
    LevelCheckQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            LevelCheckQueued = false;
            RefreshLevelCheckAfterStep();
        },
        Qt::QueuedConnection);
}

void TMainWindow::ShowLevelProblem(const TLevelProblem& p) {
    if (!Map.Loaded) return;
    switch (p.Kind) {
    case TLevelProblem::Object:
        if (p.Index >= 0)
            PageShowEntry(TPage::Objects, p.Index);
        else
            SetActivePage(TPage::Objects);
        break;
    case TLevelProblem::Door: PageShowEntry(TPage::Doors, p.Index); break;
    case TLevelProblem::Switch: PageShowEntry(TPage::Switches, p.Index); break;
    case TLevelProblem::Lock: PageShowEntry(TPage::Locks, p.Index); break;
    case TLevelProblem::Borders: SetActivePage(TPage::Other); break;
    case TLevelProblem::Cells: break;   // the cell itself is shown
    }
    // The finding's own cell last: a page that shows its record may have centred on another part
    // of it (a door's entrance, when the finding is about its destination).
    if (p.Column >= 0 && p.Row >= 0)
        View().CenterViewOn(std::clamp(p.Column, 0, Map.Width - 1), std::clamp(p.Row, 0, Map.Height - 1));
}
