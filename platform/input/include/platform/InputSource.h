#pragma once

// Where the DirectInput devices get their input: the key and mouse events of one widget
// (the view), watched through an event filter, or events injected by a test. It keeps the
// keyboard state by DIK code, the mouse buttons, and running totals of relative motion from
// which every acquired mouse device takes the part moved since its last read.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <array>
#include <platform/DirectInput.h>
#include <vector>

class QWidget;

namespace platform::input {

// A device that wants to hear when its input is taken away: the window lost activation, or
// the source itself is going (sourceGone).
class InputListener {
public:
    virtual void inputLost(bool sourceGone) = 0;

protected:
    ~InputListener() = default;
};

class QM_INPUT_API InputSource : public QObject {
    Q_OBJECT
public:
    // A source without a widget: only injected events reach it, and it counts as in the
    // foreground until told otherwise.
    InputSource();
    // Watches `widget` (which gets mouse tracking and keyboard focus on click); `window` is
    // the handle devices name in SetCooperativeLevel to pick this source (NULL: none).
    explicit InputSource(QWidget* widget, HWND window = nullptr);
    ~InputSource() override;

    // The source a device uses: the one registered for `window`, else the newest.
    static InputSource* forWindow(HWND window);
    static InputSource* current();

    QWidget* widget() const { return m_widget; }
    HWND window() const { return m_window; }

    // Foreground: the widget's window is the active one (or, without a widget, as set).
    bool isForeground() const;

    // Relative mouse: with recentring on, the cursor is put back to the widget's centre after
    // every move (and the mouse grabbed), so motion never stops at the screen's edge.
    void setRecentring(bool on);
    bool recentring() const { return m_recentring; }

    const std::array<BYTE, 256>& keys() const { return m_keys; }
    const std::array<BYTE, 8>& buttons() const { return m_buttons; }
    // Running totals of relative motion since the source was made.
    long long totalX() const { return m_totalX; }
    long long totalY() const { return m_totalY; }
    long long totalZ() const { return m_totalZ; }

    // The entry points of the event filter, open to tests.
    void injectKey(BYTE dik, bool down);
    void injectMouseMove(int dx, int dy);
    void injectWheel(int dz);
    void injectButton(int index, bool down);
    void setForeground(bool foreground); // without a widget only
    // Everything is released and foreground devices are told their input is lost.
    void loseInput();

    void addListener(InputListener* listener);
    void removeListener(InputListener* listener);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveTo(const QPoint& position);

    QPointer<QWidget> m_widget;
    bool m_watchesWidget = false; // made for a widget (which may be gone by now)
    HWND m_window = nullptr;
    bool m_foreground = true;
    bool m_recentring = false;
    bool m_havePosition = false;
    QPoint m_lastPosition;
    std::array<BYTE, 256> m_keys{};
    std::array<BYTE, 8> m_buttons{};
    long long m_totalX = 0, m_totalY = 0, m_totalZ = 0;
    std::vector<InputListener*> m_listeners;
};

} // namespace platform::input
