// What the view takes from a confirmed settings dialog: the pages that changed are applied,
// the rest left alone, and the values the dialog stored are the ones a new view reads.

#include "HostileNumbers.h"
#include "SettingsTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <platform/DialogTemplate.h>
#include <platform/GfxSupport.h>
#include <settings/SavedGamma.h>
#include <view/SceneView.h>

namespace {

template <class T> T* item(QWidget* page, int id) {
    return dynamic_cast<T*>(platform::ui::controlById(page, id));
}

} // namespace

using SettingsPages = SettingsTest;
using SettingsValues = SettingsTest;

// The view re-applies what changed and leaves the rest alone.
TEST_F(SettingsPages, TheViewAppliesTheChangedPages) {
    CSceneView view;
    view.resize(400, 300);
    const QFont fontBefore = view.m_hGridFont;
    view.m_fGridSpacingY = 777; // a value the dialog did not load: only a changed page is applied
    CHalvSettingsSheet sheet(&view);
    open(sheet);
    item<QSpinBox>(&sheet.m_gridPage, CHalvSetGridPage::IDC_X_SPACING)->setValue(2500);
    item<QCheckBox>(&sheet.m_gridPage, CHalvSetGridPage::IDC_LEFT)->click();
    confirm(sheet);
    ASSERT_TRUE(sheet.IsPageModified(CHalvSettingsSheet::PAGE_GRID));
    EXPECT_FALSE(sheet.IsPageModified(CHalvSettingsSheet::PAGE_FONTS));
    view.ApplySettings(sheet);
    EXPECT_EQ(view.m_fGridSpacingX, 2500.0f);
    EXPECT_EQ(view.m_fGridSpacingY, 1000.0f);
    EXPECT_FALSE(view.m_rulers[0].bEnabled);
    EXPECT_TRUE(view.m_rulers[2].bEnabled);
    EXPECT_EQ(view.m_hGridFont, fontBefore);
}

// The General page reaches the context's render states after OK.
TEST_F(SettingsPages, TheGeneralPageSetsTheContextsRenderStates) {
    const platform::gfx::BackendKind previous = platform::gfx::defaultBackend();
    platform::gfx::setDefaultBackend(platform::gfx::BackendKind::Recording);
    {
        CSceneView view;
        view.resize(400, 300);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        ASSERT_TRUE(view.CreateDeviceContext(false));
        struct Case {
            bool culling;
            int zBufferRadio;
            DWORD cull;
            DWORD wBuffer;
        };
        for (const Case& c : {Case{false, 0, 1, 0}, Case{true, 1, 2, 1}}) {
            SCOPED_TRACE(c.cull);
            CHalvSettingsSheet sheet(&view);
            open(sheet);
            auto& general = sheet.m_generalPage;
            if (item<QCheckBox>(&general, CHalvSetGeneralEnginePage::IDC_BACKFACE)->isChecked() != c.culling)
                item<QCheckBox>(&general, CHalvSetGeneralEnginePage::IDC_BACKFACE)->click();
            dynamic_cast<QAbstractButton*>(
                platform::ui::controlById(&general, CHalvSetGeneralEnginePage::IDC_ZBUFFER + c.zBufferRadio))
                ->click();
            item<QComboBox>(&general, CHalvSetGeneralEnginePage::IDC_ZFUNC)->setCurrentIndex(6);
            confirm(sheet);
            view.ApplySettings(sheet);
            IDirect3DDevice7* device = view.m_pContext->GetDevice();
            ASSERT_NE(device, nullptr);
            DWORD value = 0;
            device->GetRenderState(D3DRENDERSTATE_CULLMODE, &value);
            EXPECT_EQ(value, c.cull);
            device->GetRenderState(D3DRENDERSTATE_ZFUNC, &value);
            EXPECT_EQ(value, 7u) << "greater or equal";
            device->GetRenderState(D3DRENDERSTATE_ZENABLE, &value);
            EXPECT_EQ(value, c.wBuffer ? DWORD(D3DZB_USEW) : DWORD(D3DZB_TRUE));
            device->Release();
        }
        view.ReleaseDevices();
    }
    platform::gfx::setDefaultBackend(previous);
}

