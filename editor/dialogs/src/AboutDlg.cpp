#include <QKeyEvent>
#include <QPainter>
#include <dialogs/AboutDlg.h>
#include <dialogs/VersionResource.h>
#include <platform/DialogTemplate.h>
#include <uikit/CreditsArt.h>

namespace {

platform::ui::DialogTemplate aboutTemplate() {
    using platform::ui::ControlKind;
    platform::ui::DialogTemplate t;
    t.caption = "About Quillmere";
    t.cx = 341;
    t.cy = 235;
    t.items = {{ControlKind::Frame, CAboutDlg::kCreditsId, "", 0, 58, 341, 150}};
    return t;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    platform::ui::buildDialog(this, aboutTemplate());
    m_background =
        uikit::CreditsArt::AboutBackground().scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_bCreditsPlaced = m_wndCredits.CreateFromItem(kCreditsId, CreditsText(), m_background,
                                                   uikit::CreditsArt::CreditsGradient(), this) != FALSE;
    if (m_bCreditsPlaced)
        m_wndCredits.StartScrolling();
}

QByteArray CAboutDlg::CreditsText() {
    const auto& block = ProgramVersionBlock();
    return CreditsText(block.data(), block.size());
}

QByteArray CAboutDlg::CreditsText(const std::uint8_t* versionBlock, std::size_t size) {
    QByteArray text = uikit::CreditsArt::CreditsText();
    // The version record the splash reads its build number from, so the two always agree.
    ProgramVersion v;
    ProductVersionFromBlock(versionBlock, size, v);
    const QByteArray line = QStringLiteral("${c}Version %1.%2.%3, build %4\r\n")
                                .arg(v.major)
                                .arg(v.minor)
                                .arg(v.patch)
                                .arg(v.build)
                                .toLatin1();
    // After the name and the line that says what the program is.
    int at = 0;
    for (int i = 0; i < 2 && at >= 0; ++i)
        at = text.indexOf("\r\n", at) >= 0 ? text.indexOf("\r\n", at) + 2 : -1;
    text.insert(at >= 0 ? at : text.size(), line);
    return text;
}

CAboutDlg::~CAboutDlg() {
    // The scroller is a member: it stops before the dialog's widgets go.
    m_wndCredits.StopScrolling();
    m_wndCredits.setParent(nullptr);
}

void CAboutDlg::accept() {
    m_wndCredits.StopScrolling();
    QDialog::accept();
}

void CAboutDlg::reject() {
    m_wndCredits.StopScrolling();
    QDialog::reject();
}

void CAboutDlg::hideEvent(QHideEvent* event) {
    m_wndCredits.StopScrolling();
    QDialog::hideEvent(event);
}

void CAboutDlg::mousePressEvent(QMouseEvent*) {
    accept();
}

// The box has no buttons: Return (and the keypad's Enter) is its OK, as the credits' last line
// tells; Escape cancels as in any dialog.
void CAboutDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CAboutDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(rect(), m_background);
}
