#pragma once

#include <functional>
#include <memory>
#include <platform/PlatformApi.h>
#include <string>
#include <string_view>

// The debugger output of the system: libraries write their complaints here and nowhere
// else. By default the text goes to stderr; a host or a test can redirect it.

QM_EXPORT void OutputDebugStringA(const char* text);

namespace platform {

using DebugSink = std::function<void(std::string_view)>;

// Replaces the process-wide sink; an empty sink restores stderr. Returns the previous sink.
QM_PLATFORM_API DebugSink setDebugSink(DebugSink sink);
QM_PLATFORM_API void outputDebugString(std::string_view text);

// `text` with every control byte (below 0x20, and 0x7f) written as \xHH: for names read from
// files before they reach a terminal or a log, where an escape sequence could rewrite what the
// reader sees. Other bytes, UTF-8 included, pass unchanged.
QM_PLATFORM_API std::string escapeControlCharacters(std::string_view text);

// Collects every debug text written while it lives (from any library of the process),
// then puts the previous sink back.
class QM_PLATFORM_API DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    std::string text() const;
    void clear();

private:
    struct Store;
    std::shared_ptr<Store> m_store;
    DebugSink m_previous;
};

} // namespace platform
