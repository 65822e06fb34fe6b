#pragma once

// The particle generator sheet's "Dynamics" page: time, probability, speed and quantity of the
// emission, each kept in 16 bits by the level.

#include <cstdint>
#include <dialogs/ItemPage.h>

class QLineEdit;

namespace dialogs {

class CParticleGeneratorDynamicsPage : public CItemPage {
public:
    CParticleGeneratorDynamicsPage();
    void OnInitPage() override;
    bool OnKillActive() override;
    // Each value is stored in 16 bits; the probability is a percentage.
    std::uint32_t m_dwTime = 0, m_dwQuantity = 0, m_dwSpeed = 0, m_dwProbability = 0;
    QLineEdit* m_timeEdit = nullptr;
    QLineEdit* m_probabilityEdit = nullptr;
    QLineEdit* m_speedEdit = nullptr;
    QLineEdit* m_quantityEdit = nullptr;
};

} // namespace dialogs
