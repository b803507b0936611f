// The File and Edit menus' comforts: whole-stroke undo and the recent maps. Both are kept in the
// settings, written with the others when the window closes.
#include "main.h"
#include "recent_maps.h"
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

namespace {
// Finds a menu by its object name anywhere below the menu bar; findChild returns the first match,
// or null when there is none.
QMenu* MenuNamed(QMenuBar* bar, const char* name) { return bar->findChild<QMenu*>(name); }
}  // namespace

// The Recent maps submenu is created before ShowRecentMaps runs, because that method does nothing
// while RecentMaps1 is null.
void TMainWindow::AddComfortItems() {
    QMenu* edit = MenuNamed(menuBar(), "Edit1");
    edit->addSeparator();
    Undowholestrokes1 = AddMenuItem(edit, "Undowholestrokes1", &TMainWindow::Undowholestrokes1Click);
    Undowholestrokes1->setCheckable(true);
    AddUndoItems();

    QMenu* file = MenuNamed(menuBar(), "File1");
    RecentMaps1 = new QMenu("Recent maps", file);
    RecentMaps1->setObjectName("RecentMaps1");
    file->addMenu(RecentMaps1);
    ShowRecentMaps();
}

// Puts the current settings into these menu items, so the checkmark and the recent list match what
// was loaded.
void TMainWindow::ShowComfortSettings() {
    Undowholestrokes1->setChecked(Settings.UndoWholeStrokes);
    ShowUndoSettings();
    ShowRecentMaps();
}

// ---------------------------------------------------------------------------------------------
// Whole strokes

void TMainWindow::Undowholestrokes1Click() {
    // The item's check state is the setting itself; the stroke in progress is ended so that no
    // stroke spans both settings.
    Settings.UndoWholeStrokes = Undowholestrokes1->isChecked();
    Map.EndStroke();
}

// ---------------------------------------------------------------------------------------------
// Recent maps

void TMainWindow::RememberRecent(const QString& entry) {
    // The entry is added to the list, which is capped at MaxRecentMaps, and the menu is then
    // rebuilt from that list.
    AddRecentMap(Settings.RecentMaps, entry, TSettings::MaxRecentMaps);
    ShowRecentMaps();
}

void TMainWindow::ShowRecentMaps() {
    if (!RecentMaps1) return;
    RecentMaps1->clear();
    const QStringList& list = Settings.RecentMaps;
    for (int i = 0; i < list.size(); ++i) {
        QAction* item = RecentMaps1->addAction(RecentMapCaption(i, list[i]));
        item->setObjectName(QString("RecentMap%1").arg(i + 1));
        // The action keeps only the index, not the entry, so OpenRecentMap checks the index again
        // against the list as it is when the action is triggered.
        connect(item, &QAction::triggered, this, [this, i] { Guard([this, i] { OpenRecentMap(i); }); });
    }
    RecentMaps1->setEnabled(!list.isEmpty());
}

void TMainWindow::OpenRecentMap(int index) {
    if (index < 0 || index >= Settings.RecentMaps.size()) return;
    // The entry is held by value, because removeAll below changes the list it came from.
    const QString entry = Settings.RecentMaps[index];
    const TRecentMap r = ParseRecentMap(entry);
    QString gone;
    if (r.IsLevel) {
        RereadArchiveIfChanged();
        // The entry still counts only if its slot exists and holds a level with the same name;
        // slot 3 "Cave" that now holds "Lake" is removed from the list.
        if (r.Slot < int(Archive.Levels.size()) && Archive.Levels[r.Slot].Name == r.Name) {
            if (MaySaveOrDiscard()) OpenLevel(r.Slot);
            return;
        }
        gone = QString("Level %1 \"%2\" is no longer in %3; it was taken off the recent maps.")
                   .arg(r.Slot).arg(r.Name, QFileInfo(Archive.FileName).fileName());
    } else if (!r.Name.isEmpty() && QFileInfo(r.Name).isFile()) {
        ImportLevelFile(r.Name);
        return;
    } else {
        gone = QString("%1 no longer exists; it was taken off the recent maps.")
                   .arg(r.Name.isEmpty() ? entry : r.Name);
    }
    // This removes every copy of the entry, not only the one at index.
    Settings.RecentMaps.removeAll(entry);
    ShowRecentMaps();
    Prompts.MessageBox(MainTexts::ApplicationTitle, gone, TPromptIcon::Warning, TPromptButtons::Ok);
}
