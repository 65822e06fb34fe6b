/*
 * Runs a long scene-processing job on a separate thread while showing its progress, and lets the
 * user cancel it or change the workers' priority. The dialog is built from a template; BarAt swaps
 * the two frame placeholders for progress bars, and the slider's positions index
 * g_ThreadPriorityTable. RunThread starts job.work on a coordinator thread and spins a local event
 * loop, whose 50 ms timer polls job.progress until the work ends. reject and the slider reach the
 * running job only through its cancel and setNice callbacks, and code on other threads updates the
 * job label and bar through PostJobText and PostJobStep.
 */
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <dialogs/ProcessingSceneDlg.h>
#include <platform/DialogTemplate.h>
#include <scene/level/HeavyPass.h>
#include <thread>
#include <uikit/CustomSliderCtrl.h>

// Maps each slider position to a nice value, lowest priority first. A smaller nice means a higher
// priority, so raising priority needs negative values that the system may refuse.
const ThreadPriorityRow g_ThreadPriorityTable[7] = {
    {19, "Idle"},         {10, "Slowest"},  {5, "Below Normal"},    {0, "Normal"},
    {-5, "Above Normal"}, {-10, "Fastest"}, {-20, "Time critical"},
};

namespace {

platform::ui::DialogTemplate processingTemplate() {
    using platform::ui::ControlKind;
    using D = CProcessingSceneDlg;
    platform::ui::DialogTemplate t;
    t.caption = "Processing Scene";
    t.cx = 250;
    t.cy = 190;
    t.items = {
        {ControlKind::GroupBox, -1, "Tasks :", 7, 7, 236, 60},
        {ControlKind::LeftText, -1, "Current Task :", 14, 20, 52, 8},
        {ControlKind::LeftText, D::kTaskId, "", 68, 20, 168, 8},
        {ControlKind::LeftText, -1, "Progress :", 14, 32, 52, 8},
        {ControlKind::LeftText, D::kTaskStepId, "", 68, 32, 168, 8},
        {ControlKind::Frame, D::kTaskBarId, "", 14, 46, 222, 11},
        {ControlKind::GroupBox, -1, "Job", 7, 72, 236, 94},
        {ControlKind::LeftText, -1, "Current Job :", 14, 85, 52, 8},
        {ControlKind::LeftText, D::kJobId, "", 68, 85, 168, 8},
        {ControlKind::LeftText, -1, "Progress :", 14, 97, 52, 8},
        {ControlKind::LeftText, D::kJobStepId, "", 68, 97, 168, 8},
        {ControlKind::Frame, D::kJobBarId, "", 14, 110, 222, 11},
        {ControlKind::LeftText, -1, "Thread priority :", 14, 129, 80, 8},
        {ControlKind::Slider, D::kSliderId, "", 14, 140, 150, 16},
        {ControlKind::LeftText, D::kPriorityId, "", 170, 144, 66, 8},
        {ControlKind::PushButton, IDCANCEL, "Cancel", 193, 171, 50, 14},
    };
    return t;
}

// Puts a progress bar over the frame that holds id and hides the frame. It returns null when no
// such control exists, and the dialog's members check for that before using a bar.
QProgressBar* BarAt(QWidget* dialog, int id) {
    QWidget* frame = platform::ui::controlById(dialog, id);
    if (!frame)
        return nullptr;
    auto* bar = new QProgressBar(dialog);
    bar->setGeometry(frame->geometry());
    bar->setTextVisible(false);
    bar->setRange(0, 0 + 1);
    bar->setValue(0);
    frame->hide();
    return bar;
}

} // namespace

// A missing slider reads as the normal position and ignores writes, so the dialog still works when
// no QSlider holds kSliderId.
int PrioritySlider::Position() const {
    return m_slider ? m_slider->value() : CProcessingSceneDlg::kNormalPosition;
}

void PrioritySlider::SetPosition(int position) {
    if (m_slider)
        m_slider->setValue(position);
}

void PrioritySlider::SetRange(int low, int high) {
    if (m_slider)
        m_slider->setRange(low, high);
}

