/*
 * Carries game-text byte strings through line edits. ShowGameText hands showBytes both the raw
 * bytes and their converted text. ReadGameText first takes any bytes that shownBytes still returns
 * for the edit, and only otherwise converts the typed text back to bytes.
 */
#include <QLineEdit>
#include <dialogs/GameTextField.h>
#include <dialogs/ItemDialog.h>
#include <platform/GameTextQt.h>
#include <platform/ShownBytes.h>

namespace dialogs {

void ShowGameText(QLineEdit* edit, const std::string& bytes) {
    platform::ui::showBytes(edit, bytes, platform::gameTextToQString(bytes));
}

bool ReadGameText(CItemDialog* dialog, QLineEdit* edit, std::string& bytes) {
    if (std::optional<std::string> kept = platform::ui::shownBytes(edit)) {
        bytes = std::move(*kept);
        return true;
    }
    QString refusal;
    std::optional<std::string> typed = platform::qstringToGameText(edit->text(), &refusal);
    // When conversion fails, bytes is left untouched and false is returned. With no dialog given,
    // the refusal text is dropped.
    if (!typed) {
        if (dialog)
            dialog->RefuseValueFor(edit, refusal);
        return false;
    }
    bytes = std::move(*typed);
    return true;
}

} // namespace dialogs
