#include "application.h"
#include "_errors.h"
#include "_prompts.h"
#include "main_texts.h"
#include <QFont>
#include <exception>

TEditorApplication::TEditorApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The title is the application's name only: a display name of its own would be appended by
    // the desktop to every window and box caption ("Map error - QuorbelEditor").
    setApplicationName(MainTexts::ApplicationTitle);
    // The window's fixed geometry (a side panel 280 pixels wide, render buttons of 38 x 22, a
    // status bar 19 high with fixed panel widths) is made for a small 8-point font.
    QFont font("DejaVu Sans");
    font.setPointSize(8);
    setFont(font);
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
