#pragma once

// The about box: a captionless picture with the credits scrolling over its lower part.

#include <QDialog>
#include <cstddef>
#include <cstdint>
#include <uikit/ScrollTextWnd.h>

class CAboutDlg : public QDialog {
public:
    static constexpr int kCreditsId = 1221;

    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

    uikit::CScrollTextWnd& Credits() { return m_wndCredits; }
    // The credits the box scrolls: the program's credits with its version and build number
    // after its name, so both show as soon as the box opens.
    static QByteArray CreditsText();
    // The same with the version and build number read from a version block (the program's
    // own above), the record the splash's build line comes from too.
    static QByteArray CreditsText(const std::uint8_t* versionBlock, std::size_t size);
    bool CreditsPlaced() const { return m_bCreditsPlaced; }

    void accept() override;
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    uikit::CScrollTextWnd m_wndCredits;
    QImage m_background;
    bool m_bCreditsPlaced = false;
};
