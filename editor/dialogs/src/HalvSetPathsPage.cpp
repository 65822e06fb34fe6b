#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dialogs/HalvSetPathsPage.h>
#include <iterator>
#include <platform/FileNameQt.h>
#include <platform/GamePaths.h>
#include <platform/Registry.h>
#include <uikit/FolderBrowser.h>
#include <vector>

using platform::ui::ControlKind;

namespace {

constexpr const char* kLabels[5] = {
    "RIF-&Levels :", "RIF-&Models :", "Sounds :", "&Textures :", "Std. &image Path:"};
constexpr const char* kPrompts[5] = {
    "Please specify your std RIF Level folder", "Please specify your std RIF Model folder",
    "Please specify your std sounds folder", "Please specify your std textures folder",
    "Please specify your std images folder"};

platform::ui::DialogTemplate pathsTemplate() {
    using P = CHalvSetPathsPage;
    platform::ui::DialogTemplate t;
    t.cx = 250;
    t.cy = 150;
    t.items.push_back({ControlKind::LeftText, -1, "&Current Zor Installation :", 10, 8, 150, 8});
    t.items.push_back(
        {ControlKind::DropDownList, P::IDC_INSTALLATION, "", 10, 19, 230, 100, platform::ui::CBS_SORT});
    for (int i = 0; i < 5; ++i) {
        const int y = 42 + i * 20;
        t.items.push_back({ControlKind::LeftText, -1, kLabels[i], 10, y + 2, 62, 8});
        t.items.push_back({ControlKind::Edit, P::IDC_LEVELS + i, "", 75, y, 115, 12});
        t.items.push_back(
            {ControlKind::PushButton, P::IDC_BROWSE_FIRST + i, "Browse...", 194, y - 1, 46, 14});
    }
    return t;
}

// A text value of any length: an installation folder may lie as deep as the file system allows.
bool queryText(HKEY key, const char* name, std::string& out) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return false;
    std::vector<char> buffer(std::size_t(size) + 1, '\0');
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    out.assign(buffer.data(), strnlen(buffer.data(), std::min<std::size_t>(size, buffer.size())));
    return true;
}

} // namespace

CHalvSetPathsPage::CHalvSetPathsPage() : CHalvSetPage(IDD) {
    SetTemplate(pathsTemplate());
}

std::string& CHalvSetPathsPage::Path(int i) {
    std::string* const paths[5] = {&m_szRIFLevelPath, &m_szRIFModelPath, &m_szSoundsPath, &m_szTexturesPath,
                                   &m_szImagePath};
    return *paths[i];
}

// A text takes part in the change tracking with its first four characters (or fewer and the
// terminating zero), as the tracker compares four bytes.
void CHalvSetPathsPage::OnExchange(BOOL bLoad) {
    struct Row {
        const char* entry;
        const char* member;
        std::string* value;
        const char* fallback;
    };
    const Row rows[] = {
        {"ImagesOutput", "m_szImagePath", &m_szImagePath, "Images"},
        {"StdRIFLevel", "m_szRIFLevelPath", &m_szRIFLevelPath, ""},
        {"StdRIFModel", "m_szRIFModelPath", &m_szRIFModelPath, ""},
        {"SoundInput", "m_szSoundsPath", &m_szSoundsPath, "Sounds"},
        {"Textures", "m_szTexturesPath", &m_szTexturesPath, "Textures"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        TransferString("Paths", row.entry, *row.value, row.fallback, bLoad);
        // The tracker keeps the address it first sees, and a string's characters move when it
        // grows: it watches a fixed copy of the first four characters instead.
        m_trackedText[i].fill(0);
        std::memcpy(m_trackedText[i].data(), row.value->data(), std::min<std::size_t>(row.value->size(), 4));
        Track(row.member, m_trackedText[i].data(), 4, bLoad);
    }
    if (!bLoad && !m_strChosenInstallation.empty()) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kCurrentKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr) == ERROR_SUCCESS) {
            RegSetValueExA(key, "Current", 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(m_strChosenInstallation.c_str()),
                           DWORD(m_strChosenInstallation.size() + 1));
            RegCloseKey(key);
        }
    }
}

