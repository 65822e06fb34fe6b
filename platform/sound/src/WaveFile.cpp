/*
 * Parses a RIFF WAVE file held in memory into a WaveSound that records the PCM format and where
 * the format and data chunks lie in the file. It walks the chunks within the RIFF size, reads the
 * format chunk, and returns at the first data chunk after it, skipping any other chunk. Each
 * failure returns nullopt with a reason in error.
 */
#include <platform/ByteReader.h>
#include <platform/WaveFile.h>

namespace platform {

namespace {

// Packs four characters little-endian, so the result equals what u32le reads from those bytes in
// the file.
std::uint32_t tag(const char (&name)[5]) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(name[0])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(name[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(name[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(name[3])) << 24;
}

std::optional<WaveSound> fail(std::string& error, std::string text) {
    error = std::move(text);
    return std::nullopt;
}

} // namespace

std::optional<WaveSound> readWaveSound(std::span<const std::uint8_t> file, std::string& error) {
    error.clear();
    ByteReader in(file);
    // The 12-byte minimum is checked first, so the three header reads stay inside the file.
    if (in.size() < 12 || in.u32le() != tag("RIFF"))
        return fail(error, "not a RIFF file");
    const std::uint32_t riffSize = in.u32le();
    if (in.u32le() != tag("WAVE"))
        return fail(error, "not a WAVE file");
    // The RIFF size may not exceed what the file holds; a shorter one ends the walk early.
    if (riffSize < 4 || riffSize > in.size() - 8)
        return fail(error, "the RIFF size does not match the file");
    // The RIFF size counts from after its own field and so includes the 4-byte WAVE id. For a
    // 44-byte file with riffSize 36, the chunks span 32 bytes from offset 12.
    ByteReader chunks = in.slice(12, riffSize - 4);

    WaveSound wave;
    bool haveFormat = false;
    while (!chunks.atEnd()) {
        if (!chunks.canRead(8))
            return fail(error, "a chunk header is cut short");
        // Offset of this chunk's header in the whole file, since the chunk reader counts from
        // offset 12.
        const std::size_t at = 12 + chunks.position();
        const std::uint32_t id = chunks.u32le();
        const std::uint32_t size = chunks.u32le();
        // size is a 32-bit value from the file, so it is checked against what remains before the
        // body is taken.
        if (!chunks.canRead(size))
            return fail(error, "a chunk runs past the end of the file");
        ByteReader body = chunks.sub(size);
        // Chunks start on even offsets: an odd-sized chunk is followed by a pad byte (which
        // the last chunk of a file sometimes lacks).
        if ((size & 1) && !chunks.atEnd())
            chunks.skip(1);

        if (id == tag("fmt ")) {
            if (haveFormat)
                return fail(error, "more than one format chunk");
            // Bytes past the first 16 are ignored, and cbSize is forced to 0.
            if (size < 16)
                return fail(error, "the format chunk is too short");
            WAVEFORMATEX& f = wave.format;
            f.wFormatTag = body.u16le();
            f.nChannels = body.u16le();
            f.nSamplesPerSec = body.u32le();
            f.nAvgBytesPerSec = body.u32le();
            f.nBlockAlign = body.u16le();
            f.wBitsPerSample = body.u16le();
            f.cbSize = 0;
            if (f.wFormatTag != WAVE_FORMAT_PCM)
                return fail(error, "not PCM sound");
            if (f.nChannels != 1 && f.nChannels != 2)
                return fail(error, "only mono and stereo sound is read");
            if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16)
                return fail(error, "only 8-bit and 16-bit samples are read");
            // Stereo 16-bit must give 2 * 16 / 8 = 4; a file that states any other value is
            // refused.
            if (f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8)
                return fail(error, "the block alignment does not match channels and sample size");
            if (f.nSamplesPerSec < DSBFREQUENCY_MIN || f.nSamplesPerSec > DSBFREQUENCY_MAX)
                return fail(error, "the sample rate is out of range");
            // The average rate follows from the others; files that get it wrong still play.
            f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
            wave.fmtOffset = at;
            haveFormat = true;
        } else if (id == tag("data")) {
            if (!haveFormat)
                return fail(error, "the data chunk comes before the format chunk");
            // dataOffset points past the 8-byte header to the first sample byte; chunks after this
            // one are not read.
            wave.dataOffset = at + 8;
            wave.dataSize = size;
            return wave;
        }
    }
    return fail(error, haveFormat ? "no data chunk" : "no format chunk");
}

} // namespace platform
