// The Paths page keeps a stored path's bytes unless its text is edited: folder names are
// file-system bytes, and not every one of them is UTF-8.

#include "SettingsTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <platform/Registry.h>

namespace {

template <class T> T* pathsPageItem(QWidget* page, int id) {
    return dynamic_cast<T*>(platform::ui::controlById(page, id));
}

void writeRegistryBytes(const char* key, const char* name, const std::string& text) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() + 1));
    RegCloseKey(h);
}

struct PathsPageCase {
    const char* label;
    std::string stored; // the bytes in the profile
    bool edited;
    QString typed;       // the edit's whole text when edited
    std::string written; // the bytes in the profile after OK
};

} // namespace

using PathsPageBytes = SettingsTest;

TEST_F(PathsPageBytes, AStoredPathKeepsItsBytesUnlessItsTextIsEdited) {
    const PathsPageCase cases[] = {
        {"ascii, not edited", "/games/zor/levels", false, {}, "/games/zor/levels"},
        {"latin-1 byte, not edited", "/spiele/Cr\xfcte", false, {}, "/spiele/Cr\xfcte"},
        {"4-byte utf-8, not edited", "/games/\xf0\x9f\x90\x89", false, {}, "/games/\xf0\x9f\x90\x89"},
        {"undefined and control bytes, not edited", "/x/\x81\x8d\x7f\xff", false, {}, "/x/\x81\x8d\x7f\xff"},
        {"ascii, edited", "/games/zor/levels", true, "/games/zor/models", "/games/zor/models"},
        // An edit writes what was typed, as UTF-8: the byte the field could not show is gone.
        {"latin-1 byte, edited", "/spiele/Cr\xfcte", true, QString::fromUtf8("/spiele/Cr\xc3\xbcte"),
         "/spiele/Cr\xc3\xbcte"},
        {"4-byte utf-8, edited", "/games/\xf0\x9f\x90\x89", true,
         QString::fromUtf8("/games/\xf0\x9f\x90\x89/x"), "/games/\xf0\x9f\x90\x89/x"},
    };
    for (const PathsPageCase& c : cases) {
        SCOPED_TRACE(c.label);
        profile().WriteProfileString("Paths", "StdRIFLevel", c.stored.c_str());
        profile().WriteProfileString("Paths", "Textures", c.stored.c_str());
        CHalvSettingsSheet sheet(nullptr);
        open(sheet, CHalvSettingsSheet::PAGE_PATHS);
        CHalvSetPathsPage& page = sheet.m_pathsPage;
        auto* levels = pathsPageItem<QLineEdit>(&page, CHalvSetPathsPage::IDC_LEVELS);
        ASSERT_NE(levels, nullptr);
        EXPECT_EQ(levels->text(), QString::fromUtf8(c.stored.data(), qsizetype(c.stored.size())));
        if (c.edited)
            levels->setText(c.typed);
        // A Browse... that is cancelled exchanges the fields and must not cost the bytes either.
        prompts->cancelFolder("Please specify your std textures folder");
        page.Browse(3);
        confirm(sheet);
        EXPECT_EQ(profile().GetProfileString("Paths", "StdRIFLevel"), c.written);
        EXPECT_EQ(profile().GetProfileString("Paths", "Textures"), c.stored) << "the field nobody touched";
    }
}

// The installation list shows the recorded folders; the one chosen is written as its bytes, and
// the recorded choice is found again by its bytes.
TEST_F(PathsPageBytes, TheChosenInstallationIsWrittenAsItsBytes) {
    const std::string latin1 = "/spiele/Zor Cr\xfcte";
    const std::string utf8 = "/spiele/Zor Cr\xc3\xbcte";
    writeRegistryBytes(CHalvSetPathsPage::kInstallationsKey, "Installation Folder 0", latin1);
    writeRegistryBytes(CHalvSetPathsPage::kInstallationsKey, "Installation Folder 1", utf8);
    struct Case {
        std::string current; // recorded before the dialog opens
        std::string preselected;
        std::string chosen;
    };
    const Case cases[] = {
        {latin1, latin1, utf8}, {utf8, utf8, latin1}, {"/SPIELE/ZOR CR\xfc", latin1, latin1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        writeRegistryBytes(CHalvSetPathsPage::kCurrentKey, "Current", c.current);
        CHalvSettingsSheet sheet(nullptr);
        open(sheet, CHalvSettingsSheet::PAGE_PATHS);
        auto* list = pathsPageItem<QComboBox>(&sheet.m_pathsPage, CHalvSetPathsPage::IDC_INSTALLATION);
        ASSERT_EQ(list->count(), 2);
        ASSERT_GE(list->currentIndex(), 0);
        EXPECT_EQ(CHalvSetPathsPage::ReadInstallations()[std::size_t(list->currentData().toInt())],
                  c.preselected);
        int chosen = -1;
        for (int i = 0; i < list->count(); ++i)
            if (CHalvSetPathsPage::ReadInstallations()[std::size_t(list->itemData(i).toInt())] == c.chosen)
                chosen = i;
        ASSERT_GE(chosen, 0);
        emit list->activated(chosen);
        confirm(sheet);
        EXPECT_EQ(CHalvSetPathsPage::ReadCurrentInstallation(), c.chosen);
    }
}
