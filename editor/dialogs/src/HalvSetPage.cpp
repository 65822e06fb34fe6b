/*
 * Supplies the helpers that settings pages share. Transfer methods load a member from the scene
 * profile or save it there according to bLoad. Two conversions move floats to and from their
 * scaled integer form in the profile. Control helpers fill lists, enable groups of controls, swap
 * an edit for a spin box and exchange float text. Every load and save goes through SceneProfile().
 */
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <dialogs/HalvSetPage.h>
#include <scene/SceneProfile.h>
#include <uikit/DlgItemReplacement.h>

int CHalvSetPage::FloatToStored(float value, float scale) {
    // Rounds to the nearest integer, so 0.5 at scale 255 (127.5) is written as 128.
    const double scaled = std::nearbyint(double(value) * double(scale));
    if (!(scaled == scaled)) // not a number
        return 0;
    // At or above the largest unsigned 32-bit value the result is -1, whose bits read back through
    // a UINT as 4294967295.
    if (scaled >= 4294967295.0)
        return -1;
    // The value 3000000000 lies between the signed and unsigned limits and becomes the int
    // -1294967296, which StoredToFloat's UINT reads back as 3000000000.
    if (scaled <= -2147483648.0)
        return INT32_MIN;
    // Values above the signed range stay the unsigned numbers they were read as.
    return scaled > 2147483647.0 ? int(std::uint32_t(scaled)) : int(scaled);
}

float CHalvSetPage::StoredToFloat(UINT stored, float scale) {
    // The stored value is taken as unsigned, so a negative integer in the profile loads as a large
    // positive float.
    return float(double(stored) / double(scale));
}

void CHalvSetPage::TransferString(const char* section, const char* entry, std::string& value,
                                  const char* lpszDefault, BOOL bLoad) {
    if (bLoad)
        value = SceneProfile().GetProfileString(section, entry, lpszDefault);
    else
        SceneProfile().WriteProfileString(section, entry, value.c_str());
}

void CHalvSetPage::TransferBuffer(const char* section, const char* entry, char* buffer, UINT size,
                                  const char* lpszDefault, BOOL bLoad) {
    // A null or zero-sized buffer is neither read nor written.
    if (!buffer || size == 0)
        return;
    if (bLoad) {
        std::memset(buffer, 0, size);
        const std::string text = SceneProfile().GetProfileString(section, entry, lpszDefault);
        // At most size - 1 bytes are copied into the zeroed buffer, so the text always ends in a
        // zero: with size 8, "Textures" loads as "Texture".
        std::memcpy(buffer, text.data(), std::min<std::size_t>(text.size(), size - 1));
    } else {
        // strnlen stops at size, so a buffer without a terminating zero is saved up to its end.
        const std::string text(buffer, strnlen(buffer, size));
        SceneProfile().WriteProfileString(section, entry, text.c_str());
    }
}

void CHalvSetPage::TransferInt(const char* section, const char* entry, int* value, int nDefault, BOOL bLoad) {
    if (bLoad)
        *value = int(SceneProfile().GetProfileInt(section, entry, nDefault));
    else
        SceneProfile().WriteProfileInt(section, entry, *value);
}

void CHalvSetPage::TransferBool(const char* section, const char* entry, BOOL* value, BOOL bDefault,
                                BOOL bLoad) {
    // Only a stored 1 loads as TRUE, while 2 or -1 load as FALSE; saving writes 1 or 0.
    if (bLoad)
        *value = SceneProfile().GetProfileInt(section, entry, bDefault ? 1 : 0) == 1 ? TRUE : FALSE;
    else
        SceneProfile().WriteProfileInt(section, entry, *value ? 1 : 0);
}

void CHalvSetPage::TransferFloat(const char* section, const char* entry, float* value, float fDefault,
                                 float scale, BOOL bLoad) {
    if (bLoad) {
        // The default is the stored form of the default truncated, as it always was (0.3 is 76).
        const UINT stored = SceneProfile().GetProfileInt(section, entry, int(fDefault * scale));
        *value = StoredToFloat(stored, scale);
    } else {
        SceneProfile().WriteProfileInt(section, entry, FloatToStored(*value, scale));
    }
}

void CHalvSetPage::TransferChoice(const char* section, const char* entry,
                                  std::span<const SettingsChoice> table, int* row, int nDefault, bool mag,
                                  BOOL bLoad) {
    // ChoiceRowOf turns the stored value into a row of the table, and ChoiceValueOf turns the row
    // back, giving nothing when no row is selected.
    if (bLoad)
        *row = ChoiceRowOf(table, int(SceneProfile().GetProfileInt(section, entry, nDefault)), mag);
    else if (const std::optional<int> value = ChoiceValueOf(table, *row, mag))
        SceneProfile().WriteProfileInt(section, entry, *value);
    // A list without a selection (its stored value matched no row and nothing was chosen)
    // leaves the stored value as it was.
}

void CHalvSetPage::FillList(int id, std::span<const char* const> texts) const {
    if (auto* list = Item<QComboBox>(id)) {
        // Clearing first lets the list be filled again without repeating its items.
        list->clear();
        for (const char* text : texts)
            list->addItem(QString::fromLatin1(text));
    }
}

void CHalvSetPage::EnableItems(std::initializer_list<int> ids, bool enable) const {
    // An id with no control behind it is passed over.
    for (int id : ids)
        if (QWidget* item = platform::ui::controlById(this, id))
            item->setEnabled(enable);
}

void CHalvSetPage::ReplaceWithSpin(int id, int min, int max, int step) const {
    auto* spin = new QSpinBox;
    spin->setRange(min, max);
    spin->setSingleStep(step);
    spin->setAccelerated(true);
    // Only a spin box that could not be placed is deleted here.
    if (!uikit::ReplaceDlgItem(const_cast<CHalvSetPage*>(this), UINT(id), spin))
        delete spin;
}

void CHalvSetPage::DDX_FloatText(platform::ui::CDataExchange* pDX, int id, float& value) {
    if (pDX->m_bSaveAndValidate) {
        auto* edit = dynamic_cast<QLineEdit*>(pDX->m_pDlgWnd ? platform::ui::controlById(pDX->m_pDlgWnd, id)
                                                             : nullptr);
        // Unchanged text keeps the member's exact value instead of re-parsing its rounded,
        // formatted form.
        if (edit && edit->text().trimmed().toStdString() == platform::ui::formatFloat(value)) {
            pDX->PrepareEditCtrl(id);
            return;
        }
    }
    platform::ui::DDX_Text(pDX, id, value);
}
