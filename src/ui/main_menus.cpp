// The main menu, made from the menu table: titles, items, mnemonics and shortcuts.
#include "main.h"
#include "menu_table.h"
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

// The caption comes from the menu table entry of that name, else the name itself is used. Each
// item is kept in MenuItems and returned to the caller. A null handler leaves the connection to
// the caller.
QAction* TMainWindow::AddMenuItem(QMenu* menu, const QString& name, void (TMainWindow::*handler)()) {
    const TMenuEntry* entry = FindMenuEntry(name);
    QAction* item = menu->addAction(entry ? QString(entry->Caption) : name);
    item->setObjectName(name);
    if (entry && *entry->Shortcuts)
        item->setShortcuts(QKeySequence::listFromString(entry->Shortcuts, QKeySequence::PortableText));
    // With WindowShortcut, shortcuts fire while the main window is active, even when the menu is
    // closed.
    item->setShortcutContext(Qt::WindowShortcut);
    MenuItems.push_back(item);
    // Each click runs the member handler through Guard, as the hint buttons do.
    if (handler) connect(item, &QAction::triggered, this, [this, handler] { Guard([this, handler] { (this->*handler)(); }); });
    return item;
}

// All titles are made first, so that their menus can be found by object name. Items are added in
// the order written here, and ArrangeMenus puts them into the table's order.
void TMainWindow::CreateMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu");
    for (const TMenuTitle& t : MenuTitles()) {
        QMenu* menu = bar->addMenu(t.Caption);
        menu->setObjectName(t.Name);
    }
    // Each name looked up here must match a title's Name in the table.
    auto menu = [bar](const char* name) { return bar->findChild<QMenu*>(name); };

    QMenu* file = menu("File1");
    Newmap1 = AddMenuItem(file, "Newmap1", &TMainWindow::Newmap1Click);
    Openmap1 = AddMenuItem(file, "Openmap1", &TMainWindow::Openmap1Click);
    Reopenmap1 = AddMenuItem(file, "Reopenmap1", &TMainWindow::Reopenmap1Click);
    Importmap1 = AddMenuItem(file, "Importmap1", &TMainWindow::Importmap1Click);
    Savemap1 = AddMenuItem(file, "Savemap1", &TMainWindow::Savemap1Click);
    Savemapas1 = AddMenuItem(file, "Savemapas1", &TMainWindow::Savemapas1Click);
    Exportmap1 = AddMenuItem(file, "Exportmap1", &TMainWindow::Exportmap1Click);
    ExportTiledmap1 = AddMenuItem(file, "ExportTiledmap1", &TMainWindow::ExportTiledmap1Click);
    Savemapimage1 = AddMenuItem(file, "Savemapimage1", &TMainWindow::Savemapimage1Click);
    Exit1 = AddMenuItem(file, "Exit1", &TMainWindow::Exit1Click);

    QMenu* edit = menu("Edit1");
    Undo1 = AddMenuItem(edit, "Undo1", &TMainWindow::Undo1Click);
    Redo1 = AddMenuItem(edit, "Redo1", &TMainWindow::Redo1Click);
    Copy1 = AddMenuItem(edit, "Copy1", &TMainWindow::Copy1Click);
    Paste1 = AddMenuItem(edit, "Paste1", &TMainWindow::Paste1Click);
    Undo1->setEnabled(false);
    Redo1->setEnabled(false);

    QMenu* view = menu("View1");
    // This is a plain disabled caption, not added through AddMenuItem: it has no table caption or
    // shortcut and is not kept in MenuItems. ViewScaleChanged rewrites its text.
    Viewscale1 = view->addAction(QString("Scale: %1 %").arg(Renderer.Geometry().Percent()));
    Viewscale1->setObjectName("Viewscale1");
    Viewscale1->setEnabled(false);
    Zoomin1 = AddMenuItem(view, "Zoomin1", &TMainWindow::Zoomin1Click);
    Zoomout1 = AddMenuItem(view, "Zoomout1", &TMainWindow::Zoomout1Click);
    Normalsize1 = AddMenuItem(view, "Normalsize1", &TMainWindow::Normalsize1Click);
    Minimapshowstiles1 = AddMenuItem(view, "Minimapshowstiles1", &TMainWindow::Minimapshowstiles1Click);
    // Minimapshowstiles1Click reads isChecked after the click has toggled it.
    Minimapshowstiles1->setCheckable(true);

    QMenu* map = menu("Map1");
    Levelproperties1 = AddMenuItem(map, "Levelproperties1", &TMainWindow::Levelproperties1Click);
    Tileproperties1 = AddMenuItem(map, "Tileproperties1", &TMainWindow::Tileproperties1Click);
    Setmapsize1 = AddMenuItem(map, "Setmapsize1", &TMainWindow::Setmapsize1Click);
    Shiftmap1 = AddMenuItem(map, "Shiftmap1", &TMainWindow::Shiftmap1Click);

    QMenu* tileset = menu("Tileset1");
    Selecttileset1 = AddMenuItem(tileset, "Selecttileset1", &TMainWindow::Selecttileset1Click);
    Selectnext1 = AddMenuItem(tileset, "Selectnext1", &TMainWindow::Selectnext1Click);
    Loadcustomimage1 = AddMenuItem(tileset, "Loadcustomimage1", &TMainWindow::Loadcustomimage1Click);
    Usepredefinedtiles1 = AddMenuItem(tileset, "Usepredefinedtiles1", &TMainWindow::Usepredefinedtiles1Click);
    Usepredefinedtiles1->setCheckable(true);

    QMenu* test = menu("Test1");
    LaunchGame1 = AddMenuItem(test, "LaunchGame1", &TMainWindow::LaunchGame1Click);
    DifficultyGroup = new QActionGroup(this);
    // Exclusive: checking one difficulty unchecks the other two.
    DifficultyGroup->setExclusive(true);
    // There is no handler here, because each item is connected below and passes itself to
    // TestMapDifficultyClick.
    Easy1 = AddMenuItem(test, "Easy1", nullptr);
    Moderate1 = AddMenuItem(test, "Moderate1", nullptr);
    Hard1 = AddMenuItem(test, "Hard1", nullptr);
    int tag = 0;
    for (QAction* item : {Easy1, Moderate1, Hard1}) {
        item->setCheckable(true);
        // The data is Easy 0, Moderate 1 and Hard 2.
        item->setData(tag++);
        DifficultyGroup->addAction(item);
        connect(item, &QAction::triggered, this,
                [this, item] { Guard([this, item] { TestMapDifficultyClick(item); }); });
    }
    Moderate1->setChecked(true);

    QMenu* help = menu("Help1");
    KeyShortcuts1 = AddMenuItem(help, "KeyShortcuts1", &TMainWindow::KeyShortcuts1Click);
    Mouseactions1 = AddMenuItem(help, "Mouseactions1", &TMainWindow::Mouseactions1Click);
    About1 = AddMenuItem(help, "About1", &TMainWindow::About1Click);
}

