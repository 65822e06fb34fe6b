/*
 * Builds the particle generator property sheet from three pages (general, dynamics and sound) and
 * keeps a pointer to each in m_pGeneral, m_pDynamics and m_pSound.
 */
#include <dialogs/ParticleGeneratorDynamicsPage.h>
#include <dialogs/ParticleGeneratorGeneralPage.h>
#include <dialogs/ParticleGeneratorSheet.h>
#include <dialogs/ParticleGeneratorSoundPage.h>

namespace dialogs {

CParticleGeneratorSheet::CParticleGeneratorSheet(QWidget* parent)
    : CItemSheet(parent, "Particle Generator Properties") {
    setObjectName("ParticleGeneratorSheet");
    m_pGeneral = new CParticleGeneratorGeneralPage;
    m_pDynamics = new CParticleGeneratorDynamicsPage;
    m_pSound = new CParticleGeneratorSoundPage;
    AddPage(m_pGeneral);
    AddPage(m_pDynamics);
    AddPage(m_pSound);
}

} // namespace dialogs
