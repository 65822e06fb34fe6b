// The profile values the settings dialog keeps, as a table: what an empty profile loads and
// stores, that a confirmed dialog stores what it loaded, and that the readers elsewhere in
// the editor see what the dialog stored.

#include "HostileNumbers.h"
#include "SettingsTestSupport.h"

#include <QSlider>
#include <algorithm>
#include <dialogs/HalvSetPage.h>
#include <platform/DialogTemplate.h>
#include <scene/items/LightSet.h>
#include <scene/items/ZorLight2.h>
#include <settings/SavedGamma.h>

namespace {

struct IntRow {
    const char* section;
    const char* entry;
    int fallback; // what OK stores on an empty profile
    int other;    // another valid stored value
};

// Every integer row of the dialog.
const IntRow kIntRows[] = {
    {"RenderSettings", "UseAlpha", 1, 0},
    {"RenderSettings", "Alpha", 76, 200},
    {"RenderSettings", "UseTextureAlphaColorKey", 1, 0},
    {"RenderSettings", "AlphaOp", 2, 9},
    {"RenderSettings", "Dithering", 1, 0},
    {"RenderSettings", "SpecularHighlights", 1, 0},
    {"RenderSettings", "AntiAliasEdges", 0, 1},
    {"RenderSettings", "AntiAliasFull", 0, 1},
    {"RenderSettings", "EnableVisibilityChecks", 1, 0},
    {"RenderSettings", "TrippleBuffer", 0, 1},
    {"RenderSettings", "BackFaceCulling", 2, 1},
    {"RenderSettings", "ZBuffer", 2, 1},
    {"RenderSettings", "ZFunc", 4, 7},
    {"RenderSettings", "AutoGenerateMipMaps", 1, 0},
    {"RenderSettings", "MipMapLevel", 5, 2},
    {"RenderSettings", "MipMapFilter", 3, 5},
    {"RenderSettings", "TextureBlending", 4, 3},
    {"RenderSettings", "TexMinFilter", 3, 1},
    {"RenderSettings", "TexMagFilter", 2, 5},
    {"RenderSettings", "AmbientRed", 0, 17},
    {"RenderSettings", "AmbientGreen", 0, 128},
    {"RenderSettings", "AmbientBlue", 0, 255},
    {"RenderSettings", "DiffuseRed", 255, 1},
    {"RenderSettings", "DiffuseGreen", 255, 77},
    {"RenderSettings", "DiffuseBlue", 255, 0},
    {"RenderSettings", "SpecularRed", 0, 3},
    {"RenderSettings", "SpecularGreen", 0, 254},
    {"RenderSettings", "SpecularBlue", 0, 99},
    {"CameraLights", "AffectAmbient", 1, 0},
    {"CameraLights", "AffectDiffuse", 1, 0},
    {"CameraLights", "AffectSpecular", 1, 0},
    {"CameraLights", "Range", 10000000, 25000},
    {"UI", "DefaultFontHeight", 10, 14},
    {"UI", "DefaultFontWidth", 0, 5},
    {"UI", "GridFontHeight", 10, 12},
    {"UI", "GridFontWidth", 0, 4},
    {"UI", "EnableGrid", 1, 0},
    {"UI", "GridSpacingX", 1000, 2500},
    {"UI", "GridSpacingY", 1000, 10},
    {"UI", "GridSpacingZ", 1000, 1000000},
    {"UI", "EnableRulers", 1, 0},
    {"UI", "RulersTop", 1, 0},
    {"UI", "RulersLeft", 1, 0},
    {"UI", "RulersRight", 1, 0},
    {"UI", "RulersBottom", 1, 0},
    {"Game mode", "Device index", 0, 0},
    {"Game mode", "Resolution", 0, 3},
    {"Game mode", "Monitor", 0, 0},
    {"Game mode", "EnableFullscreen", 0, 1},
    {"UserSettings", "EnumNonHAL", 0, 1},
    {"UserSettings", "EnumRefresh", 1, 0},
    {"RenderSettings", "Move Forward", 0x11, 0x39},
};

struct TextRow {
    const char* section;
    const char* entry;
    const char* fallback;
    const char* other;
};

const TextRow kTextRows[] = {
    {"UI", "DefaultFontName", "Arial", "Verdana"},     {"UI", "GridFontName", "Arial", "Courier New"},
    {"Paths", "ImagesOutput", "Images", "/srv/shots"}, {"Paths", "StdRIFLevel", "", "/home/d/levels"},
    {"Paths", "StdRIFModel", "", "/home/d/models"},    {"Paths", "SoundInput", "Sounds", "/home/d/sounds"},
    {"Paths", "Textures", "Textures", "/home/d/tex"},
};

} // namespace

using SettingsValues = SettingsTest;

