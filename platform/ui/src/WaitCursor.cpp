/*
 * Shows the wait cursor for the lifetime of a CWaitCursor by pushing an application override
 * cursor on construction and popping it on destruction. Each step does nothing unless the running
 * application is a QGuiApplication.
 */
#include <QCursor>
#include <QGuiApplication>
#include <platform/WaitCursor.h>

namespace platform::ui {

CWaitCursor::CWaitCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

CWaitCursor::~CWaitCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

// Replaces the top override cursor with the wait cursor without pushing a new one, so the single
// pop in the destructor still balances.
void CWaitCursor::Restore() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
}

} // namespace platform::ui
