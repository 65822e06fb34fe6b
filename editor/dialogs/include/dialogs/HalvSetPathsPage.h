#pragma once

// "Paths": the standard folders for levels, models, sounds, textures and images, and the
// choice among the recorded game installations.

#include <QString>
#include <QVariant>
#include <array>
#include <dialogs/HalvSetPage.h>
#include <vector>

class CHalvSetPathsPage : public CHalvSetPage {
public:
    enum : int {
        IDD = 154,
        IDC_INSTALLATION = 1001,
        IDC_LEVELS,
        IDC_MODELS,
        IDC_SOUNDS,
        IDC_TEXTURES,
        IDC_IMAGES,
        IDC_BROWSE_FIRST = 1011, // in the order of the five edits
    };
    static constexpr const char* kInstallationsKey = "SOFTWARE\\Brannock Software Development\\Halvorn\\";
    static constexpr const char* kCurrentKey =
        "SOFTWARE\\Brannock Software Development\\Halvorn\\Packwell\\ZorFolder\\";

    CHalvSetPathsPage();

    void OnExchange(BOOL bLoad) override;
    // "Browse..." of edit i (0 levels ... 4 images): a chosen folder replaces the path, a
    // cancelled question keeps it.
    void Browse(int i);
    // The installation texts as recorded, "Installation Folder 0", 1, ... up to the first gap.
    static std::vector<std::string> ReadInstallations();
    static std::string ReadCurrentInstallation();

    std::string m_szRIFLevelPath;
    std::string m_szRIFModelPath;
    std::string m_szSoundsPath;
    std::string m_szTexturesPath;
    std::string m_szImagePath;
    // The installation chosen in the list, written as "Current" when the dialog is confirmed.
    std::string m_strChosenInstallation;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(platform::ui::CDataExchange* pDX) override;

private:
    std::string& Path(int i);
    // The installation text whose number an entry of the list carries.
    const std::string& Installation(const QVariant& data) const;
    static QString ShownPath(const std::string& bytes);
    static bool BeginsWithIgnoringCase(const std::string& text, const std::string& prefix);

    std::vector<std::string> m_installations;
    // What each of the five edits showed when the path was put there: an edit that still shows
    // it was not edited, and its path keeps the bytes read.
    std::array<QString, 5> m_shownPath;

    std::array<char, 4> m_trackedText[5]{};
};
