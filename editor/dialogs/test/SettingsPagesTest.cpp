// The pages' controls while the dialog is open, and Cancel.

#include "DeepPath.h"
#include "SettingsTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTreeWidget>
#include <platform/GdiDC.h>
#include <platform/GfxSupport.h>
#include <platform/Registry.h>
#include <uikit/ColorPickerCtrl.h>
#include <uikit/HelpRequest.h>

namespace {

// Looks up a control on a page by its numeric id and casts it to T. The dynamic_cast gives null
// when the control found is not a T, so each caller's id and type must agree.
template <class T> T* item(QWidget* page, int id) {
    return dynamic_cast<T*>(platform::ui::controlById(page, id));
}

// Writes one REG_SZ value under HKEY_CURRENT_USER, creating the key if needed. Because the
// ASSERT_EQ sits inside a void helper, a failed create returns from this helper only, not from the
// calling test.
void writeRegistryText(const char* key, const char* name, const char* text) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    // The byte count is strlen + 1 so that the terminating null is stored with the string, as
    // REG_SZ data carries it.
    RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(std::strlen(text) + 1));
    RegCloseKey(h);
}

} // namespace

using SettingsPages = SettingsTest;

// Opened at PAGE_GRID. The page records are checked in index order against the eleven captions,
// and the tree against its three groups. Key Assignments sits one level deeper: it is the second
// child of Fullscreen Mode, which is the second child of Engine Settings.
TEST_F(SettingsPages, TheTreeHoldsTheElevenPagesUnderTheirGroups) {
    CHalvSettingsSheet sheet(nullptr);
    open(sheet, CHalvSettingsSheet::PAGE_GRID);
    // This is an ASSERT so that the caption loop below never asks for a page record past the last
    // one.
    ASSERT_EQ(sheet.GetPageCount(), 11);
    const char* const captions[] = {"Fonts",         "Paths",           "Grid & Rulers",      "General",
                                    "Render Device", "Key Assignments", "Texturing",          "Alpha",
                                    "Material",      "Lighting",        "Display performance"};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(sheet.GetPageRecord(i).strCaption, captions[i]);
    QTreeWidget* tree = sheet.GetTree();
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "General Settings");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "Engine Settings");
    EXPECT_EQ(tree->topLevelItem(2)->text(0), "Information");
    QTreeWidgetItem* engine = tree->topLevelItem(1);
    ASSERT_EQ(engine->childCount(), 6);
    EXPECT_EQ(engine->child(1)->text(0), "Fullscreen Mode");
    EXPECT_EQ(engine->child(1)->child(1)->text(0), "Key Assignments");
    EXPECT_EQ(sheet.windowTitle(), "Settings");
    // isVisibleTo(&sheet) shows that the page named in open() is the one made current, without the
    // sheet itself being shown.
    EXPECT_TRUE(sheet.m_gridPage.isVisibleTo(&sheet));
}

