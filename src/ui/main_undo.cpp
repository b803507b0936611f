// Undo and redo: the Edit menu's "Undo" and "Redo", the "Undo covers items" option, the items'
// captions that name the step (the names: undo_text.h), and the record that an undone or redone
// item step changed, shown by the page or window that owns it.
#include "main.h"
#include "menu_table.h"
#include "level_props_dialog.h"
#include "page_other.h"
#include "tile_props_dialog.h"
#include "undo_text.h"
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>

namespace {

const QString UndoCaption = QStringLiteral("Undo");
const QString RedoCaption = QStringLiteral("Redo");

}  // namespace

void TMainWindow::AddUndoItems() {
    auto* edit = menuBar()->findChild<QMenu*>("Edit1");
    Undocoversitems1 = AddMenuItem(edit, "Undocoversitems1", &TMainWindow::Undocoversitems1Click);
    Undocoversitems1->setCheckable(true);
}

void TMainWindow::ShowUndoSettings() {
    Undocoversitems1->setChecked(Settings.UndoCoversItems);
    Map.UndoItems = Settings.UndoCoversItems;
    UndoStepsChanged();
}

// The history is kept as it is: item steps recorded while the option was on can still be undone
// after it is switched off; from then on item edits record nothing.
void TMainWindow::Undocoversitems1Click() {
    Settings.UndoCoversItems = Undocoversitems1->isChecked();
    Map.UndoItems = Settings.UndoCoversItems;
    UndoStepsChanged();
}

void TMainWindow::UndoStepsChanged() {
    if (!Undo1 || !Redo1) return;
    if (!Settings.UndoCoversItems) {
        if (CaptionsName) {
            Undo1->setText(WithMnemonic(UndoCaption, "Undo1"));
            Redo1->setText(WithMnemonic(RedoCaption, "Redo1"));
            CaptionsName = false;
        }
        return;
    }
    CaptionsName = true;
    auto caption = [](const QString& command, TStepName step) {
        const QString text = StepText(step);
        return text.isEmpty() ? command : command + ' ' + text;
    };
    Undo1->setText(WithMnemonic(caption(UndoCaption, Map.UndoStepName()), "Undo1"));
    Redo1->setText(WithMnemonic(caption(RedoCaption, Map.RedoStepName()), "Redo1"));
}

void TMainWindow::Undo1Click() {
    const uint32_t before = Map.UndoPos;
    Map.Undo();
    View().RedrawMiniMap();
    View().RedrawMap();
    RefreshSideLists();
    View().OpenPress();
    if (Map.UndoPos != before) ShowStepRecord(Map.RedoStepName());
}

void TMainWindow::Redo1Click() {
    const uint32_t before = Map.UndoPos;
    Map.Redo();
    View().RedrawMiniMap();
    View().RedrawMap();
    RefreshSideLists();
    View().OpenPress();
    if (Map.UndoPos != before) ShowStepRecord(Map.UndoStepName());
}

// After an item step was undone or redone, the page that owns the record it changed shows that
// record (its list moves to it); the property windows show the value. Tile steps change nothing
// here.
void TMainWindow::ShowStepRecord(TStepName step) {
    const int n = step.Index;
    // A record that an undone "Add new" (or a redone "Remove last") took away: the last one left.
    auto within = [](int index, int count) { return std::min(index, count - 1); };
    switch (step.Kind) {
    case TStepKind::ObjectField:
    case TStepKind::ObjectPlace:
    case TStepKind::ObjectCopy:
    case TStepKind::ObjectClear: PageShowEntry(TPage::Objects, n); break;
    case TStepKind::DoorAdd:
    case TStepKind::DoorRemove:
    case TStepKind::DoorEntrance:
    case TStepKind::DoorDestination:
    case TStepKind::DoorField: PageShowEntry(TPage::Doors, within(n, Map.DoorsInUse())); break;
    case TStepKind::SwitchAdd:
    case TStepKind::SwitchRemove:
    case TStepKind::SwitchPosition:
    case TStepKind::SwitchField: PageShowEntry(TPage::Switches, within(n, Map.SwitchesInUse())); break;
    case TStepKind::LockAdd:
    case TStepKind::LockRemove:
    case TStepKind::LockPosition:
    case TStepKind::LockField: PageShowEntry(TPage::Locks, within(n, Map.LocksInUse())); break;
    case TStepKind::LevelField: PageShowEntry(TPage::Other, 0); break;
    case TStepKind::TileClass:
    case TStepKind::TileHurts:
    case TStepKind::TileAnimCount:
    case TStepKind::PaletteAnimCount:
    case TStepKind::PaletteAnim:
        TilePropertiesDialog->LoadFromLevel(Map);
        if (step.Kind == TStepKind::TileClass) TilePropertiesDialog->ShowTileClass(n);
        if (step.Kind == TStepKind::PaletteAnim && n < TilePropertiesDialog->lstPaletteAnims->count())
            TilePropertiesDialog->lstPaletteAnims->setCurrentRow(n);
        // The item buttons show the first tile of each item kind.
        Page<TOtherPage>().DrawItemButtonGlyphs();
        break;
    case TStepKind::SpriteProp:
        RefreshLevelProperties();
        LevelPropertiesDialog->ShowValue(LevelPropertiesDialog->ValueListEditor3, step.Field, n);
        break;
    case TStepKind::RawValueA:
        RefreshLevelProperties();
        LevelPropertiesDialog->ShowValue(LevelPropertiesDialog->ValueListEditor1, n);
        break;
    case TStepKind::RawValueB:
        RefreshLevelProperties();
        LevelPropertiesDialog->ShowValue(LevelPropertiesDialog->ValueListEditor2, n);
        break;
    case TStepKind::TransBlockWord:
        RefreshLevelProperties();
        LevelPropertiesDialog->ShowValue(LevelPropertiesDialog->ValueListEditor4, n);
        break;
    default: break;   // tile steps, or none
    }
}
