/*
 * A dialog that tunes the red, green and blue gamma of a surface live, with one slider per
 * channel. It runs either modal or modeless. Build loads the saved slider values and queries the
 * gamma-control interface. It also keeps the ramp that is current at that moment, so that Cancel
 * can put it back. Each slider move runs ControlsToMembers, then the lock rule, then ApplyCurves,
 * then MembersToControls. The modeless form also keeps a clipper, so that frames are not drawn
 * over the dialog. It deletes itself when closed, and its destructor clears the caller's open
 * flag.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QSlider>
#include <dialogs/GammaDlg.h>
#include <dialogs/ModalRunner.h>
#include <platform/DialogTemplate.h>
#include <platform/WindowMessages.h>
#include <settings/SavedGamma.h>

using platform::ui::ControlKind;

namespace {

// The frame is hidden because OnInitDialog only uses its id as the place for m_gammaCtrl. Cancel
// is hidden too, so OK is the only visible button.
platform::ui::DialogTemplate gammaTemplate() {
    using D = CGammaDlg;
    platform::ui::DialogTemplate t;
    t.caption = "Set Gamma";
    t.cx = 166;
    t.cy = 119;
    t.items = {
        {ControlKind::DefPushButton, IDOK, "OK", 27, 101, 50, 14},
        {ControlKind::Frame, D::IDC_FRAME, "", 9, 9, 92, 83, platform::ui::ITEM_HIDDEN},
        {ControlKind::Slider, D::IDC_RED, "", 110, 9, 9, 83},
        {ControlKind::Slider, D::IDC_GREEN, "", 130, 9, 9, 83},
        {ControlKind::Slider, D::IDC_BLUE, "", 149, 9, 9, 83},
        {ControlKind::CheckBox, D::IDC_LOCK, "Lock", 115, 105, 32, 10},
        {ControlKind::PushButton, IDCANCEL, "Cancel", 21, 61, 50, 14, platform::ui::ITEM_HIDDEN},
        {ControlKind::CenterText, -1, "R", 111, 93, 8, 8},
        {ControlKind::CenterText, -1, "G", 131, 93, 8, 8},
        {ControlKind::CenterText, -1, "B", 151, 93, 8, 8},
    };
    return t;
}

} // namespace

// The modal form takes only the surface; no DirectDraw object and no clipper are kept.
CGammaDlg::CGammaDlg(QWidget* pParent, IDirectDrawSurface7* pSurface)
    : QDialog(pParent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    Build(pSurface);
}

// The modeless form shows itself at once. A clipper exists only when a DirectDraw object is given
// and CreateClipper succeeds. The clip list is then set from where the dialog now sits.
CGammaDlg::CGammaDlg(QWidget* pParent, IDirectDrawSurface7* pSurface, IDirectDraw7* pDirectDraw)
    : QDialog(pParent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    m_bModeless = true;
    m_pDirectDraw = pDirectDraw;
    Build(pSurface);
    setModal(false);
    show();
    raise();
    if (m_pDirectDraw && SUCCEEDED(m_pDirectDraw->CreateClipper(0, &m_pClipper, nullptr)))
        UpdateClipList();
}

// Every interface is released exactly once, whichever way the dialog ends.
CGammaDlg::~CGammaDlg() {
    ReleaseInterface(m_pDirectDraw);
    // The gamma control is taken from m_gammaCtrl before its interface is released.
    m_gammaCtrl.SetGammaControl(nullptr);
    ReleaseInterface(m_pGammaControl);
    // This tells the caller of Open that the modeless dialog is gone.
    if (m_pbOpenFlag)
        *m_pbOpenFlag = false;
    // The clipper is taken off the surface before either interface is released.
    if (m_pSurface && m_pClipper)
        m_pSurface->SetClipper(nullptr);
    ReleaseInterface(m_pClipper);
    ReleaseInterface(m_pSurface);
    m_gammaCtrl.setParent(nullptr);
}

void CGammaDlg::Build(IDirectDrawSurface7* pSurface) {
    platform::ui::buildDialog(this, gammaTemplate());
    const SavedGamma saved = SavedGamma::Read();
    m_nGreen = saved.nGreen;
    m_nBlue = saved.nBlue;
    m_nRed = saved.nRed;
    m_pSurface = pSurface;
    // A surface without the gamma interface leaves m_pGammaControl null, and then Cancel has no
    // ramp to restore.
    if (m_pSurface && FAILED(m_pSurface->QueryInterface(IID_IDirectDrawGammaControl,
                                                        reinterpret_cast<void**>(&m_pGammaControl))))
        m_pGammaControl = nullptr;
    // The ramp is read before any slider value is applied, so it is the one the display had before
    // the dialog.
    if (m_pGammaControl)
        m_pGammaControl->GetGammaRamp(0, &m_rampBefore);
    OnInitDialog();
}

void CGammaDlg::OnInitDialog() {
    m_gammaCtrl.SetGammaControl(m_pGammaControl);
    m_gammaCtrl.CreateFromItem(IDC_FRAME, this);
    const std::pair<int, const char*> channels[] = {
        {IDC_RED, "red"}, {IDC_GREEN, "green"}, {IDC_BLUE, "blue"}};
    for (const auto& channel : channels) {
        const int id = channel.first;
        QSlider* slider = Slider(id);
        slider->setObjectName(channel.second); // scripted runs name the sliders
        // Slider units are twentieths: ApplyCurves multiplies by 0.05, so the range -20..20
        // becomes -1.0..1.0.
        slider->setRange(-20, 20);
        slider->setInvertedAppearance(true); // as a vertical trackbar: the minimum at the top
        slider->setTickPosition(QSlider::TicksBothSides);
        slider->setTickInterval(5);
        // Each slider passes its own id, which the lock rule in OnVScroll uses to pick the value
        // to copy.
        connect(slider, &QSlider::valueChanged, this, [this, id] { OnVScroll(id); });
    }
    // The template holds one check box, so findChild always finds the Lock box.
    connect(findChild<QCheckBox*>(), &QCheckBox::clicked, this, [this] { OnLock(); });
    MembersToControls();
    ApplyCurves();
}

QSlider* CGammaDlg::Slider(int nId) const {
    return dynamic_cast<QSlider*>(platform::ui::controlById(this, nId));
}

void CGammaDlg::ControlsToMembers() {
    m_nRed = Slider(IDC_RED)->value();
    m_nGreen = Slider(IDC_GREEN)->value();
    m_nBlue = Slider(IDC_BLUE)->value();
    m_bLock = findChild<QCheckBox*>()->isChecked();
}

void CGammaDlg::MembersToControls() {
    for (auto [id, value] : {std::pair{int(IDC_RED), m_nRed}, std::pair{int(IDC_GREEN), m_nGreen},
                             std::pair{int(IDC_BLUE), m_nBlue}}) {
        QSlider* slider = Slider(id);
        // Blocking signals stops setValue from firing valueChanged, which would call OnVScroll
        // again from inside itself.
        const QSignalBlocker quiet(slider);
        slider->setValue(value);
    }
    findChild<QCheckBox*>()->setChecked(m_bLock != FALSE);
}

void CGammaDlg::ApplyCurves() {
    // For example, a slider at 8 gives 0.4 and a slider at -20 gives -1.0.
    m_gammaCtrl.SetBlueGamma(float(m_nBlue * 0.05));
    m_gammaCtrl.SetRedGamma(float(m_nRed * 0.05));
    m_gammaCtrl.SetGreenGamma(float(m_nGreen * 0.05));
}

// With Lock on, the moved slider's value goes to all three channels. For example, moving red to 6
// sets green and blue to 6 as well. MembersToControls then moves the other two sliders without
// raising signals.
void CGammaDlg::OnVScroll(int nSliderId) {
    ControlsToMembers();
    if (m_bLock) {
        // Any id other than red or green is treated as blue.
        const int value = nSliderId == IDC_RED ? m_nRed : nSliderId == IDC_GREEN ? m_nGreen : m_nBlue;
        m_nRed = m_nGreen = m_nBlue = value;
    }
    ApplyCurves();
    MembersToControls();
}

// Turning Lock on only records it. Channels that already differ stay apart until the next slider
// move.
void CGammaDlg::OnLock() {
    ControlsToMembers();
}

// Only OK saves the values. They are read from the controls first, so the saved values are what
// the sliders show.
void CGammaDlg::OnOK() {
    ControlsToMembers();
    SavedGamma{m_nRed, m_nGreen, m_nBlue}.Write();
    Finish();
    done(Accepted);
    if (m_bModeless)
        deleteLater();
}

// The sliders were tried live: the display gets back the ramps it showed before.
void CGammaDlg::OnCancel() {
    // Once Finish has run, the ramp is left as it is.
    if (m_pGammaControl && !m_bFinished)
        m_pGammaControl->SetGammaRamp(0, &m_rampBefore);
    Finish();
    done(Rejected);
    if (m_bModeless)
        deleteLater();
}

// Only the form over game mode tells the main window it closed: that is what has the view
// take its input devices back, which the menu's form must not do outside game mode.
void CGammaDlg::Finish() {
    // Finish acts only once, however many times OK, Cancel or close reach it.
    if (m_bFinished)
        return;
    m_bFinished = true;
    if (!m_bModeless)
        return;
    // The message is posted to the top-level window of the parent. With no parent, nothing is
    // sent.
    QWidget* top = parentWidget() ? parentWidget()->window() : nullptr;
    if (top)
        PostMessageA(platform::ui::hwndFromObject(top), WM_USER_GAMMACLOSED, 0, 0);
}

// Any result other than IDOK is reported as IDCANCEL.
int CGammaDlg::DoModal() {
    return dialogs::RunModal(*this) == IDOK ? IDOK : IDCANCEL;
}

// Frames are copied to the screen everywhere but over the dialog: the clip list is the
// desktop with the dialog's rectangle cut out.
void CGammaDlg::UpdateClipList() {
    if (!m_pClipper)
        return;
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->geometry() : QRect(0, 0, 0, 0);
    // Only the part of the dialog that lies on the screen is cut out.
    const QRect dialog = frameGeometry().intersected(desktop);
    std::vector<RECT> rects;
    // Bands with no width or height are skipped, for example when the dialog touches a screen
    // edge.
    auto add = [&](int l, int t, int r, int b) {
        if (r > l && b > t)
            rects.push_back({l, t, r, b});
    };
    // QRect's right and bottom are inclusive, but RECT's are exclusive, hence the +1. A 1920-wide
    // screen at 0 gives R = 1920.
    const int L = desktop.left(), T = desktop.top(), R = desktop.right() + 1, B = desktop.bottom() + 1;
    if (dialog.isEmpty()) {
        add(L, T, R, B);
    } else {
        const int l = dialog.left(), t = dialog.top(), r = dialog.right() + 1, b = dialog.bottom() + 1;
        // The four bands are: above the dialog, to its left, to its right, and below it. For
        // example, on a 1920x1080 screen with the dialog at (100,200) sized 300x250, the bands are
        // (0,0,1920,200), (0,200,100,450), (400,200,1920,450) and (0,450,1920,1080).
        add(L, T, R, t);
        add(L, t, l, b);
        add(r, t, R, b);
        add(L, b, R, B);
    }
    m_pClipper->SetClipRects(rects.data(), DWORD(rects.size()));
    if (m_pSurface) {
        m_pSurface->SetClipper(nullptr);
        m_pSurface->SetClipper(m_pClipper);
    }
}

void CGammaDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // Each move of the dialog recomputes the hole in the clip list.
    if (m_pClipper)
        UpdateClipList();
}

// The modal form lives on the stack and is gone when Open returns. The modeless form is left on
// the heap and ends itself through deleteLater. Its open flag is set here and cleared by the
// destructor.
void CGammaDlg::Open(QWidget* pParent, ID3DUDirect3DContext* pContext, bool bModeless, bool* pbOpenFlag) {
    IDirectDrawSurface7* front = pContext ? pContext->GetFrontBuffer() : nullptr;
    if (!bModeless) {
        CGammaDlg dialog(pParent, front);
        dialog.DoModal();
        return;
    }
    IDirectDraw7* directDraw = pContext ? pContext->GetDirectDraw() : nullptr;
    if (pbOpenFlag)
        *pbOpenFlag = true;
    auto* dialog = new CGammaDlg(pParent, front, directDraw);
    dialog->m_pbOpenFlag = pbOpenFlag;
}
