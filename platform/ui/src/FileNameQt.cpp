/*
 * Converts file names between raw bytes and QString with QFile's own decoding and encoding; line
 * edits keep the exact bytes they show through the shown-bytes helpers, and readFileName prefers
 * those kept bytes over re-encoding the edited text.
 */
#include <QByteArray>
#include <QFile>
#include <QLineEdit>
#include <platform/FileNameQt.h>
#include <platform/ShownBytes.h>

namespace platform::ui {

QString fileNameToQString(std::string_view bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string qstringToFileName(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

void showFileName(QLineEdit* edit, const std::string& bytes) {
    showBytes(edit, bytes, fileNameToQString(bytes));
}

std::string readFileName(const QLineEdit* edit) {
    if (std::optional<std::string> kept = shownBytes(edit))
        return std::move(*kept);
    return qstringToFileName(edit->text());
}

} // namespace platform::ui
