#pragma once
// The "Level check" panel: a dock beside the map that lists what the level check finds, each
// finding in the check's own words with the cell it is about, kept up to date as the level
// changes. Choosing a finding (a click, Enter) hands it to the window, which shows it.
#include "_map.h"
#include <QDockWidget>
#include <functional>
#include <vector>

class QListWidget;
class QListWidgetItem;

class TLevelCheckPanel : public QDockWidget {
    Q_OBJECT
public:
    static constexpr const char* Caption = "Level check";
    static constexpr const char* NoProblems = "No problems found.";

    explicit TLevelCheckPanel(QWidget* parent = nullptr);

    // Shows the findings of `map`; the check runs only when the level changed since it last ran
    // (or with `force`, after a change the level does not count, such as another tileset). The
    // list is rebuilt only when the findings differ from those shown.
    void Refresh(const TMap& map, bool force = false);
    // The findings shown, one per row of the list (none while the list says there are none).
    const std::vector<TLevelProblem>& Problems() const { return Shown; }
    // How many times the check ran (for the tests: once per step of the level).
    int Checks() const { return CheckCount; }

    // The row's text: the finding's words, after the cell it is about when it has one.
    static QString EntryText(const TLevelProblem& p);

    QListWidget* lstLevelCheck = nullptr;
    // A finding was chosen.
    std::function<void(const TLevelProblem&)> OnChosen;

private:
    void Choose(QListWidgetItem* item);
    std::vector<TLevelProblem> Shown;
    bool CheckedLoaded = false;
    uint64_t CheckedChange = 0;
    bool Checked = false;
    int CheckCount = 0;
};
