#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <dialogs/DialogArt.h>
#include <dialogs/SplashWnd.h>
#include <dialogs/VersionResource.h>
#include <platform/DialogTemplate.h>
#include <platform/Prompts.h>
#include <platform/WindowsFonts.h>

CSplashWnd* g_pSplashWnd = nullptr;

namespace {

std::function<void(const std::string&)>& statusObserver() {
    static std::function<void(const std::string&)> observer;
    return observer;
}

// A static control whose drawing the splash does itself (the owner-drawn style).
class OwnerDrawStatic : public QWidget {
public:
    using Draw = std::function<void(QPainter&, const QRect&)>;
    OwnerDrawStatic(QWidget* parent, Draw draw) : QWidget(parent), m_draw(std::move(draw)) {
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        m_draw(p, rect());
    }

private:
    Draw m_draw;
};

platform::ui::DialogTemplate splashTemplate() {
    using platform::ui::ControlKind;
    platform::ui::DialogTemplate t;
    t.cx = 269;
    t.cy = 230;
    t.items = {
        {ControlKind::LeftText, CSplashWnd::kStatusId, "", 0, 219, 268, 11},
    };
    return t;
}

} // namespace

CSplashWnd::CSplashWnd()
    : QDialog(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    OnInitDialog();
    m_closeTimer.setSingleShot(true);
    connect(&m_closeTimer, &QTimer::timeout, this, [this] { OnCloseTimer(); });
}

CSplashWnd::~CSplashWnd() {
    if (g_pSplashWnd == this)
        g_pSplashWnd = nullptr;
    if (platform::ui::stepAsideWindow() == this)
        platform::ui::setStepAsideWindow(nullptr);
}

void CSplashWnd::OnInitDialog() {
    const platform::ui::DialogUnits units = platform::ui::buildDialog(this, splashTemplate());
    m_picture = dialogs::DialogArt::SplashPicture(size());
    const auto& block = ProgramVersionBlock();
    m_nBuildNumber = BuildNumberFromBlock(block.data(), block.size());

    m_status = qobject_cast<QLabel*>(platform::ui::controlById(this, kStatusId));
    if (m_status) {
        m_status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_status->setAutoFillBackground(true);
    }
    SetStatus("Loading ... (please wait)");

    auto* build = new OwnerDrawStatic(this, [this](QPainter& p, const QRect& rc) { DrawBuildLine(p, rc); });
    // The line is as wide as its text needs (and a little more: an italic last glyph leans past
    // its advance), up to the picture's right edge. A four-digit build number does not fit the
    // template's 69 units in the line's font and lost its last digits.
    QRect buildRect = units.toPixels(133, 148, 69, 22);
    const int textWidth =
        QFontMetrics(BuildLineFont()).horizontalAdvance(QString::fromStdString(BuildLineText()));
    buildRect.setWidth(std::min(std::max(buildRect.width(), textWidth + 4), width() - buildRect.left()));
    build->setGeometry(buildRect);
    platform::ui::setControlId(build, kBuildLineId);
    auto* notice = new OwnerDrawStatic(this, [this](QPainter& p, const QRect& rc) { DrawNotice(p, rc); });
    notice->setGeometry(units.toPixels(1, 7, 16, 172));
    platform::ui::setControlId(notice, kNoticeId);

    // Centred on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

void CSplashWnd::SetStatus(const std::string& text) {
    if (m_status) {
        m_status->setText(QString::fromStdString(text));
        // At once: start-up is busy and the event loop is not running yet.
        m_status->repaint();
    }
    if (statusObserver())
        statusObserver()(text);
}

std::string CSplashWnd::StatusText() const {
    return m_status ? m_status->text().toStdString() : std::string();
}

std::string CSplashWnd::BuildLineText() const {
    return "Preview 3 Build " + std::to_string(m_nBuildNumber);
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(rect(), m_picture);
}

QFont CSplashWnd::BuildLineFont() {
    return platform::ui::windowsFont("Verdana", -13, 400, true);
}

void CSplashWnd::DrawBuildLine(QPainter& p, const QRect& rc) {
    p.setFont(BuildLineFont());
    p.setPen(Qt::white);
    p.drawText(rc, Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(BuildLineText()));
}

void CSplashWnd::DrawNotice(QPainter& p, const QRect& rc) {
    p.setFont(platform::ui::windowsFont("Verdana", -10, 400, true));
    p.setPen(QColor(200, 200, 128));
    p.translate(rc.bottomLeft());
    p.rotate(-90); // running upwards from the bottom-left corner
    p.drawText(QRect(0, 0, rc.height(), rc.width()), Qt::AlignLeft | Qt::AlignVCenter, kNoticeText);
}

void CSplashWnd::StartCloseTimer() {
    m_closeTimer.start(kCloseDelayMs);
}

void CSplashWnd::OnCloseTimer() {
    // No prompt is owned by the splash, so it goes on time even while one is open; standing
    // aside for it, it does not come back.
    if (platform::ui::stepAsideWindow() == this)
        platform::ui::setStepAsideWindow(nullptr);
    hide();
    if (g_pSplashWnd == this)
        g_pSplashWnd = nullptr;
    deleteLater();
}

bool ShowSplash() {
    if (g_pSplashWnd)
        return true;
    g_pSplashWnd = new CSplashWnd();
    g_pSplashWnd->setObjectName("splash");
    g_pSplashWnd->show();
    g_pSplashWnd->raise();
    // The splash stays above the other windows, and a window manager keeps it above every dialog
    // too: while a message box, question or dialog is open it steps aside, so that nothing asked
    // during start-up opens behind it.
    platform::ui::setStepAsideWindow(g_pSplashWnd);
    return true;
}

void CloseSplash() {
    if (g_pSplashWnd)
        g_pSplashWnd->StartCloseTimer();
}

void SetSplashStatus(const char* text) {
    if (g_pSplashWnd)
        g_pSplashWnd->SetStatus(text ? text : "");
}

void DestroySplashNow() {
    delete g_pSplashWnd;
    g_pSplashWnd = nullptr;
}

void SetSplashStatusObserver(std::function<void(const std::string&)> observer) {
    statusObserver() = std::move(observer);
}