// A grid spacing, an installation choice and a key mapping are all changed, then the dialog is
// cancelled. The checks run after the sheet's block has closed, so anything the sheet wrote while
// being destroyed would also show up.
TEST_F(SettingsPages, CancelLeavesTheProfileAndTheLiveKeysAsTheyWere) {
    profile().WriteProfileInt("UI", "GridSpacingX", 1500);
    writeRegistryText(CHalvSetPathsPage::kInstallationsKey, "Installation Folder 0", "/games/zor");
    {
        CHalvSettingsSheet sheet(nullptr);
        open(sheet);
        item<QSpinBox>(&sheet.m_gridPage, CHalvSetGridPage::IDC_X_SPACING)->setValue(3000);
        auto* installations = item<QComboBox>(&sheet.m_pathsPage, CHalvSetPathsPage::IDC_INSTALLATION);
        installations->setCurrentIndex(0);
        // setCurrentIndex alone does not emit QComboBox::activated, which Qt sends only for a
        // user's choice, so the test emits it to make the page react as it would to a click.
        emit installations->activated(0);
        auto* functions = item<QListWidget>(&sheet.m_keysPage, CHalvSetFullscreenKeysPage::IDC_FUNCTIONS);
        functions->setCurrentRow(0);
        // Assign acts on the function row selected just above.
        sheet.m_keysPage.Assign(0x20); // Space
        // The page's own copy of the mappings changes at once. The checks below the block show
        // that the live table and the profile did not.
        EXPECT_EQ(sheet.m_keysPage.m_mappings[0].wDInputKey, 0x39);
        sheet.reject();
        EXPECT_EQ(sheet.result(), IDCANCEL);
    }
    EXPECT_EQ(stored("UI", "GridSpacingX"), 1500);
    // -12345 is stored()'s fallback, so this reads as "no such entry": cancelling wrote nothing at
    // all, not even the untouched Y spacing.
    EXPECT_EQ(stored("UI", "GridSpacingY"), -12345) << "nothing written";
    EXPECT_EQ(CHalvSetPathsPage::ReadCurrentInstallation(), "");
    // The live table still holds its built-in code for Move Forward, and the next line shows the
    // profile has no entry for it.
    EXPECT_EQ(GetMappedKeyCode("Move Forward"), 0x11);
    EXPECT_EQ(stored("RenderSettings", "Move Forward"), -12345);
}

// Three cases on the key page: assigning with no row selected, assigning a key already in use, and
// assigning a key missing from the key table. The live table changes only at OK.
TEST_F(SettingsPages, AssignedKeysReachTheLiveTableOnOk) {
    CHalvSettingsSheet sheet(nullptr);
    open(sheet, CHalvSettingsSheet::PAGE_KEYS);
    CHalvSetFullscreenKeysPage& page = sheet.m_keysPage;
    auto* functions = item<QListWidget>(&page, CHalvSetFullscreenKeysPage::IDC_FUNCTIONS);
    ASSERT_EQ(functions->count(), kMappingCount);
    // Nothing selected yet: the still-disabled hot-key control has no key.
    prompts->answerMessage(IDOK, CHalvSetFullscreenKeysPage::kNotHandled);
    page.Assign(page.HotKeyVirtualKey());
    // Turn Left is found by its text, and the index kept in its UserRole data is then used as the
    // row to select.
    const int turnLeft =
        int(functions->findItems("Turn Left", Qt::MatchExactly).front()->data(Qt::UserRole).toInt());
    functions->setCurrentRow(turnLeft);
    EXPECT_EQ(item<QLineEdit>(&page, CHalvSetFullscreenKeysPage::IDC_CURRENT)->text(), "Left");
    page.Assign('W');
    EXPECT_EQ(item<QLineEdit>(&page, CHalvSetFullscreenKeysPage::IDC_CURRENT)->text(), "W");
    // UsedByText lists every function mapped to the key, each name followed by a space, after a
    // "Used by :" line ending in CRLF. W is now held by Move Forward and Turn Left.
    EXPECT_EQ(page.UsedByText('W'), "Used by :\r\nMove Forward Turn Left ");
    prompts->answerMessage(IDOK, CHalvSetFullscreenKeysPage::kNotHandled);
    // The refused key leaves the mapping at W; the test expects the same kNotHandled message that
    // the empty selection raised.
    page.Assign(0x91); // Scroll Lock is not in the key table
    EXPECT_EQ(GetMappedKeyCode("Turn Left"), 0xCB) << "the live table waits for OK";
    confirm(sheet);
    // Turn Left now carries the same code that Move Forward has by default, which agrees with both
    // functions now sharing W.
    EXPECT_EQ(GetMappedKeyCode("Turn Left"), 0x11);
    EXPECT_EQ(stored("RenderSettings", "Turn Left"), 0x11);
    // No queued answer is left over, so both refusals really did ask their question.
    EXPECT_EQ(prompts->remaining(), 0u);
}

