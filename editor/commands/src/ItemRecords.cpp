#include <algorithm>
#include <cmath>
#include <commands/ItemRecords.h>
#include <cstring>
#include <dialogs/LightPropertiesDlg.h>
#include <dialogs/ParticleGeneratorDynamicsPage.h>
#include <dialogs/ParticleGeneratorGeneralPage.h>
#include <dialogs/ParticleGeneratorSheet.h>
#include <dialogs/ParticleGeneratorSoundPage.h>
#include <dialogs/ZorSceneAccousticPage.h>
#include <dialogs/ZorSceneEnvironmentPage.h>
#include <dialogs/ZorSceneGeneralPage.h>
#include <dialogs/ZorSceneGloGenPage.h>
#include <dialogs/ZorScenePropertySheet.h>
#include <platform/ByteReader.h>
#include <platform/GameTextQt.h>
#include <platform/GdiDC.h>
#include <platform/SaturatingCast.h>
#include <scene/DataBuffer.h>
#include <scene/items/ItemCodec.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorLight2.h>
#include <scene/items/ZorParticleGenerator.h>
#include <scene/items/ZorPlacedObjectLight2.h>
#include <scene/items/ZorSoundManager.h>
#include <scene/items/ZorSpawnPoint2.h>
#include <scene/level/ZorScene2.h>

namespace {

constexpr std::uint32_t redOf(COLORREF c) {
    return c & 0xFF;
}
constexpr std::uint32_t greenOf(COLORREF c) {
    return (c >> 8) & 0xFF;
}
constexpr std::uint32_t blueOf(COLORREF c) {
    return (c >> 16) & 0xFF;
}

// A colour channel of the dialog from a diffuse channel. Rounded, so that a colour written
// from the dialog comes back as the same byte.
std::uint32_t channelFromDiffuse(float diffuse, float brightness) {
    const double value = std::round(static_cast<double>(diffuse) * 255.0 / brightness);
    return value <= 0 ? 0u : value >= 255 ? 255u : static_cast<std::uint32_t>(value);
}

constexpr std::uint32_t kEasyOff = 0x100000, kMediumOff = 0x200000, kHardOff = 0x400000;
constexpr std::uint32_t kMultiMarine = 0x800, kMultiVessid = 0x1000, kMultiTharok = 0x2000;
constexpr std::uint32_t kMultiplayerStart = 0x40000000, kStartsInactive = 0x80000000;
constexpr std::uint32_t kCustomLimits = 0x2000000, kCustomRates = 0x4000000, kHasCustom = 0x8000000;
constexpr std::size_t kGenExWordOffset = 23, kGenExWeightsOffset = 27;

void storeRates(const GENERATORDATA& data, std::uint8_t* record) {
    platform::storeU32le(record + 0, data.dwRate);
    platform::storeU32le(record + 4, data.dwRateIncrease);
    platform::storeU32le(record + 8, data.dwLimit);
    for (int i = 0; i < kGeneratorWeightCount; ++i)
        platform::storeU32le(record + kGenExWeightsOffset + 4 * i, data.dwWeights[i]);
}

} // namespace

void FillLightDialog(dialogs::CLightPropertiesDlg& dialog, const CZorLight2& light) {
    dialog.m_bNonSpecular = (light.m_dwEngineFlags & LIGHT_ENGINE_NONSPECULAR) != 0;
    dialog.m_bRuntime = (light.m_dwLocalFlags & LIGHT_LOCAL_RUNTIME) != 0;
    dialog.m_bPrelighting = (light.m_dwLocalFlags & LIGHT_LOCAL_PRELIGHTING) != 0;
    dialog.m_dwRange = light.m_dwRange;
    dialog.m_fBrightness = static_cast<float>(light.m_dwBrightness / 65536.0);
    dialog.m_dwLocalFlags = light.m_dwLocalFlags;
    dialog.m_dwEngineFlags = light.m_dwEngineFlags;
    // A placed object's lamp keeps its colour as the up colour of its record, and its diffuse
    // colour may be the down colour at the moment (a flickering lamp): the dialog shows the up
    // colour, the one an edit writes.
    if (const auto* placed = dynamic_cast<const CZorPlacedObjectLight2*>(&light)) {
        const std::uint32_t rgb = placed->m_dwUpColour;
        dialog.m_crColor = RGB(BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb));
        return;
    }
    if (light.m_dwBrightness == 0) {
        // No brightness to divide out of the diffuse colour: the colour last read or chosen.
        const std::uint32_t rgb = light.m_dwColour;
        dialog.m_crColor = RGB(BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb));
        return;
    }
    const float b = dialog.m_fBrightness;
    dialog.m_crColor = RGB(BYTE(channelFromDiffuse(light.m_Light.dcvDiffuse.r, b)),
                           BYTE(channelFromDiffuse(light.m_Light.dcvDiffuse.g, b)),
                           BYTE(channelFromDiffuse(light.m_Light.dcvDiffuse.b, b)));
}

