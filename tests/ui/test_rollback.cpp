// The editor as the opener of an archive beside which a cut save left its rollback record: it
// applies the record only when it is the archive's own, and keeps any other (damaged, cut off,
// extended, from another archive, not a file at all), says so in one line, and writes nothing
// into the archive (nor replaces the backup) while it is there.
#include "cut_save.h"
#include "editor_fixture.h"
#include <QFile>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace {

// Ends the test program when what it guards has not finished in time: a start-up that waits
// (for the writer of a pipe, say) fails instead of hanging the test run.
class TWatchdog {
public:
    TWatchdog(int seconds, std::string what)
        : Thread([this, seconds, what] {
              std::unique_lock<std::mutex> lock(Mutex);
              if (!Done.wait_for(lock, std::chrono::seconds(seconds), [this] { return Finished; })) {
                  std::fprintf(stderr, "Still waiting after %d s: %s\n", seconds, what.c_str());
                  std::_Exit(1);
              }
          }) {}
    ~TWatchdog() {
        {
            std::lock_guard<std::mutex> lock(Mutex);
            Finished = true;
        }
        Done.notify_all();
        Thread.join();
    }

private:
    std::mutex Mutex;
    std::condition_variable Done;
    bool Finished = false;
    std::thread Thread;   // last: it starts once the members above exist
};

bool RecordThere(const TTempGame& game) {
    struct stat st;
    return ::lstat(QFile::encodeName(game.Path("QUORBEL.LBR.journal")).constData(), &st) == 0;
}

}  // namespace

TEST(RollbackRecord, TheEditorAppliesOnlyTheArchivesOwnRecordAndKeepsEveryOther) {
    const TGameDescription g = CutGame();
    const QByteArray original = g.BuildArchive();
    for (const TRecordCase& c : RecordCases()) {
        SCOPED_TRACE(c.Name);
        QByteArray before;
        TWatchdog watchdog(120, c.Name);
        TEditorFixture f(g, {}, {}, {}, [&](const TTempGame& game) {
            CutSave(game);
            ASSERT_EQ(game.ReadFile("QUORBEL.LBR.bak"), original);
            c.Make(game);
            before = game.ReadArchive();
        });
        ASSERT_EQ(f.Prompts.Boxes.size(), 1u);
        const auto& said = f.Prompts.Boxes[0];
        EXPECT_EQ(said.Icon, TPromptIcon::Warning);
        EXPECT_FALSE(said.Text.contains('\r') || said.Text.contains('\n')) << qPrintable(said.Text);
        EXPECT_TRUE(said.Text.contains(c.Says)) << qPrintable(said.Text);
        EXPECT_EQ(f.Game.ReadFile("QUORBEL.LBR.bak"), original);
        EXPECT_EQ(f.Game.ReadArchive(), c.RollsBack ? original : before);
        EXPECT_EQ(RecordThere(f.Game), !c.RollsBack);
        if (!c.RollsBack) {
            EXPECT_TRUE(said.Text.contains("The backup " + f.Game.Path("QUORBEL.LBR.bak") + " is kept"))
                << qPrintable(said.Text);
            EXPECT_TRUE(said.Text.contains("delete the record to accept QUORBEL.LBR as it is"))
                << qPrintable(said.Text);
        }

        // A save: written only after the archive's own record was applied.
        f.W().OpenLevel(0);
        f.Map().FillArea(3, 2, 1, 1, 14);
        f.W().Savemap1->trigger();
        if (c.RollsBack) {
            EXPECT_EQ(f.Prompts.Boxes.size(), 1u);
            EXPECT_NE(f.Game.ReadArchive(), original);
            EXPECT_FALSE(f.Map().Modified());
            continue;
        }
        ASSERT_EQ(f.Prompts.Boxes.size(), 2u);
        const QString refused = f.Prompts.Boxes[1].Text;
        EXPECT_EQ(f.Prompts.Boxes[1].Icon, TPromptIcon::Error);
        EXPECT_FALSE(refused.contains('\r') || refused.contains('\n')) << qPrintable(refused);
        EXPECT_TRUE(refused.contains(c.Says)) << qPrintable(refused);
        EXPECT_TRUE(refused.endsWith("Nothing was written.")) << qPrintable(refused);
        EXPECT_EQ(f.Game.ReadArchive(), before);
        EXPECT_EQ(f.Game.ReadFile("QUORBEL.LBR.bak"), original);
        EXPECT_TRUE(RecordThere(f.Game));
        EXPECT_TRUE(f.Map().Modified());

        // The record deleted, the archive is taken as it is.
        ASSERT_EQ(::unlink(QFile::encodeName(f.Game.Path("QUORBEL.LBR.journal")).constData()), 0);
        f.W().Savemap1->trigger();
        EXPECT_EQ(f.Prompts.Boxes.size(), 2u);
        EXPECT_FALSE(f.Map().Modified());
        EXPECT_EQ(f.Game.ReadFile("QUORBEL.LBR.bak"), before);
    }
}
