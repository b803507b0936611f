#pragma once
// The application object. Its notify() is the general error report: an error that an event's
// handler does not handle itself ends that event's action and is shown in a box titled with the
// application title, with an error icon; the editor keeps running.
#include <QApplication>

class TPrompts;

class TEditorApplication : public QApplication {
public:
    TEditorApplication(int& argc, char** argv);
    // Where the error boxes go; nothing is shown while it is null.
    TPrompts* Prompts = nullptr;

    bool notify(QObject* receiver, QEvent* event) override;
    void ReportError(const QString& text);
};
