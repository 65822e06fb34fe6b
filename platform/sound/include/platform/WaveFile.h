#pragma once

// Reading RIFF WAVE files of PCM sound (8 or 16 bits, mono or stereo). Every chunk size is
// checked against the bytes that hold it; a malformed file gives a clear error, never a read
// outside the data.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <platform/DirectSound.h>
#include <span>
#include <string>

namespace platform {

struct WaveSound {
    WAVEFORMATEX format{};
    // Where the "fmt " chunk header starts (12 when it is the first chunk, as the game's
    // files have it) and where the sample data lie (the "data" chunk's payload).
    std::size_t fmtOffset = 0;
    std::size_t dataOffset = 0;
    std::size_t dataSize = 0;
};

// Parses a whole file image. Chunks are walked from the first after "WAVE" (odd sizes padded
// to even); "fmt " must come before "data". On failure returns nullopt and sets `error`.
QM_SOUND_API std::optional<WaveSound> readWaveSound(std::span<const std::uint8_t> file, std::string& error);

} // namespace platform