// For each title, every action is taken out and then added back in the order of MenuEntries. The
// table's "-" rows become new separators, and a non-empty table caption replaces the item's text.
void TMainWindow::ArrangeMenus() {
    QMenuBar* bar = menuBar();
    for (const TMenuTitle& t : MenuTitles()) {
        QMenu* menu = bar->findChild<QMenu*>(t.Name);
        // The items by name (a submenu by its menu's name), then back in the table's order.
        std::vector<std::pair<QString, QAction*>> items;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) {
                menu->removeAction(a);
                // removeAction leaves the action alive, so the old separators are deleted here;
                // the table rows make new ones.
                delete a;
                continue;
            }
            // A submenu's action is keyed by its menu's object name.
            items.emplace_back(a->menu() ? a->menu()->objectName() : a->objectName(), a);
            menu->removeAction(a);
        }
        for (const TMenuEntry& e : MenuEntries()) {
            // Names are compared as Latin-1 strings, and rows of other menus are skipped.
            if (QLatin1String(e.Menu) != QLatin1String(t.Name)) continue;
            if (QLatin1String(e.Name) == QLatin1String("-")) {
                menu->addSeparator();
                continue;
            }
            for (auto it = items.begin(); it != items.end(); ++it) {
                if (it->first != QLatin1String(e.Name)) continue;
                if (*e.Caption) it->second->setText(e.Caption);
                menu->addAction(it->second);
                // Erasing invalidates the iterator, so the loop stops here. If a name appears
                // twice in the table, the item is placed once and the second row finds nothing.
                items.erase(it);
                break;
            }
        }
        // Anything the table does not name stays, at the end.
        for (const auto& [name, a] : items) menu->addAction(a);
    }
}
