#pragma once
// Message boxes and file dialogs on Qt: boxes default to their first button (Yes, OK), lines
// separated by '\r' become line breaks, and the editor's "Text (*.x)|*.x" filters become Qt's.
#include "_prompts.h"

class QWidget;

class TQtPrompts : public TPrompts {
public:
    TPromptAnswer MessageBox(const QString& title, const QString& text, TPromptIcon icon,
                             TPromptButtons buttons) override;
    QString OpenFileDialog(const QString& title, const QString& filter, const QString& defaultExt,
                           const QString& initialDir) override;
    QString SaveFileDialog(const QString& title, const QString& filter, const QString& defaultExt,
                           const QString& initialDir) override;
};

// "Quorbel level (*.qbl)|*.qbl|All files (*.*)|*.*" -> "Quorbel level (*.qbl);;All files (*)".
// Pattern lists separated by ';' become space-separated; "*.*" matches every file name.
QString ConvertFileFilter(const QString& filter);
// The box text as shown: '\r\n' and single '\r' become '\n'.
QString BoxText(const QString& text);