void ApplyLightDialog(const dialogs::CLightPropertiesDlg& dialog, CZorLight2& light) {
    light.m_dwRange = dialog.m_dwRange;
    light.m_Light.dvRange = static_cast<float>(dialog.m_dwRange);
    light.m_dwBrightness =
        platform::saturatingCast<std::uint32_t>(static_cast<double>(dialog.m_fBrightness) * 65536.0);
    const COLORREF c = dialog.m_crColor;
    const float b = dialog.m_fBrightness;
    light.m_Light.dcvDiffuse.r = redOf(c) * b / 255.0f;
    light.m_Light.dcvDiffuse.g = greenOf(c) * b / 255.0f;
    light.m_Light.dcvDiffuse.b = blueOf(c) * b / 255.0f;
    // Kept for writing, so a light at brightness 0 keeps its colour.
    light.m_dwColour = std::uint32_t(redOf(c)) << 16 | std::uint32_t(greenOf(c)) << 8 | blueOf(c);
    // A lamp's record writes its up colour as kept, never from the diffuse colour: the colour
    // chosen becomes the up colour, or the save would drop it. The down colour (the flicker's
    // other state), which the dialog does not show, stays as it was; so does the word's top byte.
    if (auto* placed = dynamic_cast<CZorPlacedObjectLight2*>(&light))
        placed->m_dwUpColour = (placed->m_dwUpColour & 0xFF000000u) | light.m_dwColour;
    if (!dialog.m_bNonSpecular)
        light.m_Light.dcvSpecular = light.m_Light.dcvDiffuse;
    light.m_dwEngineFlags = (dialog.m_dwEngineFlags & ~LIGHT_ENGINE_NONSPECULAR) |
                            (dialog.m_bNonSpecular ? LIGHT_ENGINE_NONSPECULAR : 0);
    light.m_dwLocalFlags = (dialog.m_dwLocalFlags & ~(LIGHT_LOCAL_RUNTIME | LIGHT_LOCAL_PRELIGHTING)) |
                           (dialog.m_bRuntime ? LIGHT_LOCAL_RUNTIME : 0) |
                           (dialog.m_bPrelighting ? LIGHT_LOCAL_PRELIGHTING : 0);
}

std::uint32_t GeneratorFlags(const GENERATORDATA& data) {
    std::uint32_t flags = 0;
    if (!data.bEasy)
        flags |= kEasyOff;
    if (!data.bMedium)
        flags |= kMediumOff;
    if (!data.bHard)
        flags |= kHardOff;
    if (data.bMultiVessid)
        flags |= kMultiVessid;
    if (data.bMultiMarine)
        flags |= kMultiMarine;
    if (data.bMultiTharok)
        flags |= kMultiTharok;
    if (data.dwType == 0) {
        flags |= kMultiplayerStart;
    } else {
        if (data.bStartInactive)
            flags |= kStartsInactive;
        if (data.bCustomLimits)
            flags |= kCustomLimits;
        if (data.bCustomRates)
            flags |= kCustomRates;
        if (data.bCustomLimits || data.bCustomRates)
            flags |= kHasCustom;
    }
    return flags;
}

void GeneratorOptionBytes(const GENERATORDATA& data, std::uint8_t out[4]) {
    out[0] = static_cast<std::uint8_t>(data.dwTexture);
    out[1] = 0;
    if (data.dwType == 2)
        out[1] = static_cast<std::uint8_t>((data.wSecondaryWeapon & 7) * 8 + (data.wPrimaryWeapon & 7));
    else if (data.dwType == 7)
        out[1] = static_cast<std::uint8_t>(data.dwMarineSubtype & 0xFF);
    out[2] = out[3] = 0;
    if (data.dwType == 4) {
        out[2] = static_cast<std::uint8_t>(data.wActiveTime / 5);
        out[3] = static_cast<std::uint8_t>(data.wModuleRange & 0xFF);
    } else if (data.dwType == 9) {
        out[2] = static_cast<std::uint8_t>((data.dwAmmo >> 8) & 0xFF);
        out[3] = static_cast<std::uint8_t>(data.dwAmmo & 0xFF);
    }
}

