/*
 * Builds RIFF/WAVE images in memory with chunk, fmtBody and riff, and feeds them to readWaveSound.
 * For valid layouts it checks the parsed PCM format, the offset of the fmt chunk header, and the
 * offset and size of the sample bytes. Each malformed image must yield an empty result together
 * with a non-empty error message. Offsets follow the 12-byte RIFF header and the 8-byte chunk
 * headers, so each expected number is a sum of header and body sizes.
 */
#include "WaveFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <platform/WaveFile.h>

using namespace soundtest;

namespace {

// Byte i is i * 7 modulo 256, so the second byte is 7; the test that reads layouts uses this to
// confirm that dataOffset points at samples.
std::vector<std::uint8_t> samples(std::size_t n) {
    std::vector<std::uint8_t> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<std::uint8_t>(i * 7);
    return s;
}

} // namespace

TEST(WaveSoundReader, ReadsPcmLayouts) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        WORD channels, bits;
        DWORD rate;
        // fmtOffset counts to the "fmt " chunk header; dataOffset counts to the first sample byte,
        // past the data header.
        std::size_t fmtOffset, dataOffset, dataSize;
    };
    std::vector<Case> cases;
    {
        std::vector<std::uint8_t> c;
        chunk(c, "fmt ", fmtBody(1, 16, 22050));
        chunk(c, "data", samples(8));
        // RIFF header (12) + fmt header (8) + 16-byte body + data header (8) puts the samples at
        // 44.
        cases.push_back({"mono 16-bit", riff(c), 1, 16, 22050, 12, 44, 8});
    }
    {
        std::vector<std::uint8_t> c;
        chunk(c, "fmt ", fmtBody(2, 8, 11025));
        chunk(c, "data", samples(6));
        cases.push_back({"stereo 8-bit", riff(c), 2, 8, 11025, 12, 44, 6});
    }
    {
        // A LIST chunk between fmt and data, as many editors write.
        std::vector<std::uint8_t> c;
        chunk(c, "fmt ", fmtBody(1, 8, 8000));
        chunk(c, "LIST", {'I', 'N', 'F', 'O', 'a', 'b', 'c', 'd'});
        chunk(c, "data", samples(5));
        // The LIST chunk adds an 8-byte header and an 8-byte body, so the samples move from 44 to
        // 60.
        cases.push_back({"LIST before data", riff(c), 1, 8, 8000, 12, 44 + 16, 5});
    }
    {
        // An odd-sized chunk is followed by a pad byte before the next chunk.
        std::vector<std::uint8_t> c;
        chunk(c, "fmt ", fmtBody(1, 8, 8000));
        chunk(c, "note", {'x', 'y', 'z'});
        chunk(c, "data", samples(4));
        // The 3-byte chunk costs 8 + 3 + 1 pad byte = 12 bytes, so the samples start at 56.
        cases.push_back({"odd chunk padded", riff(c), 1, 8, 8000, 12, 44 + 12, 4});
    }
    {
        // The extended format record (18 bytes) and a chunk before fmt.
        std::vector<std::uint8_t> c;
        chunk(c, "JUNK", samples(4));
        chunk(c, "fmt ", fmtBody(2, 16, 44100, 1, 2));
        chunk(c, "data", samples(16));
        // The JUNK chunk takes 8 + 4 bytes, so fmt starts at 24. The samples then follow the fmt
        // header, the 18-byte body and the data header.
        cases.push_back({"extended fmt after JUNK", riff(c), 2, 16, 44100, 24, 24 + 8 + 18 + 8, 16});
    }
    {
        // An odd final data chunk without its pad byte.
        std::vector<std::uint8_t> c;
        chunk(c, "fmt ", fmtBody(1, 8, 8000));
        chunk(c, "data", samples(3), false);
        cases.push_back({"unpadded last chunk", riff(c), 1, 8, 8000, 12, 44, 3});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto wave = platform::readWaveSound(c.file, error);
        ASSERT_TRUE(wave) << error;
        EXPECT_EQ(wave->format.wFormatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(wave->format.nChannels, c.channels);
        EXPECT_EQ(wave->format.wBitsPerSample, c.bits);
        EXPECT_EQ(wave->format.nSamplesPerSec, c.rate);
        EXPECT_EQ(wave->format.nBlockAlign, c.channels * c.bits / 8);
        // Stereo 16-bit at 44100 Hz, for example, expects a block alignment of 4 and 176400 bytes
        // per second.
        EXPECT_EQ(wave->format.nAvgBytesPerSec, c.rate * c.channels * c.bits / 8);
        EXPECT_EQ(wave->fmtOffset, c.fmtOffset);
        EXPECT_EQ(wave->dataOffset, c.dataOffset);
        EXPECT_EQ(wave->dataSize, c.dataSize);
        // Reads the file itself at the reported offset, so a wrong offset shows up even when the
        // size is right.
        EXPECT_EQ(c.file[wave->dataOffset + 1], 7); // the second sample byte
    }
}

