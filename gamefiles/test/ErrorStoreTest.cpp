/*
 * Checks that error codes carry fixed English and German texts and that the language follows
 * LC_ALL, then LC_MESSAGES, then LANG. ScopedLocale sets the three variables for one case and
 * restores them when it is destroyed. textAfterSetting stores a code and reads it back through
 * GetLastErrorInfo, checking the record as a caller sees it.
 */
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <packwell/ErrorStore.h>
#include <packwell/Packwell.h>
#include <string>

using namespace packwell;

namespace {

// Sets the three locale variables for one scope and puts them back afterwards.
class ScopedLocale {
public:
    // Saves all three values before changing any, in kNames order, so the destructor's index i
    // restores the same variable; a variable that was unset comes back unset.
    ScopedLocale(const char* all, const char* messages, const char* lang) {
        for (const char* name : kNames) {
            const char* v = std::getenv(name);
            m_saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
        set("LC_ALL", all);
        set("LC_MESSAGES", messages);
        set("LANG", lang);
    }
    ~ScopedLocale() {
        for (std::size_t i = 0; i < 3; ++i)
            set(kNames[i], m_saved[i] ? m_saved[i]->c_str() : nullptr);
    }

private:
    static void set(const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> m_saved;
};

std::string textAfterSetting(DWORD code) {
    setLastError(code);
    PACKWELLERRORINFO info;
    // Filling with 0x55 first makes any byte that GetLastErrorInfo leaves untouched fail the
    // zero-fill check below.
    std::memset(&info, 0x55, sizeof info);
    EXPECT_EQ(GetLastErrorInfo(&info), code);
    EXPECT_EQ(info.dwCode, code);
    // The text is zero-filled to the end of the record.
    const std::size_t n = std::strlen(info.szText);
    EXPECT_LT(n, sizeof info.szText);
    for (std::size_t i = n; i < sizeof info.szText; ++i)
        EXPECT_EQ(info.szText[i], '\0');
    return info.szText;
}

} // namespace

TEST(ErrorStoreTest, TextsInTheUsersLanguage) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        bool german;
    };
    // Each row is LC_ALL, LC_MESSAGES, LANG and the expected answer. The first non-empty variable
    // decides: "de_AT" over "en_US" gives German, "C" over "de_DE" gives English, and two empty
    // values fall through to "de". Unset or non-German locales give English.
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", true}, {nullptr, nullptr, "en_GB.UTF-8", false},
        {"de_AT", nullptr, "en_US", true},       {"C", nullptr, "de_DE", false},
        {nullptr, "de_CH", "en_US", true},       {"", "", "de", true},
        {nullptr, nullptr, nullptr, false},      {nullptr, nullptr, "fr_FR", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-")
                                        << " " << (c.lang ? c.lang : "-"));
        // Destroyed at the end of each iteration, so every case starts from the environment the
        // test began with.
        const ScopedLocale locale(c.all, c.messages, c.lang);
        EXPECT_EQ(userLanguageIsGerman(), c.german);
        EXPECT_EQ(textAfterSetting(kErrorFileMissing),
                  c.german ? "Die angegebene Datei existiert nicht" : "The given file does not exist");
    }
}

TEST(ErrorStoreTest, EveryCodeAndItsTexts) {
    struct Case {
        DWORD code;
        const char* english;
        const char* german;
    };
    // Codes 6, 80 and 4242 have no text in either language; errorText must give an empty string
    // rather than null for them, since EXPECT_STREQ treats the two as different.
    const Case cases[] = {
        {6, "", ""},
        {80, "", ""},
        {100, "Zor is not installed on this machine", "Zor ist auf diesem Rechner nicht installiert"},
        {106, "Buffer too small", "Der angegebene Speicherbereich ist zu klein"},
        {1000, "Function call with wrong or missing argument",
         "Funktionsaufruf mit falschem oder fehlenden Argument"},
        {1003, "There was an error opening the file",
         "Konnte die Datei nicht \xC3\xB6"
         "ffnen"},
        {1009, "The given RIM data block is either corrupt or it is no ILBM data",
         "Der angegebene RIM Datenblock ist entweder fehlerhaft oder ist kein ILBM Datenblock"},
        {1010, "Invalid RIM Item", "Ung\xC3\xBCltiges RIM Element"},
        {1011, "Invalid RIM class", "Ung\xC3\xBCltige RIM Klasse"},
        {2000, "The given data is not in RIF format", "Der Datenblock ist nicht im RIF Format"},
        {3000, "The give file is no FFL Archive", "Die angegebene Datei ist kein FFL Archiv"},
        {4242, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(errorText(c.code, false), c.english);
        EXPECT_STREQ(errorText(c.code, true), c.german);
    }
    const ScopedLocale english(nullptr, nullptr, "en_US");
    EXPECT_EQ(textAfterSetting(80), "") << "a code without a text leaves the text empty";

    // Clearing sets the code to 0 and keeps the text.
    setLastError(kErrorNotRif);
    clearLastError();
    PACKWELLERRORINFO info;
    EXPECT_EQ(GetLastErrorInfo(&info), 0u);
    // Expected in English because the ScopedLocale set to en_US above is still alive.
    EXPECT_STREQ(info.szText, "The given data is not in RIF format");
    // A null record is accepted, and the code is still returned.
    EXPECT_EQ(GetLastErrorInfo(nullptr), 0u);
}
