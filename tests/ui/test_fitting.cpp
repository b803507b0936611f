// Texts that show whole on this platform: status bar panels and message box titles; the hint in
// the empty map area; where the file dialogs start and which extension they add.
#include "editor_fixture.h"
#include "prompts.h"
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QAbstractItemView>
#include <QStyleOption>
#include <QStyleOptionViewItem>
#include "block_preset_dialog.h"
#include "level_props_dialog.h"
#include "tile_props_dialog.h"
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

TEST(Fitting, StatusPanelsShowTheirTextsWhole) {
    TEditorFixture f;
    TStatusBar& bar = *f.W().StatusBar;
    struct TCase {
        int Panel;
        const char* Text;
    };
    for (const TCase& c : {TCase{2, "Tileset name"}, TCase{2, "Custom image"}, TCase{2, "Caverns"},
                           TCase{3, "264 x 136"}, TCase{1, "263.15 , 135.15"}, TCase{6, "Points: 1234567"},
                           TCase{5, "Caps: 999  Tre: 999  Heal: 99/99  Mon: 999  Obj: 150"}}) {
        bar.SetText(c.Panel, c.Text);
        const QFont font = bar.PanelFont(c.Panel);
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(c.Text), bar.PanelWidth(c.Panel) - 6) << c.Text;
        EXPECT_GE(QFontInfo(font).pixelSize(), QFontInfo(bar.font()).pixelSize() * 3 / 4) << c.Text;
    }
    // A text that fits keeps the bar's face.
    bar.SetText(2, "Ice");
    EXPECT_EQ(QFontInfo(bar.PanelFont(2)).pixelSize(), QFontInfo(bar.font()).pixelSize());
}

TEST(Fitting, MessageBoxesAreWideEnoughForTheirTitles) {
    for (const char* title : {"Cannot test map", "Load map error", "QuorbelEditor", "Key Shortcuts"}) {
        QMessageBox box(QMessageBox::Critical, title, "No map to test.", QMessageBox::Ok);
        FitBoxToTitle(box);
        box.show();
        EXPECT_GE(box.width(), TitleWidth(title)) << title;
        EXPECT_GT(TitleWidth(title), QFontMetrics(box.font()).horizontalAdvance(title)) << title;
        box.close();
    }
}

TEST(Fitting, TheEmptyMapAreaSaysHowToBegin) {
    TEditorFixture f;
    auto* hint = f.W().findChild<QLabel*>("MapHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(hint->text().contains("Ctrl+O"));
    EXPECT_TRUE(hint->text().contains(".qbl"));
    // Over the map area: left of the side panel, above the status bar.
    EXPECT_LE(hint->geometry().right(), f.W().EditorMenu->x());
    EXPECT_LE(hint->geometry().bottom(), f.W().StatusBar->y());
    f.W().resize(f.W().width() + 100, f.W().height() + 50);
    QApplication::processEvents();
    EXPECT_LE(hint->geometry().right(), f.W().EditorMenu->x());
    EXPECT_GT(hint->width(), 300);
    // Gone once a level is shown.
    f.W().OpenLevel(0);
    EXPECT_FALSE(hint->isVisible());
}

namespace {
// Answers the next file dialog: notes its folder, picks `file` (in whatever type `filter` names
// when not empty), and returns.
void AnswerNextFileDialog(QString& folder, const QString& file, const QString& filter = {}) {
    QTimer::singleShot(0, [&folder, file, filter] {
        (void)QTest::qWaitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); });
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        folder = dialog->directory().absolutePath();
        if (!filter.isEmpty()) {
            dialog->selectNameFilter(filter);
            emit dialog->filterSelected(filter);
        }
        dialog->selectFile(file);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}
}  // namespace

TEST(Fitting, FileDialogsStartWhereTheLastOfTheirKindPicked) {
    QTemporaryDir game, elsewhere;
    TQtPrompts prompts;
    QString folder;
    const QString filter = "Image (*.bmp)|*.bmp|PNG image (*.png)|*.png";
    AnswerNextFileDialog(folder, elsewhere.filePath("first"));
    QString picked = prompts.SaveFileDialog("Save map image", filter, "bmp", game.path());
    EXPECT_EQ(folder, QDir(game.path()).absolutePath());
    EXPECT_EQ(picked, elsewhere.filePath("first.bmp")) << "the default extension";

    AnswerNextFileDialog(folder, elsewhere.filePath("second"), "PNG image (*.png)");
    picked = prompts.SaveFileDialog("Save map image", filter, "bmp", game.path());
    EXPECT_EQ(folder, QDir(elsewhere.path()).absolutePath()) << "where the last one picked";
    EXPECT_EQ(picked, elsewhere.filePath("second.png")) << "the chosen type's extension";

    // Another kind of dialog starts where its caller says.
    AnswerNextFileDialog(folder, elsewhere.filePath("level.qbl"));
    prompts.SaveFileDialog("Export map", "Quorbel level (*.qbl)|*.qbl|All files (*.*)|*.*", "qbl",
                           game.path());
    EXPECT_EQ(folder, QDir(game.path()).absolutePath());
}