CProcessingSceneDlg::CProcessingSceneDlg(QWidget* parent)
    : QDialog(parent), m_nLowestNice(HeavyPass::LowestNiceAllowed()) {
    platform::ui::buildDialog(this, processingTemplate());
    m_progressTask = BarAt(this, kTaskBarId);
    m_progressJob = BarAt(this, kJobBarId);
    // The kit's slider takes the template's place.
    auto* slider = new uikit::CCustomSliderCtrl(Qt::Horizontal, this);
    // If subclassing fails, the kit slider is dropped and whatever widget holds kSliderId is used
    // instead. If that widget is not a QSlider, the wrapper holds null.
    if (!slider->SubclassDlgItem(kSliderId, this))
        delete slider;
    m_pSlider =
        std::make_unique<PrioritySlider>(qobject_cast<QSlider*>(platform::ui::controlById(this, kSliderId)));
    m_pSlider->SetRange(0, 6);
    m_pSlider->SetPosition(kNormalPosition);
    if (QSlider* s = m_pSlider->Widget()) {
        s->setTickPosition(QSlider::TicksBelow);
        s->setPageStep(1);
        connect(s, &QSlider::valueChanged, this, [this] { OnHScroll(); });
    }
    SetText(kPriorityId, g_ThreadPriorityTable[kNormalPosition].name);
    setWindowModality(Qt::ApplicationModal);
}

CProcessingSceneDlg::~CProcessingSceneDlg() = default;

void CProcessingSceneDlg::SetText(int id, const std::string& text) {
    if (auto* label = qobject_cast<QLabel*>(platform::ui::controlById(this, id)))
        label->setText(QString::fromStdString(text));
}

std::string CProcessingSceneDlg::Text(int id) const {
    auto* label = qobject_cast<QLabel*>(platform::ui::controlById(this, id));
    return label ? label->text().toStdString() : std::string();
}

int CProcessingSceneDlg::BarValue(int id) const {
    const QProgressBar* bar = id == kTaskBarId ? m_progressTask : m_progressJob;
    return bar ? bar->value() : 0;
}

int CProcessingSceneDlg::BarMaximum(int id) const {
    const QProgressBar* bar = id == kTaskBarId ? m_progressTask : m_progressJob;
    return bar ? bar->maximum() : 0;
}

// The task counter is never reset, and this call counts as the first step. For example, with
// m_nTaskPos 0, SetTaskCount(3) shows 0 of 3 and the next StepTask shows 1.
void CProcessingSceneDlg::SetTaskCount(int count) {
    if (m_progressTask) {
        m_progressTask->setRange(0, count);
        m_progressTask->setValue(m_nTaskPos);
    }
    ++m_nTaskPos;
}

void CProcessingSceneDlg::SetCurrentTask(const std::string& text) {
    SetText(kTaskId, text);
}

void CProcessingSceneDlg::StepTask(const std::string& text) {
    SetText(kTaskStepId, text);
    if (m_progressTask)
        m_progressTask->setValue(m_nTaskPos);
    ++m_nTaskPos;
}

// Each job restarts its own counter. After SetJobCount(2), three StepJob calls show 1, 2 and 2,
// because std::min holds the last one at the maximum.
void CProcessingSceneDlg::SetJobCount(int count) {
    m_nJobPos = 0;
    if (m_progressJob) {
        m_progressJob->setRange(0, count);
        m_progressJob->setValue(m_nJobPos);
    }
    ++m_nJobPos;
}

void CProcessingSceneDlg::SetCurrentJob(const std::string& text) {
    SetText(kJobId, text);
}

void CProcessingSceneDlg::StepJob(const std::string& text) {
    SetText(kJobStepId, text);
    if (m_progressJob)
        m_progressJob->setValue(std::min(m_nJobPos, m_progressJob->maximum()));
    ++m_nJobPos;
}

void CProcessingSceneDlg::SetJobProgress(std::size_t done, std::size_t total) {
    if (!m_progressJob || !total)
        return;
    // Large counts are shown in thousandths: the bar holds an int.
    m_progressJob->setRange(0, 1000);
    // For example, 3 done of 7 gives 3000 / 7 = 428. The new range replaces the one SetJobCount
    // set, so later StepJob calls are clamped against 1000.
    m_progressJob->setValue(static_cast<int>(done * 1000 / total));
}

