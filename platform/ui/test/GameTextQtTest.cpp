/*
 * Converts level text between its single-byte code-page bytes and QString. Each byte shows as one
 * character and converts back unchanged, and a typed character maps to its byte. A character
 * outside the code page yields nullopt.
 */
#include <gtest/gtest.h>
#include <platform/GameTextQt.h>

namespace {

TEST(GameTextQt, ShowsAndWritesBackTheLevelsBytes) {
    const std::string bytes = "Cr\xfcte \x80\x81\x9d";
    const QString shown = platform::gameTextToQString(bytes);
    EXPECT_EQ(shown, QString::fromUtf8("Cr\xc3\xbcte \xe2\x82\xac\xc2\x81\xc2\x9d"));
    EXPECT_EQ(platform::qstringToGameText(shown), bytes);
    EXPECT_EQ(platform::qstringToGameText(QStringLiteral(u"M\u00fchle")), std::string("M\xfchle"));
}

TEST(GameTextQt, RefusesACharacterOutsideTheCodePageNamingIt) {
    QString refusal;
    // The refusal text quotes the refused character; without a refusal pointer the result is still
    // nullopt.
    EXPECT_EQ(platform::qstringToGameText(QStringLiteral(u"Gate \u2192 1"), &refusal), std::nullopt);
    EXPECT_TRUE(refusal.contains(QStringLiteral(u"\"\u2192\""))) << refusal.toStdString();
    // A lone surrogate (text pasted from a broken source) is no character either.
    EXPECT_EQ(platform::qstringToGameText(QString(QChar(0xD800))), std::nullopt);
}

} // namespace