namespace {
// The room a button gives its caption in the window's face.
int CaptionRoom(QAbstractButton* b) {
    QStyle* style = b->style();
    if (auto* p = qobject_cast<QPushButton*>(b)) {
        QStyleOptionButton o;
        o.initFrom(p);
        o.text = p->text();
        return style->subElementRect(QStyle::SE_PushButtonContents, &o, p).width();
    }
    if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
        QStyleOptionButton o;
        o.initFrom(b);
        o.text = b->text();
        return style->subElementRect(qobject_cast<QCheckBox*>(b) ? QStyle::SE_CheckBoxContents
                                                                : QStyle::SE_RadioButtonContents,
                                     &o, b).width();
    }
    // Tool buttons: the whole button but its frame and margins.
    return b->width() - 2 * (style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b) +
                             style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) / 2);
}
}  // namespace

// Every caption of a button, check box and radio button of the windows shows whole in the
// editor's 8-point face, both captions of the preset button too.
TEST(Fitting, EveryButtonCaptionShowsWhole) {
    TEditorFixture f;
    TMainWindow& w = f.W();
    w.OpenLevel(0);
    std::vector<QWidget*> windows = {&w, w.BlockPresetDialog, w.LevelPropertiesDialog, w.TilePropertiesDialog,
                                     w.SetDialog};
    for (const char* caption : {"Save pattern as preset", "Save block as preset"}) {
        w.Tiles().btnSavePreset->setText(caption);
        for (QWidget* window : windows)
            for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
                const QString text = b->text().remove('&');
                if (text.isEmpty()) continue;
                EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(text), CaptionRoom(b))
                    << b->objectName().toStdString() << ": " << text.toStdString();
            }
    }
}

// The drop-down lists of the pages open as wide as their longest entry needs, and whole on the
// screen, also with the window at the screen's right edge.
TEST(Fitting, DropDownListsOpenWholeOnTheScreen) {
    TEditorFixture f;
    TMainWindow& w = f.W();
    w.OpenLevel(0);
    const QRect screen = w.screen()->availableGeometry();
    w.move(screen.right() - w.frameGeometry().width() + 1, screen.top());
    QApplication::processEvents();
    const std::pair<int, QComboBox*> boxes[] = {
        {1, w.Page<TObjectsPage>().cbxObjectType}, {1, w.Page<TObjectsPage>().cbxObjectBehavior}, {3, w.Page<TSwitchesPage>().cbxSwitchType},
        {4, w.Page<TLocksPage>().cbxLockType}, {4, w.Page<TLocksPage>().cbxLockTransblock}};
    for (const auto& [page, box] : boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        w.SetActivePage(TPage(page));
        if (box->count() == 0) continue;
        // The room each entry asks of the open list (its text and the margins the list draws
        // around it): less, and the list cuts its text.
        QAbstractItemView* list = box->view();
        QStyleOptionViewItem option;
        option.initFrom(list);
        const QFontMetrics metrics(list->font());
        int longest = 0;
        for (int i = 0; i < box->count(); ++i) {
            option.rect = QRect(0, 0, metrics.horizontalAdvance(box->itemText(i)), metrics.height());
            longest = std::max(longest, list->itemDelegate()->sizeHint(option, box->model()->index(i, 0)).width());
        }
        EXPECT_GT(longest, metrics.horizontalAdvance(box->itemText(box->count() - 1)));
        box->showPopup();
        QWidget* popup = list->window();
        ASSERT_TRUE(popup->isVisible());
        EXPECT_TRUE(screen.contains(popup->geometry())) << popup->geometry().x() << "," << popup->geometry().width();
        EXPECT_GE(list->viewport()->width(), longest);
        EXPECT_LE(popup->width(), std::max(box->width(), longest + 40));
        box->hidePopup();
    }
}
