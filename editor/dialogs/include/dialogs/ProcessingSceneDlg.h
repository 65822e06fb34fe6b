#pragma once

// "Processing Scene": the progress of a scene-wide computation (task and job lines with their
// bars), Cancel, and the workers' priority. While it runs the dialog is application-modal, so
// no command can change the scene; the panes behind it keep drawing. Cancel asks the workers
// to stop at their next unit of work and waits for them; a thread is never killed.

#include <QDialog>
#include <memory>
#include <scene/level/ScenePassMonitor.h>
#include <string>

class QLabel;
class QProgressBar;
class QSlider;

// One row of the priority table: the slider position's name and the nice value it gives the
// workers.
struct ThreadPriorityRow {
    int nice;
    const char* name;
};
extern const ThreadPriorityRow g_ThreadPriorityTable[7];

// The priority slider (the UI kit's slider) behind a small interface: the dialog only moves it
// and reads it.
class PrioritySlider {
public:
    explicit PrioritySlider(QSlider* slider) : m_slider(slider) {}
    QSlider* Widget() const { return m_slider; }
    int Position() const;
    void SetPosition(int position);
    void SetRange(int low, int high);

private:
    QSlider* m_slider;
};

class CProcessingSceneDlg : public QDialog, public ScenePassMonitor {
public:
    static constexpr int kSliderId = 1271;
    static constexpr int kTaskBarId = 1288;
    static constexpr int kJobBarId = 1289;
    static constexpr int kTaskId = 1290;
    static constexpr int kJobId = 1291;
    static constexpr int kTaskStepId = 1292;
    static constexpr int kJobStepId = 1293;
    static constexpr int kPriorityId = 1313;
    static constexpr int kNormalPosition = 3;

    explicit CProcessingSceneDlg(QWidget* parent = nullptr);
    ~CProcessingSceneDlg() override;

    // ScenePassMonitor.
    void SetTaskCount(int count) override;
    void SetCurrentTask(const std::string& text) override;
    void StepTask(const std::string& text) override;
    void SetJobCount(int count) override;
    void SetCurrentJob(const std::string& text) override;
    void StepJob(const std::string& text) override;
    void PostJobText(const std::string& text) override { PostJobText(this, text); }
    void PostJobStep(const std::string& text) override { PostJobStep(this, text); }
    void SetJobProgress(std::size_t done, std::size_t total) override;
    bool Cancelled() const override { return m_bCancelled; }
    // Runs the job's work on a thread of its own and keeps the dialog alive until it ends; true
    // when it finished without a cancel.
    bool RunThread(Job& job) override;

    // From any thread: the "Current Job" line, and a step of the job's progress line and bar.
    // On the dialog's own thread they show at once, from another they are posted to it. Nothing
    // for a NULL dialog.
    static void PostJobText(CProcessingSceneDlg* dialog, const std::string& text);
    static void PostJobStep(CProcessingSceneDlg* dialog, const std::string& text);
    // Handles what is waiting for the window without waiting for more; false once cancelled
    // (also when what it handled was the cancel), else true.
    bool PumpMessages();

    // Cancel and Escape: the dialog stays open until the workers have stopped.
    void reject() override;
    // A slider move: the row's name at once, and the workers' nice value while they run. A
    // priority the system refuses puts the slider back where the workers are.
    void OnHScroll();

    std::string Text(int id) const;
    int BarValue(int id) const;
    int BarMaximum(int id) const;
    PrioritySlider& Slider() { return *m_pSlider; }
    // The lowest nice value the workers may get (tests stand in for the system's answer).
    void SetLowestNice(int nice) { m_nLowestNice = nice; }

private:
    void SetText(int id, const std::string& text);

    QProgressBar* m_progressTask = nullptr;
    QProgressBar* m_progressJob = nullptr;
    std::unique_ptr<PrioritySlider> m_pSlider;
    Job* m_pJob = nullptr;
    bool m_bRunning = false;
    bool m_bCancelled = false;
    int m_nPosition = kNormalPosition; // the row the workers run at
    int m_nLowestNice;
    int m_nJobPos = 0;
    int m_nTaskPos = 0;
};
