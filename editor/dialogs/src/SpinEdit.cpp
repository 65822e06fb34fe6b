/*
 * A line edit with up and down arrow buttons beside it. Each arrow click calls Step with +1 or -1.
 * Step passes the step to the m_step callback when one is set, and otherwise adds it to the edit's
 * integer, clamped to the bounds given by SetRange.
 */
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <dialogs/SpinEdit.h>

namespace dialogs {

CSpinEdit::CSpinEdit(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_edit = new QLineEdit(this);
    row->addWidget(m_edit, 1);
    m_arrows = new QWidget(this);
    auto* column = new QVBoxLayout(m_arrows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int step : {+1, -1}) {
        auto* arrow = new QToolButton(m_arrows);
        arrow->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setFixedSize(16, 11);
        // Holding an arrow repeats its clicked signal, so the value keeps stepping.
        arrow->setAutoRepeat(true);
        connect(arrow, &QToolButton::clicked, this, [this, step] { Step(step); });
        column->addWidget(arrow);
    }
    row->addWidget(m_arrows);
}

// std::clamp in Step needs low not above high, so callers must keep that order.
void CSpinEdit::SetRange(long long low, long long high) {
    m_low = low;
    m_high = high;
}

void CSpinEdit::Step(int step) {
    // With a callback the edit text is left alone and the range is not applied here.
    if (m_step) {
        m_step(step);
        return;
    }
    bool ok = false;
    const long long value = m_edit->text().trimmed().toLongLong(&ok);
    // Unparsable text restarts at m_low. With a range of 0 to 10, "10" stepped up stays 10, and
    // "abc" becomes 0.
    m_edit->setText(QString::number(std::clamp(ok ? value + step : m_low, m_low, m_high)));
}

void CSpinEdit::setEnabled(bool on) {
    QWidget::setEnabled(on);
}

} // namespace dialogs
