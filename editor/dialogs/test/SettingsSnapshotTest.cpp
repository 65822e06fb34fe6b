// Pictures of every settings page and of the gamma dialog, for a person to look at: when
// QM_TEST_PICTURES names a folder, they are saved there. The pages are drawn over a
// real rendering context, so the display report shows the device.

#include "SettingsTestSupport.h"

#include <QSlider>
#include <QTreeWidget>
#include <dialogs/GammaDlg.h>
#include <platform/D3DU.h>
#include <platform/DirectDraw.h>
#include <platform/GfxSupport.h>

using SettingsSnapshots = SettingsTest;

// The context may fail to come up. In that case it stays null, every page is still drawn and
// saved, and only the display page's device report is skipped at the end.
TEST_F(SettingsSnapshots, EveryPageDrawsWithItsControls) {
    platform::gfx::setDefaultBackend(platform::gfx::BackendKind::OpenGL);
    ID3DUDirect3DContext* context = nullptr;
    D3DUCreateContextWindowed(nullptr, 1, 1, 0, true, &context);
    CHalvSettingsSheet sheet(nullptr);
    // The context is lent to the display page before open(), so that its report can read the
    // device when the dialog is set up.
    sheet.m_displayInfoPage.m_pContext = context;
    open(sheet);
    sheet.show();
    const char* const names[] = {"settings-fonts",     "settings-paths",  "settings-grid",
                                 "settings-general",   "settings-device", "settings-keys",
                                 "settings-texturing", "settings-alpha",  "settings-material",
                                 "settings-lighting",  "settings-display"};
    for (int page = 0; page < sheet.GetPageCount(); ++page) {
        // Selecting a page's tree item makes that page the shown one. The names array is indexed
        // by page number and holds eleven entries.
        sheet.GetTree()->setCurrentItem(sheet.GetPageRecord(page).hItem);
        QWidget* shown = sheet.GetPageRecord(page).pPage;
        EXPECT_TRUE(shown->isVisible()) << names[page];
        // Every control of the page lies inside the dialog.
        for (QWidget* child : shown->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisibleTo(shown)) {
                EXPECT_TRUE(QRect(QPoint(0, 0), sheet.size())
                                .contains(QRect(child->mapTo(&sheet, QPoint(0, 0)), child->size())))
                    << names[page] << " " << child->metaObject()->className();
            }
        }
        saveSettingsSnapshot(sheet.grab().toImage(), names[page]);
    }
    // The skip comes after every picture has been saved, so the pictures are kept even without a
    // device.
    if (!context) {
        sheet.hide();
        GTEST_SKIP() << "no OpenGL context here: the display page's device report was not checked";
    }
    EXPECT_TRUE(sheet.m_displayInfoPage.ReportText().contains("Display Device Caps:"));
    context->Release();
    sheet.hide();
}

TEST_F(SettingsSnapshots, TheGammaDialog) {
    // This test uses the Recording backend, not OpenGL.
    platform::gfx::setDefaultBackend(platform::gfx::BackendKind::Recording);
    IDirectDraw7* dd = nullptr;
    ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DD_OK);
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface7* primary = nullptr;
    ASSERT_EQ(dd->CreateSurface(&desc, &primary, nullptr), DD_OK);
    {
        CGammaDlg dialog(nullptr, primary); // takes the reference over
        // Red and blue are moved in opposite directions, so the picture shows their curves apart.
        dialog.Slider(CGammaDlg::IDC_RED)->setValue(-10);
        dialog.Slider(CGammaDlg::IDC_BLUE)->setValue(12);
        dialog.show();
        EXPECT_TRUE(dialog.GammaCtrl().isVisible()) << "the curves are shown with a gamma control";
        saveSettingsSnapshot(dialog.grab().toImage(), "gamma-dialog");
        EXPECT_EQ(dialog.windowTitle(), "Set Gamma");
    }
    // dd is released after the dialog's block has ended, so the dialog is destroyed while dd is
    // still held.
    dd->Release();
}
