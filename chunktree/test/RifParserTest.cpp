/*
 * Exercises the RIF chunk parser through its exported entry points, checking both the trees it
 * builds and the exact messages it writes to debug output. ParseRifBuffer is bounded by the
 * caller's byte count, while ParseRif is bounded only by the root chunk's own length field. Each
 * test builds its input with the riftest helpers, parses it, then walks, edits or recompiles the
 * result. A failed parse returns null and writes one corruption message for the bad chunk, then
 * one allocation-failure line for each enclosing folder it unwinds. Parsed trees are held in Tree,
 * so DeleteRifItem runs even when an assertion ends a test early.
 */
#include "Memory.h"
#include "RifTreeText.h"

#include <gtest/gtest.h>
#include <memory>
#include <platform/DebugOutput.h>

using namespace riftest;
using Tree = std::unique_ptr<RIFITEM, TreeDeleter>;

namespace {

// A null result stays an empty Tree; a non-null one is deleted when the Tree goes out of scope.
Tree parse(const Bytes& bytes) {
    return Tree(ParseRifBuffer(bytes.data(), bytes.size()));
}

// Written once for a chunk whose header or length is bad, such as a length below 12 or one running
// past the available bytes.
const char kCorruptChunk[] = "ERROR: CRebRif::ParseRif() -> the Rif is corrupt!\n";
// Written for a folder whose payload leaves bytes after its last child that cannot hold another
// chunk.
const char kCorruptFolder[] = "ERROR: the Rif is corrupt!\n";
// Written once per enclosing folder while a failure unwinds, so a bad chunk two folders down adds
// two of these.
const char kChildFailed[] = "ERROR: memory allocation failure!\n";

} // namespace

