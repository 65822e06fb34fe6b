#pragma once

// Bytes shown as text in an edit (a file's path, a name read from a level) are kept with it: read
// back while its text is still the text shown, the edit gives the bytes themselves, whatever the
// conversion to text lost or an edit too short for the text cut. Kept on the edit itself, so any
// dialog or page can show bytes without members of its own.

#include <QString>
#include <optional>
#include <platform/WinUser.h>
#include <string>

class QLineEdit;

namespace platform::ui {

// Shows `text` in the edit, unmodified, and keeps `bytes` with the text the edit then holds.
QM_UI_API void showBytes(QLineEdit* edit, const std::string& bytes, const QString& text);

// The bytes shown, while the edit's text is as it was shown; nothing once it was changed (or
// when the edit never showed bytes).
QM_UI_API std::optional<std::string> shownBytes(const QLineEdit* edit);

} // namespace platform::ui
