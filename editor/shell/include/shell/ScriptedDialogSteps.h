#pragma once

// What a scripted run does inside the next modal dialog, queued by "dialog" steps before the
// step that opens it. Widgets are named by their object names; points are in the widget's own
// pixels. The last step says how the dialog ends (IDCANCEL when none does).
//
//   dialog click NAME                 dialog set-text NAME TEXT
//   dialog drag NAME X1 Y1 X2 Y2      dialog screenshot FILE.png
//   dialog expect-text NAME TEXT      dialog expect-checked NAME 0|1
//   dialog select NAME ROW            (a list's or drop-down list's row, from 0)
//   dialog select-item NAME TEXT      (the item of a tree or list that shows TEXT, as clicked;
//                                      TEXT is a name as a level holds it, \xHH a byte of it)
//   dialog expect-rows NAME COUNT     (the rows of a list or drop-down list)
//   dialog count-screen-pixels RRGGBB (the screen's pixels of a colour, as shown, logged as
//                                      "screen-pixels: RRGGBB N")
//   dialog screenshot-screen FILE.png (the whole screen as shown, the dialog and what is below)
//   dialog page LABEL|NUMBER          (a property sheet's tab or a page tree's item, as clicked)
//   dialog screenshot-pages PREFIX    (every page in turn, PREFIX-NN-label.png)
//   dialog end IDOK|IDCANCEL

#include <functional>
#include <string>
#include <vector>

class QDialog;

namespace shell {

// A name as a level holds it, written in a script: "\xHH" is the byte HH (two hex digits), and
// every other character stands for itself (a backslash in a texture's path included).
std::string ScriptBytes(const std::string& text);

class ScriptedDialogSteps {
public:
    using Log = std::function<void(const std::string& kind, const std::string& text)>;

    explicit ScriptedDialogSteps(Log log) : m_log(std::move(log)) {}

    // Queues one step ("click ok"); false with a reason for a step it does not know.
    bool Queue(const std::string& step, std::string* error);
    bool Empty() const { return m_steps.empty(); }
    // Works the dialog through the queued steps and empties the queue: IDOK or IDCANCEL.
    // A step that cannot be done (no such widget) is logged as a failure and ends the dialog
    // with IDCANCEL; `failed` tells the caller.
    int Run(QDialog& dialog, bool* failed);

private:
    bool RunStep(QDialog& dialog, const std::vector<std::string>& words, int& result);

    Log m_log;
    std::vector<std::vector<std::string>> m_steps;
};

} // namespace shell
