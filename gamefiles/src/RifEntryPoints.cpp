#include <cerrno>
// The C entry points of RIF compression: memory and file variants over the codec.

#include <climits>
#include <cstdlib>
#include <cstring>
#include <packwell/AtomicFile.h>
#include <packwell/ErrorStore.h>
#include <packwell/Packwell.h>
#include <packwell/PackwellApp.h>
#include <packwell/RifCodec.h>
#include <platform/ByteReader.h>
#include <sys/stat.h>

using namespace packwell;

namespace {

void* decodeToBlock(std::span<const std::uint8_t> block, bool streamFromHeader, DWORD* size) {
    RifHeader header;
    if (readRifHeader(block, streamFromHeader, header) != RifStatus::Ok) {
        setLastError(kErrorNotRif);
        return nullptr;
    }
    auto* out = static_cast<std::uint8_t*>(allocateBlock(header.uncompressedSize));
    if (!out) {
        errno = ENOMEM; // no error code of its own: the caller may name the reason
        return nullptr;
    }
    if (decodeRifStream(header, out) != RifStatus::Ok) {
        releaseBlock(out);
        setLastError(kErrorNotRif);
        return nullptr;
    }
    if (size)
        *size = header.uncompressedSize;
    return out;
}

} // namespace

QM_EXPORT void* CompressRIF(const void* data, LONG size, DWORD* outSize) {
    if (!libraryReady())
        return nullptr;
    if (outSize)
        *outSize = 0;
    if (size < 0 || (!data && size > 0)) {
        setLastError(kErrorBadArgument);
        return nullptr;
    }
    const std::span<const std::uint8_t> input(static_cast<const std::uint8_t*>(data), std::size_t(size));
    // The code is settled first, so the block is exactly the container's length.
    const RifPlan plan = planRif(input);
    auto* out = static_cast<std::uint8_t*>(allocateBlock(static_cast<std::size_t>(plan.containerSize())));
    if (!out)
        return nullptr;
    std::uint8_t* at = out;
    writeRifContainer(input, plan, [&at](std::span<const std::uint8_t> piece) {
        std::memcpy(at, piece.data(), piece.size());
        at += piece.size();
        return true;
    });
    const std::size_t length = static_cast<std::size_t>(at - out);
    if (outSize)
        *outSize = static_cast<DWORD>(length);
    return out;
}

QM_EXPORT void* DecompressRIF(const void* block, DWORD* size) {
    if (!libraryReady())
        return nullptr;
    clearLastError();
    if (size)
        *size = 0;
    if (!block) {
        setLastError(kErrorBadArgument);
        return nullptr;
    }
    // No length comes with the block: the magic is checked first, then the header's own payload
    // length bounds the stream, so that nothing past the container is read.
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    if (std::memcmp(bytes, "REBCRIF1", 8) != 0) {
        setLastError(kErrorNotRif);
        return nullptr;
    }
    const std::size_t payload = platform::loadU32le(bytes + 8);
    return decodeToBlock({bytes, kRifHeaderSize + payload}, true, size);
}

namespace {

LONG compressToFile(const void* data, DWORD size, const char* path, BOOL overwrite) {
    if (!libraryReady())
        return -1;
    if (!data || size == 0 || !path || size > DWORD(INT_MAX)) {
        setLastError(kErrorBadArgument);
        return -1;
    }
    // The caller's path is a Linux path, taken as it is: a "\" in it is part of a name.
    const std::string file = path;
    struct stat st;
    if (!overwrite && ::stat(file.c_str(), &st) == 0) {
        setLastError(kErrorFileExists);
        return -1;
    }
    // The code and the container's length are settled before the file is touched; the stream
    // then goes to a temporary file piece by piece, which replaces the old file only once it is
    // complete.
    const std::span<const std::uint8_t> input(static_cast<const std::uint8_t*>(data), size);
    const RifPlan plan = planRif(input);
    if (plan.containerSize() > std::uint64_t(INT_MAX)) {
        setLastError(kErrorBadArgument);
        return -1;
    }
    const auto produce = [&](const FileSink& sink) { return writeRifContainer(input, plan, sink); };
    const WriteResult result = writeStreamAtomically(file, produce, overwrite != 0);
    // errno holds the cause for the caller's message; the error store must not change it.
    const int cause = errno;
    switch (result) {
    case WriteResult::Written:
        return static_cast<LONG>(plan.containerSize());
    case WriteResult::Exists:
        setLastError(kErrorFileExists);
        errno = cause;
        return -1;
    case WriteResult::OpenFailed:
    case WriteResult::WriteFailed:
        break;
    }
    setLastError(kErrorOpenFailed);
    errno = cause;
    return -1;
}

void* decompressFromFile(const char* path, DWORD* size) {
    if (!libraryReady())
        return nullptr;
    clearLastError();
    if (size)
        *size = 0;
    if (!path) {
        setLastError(kErrorBadArgument);
        return nullptr;
    }
    // The caller's path is a Linux path, taken as it is: a "\" in it is part of a name.
    const std::string name = path;
    struct stat st;
    if (::stat(name.c_str(), &st) != 0) {
        setLastError(kErrorFileMissing);
        return nullptr;
    }
    std::string file;
    if (!readWholeFile(name, file)) {
        const int cause = errno; // the system's reason, for the caller's message
        setLastError(kErrorOpenFailed);
        errno = cause;
        return nullptr;
    }
    return decodeToBlock({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()}, false, size);
}

} // namespace

QM_EXPORT LONG CompressRIFFile(const void* data, DWORD size, const char* path, BOOL overwrite) {
    try {
        return compressToFile(data, size, path, overwrite);
    } catch (const std::exception&) {
        return -1;
    }
}

QM_EXPORT void* DecompressRIFFile(const char* path, DWORD* size) {
    try {
        return decompressFromFile(path, size);
    } catch (const std::exception&) {
        return nullptr;
    }
}
