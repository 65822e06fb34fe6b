/*
 * Helpers for item chunks: a saturating float-to-int conversion, reading zero-ended text, and
 * inserting an item or deleting it.
 */
#include <cstring>
#include <platform/SaturatingCast.h>
#include <scene/RifAccess.h>
#include <scene/items/ItemCodec.h>

namespace items {

std::int32_t TruncateToInt32(float value) {
    return platform::saturatingCast<std::int32_t>(value);
}

std::string ReadText(platform::ByteReader& reader) {
    const std::uint8_t* start = reader.current();
    const std::size_t available = reader.remaining();
    // Without a zero, the text runs to the end of the data.
    const void* zero = available ? std::memchr(start, 0, available) : nullptr;
    const std::size_t length = zero ? static_cast<const std::uint8_t*>(zero) - start : available;
    std::string text(reinterpret_cast<const char*>(start), length);
    // Also skips the zero: for bytes "ab", zero, "c" the length is 2 and 3 bytes are skipped.
    reader.skip(zero ? length + 1 : length);
    return text;
}

bool InsertOrDelete(RIFITEM* item, RIFITEM* folder, RIFITEM* after) {
    if (!item)
        return false;
    if (scene::InsertItem(item, folder, after))
        return true;
    // A failed insert deletes the item, so after a false result the caller must not use it.
    scene::DeleteItem(item);
    return false;
}

} // namespace items
