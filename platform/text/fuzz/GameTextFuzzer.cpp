// Any bytes decode and encode back to themselves; any text either encodes to bytes that decode
// to that same text or is refused; the message form holds no control character.
#include <cstdint>
#include <cstdlib>
#include <platform/GameText.h>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto decoded = platform::gameTextToUtf8(input);
    const auto back = platform::utf8ToGameText(decoded);
    if (!back.ok || back.bytes != input)
        std::abort();
    const auto encoded = platform::utf8ToGameText(input);
    if (encoded.ok && platform::gameTextToUtf8(encoded.bytes) != input)
        std::abort();
    for (const char c : platform::gameTextForMessage(input, 32))
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            std::abort();
    return 0;
}
