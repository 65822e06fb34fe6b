#pragma once

// A message that lists things one to a line (textures, items of a level) and stays readable
// however many there are: lines go in while the whole stays within a few kilobytes, and those
// left out are counted at its end ("... and 12 more"). A line made from a level's names shows
// them through platform::gameTextForMessage first (decoded, escaped, cut), so that no name can
// break into lines of its own or fill the message alone.

#include <cstddef>
#include <string>

namespace scene {

// What such a message may take in all, in bytes.
constexpr std::size_t kLongestListMessage = 4096;

class MessageLines {
public:
    explicit MessageLines(std::string head, std::size_t longest = kLongestListMessage);

    // Adds a line break and the line while the message has room for it and for the count of the
    // lines left out; false, adding nothing, once it has not.
    bool Add(const std::string& line);
    std::size_t Count() const { return m_count; }
    // The message, ending in "... and N more" on a line of its own when `notListed` is not 0.
    std::string Text(std::size_t notListed) const;

private:
    std::string m_text;
    std::size_t m_longest;
    std::size_t m_count = 0;
};

} // namespace scene