std::vector<std::uint8_t> EncodeGeneratorPayload(const GENERATORDATA& data) {
    CDataBuffer buffer(100, 100, 4);
    const std::uint32_t zero = 0;
    for (int i = 0; i < 4; ++i)
        buffer.Append(&zero, 4);
    std::uint8_t word[4];
    platform::storeU32le(word, data.dwType);
    buffer.Append(word, 4);
    platform::storeU32le(word, GeneratorFlags(data));
    buffer.Append(word, 4);
    buffer.m_nAlign = 1;
    std::uint8_t options[4];
    GeneratorOptionBytes(data, options);
    buffer.Append(options, 4);
    buffer.m_nAlign = 4;
    buffer.Append(data.strName.c_str(), static_cast<std::uint32_t>(data.strName.size() + 1));
    return {buffer.m_pData, buffer.m_pData + buffer.m_nUsed};
}

std::vector<std::uint8_t> EncodeGenExSet(const GENERATORDATA& data) {
    std::vector<std::uint8_t> record(kGenExSetBytes, 0);
    storeRates(data, record.data());
    platform::storeU32le(record.data() + kGenExWordOffset, 64);
    return record;
}

GENERATORDATA GeneratorDataFrom(const CZorSpawnPoint2& sp) {
    GENERATORDATA data;
    data.dwType = sp.m_dwNpcType;
    data.dwTexture = sp.m_dwTextureChoice;
    data.dwMarineSubtype = sp.m_bOption25;
    data.dwAmmo = sp.m_bOption26 * 256u + sp.m_bOption27;
    data.wActiveTime = static_cast<std::uint16_t>(sp.m_bOption26 * 5);
    data.wModuleRange = sp.m_bOption27;
    data.wPrimaryWeapon = sp.m_bOption25 & 7;
    data.wSecondaryWeapon = (sp.m_bOption25 >> 3) & 7;
    data.bEasy = (sp.m_dwFlags & kEasyOff) ? 0 : 1;
    data.bMedium = (sp.m_dwFlags & kMediumOff) ? 0 : 1;
    data.bHard = (sp.m_dwFlags & kHardOff) ? 0 : 1;
    data.bStartInactive = (sp.m_dwFlags & kStartsInactive) ? 1 : 0;
    data.bMultiMarine = (sp.m_dwFlags & kMultiMarine) ? 1 : 0;
    data.bMultiVessid = (sp.m_dwFlags & kMultiVessid) ? 1 : 0;
    data.bMultiTharok = (sp.m_dwFlags & kMultiTharok) ? 1 : 0;
    data.bCustomLimits = (sp.m_dwFlags & kCustomLimits) ? 1 : 0;
    data.bCustomRates = (sp.m_dwFlags & kCustomRates) ? 1 : 0;
    data.strName = sp.GetName() ? sp.GetName() : "";
    const std::uint8_t* ex = sp.m_Extension;
    data.dwRate = platform::loadU32le(ex + 0);
    data.dwRateIncrease = platform::loadU32le(ex + 4);
    data.dwLimit = platform::loadU32le(ex + 8);
    for (int i = 0; i < kGeneratorWeightCount; ++i)
        data.dwWeights[i] = platform::loadU32le(ex + kGenExWeightsOffset + 4 * i);
    return data;
}

void ApplyGeneratorData(const GENERATORDATA& data, CZorSpawnPoint2& sp) {
    sp.m_dwNpcType = data.dwType;
    sp.m_dwFlags = GeneratorFlags(data);
    std::uint8_t options[4];
    GeneratorOptionBytes(data, options);
    sp.m_dwTextureChoice = data.dwTexture;
    sp.m_bOption25 = options[1];
    sp.m_bOption26 = options[2];
    sp.m_bOption27 = options[3];
    if ((sp.m_dwFlags & kHasCustom) && !sp.m_bHasExtension) {
        // Without an extension the custom values typed now would not be saved.
        std::memset(sp.m_Extension, 0, kGenExSetBytes);
        platform::storeU32le(sp.m_Extension + kGenExWordOffset, 64);
        sp.m_bHasExtension = true;
    }
    storeRates(data, sp.m_Extension);
    sp.SetName(data.strName.c_str());
}

