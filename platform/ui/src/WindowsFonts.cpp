/*
 * Maps Windows font face names to installed families and builds QFonts from Windows-style height,
 * weight and style arguments. The single kFonts table serves both the lookups in mappedFontFamily
 * and the global QFont substitutions registered by installFontSubstitutions.
 */
#include <QFontMetrics>
#include <cmath>
#include <platform/SaturatingCast.h>
#include <platform/WindowsFonts.h>

namespace platform::ui {

namespace {

struct FontMapping {
    const char* windows;
    const char* installed;
};

constexpr FontMapping kFonts[] = {
    {"Arial", "DejaVu Sans"},        {"Verdana", "DejaVu Sans"},
    {"Tahoma", "DejaVu Sans"},       {"MS Sans Serif", "DejaVu Sans"},
    {"MS Shell Dlg", "DejaVu Sans"}, {"MS Shell Dlg 2", "DejaVu Sans"},
    {"System", "DejaVu Sans"},       {"Courier New", "DejaVu Sans Mono"},
    {"Courier", "DejaVu Sans Mono"}, {"Times New Roman", "DejaVu Serif"},
};

} // namespace

// Matching ignores case, and a face with no entry is returned unchanged.
QString mappedFontFamily(const QString& windowsFace) {
    for (const auto& f : kFonts)
        if (windowsFace.compare(QLatin1String(f.windows), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(f.installed);
    return windowsFace;
}

QFont windowsFont(const QString& face, int height, int weight, bool italic, bool underline, bool strikeOut) {
    QFont font(mappedFontFamily(face));
    // A negative height gives the character height in pixels and is used as its absolute value. A
    // height of zero leaves Qt's default size.
    if (height < 0) {
        font.setPixelSize(platform::saturatingAbs(height));
    } else if (height > 0) {
        // A cell height includes the internal leading; scale the character size to fit it.
        font.setPixelSize(height);
        // For example, with height 20 and a measured cell of 23, the pixel size becomes round(20 *
        // 20 / 23) = 17. The size never drops below 1.
        const int cell = QFontMetrics(font).height();
        if (cell > height)
            font.setPixelSize(std::max(1, static_cast<int>(std::lround(double(height) * height / cell))));
    }
    // A weight of 0 or less means 400, and any other value is clamped to 100–900 before being used
    // as the Qt weight.
    font.setWeight(static_cast<QFont::Weight>(weight <= 0 ? 400 : std::clamp(weight, 100, 900)));
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    return font;
}

QFont dialogFont(const QString& face, int pointSize) {
    QFont font(mappedFontFamily(face));
    // A point size of zero or less falls back to 8.
    font.setPointSize(pointSize > 0 ? pointSize : 8);
    return font;
}

void installFontSubstitutions() {
    for (const auto& f : kFonts)
        QFont::insertSubstitution(QString::fromLatin1(f.windows), QString::fromLatin1(f.installed));
}

} // namespace platform::ui
