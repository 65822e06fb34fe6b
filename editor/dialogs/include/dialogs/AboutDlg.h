#pragma once

// The about box: a captionless picture with the credits scrolling over its lower part.

#include <QDialog>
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
    bool CreditsPlaced() const { return m_bCreditsPlaced; }

    void accept() override;
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    uikit::CScrollTextWnd m_wndCredits;
    QImage m_background;
    bool m_bCreditsPlaced = false;
};