void FillParticleGeneratorSheet(dialogs::CParticleGeneratorSheet& sheet, CZorParticleGenerator& pg) {
    sheet.m_pGeneral->m_strName = pg.GetName() ? pg.GetName() : "";
    sheet.m_pGeneral->m_nKind = static_cast<int>(pg.m_dwParticleType);
    const std::uint32_t ids[4] = {pg.m_ObjectId[0], pg.m_ObjectId[1], pg.m_ParentId[0], pg.m_ParentId[1]};
    for (int i = 0; i < 4; ++i)
        sheet.m_pGeneral->m_strIds[i] = QString::asprintf("0x%08lx", static_cast<unsigned long>(ids[i]));
    sheet.m_pDynamics->m_dwTime = pg.m_dwTime;
    sheet.m_pDynamics->m_dwSpeed = pg.m_dwSpeed;
    sheet.m_pDynamics->m_dwProbability = pg.m_dwProbability;
    sheet.m_pDynamics->m_dwQuantity = pg.m_dwQuantity;
    auto* sound = sheet.m_pSound;
    sound->m_bAttach = pg.HasSound();
    if (sound->m_bAttach) {
        sound->m_strSoundFile = platform::gameTextToQString(pg.m_strSoundFolder + "\\" + pg.m_strWaveFile);
        sound->m_dwInnerRange = static_cast<std::uint32_t>(pg.m_lKeptMinDistance);
        sound->m_dwOuterRange = static_cast<std::uint32_t>(pg.m_lKeptMaxDistance);
        sound->m_bVolume = static_cast<std::uint8_t>(pg.m_dwKeptVolume);
        sound->m_dwPitch = pg.m_dwKeptPitch;
        sound->m_bLoop = pg.m_bLooping;
    }
}

void ApplyParticleGeneratorSheet(const dialogs::CParticleGeneratorSheet& sheet, CZorParticleGenerator& pg) {
    pg.SetName(sheet.m_pGeneral->m_strName.c_str());
    if (sheet.m_pGeneral->m_nKind >= 0)
        pg.m_dwParticleType = static_cast<std::uint32_t>(sheet.m_pGeneral->m_nKind);
    pg.m_dwTime = sheet.m_pDynamics->m_dwTime;
    pg.m_dwSpeed = sheet.m_pDynamics->m_dwSpeed;
    pg.m_dwProbability = sheet.m_pDynamics->m_dwProbability;
    pg.m_dwQuantity = sheet.m_pDynamics->m_dwQuantity;
}

namespace {

// A rotation whose third column faces the direction d: its right vector (first column) lies
// across d in the horizontal plane and its up vector (second column) is d x right, so the
// frame is right x up = d (determinant +1) with up as near +Y as d allows. False for a
// direction of length 0. The components are scaled by the largest first, so that neither a
// tiny nor a huge direction loses its length in the squares.
bool orientationFromDirection(const double d[3], D3DXMATRIX& m) {
    const double largest = std::max({std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])});
    if (!(largest > 0) || !std::isfinite(largest))
        return false;
    double dir[3] = {d[0] / largest, d[1] / largest, d[2] / largest};
    const double length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    for (double& v : dir)
        v /= length;
    double right[3] = {dir[2], 0, -dir[0]};
    const double across = std::hypot(right[0], right[2]);
    if (across == 0) { // straight up or down: any horizontal right vector will do
        right[0] = 1;
        right[2] = 0;
    } else {
        right[0] /= across;
        right[2] /= across;
    }
    const double up[3] = {dir[1] * right[2] - dir[2] * right[1], dir[2] * right[0] - dir[0] * right[2],
                          dir[0] * right[1] - dir[1] * right[0]};
    // Adding 0 turns a -0 into 0, so that a direction along an axis gives the very numbers the
    // level reads back.
    for (int row = 0; row < 3; ++row) {
        m.m[row][0] = static_cast<float>(right[row] + 0.0);
        m.m[row][1] = static_cast<float>(up[row] + 0.0);
        m.m[row][2] = static_cast<float>(dir[row] + 0.0);
    }
    return true;
}

} // namespace