TEST_F(SettingsPages, AlphaSliderAndEditFollowEachOther) {
    CHalvSettingsSheet sheet(nullptr);
    open(sheet, CHalvSettingsSheet::PAGE_ALPHA);
    CHalvSetAlphaPage& page = sheet.m_alphaPage;
    auto* slider = item<QSlider>(&page, CHalvSetAlphaPage::IDC_SLIDER);
    auto* edit = item<QLineEdit>(&page, CHalvSetAlphaPage::IDC_ALPHA);
    // With an empty profile the slider opens at the stored default, 76.
    EXPECT_EQ(slider->value(), 76);
    slider->setValue(128);
    // Slider to edit: 128 / 255 = 0.501961 to six places.
    EXPECT_EQ(edit->text(), "0.501961");
    edit->setText("0.25");
    emit edit->textEdited("0.25");
    // Edit to slider: 0.25 × 255 = 63.75, and the slider shows 63, so this direction truncates
    // rather than rounds.
    EXPECT_EQ(slider->value(), 63);
    edit->setText("abc");
    emit edit->textEdited("abc");
    EXPECT_EQ(slider->value(), 63) << "an unfinished number leaves the slider";
    edit->setText("0.25");
    auto* use = item<QCheckBox>(&page, CHalvSetAlphaPage::IDC_USE_ALPHA);
    // UseAlpha defaults to on, so this click turns it off and disables the slider, the edit and
    // the blending list together.
    use->click();
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(item<QComboBox>(&page, CHalvSetAlphaPage::IDC_BLENDING)->isEnabled());
    // A bad number is reported at OK and keeps the dialog open on its page.
    use->click();
    // 1.5 lies outside the 0 to 1 range. OnOK reports it through one message box, which
    // answerMessage answers, and leaves the result short of IDOK with the alpha page made current.
    edit->setText("1.5");
    prompts->answerMessage(IDOK);
    sheet.OnOK();
    EXPECT_NE(sheet.result(), IDOK);
    EXPECT_EQ(sheet.m_nCurPage, CHalvSettingsSheet::PAGE_ALPHA);
}

TEST_F(SettingsPages, MovingOneMaterialSliderChangesOnlyItsChannel) {
    // AmbientGreen gets a value other than its default, so that an unintended rewrite of that
    // channel would show.
    profile().WriteProfileInt("RenderSettings", "AmbientGreen", 77);
    CHalvSettingsSheet sheet(nullptr);
    open(sheet, CHalvSettingsSheet::PAGE_MATERIAL);
    CHalvSetMaterialPage& page = sheet.m_materialPage;
    const float green = page.m_fAG;
    // The sliders run from 0 to 10000 (full red reads 10000 further down), so 5000 gives 0.5.
    item<QSlider>(&page, CHalvSetMaterialPage::IDC_SLIDER_FIRST + 0)->setValue(5000);
    EXPECT_FLOAT_EQ(page.m_fAR, 0.5f);
    EXPECT_EQ(page.m_fAG, green) << "untouched channels keep their exact value";
    EXPECT_EQ(item<QLineEdit>(&page, CHalvSetMaterialPage::IDC_EDIT_FIRST + 0)->text(), "0.5");
    // The swatch packs red in the low byte: 0.5 × 255 = 127.5 becomes 127, green loads back as 77,
    // blue stays 0. Stored at OK, the same red becomes 128.
    EXPECT_EQ(page.GroupColor(0), COLORREF(127 | 77 << 8));
    // The picker's drag sets the whole group.
    page.SetGroupColor(2, RGB(255, 0, 0));
    EXPECT_EQ(page.m_fSR, 1.0f);
    EXPECT_EQ(page.m_fSG, 0.0f);
    EXPECT_EQ(item<QSlider>(&page, CHalvSetMaterialPage::IDC_SLIDER_FIRST + 6)->value(), 10000);
    confirm(sheet);
    EXPECT_EQ(stored("RenderSettings", "AmbientGreen"), 77);
    // 0.5 × 255 = 127.5 is stored as 128, so the stored value rounds while the swatch byte above
    // truncates.
    EXPECT_EQ(stored("RenderSettings", "AmbientRed"), 128);
    EXPECT_EQ(stored("RenderSettings", "SpecularRed"), 255);
    EXPECT_TRUE(sheet.IsPageModified(CHalvSettingsSheet::PAGE_MATERIAL));
}

