// Program start: the application object with the general error report, the six global objects,
// the windows, and the level file named on the command line.
#include "_engine.h"
#include "_errors.h"
#include "main.h"
#include "prompts.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <exception>

namespace {
// The application object: an error that an event handler does not handle itself ends that
// event's action and is shown in a box; the editor keeps running.
class TEditorApplication : public QApplication {
public:
    TEditorApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    TPrompts* Prompts = nullptr;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const EEditorError& e) {
            Report(e.Message);
        } catch (const std::exception& e) {
            Report(QString::fromLocal8Bit(e.what()));
        }
        return false;
    }

    void Report(const QString& text) {
        if (Prompts)
            Prompts->MessageBox(MainTexts::ApplicationTitle, text, TPromptIcon::Error, TPromptButtons::Ok);
    }
};
}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();

    TEditorApplication app(argc, argv);
    QApplication::setApplicationName(MainTexts::ApplicationTitle);
    QApplication::setApplicationDisplayName(MainTexts::ApplicationTitle);
    TQtPrompts prompts;
    app.Prompts = &prompts;

    // The six global objects, empty, in their order; they live until the process ends.
    std::unique_ptr<TEngine> engine = TEngine::Create(prompts);
    // The main window (its creation handler loads the data) and the dialogs.
    auto* window = new TMainWindow(*engine, prompts, QCoreApplication::applicationDirPath() + "/");

    // Start-up timing: QUORBEL_EXIT_AFTER_FIRST_PAINT=1 prints the time to the first painted
    // level and ends the program without writing anything.
    if (qEnvironmentVariableIntValue("QUORBEL_EXIT_AFTER_FIRST_PAINT") == 1) {
        window->OnFirstMapPaint = [&sinceStart] {
            std::printf("first-paint-ms %.3f\n", double(sinceStart.nsecsElapsed()) / 1e6);
            std::fflush(stdout);
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        };
    }

    window->show();
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    window->FinishStartUp(arguments);
    const int result = app.exec();
    delete window;
    return result;
}
