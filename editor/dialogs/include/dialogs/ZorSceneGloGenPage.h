#pragma once

// The scene settings' "Enemy Generators" page: the level-wide enemy and NPC generation values.

#include <cstdint>
#include <dialogs/ItemPage.h>

namespace dialogs {

class CSpinEdit;

class CZorSceneGloGenPage : public CItemPage {
public:
    CZorSceneGloGenPage();
    void OnInitPage() override;
    bool OnKillActive() override;
    // Enemies to generate, limit, generation rate, increase, hive state change time.
    std::uint32_t m_dwValues[5] = {};
    CSpinEdit* m_edits[5] = {};
};

} // namespace dialogs
