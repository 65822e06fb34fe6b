// Figures written for a designer or a script keep their point under a locale whose decimals
// take a comma, and the caller's locale is left as it was.

#include "MadeLocale.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <platform/CLocaleFormat.h>
#include <string>

TEST(CLocaleFormat, FiguresKeepTheirPointUnderACommaLocale) {
    localetest::MadeLocale german("de_DE", "UTF-8");
    ASSERT_TRUE(german.active()) << "localedef could not make de_DE.UTF-8 (package locales)";
    ASSERT_EQ(localetest::MadeLocale::decimalPoint(), ",");
    const struct {
        const char* pattern;
        double value;
        const char* expected;
    } cases[] = {
        {"Pos : x=%f", -1500.25, "Pos : x=-1500.250000"},
        {"%3.2f FPS", 59.999, "60.00 FPS"},
        {"redraw median %.2f ms", 0.5, "redraw median 0.50 ms"},
        {"%g", 1e17, "1e+17"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(platform::formatInCLocale(c.pattern, c.value), c.expected);
    }
    // A text longer than the first buffer is written whole.
    const std::string name(1000, 'n');
    EXPECT_EQ(platform::formatInCLocale("%s %.1f", name.c_str(), 2.5), name + " 2.5");
    // The process's own formatting keeps the user's comma.
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", 2.5);
    EXPECT_STREQ(text, "2,5");
}
