/*
 * Checks CompileRif. Parsed files, including raw identifier bytes and large or deep trees, must
 * compile back byte for byte. Trees built through the entry points must compile to the expected
 * chunks, and a NULL root gives NULL with size 0. Running out of memory at any of the first three
 * allocations must fail with exactly one warning. The compile helper copies the output and frees
 * it with ReleaseBuffer, so tests compare plain byte vectors.
 */
#include "Memory.h"
#include "RifTreeText.h"

#include <gtest/gtest.h>
#include <memory>
#include <platform/DebugOutput.h>

using namespace riftest;
using Tree = std::unique_ptr<RIFITEM, TreeDeleter>;

namespace {

struct Compiled {
    Bytes bytes;
    bool ok = false;
};

Compiled compile(RIFITEM* root) {
    // A sentinel, so a failing call has to write 0 itself.
    uint32_t size = 12345;
    void* buffer = CompileRif(root, &size);
    Compiled out;
    out.ok = buffer != nullptr;
    if (buffer)
        out.bytes.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
    else
        EXPECT_EQ(size, 0u);
    // Also called with NULL after a failure, which ReleaseBuffer accepts.
    ReleaseBuffer(buffer);
    return out;
}

Bytes recompile(const Bytes& file) {
    Tree root(ParseRifBuffer(file.data(), file.size()));
    EXPECT_TRUE(root);
    // A failed parse gives empty bytes, which no case expects.
    return root ? compile(root.get()).bytes : Bytes{};
}

} // namespace

TEST(RifCompilerTest, ParsedFilesCompileBackByteForByte) {
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"empty folder", folder("RBOBJECT", {})},
        {"empty leaf", leaf("OBJHEAD1")},
        {"nested",
         folder("REBINFF2", {folder("RBOBJECT", {folder("REBSHAPE", {leaf("SHPHEAD1", bytesOf("x"))})}),
                             folder("LIGHTSET", {}), leaf("RIFVERSN", bytesOf("12345678"))})},
        {"raw identifier bytes after a zero",
         folder("REBINFF2", {rawChunk(std::string("OBIN\0XYZ", 8), 16, bytesOf("data")),
                             rawChunk(std::string("AB\0\0CD\0\0", 8), 12, {})})},
        {"level-like tree", levelLikeTree(1 << 20, 3)},
        {"deep tree", deepTree(5000)},
    };
    // Each case is parsed and compiled again, and must equal its input exactly.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(recompile(c.file), c.file);
    }
}

TEST(RifCompilerTest, ALeafNamedLikeAFolderPrefixStaysALeafAfterARoundTrip) {
    // "OBIN" followed by other bytes is a leaf; its payload looks like a chunk. Written
    // back as "OBIN" and four zeros it would come back as a folder holding that chunk.
    const Bytes payload = leaf("OBJHEAD1", bytesOf("keep me"));
    const Bytes file =
        folder("RBOBJECT", {rawChunk(std::string("OBIN\0\1\2\3", 8), 12 + payload.size(), payload)});
    const Bytes once = recompile(file);
    Tree again(ParseRifBuffer(once.data(), once.size()));
    ASSERT_TRUE(again);
    RIFITEM* obin = GetChildRifItem(again.get());
    EXPECT_FALSE(IsRifItemFolder(obin));
    uint32_t size = 0;
    GetRifItemData(obin, &size);
    EXPECT_EQ(size, payload.size());
    EXPECT_EQ(once, file);
}

TEST(RifCompilerTest, WritesTreesBuiltThroughTheEntryPoints) {
    Tree root(CreateRifItem("REBINFF2", 1, nullptr, 0));
    // A folder's data is dropped at creation, so RBOBJECT compiles to its header and its child
    // only.
    RIFITEM* object = CreateRifItem("RBOBJECT", 1, "ignored", 7); // a folder keeps no data
    RIFITEM* head = CreateRifItem("OBJHEAD1", 0, "abc", 3);
    RIFITEM* empty = CreateRifItem("OBJEMPTY", 0, nullptr, 0);
    ASSERT_TRUE(InsertRifItem(object, root.get(), RIFITEM_LAST));
    ASSERT_TRUE(InsertRifItem(head, object, RIFITEM_LAST));
    ASSERT_TRUE(InsertRifItem(empty, root.get(), RIFITEM_LAST));
    const Bytes expected =
        folder("REBINFF2", {folder("RBOBJECT", {leaf("OBJHEAD1", bytesOf("abc"))}), leaf("OBJEMPTY")});
    // OBJEMPTY has no data, so it compiles to a bare header.
    EXPECT_EQ(compile(root.get()).bytes, expected);
}

TEST(RifCompilerTest, ARootLeafCompilesToItsHeaderAlone) {
    Tree root(CreateRifItem("OBJHEAD1", 0, "data", 4));
    // A root leaf comes out as its 12-byte header alone, without its four data bytes.
    EXPECT_EQ(compile(root.get()).bytes, rawChunk("OBJHEAD1", 12, {}));
    Tree emptyFolder(CreateRifItem("RBOBJECT", 1, nullptr, 0));
    EXPECT_EQ(compile(emptyFolder.get()).bytes, folder("RBOBJECT", {}));
}

TEST(RifCompilerTest, NullRootGivesNullAndSizeZero) {
    uint32_t size = 77;
    EXPECT_EQ(CompileRif(nullptr, &size), nullptr);
    EXPECT_EQ(size, 0u);
    // The size pointer may be NULL, both with a NULL root and with a valid one.
    EXPECT_EQ(CompileRif(nullptr, nullptr), nullptr);
    Tree root(CreateRifItem("RBOBJECT", 1, nullptr, 0));
    void* buffer = CompileRif(root.get(), nullptr);
    EXPECT_NE(buffer, nullptr);
    ReleaseBuffer(buffer);
    ReleaseBuffer(nullptr);
}

TEST(RifCompilerTest, RunningOutOfMemoryFreesThePartialBuffer) {
    const Bytes file = levelLikeTree(3 << 20, 5); // needs several 1 MB steps
    Tree root(ParseRifBuffer(file.data(), file.size()));
    ASSERT_TRUE(root);
    // Failing the first, second or third allocation must each give NULL, size 0 and exactly one
    // warning line.
    for (long allowed : {0L, 1L, 2L}) {
        SCOPED_TRACE(allowed);
        platform::DebugCapture capture;
        treeloom::testing::failAllocationsAfter(allowed);
        const Compiled out = compile(root.get());
        treeloom::testing::failAllocationsAfter(-1);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(capture.text(), "WARNING (Treeloom.dll): memory allocation failure during compilation!\n");
    }
    // With allocation working again the same tree compiles to the original file, so the failures
    // left the tree as it was.
    EXPECT_EQ(compile(root.get()).bytes, file);
}
