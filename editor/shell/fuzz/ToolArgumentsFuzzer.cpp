// Any argument text with any module name: the split never fails, and whatever the module name
// holds, a tool gets as many arguments as with a plain name (no value adds or removes one).

#include <cstdint>
#include <cstdlib>
#include <shell/ToolArguments.h>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto cut = input.find('\n');
    const std::string text = input.substr(0, cut);
    const std::string module = cut == std::string::npos ? "m" : input.substr(cut + 1);
    shell::ToolVariables fuzzed;
    fuzzed.gameFolder = "/game";
    fuzzed.hasScene = true;
    fuzzed.moduleName = module.empty() ? "m" : module;
    fuzzed.texturesFolder = fuzzed.soundFolder = fuzzed.imagesFolder = "x";
    shell::ToolVariables plain = fuzzed;
    plain.moduleName = "m";
    const auto words = shell::SplitToolArguments(text);
    const auto a = shell::BuildToolArgv(text, true, fuzzed);
    const auto b = shell::BuildToolArgv(text, true, plain);
    if (a.size() != b.size() || a.size() > words.size())
        std::abort();
    std::string replaced = text;
    shell::ReplaceAll(replaced, "${TARGETFILE}", fuzzed.moduleName);
    return 0;
}
