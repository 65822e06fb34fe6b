// Any argument text with any module name: the split never fails, and whatever the module name
// holds, a tool gets as many arguments as with a plain name (no value adds or removes one), and a
// replacement gives what cutting and joining the text gives.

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
    // Replacing equals cutting the original text at each occurrence, left to right, and joining
    // the pieces with the value between them: a value that holds the token is not replaced again.
    const std::string tokens[] = {"${TARGETFILE}", text.substr(0, 1), text.substr(0, 2)};
    for (const std::string& token : tokens) {
        std::string replaced = text;
        shell::ReplaceAll(replaced, token, fuzzed.moduleName);
        std::string expected;
        if (token.empty()) {
            expected = text;
        } else {
            std::size_t from = 0;
            for (std::size_t at; (at = text.find(token, from)) != std::string::npos; from = at + token.size())
                expected += text.substr(from, at - from) + fuzzed.moduleName;
            expected += text.substr(from);
        }
        if (replaced != expected)
            std::abort();
    }
    return 0;
}
