#include "application.h"
#include "_errors.h"
#include "_prompts.h"
#include "main.h"
#include <exception>

TEditorApplication::TEditorApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(MainTexts::ApplicationTitle);
    setApplicationDisplayName(MainTexts::ApplicationTitle);
}

bool TEditorApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const EEditorError& e) {
        ReportError(e.Message);
    } catch (const std::exception& e) {
        ReportError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void TEditorApplication::ReportError(const QString& text) {
    if (Prompts)
        Prompts->MessageBox(MainTexts::ApplicationTitle, text, TPromptIcon::Error, TPromptButtons::Ok);
}