// Folder-ness comes from all eight raw identifier bytes and is case-sensitive: "OBIN" padded with
// zeros is a folder, but "OBIN\0XYZ" and "rbobject" are leaves. The reported name still stops at
// the first zero byte, so both OBIN cases read back as "OBIN" padded to eight.
TEST(RifParserTest, FolderOrLeafIsDecidedByTheRawIdentifier) {
    struct Case {
        std::string identifier;
        bool folder;
        const char* name;
    };
    const Case cases[] = {
        {"RBOBJECT", true, "RBOBJECT"},
        {std::string("OBINTDT\0", 8), true, "OBINTDT"},
        {std::string("OBIN\0\0\0\0", 8), true, "OBIN"},
        {std::string("OBIN\0XYZ", 8), false, "OBIN"},
        {std::string("(\0\0\0\0\0\0\0", 8), true, "("},
        {std::string("(\0\0\0\0\0\0X", 8), false, "("},
        {"SOUNDEXD", true, "SOUNDEXD"},
        {"rbobject", false, "rbobject"},
        {"SHPHEAD1", false, "SHPHEAD1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty chunk: folders and leaves alike parse to an item without data.
        Tree item = parse(rawChunk(c.identifier, 12, {}));
        ASSERT_TRUE(item);
        EXPECT_EQ(IsRifItemFolder(item.get()), c.folder ? 1 : 0);
        EXPECT_EQ(std::string(GetRifItemName(item.get()), 8), id(c.name));
        // Starting at 99 shows that GetRifItemData writes zero rather than leaving the size
        // untouched.
        uint32_t size = 99;
        EXPECT_EQ(GetRifItemData(item.get(), &size), nullptr);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(GetChildRifItem(item.get()), nullptr);
    }
}

// Children appear in byte order, and describe reports folders with size 0 and leaves with their
// payload length, so "v1" gives 2 and "head" gives 4.
TEST(RifParserTest, BuildsTheTreeInFileOrder) {
    const Bytes file =
        folder("REBINFF2", {leaf("RIFVERSN", bytesOf("v1")),
                            folder("RBOBJECT", {leaf("OBJHEAD1", bytesOf("head")), folder("OBINTDT", {})}),
                            leaf("ENDMARKR")});
    Tree root = parse(file);
    ASSERT_TRUE(root);
    EXPECT_EQ(describe(root.get()), "REBINFF2 folder 0\n"
                                    "  RIFVERSN leaf 2\n"
                                    "  RBOBJECT folder 0\n"
                                    "    OBJHEAD1 leaf 4\n"
                                    "    OBINTDT folder 0\n"
                                    "  ENDMARKR leaf 0\n");
    RIFITEM* version = GetChildRifItem(root.get());
    RIFITEM* object = GetNextRifItem(version);
    EXPECT_EQ(GetParentRifItem(object), root.get());
    EXPECT_EQ(GetPrevRifItem(object), version);
    // The first child has no previous sibling even though it has a parent.
    EXPECT_EQ(GetPrevRifItem(version), nullptr);
    uint32_t size = 0;
    const auto* data = static_cast<const char*>(GetRifItemData(GetChildRifItem(object), &size));
    EXPECT_EQ(std::string(data, size), "head");
}

// A leaf's payload is never searched for chunks: the 24-byte folder image (12 for RBOBJECT plus 12
// for OBJHEAD1) stays opaque data with no children.
TEST(RifParserTest, LeafPayloadThatLooksLikeChunksStaysData) {
    const Bytes inner = folder("RBOBJECT", {leaf("OBJHEAD1")});
    Tree item = parse(leaf("OBJDATA1", inner));
    ASSERT_TRUE(item);
    EXPECT_FALSE(IsRifItemFolder(item.get()));
    EXPECT_EQ(GetChildRifItem(item.get()), nullptr);
    uint32_t size = 0;
    GetRifItemData(item.get(), &size);
    EXPECT_EQ(size, inner.size());
}

// The source is overwritten with 0xEE and freed before CompileRif, so the byte-for-byte round trip
// passes only if parsing copied every payload out of the buffer.
TEST(RifParserTest, TheParsedTreeKeepsNoPointerIntoTheBuffer) {
    Bytes file = folder("RBOBJECT", {leaf("OBJHEAD1", bytesOf("abcdef"))});
    const Bytes original = file;
    Tree root = parse(file);
    ASSERT_TRUE(root);
    std::fill(file.begin(), file.end(), 0xEE);
    file.clear();
    file.shrink_to_fit();
    uint32_t size = 0;
    void* compiled = CompileRif(root.get(), &size);
    ASSERT_NE(compiled, nullptr);
    EXPECT_EQ(Bytes(static_cast<uint8_t*>(compiled), static_cast<uint8_t*>(compiled) + size), original);
    ReleaseBuffer(compiled);
}

TEST(RifParserTest, CorruptChunksFailWithTheirMessages) {
    struct Case {
        const char* what;
        Bytes file;
        std::string messages;
    };
    // A folder whose only child leaves 5 bytes before the folder's end.
    Bytes shortChild = leaf("OBJHEAD1", bytesOf("abcd"));
    // The folder declares 12 + 16 + 5 = 33 bytes but its child ends at 28; the resize adds the 5
    // trailing bytes so the buffer matches the declared length.
    Bytes gapFolder = rawChunk("RBOBJECT", static_cast<uint32_t>(12 + shortChild.size() + 5), shortChild);
    gapFolder.resize(gapFolder.size() + 5, 0);
    // Two folders wrap the bad one, so the expected text gains one kChildFailed for each of them.
    Bytes nestedGap = folder("REBINFF2", {folder("MODULEDT", {gapFolder})});
    const Case cases[] = {
        {"length 11", rawChunk("OBJHEAD1", 11, {0}), kCorruptChunk},
        {"length 0 in a folder", folder("RBOBJECT", {rawChunk("OBJHEAD1", 0, {})}),
         std::string(kCorruptChunk) + kChildFailed},
        {"gap of 5 bytes", gapFolder, kCorruptFolder},
        {"gap two folders down", nestedGap, std::string(kCorruptFolder) + kChildFailed + kChildFailed},
        {"root longer than the buffer", rawChunk("OBJHEAD1", 40, bytesOf("short")), kCorruptChunk},
        {"child past the buffer", folder("RBOBJECT", {rawChunk("OBJHEAD1", 1000, bytesOf("x"))}),
         std::string(kCorruptChunk) + kChildFailed},
        {"header cut short", Bytes{'R', 'B', 'O', 'B', 'J', 'E', 'C', 'T', 12, 0}, kCorruptChunk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::DebugCapture capture;
        EXPECT_FALSE(parse(c.file));
        EXPECT_EQ(capture.text(), c.messages);
    }
    platform::DebugCapture capture;
    // Zero bytes cannot hold a 12-byte header, so even a readable pointer is reported as a corrupt
    // chunk.
    EXPECT_EQ(ParseRifBuffer("RBOBJECT", 0), nullptr);
    EXPECT_EQ(capture.text(), kCorruptChunk);
    capture.clear();
    EXPECT_EQ(ParseRifBuffer(nullptr, 100), nullptr); // no buffer: nothing to complain about
    EXPECT_EQ(capture.text(), "");
}

// Every strict prefix of a valid multi-level file, from 0 bytes up to one short of the whole, must
// be refused. The capture keeps the thousands of messages out of the log.
TEST(RifParserTest, EveryTruncationOfAValidFileFailsCleanly) {
    const Bytes file = levelLikeTree(6000, 7);
    ASSERT_TRUE(parse(file));
    platform::DebugCapture quiet;
    for (std::size_t length = 0; length < file.size(); ++length) {
        // An exact-size copy, so a read past the prefix is an out-of-bounds read.
        const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        ASSERT_FALSE(parse(prefix)) << "prefix of " << length << " bytes";
    }
}

TEST(RifParserTest, LengthlessParseIsBoundedByTheRootLength) {
    // The child claims to run far past its folder and the root; the buffer holds only
    // the root chunk, so nothing past it may be read.
    const Bytes file = folder("RBOBJECT", {rawChunk("OBJHEAD1", 4096, bytesOf("tiny"))});
    platform::DebugCapture capture;
    // With no byte count, the root's length field is the only bound. The child's 4096 exceeds it,
    // so the child fails and its folder adds one kChildFailed.
    EXPECT_EQ(ParseRif(file.data()), nullptr);
    EXPECT_EQ(capture.text(), std::string(kCorruptChunk) + kChildFailed);

    const Bytes good = folder("RBOBJECT", {leaf("OBJHEAD1", bytesOf("tiny"))});
    Tree root(ParseRif(good.data()));
    ASSERT_TRUE(root);
    EXPECT_EQ(describe(root.get()), "RBOBJECT folder 0\n  OBJHEAD1 leaf 4\n");
    EXPECT_EQ(ParseRif(nullptr), nullptr);
}

TEST(RifParserTest, ALastChildMayOverrunItsFolderInsideTheBuffer) {
    // The folder declares room for a 12-byte child, the child is 16 bytes long: the
    // child is kept and its end becomes the folder's end.
    Bytes child = leaf("OBJHEAD1", bytesOf("abcd"));
    // OBINTDT declares 24 bytes but actually spans 12 + 16 = 28. Parsing resumes after those 28
    // bytes, so OBJTAIL1 is still found as RBOBJECT's second child.
    Bytes inner = rawChunk("OBINTDT", 24, child);
    Bytes file = folder("RBOBJECT", {inner, leaf("OBJTAIL1")});
    Tree root = parse(file);
    ASSERT_TRUE(root);
    EXPECT_EQ(describe(root.get()),
              "RBOBJECT folder 0\n  OBINTDT folder 0\n    OBJHEAD1 leaf 4\n  OBJTAIL1 leaf 0\n");
}

TEST(RifParserTest, BytesAfterTheRootChunkAreIgnored) {
    Bytes file = leaf("OBJHEAD1", bytesOf("ab"));
    // The root ends after 14 bytes (12 of header plus "ab"); the 3 bytes after it are never read
    // as a sibling.
    file.insert(file.end(), {1, 2, 3});
    Tree root = parse(file);
    ASSERT_TRUE(root);
    EXPECT_EQ(describe(root.get()), "OBJHEAD1 leaf 2\n");
}

// A million nested folders must both parse and compile back byte-for-byte. The walk takes one
// child step per folder, so levels ends equal to depth.
TEST(RifParserTest, DeepNestingNeedsNoStack) {
    const std::size_t depth = 1'000'000;
    const Bytes file = deepTree(depth);
    Tree root = parse(file);
    ASSERT_TRUE(root);
    RIFITEM* item = root.get();
    std::size_t levels = 0;
    while (GetChildRifItem(item)) {
        item = GetChildRifItem(item);
        ++levels;
    }
    EXPECT_EQ(levels, depth);
    uint32_t size = 0;
    void* compiled = CompileRif(root.get(), &size);
    ASSERT_NE(compiled, nullptr);
    EXPECT_EQ(Bytes(static_cast<uint8_t*>(compiled), static_cast<uint8_t*>(compiled) + size), file);
    ReleaseBuffer(compiled);
}

TEST(RifParserTest, DeepFailureUnwindsEveryFolder) {
    Bytes file = deepTree(2000);
    // Each of the 2000 folder headers is 12 bytes, so the innermost leaf starts at 24000 and its
    // length field at 24008; changing its low byte turns 16 into 11.
    file[12 * 2000 + 8] = 11; // the innermost leaf's length is below a header's
    platform::DebugCapture capture;
    EXPECT_FALSE(parse(file));
    // One kCorruptChunk for the leaf, then one kChildFailed for each of the 2000 folders it sits
    // in.
    std::string expected = kCorruptChunk;
    for (int i = 0; i < 2000; ++i)
        expected += kChildFailed;
    EXPECT_EQ(capture.text(), expected);
}

TEST(RifParserTest, RunningOutOfMemoryFailsCleanly) {
    const Bytes file =
        folder("REBINFF2", {leaf("RIFVERSN", bytesOf("v1")), folder("RBOBJECT", {leaf("OBJHEAD1")}),
                            leaf("OBJDATA1", bytesOf("payload"))});
    platform::DebugCapture capture;
    // With allocations set to fail, the parse returns nothing and writes a single warning. The
    // failure is switched off with -1 before the checks, and the last parse shows the library
    // works again.
    treeloom::testing::failAllocationsAfter(0);
    EXPECT_FALSE(parse(file));
    treeloom::testing::failAllocationsAfter(-1);
    EXPECT_EQ(capture.text(),
              "WARNING (Treeloom.dll): memory allocation failure during creation of RIF item!\n");
    EXPECT_TRUE(parse(file));
}

TEST(RifParserTest, ItemsOfAParsedTreeOutliveTheRest) {
    // Items share one block; the block goes only with the last of them.
    const Bytes file =
        folder("REBINFF2", {folder("RBOBJECT", {leaf("OBJHEAD1", bytesOf("kept"))}), leaf("RIFVERSN")});
    Tree root = parse(file);
    ASSERT_TRUE(root);
    RIFITEM* object = GetChildRifItem(root.get());
    // A second argument of 0 detaches RBOBJECT without deleting it, so it survives root.reset()
    // and kept takes ownership.
    RemoveRifItem(object, 0);
    root.reset();
    Tree kept(object);
    RIFITEM* head = GetChildRifItem(kept.get());
    uint32_t size = 0;
    const char* data = static_cast<const char*>(GetRifItemData(head, &size));
    EXPECT_EQ(std::string(data, size), "kept");
    // Replacing data must also work on an item whose original root is already gone.
    EXPECT_TRUE(SetRifItemData(head, "changed", 7));
    data = static_cast<const char*>(GetRifItemData(head, &size));
    EXPECT_EQ(std::string(data, size), "changed");
}

TEST(RifParserTest, AChildOverrunningTheRootIsKeptWithItsBytes) {
    // The root declares 24 bytes; its one child is 20 bytes long. The buffer holds the
    // child whole, so the bounded parse keeps it, and the data is all there.
    Bytes child = leaf("OBJHEAD1", bytesOf("12345678"));
    Bytes file = rawChunk("RBOBJECT", 24, child);
    Tree root = parse(file);
    ASSERT_TRUE(root);
    uint32_t size = 0;
    const char* data = static_cast<const char*>(GetRifItemData(GetChildRifItem(root.get()), &size));
    ASSERT_EQ(size, 8u);
    EXPECT_EQ(std::string(data, size), "12345678");
    // Bounded by the root's own length, the same bytes are refused.
    platform::DebugCapture quiet;
    // ParseRif stops at the root's declared 24 bytes; the 20-byte child starting at offset 12 runs
    // 8 past that, so the parse fails.
    EXPECT_EQ(ParseRif(file.data()), nullptr);
}
