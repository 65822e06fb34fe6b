#pragma once

// What a scripted run types into a dialog: "name=value" pairs separated by "|", each naming a
// control by its object name. Edits take the text, check boxes "0" or "1", lists the entry's
// text (or its index when no entry has that text), colour swatches a 0xBBGGRR value. A sheet's
// pages are visited in order, so each page fills its controls before the script's values go in.

#include <functional>
#include <string>

class QDialog;

namespace shell {

// False, with the reason in *error, when a name matches no control or a value does not fit it.
// With `check` nothing is typed: each control must show the value given.
bool FillDialog(QDialog& dialog, const std::string& spec, std::string* error, bool check = false);
// Every line of the dialog's trees as a "root/child/grandchild" path, in order.
void ForEachTreeLine(const QDialog& dialog, const std::function<void(const std::string&)>& line);

} // namespace shell
