#pragma once

// How the item dialogs' values map onto the placed items' records: the light dialog onto a
// light, the generator sheet's record onto a spawn point (its ZORGENER fields and GENEXSET
// extension), the particle generator sheet onto a generator. Kept apart from the commands so
// that each conversion can be checked value by value.

#include <cstdint>
#include <dialogs/GeneratorData.h>
#include <vector>

class CZorLight2;
class CZorSpawnPoint2;
class CZorParticleGenerator;
class CZorScene2;

namespace dialogs {
class CLightPropertiesDlg;
class CParticleGeneratorSheet;
class CZorScenePropertySheet;
} // namespace dialogs

// The light into the dialog's members, and the dialog's members (after OK) into the light.
void FillLightDialog(dialogs::CLightPropertiesDlg& dialog, const CZorLight2& light);
void ApplyLightDialog(const dialogs::CLightPropertiesDlg& dialog, CZorLight2& light);

// The flags word of a spawn point with these settings.
std::uint32_t GeneratorFlags(const GENERATORDATA& data);
// Option bytes 24 to 27 (texture, type option, two more type options).
void GeneratorOptionBytes(const GENERATORDATA& data, std::uint8_t out[4]);
// A ZORGENER payload at position 0 for a new generator.
std::vector<std::uint8_t> EncodeGeneratorPayload(const GENERATORDATA& data);
// A GENEXSET record for a new generator.
std::vector<std::uint8_t> EncodeGenExSet(const GENERATORDATA& data);
// What the properties sheet shows of a spawn point.
GENERATORDATA GeneratorDataFrom(const CZorSpawnPoint2& spawnPoint);
// Writes the sheet's record back into a spawn point. Custom rates or limits switched on give
// the spawn point an extension when it had none, so that what was typed is saved.
void ApplyGeneratorData(const GENERATORDATA& data, CZorSpawnPoint2& spawnPoint);

// The particle generator sheet from a generator, and back after OK (the sound page is shown
// only).
void FillParticleGeneratorSheet(dialogs::CParticleGeneratorSheet& sheet, CZorParticleGenerator& generator);
void ApplyParticleGeneratorSheet(const dialogs::CParticleGeneratorSheet& sheet,
                                 CZorParticleGenerator& generator);

// The scene settings sheet from a scene, and back after OK. Returns true when the sound
// folder changed while the scene holds sounds (the caller asks what to do with them).
void FillSceneSheet(dialogs::CZorScenePropertySheet& sheet, const CZorScene2& scene);
bool ApplySceneSheet(const dialogs::CZorScenePropertySheet& sheet, CZorScene2& scene);
