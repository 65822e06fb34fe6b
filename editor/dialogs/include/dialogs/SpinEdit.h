#pragma once

// An edit with the up and down arrows of a spin control beside it. The arrows do not change
// the text themselves: each click reports a step of +1 or -1 to the owner, which works out the
// new text (the light dialog's steps parse units out of the text, for example).

#include <QLineEdit>
#include <QWidget>
#include <functional>

namespace dialogs {

class CSpinEdit : public QWidget {
public:
    explicit CSpinEdit(QWidget* parent = nullptr);
    QLineEdit* Edit() const { return m_edit; }
    QString Text() const { return m_edit->text(); }
    void SetText(const QString& text) { m_edit->setText(text); }
    // The default step handler adds the step to the whole number in the edit, within the range.
    void SetRange(long long low, long long high);
    void SetStepHandler(std::function<void(int step)> handler) { m_step = std::move(handler); }
    void Step(int step);
    void setEnabled(bool on);

private:
    QLineEdit* m_edit = nullptr;
    QWidget* m_arrows = nullptr;
    long long m_low = 0, m_high = 100;
    std::function<void(int)> m_step;
};

} // namespace dialogs
