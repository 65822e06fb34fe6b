#pragma once

#include <QString>
#include <optional>
#include <platform/GameText.h>
#include <platform/WinUser.h>
#include <string>
#include <string_view>

// Game text (Windows-1252 bytes, see platform/GameText.h) as Qt shows it, and back. Every list,
// dialog, pane label and message that shows a name read from a game file goes through these two.

namespace platform {

QM_UI_API QString gameTextToQString(std::string_view bytes);

// The bytes of `text` in the game's code page; nothing when it holds a character the code page
// cannot hold, with the message naming it in `refusal` when given.
QM_UI_API std::optional<std::string> qstringToGameText(const QString& text, QString* refusal = nullptr);

} // namespace platform