// Can be called from any thread. On the dialog's thread it updates directly; otherwise the call is
// queued to that thread with its own copy of text.
void CProcessingSceneDlg::PostJobText(CProcessingSceneDlg* dialog, const std::string& text) {
    if (!dialog)
        return;
    if (QThread::currentThread() == dialog->thread())
        dialog->SetCurrentJob(text);
    else
        QMetaObject::invokeMethod(
            dialog, [dialog, text] { dialog->SetCurrentJob(text); }, Qt::QueuedConnection);
}

void CProcessingSceneDlg::PostJobStep(CProcessingSceneDlg* dialog, const std::string& text) {
    if (!dialog)
        return;
    if (QThread::currentThread() == dialog->thread())
        dialog->StepJob(text);
    else
        QMetaObject::invokeMethod(
            dialog, [dialog, text] { dialog->StepJob(text); }, Qt::QueuedConnection);
}

// The events processed here may deliver reject, so the flag is checked again afterwards. A false
// result tells the caller to stop.
bool CProcessingSceneDlg::PumpMessages() {
    if (m_bCancelled)
        return false;
    QApplication::processEvents(QEventLoop::AllEvents);
    return !m_bCancelled;
}

bool CProcessingSceneDlg::RunThread(Job& job) {
    m_pJob = &job;
    m_bRunning = true;
    m_nPosition = kNormalPosition;
    // Above Normal only as far as the system lets this user raise a thread's priority.
    int highest = kNormalPosition;
    // Walks up from the normal position while the next row's nice value is still allowed. For
    // example, with m_nLowestNice at -10 the walk stops at Fastest (-10), because Time critical's
    // -20 is below the limit.
    while (highest < 6 && g_ThreadPriorityTable[highest + 1].nice >= m_nLowestNice)
        ++highest;
    {
        // m_bRunning and m_pJob are already set, so a valueChanged caused by the range change
        // would reach OnHScroll and call setNice. Blocking the signal leaves the workers' priority
        // untouched.
        const QSignalBlocker quiet(m_pSlider->Widget());
        m_pSlider->SetRange(0, highest);
    }
    std::atomic<bool> ended{false};
    bool result = false;
    // The thread captures result, ended and job by reference. It is joined below before those
    // locals go out of scope, and the join also makes result safe to read.
    std::thread coordinator([&] {
        result = job.work();
        ended.store(true);
    });
    if (!isVisible())
        show();
    // A cancel already asked for (during the preparation) stops the workers at once.
    if (m_bCancelled && job.cancel)
        job.cancel();
    QEventLoop loop;
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (job.progress && !m_bCancelled)
            job.progress();
        if (ended.load())
            loop.quit();
    });
    timer.start();
    // If the work has already ended, the loop is skipped instead of waiting for a timer tick to
    // quit it.
    if (!ended.load())
        loop.exec();
    coordinator.join();
    m_bRunning = false;
    m_pJob = nullptr;
    // A cancelled run reports failure even when job.work returned true.
    return result && !m_bCancelled;
}

// Does not call QDialog::reject, so the dialog stays open. It records the cancel only once and
// asks a running job to stop, while RunThread returns only after the worker has ended.
void CProcessingSceneDlg::reject() {
    if (m_bCancelled)
        return;
    m_bCancelled = true;
    if (m_bRunning && m_pJob) {
        SetText(kJobStepId, "Waiting for thread to terminate...");
        if (m_pJob->cancel)
            m_pJob->cancel();
    }
}

void CProcessingSceneDlg::OnHScroll() {
    const int position = m_pSlider->Position();
    if (position < 0 || position > 6)
        return;
    // Without a running job that accepts priority changes, the slider snaps back. That SetPosition
    // re-enters this method once, which sets the same value again and emits nothing.
    if (!m_bRunning || m_bCancelled || !m_pJob || !m_pJob->setNice) {
        m_pSlider->SetPosition(m_nPosition);
        return;
    }
    if (position == m_nPosition)
        return;
    // On success the chosen row becomes the current one. The label below always names the row the
    // workers run at.
    if (m_pJob->setNice(g_ThreadPriorityTable[position].nice)) {
        m_nPosition = position;
    } else {
        // Raising needs a right the user may not have: the slider stays where the workers run.
        const QSignalBlocker quiet(m_pSlider->Widget());
        m_pSlider->SetPosition(m_nPosition);
    }
    SetText(kPriorityId, g_ThreadPriorityTable[m_nPosition].name);
}
