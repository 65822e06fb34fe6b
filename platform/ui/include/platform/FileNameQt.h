#pragma once

// File-system names (paths) as Qt shows them, and back: the system names files in bytes, Qt in
// text, through QFile's own conversion, as the file dialogs do. A name whose bytes are no UTF-8
// shows with replacement characters; an edit showing a path keeps its bytes (ShownBytes.h), so
// such a path left as it was goes back unchanged.

#include <QString>
#include <platform/WinUser.h>
#include <string>
#include <string_view>

class QLineEdit;

namespace platform::ui {

QM_UI_API QString fileNameToQString(std::string_view bytes);
QM_UI_API std::string qstringToFileName(const QString& text);

// Shows a path in an edit, keeping its bytes.
QM_UI_API void showFileName(QLineEdit* edit, const std::string& bytes);
// The edit's path: the bytes shown while the text is unchanged, else the text as a file name.
QM_UI_API std::string readFileName(const QLineEdit* edit);

} // namespace platform::ui