TEST_F(SettingsValues, AnEmptyProfileLoadsAndStoresEveryDefault) {
    {
        CHalvSettingsSheet sheet(nullptr);
        open(sheet);
        confirm(sheet);
        EXPECT_TRUE(sheet.IsAnyPageModified());
        EXPECT_TRUE(sheet.IsPageModified(CHalvSettingsSheet::PAGE_KEYS));
        EXPECT_TRUE(sheet.IsPageModified(CHalvSettingsSheet::PAGE_DISPLAYINFO));
        EXPECT_FALSE(sheet.IsPageModified(CHalvSettingsSheet::PAGE_GRID));
    }
    for (const IntRow& row : kIntRows) {
        SCOPED_TRACE(row.entry);
        EXPECT_EQ(stored(row.section, row.entry), row.fallback);
    }
    for (const TextRow& row : kTextRows) {
        SCOPED_TRACE(row.entry);
        EXPECT_EQ(profile().GetProfileString(row.section, row.entry, "<missing>"), row.fallback);
    }
}

TEST_F(SettingsValues, ConfirmingStoresWhatWasLoadedAndReportsNoChange) {
    for (const IntRow& row : kIntRows)
        profile().WriteProfileInt(row.section, row.entry, row.other);
    for (const TextRow& row : kTextRows)
        profile().WriteProfileString(row.section, row.entry, row.other);
    CHalvSettingsSheet sheet(nullptr);
    open(sheet);
    confirm(sheet);
    for (const IntRow& row : kIntRows) {
        SCOPED_TRACE(row.entry);
        EXPECT_EQ(stored(row.section, row.entry), row.other);
    }
    for (const TextRow& row : kTextRows) {
        SCOPED_TRACE(row.entry);
        EXPECT_EQ(profile().GetProfileString(row.section, row.entry), row.other);
    }
    for (int page : {0, 1, 2, 3, 4, 6, 7, 8, 9}) {
        SCOPED_TRACE(page);
        EXPECT_FALSE(sheet.IsPageModified(page));
    }
}

// Confirming the dialog again and again must not move a stored colour or alpha step: the
// float goes through value / 255 and back, which truncation turned into one step less on
// about half of all values.
TEST_F(SettingsValues, EveryByteValueSurvivesTenConfirmations) {
    const char* const entries[] = {"Alpha",         "AmbientRed",   "AmbientGreen", "AmbientBlue",
                                   "DiffuseRed",    "DiffuseGreen", "DiffuseBlue",  "SpecularRed",
                                   "SpecularGreen", "SpecularBlue"};
    for (int value = 0; value < 256; ++value) {
        float f = CHalvSetPage::StoredToFloat(UINT(value), 255.0f);
        for (int round = 0; round < 10; ++round)
            f = CHalvSetPage::StoredToFloat(UINT(CHalvSetPage::FloatToStored(f, 255.0f)), 255.0f);
        ASSERT_EQ(CHalvSetPage::FloatToStored(f, 255.0f), value);
    }
    // The same through the pages themselves, eight values at a time across the range.
    for (int base = 0; base < 256; base += 10) {
        SCOPED_TRACE(base);
        for (std::size_t i = 0; i < std::size(entries); ++i)
            profile().WriteProfileInt("RenderSettings", entries[i], int((base + i) % 256));
        for (int round = 0; round < 3; ++round) {
            CHalvSettingsSheet sheet(nullptr);
            open(sheet);
            confirm(sheet);
            EXPECT_FALSE(sheet.IsPageModified(CHalvSettingsSheet::PAGE_MATERIAL));
            EXPECT_FALSE(sheet.IsPageModified(CHalvSettingsSheet::PAGE_ALPHA));
        }
        for (std::size_t i = 0; i < std::size(entries); ++i)
            EXPECT_EQ(stored("RenderSettings", entries[i]), int((base + i) % 256)) << entries[i];
    }
}

TEST_F(SettingsValues, HandEditedValuesLoadSensiblyAndStoreCleanly) {
    struct Case {
        const char* entry;
        int written;
        int storedAfterOk;
    };
    const Case cases[] = {
        {"UseAlpha", 2, 0},          // only 1 is on
        {"BackFaceCulling", 3, 2},   // anything but 1 is on
        {"ZBuffer", 7, 1},           // anything but 2 is the Z-buffer
        {"AlphaOp", 3, 3},           // no row, nothing chosen: kept as stored
        {"ZFunc", 0, 0},             // no row, nothing chosen: kept as stored
        {"TextureBlending", 99, 99}, // no row, nothing chosen: kept as stored
        {"TexMagFilter", 3, 3},      // 3 is a minification constant only: no row
        {"MipMapFilter", 5, 5},      // the list's fourth entry
    };
    for (const Case& c : cases)
        profile().WriteProfileInt("RenderSettings", c.entry, c.written);
    CHalvSettingsSheet sheet(nullptr);
    open(sheet);
    confirm(sheet);
    for (const Case& c : cases)
        EXPECT_EQ(stored("RenderSettings", c.entry), c.storedAfterOk) << c.entry;
}