void FillSceneSheet(dialogs::CZorScenePropertySheet& sheet, const CZorScene2& scene) {
    auto* general = sheet.m_pGeneral;
    for (int i = 0; i < 3; ++i) {
        general->m_nPosition[i] = items::TruncateToInt32(scene.m_vPlayerStart[i]);
        general->m_dLookAt[i] = scene.m_matPlayerStart.m[i][2];
    }
    general->m_dScaling = scene.m_dEnvScale;
    general->m_dwAmbience = scene.m_pLightSet ? scene.m_pLightSet->m_dwAmbience : 0;
    if (scene.m_pGlobalGenData)
        for (int i = 0; i < 5; ++i)
            sheet.m_pGloGen->m_dwValues[i] = platform::loadU32le(scene.m_pGlobalGenData + 4 * i);
    if (const std::uint8_t* env = scene.m_pEnvironmentData) {
        const std::uint32_t switches = platform::loadU32le(env + 16);
        for (int bit = 0; bit < 7; ++bit)
            sheet.m_pEnvironment->m_bSwitches[bit] = (switches >> bit) & 1;
        sheet.m_pEnvironment->m_dwSpears = platform::loadU32le(env + 20);
        sheet.m_pEnvironment->m_crSky =
            RGB(BYTE(platform::loadU32le(env + 4)), BYTE(platform::loadU32le(env + 8)),
                BYTE(platform::loadU32le(env + 12)));
    }
    if (scene.m_pSoundManager) {
        sheet.m_pAcoustics->m_nPreset = static_cast<int>(scene.m_pSoundManager->m_dwEnvironment);
        sheet.m_pAcoustics->m_dReverbMix = scene.m_pSoundManager->m_fReverbMix;
    }
    sheet.m_pAcoustics->m_strSoundFolder = scene.m_strSoundDir;
}

bool ApplySceneSheet(const dialogs::CZorScenePropertySheet& sheet, CZorScene2& scene) {
    const auto* general = sheet.m_pGeneral;
    for (int i = 0; i < 3; ++i)
        // A coordinate left as shown keeps its fraction.
        if (general->m_nPosition[i] != items::TruncateToInt32(scene.m_vPlayerStart[i]))
            scene.m_vPlayerStart[i] = static_cast<float>(general->m_nPosition[i]);
    // The orientation is rebuilt only from a direction the designer typed (the page takes one
    // along an axis only, the kind a level keeps); otherwise it stays as read, bit for bit.
    if (general->m_bLookAtTyped)
        orientationFromDirection(general->m_dLookAt, scene.m_matPlayerStart);
    if (scene.m_pLightSet)
        scene.m_pLightSet->m_dwAmbience = general->m_dwAmbience;

    const std::uint32_t* glogen = sheet.m_pGloGen->m_dwValues;
    if (glogen[0] && glogen[4] && glogen[1]) {
        std::uint8_t record[kGlobalGenDataBytes] = {};
        for (int i = 0; i < 5; ++i)
            platform::storeU32le(record + 4 * i, glogen[i]);
        scene.SetGlobalGenData(record);
    } else {
        scene.SetGlobalGenData(nullptr);
    }

    const auto* env = sheet.m_pEnvironment;
    std::uint8_t record[kEnvironmentDataBytes] = {};
    std::uint32_t switches = 0;
    for (int bit = 0; bit < 7; ++bit)
        switches |= env->m_bSwitches[bit] ? 1u << bit : 0u;
    platform::storeU32le(record + 0, 24);
    platform::storeU32le(record + 4, env->m_crSky & 0xFF);
    platform::storeU32le(record + 8, (env->m_crSky >> 8) & 0xFF);
    platform::storeU32le(record + 12, (env->m_crSky >> 16) & 0xFF);
    platform::storeU32le(record + 16, switches);
    platform::storeU32le(record + 20, env->m_dwSpears);
    scene.SetEnvironmentData(record);

    bool askAboutSounds = false;
    const std::string& folder = sheet.m_pAcoustics->m_strSoundFolder;
    if (scene.m_pSoundManager) {
        if (sheet.m_pAcoustics->m_nPreset >= 0)
            scene.m_pSoundManager->m_dwEnvironment =
                static_cast<std::uint32_t>(sheet.m_pAcoustics->m_nPreset);
        // A mix that is no number came from the level and was left alone: it stays as read.
        if (std::isfinite(sheet.m_pAcoustics->m_dReverbMix))
            scene.m_pSoundManager->m_fReverbMix = static_cast<float>(sheet.m_pAcoustics->m_dReverbMix);
        askAboutSounds = folder != scene.m_strSoundDir && scene.m_pSoundManager->m_pObjects != nullptr;
    }
    scene.m_strSoundDir = folder;
    return askAboutSounds;
}
