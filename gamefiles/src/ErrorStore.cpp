/*
 * Keeps the library's most recent error as one process-wide code and text, and hands them to
 * callers through GetLastErrorInfo. setLastError looks a code up in a fixed table of English and
 * German texts and picks the language from the locale variables. It stores the code and the chosen
 * text together under one mutex, so readers on any thread see the last error set by any thread.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <packwell/ErrorStore.h>
#include <packwell/Packwell.h>

namespace packwell {
namespace {

// One table row: a code with its text in each language, all string literals, so the pointers
// errorText returns stay valid for the whole program.
struct ErrorText {
    DWORD code;
    const char* english;
    const char* german;
};

// The string table. Codes 6 and 80 are set but have no text.
constexpr ErrorText kErrorTexts[] = {
    {100, "Zor is not installed on this machine", "Zor ist auf diesem Rechner nicht installiert"},
    {106, "Buffer too small", "Der angegebene Speicherbereich ist zu klein"},
    {109, "This function is not yet implemented", "Funktion ist noch nicht implementiert"},
    {1000, "Function call with wrong or missing argument",
     "Funktionsaufruf mit falschem oder fehlenden Argument"},
    {1001, "The given file does not exist", "Die angegebene Datei existiert nicht"},
    {1002, "The given file is empty", "Die angegebene Datei ist leer"},
    {1003, "There was an error opening the file",
     "Konnte die Datei nicht \xC3\xB6"
     "ffnen"},
    {1004, "The given filename is not a valid RIM file",
     "Die angegebene Datei ist keine g\xC3\xBCltige RIM Datei"},
    {1005, "The given file is either corrupt or not compatible with this function",
     "Die angegebene Datei ist entweder fehlerhaft oder nicht kompatibel mit dieser Funktionsversion"},
    {1006, "The RIM file does not contain valid image data (missing FORM chunk)",
     "Die RIM Datei enth\xC3\xA4lt keine g\xC3\xBCltigen Bilddaten (fehlender FORM chunk)"},
    {1007, "There was an error during parsing of RIF file (missing chunk)",
     "Fehler w\xC3\xA4hrend des \xC3\x9C"
     "bersetzens der RIF Datei (fehlender chunk)"},
    {1008, "There was an error parsing the file (corrupt image data)",
     "Fehler w\xC3\xA4hrend des \xC3\x9C"
     "bersetzens der RIF Datei (fehlerhafte Bilddaten)"},
    {1009, "The given RIM data block is either corrupt or it is no ILBM data",
     "Der angegebene RIM Datenblock ist entweder fehlerhaft oder ist kein ILBM Datenblock"},
    {1010, "Invalid RIM Item", "Ung\xC3\xBCltiges RIM Element"},
    {1011, "Invalid RIM class", "Ung\xC3\xBCltige RIM Klasse"},
    {2000, "The given data is not in RIF format", "Der Datenblock ist nicht im RIF Format"},
    {3000, "The give file is no FFL Archive", "Die angegebene Datei ist kein FFL Archiv"},
};

// The shared last error; every read and write of it takes mutex.
struct Store {
    std::mutex mutex;
    DWORD code = 0;
    std::string text;
};

// A function-local static, built on the first call, so it exists before any caller uses it.
Store& store() {
    static Store s;
    return s;
}

} // namespace

// Linear scan of the table; a code absent from it yields an empty text, not a null pointer.
const char* errorText(DWORD code, bool german) {
    for (const auto& entry : kErrorTexts)
        if (entry.code == code)
            return german ? entry.german : entry.english;
    return "";
}

bool userLanguageIsGerman() {
    // The first variable that is set and non-empty decides, and the rest are ignored:
    // LC_MESSAGES=C with LANG=de_DE gives English, while an empty LC_ALL with LANG=de_DE gives
    // German.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return std::strncmp(value, "de", 2) == 0;
    }
    return false;
}

void setLastError(DWORD code) {
    // The text is chosen before the lock is taken, so the language is fixed when the error is set,
    // not when it is read.
    const char* text = errorText(code, userLanguageIsGerman());
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.code = code;
    s.text = text;
}

void clearLastError() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.code = 0;
}

DWORD lastErrorCode() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    return s.code;
}

std::string lastErrorText() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    return s.text;
}

} // namespace packwell

// Returns the code even when info is null. The zeroed struct and a copy of at most sizeof szText -
// 1 bytes keep szText terminated; with 8 bytes of room, a 20-byte text keeps its first 7 bytes and
// a zero.
QM_EXPORT DWORD GetLastErrorInfo(PACKWELLERRORINFO* info) {
    const DWORD code = packwell::lastErrorCode();
    if (info) {
        std::memset(info, 0, sizeof *info);
        info->dwCode = code;
        const std::string text = packwell::lastErrorText();
        std::memcpy(info->szText, text.data(), std::min<std::size_t>(text.size(), sizeof info->szText - 1));
    }
    return code;
}
