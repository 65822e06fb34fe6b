/*
 * Turns a tool's argument text into the argument list handed to the program. SplitToolArguments
 * first cuts the text into words, using quote and backslash rules. ExpandToolVariables then
 * replaces each ${...} token in a word with a value taken from ToolVariables. BuildToolArgv runs
 * the split before the expansion, so a value that contains spaces still stays one argument. The
 * level file, level name and level folder are all derived from the same scene fields.
 */
#include <dialogs/ToolArgumentsDlg.h>
#include <filesystem>
#include <platform/GamePaths.h>
#include <platform/GameText.h>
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
    // The folder is searched under its resolved path. The returned text still starts with
    // gameFolder as the caller spelled it.
    if (auto found = platform::findFolder(platform::resolvePath(gameFolder), kRifFolder))
        name = found->filename().string();
    return folder + name + "/";
}

// The level's file as the disk names it, made absolute: a tool runs in a folder of its own.
std::filesystem::path levelFile(const ToolVariables& values) {
    if (!values.hasScene || values.levelFile.empty())
        return {};
    std::error_code error;
    // absolute() resolves against the current working directory. If it fails, the stored text is
    // used unchanged.
    std::filesystem::path file = std::filesystem::absolute(values.levelFile, error);
    return error ? std::filesystem::path(values.levelFile) : file;
}

// The level's name without the extension: its file's, else its module name as text.
std::string levelName(const ToolVariables& values) {
    if (const std::filesystem::path file = levelFile(values); !file.empty())
        return file.stem().string();
    // When there is no level file, the module name is converted from game text to UTF-8. Without a
    // scene the result is empty.
    return values.hasScene ? platform::gameTextToUtf8(values.moduleName) : std::string();
}

} // namespace

// Tokens must match exactly, braces included, and an unknown token yields an empty string. The
// level file is worked out once and serves both the extension token and the folder token.
std::string ToolVariableValue(const std::string& token, const ToolVariables& values) {
    const std::filesystem::path file = levelFile(values);
    if (token == "${TARGETFILE}")
        return levelName(values);
    if (token == "${TARGETEXT}")
        return file.has_extension() ? file.extension().string().substr(1) : "rif";
    // With the file "/g/Zor_Rifs/Cave.rif" the result is "/g/Zor_Rifs/Cave". With no file, a
    // module named Cave and the game folder "/g", the result is "/g/Zor_Rifs/Cave".
    if (token == "${TARGETDIR}")
        return file.empty() ? rifFolder(values.gameFolder) + levelName(values)
                            : (file.parent_path() / file.stem()).string();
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

// Searching resumes after the inserted value, so a value that contains the token cannot loop
// forever. An empty token would match at every position, so it is refused.
void ReplaceAll(std::string& text, const std::string& token, const std::string& value) {
    if (token.empty())
        return;
    std::size_t at = text.find(token);
    while (at != std::string::npos) {
        text.replace(at, token.size(), value);
        at = text.find(token, at + value.size());
    }
}

// Makes a single pass, left to right. Only tokens listed in ToolVariableMenu are replaced, and the
// first entry in menu order that matches wins. Inserted values are not rescanned, so a "${" inside
// a value is kept as it is. An unknown "${X}" is copied one character at a time.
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
        // Runs of blanks yield no empty words, because finish() stores a word only when inWord is
        // set.
        if (!inQuotes && (c == ' ' || c == '\t')) {
            finish();
            ++i;
            continue;
        }
        // Any other character starts a word, an opening quote included, so "" on its own yields an
        // empty word marked quoted.
        inWord = true;
        if (c == '\\') {
            std::size_t run = 0;
            while (i + run < text.size() && text[i + run] == '\\')
                ++run;
            // A run of backslashes followed by a quote becomes half the backslashes. With \\\"
            // (three backslashes and a quote) the result is one backslash and a literal quote.
            // With \\" the result is one backslash, and the quote then toggles quoting.
            if (i + run < text.size() && text[i + run] == '"') {
                word.text.append(run / 2, '\\');
                if (run % 2) {
                    word.text += '"';
                    i += run + 1;
                } else {
                    i += run; // the quote is read next as a quote
                }
            } else {
                // Backslashes that are not followed by a quote are kept as they are.
                word.text.append(run, '\\');
                i += run;
            }
            continue;
        }
        if (c == '"') {
            word.quoted = true;
            // Inside quotes, two quotes in a row give one literal quote, and quoting continues.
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
        // An unquoted word that expands to nothing, such as a lone ${IMGDIR} with no images
        // folder, is dropped. A quoted "" still passes on an empty argument.
        if (argument.empty() && !word.quoted)
            continue;
        argv.push_back(std::move(argument));
    }
    return argv;
}

} // namespace shell
