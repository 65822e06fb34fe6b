#pragma once

// A borderless popup that shows an existing control next to an anchor rectangle and gives
// the control back to its former parent when it closes (deactivation, Escape, cancel mode).
// Made with new; the frame deletes itself when it closes or when CreatePopup fails.

#include <QPointer>
#include <QWidget>
#include <platform/WinUser.h>

namespace uikit {

inline constexpr UINT WM_CANCELMODE = 0x001F;

// Answers of the key and mouse operations of a popup callback.
inline constexpr int POPUP_HANDLED = 1;
inline constexpr int POPUP_HANDLED_CLOSE = 2;
inline constexpr int POPUP_CLOSE = 3;

class IPopupCallback {
public:
    virtual ~IPopupCallback() = default;
    virtual BOOL CanOpen() = 0;
    virtual void Opened() = 0;
    virtual void Closed(BOOL bByUser) = 0;
    virtual int OnKeyDown(WPARAM key, int x, int y) = 0;
    virtual int OnLButtonDown(WPARAM keys, int x, int y) = 0;
    virtual int OnLButtonUp(WPARAM keys, int x, int y) = 0;
    // The callback for messages of a window other than the control.
    virtual IPopupCallback* FromWindow(QWidget* window) = 0;
};

class CQxPopupFrame : public QWidget {
public:
    CQxPopupFrame();
    ~CQxPopupFrame() override;

    // Shows pControl in the popup below (or, near the screen's edges, above and right-aligned
    // to) lprcAnchor, in screen coordinates. FALSE, with the object deleted, when there is no
    // control, the callback refuses, or the frame cannot be made.
    BOOL CreatePopup(QWidget* pControl, QWidget* pAnchor, const QRect* lprcAnchor, IPopupCallback* pCallback);

    // Where a popup of the given size opens for an anchor on a screen of the given size.
    static QRect PlacePopup(const QRect& anchor, const QSize& control, const QSize& screen);

    // Closes as a deactivation would (once).
    void ClosePopup(BOOL bByUser);
    bool IsClosed() const { return m_bClosed; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    IPopupCallback* CallbackFor(QObject* watched) const;

    QPointer<QWidget> m_pAnchor;
    QPointer<QWidget> m_pControl;
    IPopupCallback* m_pCallback = nullptr;
    QPointer<QWidget> m_hOldParent;
    QRect m_rcOldGeometry;
    bool m_bClosed = false;
};

} // namespace uikit
