#pragma once

// The tip of the day: one tip of "tips.txt" per opening, with "&Next Tip" for more and the
// "&Show Tips on StartUp" choice stored in the profile's "Tip" section.

#include <QDialog>
#include <dialogs/TipsFile.h>
#include <memory>
#include <platform/Profile.h>

class QCheckBox;
class QPushButton;

class CTipOfTheDayDlg : public QDialog {
public:
    static constexpr int kFrameId = 1003;
    static constexpr int kPictureId = 1000;
    static constexpr int kTextId = 1004;
    static constexpr int kStartUpId = 1001;
    static constexpr int kNextTipId = 1002;

    // Reads the settings and the first tip of `tipsPath` (the program folder's "tips.txt").
    CTipOfTheDayDlg(const platform::Profile& profile, const std::string& tipsPath, QWidget* parent = nullptr);
    ~CTipOfTheDayDlg() override;

    int m_bStartup = 1; // show at start-up
    std::string CurrentTip() const { return m_tips->DisplayTip(); }
    bool NextTipEnabled() const;

    void OnNextTip();
    void accept() override; // "&Close"

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const platform::Profile& m_profile;
    std::unique_ptr<CTipsFile> m_tips;
    QCheckBox* m_check = nullptr;
    QPushButton* m_next = nullptr;
};
