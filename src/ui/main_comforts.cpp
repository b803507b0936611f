// The File and Edit menus' comforts: whole-stroke undo and the recent maps. Both are kept in the
// settings, written with the others when the window closes.
#include "main.h"
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

namespace {

// A recent map as the settings keep it: "level:SLOT:NAME" for a level of the archive, "file:PATH"
// for an imported level file or Tiled map.
const QString LevelPrefix = QStringLiteral("level:");
const QString FilePrefix = QStringLiteral("file:");

struct TRecentMap {
    bool IsLevel = false;
    int Slot = -1;
    QString Name;   // the level's name, or the file's path
};

TRecentMap ParseRecent(const QString& entry) {
    TRecentMap r;
    if (entry.startsWith(LevelPrefix)) {
        const QString rest = entry.mid(LevelPrefix.size());
        const int colon = rest.indexOf(':');
        bool ok = false;
        const int slot = colon > 0 ? rest.left(colon).toInt(&ok) : -1;
        if (ok && slot >= 0) {
            r.IsLevel = true;
            r.Slot = slot;
            r.Name = rest.mid(colon + 1);
        }
    } else if (entry.startsWith(FilePrefix)) {
        r.Name = entry.mid(FilePrefix.size());
    }
    return r;
}

QMenu* MenuNamed(QMenuBar* bar, const char* name) { return bar->findChild<QMenu*>(name); }

}  // namespace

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

void TMainWindow::ShowComfortSettings() {
    Undowholestrokes1->setChecked(Settings.UndoWholeStrokes);
    ShowUndoSettings();
    ShowRecentMaps();
}

// ---------------------------------------------------------------------------------------------
// Whole strokes

void TMainWindow::Undowholestrokes1Click() {
    Settings.UndoWholeStrokes = Undowholestrokes1->isChecked();
    Map.EndStroke();
}

// ---------------------------------------------------------------------------------------------
// Recent maps

void TMainWindow::RememberRecentLevel(int slot, const QString& name) {
    RememberRecent(LevelPrefix + QString::number(slot) + ':' + name);
}

void TMainWindow::RememberRecentFile(const QString& fileName) {
    RememberRecent(FilePrefix + QFileInfo(fileName).absoluteFilePath());
}

void TMainWindow::RememberRecent(const QString& entry) {
    QStringList& list = Settings.RecentMaps;
    list.removeAll(entry);
    list.prepend(entry);
    while (list.size() > TSettings::MaxRecentMaps) list.removeLast();
    ShowRecentMaps();
}

void TMainWindow::ShowRecentMaps() {
    if (!RecentMaps1) return;
    RecentMaps1->clear();
    const QStringList& list = Settings.RecentMaps;
    for (int i = 0; i < list.size(); ++i) {
        const TRecentMap r = ParseRecent(list[i]);
        const QString text = r.IsLevel ? QString("%1 (level %2)").arg(r.Name).arg(r.Slot) : r.Name;
        // "&" in a name is shown, not taken for an accelerator.
        QAction* item = RecentMaps1->addAction(QString("&%1 ").arg(i + 1) + QString(text).replace('&', "&&"));
        item->setObjectName(QString("RecentMap%1").arg(i + 1));
        connect(item, &QAction::triggered, this, [this, i] { Guard([this, i] { OpenRecentMap(i); }); });
    }
    RecentMaps1->setEnabled(!list.isEmpty());
}

void TMainWindow::OpenRecentMap(int index) {
    if (index < 0 || index >= Settings.RecentMaps.size()) return;
    const QString entry = Settings.RecentMaps[index];
    const TRecentMap r = ParseRecent(entry);
    QString gone;
    if (r.IsLevel) {
        RereadArchiveIfChanged();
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
    Settings.RecentMaps.removeAll(entry);
    ShowRecentMaps();
    Prompts.MessageBox(MainTexts::ApplicationTitle, gone, TPromptIcon::Warning, TPromptButtons::Ok);
}
