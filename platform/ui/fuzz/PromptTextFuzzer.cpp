// Filter strings come from plug-ins' descriptors, numbers from what users type, prompt scripts
// from test files. None may crash its parser, and a filter must give Qt a usable name filter.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <platform/DataExchange.h>
#include <platform/Prompts.h>
#include <platform/ScriptedPrompts.h>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& entry : platform::ui::parseWindowsFilter(text)) {
        if (entry.patterns.empty())
            std::abort(); // entries without patterns are dropped
        for (const auto& p : entry.patterns)
            if (p.empty() || p.find('|') != std::string::npos || p.find(';') != std::string::npos)
                std::abort();
        if (platform::ui::qtNameFilter(entry).empty())
            std::abort();
    }
    long long l = 0;
    platform::ui::parseLongLong(text, l);
    double d = 0;
    if (platform::ui::parseDouble(text, d) && platform::ui::formatDouble(d).empty())
        std::abort();
    // Prompt scripts: a script either parses completely or adds nothing.
    platform::ui::ScriptedPromptBackend backend;
    std::string error;
    if (!backend.appendScript(text, &error) && (backend.remaining() != 0 || error.empty()))
        std::abort();
    return 0;
}
