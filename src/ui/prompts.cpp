/*
 * Implements TQtPrompts with Qt dialogs: message boxes, open and save file dialogs, a folder
 * chooser and the options dialog for saving a map image. Message boxes show plain text with
 * unified line breaks and are widened to fit their title. File dialogs take filters in a
 * pipe-separated form that ConvertFileFilter turns into Qt's. They start in the folder last used
 * for the same title and remember the folder of each accepted file under that title in
 * LastFolders.
 */
#include "prompts.h"
#include "_view_geometry.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>

QString BoxText(const QString& text) {
    QString t = text;
    // Replacing "\r\n" first turns each pair into one newline rather than two.
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    return t;
}

QString ConvertFileFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList out;
    // Parts are read in pairs of description and patterns; for example, "Maps
    // (*.map)|*.map|All|*.*" becomes "Maps (*.map);;All (*)". An odd last part without patterns is
    // dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            patterns << (pattern == "*.*" ? QString("*") : pattern);
        }
        // Qt takes the patterns from the trailing parentheses of the entry.
        static const QRegularExpression trailing(R"(\s*\([^()]*\)\s*$)");
        // Removing any parentheses already on the description keeps them from appearing twice once
        // the patterns are appended.
        description.remove(trailing);
        out << QString("%1 (%2)").arg(description, patterns.join(' '));
    }
    return out.join(";;");
}

TPromptAnswer TQtPrompts::MessageBox(const QString& title, const QString& text, TPromptIcon icon,
                                     TPromptButtons buttons) {
    QMessageBox::Icon qicon = QMessageBox::NoIcon;
    switch (icon) {
    case TPromptIcon::None: qicon = QMessageBox::NoIcon; break;
    case TPromptIcon::Information: qicon = QMessageBox::Information; break;
    case TPromptIcon::Warning: qicon = QMessageBox::Warning; break;
    case TPromptIcon::Error: qicon = QMessageBox::Critical; break;
    case TPromptIcon::Question: qicon = QMessageBox::Question; break;
    }
    QMessageBox box(qicon, title, BoxText(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    FitBoxToTitle(box);
    // Escape or closing the box gives Cancel, as does any other result.
    if (buttons == TPromptButtons::SaveDiscardCancel) {
        box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Save);
        box.setEscapeButton(QMessageBox::Cancel);
        switch (box.exec()) {
        case QMessageBox::Save: return TPromptAnswer::Save;
        case QMessageBox::Discard: return TPromptAnswer::Discard;
        default: return TPromptAnswer::Cancel;
        }
    }
    // Escape answers No.
    if (buttons == TPromptButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? TPromptAnswer::Yes : TPromptAnswer::No;
    }
    // Any other buttons value gets a single OK button and always answers Ok.
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    return TPromptAnswer::Ok;
}

int TitleWidth(const QString& title) {
    // Window managers draw titles in a bold face of about the application's size, beside an icon
    // and up to three buttons (or centred between the buttons and as much room on the other side).
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    // The extra 120 pixels leave room for the icon and the title-bar buttons.
    return QFontMetrics(font).horizontalAdvance(title) + 120;
}

void FitBoxToTitle(QMessageBox& box) {
    // A message box sizes itself from its text; a spacer across its grid keeps it wider.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(TitleWidth(box.windowTitle()), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

QString TQtPrompts::StartFolder(const QString& title, const QString& initialDir) const {
    // A file the caller suggests (in a folder that exists) is shown as it is.
    const QFileInfo suggested(initialDir);
    // For example, "dir/level.map" in an existing folder is returned as it is; a folder path, or a
    // file in a missing folder, falls through to the last folder.
    if (!initialDir.isEmpty() && !suggested.isDir() && suggested.absoluteDir().exists()) return initialDir;
    const QString last = LastFolders.value(title);
    // The remembered folder is used only if it still exists as a directory; otherwise the caller's
    // path is used.
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : initialDir;
}

QString TQtPrompts::RunFileDialog(bool save, const QString& title, const QString& filter,
                                  const QString& defaultExt, const QString& initialDir) {
    const QString qtFilter = ConvertFileFilter(filter);
    QFileDialog dialog(QApplication::activeWindow(), title, StartFolder(title, initialDir), qtFilter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultExt);
    // A name typed without an extension gets the one of the file type chosen in the dialog (the
    // first type's, the default extension, unless another is chosen).
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, defaultExt](const QString& f) {
        // The expression takes the first "*.ext" followed by a space or ")"; "Maps (*.map *.dat)"
        // gives "map", while "All (*)" does not match and the default extension is used again.
        static const QRegularExpression ext(R"(\*\.([A-Za-z0-9]+)[ )])");
        const QRegularExpressionMatch m = ext.match(f);
        dialog.setDefaultSuffix(m.hasMatch() ? m.captured(1) : defaultExt);
    });
    // The editor's save dialogs replace an existing file without asking.
    if (save) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // Cancelling, or accepting with no file, returns an empty string and leaves LastFolders
    // unchanged.
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return QString();
    // The folder is remembered under the dialog title, so each title keeps its own last folder.
    LastFolders.insert(title, QFileInfo(files.first()).absolutePath());
    return files.first();
}

QString TQtPrompts::OpenFileDialog(const QString& title, const QString& filter,
                                   const QString& defaultExt, const QString& initialDir) {
    return RunFileDialog(false, title, filter, defaultExt, initialDir);
}

QString TQtPrompts::FolderDialog(const QString& title, const QString& initialDir) {
    // The folder chooser neither reads nor updates LastFolders.
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, initialDir);
}

QString TQtPrompts::SaveFileDialog(const QString& title, const QString& filter,
                                   const QString& defaultExt, const QString& initialDir) {
    return RunFileDialog(true, title, filter, defaultExt, initialDir);
}

bool TQtPrompts::PictureOptions(TPictureChoice& choice) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName("PictureOptions");
    dialog.setWindowTitle("Save map image");
    auto* scale = new QComboBox(&dialog);
    scale->setObjectName("PictureScale");
    // Each item carries its scale as data; when choice.Scale matches none of them, the first item
    // stays selected.
    for (int s : TViewGeometry::Scales) {
        scale->addItem(QString("%1 %").arg(s), s);
        if (s == choice.Scale) scale->setCurrentIndex(scale->count() - 1);
    }
    auto* form = new QFormLayout;
    auto* label = new QLabel("&Scale:", &dialog);
    label->setBuddy(scale);
    form->addRow(label, scale);
    auto* note = new QLabel("100 % is one game pixel per pixel, as in Tiled.", &dialog);
    form->addRow(QString(), note);
    struct TBox {
        const char* Caption;
        bool* Value;
    };
    // Each check box points at a field of choice, and the fields are written only when the dialog
    // is accepted.
    const TBox boxes[] = {{"&Objects", &choice.Objects},
                          {"&Markers (doors, switches, locks, borders)", &choice.Markers},
                          {"&Tile marks", &choice.Marks},
                          {"&Grid", &choice.Grid}};
    std::vector<QCheckBox*> checks;
    for (const TBox& b : boxes) {
        auto* check = new QCheckBox(b.Caption, &dialog);
        check->setChecked(*b.Value);
        form->addRow(QString(), check);
        checks.push_back(check);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return false;
    choice.Scale = scale->currentData().toInt();
    // The checks were created in the same order as the boxes, so index i pairs them.
    for (size_t i = 0; i < checks.size(); ++i) *boxes[i].Value = checks[i]->isChecked();
    return true;
}
