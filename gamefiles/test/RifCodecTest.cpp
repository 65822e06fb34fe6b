#include "TestData.h"
#include "TestFiles.h"

#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <packwell/AtomicFile.h>
#include <packwell/ErrorStore.h>
#include <packwell/Packwell.h>
#include <packwell/PackwellApp.h>
#include <packwell/RifCodec.h>
#include <platform/ByteReader.h>
#include <platform/LargeBlocks.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace packwell;
using Bytes = std::vector<std::uint8_t>;

namespace {

struct Block {
    std::uint8_t* data = nullptr;
    DWORD size = 0;
    ~Block() { ReleaseMemory(data); }
    Bytes bytes() const { return data ? Bytes(data, data + size) : Bytes(); }
};

Block compress(const Bytes& in) {
    Block b;
    b.data = static_cast<std::uint8_t*>(CompressRIF(in.data(), static_cast<LONG>(in.size()), &b.size));
    return b;
}

Block decompress(const Bytes& container) {
    Block b;
    b.size = 12345;
    b.data = static_cast<std::uint8_t*>(DecompressRIF(container.data(), &b.size));
    return b;
}

std::uint32_t u32At(const Bytes& b, std::size_t at) {
    return platform::loadU32le(b.data() + at);
}

// An independent decoder that walks the stream one bit at a time: bit k is bit (k mod 32) of word
// (k div 32), codes most significant bit first, canonical codes assigned shortest first to the
// symbol list read from its end. Returns the byte decoded for each rank, and the bits used.
struct ReferenceDecoder {
    std::vector<std::pair<std::uint32_t, unsigned>> codes; // per rank: code, length
    std::vector<int> rankSymbol;

    explicit ReferenceDecoder(const Bytes& c) {
        std::uint32_t next = 0;
        unsigned current = 0;
        for (unsigned d = 1; d <= 11; ++d)
            for (std::uint32_t i = 0; i < u32At(c, 16 + 4 * (d - 1)); ++i) {
                if (current && d > current)
                    next <<= d - current;
                current = d;
                codes.push_back({next++, d});
            }
        for (std::size_t r = 0; r < codes.size(); ++r)
            rankSymbol.push_back(r < 256 ? c[60 + 255 - r] : -1);
    }
    // The rank of the code starting at bit `pos`, moving pos past it.
    int next(const Bytes& c, std::uint64_t& pos) const {
        std::uint32_t value = 0;
        for (unsigned len = 1; len <= 11; ++len) {
            const std::uint64_t k = pos + len - 1;
            const std::uint32_t word = u32At(c, 316 + 4 * (k / 32));
            value = (value << 1) | ((word >> (k % 32)) & 1);
            for (std::size_t r = 0; r < codes.size(); ++r)
                if (codes[r].second == len && codes[r].first == value) {
                    pos += len;
                    return static_cast<int>(r);
                }
        }
        return -1;
    }
};

void expectWellFormed(const Bytes& in, const Bytes& c) {
    ASSERT_GE(c.size(), 316u);
    EXPECT_EQ(std::string(c.begin(), c.begin() + 8), "REBCRIF1");
    const std::uint32_t payload = u32At(c, 8);
    EXPECT_EQ(payload % 4, 0u);
    EXPECT_EQ(c.size(), 316 + payload);
    EXPECT_LE(c.size(), maxRifContainerSize(in.size()));
    EXPECT_EQ(u32At(c, 12), in.size());
    std::uint64_t symbols = 0, space = 0;
    for (unsigned d = 1; d <= 11; ++d) {
        symbols += u32At(c, 16 + 4 * (d - 1));
        space += std::uint64_t(u32At(c, 16 + 4 * (d - 1))) << (11 - d);
    }
    EXPECT_EQ(symbols, 257u);
    EXPECT_EQ(space, 2048u);
}

} // namespace

