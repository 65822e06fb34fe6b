#pragma once

// The splash window of start-up: the program's picture, its build number and a status line
// that start-up and the module libraries write to. One exists at a time (g_pSplashWnd);
// CloseSplash lets it live one more second.

#include <QDialog>
#include <QFont>
#include <QTimer>
#include <functional>
#include <string>

class QLabel;

class CSplashWnd : public QDialog {
public:
    static constexpr int kStatusId = 1000;
    static constexpr int kBuildLineId = 1229;
    static constexpr int kNoticeId = 1230;
    static constexpr int kCloseDelayMs = 1000;

    CSplashWnd();
    ~CSplashWnd() override;

    void SetStatus(const std::string& text);
    std::string StatusText() const;
    int BuildNumber() const { return m_nBuildNumber; }
    std::string BuildLineText() const;
    // The build line's font: italic Verdana, 13 pixels high.
    static QFont BuildLineFont();
    // Starts timer 1: the window goes when it fires.
    void StartCloseTimer();
    bool CloseTimerActive() const { return m_closeTimer.isActive(); }

    static constexpr const char* kNoticeText = "Quillmere for Linux. Made by the Quillmere developers.";

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnInitDialog();
    void OnCloseTimer();
    void DrawBuildLine(QPainter& p, const QRect& rc);
    void DrawNotice(QPainter& p, const QRect& rc);

    int m_nBuildNumber = 0;
    QLabel* m_status = nullptr;
    QImage m_picture;
    QTimer m_closeTimer;
};

extern CSplashWnd* g_pSplashWnd;

bool ShowSplash();
void CloseSplash();
void SetSplashStatus(const char* text);
// Destroys a splash that is still waiting for its timer (at the program's very end).
void DestroySplashNow();
// Sees every status text the splash shows (the scripted driver logs them).
void SetSplashStatusObserver(std::function<void(const std::string&)> observer);
