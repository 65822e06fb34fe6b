/*
 * Builds a message from a head and lines joined by CRLF. Any line is refused that would leave less
 * than kCountRoom under the length limit, so the closing count of unlisted lines always fits.
 */
#include <scene/MessageLines.h>
#include <utility>

namespace scene {

namespace {
// Room kept for "\r\n... and 18446744073709551615 more".
constexpr std::size_t kCountRoom = 40;
} // namespace

MessageLines::MessageLines(std::string head, std::size_t longest)
    : m_text(std::move(head)), m_longest(longest) {}

bool MessageLines::Add(const std::string& line) {
    // The 2 counts the CRLF in front of the line.
    if (m_text.size() + 2 + line.size() + kCountRoom > m_longest)
        return false;
    m_text += "\r\n" + line;
    ++m_count;
    return true;
}

std::string MessageLines::Text(std::size_t notListed) const {
    if (!notListed)
        return m_text;
    return m_text + "\r\n... and " + std::to_string(notListed) + " more";
}

} // namespace scene
