// Feeds arbitrary bytes to the REBCRIF1 reader (the stream bounded by the file's length and by
// the header's payload length), and checks that whatever is compressed expands to itself.

#include <cstdlib>
#include <cstring>
#include <packwell/RifCodec.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace packwell;
    const std::span<const std::uint8_t> block(data, size);
    std::vector<std::uint8_t> out;
    decompressRif(block, out, false);
    decompressRif(block, out, true);

    // Some inputs as plain data: the round trip must be exact.
    if (size < 4096) {
        const std::vector<std::uint8_t> packed = compressRif(block);
        if (decompressRif(packed, out, true) != RifStatus::Ok || out.size() != size ||
            (size && std::memcmp(out.data(), data, size) != 0))
            std::abort();
    }
    return 0;
}