std::vector<std::string> CHalvSetPathsPage::ReadInstallations() {
    std::vector<std::string> found;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kInstallationsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return found;
    for (int n = 0;; ++n) {
        char name[40];
        std::snprintf(name, sizeof name, "Installation Folder %d", n);
        std::string text;
        if (!queryText(key, name, text))
            break;
        found.push_back(text);
    }
    RegCloseKey(key);
    return found;
}

std::string CHalvSetPathsPage::ReadCurrentInstallation() {
    std::string current;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kCurrentKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        queryText(key, "Current", current);
        RegCloseKey(key);
    }
    return current;
}

BOOL CHalvSetPathsPage::OnInitDialog() {
    auto* list = Item<QComboBox>(IDC_INSTALLATION);
    m_installations = ReadInstallations();
    for (std::size_t n = 0; n < m_installations.size(); ++n)
        list->addItem(ShownPath(m_installations[n]), int(n));
    list->model()->sort(0, Qt::AscendingOrder);
    // The chosen installation is found by its bytes, not by a text that may have lost some.
    const std::string current = ReadCurrentInstallation();
    list->setCurrentIndex(-1);
    if (!current.empty())
        for (int i = 0; i < list->count(); ++i)
            if (BeginsWithIgnoringCase(Installation(list->itemData(i)), current)) {
                list->setCurrentIndex(i);
                break;
            }
    CHalvSetPage::OnInitDialog();
    connect(list, &QComboBox::activated, this,
            [this, list](int index) { m_strChosenInstallation = Installation(list->itemData(index)); });
    for (int i = 0; i < 5; ++i)
        connect(Item<QAbstractButton>(IDC_BROWSE_FIRST + i), &QAbstractButton::clicked, this,
                [this, i] { Browse(i); });
    return TRUE;
}

const std::string& CHalvSetPathsPage::Installation(const QVariant& data) const {
    static const std::string none;
    bool ok = false;
    const int n = data.toInt(&ok);
    return ok && n >= 0 && std::size_t(n) < m_installations.size() ? m_installations[std::size_t(n)] : none;
}

QString CHalvSetPathsPage::ShownPath(const std::string& bytes) {
    return platform::ui::fileNameToQString(bytes);
}

bool CHalvSetPathsPage::BeginsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           platform::equalIgnoringCase(std::string_view(text).substr(0, prefix.size()), prefix);
}

// A path is file-system bytes, not always UTF-8 (a folder made under another locale, or copied
// from elsewhere): it is shown as UTF-8 as far as it is, and written back as the bytes read
// unless its text was edited; an edited path is the UTF-8 of what was typed.
void CHalvSetPathsPage::DoDataExchange(platform::ui::CDataExchange* pDX) {
    for (int i = 0; i < 5; ++i) {
        if (!pDX->m_bSaveAndValidate) {
            QString shown = ShownPath(Path(i));
            platform::ui::DDX_Text(pDX, IDC_LEVELS + i, shown);
            m_shownPath[std::size_t(i)] = Item<QLineEdit>(IDC_LEVELS + i)->text();
            continue;
        }
        QString typed;
        platform::ui::DDX_Text(pDX, IDC_LEVELS + i, typed);
        if (typed != m_shownPath[std::size_t(i)]) {
            const QByteArray utf8 = typed.toUtf8();
            Path(i).assign(utf8.constData(), std::size_t(utf8.size()));
            m_shownPath[std::size_t(i)] = typed;
        }
    }
}

void CHalvSetPathsPage::Browse(int i) {
    UpdateData(TRUE);
    // The browser opens at the folder the field holds, when there is one.
    uikit::CFolderBrowser browser(kPrompts[i], BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE, this,
                                  Path(i).c_str());
    std::string folder;
    if (browser.Browse() != IDOK || browser.GetPath(folder).empty())
        return;
    Path(i) = folder;
    UpdateData(FALSE);
}
