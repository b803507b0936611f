#include "prompts.h"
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
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    return t;
}

QString ConvertFileFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            patterns << (pattern == "*.*" ? QString("*") : pattern);
        }
        // Qt takes the patterns from the trailing parentheses of the entry.
        static const QRegularExpression trailing(R"(\s*\([^()]*\)\s*$)");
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
    if (buttons == TPromptButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? TPromptAnswer::Yes : TPromptAnswer::No;
    }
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
    const QString last = LastFolders.value(title);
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
        static const QRegularExpression ext(R"(\*\.([A-Za-z0-9]+)[ )])");
        const QRegularExpressionMatch m = ext.match(f);
        dialog.setDefaultSuffix(m.hasMatch() ? m.captured(1) : defaultExt);
    });
    // The editor's save dialogs replace an existing file without asking.
    if (save) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return QString();
    LastFolders.insert(title, QFileInfo(files.first()).absolutePath());
    return files.first();
}

QString TQtPrompts::OpenFileDialog(const QString& title, const QString& filter,
                                   const QString& defaultExt, const QString& initialDir) {
    return RunFileDialog(false, title, filter, defaultExt, initialDir);
}

QString TQtPrompts::FolderDialog(const QString& title, const QString& initialDir) {
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, initialDir);
}

QString TQtPrompts::SaveFileDialog(const QString& title, const QString& filter,
                                   const QString& defaultExt, const QString& initialDir) {
    return RunFileDialog(true, title, filter, defaultExt, initialDir);
}
