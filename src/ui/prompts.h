#pragma once
// Message boxes and file dialogs on Qt: boxes default to their first button (Yes, OK), lines
// separated by '\r' become line breaks, and the editor's "Text (*.x)|*.x" filters become Qt's.
// A box is wide enough for its whole title in the window frame; a file dialog opens where the
// last dialog of the same title picked a file (else in the folder its caller names), and the
// extension it adds follows the file type chosen in it.
#include "_prompts.h"
#include <QHash>

class QWidget;
class QMessageBox;

class TQtPrompts : public TPrompts {
public:
    TPromptAnswer MessageBox(const QString& title, const QString& text, TPromptIcon icon,
                             TPromptButtons buttons) override;
    QString OpenFileDialog(const QString& title, const QString& filter, const QString& defaultExt,
                           const QString& initialDir) override;
    QString SaveFileDialog(const QString& title, const QString& filter, const QString& defaultExt,
                           const QString& initialDir) override;
    QString FolderDialog(const QString& title, const QString& initialDir) override;
    bool PictureOptions(TPictureChoice& choice) override;

    // The folder in which a dialog of this title starts: where the last one picked a file, else
    // `initialDir`.
    QString StartFolder(const QString& title, const QString& initialDir) const;

private:
    QString RunFileDialog(bool save, const QString& title, const QString& filter,
                          const QString& defaultExt, const QString& initialDir);
    QHash<QString, QString> LastFolders;   // by dialog title
};

// Makes `box` at least as wide as its title needs in a window frame (the frame's buttons
// included), so that the window manager does not cut it.
void FitBoxToTitle(QMessageBox& box);
// The smallest width of a box whose title is `title`.
int TitleWidth(const QString& title);

// "Quorbel level (*.qbl)|*.qbl|All files (*.*)|*.*" -> "Quorbel level (*.qbl);;All files (*)".
// Pattern lists separated by ';' become space-separated; "*.*" matches every file name.
QString ConvertFileFilter(const QString& filter);
// The box text as shown: '\r\n' and single '\r' become '\n'.
QString BoxText(const QString& text);
