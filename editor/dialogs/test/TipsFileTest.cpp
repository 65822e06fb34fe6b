/*
 * Tests the tips reader, which takes one tip per line from a text file and keeps its place in the
 * profile's "Tip" section between runs. The fixture gives each test its own folder. The openings()
 * helper imitates separate program starts: each one builds a new reader, opens the file, takes the
 * shown tip and collects any complaint through the callback. The tests cover which lines count as
 * tips, wrapping after the last one, files without tips, a missing file, a changed file stamp,
 * out-of-range stored positions and over-long lines.
 */
#include <dialogs/TipsFile.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <platform/RegistryStore.h>
#include <unistd.h>

namespace {

class TipsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name is added to the process id so each test writes its own file.
        m_dir = std::filesystem::temp_directory_path() /
                ("qm-tips-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        m_path = (m_dir / "tips.txt").string();
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Binary mode keeps the "\r\n" in the CR LF case as written, with no translation.
    void write(const std::string& text) { std::ofstream(m_path, std::ios::binary) << text; }
    // The tip each fresh opening shows, `n` openings in a row.
    std::vector<std::string> openings(int n) {
        std::vector<std::string> shown;
        for (int i = 0; i < n; ++i) {
            // A fresh reader per iteration means only what the profile stores carries over from
            // one opening to the next.
            CTipsFile tips(m_profile, [this](const std::string& t) { m_complaints.push_back(t); });
            tips.Open(m_path);
            shown.push_back(tips.DisplayTip());
        }
        return shown;
    }

    platform::ScopedMemoryRegistry m_registry;
    platform::Profile m_profile{"Brannock Software Development", "Quillmere"};
    std::filesystem::path m_dir;
    std::string m_path;
    std::vector<std::string> m_complaints;
};

TEST_F(TipsFileTest, EachOpeningShowsTheNextTipAndWrapsAfterTheLast) {
    // Lines starting with ';', empty lines, and lines starting with a space or tab are not tips:
    // in the second case only "real" counts, so it repeats. CR LF endings are stripped and the
    // blank "\r\n" line is skipped.
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {"plain", "first\nsecond\nthird\n", {"first", "second", "third", "first"}},
        {"comments and blanks skipped", "; comment\n\n first indented\n\tTabbed\nreal\n", {"real", "real"}},
        {"last line without line end", "alpha\nbeta", {"alpha", "beta", "alpha"}},
        {"CR LF lines", "one\r\n\r\ntwo\r\n", {"one", "two", "one"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case expects to start at its own first tip, so the stored "Tip" state is cleared
        // before it.
        m_profile.WriteProfileString("Tip", nullptr, nullptr);
        write(c.text);
        EXPECT_EQ(openings(static_cast<int>(c.expected.size())), c.expected);
    }
    // None of these files should make the reader complain.
    EXPECT_TRUE(m_complaints.empty());
}

TEST_F(TipsFileTest, NextTipWalksTheFileInOneOpening) {
    write("a\n;x\nb\nc\n");
    CTipsFile tips(m_profile, nullptr);
    ASSERT_TRUE(tips.Open(m_path));
    std::vector<std::string> seen{tips.DisplayTip()};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(tips.GetNextTipString());
        seen.push_back(tips.DisplayTip());
    }
    // The ";x" line is skipped, and the step after "c" wraps back to "a" within one opening.
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "a"}));
}

TEST_F(TipsFileTest, AFileWithoutTipsEndsInsteadOfLooping) {
    // An empty file, one with only comments and blanks, and one with only line ends all open, but
    // they show no tip, and asking for the next one returns false instead of searching forever.
    for (const char* text : {"", "; only a comment\n\n  \n", "\n\n\n"}) {
        SCOPED_TRACE(text);
        write(text);
        CTipsFile tips(m_profile, nullptr);
        EXPECT_TRUE(tips.Open(m_path));
        EXPECT_EQ(tips.CurrentTip(), "");
        EXPECT_FALSE(tips.GetNextTipString());
    }
}

TEST_F(TipsFileTest, MissingFileGivesItsTextAndStoresNothing) {
    CTipsFile tips(m_profile, nullptr);
    EXPECT_FALSE(tips.Open((m_dir / "none.txt").string()));
    EXPECT_FALSE(tips.IsOpen());
    EXPECT_EQ(tips.CurrentTip(), CTipsFile::kNoFileText);
    EXPECT_FALSE(tips.GetNextTipString());
    tips.Close();
    // Getting the default -7 back shows that Close stored no position for a file that never
    // opened.
    EXPECT_EQ(m_profile.GetProfileInt("Tip", "FilePos", -7), static_cast<UINT>(-7));
}

TEST_F(TipsFileTest, AnotherChangeTimeStartsAgainAtTheTop) {
    write("first\nsecond\nthird\n");
    EXPECT_EQ(openings(2), (std::vector<std::string>{"first", "second"}));
    // A stored stamp that is not the file's own counts as a replaced file.
    m_profile.WriteProfileString("Tip", "TimeStamp", "Thu Jan  1 00:00:00 1970");
    EXPECT_EQ(openings(1), (std::vector<std::string>{"first"}));
    // The opening also replaces the stored stamp with the file's own.
    EXPECT_EQ(m_profile.GetProfileString("Tip", "TimeStamp"), CTipsFile::ChangeTimeText(m_path));
}

TEST_F(TipsFileTest, PositionPastTheEndWrapsAndANegativeOneComplains) {
    write("only\n");
    // The stamp matches, so the stored position is used; 100000 lies past the end of "only\n" and
    // wraps to the top.
    m_profile.WriteProfileString("Tip", "TimeStamp", CTipsFile::ChangeTimeText(m_path).c_str());
    m_profile.WriteProfileInt("Tip", "FilePos", 100000);
    EXPECT_EQ(openings(1), (std::vector<std::string>{"only"}));
    // A negative position must produce exactly one complaint, kTroubleText.
    m_profile.WriteProfileInt("Tip", "FilePos", -5);
    openings(1);
    EXPECT_EQ(m_complaints, (std::vector<std::string>{CTipsFile::kTroubleText}));
}

TEST_F(TipsFileTest, LongLinesAreReadInPiecesOf999Characters) {
    const std::string longTip(1500, 'x');
    write(longTip + "\nshort\n");
    CTipsFile tips(m_profile, nullptr);
    tips.Open(m_path);
    // The 1500-character line is read as 999 characters, and the remaining 1500 - 999 = 501 come
    // back as the next tip.
    EXPECT_EQ(tips.CurrentTip().size(), 999u);
    ASSERT_TRUE(tips.GetNextTipString());
    EXPECT_EQ(tips.DisplayTip(), std::string(501, 'x'));
    ASSERT_TRUE(tips.GetNextTipString());
    EXPECT_EQ(tips.DisplayTip(), "short");
}

} // namespace
