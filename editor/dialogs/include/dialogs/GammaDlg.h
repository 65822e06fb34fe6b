#pragma once

// "Set Gamma": three sliders, one per colour channel, with the curves they give drawn and
// applied live to the picture. Modal from the View menu; modeless over game mode, where
// frames are copied to the screen around it. Cancel puts back the ramps shown before.

#include <QDialog>
#include <platform/D3DU.h>
#include <platform/DirectDraw.h>
#include <uikit/GammaCtrl.h>

class QSlider;
class QAbstractButton;

class CGammaDlg : public QDialog {
public:
    enum : int {
        IDD = 140,
        IDC_FRAME = 1233,
        IDC_RED = 1234,
        IDC_GREEN = 1235,
        IDC_BLUE = 1236,
        IDC_LOCK = 1045
    };

    // Modal: takes over the caller's reference to the surface (which may be NULL).
    CGammaDlg(QWidget* pParent, IDirectDrawSurface7* pSurface);
    // Modeless: takes over both references, shows itself and deletes itself when it ends.
    CGammaDlg(QWidget* pParent, IDirectDrawSurface7* pSurface, IDirectDraw7* pDirectDraw);
    ~CGammaDlg() override;
    CGammaDlg(const CGammaDlg&) = delete;
    CGammaDlg& operator=(const CGammaDlg&) = delete;

    int DoModal();

    // The gamma command and game mode's gamma key: the dialog over `pParent` on the display of
    // `pContext` (may be NULL). Modeless, `*pbOpenFlag` is set while the dialog is up.
    static void Open(QWidget* pParent, ID3DUDirect3DContext* pContext, bool bModeless, bool* pbOpenFlag);

    // A slider moved: the members from the controls, the locked channels following it, the
    // curves recomputed and applied.
    void OnVScroll(int nSliderId);
    void OnLock();
    void OnOK();
    void OnCancel();
    void UpdateClipList();

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

    uikit::CGammaCtrl& GammaCtrl() { return m_gammaCtrl; }
    QSlider* Slider(int nId) const;
    bool HasGammaControl() const { return m_pGammaControl != nullptr; }

    bool* m_pbOpenFlag = nullptr;
    BOOL m_bLock = FALSE;
    int m_nGreen = 0, m_nBlue = 0, m_nRed = 0;

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    void Build(IDirectDrawSurface7* pSurface);
    void OnInitDialog();
    void ApplyCurves();
    void ControlsToMembers();
    void MembersToControls();
    void Finish();

    IDirectDrawGammaControl* m_pGammaControl = nullptr;
    bool m_bModeless = false;
    IDirectDrawClipper* m_pClipper = nullptr;
    IDirectDraw7* m_pDirectDraw = nullptr;
    IDirectDrawSurface7* m_pSurface = nullptr;
    uikit::CGammaCtrl m_gammaCtrl;
    DDGAMMARAMP m_rampBefore{}; // what the display showed when the dialog opened
    bool m_bFinished = false;
};
