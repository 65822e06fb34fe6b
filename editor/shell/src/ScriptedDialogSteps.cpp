#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <platform/WinUser.h>
#include <shell/ScriptedDialogSteps.h>
#include <sstream>

namespace shell {

namespace {

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

bool IsNumber(const std::string& text) {
    if (text.empty())
        return false;
    char* end = nullptr;
    std::strtol(text.c_str(), &end, 10);
    return end && !*end;
}

void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

bool ScriptedDialogSteps::Queue(const std::string& step, std::string* error) {
    std::vector<std::string> words = Words(step);
    const std::string verb = words.empty() ? std::string() : words.front();
    bool ok = false;
    if (verb == "click")
        ok = words.size() == 2;
    else if (verb == "set-text" || verb == "expect-text")
        ok = words.size() >= 2;
    else if (verb == "select" || verb == "expect-rows")
        ok = words.size() == 3 && IsNumber(words[2]);
    else if (verb == "expect-checked")
        ok = words.size() == 3 && (words[2] == "0" || words[2] == "1");
    else if (verb == "screenshot")
        ok = words.size() == 2;
    else if (verb == "drag")
        ok = words.size() == 6 && IsNumber(words[2]) && IsNumber(words[3]) && IsNumber(words[4]) &&
             IsNumber(words[5]);
    else if (verb == "end")
        ok = words.size() == 2 && (words[1] == "IDOK" || words[1] == "IDCANCEL");
    if (!ok) {
        if (error)
            *error = "unknown or incomplete dialog step \"" + step + "\"";
        return false;
    }
    if (verb == "set-text" || verb == "expect-text") {
        // The text is everything after the name, spaces included.
        const auto at = step.find(words[1], step.find(verb) + verb.size()) + words[1].size();
        words.resize(2);
        words.push_back(at < step.size() ? step.substr(at + 1) : std::string());
    }
    m_steps.push_back(std::move(words));
    return true;
}

int ScriptedDialogSteps::Run(QDialog& dialog, bool* failed) {
    if (failed)
        *failed = false;
    int result = IDCANCEL;
    std::vector<std::vector<std::string>> steps;
    steps.swap(m_steps);
    for (const std::vector<std::string>& words : steps) {
        QApplication::processEvents();
        if (!RunStep(dialog, words, result)) {
            if (failed)
                *failed = true;
            return IDCANCEL;
        }
    }
    QApplication::processEvents();
    return result;
}

bool ScriptedDialogSteps::RunStep(QDialog& dialog, const std::vector<std::string>& words, int& result) {
    const std::string& verb = words[0];
    if (verb == "end") {
        result = words[1] == "IDOK" ? IDOK : IDCANCEL;
        m_log("dialog-end", words[1]);
        return true;
    }
    if (verb == "screenshot") {
        const QImage shot = dialog.grab().toImage();
        const bool saved = !shot.isNull() && shot.save(QString::fromStdString(words[1]), "PNG");
        m_log(saved ? "screenshot" : "FAIL", saved ? words[1] : "cannot save the screenshot " + words[1]);
        return saved;
    }
    QWidget* target = dialog.findChild<QWidget*>(QString::fromStdString(words[1]));
    if (!target) {
        m_log("FAIL", "the dialog \"" + dialog.windowTitle().toStdString() + "\" has no control " + words[1]);
        return false;
    }
    if (verb == "click") {
        auto* button = qobject_cast<QAbstractButton*>(target);
        if (!button || !button->isEnabled()) {
            m_log("FAIL", words[1] + " is no enabled button");
            return false;
        }
        button->click();
        m_log("dialog-click", words[1]);
        return true;
    }
    if (verb == "expect-text" || verb == "expect-checked") {
        QString actual;
        if (auto* edit = qobject_cast<QLineEdit*>(target))
            actual = edit->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(target))
            actual = verb == "expect-checked" ? QString(button->isChecked() ? "1" : "0") : button->text();
        else if (auto* label = qobject_cast<QLabel*>(target))
            actual = label->text();
        if (actual.toStdString() != words[2]) {
            m_log("FAIL",
                  words[1] + " shows \"" + actual.toStdString() + "\", expected \"" + words[2] + "\"");
            return false;
        }
        m_log("dialog-expect", words[1] + " " + words[2]);
        return true;
    }
    if (verb == "expect-rows") {
        int rows = -1;
        if (auto* combo = qobject_cast<QComboBox*>(target))
            rows = combo->count();
        else if (auto* view = qobject_cast<QAbstractItemView*>(target); view && view->model())
            rows = view->model()->rowCount();
        if (std::to_string(rows) != words[2]) {
            m_log("FAIL", words[1] + " has " + std::to_string(rows) + " rows, expected " + words[2]);
            return false;
        }
        m_log("dialog-expect", words[1] + " rows " + words[2]);
        return true;
    }
    if (verb == "select") {
        const int row = std::stoi(words[2]);
        if (auto* combo = qobject_cast<QComboBox*>(target); combo && row >= 0 && row < combo->count()) {
            combo->setCurrentIndex(row);
            emit combo->activated(row);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(target);
                   view && view->model() && row >= 0 && row < view->model()->rowCount()) {
            view->setCurrentIndex(view->model()->index(row, 0));
        } else {
            m_log("FAIL", words[1] + " has no row " + words[2]);
            return false;
        }
        m_log("dialog-select", words[1] + " " + words[2]);
        return true;
    }
    if (verb == "set-text") {
        auto* edit = qobject_cast<QLineEdit*>(target);
        if (!edit) {
            m_log("FAIL", words[1] + " is no edit field");
            return false;
        }
        edit->setText(QString::fromStdString(words[2]));
        emit edit->textEdited(edit->text());
        emit edit->editingFinished();
        m_log("dialog-text", words[1] + " " + words[2]);
        return true;
    }
    // drag: press, one move with the button held, release.
    const QPoint from(std::stoi(words[2]), std::stoi(words[3]));
    const QPoint to(std::stoi(words[4]), std::stoi(words[5]));
    SendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(target, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    SendMouse(target, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    m_log("dialog-drag", words[1]);
    return true;
}

} // namespace shell
