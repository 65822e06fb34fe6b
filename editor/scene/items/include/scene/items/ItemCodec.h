#pragma once

// Small pieces shared by the codecs of the placed items.

#include <Treeloom.h>
#include <cstdint>
#include <platform/ByteReader.h>
#include <string>

namespace items {

// A float written as a whole number of the file: truncated toward zero, limited to the
// int32 range, and 0 for a value that is not a number.
std::int32_t TruncateToInt32(float value);

// The zero-terminated text at the reader's position. A text that runs to the end of the
// payload without its zero ends there. The reader moves past the zero (or to the end).
std::string ReadText(platform::ByteReader& reader);

// Inserts a new item into a folder; an item that cannot be inserted is deleted, so nothing
// leaks. False when the item is NULL or the insert fails.
bool InsertOrDelete(RIFITEM* item, RIFITEM* folder, RIFITEM* after);

} // namespace items
