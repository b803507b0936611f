#pragma once
// The Help menu's texts, lines joined by '\r' as the message box shows them; the manual page
// shows the mouse actions from here too.
#include <QString>

namespace MainTexts {
QString KeyHelpText();
QString MouseHelpText();
QString AboutText(const QString& versionName);
}  // namespace MainTexts
