/*
 * Builds, as strings, every file a desktop registration installs: a shared-mime-info package that
 * recognises two archive types, two desktop entries, and SVG icons. Each function returns the
 * complete file text and nothing here touches the disk. Registration compares these texts with
 * what is already on disk to tell its own files from a user's. execArgument is the one piece with
 * real logic: it turns a program path into an escaped Exec value, and returns empty when the path
 * cannot be written there.
 */
#include <propertypage/DesktopFiles.h>
#include <string_view>

namespace propertypage::desktopfiles {

// Each type is matched both by its leading bytes at offset 0 and by its file-name glob, so a file
// without the usual suffix can still be recognised by content.
std::string mimePackage() {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-zor-ffl">
    <comment>Zor FastFile</comment>
    <comment xml:lang="de">Zor FastFile</comment>
    <icon name="application-x-zor-ffl"/>
    <magic priority="60">
      <match type="string" offset="0" value="RFFL"/>
    </magic>
    <glob pattern="*.ffl"/>
  </mime-type>
  <mime-type type="application/x-zor-rif">
    <comment>Zor RIF file</comment>
    <comment xml:lang="de">Zor RIF-Datei</comment>
    <icon name="application-x-zor-rif"/>
    <magic priority="60">
      <match type="string" offset="0" value="REBCRIF1"/>
    </magic>
    <glob pattern="*.rif"/>
  </mime-type>
</mime-info>
)";
}

std::string execArgument(const std::string& text) {
    // Any of these characters forces the whole argument into double quotes.
    static constexpr std::string_view kReserved = " \t\"'\\><~|&;$*?#()`";
    std::string quoted;
    // An empty text still gets quoted, so it yields two double quotes, never an empty result; only
    // a control character makes the result empty.
    bool needsQuotes = text.empty();
    for (const char c : text) {
        // Control characters and DEL cannot appear in an Exec line at all; the empty result is how
        // registerAll learns the folder is unusable.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return {};
        if (kReserved.find(c) != std::string_view::npos)
            needsQuotes = true;
        // Inside double quotes these four characters take a backslash; e.g. a$b becomes a\$b.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        // A literal percent is doubled so it is not read as a field code such as %f.
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    // E.g. /opt/my games becomes "/opt/my games", while /opt/games stays bare.
    if (needsQuotes)
        quoted = '"' + quoted + '"';
    // The Exec value is also a string value of the file, whose own escape is the backslash.
    std::string value;
    // Every backslash is doubled, including those added above: a$b gives "a\$b" after the first
    // pass and "a\\$b" in the file.
    for (const char c : quoted) {
        if (c == '\\')
            value += '\\';
        value += c;
    }
    return value;
}

// Exec holds only the escaped program path with no field code, and the entry has no MimeType line.
std::string editorEntry(const std::string& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quillmere\n"
           "GenericName=Level Editor\n"
           "GenericName[de]=Level-Editor\n"
           "Comment=Edit levels and models of the game Zor\n"
           "Comment[de]=Level und Modelle des Spiels Zor bearbeiten\n"
           "Exec=" +
           execArgument(program) +
           "\n"
           // The editor opens levels from its File menu, never from its command line: it does
           // not offer itself as the opener of levels.
           "Icon=quillmere\n"
           "Terminal=false\n"
           "Categories=Graphics;3DGraphics;\n";
}

// NoDisplay keeps this entry out of menus while MimeType still offers it as an opener for
// archives; %f hands it one file per launch.
std::string viewerEntry(const std::string& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Zor FastFile Content\n"
           "Name[de]=Zor FastFile Inhalt\n"
           "Comment=Show the files an FFL archive holds\n"
           "Comment[de]=Die Dateien eines FFL-Archivs zeigen\n"
           "Exec=" +
           execArgument(program) +
           " %f\n"
           "Icon=application-x-zor-ffl\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "MimeType=application/x-zor-ffl;\n";
}

// The output takes no input, so every run produces identical text, which lets registration
// recognise its own copy by comparing content.
std::string applicationIcon() {
    // A quill over a level's floor grid, on the editor's slate tile.
    return R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">
  <defs>
    <linearGradient id="tile" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#3d5a80"/>
      <stop offset="1" stop-color="#1d2d44"/>
    </linearGradient>
    <linearGradient id="vane" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#ffffff"/>
      <stop offset="1" stop-color="#c9d6e8"/>
    </linearGradient>
  </defs>
  <rect x="6" y="6" width="116" height="116" rx="22" fill="url(#tile)"/>
  <g stroke="#5f7fa8" stroke-width="2" fill="none">
    <path d="M14 96 L114 96 M22 84 L106 84 M30 72 L98 72"/>
    <path d="M64 72 L64 110 M46 72 L30 110 M82 72 L98 110"/>
  </g>
  <path d="M100 16 C70 24 46 50 38 86 L44 88 C58 60 78 40 100 16 Z" fill="url(#vane)"/>
  <path d="M100 16 C92 44 72 70 44 88 L50 92 C76 74 96 48 100 16 Z" fill="#e8eef7"/>
  <path d="M38 86 L30 110" stroke="#f2c14e" stroke-width="4" stroke-linecap="round"/>
</svg>
)svg";
}

// label and colour go in verbatim as the text content and the fill attribute; plannedFiles passes
// a three-letter label and a #rrggbb colour.
std::string documentIcon(const std::string& label, const std::string& colour) {
    return R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">
  <path d="M24 8 H84 L108 32 V120 H24 Z" fill="#fafafa" stroke="#7a7a7a" stroke-width="3"/>
  <path d="M84 8 V32 H108" fill="#e0e0e0" stroke="#7a7a7a" stroke-width="3"/>
  <rect x="16" y="62" width="84" height="36" rx="6" fill=")svg" +
           colour + R"svg("/>
  <text x="58" y="89" font-family="DejaVu Sans" font-weight="bold" font-size="26" fill="#ffffff"
        text-anchor="middle">)svg" +
           label + R"svg(</text>
</svg>
)svg";
}

} // namespace propertypage::desktopfiles
