#pragma once

// "Particle Generator Properties": the name and kind of a particle generator, its emission
// values, and its attached sound (shown for information: nothing on that page is written
// back, so its fields cannot be edited).

#include <dialogs/ItemSheet.h>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace dialogs {

class CParticleGeneratorGeneralPage;
class CParticleGeneratorDynamicsPage;
class CParticleGeneratorSoundPage;

class CParticleGeneratorSheet : public CItemSheet {
public:
    explicit CParticleGeneratorSheet(QWidget* parent = nullptr);
    CParticleGeneratorGeneralPage* m_pGeneral = nullptr;
    CParticleGeneratorDynamicsPage* m_pDynamics = nullptr;
    CParticleGeneratorSoundPage* m_pSound = nullptr;
};

class CParticleGeneratorGeneralPage : public CItemPage {
public:
    CParticleGeneratorGeneralPage();
    void OnInitPage() override;
    bool OnKillActive() override;
    QString m_strName;
    QString m_strIds[4]; // ObjectID (two words), ParentID (two words), shown only
    int m_nKind = -1;    // "Sparks", "Steam", "Dark Smoke", "Fire"
    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_idEdits[4] = {};
    QComboBox* m_kindList = nullptr;
};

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

class CParticleGeneratorSoundPage : public CItemPage {
public:
    CParticleGeneratorSoundPage();
    void OnInitPage() override;
    bool m_bAttach = false;
    QString m_strSoundFile;
    std::uint32_t m_dwInnerRange = 0, m_dwOuterRange = 0, m_dwPitch = 0;
    std::uint8_t m_bVolume = 0;
    bool m_bLoop = false;
    QCheckBox* m_attachBox = nullptr;
    QLineEdit* m_fileEdit = nullptr;
    QLineEdit* m_innerEdit = nullptr;
    QLineEdit* m_outerEdit = nullptr;
    QLineEdit* m_volumeEdit = nullptr;
    QLineEdit* m_pitchEdit = nullptr;
    QCheckBox* m_loopBox = nullptr;
};

} // namespace dialogs
