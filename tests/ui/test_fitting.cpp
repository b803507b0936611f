// Texts that show whole on this platform: status bar panels and message box titles; the hint in
// the empty map area; where the file dialogs start and which extension they add.
#include "editor_fixture.h"
#include "prompts.h"
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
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