TEST(RifCodecTest, RoundTripsEveryKindOfInput) {
    struct Case {
        const char* name;
        Bytes data;
    };
    const Case cases[] = {
        {"one byte", Bytes{0x41}},
        {"two bytes", Bytes{0x00, 0xFF}},
        {"one repeated byte", Bytes(100000, 0x7A)},
        {"every value once",
         [] {
             Bytes b(256);
             for (int i = 0; i < 256; ++i)
                 b[i] = static_cast<std::uint8_t>(i);
             return b;
         }()},
        {"random", testdata::randomBytes(300001)},
        {"text", testdata::text(200000)},
        {"level tree", testdata::levelTree(500000)},
        {"fibonacci counts", testdata::fibonacciCounts()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Block packed = compress(c.data);
        ASSERT_NE(packed.data, nullptr);
        const Bytes container = packed.bytes();
        expectWellFormed(c.data, container);
        const Block unpacked = decompress(container);
        ASSERT_NE(unpacked.data, nullptr);
        EXPECT_EQ(unpacked.size, c.data.size());
        EXPECT_TRUE(unpacked.bytes() == c.data);
    }
}

// Large results come from the large-block store and go back through ReleaseMemory; a block handed
// back serves the next result of its size, which must hold only the new bytes.
TEST(RifCodecTest, LargeResultsLiveInReusedBlocksThatHoldOnlyTheirOwnBytes) {
    using platform::LargeBlocks;
    const Bytes first = testdata::levelTree(3000000);
    const Bytes second = testdata::text(3000000);
    const Bytes secondPacked = compress(second).bytes();
    const auto live = LargeBlocks::counts().live;
    const void* firstAt = nullptr;
    {
        const Block packed = compress(first);
        EXPECT_TRUE(LargeBlocks::owns(packed.data));
        const Block unpacked = decompress(packed.bytes());
        ASSERT_NE(unpacked.data, nullptr);
        EXPECT_TRUE(LargeBlocks::owns(unpacked.data));
        EXPECT_TRUE(unpacked.bytes() == first);
        firstAt = unpacked.data;
    }
    EXPECT_EQ(LargeBlocks::counts().live, live);
    const Block unpacked = decompress(secondPacked);
    ASSERT_NE(unpacked.data, nullptr);
    EXPECT_EQ(unpacked.data, firstAt);
    EXPECT_EQ(unpacked.size, second.size());
    EXPECT_TRUE(unpacked.bytes() == second);
    const Block small = decompress(compress(Bytes(1000, 7)).bytes());
    EXPECT_FALSE(LargeBlocks::owns(small.data));
    EXPECT_TRUE(small.bytes() == Bytes(1000, 7));
}

TEST(RifCodecTest, StreamFollowsTheBitOrderAndEndsWithTheEndMarker) {
    // Checked bit by bit with a decoder that shares no code with the library.
    for (const Bytes& in : {testdata::text(3000), testdata::fibonacciCounts(40), Bytes(37, 9)}) {
        const Bytes c = compress(in).bytes();
        const ReferenceDecoder ref(c);
        std::uint64_t pos = 0;
        for (std::size_t i = 0; i < in.size(); ++i) {
            const int rank = ref.next(c, pos);
            ASSERT_GE(rank, 0);
            ASSERT_LT(rank, 256) << "the 257th code stands for no byte";
            ASSERT_EQ(ref.rankSymbol[rank], in[i]) << "at byte " << i;
        }
        // The end marker's code follows, and the stream ends with the word holding its last bit.
        ASSERT_GE(ref.next(c, pos), 0);
        EXPECT_EQ(u32At(c, 8), 4 * ((pos + 31) / 32));
    }
}

TEST(RifCodecTest, EmptyInputGivesABareHeader) {
    const Block packed = compress({});
    ASSERT_NE(packed.data, nullptr);
    EXPECT_EQ(packed.size, 316u);
    const Bytes c = packed.bytes();
    expectWellFormed({}, c);
    EXPECT_EQ(u32At(c, 8), 0u);
    const Block unpacked = decompress(c);
    EXPECT_NE(unpacked.data, nullptr);
    EXPECT_EQ(unpacked.size, 0u);
}

TEST(RifCodecTest, CodeLengthsAreHuffmanLengthsRepairedBeyondEleven) {
    // Text needs no repair: the code is a Huffman code, within one bit per byte of the entropy.
    const Bytes in = testdata::text(100000);
    std::array<std::uint64_t, kRifSymbols> counts{};
    for (std::uint8_t b : in)
        ++counts[b];
    const RifCode code = buildRifCode(counts);
    double entropy = 0, bits = 0;
    for (int s = 0; s < 256; ++s)
        if (counts[s]) {
            const double p = double(counts[s]) / in.size();
            entropy -= p * std::log2(p);
            bits += p * code.length[s];
        }
    EXPECT_GE(bits, entropy);
    EXPECT_LE(bits, entropy + 1.0);

    // Fibonacci counts make a tree dozens of levels deep; the repair keeps the code complete, the
    // most frequent byte on the shortest code and the rarest on the longest.
    std::array<std::uint64_t, kRifSymbols> fib{};
    std::uint64_t a = 1, b = 1;
    for (int v = 0; v < 60; ++v) {
        fib[v] = a;
        const std::uint64_t n = a + b;
        a = b;
        b = n;
    }
    const RifCode deep = buildRifCode(fib);
    std::uint64_t space = 0;
    for (std::size_t s = 0; s < kRifSymbols; ++s) {
        ASSERT_GE(deep.length[s], 1);
        ASSERT_LE(deep.length[s], 11);
        space += 1u << (11 - deep.length[s]);
    }
    EXPECT_EQ(space, 2048u);
    EXPECT_EQ(deep.length[59], *std::min_element(deep.length.begin(), deep.length.end()));
    EXPECT_EQ(deep.length[0], 11);
    for (int v = 1; v < 60; ++v)
        EXPECT_LE(deep.length[v], deep.length[v - 1]) << v;
}

TEST(RifCodecTest, SymbolListRecordsTheSortedOrder) {
    // All 256 values occur: the end marker is sorted entry 0 and is not stored.
    Bytes all;
    for (int v = 0; v < 256; ++v)
        all.insert(all.end(), v + 1, static_cast<std::uint8_t>(v));
    Bytes c = compress(all).bytes();
    for (int j = 0; j < 256; ++j)
        EXPECT_EQ(c[60 + j], j) << "sorted by count, ascending";

    // With a byte value missing, that value is sorted entry 0 and the end marker is stored as 0.
    Bytes some;
    for (int v = 1; v < 256; ++v)
        some.insert(some.end(), v + 1, static_cast<std::uint8_t>(v));
    c = compress(some).bytes();
    EXPECT_EQ(c[60], 0) << "end marker";
    for (int j = 1; j < 256; ++j)
        EXPECT_EQ(c[60 + j], j);
    EXPECT_TRUE(decompress(c).bytes() == some);
}

TEST(RifCodecTest, RejectsContainersThatAreNotWhatTheyClaim) {
    const Bytes in = testdata::text(5000);
    const Bytes good = compress(in).bytes();
    auto patched = [&](std::size_t at, std::uint32_t v) {
        Bytes b = good;
        platform::storeU32le(b.data() + at, v);
        return b;
    };
    auto countsOffset = [](unsigned d) { return std::size_t(16 + 4 * (d - 1)); };
    struct Case {
        const char* name;
        Bytes block;
    };
    Bytes wrongMagic = good;
    wrongMagic[7] = '2';
    const Case cases[] = {
        {"wrong magic", wrongMagic},
        {"counts not adding up to 257", patched(countsOffset(11), u32At(good, countsOffset(11)) + 1)},
        {"incomplete code",
         [&] {
             // Move one code from length 10 to 11: 257 symbols, space 2047.
             Bytes b = patched(countsOffset(11), u32At(good, countsOffset(11)) + 2);
             platform::storeU32le(b.data() + countsOffset(10), u32At(good, countsOffset(10)) - 1);
             platform::storeU32le(b.data() + countsOffset(11), u32At(good, countsOffset(11)) + 1);
             return b;
         }()},
        {"huge counts wrapping around",
         [&] {
             Bytes b = patched(countsOffset(1), 0x80000000u);
             platform::storeU32le(b.data() + countsOffset(2), 0x80000000u);
             return b;
         }()},
        {"size beyond what the stream can hold", patched(12, 0xFFFFFFF0u)},
        {"stream cut short",
         [&] {
             // The payload field claims two words fewer than the codes need.
             return patched(8, u32At(good, 8) - 8);
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearLastError();
        const Block out = decompress(c.block);
        EXPECT_EQ(out.data, nullptr);
        EXPECT_EQ(out.size, 0u);
        EXPECT_EQ(lastErrorCode(), kErrorNotRif);

        // The same through the checked reader, over the block exactly as long as it is.
        Bytes decoded;
        EXPECT_NE(decompressRif(c.block, decoded, true), RifStatus::Ok);
    }
}

TEST(RifCodecTest, TruncatedFilesNeverReadPastTheirEnd) {
    // A level's code, and the nearly flat code of random bytes (decoded eight bytes at a time).
    for (const Bytes& in : {testdata::levelTree(20000), testdata::randomBytes(20000, 3)}) {
        const Bytes good = compress(in).bytes();
        for (std::size_t keep : {std::size_t(0), std::size_t(7), std::size_t(8), std::size_t(315),
                                 std::size_t(316), good.size() / 2, good.size() - 17, good.size() - 4}) {
            SCOPED_TRACE(keep);
            // A vector of exactly this length: the address sanitizer catches any read beyond it.
            const Bytes cut(good.begin(), good.begin() + keep);
            Bytes out;
            const RifStatus status = decompressRif(cut, out);
            if (keep < good.size() / 2 + 1) {
                EXPECT_NE(status, RifStatus::Ok);
            } else if (status == RifStatus::Ok) {
                EXPECT_TRUE(out == in) << "only the end marker's bits may be missing";
            }
        }
    }
}

class RifFileTest : public testfiles::TempFolderTest {
protected:
    RifFileTest() : TempFolderTest("packwell-rif") {}
    static Bytes readFile(const fs::path& p) { return testfiles::readFile(p); }
    static void writeFile(const fs::path& p, const Bytes& b) { testfiles::writeFile(p, b); }
};

TEST_F(RifFileTest, WritesAndReadsFiles) {
    const Bytes in = testdata::levelTree(100000);
    const std::string path = (m_dir / "level.rif").string();
    const LONG written = CompressRIFFile(in.data(), DWORD(in.size()), path.c_str(), FALSE);
    ASSERT_GT(written, 0);
    const Bytes onDisk = readFile(path);
    EXPECT_EQ(onDisk.size(), std::size_t(written));
    EXPECT_TRUE(onDisk == compress(in).bytes());

    Block back;
    back.data = static_cast<std::uint8_t*>(DecompressRIFFile(path.c_str(), &back.size));
    ASSERT_NE(back.data, nullptr);
    EXPECT_TRUE(back.bytes() == in);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(RifFileTest, OverwriteRules) {
    const Bytes first = testdata::text(1000, 7), second = testdata::text(2000, 8);
    const std::string path = (m_dir / "a.rif").string();
    ASSERT_GT(CompressRIFFile(first.data(), DWORD(first.size()), path.c_str(), FALSE), 0);
    const Bytes before = readFile(path);

    clearLastError();
    EXPECT_EQ(CompressRIFFile(second.data(), DWORD(second.size()), path.c_str(), FALSE), -1);
    EXPECT_EQ(lastErrorCode(), kErrorFileExists);
    EXPECT_TRUE(readFile(path) == before);

    EXPECT_GT(CompressRIFFile(second.data(), DWORD(second.size()), path.c_str(), TRUE), 0);
    DWORD size = 0;
    void* back = DecompressRIFFile(path.c_str(), &size);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(Bytes(static_cast<std::uint8_t*>(back), static_cast<std::uint8_t*>(back) + size) == second);
    ReleaseMemory(back);
}

TEST_F(RifFileTest, ArgumentAndFileErrors) {
    const Bytes in(10, 1);
    const std::string path = (m_dir / "x.rif").string();
    struct Case {
        const char* name;
        LONG result;
        DWORD code;
    };
    auto run = [&](const void* d, DWORD n, const char* p) {
        clearLastError();
        const LONG r = CompressRIFFile(d, n, p, TRUE);
        return Case{"", r, lastErrorCode()};
    };
    for (const auto& [name, got] : {std::pair{"null data", run(nullptr, 10, path.c_str())},
                                    std::pair{"size 0", run(in.data(), 0, path.c_str())},
                                    std::pair{"null path", run(in.data(), 10, nullptr)}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(got.result, -1);
        EXPECT_EQ(got.code, kErrorBadArgument);
    }
    const std::string noFolder = (m_dir / "missing" / "x.rif").string();
    const Case c = run(in.data(), 10, noFolder.c_str());
    EXPECT_EQ(c.result, -1);
    EXPECT_EQ(c.code, kErrorOpenFailed);
    EXPECT_FALSE(fs::exists(noFolder));

    DWORD size = 99;
    EXPECT_EQ(DecompressRIFFile(nullptr, &size), nullptr);
    EXPECT_EQ(lastErrorCode(), kErrorBadArgument);
    EXPECT_EQ(size, 0u);
    size = 99;
    EXPECT_EQ(DecompressRIFFile((m_dir / "none.rif").c_str(), &size), nullptr);
    EXPECT_EQ(lastErrorCode(), kErrorFileMissing);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(DecompressRIFFile(m_dir.c_str(), &size), nullptr);
    EXPECT_EQ(lastErrorCode(), kErrorOpenFailed);

    // A plain chunk file, and one shorter than the magic: the caller then reads the raw file.
    for (const Bytes& plain : {testdata::levelTree(3000), Bytes{'R', 'E', 'B'}}) {
        writeFile(m_dir / "plain.rif", plain);
        size = 99;
        EXPECT_EQ(DecompressRIFFile((m_dir / "plain.rif").c_str(), &size), nullptr);
        EXPECT_EQ(lastErrorCode(), kErrorNotRif);
        EXPECT_EQ(size, 0u);
    }
}

TEST_F(RifFileTest, FailedWriteLeavesTheOldFileUntouched) {
    const std::string path = (m_dir / "level.rif").string();
    const Bytes old = testdata::text(4000, 9);
    ASSERT_GT(CompressRIFFile(old.data(), DWORD(old.size()), path.c_str(), FALSE), 0);
    const Bytes before = readFile(path);

    // The write runs in a child whose file-size limit is far below the new container, so the
    // write itself fails half-way, as on a full disk.
    const Bytes bigger = testdata::randomBytes(200000, 10);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16384, 16384};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const LONG r = CompressRIFFile(bigger.data(), DWORD(bigger.size()), path.c_str(), TRUE);
        ::_exit(r == -1 && lastErrorCode() == kErrorOpenFailed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write must report -1 and error 1003";
    EXPECT_TRUE(readFile(path) == before);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1)
        << "the temporary file is removed";
}

TEST(RifCodecTest, TheCodeWithoutAStoredSymbolDecodesToZero) {
    // The last canonical code is all ones at the longest length and belongs to sorted entry 0,
    // which the symbol list does not store: a stream of one bits decodes to zero bytes.
    Bytes c = compress(testdata::text(500)).bytes();
    platform::storeU32le(c.data() + 12, 5);
    for (std::size_t at = 316; at < c.size(); ++at)
        c[at] = 0xFF;
    const Block out = decompress(c);
    ASSERT_NE(out.data, nullptr);
    EXPECT_TRUE(out.bytes() == Bytes(5, 0));
}

TEST(RifCodecTest, CompressArguments) {
    DWORD size = 99;
    clearLastError();
    EXPECT_EQ(CompressRIF(nullptr, 10, &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(lastErrorCode(), kErrorBadArgument);
    const Bytes in(4, 1);
    EXPECT_EQ(CompressRIF(in.data(), -1, &size), nullptr);
    EXPECT_EQ(lastErrorCode(), kErrorBadArgument);
    // The size pointer may be NULL.
    void* block = CompressRIF(in.data(), 4, nullptr);
    ASSERT_NE(block, nullptr);
    void* back = DecompressRIF(block, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::memcmp(back, in.data(), 4), 0);
    ReleaseMemory(back);
    ReleaseMemory(block);
}

TEST(RifCodecTest, ErrorStoreRules) {
    // The decompressors clear the last error; the compressors leave it alone.
    setLastError(kErrorFileMissing);
    Bytes c = compress(Bytes(10, 3)).bytes();
    EXPECT_EQ(lastErrorCode(), kErrorFileMissing);
    decompress(c);
    EXPECT_EQ(lastErrorCode(), 0u);
}

TEST(RifCodecTest, NothingWorksBeforeStartUp) {
    const Bytes in(100, 5);
    const Bytes c = compress(in).bytes();
    PackwellApp::instance().setReady(false);
    DWORD size = 77;
    EXPECT_EQ(CompressRIF(in.data(), 100, &size), nullptr);
    EXPECT_EQ(DecompressRIF(c.data(), &size), nullptr);
    EXPECT_EQ(CompressRIFFile(in.data(), 100, "/nonexistent/never-written.rif", TRUE), -1);
    EXPECT_EQ(DecompressRIFFile("/nonexistent/x.rif", &size), nullptr);
    PackwellApp::instance().setReady(true);
    EXPECT_FALSE(fs::exists("/nonexistent/never-written.rif"));
}

TEST(RifCodecTest, StreamedContainerIsTheWholeOneInPieces) {
    // Large enough for the stream to cross several of the writer's pieces.
    const Bytes big = testdata::randomBytes(3'000'001, 21);
    for (const Bytes& in : {big, testdata::levelTree(2'500'003), Bytes{0x41}, Bytes()}) {
        SCOPED_TRACE(in.size());
        const RifPlan plan = planRif(in);
        Bytes joined;
        std::size_t pieces = 0;
        ASSERT_TRUE(writeRifContainer(in, plan, [&](std::span<const std::uint8_t> piece) {
            ++pieces;
            joined.insert(joined.end(), piece.begin(), piece.end());
            return true;
        }));
        EXPECT_EQ(joined.size(), plan.containerSize()) << "the plan knows the length in advance";
        EXPECT_TRUE(joined == compress(in).bytes());
        EXPECT_TRUE(joined == compressRif(in));
        // The header, then the stream in pieces of about a megabyte.
        EXPECT_GE(pieces, 1 + plan.payloadBytes / ((1u << 20) + 64));
        if (in.size() > 2'000'000) {
            std::vector<std::uint8_t> back;
            ASSERT_EQ(decompressRif(joined, back, true), RifStatus::Ok);
            EXPECT_TRUE(back == in);
        }
    }
}

TEST(RifCodecTest, ARefusedPieceStopsTheWriting) {
    const Bytes in = testdata::randomBytes(3'000'000, 22);
    const RifPlan plan = planRif(in);
    for (std::size_t refuse : {std::size_t(1), std::size_t(2)}) {
        SCOPED_TRACE(refuse);
        std::size_t calls = 0;
        EXPECT_FALSE(
            writeRifContainer(in, plan, [&](std::span<const std::uint8_t>) { return ++calls < refuse; }));
        EXPECT_EQ(calls, refuse) << "nothing is offered after a refusal";
    }
}

TEST_F(RifFileTest, AFailingOrThrowingProducerLeavesTheOldFileAndNoTemporary) {
    const std::string path = (m_dir / "level.rif").string();
    const Bytes old = testdata::text(4000, 11);
    writeFile(path, old);
    const Bytes half(1000, 0xEE);
    const auto failing = [&](const FileSink& sink) {
        sink(half);
        return false; // as after a write error
    };
    EXPECT_EQ(writeStreamAtomically(path, failing, true), WriteResult::WriteFailed);
    const auto throwing = [&](const FileSink& sink) -> bool {
        sink(half);
        throw std::bad_alloc();
    };
    EXPECT_THROW(writeStreamAtomically(path, throwing, true), std::bad_alloc);
    EXPECT_TRUE(readFile(path) == old);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);

    // Pieces given one after another make the whole file.
    const auto inTwo = [&](const FileSink& sink) { return sink(half) && sink(old); };
    EXPECT_EQ(writeStreamAtomically(path, inTwo, true), WriteResult::Written);
    Bytes expected = half;
    expected.insert(expected.end(), old.begin(), old.end());
    EXPECT_TRUE(readFile(path) == expected);
}

// Paths a caller hands in are Linux paths: a "\" is part of a name and letter case counts. The
// game's rule ("\" between parts, any case) is for names read from game files only, so a Save As
// to ".../bs/sub\evil.rif" never lands in an existing ".../bs/SUB/evil.rif".
TEST_F(RifFileTest, CallersPathsAreTakenAsLinuxPaths) {
    fs::create_directories(m_dir / "bs" / "SUB");
    const Bytes precious = testdata::text(300, 1), level = testdata::text(500, 2);
    writeFile(m_dir / "bs" / "SUB" / "evil.rif", precious);
    const struct {
        const char* name;
        fs::path given;   // what the caller hands in
        fs::path written; // the file that must hold the level afterwards
    } cases[] = {
        {"backslash in the file name", m_dir / "bs" / "sub\\evil.rif", m_dir / "bs" / "sub\\evil.rif"},
        {"backslashes only", m_dir / "bs\\SUB\\evil.rif", m_dir / "bs\\SUB\\evil.rif"},
        {"other letter case", m_dir / "BS" / "sub" / "evil.rif", fs::path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LONG written = CompressRIFFile(level.data(), DWORD(level.size()), c.given.c_str(), TRUE);
        if (c.written.empty()) {
            EXPECT_EQ(written, -1) << "no folder of that case exists";
        } else {
            ASSERT_GT(written, 0);
            DWORD size = 0;
            void* back = DecompressRIFFile(c.written.c_str(), &size); // a name holding "\" opens
            ASSERT_NE(back, nullptr);
            EXPECT_TRUE(Bytes(static_cast<std::uint8_t*>(back), static_cast<std::uint8_t*>(back) + size) ==
                        level);
            ReleaseMemory(back);
        }
        EXPECT_TRUE(readFile(m_dir / "bs" / "SUB" / "evil.rif") == precious);
    }
    DWORD size = 0;
    EXPECT_EQ(DecompressRIFFile((m_dir / "bs" / "sub" / "evil.rif").c_str(), &size), nullptr);
    EXPECT_EQ(lastErrorCode(), kErrorFileMissing);

    // An archive name the same way.
    const fs::path archive = m_dir / "bs" / "sub\\pack.ffl";
    HFFL ffl = CreateFFLFile(archive.c_str(), FALSE);
    ASSERT_NE(ffl, INVALID_HFFL);
    ASSERT_TRUE(AddData(ffl, "a.txt", "x", 1));
    CloseFFLFile(ffl);
    EXPECT_TRUE(fs::is_regular_file(archive));
    EXPECT_FALSE(fs::exists(m_dir / "bs" / "SUB" / "pack.ffl"));
}

// A write past the file-size limit raises SIGXFSZ, which would kill the program mid-save. The
// writers handle it themselves: the write fails with the real reason (EFBIG), the temporary file
// goes and the old file stays. Each writer runs in a child with the signal at its default action
// and a small RLIMIT_FSIZE.
TEST_F(RifFileTest, AFileSizeLimitFailsTheWriteInsteadOfKillingTheWriter) {
    const Bytes old = testdata::text(3000, 5);
    const Bytes bigger = testdata::randomBytes(200000, 6);
    const struct {
        const char* name;
        std::function<bool(const std::string&)> write; // true when the write reports its failure
    } cases[] = {
        {"writeFileAtomically",
         [&](const std::string& path) {
             errno = 0;
             return writeFileAtomically(path, bigger, true) == WriteResult::WriteFailed && errno == EFBIG;
         }},
        {"CompressRIFFile",
         [&](const std::string& path) {
             return CompressRIFFile(bigger.data(), DWORD(bigger.size()), path.c_str(), TRUE) == -1;
         }},
        {"FFL archive",
         [&](const std::string& path) {
             HFFL ffl = CreateFFLFile(path.c_str(), FALSE);
             if (ffl == INVALID_HFFL || !AddData(ffl, "big.bin", bigger.data(), DWORD(bigger.size())))
                 return false;
             return CloseFFLFile(ffl) == 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = m_dir / "target.bin";
        writeFile(path, old);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{16384, 16384};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::_exit(c.write(path.string()) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the write must report its failure";
        EXPECT_TRUE(readFile(path) == old);
        EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1)
            << "the temporary file is removed";
    }
}