struct StubResults : ViewSettingsResults {
    bool PageModified(int page) override { return page == 2; }
    BYTE ByteResult(const char*) override { return 1; }
    DWORD DWordResult(const char* member) override {
        return std::string(member) == "m_dwXGridSpacing" ? 0 : 1000;
    }
};

TEST_F(SettingsPages, AGridSpacingOfZeroKeepsThePreviousStep) {
    CSceneView view;
    view.m_fGridSpacingX = 300;
    view.m_hBackBrush = 0x123456;
    StubResults results;
    view.ApplySettings(results);
    EXPECT_EQ(view.m_fGridSpacingX, 300.0f);
    EXPECT_EQ(view.m_fGridSpacingY, 1000.0f);
    // The background is no result of the grid page: the view keeps what it read when made.
    EXPECT_EQ(view.m_hBackBrush, 0x123456u);
}

// What the dialog stores is what the editor's readers take.
TEST_F(SettingsValues, StoredValuesReachTheirReaders) {
    {
        CHalvSettingsSheet sheet(nullptr);
        open(sheet);
        sheet.m_gridPage.m_dwXGridSpacing = 2500;
        sheet.m_gridPage.m_bRulersLeft = FALSE;
        sheet.m_gridPage.m_bUseGrid = FALSE;
        sheet.m_generalPage.m_bUseFastVisibilityChecks = FALSE;
        sheet.m_keysPage.m_mappings[0].wDInputKey = 0x39; // Move Forward on Space
        for (auto* page :
             std::initializer_list<uikit::CQxMultiDlgPage*>{&sheet.m_gridPage, &sheet.m_generalPage})
            page->UpdateData(FALSE);
        confirm(sheet);
    }
    CSceneView view;
    EXPECT_EQ(view.m_fGridSpacingX, 2500.0f);
    EXPECT_FALSE(view.m_rulers[0].bEnabled);
    EXPECT_TRUE(view.m_rulers[1].bEnabled);
    EXPECT_FALSE(view.m_bGrid);
    EXPECT_FALSE(view.m_bVisibilityChecks);
    EXPECT_EQ(view.m_hBackBrush, 0x00C0C0C0u) << "no page stores the background";
    ResetKeyMappings();
    LoadKeyMappings();
    EXPECT_EQ(GetMappedKeyCode("Move Forward"), 0x39);
}

// The grid font as a settings file may hold it: a height of any size and sign (below zero, the
// characters' height in pixels) and a width of any size (a stretch against the height, up to
// Qt's largest). Every pair gives a font of a size the file asks for, or the nearest there is.
TEST_F(SettingsValues, AnyStoredGridFontSizeGivesTheNearestFont) {
    CSceneView view;
    for (const std::uint32_t heightWord : hostile::Words())
        for (const std::uint32_t widthWord : hostile::Words()) {
            const auto height = static_cast<std::int32_t>(heightWord);
            const auto width = static_cast<std::int32_t>(widthWord);
            SCOPED_TRACE(testing::Message() << "height " << height << ", width " << width);
            profile().WriteProfileInt("UI", "GridFontHeight", height);
            profile().WriteProfileInt("UI", "GridFontWidth", width);
            view.ReadGridFonts();
            const QFont& font = view.m_hGridFont;
            if (height < 0)
                EXPECT_EQ(font.pixelSize(), std::min<std::int64_t>(-std::int64_t(height), INT32_MAX));
            else if (height > 0)
                EXPECT_TRUE(font.pixelSize() >= 1 && font.pixelSize() <= height) << font.pixelSize();
            if (width > 0) {
                const std::int64_t stretch = std::int64_t(width) * 200 / std::max(1, height);
                EXPECT_EQ(font.stretch(), std::clamp<std::int64_t>(stretch, 1, 4000));
            }
            EXPECT_EQ(view.m_hVertFont, font);
        }
}
