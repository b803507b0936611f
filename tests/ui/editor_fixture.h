#pragma once
// An editor window on a fixture game in a temporary folder, shown offscreen, with scripted
// message boxes and file dialogs.
#include "_engine.h"
#include "fixture_game.h"
#include "main.h"
#include "page_doors.h"
#include "page_locks.h"
#include "page_objects.h"
#include "page_other.h"
#include "page_switches.h"
#include "page_transblocks.h"
#include "spin_edit.h"
#include "set_dialog.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <deque>
#include <functional>
#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QWindow>
#include <memory>

class TEditorFixture {
public:
    // `ini`: the content of QuorbelEditor.ini written before the window is created (none when
    // empty); `files`: further files of the editor's folder (name, content), such as tileset
    // definitions.
    // `prepare` runs on the game's folder before the window is created.
    explicit TEditorFixture(const TGameDescription& game = SmallGame(), const QByteArray& ini = {},
                            const QStringList& arguments = {},
                            const std::vector<std::pair<QString, QByteArray>>& files = {},
                            const std::function<void(const TTempGame&)>& prepare = {})
        : Game(game) {
        // The pointer away from every window, so that no cursor overlay is drawn until a test
        // moves it onto the map.
        QCursor::setPos(5000, 5000);
        if (!ini.isEmpty()) Game.WriteFile("QuorbelEditor.ini", ini);
        for (const auto& [name, content] : files) Game.WriteFile(name, content);
        if (prepare) prepare(Game);
        Engine = TEngine::Create(Prompts);
        Window = std::make_unique<TMainWindow>(*Engine, Prompts, Game.Folder);
        Window->show();
        (void)QTest::qWaitForWindowExposed(Window.get());
        Window->FinishStartUp(arguments);
        QApplication::processEvents();
    }
    ~TEditorFixture() {
        // Leave without the close handler and without the unsaved-changes question: tests that
        // close or exit with changes call those themselves.
        Engine->Map.MarkSaved();
        Window->Exit1Click();
    }

    TMainWindow& W() { return *Window; }
    TMap& Map() { return Engine->Map; }
    // The caption as the window shows it: "[*]" of the title resolved ("*" while the level has
    // unsaved changes, nothing otherwise).
    QString ShownTitle() const {
        return Window->windowHandle() ? Window->windowHandle()->title() : Window->windowTitle();
    }

    // Answers the next uses of the selection dialog: each function gets the dialog after it was
    // prepared and returns OK (true) or Cancel.
    void AnswerSetDialog(std::vector<std::function<bool(TSetDialog&)>> answers) {
        auto queue = std::make_shared<std::deque<std::function<bool(TSetDialog&)>>>(answers.begin(), answers.end());
        Window->SetDialog->ModalHook = [queue](TSetDialog& d) {
            if (queue->empty()) return false;
            auto answer = queue->front();
            queue->pop_front();
            return answer(d);
        };
    }
    static std::function<bool(TSetDialog&)> PickLevel(int row) {
        return [row](TSetDialog& d) {
            d.LevelSelection_List->setCurrentRow(row);
            return true;
        };
    }

    TTempGame Game;
    TScriptedPrompts Prompts;
    std::unique_ptr<TEngine> Engine;
    std::unique_ptr<TMainWindow> Window;
};