// The panes' background is read by the view when it is made; no page shows or stores it, so
// confirming the dialog neither writes it nor changes a stored one.
TEST_F(SettingsValues, NoPageEditsThePanesBackground) {
    {
        CHalvSettingsSheet sheet(nullptr);
        open(sheet, CHalvSettingsSheet::PAGE_GRID);
        for (QWidget* control : sheet.m_gridPage.findChildren<QWidget*>()) {
            const QString text = control->property("text").toString();
            EXPECT_FALSE(text.contains("ground", Qt::CaseInsensitive)) << text.toStdString();
        }
        confirm(sheet);
    }
    EXPECT_EQ(stored("UI", "BackColor"), -12345) << "an empty profile stays without one";
    profile().WriteProfileInt("UI", "BackColor", 0x203040);
    CHalvSettingsSheet sheet(nullptr);
    open(sheet, CHalvSettingsSheet::PAGE_GRID);
    sheet.m_gridPage.m_dwXGridSpacing = 2500;
    sheet.m_gridPage.UpdateData(FALSE);
    confirm(sheet);
    EXPECT_TRUE(sheet.IsPageModified(CHalvSettingsSheet::PAGE_GRID));
    EXPECT_EQ(stored("UI", "GridSpacingX"), 2500);
    EXPECT_EQ(stored("UI", "BackColor"), 0x203040);
}

TEST_F(SettingsValues, AFaceNameLongerThanItsBufferIsCut) {
    profile().WriteProfileString("UI", "GridFontName", std::string(40, 'x').c_str());
    CHalvSettingsSheet sheet(nullptr);
    open(sheet);
    EXPECT_EQ(std::string(sheet.m_fontsPage.m_lfGrid.lfFaceName), std::string(31, 'x'));
}

TEST_F(SettingsValues, TheCameraLightsReadTheLightingPage) {
    {
        CHalvSettingsSheet sheet(nullptr);
        open(sheet);
        sheet.m_lightingPage.m_lRange = 25000;
        sheet.m_lightingPage.m_bAffectSpecular = FALSE;
        sheet.m_lightingPage.UpdateData(FALSE);
        confirm(sheet);
    }
    CLightSet lights(nullptr);
    lights.ReadCameraLightSettings();
    ASSERT_NE(lights.GetCameraLight(), nullptr);
    EXPECT_EQ(lights.GetCameraLight()->m_Light.dvRange, 25000.0f);
    EXPECT_EQ(lights.GetCameraLight()->m_Light.dcvSpecular.r, 0.0f);
    EXPECT_EQ(lights.GetCameraLight()->m_Light.dcvDiffuse.r, 1.0f);
}

// A settings file no one here wrote may hold any word where the alpha and the material's
// channels are kept (the stored value is the fraction times 255). Each page opens with its
// sliders at the stored fraction or the nearest end, and the swatches in the stored colour.
TEST_F(SettingsValues, AnyStoredFractionOpensAtItsPlaceOrTheNearestEnd) {
    const char* const channels[] = {"AmbientRed",  "AmbientGreen",  "AmbientBlue",
                                    "DiffuseRed",  "DiffuseGreen",  "DiffuseBlue",
                                    "SpecularRed", "SpecularGreen", "SpecularBlue"};
    auto slider = [](QWidget* page, int id) {
        return dynamic_cast<QSlider*>(platform::ui::controlById(page, id));
    };
    for (const std::uint32_t word : hostile::Words()) {
        SCOPED_TRACE(word);
        profile().WriteProfileInt("RenderSettings", "Alpha", int(word));
        for (const char* entry : channels)
            profile().WriteProfileInt("RenderSettings", entry, int(word));
        CHalvSettingsSheet sheet(nullptr);
        open(sheet, CHalvSettingsSheet::PAGE_MATERIAL);
        const double fraction = double(word) / 255.0;
        QSlider* alpha = slider(&sheet.m_alphaPage, CHalvSetAlphaPage::IDC_SLIDER);
        ASSERT_TRUE(alpha);
        EXPECT_NEAR(alpha->value(), std::min(double(word), double(alpha->maximum())), 1.0);
        for (int i = 0; i < int(std::size(channels)); ++i) {
            QSlider* s = slider(&sheet.m_materialPage, CHalvSetMaterialPage::IDC_SLIDER_FIRST + i);
            ASSERT_TRUE(s) << channels[i];
            const double position = std::trunc(fraction * CHalvSetMaterialPage::kSliderRange);
            EXPECT_NEAR(s->value(), std::min(position, double(s->maximum())), 1.0) << channels[i];
        }
        if (word > 255)
            continue; // the swatch shows the low 8 bits of a colour past the end
        for (int group = 0; group < 3; ++group)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(int((sheet.m_materialPage.GroupColor(group) >> (8 * c)) & 0xFF), int(word), 1)
                    << group;
    }
}
