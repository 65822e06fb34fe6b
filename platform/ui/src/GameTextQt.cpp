#include <platform/GameTextQt.h>

namespace platform {

QString gameTextToQString(std::string_view bytes) {
    const std::string utf8 = gameTextToUtf8(bytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

namespace {

// Qt writes a lone surrogate (text pasted from a broken source) as "?": it is refused here, as a
// character the code page cannot hold, before it could become one.
std::optional<char32_t> loneSurrogate(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return c.unicode();
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> qstringToGameText(const QString& text, QString* refusal) {
    if (const auto surrogate = loneSurrogate(text)) {
        if (refusal) {
            GameTextEncoding encoding;
            encoding.ok = false;
            encoding.refused = *surrogate;
            *refusal = QString::fromStdString(refusedCharacterMessage(encoding));
        }
        return std::nullopt;
    }
    const QByteArray utf8 = text.toUtf8();
    GameTextEncoding encoding = utf8ToGameText(std::string_view(utf8.constData(), utf8.size()));
    if (encoding.ok)
        return std::move(encoding.bytes);
    if (refusal)
        *refusal = QString::fromStdString(refusedCharacterMessage(encoding));
    return std::nullopt;
}

} // namespace platform
