// The Qt message boxes and file dialog filters.
#include "prompts.h"
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// Editor filters pair a description with its patterns, all joined by '|', while Qt takes one
// "description (patterns)" string per pair, with pairs joined by ";;". The cases show the rules:
// "*.*" becomes "*", a description that already names its patterns is kept, "Pictures|*.bmp;*.png"
// gains " (*.bmp *.png)", and an empty filter stays empty.
TEST(Prompts, FiltersBecomeQtFilters) {
    struct TCase {
        const char* Editor;
        const char* Qt;
    };
    for (const TCase& c : {
             TCase{"Quorbel level (*.qbl)|*.qbl|All files (*.*)|*.*", "Quorbel level (*.qbl);;All files (*)"},
             TCase{"Image (*.bmp)|*.bmp", "Image (*.bmp)"},
             TCase{"Tileset image (*.bmp)|*.bmp", "Tileset image (*.bmp)"},
             TCase{"Pictures|*.bmp;*.png", "Pictures (*.bmp *.png)"},
             TCase{"", ""},
         })
        EXPECT_EQ(ConvertFileFilter(c.Editor), c.Qt) << c.Editor;
}

namespace {
// Filled by the callback that AnswerNextBox queues. Seen stays false when no box came up in time,
// so tests assert it before reading the other fields.
struct TShown {
    QString Title, Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    bool Seen = false;
};

// Answers the next message box with `key` and notes what it showed.
void AnswerNextBox(TShown& shown, Qt::Key key) {
    // A zero-time single shot runs only when the event loop turns, and the test relies on the
    // MessageBox call that follows to turn it while the box is open. So this must be queued before
    // that call, and `shown` must outlive it.
    QTimer::singleShot(0, [&shown, key] {
        (void)QTest::qWaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); });
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // qWaitFor gives up after its timeout; no key is then sent and Seen stays false.
        if (!box) return;
        shown = {box->windowTitle(), box->text(), box->icon(), true};
        QTest::keyClick(box, key);
    });
}
}  // namespace

TEST(Prompts, BoxesDefaultToTheirFirstButtonAndShowLines) {
    TQtPrompts prompts;
    TShown shown;
    AnswerNextBox(shown, Qt::Key_Return);
    EXPECT_EQ(prompts.MessageBox("QuorbelEditor", "Do you really want to quit?", TPromptIcon::Question,
                                 TPromptButtons::YesNo),
              TPromptAnswer::Yes);
    ASSERT_TRUE(shown.Seen);
    EXPECT_EQ(shown.Title, "QuorbelEditor");
    EXPECT_EQ(shown.Icon, QMessageBox::Question);

    // Escape is expected to answer No on a Yes/No box.
    AnswerNextBox(shown, Qt::Key_Escape);
    EXPECT_EQ(prompts.MessageBox("Warning", "a", TPromptIcon::Warning, TPromptButtons::YesNo), TPromptAnswer::No);

    AnswerNextBox(shown, Qt::Key_Return);
    // A carriage return in the text reaches Qt as a newline, and the Error icon maps to
    // QMessageBox::Critical.
    EXPECT_EQ(prompts.MessageBox("Map error", "line 1\rline 2", TPromptIcon::Error, TPromptButtons::Ok),
              TPromptAnswer::Ok);
    EXPECT_EQ(shown.Text, "line 1\nline 2");
    EXPECT_EQ(shown.Icon, QMessageBox::Critical);
}

// The unsaved-changes question: Save first (Enter), Cancel on Escape, Discard by its button.
TEST(Prompts, SaveDiscardCancelBoxAnswersEachButton) {
    TQtPrompts prompts;
    TShown shown;
    AnswerNextBox(shown, Qt::Key_Return);
    EXPECT_EQ(prompts.MessageBox("QuorbelEditor", "Save changes to One?", TPromptIcon::Question,
                                 TPromptButtons::SaveDiscardCancel),
              TPromptAnswer::Save);
    ASSERT_TRUE(shown.Seen);
    EXPECT_EQ(shown.Text, "Save changes to One?");

    AnswerNextBox(shown, Qt::Key_Escape);
    EXPECT_EQ(prompts.MessageBox("QuorbelEditor", "Save changes to One?", TPromptIcon::Question,
                                 TPromptButtons::SaveDiscardCancel),
              TPromptAnswer::Cancel);

    // No key is used for Discard, so this callback waits for the box the same way and clicks its
    // Discard button; if the box or the button is missing, nothing is clicked.
    QTimer::singleShot(0, [] {
        (void)QTest::qWaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); });
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            if (QAbstractButton* discard = box->button(QMessageBox::Discard)) discard->click();
    });
    EXPECT_EQ(prompts.MessageBox("QuorbelEditor", "Save changes to One?", TPromptIcon::Question,
                                 TPromptButtons::SaveDiscardCancel),
              TPromptAnswer::Discard);
}