TEST(WaveSoundReader, RefusesMalformedFiles) {
    // Same layout as the mono 16-bit case: 52 bytes, with the data chunk's size field at 40 and
    // the fmt chunk's size field at 16.
    const auto good = [] {
        std::vector<std::uint8_t> c;
        chunk(c, "fmt ", fmtBody(1, 16, 22050));
        chunk(c, "data", samples(8));
        return riff(c);
    };
    struct Case {
        const char* what;
        std::function<std::vector<std::uint8_t>()> make;
    } cases[] = {
        {"empty", [] { return std::vector<std::uint8_t>{}; }},
        {"too short",
         [&] {
             auto f = good();
             // Eleven bytes cannot hold the 12-byte RIFF header.
             f.resize(11);
             return f;
         }},
        {"not RIFF",
         [&] {
             auto f = good();
             f[0] = 'X';
             return f;
         }},
        {"not WAVE",
         [&] {
             auto f = good();
             f[8] = 'A';
             return f;
         }},
        {"RIFF size past the end",
         [&] {
             auto f = good();
             // Raising the two low bytes of the RIFF size makes it claim more than the file holds.
             f[4] = 0xFF;
             f[5] = 0xFF;
             return f;
         }},
        {"RIFF size huge",
         [&] {
             auto f = good();
             // Setting the top byte makes the size larger than any file, which tests a length
             // check that must not overflow.
             f[7] = 0xFF;
             return f;
         }},
        {"RIFF size too small",
         [&] {
             auto f = good();
             // A RIFF size of 2 cannot even cover the 4-byte "WAVE" form type.
             f[4] = 2;
             f[5] = f[6] = f[7] = 0;
             return f;
         }},
        {"data cut short",
         [&] {
             auto f = good();
             // The data chunk still claims 8 bytes but only 7 remain.
             f.pop_back();
             return f;
         }},
        {"data size past the end",
         [&] {
             auto f = good();
             // Changes the data chunk's size from 8 to 9, one byte more than the file holds.
             f[40] = 9;
             return f;
         }},
        {"chunk size huge",
         [&] {
             auto f = good();
             // A fmt size of 0xFFFFFFFF would wrap a 32-bit offset if it were added without a
             // check.
             f[16] = 0xFF;
             f[17] = 0xFF;
             f[18] = 0xFF;
             f[19] = 0xFF;
             return f;
         }},
        {"no data",
         [] {
             std::vector<std::uint8_t> c;
             chunk(c, "fmt ", fmtBody(1, 8, 8000));
             return riff(c);
         }},
        {"no fmt",
         [] {
             std::vector<std::uint8_t> c;
             chunk(c, "data", samples(4));
             return riff(c);
         }},
        {"data before fmt",
         [] {
             std::vector<std::uint8_t> c;
             chunk(c, "data", samples(4));
             // The fmt chunk must come before the data chunk.
             chunk(c, "fmt ", fmtBody(1, 8, 8000));
             return riff(c);
         }},
        {"two fmt",
         [] {
             std::vector<std::uint8_t> c;
             chunk(c, "fmt ", fmtBody(1, 8, 8000));
             chunk(c, "fmt ", fmtBody(1, 8, 8000));
             chunk(c, "data", samples(4));
             return riff(c);
         }},
        {"fmt too short",
         [] {
             std::vector<std::uint8_t> c;
             auto body = fmtBody(1, 8, 8000);
             // Fourteen bytes is short of the 16-byte PCM format record.
             body.resize(14);
             chunk(c, "fmt ", body);
             chunk(c, "data", samples(4));
             return riff(c);
         }},
        {"not PCM",
         [] {
             std::vector<std::uint8_t> c;
             // A format tag other than PCM.
             chunk(c, "fmt ", fmtBody(1, 16, 8000, 3));
             chunk(c, "data", samples(4));
             return riff(c);
         }},
        {"three channels",
         [] {
             std::vector<std::uint8_t> c;
             chunk(c, "fmt ", fmtBody(3, 16, 8000));
             chunk(c, "data", samples(6));
             return riff(c);
         }},
        {"24-bit",
         [] {
             std::vector<std::uint8_t> c;
             chunk(c, "fmt ", fmtBody(1, 24, 8000));
             chunk(c, "data", samples(6));
             return riff(c);
         }},
        {"block alignment wrong",
         [] {
             std::vector<std::uint8_t> c;
             auto body = fmtBody(2, 16, 8000);
             // In the format record, offset 12 is the block alignment; 2 is wrong for stereo
             // 16-bit, which needs 4.
             body[12] = 2;
             chunk(c, "fmt ", body);
             chunk(c, "data", samples(4));
             return riff(c);
         }},
        {"rate zero",
         [] {
             std::vector<std::uint8_t> c;
             chunk(c, "fmt ", fmtBody(1, 16, 0));
             chunk(c, "data", samples(4));
             return riff(c);
         }},
        {"chunk header cut",
         [] {
             std::vector<std::uint8_t> c;
             chunk(c, "fmt ", fmtBody(1, 8, 8000));
             // Three trailing bytes, too few for an 8-byte chunk header.
             c.insert(c.end(), {'d', 'a', 't'});
             return riff(c);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = c.make();
        std::string error;
        EXPECT_FALSE(platform::readWaveSound(file, error));
        // Each refusal must also say why.
        EXPECT_FALSE(error.empty());
    }
}
