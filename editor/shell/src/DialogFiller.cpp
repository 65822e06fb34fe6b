/*
 * Fills or checks a dialog's controls from a spec of name=value items separated by '|'. split
 * turns the spec into pairs, and FillDialog looks each name up as a child object name, first page
 * by page through the tab widget that findChild returns, then across the whole dialog. It types
 * each value through setValue, or compares it through checkValue when check is set. A matched pair
 * is erased, so each name is handled once, and any pair left over is reported as missing.
 * ForEachTreeLine reports each item of every tree widget as a slash-joined path of first-column
 * texts.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <dialogs/ColourSwatchRow.h>
#include <shell/DialogFiller.h>
#include <sstream>
#include <vector>

namespace shell {

namespace {

// One spec item; value stays empty when the item had no '='.
struct Pair {
    std::string name, value;
};

// Splits only at the first '=', so a value may hold '='. "name=Bob|check|x=a=b" gives {name,Bob},
// {check,""}, {x,"a=b"}; an empty item such as the one between "||" is dropped.
std::vector<Pair> split(const std::string& spec) {
    std::vector<Pair> pairs;
    std::stringstream in(spec);
    std::string item;
    while (std::getline(in, item, '|')) {
        const auto eq = item.find('=');
        if (eq != std::string::npos)
            pairs.push_back({item.substr(0, eq), item.substr(eq + 1)});
        else if (!item.empty())
            pairs.push_back({item, {}});
    }
    return pairs;
}

// The value a control shows, as the script would type it.
std::string shownValue(QWidget* w) {
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text().toStdString();
    if (auto* box = qobject_cast<QCheckBox*>(w))
        return box->isChecked() ? "1" : "0";
    if (auto* list = qobject_cast<QComboBox*>(w))
        return list->currentText().toStdString();
    // Colours print as 0x and six uppercase hex digits, so 255 shows as "0x0000FF". Any other kind
    // of control shows an empty string, so checking it against an empty value passes.
    if (auto* colour = dynamic_cast<dialogs::CColourSwatchRow*>(w))
        return QString::asprintf("0x%06X", unsigned(colour->GetColor())).toStdString();
    return {};
}

// Plain string comparison: a check box must be given "1" or "0", and a colour in the exact 0x%06X
// form.
bool checkValue(QWidget* w, const std::string& text, std::string* error) {
    const std::string shown = shownValue(w);
    if (shown == text)
        return true;
    *error = w->objectName().toStdString() + " shows \"" + shown + "\", not \"" + text + "\"";
    return false;
}

bool setValue(QWidget* w, const std::string& text, std::string* error) {
    const QString value = QString::fromStdString(text);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(value);
        // setText does not emit textEdited, so it is emitted here so that handlers bound to user
        // edits run.
        emit edit->textEdited(value);
        return true;
    }
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        // Only "1" means checked; any other value unchecks. click() toggles the box as a user
        // click would, with its signals.
        if (box->isChecked() != (value == "1"))
            box->click();
        return true;
    }
    if (auto* list = qobject_cast<QComboBox*>(w)) {
        int index = list->findText(value);
        bool ok = false;
        // Text is matched first and the value is read as a row number only after that, so "2"
        // picks an entry whose text is "2" over row 2.
        if (index < 0)
            index = value.toInt(&ok);
        if (index < 0 || index >= list->count()) {
            *error = "no entry " + text;
            return false;
        }
        list->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which handlers of user picks listen to, so it
        // is emitted by hand.
        emit list->activated(index);
        return true;
    }
    if (auto* colour = dynamic_cast<dialogs::CColourSwatchRow*>(w)) {
        bool ok = false;
        // Base 0 takes 0x-prefixed hex, so the form shownValue prints can be typed back.
        const uint rgb = value.toUInt(&ok, 0);
        if (!ok) {
            *error = "not a colour: " + text;
            return false;
        }
        colour->TrackColour(rgb);
        return true;
    }
    *error = "cannot type into " + w->objectName().toStdString();
    return false;
}

} // namespace

bool FillDialog(QDialog& dialog, const std::string& spec, std::string* error, bool check) {
    std::string ignored;
    // A null error is allowed; messages then go to a local string.
    if (!error)
        error = &ignored;
    std::vector<Pair> pending = split(spec);
    auto fillWithin = [&](QWidget* scope) {
        for (auto it = pending.begin(); it != pending.end();) {
            QWidget* w = scope->findChild<QWidget*>(QString::fromStdString(it->name));
            if (!w) {
                ++it;
                continue;
            }
            // Stops at the first failure; values already typed stay in their controls.
            if (!(check ? checkValue(w, it->value, error) : setValue(w, it->value, error)))
                return false;
            it = pending.erase(it);
        }
        return true;
    };
    if (auto* tabs = dialog.findChild<QTabWidget*>()) {
        // Pages are visited in order only while names remain pending. Making each page current
        // lets its page-change handling run before its controls are filled.
        for (int page = 0; page < tabs->count() && !pending.empty(); ++page) {
            tabs->setCurrentIndex(page);
            // If the page did not become current, the message blames the page before it.
            if (tabs->currentIndex() != page) {
                *error = "the page before " + tabs->tabText(page).toStdString() + " refused its values";
                return false;
            }
            if (!fillWithin(tabs->widget(page)))
                return false;
        }
    }
    // Covers controls outside the tab pages; names already handled were erased and are not typed
    // twice.
    if (!fillWithin(&dialog))
        return false;
    // Only the first unmatched name is reported.
    if (!pending.empty()) {
        *error = "no control named " + pending.front().name;
        return false;
    }
    return true;
}

namespace {
// Depth first, parent before children: item "A" with child "B" gives "A" then "A/B".
void walk(const QTreeWidgetItem* item, const QString& path,
          const std::function<void(const std::string&)>& line) {
    const QString here = path.isEmpty() ? item->text(0) : path + "/" + item->text(0);
    line(here.toStdString());
    for (int k = 0; k < item->childCount(); ++k)
        walk(item->child(k), here, line);
}
} // namespace

void ForEachTreeLine(const QDialog& dialog, const std::function<void(const std::string&)>& line) {
    for (const QTreeWidget* tree : dialog.findChildren<QTreeWidget*>())
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i), QString(), line);
}

} // namespace shell
