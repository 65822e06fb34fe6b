#include <QByteArray>
#include <QLineEdit>
#include <QVariant>
#include <dialogs/GameTextField.h>
#include <dialogs/ItemDialog.h>
#include <platform/GameTextQt.h>

namespace dialogs {

namespace {
// Kept on the edit itself, so that any dialog or page can show a name without members of its own.
constexpr const char* kShownBytes = "gameTextBytes";
constexpr const char* kShownText = "gameTextShown";
} // namespace

void ShowGameText(QLineEdit* edit, const std::string& bytes) {
    edit->setText(platform::gameTextToQString(bytes));
    edit->setModified(false);
    edit->setProperty(kShownBytes, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // What the edit holds now, which is what the designer sees: an edit cuts a text longer than
    // it takes, and such a name must still go back whole when it is not touched.
    edit->setProperty(kShownText, edit->text());
}

bool ReadGameText(CItemDialog* dialog, QLineEdit* edit, std::string& bytes) {
    const QVariant shown = edit->property(kShownText);
    if (shown.isValid() && shown.toString() == edit->text()) {
        const QByteArray kept = edit->property(kShownBytes).toByteArray();
        bytes.assign(kept.constData(), static_cast<std::size_t>(kept.size()));
        return true;
    }
    QString refusal;
    std::optional<std::string> typed = platform::qstringToGameText(edit->text(), &refusal);
    if (!typed) {
        if (dialog)
            dialog->RefuseValueFor(edit, refusal);
        return false;
    }
    bytes = std::move(*typed);
    return true;
}

} // namespace dialogs
