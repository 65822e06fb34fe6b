#include <QByteArray>
#include <QLineEdit>
#include <QVariant>
#include <platform/ShownBytes.h>

namespace platform::ui {

namespace {
constexpr const char* kShownBytes = "shownBytes";
constexpr const char* kShownText = "shownText";
} // namespace

void showBytes(QLineEdit* edit, const std::string& bytes, const QString& text) {
    edit->setText(text);
    edit->setModified(false);
    edit->setProperty(kShownBytes, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // What the edit holds now, which is what the user sees: an edit cuts a text longer than it
    // takes, and such bytes must still go back whole when they are not touched.
    edit->setProperty(kShownText, edit->text());
}

std::optional<std::string> shownBytes(const QLineEdit* edit) {
    const QVariant shown = edit->property(kShownText);
    if (!shown.isValid() || shown.toString() != edit->text())
        return std::nullopt;
    const QByteArray kept = edit->property(kShownBytes).toByteArray();
    return std::string(kept.constData(), static_cast<std::size_t>(kept.size()));
}

} // namespace platform::ui
