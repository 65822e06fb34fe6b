#pragma once

// The common layer of the settings pages that keep their values in the profile: each page
// lists its members once in OnExchange as transfer-then-track pairs, so the same sequence
// loads, stores and reports changes by member name.

#include <QString>
#include <dialogs/SettingsChoiceTables.h>
#include <initializer_list>
#include <platform/DialogTemplate.h>
#include <span>
#include <string>
#include <uikit/QxMultiDlgPage.h>
#include <uikit/ValueTracker.h>

class CHalvSetPage : public uikit::CQxMultiDlgPage {
public:
    explicit CHalvSetPage(UINT nIDTemplate) : uikit::CQxMultiDlgPage(nIDTemplate) {}

    void Exchange(BOOL bLoad) override { uikit::CQxMultiDlgPage::Exchange(bLoad); }
    bool IsModified() override { return m_tracker.IsModified(); }
    bool GetTrackedValue(const char* lpszMember, void* pBuffer, UINT nSize) override {
        return m_tracker.GetValue(lpszMember, pBuffer, nSize);
    }

    // A float stored as value x scale. Saving rounds to the nearest integer, so a value read
    // back from its stored form stores the same integer again: truncating lost one step on
    // about half of all values every time the dialog was confirmed. The stored integer is
    // read as an unsigned 32-bit number, as before.
    static int FloatToStored(float value, float scale);
    static float StoredToFloat(UINT stored, float scale);

protected:
    static void TransferString(const char* section, const char* entry, std::string& value,
                               const char* lpszDefault, BOOL bLoad);
    // Load clears the buffer and keeps at most size - 1 characters.
    static void TransferBuffer(const char* section, const char* entry, char* buffer, UINT size,
                               const char* lpszDefault, BOOL bLoad);
    static void TransferInt(const char* section, const char* entry, int* value, int nDefault, BOOL bLoad);
    // Stored as 0/1; only a stored 1 loads as TRUE.
    static void TransferBool(const char* section, const char* entry, BOOL* value, BOOL bDefault, BOOL bLoad);
    static void TransferFloat(const char* section, const char* entry, float* value, float fDefault,
                              float scale, BOOL bLoad);

    // A list-mapped value: the row of the stored constant (one past the last row, no selection,
    // for a constant that matches none); saving stores the row's constant, and nothing when
    // the list has no row chosen.
    static void TransferChoice(const char* section, const char* entry, std::span<const SettingsChoice> table,
                               int* row, int nDefault, bool mag, BOOL bLoad);

    // A float in an edit box. Reading back text that still shows the member keeps the member
    // as it is: the text has six digits, and reading it would change the value (and mark the
    // page changed) without the designer touching it.
    static void DDX_FloatText(platform::ui::CDataExchange* pDX, int id, float& value);

    // The page's control of that id, as the kind asked for (NULL when it is not one).
    template <class T> T* Item(int id) const { return dynamic_cast<T*>(platform::ui::controlById(this, id)); }
    // Fills a drop-down list with the texts, in order.
    void FillList(int id, std::span<const char* const> texts) const;
    void EnableItems(std::initializer_list<int> ids, bool enable) const;
    // Puts a spin box with this range in place of edit id.
    void ReplaceWithSpin(int id, int min, int max, int step) const;

    void Track(const char* lpszMember, void* pValue, UINT nSize, BOOL bLoad) {
        m_tracker.Track(lpszMember, pValue, nSize, bLoad);
    }

    uikit::CValueTracker m_tracker;
};