// The popup button lends the picker to a popup frame; dragging in it sets the group.
TEST_F(SettingsPages, TheMaterialPickerSetsItsGroupWhileDragging) {
    CHalvSettingsSheet sheet(nullptr);
    open(sheet, CHalvSettingsSheet::PAGE_MATERIAL);
    // The sheet is shown so that the popup and mapToGlobal work on real window positions.
    sheet.show();
    CHalvSetMaterialPage& page = sheet.m_materialPage;
    const float specular = page.m_fSR;
    // A grey start ensures that the colour the drag picks differs from the one before it.
    page.SetGroupColor(0, RGB(100, 100, 100));
    page.OpenPicker(0);
    uikit::CColorPickerCtrl* picker = page.Picker();
    ASSERT_NE(picker->parentWidget(), &page) << "lent to the popup";
    EXPECT_EQ(picker->GetColor(), page.GroupColor(0));
    (void)picker->grab(); // the field is made when it is first drawn
    // A point one third across and halfway down the colour field, away from its edges.
    const QPointF at(picker->FieldSize().width() / 3, picker->FieldSize().height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, picker->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(picker, &press);
    // The move carries the left button in its buttons mask, which makes it a drag rather than a
    // hover.
    QMouseEvent move(QEvent::MouseMove, at + QPointF(2, 2), picker->mapToGlobal(at + QPointF(2, 2)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(picker, &move);
    const COLORREF picked = picker->GetColor();
    EXPECT_NE(picked, RGB(100, 100, 100)) << "the drag picked a hue";
    // The page's group follows the picker while the drag goes on, before any popup closes.
    EXPECT_EQ(page.GroupColor(0), picked);
    EXPECT_EQ(page.m_fSR, specular) << "other groups stay";
    sheet.hide();
}

// A stored value that matches no row shows no row (the one it would show is not the one in
// force); a row chosen there is stored as usual.
TEST_F(SettingsPages, ListsShowTheirStoredRows) {
    profile().WriteProfileInt("RenderSettings", "AlphaOp", 3);          // no such row
    profile().WriteProfileInt("RenderSettings", "TextureBlending", 99); // no such row
    CHalvSettingsSheet sheet(nullptr);
    open(sheet);
    // currentIndex -1 means no row is selected.
    EXPECT_EQ(item<QComboBox>(&sheet.m_alphaPage, CHalvSetAlphaPage::IDC_BLENDING)->currentIndex(), -1);
    auto* blending = item<QComboBox>(&sheet.m_texturingPage, CHalvSetTexturingPage::IDC_BLENDING);
    EXPECT_EQ(blending->currentIndex(), -1);
    // Row 3 is stored as 5 at OK, so a row's position is not the value it stores.
    blending->setCurrentIndex(3); // "modulate 2x"
    EXPECT_EQ(item<QComboBox>(&sheet.m_texturingPage, CHalvSetTexturingPage::IDC_MINFILTER)->currentText(),
              "Anisotropic(*)");
    EXPECT_EQ(item<QComboBox>(&sheet.m_texturingPage, CHalvSetTexturingPage::IDC_MAGFILTER)->currentText(),
              "Linear");
    EXPECT_EQ(item<QComboBox>(&sheet.m_generalPage, CHalvSetGeneralEnginePage::IDC_ZFUNC)->currentText(),
              "less or equal (*)");
    // The mip filter list has four rows, and its last row also stores 5.
    EXPECT_EQ(item<QComboBox>(&sheet.m_texturingPage, CHalvSetTexturingPage::IDC_MIPFILTER)->count(), 4);
    item<QComboBox>(&sheet.m_texturingPage, CHalvSetTexturingPage::IDC_MIPFILTER)->setCurrentIndex(3);
    // The Z-buffer control is reached as a plain button. After one click it stores 1 instead of
    // its default 2.
    dynamic_cast<QAbstractButton*>(
        platform::ui::controlById(&sheet.m_generalPage, CHalvSetGeneralEnginePage::IDC_ZBUFFER))
        ->click();
    confirm(sheet);
    // AlphaOp matched no row and none was chosen, so its stored 3 stays as it was.
    EXPECT_EQ(stored("RenderSettings", "AlphaOp"), 3);
    EXPECT_EQ(stored("RenderSettings", "TextureBlending"), 5);
    EXPECT_EQ(stored("RenderSettings", "MipMapFilter"), 5);
    EXPECT_EQ(stored("RenderSettings", "ZBuffer"), 1);
}

TEST_F(SettingsPages, TexturingAndGridEnableTheirGroups) {
    CHalvSettingsSheet sheet(nullptr);
    open(sheet);
    // Mipmapping defaults to on, so this click turns it off. That disables the level and mip
    // filter controls, while blending stays enabled.
    item<QCheckBox>(&sheet.m_texturingPage, CHalvSetTexturingPage::IDC_USE_MIPMAPS)->click();
    EXPECT_FALSE(item<QWidget>(&sheet.m_texturingPage, CHalvSetTexturingPage::IDC_LEVEL)->isEnabled());
    EXPECT_FALSE(item<QWidget>(&sheet.m_texturingPage, CHalvSetTexturingPage::IDC_MIPFILTER)->isEnabled());
    EXPECT_TRUE(item<QWidget>(&sheet.m_texturingPage, CHalvSetTexturingPage::IDC_BLENDING)->isEnabled());
    CHalvSetGridPage& grid = sheet.m_gridPage;
    // Turning rulers off disables the side boxes but keeps their check marks, so RulersTop is
    // still stored as 1.
    item<QCheckBox>(&grid, CHalvSetGridPage::IDC_RULERS)->click();
    EXPECT_FALSE(item<QWidget>(&grid, CHalvSetGridPage::IDC_TOP)->isEnabled());
    EXPECT_TRUE(item<QCheckBox>(&grid, CHalvSetGridPage::IDC_TOP)->isChecked()) << "disabled, not cleared";
    // Turning the grid off disables the spacing fields as well.
    item<QCheckBox>(&grid, CHalvSetGridPage::IDC_USE_GRID)->click();
    EXPECT_FALSE(item<QWidget>(&grid, CHalvSetGridPage::IDC_X_SPACING)->isEnabled());
    auto* spacing = item<QSpinBox>(&grid, CHalvSetGridPage::IDC_Y_SPACING);
    EXPECT_EQ(spacing->minimum(), 10) << "a spacing of zero cannot be entered";
    confirm(sheet);
    EXPECT_EQ(stored("UI", "EnableRulers"), 0);
    EXPECT_EQ(stored("UI", "RulersTop"), 1);
}

// The installations are written out of name order. The list comes out sorted by text: never,
// zor-a, zor-b. Row 1 is therefore /games/zor-a, which is what OK stores.
TEST_F(SettingsPages, PathsBrowseAndInstallations) {
    writeRegistryText(CHalvSetPathsPage::kInstallationsKey, "Installation Folder 0", "/games/zor-b");
    writeRegistryText(CHalvSetPathsPage::kInstallationsKey, "Installation Folder 2", "/games/never");
    writeRegistryText(CHalvSetPathsPage::kInstallationsKey, "Installation Folder 1", "/games/zor-a");
    // The current installation is stored in upper case, yet zor-b is preselected, so the match
    // ignores case.
    writeRegistryText(CHalvSetPathsPage::kCurrentKey, "Current", "/GAMES/ZOR-B");
    profile().WriteProfileString("Paths", "StdRIFLevel", "/levels/old");
    CHalvSettingsSheet sheet(nullptr);
    open(sheet, CHalvSettingsSheet::PAGE_PATHS);
    CHalvSetPathsPage& page = sheet.m_pathsPage;
    auto* list = item<QComboBox>(&page, CHalvSetPathsPage::IDC_INSTALLATION);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), "/games/never");
    EXPECT_EQ(list->currentText(), "/games/zor-b");
    // cancelFolder expects a folder prompt with this title and cancels it; Browse(0) serves the
    // levels field.
    prompts->cancelFolder("Please specify your std RIF Level folder");
    page.Browse(0);
    EXPECT_EQ(item<QLineEdit>(&page, CHalvSetPathsPage::IDC_LEVELS)->text(), "/levels/old")
        << "kept on cancel";
    // /levels/old does not exist on disk, so the prompt starts somewhere else.
    EXPECT_NE(prompts->transcript().back().folder, "/levels/old")
        << "a folder that is not there is not offered";
    // TempDir exists, so the prompt may start there. The field IDC_LEVELS + 3 is the textures
    // field, the same one that Browse(3) fills.
    const std::string folder = ::testing::TempDir();
    item<QLineEdit>(&page, CHalvSetPathsPage::IDC_LEVELS + 3)->setText(QString::fromStdString(folder));
    prompts->answerFolder(folder, "Please specify your std textures folder");
    page.Browse(3);
    EXPECT_EQ(prompts->transcript().back().folder, folder) << "it opens at the folder its field holds";
    emit list->activated(1);
    EXPECT_EQ(CHalvSetPathsPage::ReadCurrentInstallation(), "/GAMES/ZOR-B") << "written at OK only";
    confirm(sheet);
    // The cancelled browse left the levels path as loaded, while the textures path took the
    // answered folder.
    EXPECT_EQ(profile().GetProfileString("Paths", "StdRIFLevel"), "/levels/old");
    EXPECT_EQ(profile().GetProfileString("Paths", "Textures"), page.m_szTexturesPath);
    EXPECT_FALSE(page.m_szTexturesPath.empty());
    EXPECT_EQ(CHalvSetPathsPage::ReadCurrentInstallation(), "/games/zor-a");
}

// Installation folders and the chosen one of any length (600 and 3000 bytes, past the 512 the
// old values held) are listed, preselected and kept whole.
TEST_F(SettingsPages, InstallationsOfAnyLengthAreListedAndChosen) {
    // Both lengths run against the same value names, so the second pass replaces the first pass's
    // entries rather than adding to them.
    for (const std::size_t bytes : {std::size_t(600), std::size_t(3000)}) {
        SCOPED_TRACE(bytes);
        const std::string deep = testsupport::DeepPath("/games", bytes);
        const std::string other = deep + "/other";
        writeRegistryText(CHalvSetPathsPage::kInstallationsKey, "Installation Folder 0", deep.c_str());
        writeRegistryText(CHalvSetPathsPage::kInstallationsKey, "Installation Folder 1", other.c_str());
        writeRegistryText(CHalvSetPathsPage::kCurrentKey, "Current", other.c_str());
        // The static readers return every installation and the current one whole, with no cut at
        // any fixed length.
        EXPECT_EQ(CHalvSetPathsPage::ReadInstallations(), (std::vector<std::string>{deep, other}));
        EXPECT_EQ(CHalvSetPathsPage::ReadCurrentInstallation(), other);
        CHalvSettingsSheet sheet(nullptr);
        open(sheet, CHalvSettingsSheet::PAGE_PATHS);
        auto* list = item<QComboBox>(&sheet.m_pathsPage, CHalvSetPathsPage::IDC_INSTALLATION);
        ASSERT_EQ(list->count(), 2);
        // The preselection matches on the full text of the long path.
        EXPECT_EQ(list->currentText().toStdString(), other);
        emit list->activated(0);
        confirm(sheet);
        EXPECT_EQ(CHalvSetPathsPage::ReadCurrentInstallation(), deep);
    }
}

TEST_F(SettingsPages, FontsShowTheStoredDescriptions) {
    profile().WriteProfileString("UI", "GridFontName", "Courier New");
    profile().WriteProfileInt("UI", "GridFontHeight", 14);
    CHalvSettingsSheet sheet(nullptr);
    open(sheet);
    CHalvSetFontsPage& page = sheet.m_fontsPage;
    // Each label shows the face, the height and a third value, which is 0 for these profiles.
    EXPECT_EQ(item<QLabel>(&page, CHalvSetFontsPage::IDC_GRID_TEXT)->text(), "Courier New, 14, 0");
    EXPECT_EQ(item<QLabel>(&page, CHalvSetFontsPage::IDC_GENERAL_TEXT)->text(), "Arial, 10, 0");
    platform::ui::FontChoice chosen;
    chosen.face = "Verdana";
    // A negative height is kept and shown exactly as chosen.
    chosen.height = -16;
    prompts->answerFont(chosen);
    page.ChangeFont(true);
    EXPECT_EQ(item<QLabel>(&page, CHalvSetFontsPage::IDC_GRID_TEXT)->text(), "Verdana, -16, 0");
    // A cancelled font dialog leaves the general font's label as it was.
    prompts->cancelFont();
    page.ChangeFont(false);
    EXPECT_EQ(item<QLabel>(&page, CHalvSetFontsPage::IDC_GENERAL_TEXT)->text(), "Arial, 10, 0");
    confirm(sheet);
    EXPECT_EQ(profile().GetProfileString("UI", "GridFontName"), "Verdana");
    EXPECT_TRUE(sheet.IsPageModified(CHalvSettingsSheet::PAGE_FONTS));
}

// A longer name with the same first four characters is a change the view must see.
TEST_F(SettingsPages, LengtheningAFaceNameCountsAsAChange) {
    CHalvSettingsSheet sheet(nullptr);
    open(sheet);
    platform::ui::FontChoice chosen;
    chosen.face = "Arial Black";
    chosen.height = 10;
    prompts->answerFont(chosen);
    sheet.m_fontsPage.ChangeFont(true);
    EXPECT_STREQ(sheet.m_fontsPage.m_lfGrid.lfFaceName, "Arial Black");
    confirm(sheet);
    EXPECT_TRUE(sheet.IsPageModified(CHalvSettingsSheet::PAGE_FONTS));
    // The second sheet loads Arial Black and stores it unchanged, so the page is not marked
    // modified. This shows the comparison covers the whole name.
    CHalvSettingsSheet again(nullptr);
    open(again);
    confirm(again);
    EXPECT_FALSE(again.IsPageModified(CHalvSettingsSheet::PAGE_FONTS));
}

TEST_F(SettingsPages, RenderDeviceListsTheLayersDevicesAndModes) {
    profile().WriteProfileInt("Game mode", "EnableFullscreen", 1);
    // Resolution 2 should select the third row of the modes list.
    profile().WriteProfileInt("Game mode", "Resolution", 2);
    CHalvSettingsSheet sheet(nullptr);
    open(sheet, CHalvSettingsSheet::PAGE_RENDERDEVICE);
    CHalvSetFullscreenPage& page = sheet.m_fullscreenPage;
    auto* devices = item<QComboBox>(&page, CHalvSetFullscreenPage::IDC_DEVICES);
    auto* modes = item<QComboBox>(&page, CHalvSetFullscreenPage::IDC_RESOLUTIONS);
    ASSERT_GE(devices->count(), 1);
    EXPECT_EQ(devices->currentIndex(), 0);
    ASSERT_GT(modes->count(), 2);
    EXPECT_EQ(modes->currentIndex(), 2);
    EXPECT_TRUE(modes->currentText().endsWith(" Hz"));
    // The screen's own size is the largest mode; nothing larger than the screen is offered.
    const QSize screen =
        QGuiApplication::primaryScreen()->size() * QGuiApplication::primaryScreen()->devicePixelRatio();
    EXPECT_TRUE(modes->itemText(modes->count() - 1)
                    .startsWith(QString("%1 x %2 x ").arg(screen.width()).arg(screen.height())))
        << modes->itemText(modes->count() - 1).toStdString();
    // EnumRefresh defaults to on, so this click drops the refresh rates from the rows and moves
    // the selection back to row 0.
    item<QCheckBox>(&page, CHalvSetFullscreenPage::IDC_REFRESH)->click();
    EXPECT_FALSE(modes->itemText(0).contains("Hz"));
    EXPECT_EQ(modes->currentIndex(), 0);
    // The secondary monitor has no device here: the lists are empty, and OK keeps the mode.
    page.m_nDisplayType = 1;
    page.FillDeviceList();
    page.FillResolutionList();
    EXPECT_EQ(devices->count(), 0);
    EXPECT_EQ(modes->count(), 0);
    // m_nResolution is set by hand because the empty list has no selection to read, and OK must
    // keep it instead of storing -1.
    page.m_nResolution = 2;
    confirm(sheet);
    EXPECT_EQ(stored("Game mode", "Resolution"), 2) << "never -1";
}

// BuildReport works from a caps struct alone, with no device. Its runs are joined into one string,
// and each line is checked for whether it appears.
TEST_F(SettingsPages, DisplayReportNamesDepthsAndFeatures) {
    CHalvSetDisplayInfoPage::DeviceCaps caps;
    caps.description = "OpenGL";
    caps.dwRenderBitDepth = 0x500;
    caps.dwZBufferBitDepth = 0;
    caps.dwDevCaps = 0x80000 | 0x2;
    caps.dwMaxActiveLights = 8;
    caps.dwTriCaps = 0x1000;
    std::string text;
    for (const auto& run : CHalvSetDisplayInfoPage::BuildReport(caps))
        text += run.text;
    EXPECT_NE(text.find("\t16 Bit\r\n\t32 Bit\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\t24 Bit"), std::string::npos);
    EXPECT_NE(text.find("\tNo Z-Buffer"), std::string::npos);
    EXPECT_NE(text.find("\tHardware needs z-sorted data"), std::string::npos);
    EXPECT_NE(text.find("\tEdge Antialiasing"), std::string::npos);
    EXPECT_EQ(text.find("\tDithering"), std::string::npos);
    // The maximum number of active lights, 8, appears on its own tab-indented line.
    EXPECT_NE(text.find("\t8\r\n"), std::string::npos);
    EXPECT_NE(text.find("Name : \"OpenGL\""), std::string::npos);
}

// The dialog's Help opens the user guide once, at its settings section.
TEST_F(SettingsPages, HelpOpensTheGuideAtTheSettings) {
    std::vector<std::string> opened;
    // The handler records each section it is asked to open, instead of opening anything.
    uikit::SetHelpHandler([&](const std::string& section) { opened.push_back(section); });
    {
        CHalvSettingsSheet sheet(nullptr);
        open(sheet, CHalvSettingsSheet::PAGE_PATHS);
        sheet.OnHelp();
    }
    // The handler is cleared after the sheet's block has closed, so a help request made while the
    // sheet is destroyed is still recorded, and later tests do not record into this test's local
    // vector.
    uikit::SetHelpHandler(nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{CHalvSettingsSheet::kHelpSection});
}
