#pragma once

// "Particle Generator Properties": the name and kind of a particle generator, its emission
// values, and its attached sound (shown for information: nothing on that page is written
// back, so its fields cannot be edited).

#include <dialogs/ItemSheet.h>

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

} // namespace dialogs
