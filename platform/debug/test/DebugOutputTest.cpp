/*
 * Tests the debug-output layer: DebugCapture collects text sent through OutputDebugStringA or
 * platform::outputDebugString while it lives and then hands output back to the sink set before it.
 * The default sink writes to stderr, concurrent writes arrive whole, and escapeControlCharacters
 * makes control bytes visible.
 */
#include <gtest/gtest.h>
#include <platform/DebugOutput.h>
#include <thread>
#include <vector>

TEST(DebugOutputTest, CaptureCollectsTextAndRestoresThePreviousSink) {
    std::string outer;
    platform::setDebugSink([&](std::string_view t) { outer.append(t); });
    {
        // While the capture lives, text goes to it and not to the lambda, so outer stays empty
        // until this scope ends.
        platform::DebugCapture capture;
        OutputDebugStringA("first\n");
        OutputDebugStringA(nullptr); // ignored, as the system call ignores it
        platform::outputDebugString("second\n");
        EXPECT_EQ(capture.text(), "first\nsecond\n");
        capture.clear();
        EXPECT_EQ(capture.text(), "");
    }
    OutputDebugStringA("after\n");
    EXPECT_EQ(outer, "after\n");
    // Removes the lambda, which refers to the local outer, so no output reaches it after this test
    // returns.
    platform::setDebugSink({});
}

TEST(DebugOutputTest, DefaultSinkWritesToStderr) {
    testing::internal::CaptureStderr();
    OutputDebugStringA("to stderr\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n");
}

TEST(DebugOutputTest, WritesFromManyThreadsAreNotTorn) {
    platform::DebugCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i)
                OutputDebugStringA("0123456789\n");
        });
    for (auto& thread : threads)
        thread.join();
    const std::string text = capture.text();
    // 8 threads × 200 writes × 11 bytes = 17,600 bytes, so no write was lost.
    ASSERT_EQ(text.size(), 8u * 200u * 11u);
    // Each 11-byte slice must be one whole line; an interleaved write would break a slice.
    for (std::size_t i = 0; i < text.size(); i += 11)
        ASSERT_EQ(text.compare(i, 11, "0123456789\n"), 0) << "at " << i;
}

TEST(EscapeControlCharactersTest, ShowsControlBytesAndKeepsTheRest) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"graphics\\walls\\brick.rim", "graphics\\walls\\brick.rim"},
        {"a\x1b]0;pwned\x07z", "a\\x1b]0;pwned\\x07z"},
        {std::string("nul\0in", 6), "nul\\x00in"},
        {"line\r\nnext\t\x7f", "line\\x0d\\x0anext\\x09\\x7f"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(platform::escapeControlCharacters(c.in), c.out);
    }
}
