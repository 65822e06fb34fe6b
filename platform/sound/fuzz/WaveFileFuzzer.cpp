// WAV files come from level folders: the reader must refuse bad ones with a reason and never
// read outside the image; what it accepts must lie inside it.

#include <cstdlib>
#include <platform/WaveFile.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto wave = platform::readWaveSound({data, size}, error);
    if (!wave) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (wave->dataOffset > size || wave->dataSize > size - wave->dataOffset || wave->fmtOffset + 24 > size)
        std::abort();
    const WAVEFORMATEX& f = wave->format;
    if (f.nBlockAlign == 0 || f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8)
        std::abort();
    return 0;
}
