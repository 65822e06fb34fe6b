#pragma once

// "Adjust Screenshot Parameters": the picture's size (a preset or custom, optionally keeping a
// 4:3 aspect), its colour depth and its resolution. The screenshot command turns the three
// indices into its image parameters. A width and height set before the dialog opens are its
// opening custom size (the command hands in the game pane's); without them it opens on a preset.

#include <cstdint>
#include <dialogs/ItemDialog.h>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace dialogs {

struct SCREENSHOTSIZE {
    std::uint32_t dwWidth, dwHeight;
    const char* pszName;
};
struct SCREENSHOTRESOLUTION {
    std::uint32_t dwDotsPerInch;
    const char* pszName;
};
inline constexpr SCREENSHOTSIZE kScreenshotSizes[] = {{0, 0, "Custom"},          {320, 200, "320 x 200"},
                                                      {640, 480, "640 x 480"},   {800, 600, "800 x 600"},
                                                      {1024, 768, "1024 x 768"}, {1280, 1024, "1280 x 1024"}};
inline constexpr const char* kScreenshotDepths[] = {"1 bpp (Monochrome)", "8 bpp (255 colors)",
                                                    "16 bpp (65536 colors)", "24 bpp (true color)",
                                                    "32 bpp (true color)"};
inline constexpr SCREENSHOTRESOLUTION kScreenshotResolutions[] = {{75, "75 DPI"},   {100, "100 DPI"},
                                                                  {150, "150 DPI"}, {300, "300 DPI"},
                                                                  {600, "600 DPI"}, {1200, "1200 DPI"}};

class CScreenshotDlg : public CItemDialog {
public:
    explicit CScreenshotDlg(QWidget* parent = nullptr);
    // A size or a colour depth chosen.
    void ApplySizeRule();
    void OnAspectClicked();
    void OnWidthEdited();

    int m_nSize = 0;
    std::uint32_t m_dwWidth = 0, m_dwHeight = 0;
    bool m_bMaintainAspect = false;
    int m_nColorDepth = 2;
    int m_nResolution = 0;

    QComboBox* m_resolutionList = nullptr;
    QComboBox* m_depthList = nullptr;
    QComboBox* m_sizeList = nullptr;
    QCheckBox* m_aspectBox = nullptr;
    QLineEdit* m_heightEdit = nullptr;
    QLineEdit* m_widthEdit = nullptr;

    // A side of 0 pixels cannot be rendered into, so the smallest side taken is 1.
    static constexpr std::uint32_t kMinSide = 1;
    static constexpr std::uint32_t kMaxSide = 2000;
    // "640 x 480": where the dialog opens when it was handed no size it could take.
    static constexpr int kOpeningPreset = 2;

protected:
    void OnInitDialog() override;
    bool OnOK() override;
};

} // namespace dialogs
