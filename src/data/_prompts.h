#pragma once
// One interface for every message box and file dialog of the editor. The windows use a
// Qt implementation; tests install a scripted one that records what was shown.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

enum class TPromptIcon { None, Information, Warning, Error, Question };
// SaveDiscardCancel: the question before unsaved changes would be lost; Save is the first button.
enum class TPromptButtons { Ok, YesNo, SaveDiscardCancel };
enum class TPromptAnswer { Ok, Yes, No, Cancel, Save, Discard };

// What "Save map image" draws: its scale and the layers of marks over the tiles.
struct TPictureChoice {
    int Scale = 200;   // percent of the game's pixels: 100 is one game pixel per picture pixel
    bool Objects = true;
    bool Markers = true;
    bool Marks = false;
    bool Grid = false;
};

class TPrompts {
public:
    virtual ~TPrompts() = default;
    // Lines of `text` are separated by single carriage returns ('\r').
    virtual TPromptAnswer MessageBox(const QString& title, const QString& text, TPromptIcon icon,
                                     TPromptButtons buttons) = 0;
    // `filter` uses the editor's form "Text (*.ext)|*.ext|All files (*.*)|*.*".
    // The result is the chosen path, or empty when the dialog was cancelled.
    virtual QString OpenFileDialog(const QString& title, const QString& filter,
                                   const QString& defaultExt, const QString& initialDir) = 0;
    virtual QString SaveFileDialog(const QString& title, const QString& filter,
                                   const QString& defaultExt, const QString& initialDir) = 0;
    // A folder chooser; empty when cancelled. Without a screen there is nobody to choose.
    virtual QString FolderDialog(const QString& title, const QString& initialDir) {
        (void)title;
        (void)initialDir;
        return QString();
    }
    // The picture's options, shown as `choice` holds them; false when cancelled. Without a screen
    // the options stand as given.
    virtual bool PictureOptions(TPictureChoice& choice) {
        (void)choice;
        return true;
    }
};

// Records every box and dialog and answers from a script: for tests and the command-line tool.
class TScriptedPrompts : public TPrompts {
public:
    struct TShownBox {
        QString Title;
        QString Text;
        TPromptIcon Icon;
        TPromptButtons Buttons;
    };
    struct TShownDialog {
        bool Save;
        QString Title;
        QString Filter;
        QString DefaultExt;
        QString InitialDir;
    };

    std::vector<TShownBox> Boxes;
    std::vector<TShownDialog> Dialogs;
    std::deque<TPromptAnswer> Answers;   // answers to questions, in order; empty: the first button
    std::deque<QString> FileNames;       // answers to file dialogs; empty: cancelled
    std::vector<TPictureChoice> PicturesAsked;   // the picture options as each was shown
    // Answers the picture options (changes the choice, returns false to cancel); none: OK as shown.
    std::function<bool(TPictureChoice&)> PictureAnswer;

    TPromptAnswer MessageBox(const QString& title, const QString& text, TPromptIcon icon,
                             TPromptButtons buttons) override {
        Boxes.push_back({title, text, icon, buttons});
        if (!Answers.empty()) {
            TPromptAnswer a = Answers.front();
            Answers.pop_front();
            return a;
        }
        switch (buttons) {
        case TPromptButtons::YesNo: return TPromptAnswer::Yes;
        case TPromptButtons::SaveDiscardCancel: return TPromptAnswer::Save;
        case TPromptButtons::Ok: break;
        }
        return TPromptAnswer::Ok;
    }
    QString OpenFileDialog(const QString& title, const QString& filter, const QString& defaultExt,
                           const QString& initialDir) override {
        return NextFile(false, title, filter, defaultExt, initialDir);
    }
    QString SaveFileDialog(const QString& title, const QString& filter, const QString& defaultExt,
                           const QString& initialDir) override {
        return NextFile(true, title, filter, defaultExt, initialDir);
    }
    // Recorded as an open dialog without filter; answered from FileNames.
    QString FolderDialog(const QString& title, const QString& initialDir) override {
        return NextFile(false, title, QString(), QString(), initialDir);
    }
    bool PictureOptions(TPictureChoice& choice) override {
        PicturesAsked.push_back(choice);
        return PictureAnswer ? PictureAnswer(choice) : true;
    }

private:
    QString NextFile(bool save, const QString& title, const QString& filter, const QString& ext,
                     const QString& dir) {
        Dialogs.push_back({save, title, filter, ext, dir});
        if (FileNames.empty()) return QString();
        QString f = FileNames.front();
        FileNames.pop_front();
        return f;
    }
};
