/*
 * Turns text steps into actions on a live dialog, so a script can press buttons, fill fields, pick
 * rows, switch pages and take screenshots. Queue checks each step's word count and form, then
 * stores it as a word vector; it recuts free-text arguments from the raw step so their spaces
 * survive. Run takes the whole queue and hands each step to RunStep, pumping events between steps,
 * and stops at the first failure. RunStep acts on the dialog as a whole or on a control found by
 * its object name. It reports every action or failure through m_log.
 */
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstdio>
#include <functional>
#include <platform/GameTextQt.h>
#include <platform/WinUser.h>
#include <shell/PngFile.h>
#include <shell/ScreenPixels.h>
#include <shell/ScriptedDialogSteps.h>
#include <sstream>
#include <uikit/QxMultiDlgServer.h>

namespace shell {

namespace {

// Splits on any whitespace and collapses runs of it, so texts with spaces are later cut again from
// the raw step in Queue.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// strtol must consume every character: "12", "-3" and "+5" pass, while "12a" stops at 'a' and
// fails.
bool IsNumber(const std::string& text) {
    if (text.empty())
        return false;
    char* end = nullptr;
    std::strtol(text.c_str(), &end, 10);
    return end && !*end;
}

// A doubled ampersand is a literal one, so it is parked as \x1 while the lone mnemonic markers are
// removed: "Save && &Quit" becomes "Save & Quit".
QString WithoutMnemonics(QString text) {
    return text.replace("&&", QString(QChar(0x1))).remove('&').replace(QChar(0x1), "&");
}

// The pages of a dialog: the tabs of its property sheet, or the items of its page tree. Each
// page has its label and a way to make it current as a click would.
struct Page {
    QString label;
    std::function<void()> show;
};

// Tab pages come first, then every page-tree item in depth-first order; the "page" step's numbers
// index this combined list. Tree labels are taken as shown, with no mnemonic removal.
std::vector<Page> Pages(QDialog& dialog) {
    std::vector<Page> pages;
    for (QTabWidget* tabs : dialog.findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            pages.push_back({WithoutMnemonics(tabs->tabText(i)), [tabs, i] { tabs->setCurrentIndex(i); }});
    // A settings dialog's page tree (not the lists of a browser, which are trees too).
    if (auto* server = dynamic_cast<uikit::CQxMultiDlgServer*>(&dialog))
        for (QTreeWidgetItemIterator it(server->GetTree()); *it; ++it) {
            QTreeWidgetItem* item = *it;
            QTreeWidget* tree = server->GetTree();
            pages.push_back({item->text(0), [tree, item] { tree->setCurrentItem(item); }});
        }
    return pages;
}

// A file name part from a page label: letters and digits, the rest as "-".
std::string FileWord(const QString& label) {
    std::string word;
    for (const QChar c : label)
        word += c.isLetterOrNumber() && c.unicode() < 128 ? char(c.toLower().unicode()) : '-';
    return word;
}

// The position is local to the target and the global one is derived from it. sendEvent delivers
// synchronously, so the target has handled the event before this returns.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

// Turns \xHH escapes into single bytes, so a script can name text in the game's code page: "\xe9"
// becomes the byte 233 (14*16+9). Both hex digits must be present, otherwise the backslash and
// what follows stay literal.
std::string ScriptBytes(const std::string& text) {
    std::string bytes;
    bytes.reserve(text.size());
    auto hex = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && hex(text[i + 2]) >= 0 &&
            hex(text[i + 3]) >= 0) {
            bytes += static_cast<char>(hex(text[i + 2]) * 16 + hex(text[i + 3]));
            i += 3;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// A step that fails the checks leaves the queue unchanged; the error text is only written when a
// place for it is given.
bool ScriptedDialogSteps::Queue(const std::string& step, std::string* error) {
    std::vector<std::string> words = Words(step);
    const std::string verb = words.empty() ? std::string() : words.front();
    bool ok = false;
    if (verb == "click")
        ok = words.size() == 2;
    else if (verb == "set-text" || verb == "expect-text")
        ok = words.size() >= 2;
    else if (verb == "select-item")
        ok = words.size() >= 3;
    else if (verb == "select" || verb == "expect-rows")
        ok = words.size() == 3 && IsNumber(words[2]);
    else if (verb == "expect-checked")
        ok = words.size() == 3 && (words[2] == "0" || words[2] == "1");
    else if (verb == "screenshot" || verb == "screenshot-screen" || verb == "screenshot-pages" ||
             verb == "count-screen-pixels")
        ok = words.size() == 2;
    else if (verb == "page")
        ok = words.size() >= 2;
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
    // Only one character after the verb is skipped, so "page  General" with two spaces keeps a
    // leading space in the label.
    if (verb == "page") {
        // The label is everything after the verb, spaces included.
        words.resize(1);
        words.push_back(step.substr(step.find(verb) + verb.size() + 1));
    }
    // The name is searched for after the verb, so a name that also appears inside the verb is not
    // matched there. A step with only a name yields an empty text, so "set-text name" clears the
    // field.
    if (verb == "set-text" || verb == "expect-text" || verb == "select-item") {
        // The text is everything after the name, spaces included.
        const auto at = step.find(words[1], step.find(verb) + verb.size()) + words[1].size();
        words.resize(2);
        words.push_back(at < step.size() ? step.substr(at + 1) : std::string());
    }
    m_steps.push_back(std::move(words));
    return true;
}

// Steps are swapped out, so the queue is empty afterwards even after a failure. Events are pumped
// before each step so the previous step's signals and repaints have landed. Without an "end" step
// the result stays IDCANCEL, and a failure returns IDCANCEL whatever an earlier "end" chose.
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

// Verbs that act on the whole dialog are handled before any control lookup; every other verb names
// a control by object name.
bool ScriptedDialogSteps::RunStep(QDialog& dialog, const std::vector<std::string>& words, int& result) {
    const std::string& verb = words[0];
    if (verb == "end") {
        result = words[1] == "IDOK" ? IDOK : IDCANCEL;
        m_log("dialog-end", words[1]);
        return true;
    }
    if (verb == "screenshot" || verb == "screenshot-screen") {
        // "screenshot" renders just the dialog widget; "screenshot-screen" reads the primary
        // screen, windows below included.
        const QImage shot = verb == "screenshot" ? dialog.grab().toImage() : GrabScreen();
        const bool saved = SavePng(shot, words[1]);
        m_log(saved ? "screenshot" : "FAIL", saved ? words[1] : "cannot save the screenshot " + words[1]);
        return saved;
    }
    if (verb == "count-screen-pixels") {
        // What the screen shows while the dialog is up (a live effect on the window below it).
        const long count = CountScreenPixels(std::uint32_t(std::strtoul(words[1].c_str(), nullptr, 16)));
        m_log("screen-pixels", words[1] + " " + std::to_string(count));
        return true;
    }
    if (verb == "page") {
        // A tab of a property sheet or an item of a page tree, by its label (mnemonics left
        // out) or by its number from 0.
        const std::vector<Page> pages = Pages(dialog);
        const QString wanted = QString::fromStdString(words[1]);
        // The first page whose label or index matches wins; indexes are written plainly, as "3"
        // and not "03".
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (pages[i].label == wanted || std::to_string(i) == words[1]) {
                pages[i].show();
                QApplication::processEvents();
                m_log("dialog-page", pages[i].label.toStdString());
                return true;
            }
        m_log("FAIL", "the dialog \"" + dialog.windowTitle().toStdString() + "\" has no page " + words[1]);
        return false;
    }
    if (verb == "screenshot-pages") {
        // Every page in turn, saved as PREFIX-NN-label.png; a dialog without pages as PREFIX.png.
        const std::vector<Page> pages = Pages(dialog);
        std::vector<std::string> files;
        auto save = [&](const std::string& file) {
            QApplication::processEvents();
            const QImage shot = dialog.grab().toImage();
            if (!SavePng(shot, file)) {
                m_log("FAIL", "cannot save the screenshot " + file);
                return false;
            }
            m_log("screenshot", file);
            return true;
        };
        if (pages.empty())
            return save(words[1] + ".png");
        for (std::size_t i = 0; i < pages.size(); ++i) {
            pages[i].show();
            m_log("dialog-page", pages[i].label.toStdString());
            char number[24]; // room for any size_t, so nothing is ever cut
            // Two digits at least, so page 3 gives "PREFIX-03-general.png" and the files sort in
            // page order up to 99.
            std::snprintf(number, sizeof number, "%02zu", i);
            if (!save(words[1] + "-" + number + "-" + FileWord(pages[i].label) + ".png"))
                return false;
        }
        // Leaves the dialog on its first page, not on the page that was current before.
        pages.front().show();
        return true;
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
        // Any other kind of control compares as empty text, so it can never match an
        // "expect-checked" 0 or 1.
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
        // Stays -1 for a control that is neither a combo box nor a view with a model, so it
        // matches only an expected "-1".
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
        // Queue has already checked that this is a number.
        const int row = std::stoi(words[2]);
        if (auto* combo = qobject_cast<QComboBox*>(target); combo && row >= 0 && row < combo->count()) {
            combo->setCurrentIndex(row);
            // setCurrentIndex alone does not emit activated, which handlers of user choices listen
            // to.
            emit combo->activated(row);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(target);
                   view && view->model() && row >= 0 && row < view->model()->rowCount()) {
            // Row in column 0 of the model's root; only top-level rows can be picked this way.
            view->setCurrentIndex(view->model()->index(row, 0));
        } else {
            m_log("FAIL", words[1] + " has no row " + words[2]);
            return false;
        }
        m_log("dialog-select", words[1] + " " + words[2]);
        return true;
    }
    if (verb == "select-item") {
        // Shown as every list shows a level's names: decoded from the game's code page.
        const QString wanted = platform::gameTextToQString(ScriptBytes(words[2]));
        bool found = false;
        if (auto* tree = qobject_cast<QTreeWidget*>(target)) {
            // Visits nested items too, compares column 0 only and stops at the first match.
            for (QTreeWidgetItemIterator it(tree); *it && !found; ++it)
                if ((*it)->text(0) == wanted) {
                    tree->setCurrentItem(*it);
                    found = true;
                }
        } else if (auto* list = qobject_cast<QListWidget*>(target)) {
            for (int row = 0; row < list->count() && !found; ++row)
                if (list->item(row)->text() == wanted) {
                    list->setCurrentRow(row);
                    found = true;
                }
        }
        if (!found) {
            m_log("FAIL", words[1] + " shows no item " + words[2]);
            return false;
        }
        m_log("dialog-select", words[1] + " " + wanted.toStdString());
        return true;
    }
    if (verb == "set-text") {
        auto* edit = qobject_cast<QLineEdit*>(target);
        if (!edit) {
            m_log("FAIL", words[1] + " is no edit field");
            return false;
        }
        // setText emits neither textEdited nor editingFinished, so both are sent by hand to act as
        // if the user had typed the text.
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
