#pragma once

// Reading a folder's entry names, shared by the one-off lookups and the batches.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::detail {

// Calls `visit` with the name of every entry of `folder` (the current folder when empty), "." and
// ".." left out. False when the folder could not be read to its end (it is not there or is no
// folder, its listing is not allowed, the process is out of file descriptors, the read failed
// part way): the names visited are then not all it holds, and may be none.
bool forEachEntryName(const std::filesystem::path& folder,
                      const std::function<void(std::string_view)>& visit);

// The name with A-Z made a-z and every other byte as it is: two names that equalIgnoringCase
// calls equal fold to the same text.
std::string foldedName(std::string_view name);
// The same in place, for the bytes of `text` from `from` on.
void foldTail(std::string& text, std::size_t from);

// The byte-wise smallest entry names of `folder` equal to `name` and to `spelled` without regard
// to ASCII letter case, from one read of the folder; an empty `spelled` is not looked for.
struct EntryMatches {
    std::optional<std::string> name;
    std::optional<std::string> spelled;
};
EntryMatches smallestMatches(const std::filesystem::path& folder, std::string_view name,
                             std::string_view spelled);

} // namespace platform::detail
