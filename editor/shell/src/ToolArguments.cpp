#include <dialogs/ToolArgumentsDlg.h>
#include <filesystem>
#include <platform/GamePaths.h>
#include <shell/ToolArguments.h>

namespace shell {

namespace {

constexpr const char* kRifFolder = "Zor_Rifs";

// The game folder's level folder, "<folder>/Zor_Rifs/", spelled as it is on disk when it
// exists in another letter case. A folder without a trailing separator gets one; without a
// game folder the text stays relative rather than turning into the root's "/Zor_Rifs".
std::string rifFolder(const std::string& gameFolder) {
    if (gameFolder.empty())
        return std::string(kRifFolder) + "/";
    std::string folder = gameFolder;
    if (folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    std::string name = kRifFolder;
    if (auto found = platform::findFolder(platform::resolvePath(gameFolder), kRifFolder))
        name = found->filename().string();
    return folder + name + "/";
}

} // namespace

std::string ToolVariableValue(const std::string& token, const ToolVariables& values) {
    if (token == "${TARGETFILE}")
        return values.hasScene ? values.moduleName : std::string();
    if (token == "${TARGETEXT}")
        return "rif";
    if (token == "${TARGETDIR}")
        return rifFolder(values.gameFolder) + (values.hasScene ? values.moduleName : std::string());
    if (token == "${ZORDIR}")
        return values.gameFolder;
    if (token == "${TEXDIR}")
        return values.texturesFolder;
    if (token == "${SOUNDDIR}")
        return values.soundFolder;
    if (token == "${IMGDIR}")
        return values.imagesFolder;
    return {};
}

void ReplaceAll(std::string& text, const std::string& token, const std::string& value) {
    if (token.empty())
        return;
    std::size_t at = text.find(token);
    while (at != std::string::npos) {
        text.replace(at, token.size(), value);
        at = text.find(token, at + value.size());
    }
}

std::string ExpandToolVariables(const std::string& text, const ToolVariables& values) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const ToolVariableItem* match = nullptr;
        if (text.compare(i, 2, "${") == 0)
            for (const ToolVariableItem& t : ToolVariableMenu())
                if (text.compare(i, std::char_traits<char>::length(t.token), t.token) == 0) {
                    match = &t;
                    break;
                }
        if (match) {
            out += ToolVariableValue(match->token, values);
            i += std::char_traits<char>::length(match->token);
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::vector<ToolArgumentWord> SplitToolArguments(const std::string& text) {
    std::vector<ToolArgumentWord> words;
    ToolArgumentWord word;
    bool inWord = false, inQuotes = false;
    auto finish = [&] {
        if (inWord)
            words.push_back(std::move(word));
        word = {};
        inWord = false;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (!inQuotes && (c == ' ' || c == '\t')) {
            finish();
            ++i;
            continue;
        }
        inWord = true;
        if (c == '\\') {
            std::size_t run = 0;
            while (i + run < text.size() && text[i + run] == '\\')
                ++run;
            if (i + run < text.size() && text[i + run] == '"') {
                word.text.append(run / 2, '\\');
                if (run % 2) {
                    word.text += '"';
                    i += run + 1;
                } else {
                    i += run; // the quote is read next as a quote
                }
            } else {
                word.text.append(run, '\\');
                i += run;
            }
            continue;
        }
        if (c == '"') {
            word.quoted = true;
            if (inQuotes && i + 1 < text.size() && text[i + 1] == '"') {
                word.text += '"';
                i += 2;
                continue;
            }
            inQuotes = !inQuotes;
            ++i;
            continue;
        }
        word.text += c;
        ++i;
    }
    finish();
    return words;
}

std::vector<std::string> BuildToolArgv(const std::string& text, bool expand, const ToolVariables& values) {
    std::vector<std::string> argv;
    for (ToolArgumentWord& word : SplitToolArguments(text)) {
        std::string argument = expand ? ExpandToolVariables(word.text, values) : std::move(word.text);
        if (argument.empty() && !word.quoted)
            continue;
        argv.push_back(std::move(argument));
    }
    return argv;
}

} // namespace shell
