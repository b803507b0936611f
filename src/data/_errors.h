#pragma once
// Errors that end the current user action and reach the general error report.
#include <QString>
#include <stdexcept>

class EEditorError : public std::runtime_error {
public:
    explicit EEditorError(const QString& message)
        : std::runtime_error(message.toStdString()), Message(message) {}
    QString Message;
};

// A file operation failed: the message names the file, the offset and what failed.
class EInOutError : public EEditorError {
public:
    using EEditorError::EEditorError;
};

// A number or list element that does not parse.
class EConvertError : public EEditorError {
public:
    using EEditorError::EEditorError;
};
