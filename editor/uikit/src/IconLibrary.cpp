/*
 * Keeps a fixed table of small SVG bodies keyed by name and turns them into images on request.
 * Each body is wrapped in a 16-unit SVG document and rendered with Qt's SVG renderer into a
 * transparent square image of the asked size. Those images then feed either a QIcon holding three
 * sizes or a horizontal strip with one cell per name. All entry points go through one
 * function-local map built on first use, so they share the same names. Nothing rendered is kept:
 * every call parses and draws again, and unknown names give null images rather than errors.
 */
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>
#include <map>
#include <uikit/IconLibrary.h>

namespace uikit {

namespace {

// Palette: outline #2b3a55, paper #fff, blue #4a7bd0 / #cfe0f7, yellow #f0c45a, green #3c9a4c,
// red #c83232, grey #8a94a6. Strokes sit on half pixels so 16-pixel renders stay sharp.
const std::map<std::string, const char*>& svgTable() {
    // Initialised once, on the first call, and returned by reference from then on. Keys must be
    // unique; std::map keeps them sorted by byte value, and that sorting, not this listing,
    // decides the order Names returns. Each body is a fragment without the outer svg element and
    // draws in a 0..16 coordinate space, because svgDocument supplies the namespace and the view
    // box. A new icon needs only a fresh key and a body in that space; no other code lists the
    // names.
    static const std::map<std::string, const char*> table =
        {
            {"new",
             R"(<path d="M3.5 1.5h6l3 3v10h-9z" fill="#fff" stroke="#2b3a55"/><path d="M9.5 1.5v3h3" fill="none" stroke="#2b3a55"/>
<path d="M12 8v6M9 11h6" stroke="#3c9a4c" stroke-width="2"/>)"},
            {"open",
             R"(<path d="M1.5 3.5h4l1 1.5h6.5v2" fill="#f0c45a" stroke="#2b3a55"/><path d="M1.5 3.5v10h11l2.5-6.5h-11l-2.5 6.5" fill="#f7d98c" stroke="#2b3a55" stroke-linejoin="round"/>)"},
            {"save",
             R"(<path d="M1.5 1.5h11l2 2v11h-13z" fill="#4a7bd0" stroke="#2b3a55"/><rect x="4.5" y="1.5" width="7" height="4" fill="#fff" stroke="#2b3a55"/>
<rect x="3.5" y="8.5" width="9" height="6" fill="#cfe0f7" stroke="#2b3a55"/><path d="M9 2.5v2" stroke="#2b3a55"/>)"},
            {"saveall",
             R"(<path d="M4.5 0.5h9l2 2v9h-11z" fill="#cfe0f7" stroke="#2b3a55"/><path d="M0.5 4.5h9l2 2v9h-11z" fill="#4a7bd0" stroke="#2b3a55"/>
<rect x="3.5" y="4.5" width="5" height="3" fill="#fff" stroke="#2b3a55"/><rect x="2.5" y="10.5" width="7" height="5" fill="#cfe0f7" stroke="#2b3a55"/>)"},
            {"undo",
             R"(<path d="M4 7.5h6a3.5 3.5 0 0 1 0 7h-3" fill="none" stroke="#2b3a55" stroke-width="2"/><path d="M1 7.5l5-4.5v9z" fill="#4a7bd0" stroke="#2b3a55" stroke-linejoin="round"/>)"},
            {"redo",
             R"(<path d="M12 7.5h-6a3.5 3.5 0 0 0 0 7h3" fill="none" stroke="#2b3a55" stroke-width="2"/><path d="M15 7.5l-5-4.5v9z" fill="#4a7bd0" stroke="#2b3a55" stroke-linejoin="round"/>)"},
            {"cut",
             R"(<circle cx="4.5" cy="12" r="2.5" fill="#fff" stroke="#2b3a55"/><circle cx="11.5" cy="12" r="2.5" fill="#fff" stroke="#2b3a55"/>
<path d="M6 10L12 1M10 10L4 1" stroke="#8a94a6" stroke-width="1.6"/>)"},
            {"copy",
             R"(<path d="M1.5 1.5h7v9h-7z" fill="#fff" stroke="#2b3a55"/><path d="M6.5 5.5h6l2 2v8h-8z" fill="#cfe0f7" stroke="#2b3a55"/>
<path d="M8.5 9.5h4M8.5 11.5h4M8.5 13.5h3" stroke="#4a7bd0"/>)"},
            {"paste",
             R"(<rect x="2.5" y="2.5" width="10" height="12" rx="1" fill="#f0c45a" stroke="#2b3a55"/><rect x="5.5" y="1.5" width="4" height="3" fill="#8a94a6" stroke="#2b3a55"/>
<path d="M7.5 6.5h6v8h-6z" fill="#fff" stroke="#2b3a55"/>)"},
            {"about",
             R"(<circle cx="8" cy="8" r="6.5" fill="#4a7bd0" stroke="#2b3a55"/><circle cx="8" cy="4.8" r="1.2" fill="#fff"/><path d="M8 7v5.5" stroke="#fff" stroke-width="2"/>)"},
            {"help",
             R"(<circle cx="8" cy="8" r="6.5" fill="#3c9a4c" stroke="#2b3a55"/><path d="M5.8 6.2a2.2 2.2 0 1 1 3 2.1c-0.6 0.3-0.8 0.7-0.8 1.4v0.6" fill="none" stroke="#fff" stroke-width="1.7"/>
<circle cx="8" cy="12.4" r="1" fill="#fff"/>)"},
            {"newshape",
             R"(<path d="M1.5 5l5-3 5 3v6l-5 3-5-3z" fill="#cfe0f7" stroke="#2b3a55" stroke-linejoin="round"/><path d="M1.5 5l5 3 5-3M6.5 8v6" fill="none" stroke="#2b3a55"/>
<path d="M13 8.5v6M10 11.5h6" stroke="#3c9a4c" stroke-width="2"/>)"},
            {"newlight",
             R"(<path d="M6.5 1.5a4.5 4.5 0 0 1 2.8 8c-0.5 0.5-0.8 1-0.8 2h-4c0-1-0.3-1.5-0.8-2a4.5 4.5 0 0 1 2.8-8z" fill="#f0c45a" stroke="#2b3a55"/>
<path d="M4.5 13.5h4" stroke="#2b3a55"/><path d="M13 8.5v6M10 11.5h6" stroke="#3c9a4c" stroke-width="2"/>)"},
            {"tool",
             R"(<path d="M13.8 4.2a3.5 3.5 0 0 1-4.6 4.1l-5.4 5.4a1.4 1.4 0 0 1-2-2l5.4-5.4a3.5 3.5 0 0 1 4.1-4.6l-2.1 2.1 0.5 2 2 0.5z" fill="#8a94a6" stroke="#2b3a55" stroke-linejoin="round"/>)"},
            {"updates",
             R"(<circle cx="8" cy="8" r="6.5" fill="#cfe0f7" stroke="#2b3a55"/><path d="M1.5 8h13M8 1.5c-3 3-3 10 0 13M8 1.5c3 3 3 10 0 13" fill="none" stroke="#4a7bd0"/>
<path d="M11 9.5v5M8.5 12l2.5 2.5 2.5-2.5" fill="none" stroke="#3c9a4c" stroke-width="1.6"/>)"},
            {"gallery",
             R"(<rect x="1.5" y="2.5" width="13" height="11" fill="#fff" stroke="#2b3a55"/><path d="M2 13l4-5 3 3.5 2-2 3.5 3.5z" fill="#3c9a4c"/><circle cx="11" cy="5.5" r="1.5" fill="#f0c45a"/>)"},
            {"search",
             R"(<circle cx="6.5" cy="6.5" r="4.5" fill="#cfe0f7" stroke="#2b3a55" stroke-width="1.5"/><path d="M10 10l4.5 4.5" stroke="#2b3a55" stroke-width="2.5" stroke-linecap="round"/>)"},
            {"browselights",
             R"(<path d="M5.5 1.5a3.5 3.5 0 0 1 2.2 6.2c-0.4 0.4-0.7 0.8-0.7 1.8h-3c0-1-0.3-1.4-0.7-1.8a3.5 3.5 0 0 1 2.2-6.2z" fill="#f0c45a" stroke="#2b3a55"/>
<path d="M4 11.5h3M10 3.5h5M10 6.5h5M10 9.5h5M2 14.5h13" stroke="#2b3a55"/>)"},
            {"browseobjects",
             R"(<path d="M1.5 4l4-2.5 4 2.5v5l-4 2.5-4-2.5z" fill="#cfe0f7" stroke="#2b3a55" stroke-linejoin="round"/><path d="M1.5 4l4 2.5 4-2.5M5.5 6.5v5" fill="none" stroke="#2b3a55"/>
<path d="M11 4.5h4M11 7.5h4M11 10.5h4M2 14.5h13" stroke="#2b3a55"/>)"},
            {"properties",
             R"(<rect x="2.5" y="1.5" width="11" height="13" fill="#fff" stroke="#2b3a55"/><path d="M4.5 4.5h2M4.5 7.5h2M4.5 10.5h2" stroke="#8a94a6"/><path d="M8 4.5h4M8 7.5h4M8 10.5h4" stroke="#4a7bd0"/>)"},
            {"homepage",
             R"(<path d="M1.5 8l6.5-6 6.5 6" fill="none" stroke="#2b3a55" stroke-width="1.5" stroke-linejoin="round"/><path d="M3.5 7v7.5h9v-7.5" fill="#f0c45a" stroke="#2b3a55"/>
<rect x="6.5" y="10" width="3" height="4.5" fill="#c83232" stroke="#2b3a55"/>)"},
            {"wireframe",
             R"(<path d="M2.5 5l5.5-3 5.5 3v6.5l-5.5 3-5.5-3zM2.5 5l5.5 3 5.5-3M8 8v6.5" fill="none" stroke="#4a7bd0" stroke-width="1.2" stroke-linejoin="round"/>
<circle cx="8" cy="8" r="1" fill="#2b3a55"/>)"},
            {"texturing",
             R"(<rect x="1.5" y="1.5" width="13" height="13" fill="#fff" stroke="#2b3a55"/><path d="M2 2h4v4h-4zM10 2h4v4h-4zM6 6h4v4h-4zM2 10h4v4h-4zM10 10h4v4h-4z" fill="#c8795a"/>)"},
            {"lighting",
             R"(<circle cx="8" cy="8" r="3.5" fill="#f0c45a" stroke="#2b3a55"/><path d="M8 0.5v2.5M8 13v2.5M0.5 8h2.5M13 8h2.5M2.7 2.7l1.8 1.8M11.5 11.5l1.8 1.8M2.7 13.3l1.8-1.8M11.5 4.5l1.8-1.8" stroke="#2b3a55" stroke-width="1.2"/>)"},
            {"cameralights",
             R"(<rect x="1.5" y="6.5" width="9" height="7" rx="1" fill="#8a94a6" stroke="#2b3a55"/><circle cx="6" cy="10" r="2" fill="#cfe0f7" stroke="#2b3a55"/>
<path d="M10.5 8.5l4-2v7l-4-2z" fill="#8a94a6" stroke="#2b3a55" stroke-linejoin="round"/><path d="M3 4.5l1-2M6 4v-2.5M9 4.5l-1-2" stroke="#f0a020" stroke-width="1.3"/>)"},
            {"refresh",
             R"(<path d="M13 6.5a5.2 5.2 0 0 0-9.6-1.5M3 9.5a5.2 5.2 0 0 0 9.6 1.5" fill="none" stroke="#3c9a4c" stroke-width="2"/>
<path d="M1.5 1.5v5h5z" fill="#3c9a4c"/><path d="M14.5 14.5v-5h-5z" fill="#3c9a4c"/>)"},
            {"startgame",
             R"(<circle cx="8" cy="8" r="6.5" fill="#3c9a4c" stroke="#2b3a55"/><path d="M6 4.5l5.5 3.5-5.5 3.5z" fill="#fff"/>)"},
            {"selectmode",
             R"(<path d="M3.5 1.5v11l3-2.5 2 4.5 2-1-2-4.2 3.8-0.3z" fill="#fff" stroke="#2b3a55" stroke-linejoin="round"/><path d="M11 13h4l-2 2z" fill="#2b3a55"/>)"},
            {"object",
             R"(<path d="M2.5 5l5.5-3 5.5 3v6.5l-5.5 3-5.5-3z" fill="#4a7bd0" stroke="#2b3a55" stroke-linejoin="round"/><path d="M2.5 5l5.5 3 5.5-3" fill="#cfe0f7" stroke="#2b3a55" stroke-linejoin="round"/>
<path d="M8 8v6.5" stroke="#2b3a55"/><path d="M2.5 5l5.5-3 5.5 3-5.5 3z" fill="#cfe0f7" stroke="#2b3a55" stroke-linejoin="round"/>)"},
            {"polygon", R"(<path d="M2 13.5l5-11 7 8z" fill="#f0c45a" stroke="#2b3a55" stroke-linejoin="round"/><path d="M2 13.5l5-11 7 8z" fill="none" stroke="#c8795a" stroke-width="0.6" stroke-dasharray="1 1"/>)"},
            {"edge",
             R"(<path d="M2 13.5l5-11 7 8z" fill="#cfe0f7" stroke="#8a94a6" stroke-linejoin="round"/><path d="M7 2.5l7 8" stroke="#c83232" stroke-width="2.2" stroke-linecap="round"/>)"},
            {"point",
             R"(<path d="M2 13.5l5-11 7 8z" fill="#cfe0f7" stroke="#8a94a6" stroke-linejoin="round"/><rect x="5" y="0.5" width="4" height="4" fill="#c83232" stroke="#2b3a55"/>
<rect x="0.5" y="11.5" width="3" height="3" fill="#fff" stroke="#2b3a55"/><rect x="12.5" y="9" width="3" height="3" fill="#fff" stroke="#2b3a55"/>)"},
            {"settings",
             R"(<path d="M7 1h2l0.4 1.9 1.3 0.6 1.7-1 1.4 1.4-1 1.7 0.6 1.3 1.9 0.4v2l-1.9 0.4-0.6 1.3 1 1.7-1.4 1.4-1.7-1-1.3 0.6-0.4 1.9h-2l-0.4-1.9-1.3-0.6-1.7 1-1.4-1.4 1-1.7-0.6-1.3-1.9-0.4v-2l1.9-0.4 0.6-1.3-1-1.7 1.4-1.4 1.7 1 1.3-0.6z" fill="#8a94a6" stroke="#2b3a55" stroke-linejoin="round"/>
<circle cx="8" cy="8" r="2.2" fill="#fff" stroke="#2b3a55"/>)"},
            {"folder",
             R"(<path d="M1.5 3.5h5l1 1.5h7v8.5h-13z" fill="#f0c45a" stroke="#2b3a55" stroke-linejoin="round"/><path d="M1.5 6.5h13" stroke="#2b3a55"/>)"},
            {"page",
             R"(<path d="M3.5 1.5h6l3 3v10h-9z" fill="#fff" stroke="#2b3a55"/><path d="M9.5 1.5v3h3" fill="none" stroke="#2b3a55"/><path d="M5.5 7.5h5M5.5 9.5h5M5.5 11.5h4" stroke="#4a7bd0"/>)"},
        };
    return table;
}

// Wraps a body in an svg element whose 0 0 16 16 view box fixes the units every body uses. The
// width and height of 16 are only the document's own size, because Render scales the drawing onto
// whatever rectangle it passes. The body bytes are appended as given, with no escaping or checks;
// a malformed body shows up later as a renderer that is not valid.
QByteArray svgDocument(const char* body) {
    return QByteArray(
               R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)") +
           body + "</svg>";
}

} // namespace

bool IconLibrary::Has(const std::string& name) {
    // The count is 0 or 1, since map keys are unique.
    return svgTable().count(name) != 0;
}

std::vector<std::string> IconLibrary::Names() {
    std::vector<std::string> names;
    // Names come out in key order because the map is sorted, so "about" comes before "copy" and
    // "copy" before "cut".
    for (const auto& [name, svg] : svgTable())
        names.push_back(name);
    return names;
}

QImage IconLibrary::Render(const std::string& name, int size) {
    const auto found = svgTable().find(name);
    // An unknown name and a size of zero or less both give a null QImage, which callers detect
    // with isNull.
    if (found == svgTable().end() || size <= 0)
        return {};
    // The document is parsed anew on every call; a body that fails to parse also yields a null
    // image.
    QSvgRenderer renderer(svgDocument(found->second));
    if (!renderer.isValid())
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The image starts fully transparent, so pixels the drawing does not touch stay see-through
    // when composed onto toolbars or strips.
    image.fill(Qt::transparent);
    QPainter p(&image);
    // With antialiasing, the half-pixel strokes blend smoothly at sizes where they no longer land
    // on pixel centres.
    p.setRenderHint(QPainter::Antialiasing);
    // The 16-unit view box maps onto size×size pixels: at 32 each unit is 2 pixels, at 24 it is
    // 1.5, and at 16 the half-pixel strokes fall on pixel centres.
    renderer.render(&p, QRectF(0, 0, size, size));
    return image;
}

QIcon IconLibrary::Icon(const std::string& name) {
    QIcon icon;
    // One pixmap per size is added, and QIcon picks among them for the size a view asks for. A
    // name that renders nothing leaves the icon with no pixmaps, so isNull reports true.
    for (int size : {16, 24, 32}) {
        const QImage image = Render(name, size);
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QImage IconLibrary::Strip(const std::vector<std::string>& names, int size) {
    // The strip is one row of square cells, size wide each. For three names at 16 it is 48×16,
    // with name i drawn at x = 16·i.
    QImage strip(size * static_cast<int>(names.size()), size, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const QImage image = Render(names[i], size);
        // A name that renders nothing leaves its cell transparent, so later names keep their
        // positions.
        if (!image.isNull())
            p.drawImage(static_cast<int>(i) * size, 0, image);
    }
    return strip;
}

} // namespace uikit
