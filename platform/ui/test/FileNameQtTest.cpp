// Paths in edits: shown as the file dialogs show them, and given back as the bytes they were
// unless the user changed the text.

#include <QLineEdit>
#include <gtest/gtest.h>
#include <platform/FileNameQt.h>

namespace {

TEST(FileNameQt, AnEditGivesBackThePathsBytesUnlessItsTextChanged) {
    const std::string utf8 = "/levels/Gr\xc3\xbcn.rif";
    const std::string latin1 = "/levels/Gr\xfcn.rif"; // no UTF-8: Qt's text cannot hold it
    const std::string ampersand = "/levels/Tom & Jerry/a.rif";
    const struct {
        const char* what;
        std::string bytes;
        QString typed; // empty: left as shown
        std::string read;
    } cases[] = {
        {"UTF-8, untouched", utf8, {}, utf8},
        {"Latin-1, untouched", latin1, {}, latin1},
        {"an ampersand, untouched", ampersand, {}, ampersand},
        {"Latin-1, retyped", latin1, QStringLiteral(u"/levels/M\u00fchle.rif"), "/levels/M\xc3\xbchle.rif"},
        {"UTF-8, cleared", utf8, QStringLiteral(""), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QLineEdit edit;
        platform::ui::showFileName(&edit, c.bytes);
        EXPECT_EQ(edit.text(), platform::ui::fileNameToQString(c.bytes));
        if (!c.typed.isNull())
            edit.setText(c.typed);
        EXPECT_EQ(platform::ui::readFileName(&edit), c.read);
    }
    EXPECT_EQ(platform::ui::fileNameToQString(utf8), QStringLiteral(u"/levels/Gr\u00fcn.rif"));
    // An edit that never showed a path gives its text as a file name.
    QLineEdit typed;
    typed.setText(QStringLiteral(u"/a/\u00e9"));
    EXPECT_EQ(platform::ui::readFileName(&typed), "/a/\xc3\xa9");
}

} // namespace
