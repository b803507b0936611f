// Program start: the application object, the six global objects, the windows, and the level
// file named on the command line.
#include "_engine.h"
#include "application.h"
#include "editor_options.h"
#include "main.h"
#include "prompts.h"
#include <QElapsedTimer>
#include <QTimer>
#include <csignal>
#include <thread>
#include <cstdio>

int main(int argc, char** argv) {
    // --help and --version print and end before any window (or display) is needed.
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == "--") break;
        if (a == "--help" || a == "-h") {
            std::fputs(EditorHelpText().toLocal8Bit().constData(), stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("quorbel-editor %s\n", QUORBEL_VERSION);
            return 0;
        }
    }
    QElapsedTimer sinceStart;
    sinceStart.start();
    // A file-size limit makes a write fail with an error that is reported (and the old bytes put
    // back) instead of ending the editor.
    std::signal(SIGXFSZ, SIG_IGN);

    // 1. The application, titled "QuorbelEditor"; its notify() is the general error report.
    // 2. The six global objects, empty, in their order; they live until the process ends. They
    // read nothing and only clear their fixed arrays (a megabyte), so they are made on a second
    // thread while the application object starts.
    TQtPrompts prompts;
    std::unique_ptr<TEngine> engine;
    std::thread makeEngine([&] { engine = TEngine::Create(prompts); });
    TEditorApplication app(argc, argv);
    // The desktop entry that an installed editor comes with: desktops show its name and icon
    // for the editor's windows.
    QGuiApplication::setDesktopFileName("quorbel-editor");
    app.Prompts = &prompts;

    makeEngine.join();
    // 3. The main window (its creation handler loads the data), then the dialogs. The window is
    // shown as soon as it has its controls and its bounds, so that it appears while the game's
    // data is read; no event is handled before that is done. The dialogs, which the first frame
    // does not show, are made once it is painted (or when one is used first).
    auto* window = new TMainWindow(*engine, prompts, QCoreApplication::applicationDirPath() + "/",
                                   nullptr, TMainWindow::TDialogs::AfterShow);

    // Start-up timing: QUORBEL_EXIT_AFTER_FIRST_PAINT=1 prints the time from the start to the
    // first painted level and ends the program at once, writing nothing.
    if (qEnvironmentVariableIntValue("QUORBEL_EXIT_AFTER_FIRST_PAINT") == 1) {
        window->View().OnFirstMapPaint = [&sinceStart] {
            std::printf("first-paint-ms %.3f\n", double(sinceStart.nsecsElapsed()) / 1e6);
            std::fflush(stdout);
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        };
    }

    window->show();
    window->FinishCreation();
    // 4-6. Dialog positions, the selection lists, the level file named first on the command line.
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    if (!arguments.isEmpty() && arguments.first() == "--") arguments.removeFirst();
    window->FinishStartUp(arguments);
    // 7. The message loop.
    const int result = app.exec();
    delete window;
    return result;
}
