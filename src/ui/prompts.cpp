#include "prompts.h"
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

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

namespace {
QString RunFileDialog(bool save, const QString& title, const QString& filter,
                      const QString& defaultExt, const QString& initialDir) {
    QFileDialog dialog(QApplication::activeWindow(), title, initialDir, ConvertFileFilter(filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultExt);
    // The editor's save dialogs replace an existing file without asking.
    if (save) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}
}  // namespace

QString TQtPrompts::OpenFileDialog(const QString& title, const QString& filter,
                                   const QString& defaultExt, const QString& initialDir) {
    return RunFileDialog(false, title, filter, defaultExt, initialDir);
}

QString TQtPrompts::SaveFileDialog(const QString& title, const QString& filter,
                                   const QString& defaultExt, const QString& initialDir) {
    return RunFileDialog(true, title, filter, defaultExt, initialDir);
}
