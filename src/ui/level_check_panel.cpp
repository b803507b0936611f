/*
 * A dock holding one list widget that shows the level check's findings for a TMap. Refresh runs
 * TMap::CheckProblems only when the map's Loaded flag or ChangeCount differs from what the last
 * run recorded, or when forced, and rebuilds the list only when the new findings differ from those
 * in Shown. Shown keeps the findings in list order, so Choose can turn a clicked or activated row
 * back into its finding for OnChosen.
 */
#include "level_check_panel.h"
#include <QListWidget>

TLevelCheckPanel::TLevelCheckPanel(QWidget* parent) : QDockWidget(Caption, parent) {
    setObjectName("LevelCheckPanel");
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    lstLevelCheck = new QListWidget(this);
    lstLevelCheck->setObjectName("lstLevelCheck");
    lstLevelCheck->setWordWrap(true);
    lstLevelCheck->setMinimumWidth(180);
    setWidget(lstLevelCheck);
    // A click and an activation (Enter, or a double click on some platforms) both hand the row to
    // Choose.
    connect(lstLevelCheck, &QListWidget::itemClicked, this, &TLevelCheckPanel::Choose);
    connect(lstLevelCheck, &QListWidget::itemActivated, this, &TLevelCheckPanel::Choose);
}

// A negative column or row means the finding has no cell: column 3, row 7, text "x" gives "Column
// 3, row 7: x".
QString TLevelCheckPanel::EntryText(const TLevelProblem& p) {
    if (p.Column < 0 || p.Row < 0) return p.Text;
    return QString("Column %1, row %2: %3").arg(p.Column).arg(p.Row).arg(p.Text);
}

// Two lists match only when they have the same length and every pair agrees in text, kind, index,
// column and row, in the same order.
static bool SameFindings(const std::vector<TLevelProblem>& a, const std::vector<TLevelProblem>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].Text != b[i].Text || a[i].Kind != b[i].Kind || a[i].Index != b[i].Index ||
            a[i].Column != b[i].Column || a[i].Row != b[i].Row)
            return false;
    return true;
}

void TLevelCheckPanel::Refresh(const TMap& map, bool force) {
    if (!force && Checked && map.Loaded == CheckedLoaded && map.ChangeCount == CheckedChange) return;
    // The old state is saved before being overwritten because the comparison further down needs to
    // know what the list was built from.
    const bool wasLoaded = CheckedLoaded;
    const bool built = Checked;
    Checked = true;
    CheckedLoaded = map.Loaded;
    CheckedChange = map.ChangeCount;
    // Counted on every run of the check, even when the list then stays as it is.
    ++CheckCount;
    std::vector<TLevelProblem> found = map.CheckProblems();
    // The list stays as it is (its current row too) while the findings are the same.
    if (built && wasLoaded == map.Loaded && SameFindings(found, Shown)) return;
    const int row = lstLevelCheck->currentRow();
    Shown = std::move(found);
    lstLevelCheck->clear();
    // With no level loaded the list stays empty, even though Shown has taken the new findings.
    if (!map.Loaded) return;
    if (Shown.empty()) {
        auto* none = new QListWidgetItem(NoProblems, lstLevelCheck);
        // The placeholder is enabled but not selectable, and since Shown is empty, Choose ignores
        // it.
        none->setFlags(Qt::ItemIsEnabled);
        return;
    }
    for (const TLevelProblem& p : Shown) new QListWidgetItem(EntryText(p), lstLevelCheck);
    // The earlier row is restored, clamped to the new last row: row 5 with 3 findings becomes row
    // 2.
    if (row >= 0) lstLevelCheck->setCurrentRow(std::min(row, lstLevelCheck->count() - 1));
}

void TLevelCheckPanel::Choose(QListWidgetItem* item) {
    const int row = lstLevelCheck->row(item);
    // Guards against a row with no finding (the placeholder) and a missing handler.
    if (row < 0 || row >= int(Shown.size()) || !OnChosen) return;
    OnChosen(Shown[size_t(row)]);
}
