/*
 * Tests ArchiveContent::read, which gives the rows, count, kind, version, content type and problem
 * text a properties page shows for an FFL archive. Each test writes its input into a TempFolder,
 * with writeArchive from name and size pairs or with writeBytes for raw bytes, and fixes the
 * language through EnglishLocale or ScopedEnv. The cases cover empty and large archives,
 * case-insensitive sorting, the content-type rule, decoding of names, the translated title, and
 * the problem texts for files that are not archives or cannot be opened.
 */
#include "PageTestSupport.h"

#include <platform/GamePaths.h>
#include <propertypage/ArchiveContent.h>

using namespace pagetest;
using propertypage::ArchiveContent;

namespace {

// Collects the row names in display order so a whole order can be compared at once.
std::vector<std::string> names(const ArchiveContent& page) {
    std::vector<std::string> out;
    for (const auto& row : page.rows())
        out.push_back(row.name);
    return out;
}

// Even an empty archive reads without a problem; version shows the fixed "n.a." and content type
// stays empty.
TEST(ArchiveContentTest, EmptyArchiveShowsTheFixedTextsAndNoFiles) {
    EnglishLocale english;
    TempFolder dir;
    writeArchive(dir.path / "empty.ffl", {});
    const auto page = ArchiveContent::read((dir.path / "empty.ffl").string());
    EXPECT_EQ(page.problem(), "");
    EXPECT_EQ(page.kind(), "FFL");
    EXPECT_EQ(page.version(), "n.a.");
    EXPECT_EQ(page.contentType(), "");
    EXPECT_EQ(page.count(), 0u);
}

TEST(ArchiveContentTest, ManyFilesAreCountedAndSortedByNameIgnoringCase) {
    EnglishLocale english;
    TempFolder dir;
    std::vector<std::pair<std::string, std::uint32_t>> entries;
    // Archive order is the reverse of the sorted order, and letter case alternates.
    for (int i = 599; i >= 0; --i) {
        char name[32];
        // Odd numbers get Tex and .rim, even ones tex and .RIM, so neighbours in the sorted list
        // differ in case, e.g. tex000.RIM then Tex001.rim.
        std::snprintf(name, sizeof name, i % 2 ? "Tex%03d.rim" : "tex%03d.RIM", i);
        // Each size is derived from its index, so tex000 has 1 and Tex599 has 599*7+1 = 4194,
        // which shows sizes stay with their names after sorting.
        entries.push_back({name, static_cast<std::uint32_t>(i * 7 + 1)});
    }
    writeArchive(dir.path / "many.ffl", entries);
    const auto page = ArchiveContent::read((dir.path / "many.ffl").string());
    ASSERT_EQ(page.problem(), "");
    ASSERT_EQ(page.count(), 600u);
    EXPECT_EQ(page.rows().front().name, "tex000.RIM");
    EXPECT_EQ(page.rows().front().size, 1u);
    EXPECT_EQ(page.rows()[1].name, "Tex001.rim");
    EXPECT_EQ(page.rows().back().name, "Tex599.rim");
    EXPECT_EQ(page.rows().back().size, 599u * 7 + 1);
    // Checks the whole list against the same case-insensitive order the editor uses, not only the
    // ends.
    EXPECT_TRUE(std::is_sorted(page.rows().begin(), page.rows().end(), [](const auto& a, const auto& b) {
        return platform::lessIgnoringCase(a.name, b.name);
    }));
    // The content type comes from the first file in the archive, not in the list.
    EXPECT_EQ(page.contentType(), "RIM");
}

TEST(ArchiveContentTest, ContentTypeIsTheFirstNamedEntrysLastThreeCharactersInUpperCase) {
    EnglishLocale english;
    const struct {
        std::vector<std::pair<std::string, std::uint32_t>> entries;
        const char* type;
    } cases[] = {
        {{{"wall.rim", 4}, {"b.wav", 4}}, "RIM"},
        {{{"WALL.Rim", 4}}, "RIM"},
        {{{"ab", 1}}, "AB"},
        {{{"abc", 1}}, "ABC"},
        {{{"", 2}, {"sound.wav", 3}}, "WAV"},
        // Game text, shown decoded; only a-z become capitals.
        {{{"mus\xe9", 1}}, "US\xc3\xa9"},
    };
    TempFolder dir;
    // The same file name is rewritten for each case, so every read sees only that case's entries.
    for (const auto& c : cases) {
        // Labels any failure with the case's expected type.
        SCOPED_TRACE(c.type);
        writeArchive(dir.path / "t.ffl", c.entries);
        const auto page = ArchiveContent::read((dir.path / "t.ffl").string());
        EXPECT_EQ(page.contentType(), c.type);
        EXPECT_EQ(page.count(), c.entries.size());
    }
}

// Expected names are given in UTF-8, the decoded form in which the page shows them.
TEST(ArchiveContentTest, NamesAreShownAsTheEditorShowsGameText) {
    // Entry names are game text (Windows-1252): shown decoded, sorted by their bytes with only
    // A-Z folded, so 0xC4 stays after every letter in any locale.
    EnglishLocale english;
    TempFolder dir;
    writeArchive(
        dir.path / "names.ffl",
        {{"\xc4pfel.rim", 1}, {"Zebra.rim", 2}, {"Cr\xfcte.rim", 3}, {"apfel.rim", 4}, {"\x80.rim", 5}});
    const auto page = ArchiveContent::read((dir.path / "names.ffl").string());
    ASSERT_EQ(page.problem(), "");
    EXPECT_EQ(names(page), (std::vector<std::string>{"apfel.rim", "Cr\xc3\xbcte.rim", "Zebra.rim",
                                                     "\xe2\x82\xac.rim", "\xc3\x84pfel.rim"}));
}

// a.txt sorts first although it is second in the archive, while the content type still comes from
// big.dat, the first entry; the large size is reported exactly.
TEST(ArchiveContentTest, LargeArchiveListsNamesAndSizesWithoutReadingTheData) {
    EnglishLocale english;
    TempFolder dir;
    writeArchive(dir.path / "big.ffl", {{"big.dat", 1200000}, {"a.txt", 5}});
    const auto page = ArchiveContent::read((dir.path / "big.ffl").string());
    ASSERT_EQ(page.problem(), "");
    EXPECT_EQ(names(page), (std::vector<std::string>{"a.txt", "big.dat"}));
    EXPECT_EQ(page.rows()[1].size, 1200000u);
    EXPECT_EQ(page.contentType(), "DAT");
}

TEST(ArchiveContentTest, TitleFollowsTheUsersLanguage) {
    {
        EnglishLocale english;
        EXPECT_EQ(ArchiveContent::title(), "Content");
    }
    // Set after the English scope has ended, so the German locale applies to the rest of the test.
    ScopedEnv all("LC_ALL", "de_DE.UTF-8");
    EXPECT_EQ(ArchiveContent::title(), "Inhalt");
    // Called with false, title gives the English text even under a German locale.
    EXPECT_EQ(ArchiveContent::title(false), "Content");
}

// Malformed files, a missing file and a folder each get their own problem text.
TEST(ArchiveContentTest, FileThatIsNoArchiveGivesAnEmptyPageWithAClearLine) {
    EnglishLocale english;
    TempFolder dir;
    // A directory whose one entry reaches past the end of the file.
    std::string pastEnd("RFFL\0\0\0\0\1\0\0\0\x10\0\0\0\0\0\0\0", 20);
    pastEnd += std::string("\0\0\0\0\xff\xff\0\0a.b\0", 12);
    std::string hugeCount("RFFL\0\0\0\0\xff\xff\xff\xff\x0c\0\0\0\0\0\0\0", 20);
    hugeCount += std::string(12, '\0');
    // Every malformed case must give the same problem text, no rows and no content type, while
    // kind still reads FFL.
    const struct {
        const char* name;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"text.ffl", "just some text, no archive", "The give file is no FFL Archive"},
        {"short.ffl", "RFF", "The give file is no FFL Archive"},
        {"empty.ffl", "", "The give file is no FFL Archive"},
        {"past-end.ffl", pastEnd, "The give file is no FFL Archive"},
        {"huge-count.ffl", hugeCount, "The give file is no FFL Archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir.path / c.name, c.bytes);
        const auto page = ArchiveContent::read((dir.path / c.name).string());
        EXPECT_EQ(page.problem(), c.problem);
        EXPECT_EQ(page.count(), 0u);
        EXPECT_EQ(page.contentType(), "");
        EXPECT_EQ(page.kind(), "FFL");
    }
    // A missing file has its own text, separate from a file that exists but is not an archive.
    const auto missing = ArchiveContent::read((dir.path / "missing.ffl").string());
    EXPECT_EQ(missing.problem(), "The given file does not exist");
    // Passing the folder itself reports an opening error instead of a format error.
    const auto folder = ArchiveContent::read(dir.path.string());
    EXPECT_EQ(folder.problem(), "There was an error opening the file");

    // The problem text follows the locale like the title does.
    ScopedEnv german("LC_ALL", "de_DE.UTF-8");
    EXPECT_EQ(ArchiveContent::read((dir.path / "text.ffl").string()).problem(),
              "Die angegebene Datei ist kein FFL Archiv");
}

} // namespace
