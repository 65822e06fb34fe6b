#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <platform/DebugOutput.h>
#include <platform/GamePaths.h>
#include <platform/StartFolder.h>
#include <shell/CommandLine.h>
#include <shell/QuillmereApp.h>

namespace shell {

namespace {

// Qt's parser works on text; file names are bytes. A byte that is no part of a UTF-8 character
// stands in the text as a lone low surrogate, U+DC80 to U+DCFF, and becomes that byte again on
// the way back, so every word returns exactly as it was given.
QString WordToText(const std::string& bytes) {
    QString text;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char lead = b[i];
        std::size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07u;
        }
        bool whole = length > 0 && i + length <= n;
        for (std::size_t k = 1; whole && k < length; ++k) {
            whole = (b[i + k] & 0xC0u) == 0x80u;
            code = (code << 6) | (b[i + k] & 0x3Fu);
        }
        // Over-long forms, surrogates and code points past U+10FFFF are no UTF-8 characters.
        if (whole && ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
                      (code >= 0xD800 && code <= 0xDFFF)))
            whole = false;
        if (!whole) {
            text += QChar(char16_t(0xDC00u + lead));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(char16_t(code));
        }
        i += length;
    }
    return text;
}

std::string TextToWord(const QString& text) {
    std::string bytes;
    const qsizetype n = text.size();
    qsizetype run = 0; // start of the characters not yet written
    auto flush = [&](qsizetype end) {
        if (end > run)
            bytes += text.mid(run, end - run).toStdString();
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i; // a character past U+FFFF, written with its run
            continue;
        }
        if (c >= 0xDC80 && c <= 0xDCFF) {
            flush(i);
            bytes += char(c - 0xDC00);
            run = i + 1;
        }
    }
    flush(n);
    return bytes;
}

bool IsStartSwitch(const std::string& word) {
    const std::string lower = platform::caseFoldKey(word);
    return lower == "-embedding" || lower == "-automation";
}

// Qt reads its style sheet when the first window is shown, long after start-up has entered
// the program folder: its file is made absolute here, in every form Qt takes it.
std::vector<std::string> QtArguments(const std::vector<std::string>& words, const std::string& startFolder) {
    std::vector<std::string> qt = words;
    for (std::size_t i = 1; i < qt.size(); ++i) {
        const std::string& word = qt[i];
        for (const std::string name : {"-stylesheet", "--stylesheet"}) {
            if (word == name && i + 1 < qt.size()) {
                qt[i + 1] = platform::anchorPath(startFolder, qt[i + 1]);
                ++i;
                break;
            }
            if (word.rfind(name + "=", 0) == 0) {
                qt[i] = name + "=" + platform::anchorPath(startFolder, word.substr(name.size() + 1));
                break;
            }
        }
    }
    return qt;
}

// Qt names an unknown option without its dashes or value ("mdg" for "-mdg", "-x" for "---x");
// the designer is told the word as it was typed, as the command-line tools tell it.
std::optional<std::string> UnknownOptionAsGiven(const QCommandLineParser& parser,
                                                const std::vector<std::string>& words) {
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty())
        return std::nullopt;
    const std::string name = TextToWord(unknown.front());
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word.size() < 2 || word[0] != '-')
            continue;
        // Qt takes two dashes off a word that has them, else one.
        const std::size_t start = word.compare(0, 2, "--") == 0 ? 2 : 1;
        if (word.substr(start, word.find('=', start) - start) == name)
            return "Unknown option '" + word + "'.";
    }
    return std::nullopt;
}

} // namespace

std::string DisplayText(const std::string& bytes) {
    return QString::fromStdString(bytes).toStdString();
}

bool AnchorUserPath(const std::string& startFolder, const std::string& path, std::string& anchored,
                    std::string& error) {
    anchored = platform::anchorPath(startFolder, path);
    if (anchored.empty())
        return true;
    if (anchored.front() != '/') {
        // The start folder could not be found; the system says why (a folder removed while the
        // shell stood in it is the usual reason).
        const int why = startFolder.empty() ? platform::startFolderError() : 0;
        error =
            (why == 0 || why == ENOENT ? std::string("the folder Quillmere was started in no longer exists")
                                       : "the folder Quillmere was started in cannot be found (" +
                                             std::string(std::strerror(why)) + ")") +
            ", so the relative path " + DisplayText(path) + " names nothing: give its full path";
        return false;
    }
    // The system opens no path longer than its limit: a start folder that deep leaves the
    // relative path nothing it can open, whatever it names.
    if (path.front() != '/' && anchored.size() >= PATH_MAX) {
        error = "the folder Quillmere was started in is too deep for the relative path " + DisplayText(path) +
                " to be opened from it (" + std::strerror(ENAMETOOLONG) + "): give its full path";
        return false;
    }
    return true;
}

CommandLine ParseCommandLine(const std::vector<std::string>& words, const std::string& startFolder) {
    CommandLine line;
    line.qtArgs = QtArguments(words, startFolder);
    QStringList texts{QStringLiteral("quillmere")};
    for (std::size_t i = 1; i < words.size(); ++i) {
        // The application's own switches, in any letter case and with '-' or '/'.
        if (IsStartSwitch(words[i]))
            line.appArgs.push_back(words[i]);
        else
            texts << WordToText(words[i]);
    }
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption scriptOption(QStringLiteral("script"), {}, QStringLiteral("FILE"));
    const QCommandLineOption scriptLogOption(QStringLiteral("script-log"), {}, QStringLiteral("FILE"));
    const QCommandLineOption gameFolderOption(QStringLiteral("game-folder"), {}, QStringLiteral("DIR"));
    const QCommandLineOption demoGameOption(QStringLiteral("demo-game"));
    parser.addOptions({help, version, scriptOption, scriptLogOption, gameFolderOption, demoGameOption});
    // Qt reads these itself when the application object is made.
    for (const char* name :
         {"platform", "display", "style", "stylesheet", "geometry", "qwindowgeometry", "session"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), {}, QStringLiteral("VALUE")));
    parser.addOption(QCommandLineOption(QStringLiteral("reverse")));
    if (!parser.parse(texts)) {
        line.outcome = CommandLine::Outcome::UsageError;
        // A word may hold anything, a line break included: it is shown on one line.
        line.error = platform::escapeControlCharacters(
            DisplayText(UnknownOptionAsGiven(parser, words).value_or(TextToWord(parser.errorText()))));
        return line;
    }
    if (parser.isSet(help)) {
        line.outcome = CommandLine::Outcome::Help;
        return line;
    }
    if (parser.isSet(version)) {
        line.outcome = CommandLine::Outcome::Version;
        return line;
    }
    bool anchored = true;
    auto path = [&](const QCommandLineOption& option) {
        std::string result;
        anchored =
            AnchorUserPath(startFolder, TextToWord(parser.value(option)), result, line.error) && anchored;
        return result;
    };
    if (parser.isSet(scriptOption))
        line.script = path(scriptOption);
    if (parser.isSet(scriptLogOption))
        line.scriptLog = path(scriptLogOption);
    // The game-folder switches are the application's.
    if (parser.isSet(gameFolderOption)) {
        if (parser.value(gameFolderOption).isEmpty()) {
            line.outcome = CommandLine::Outcome::UsageError;
            line.error = "The game folder given with --game-folder is empty.";
            return line;
        }
        line.appArgs.push_back(CQuillmereApp::kGameFolderSwitch);
        line.appArgs.push_back(path(gameFolderOption));
    }
    if (!anchored) {
        line.outcome = CommandLine::Outcome::UsageError;
        return line;
    }
    if (parser.isSet(demoGameOption))
        line.appArgs.push_back(CQuillmereApp::kDemoGameSwitch);
    for (const QString& word : parser.positionalArguments())
        line.appArgs.push_back(TextToWord(word));
    return line;
}

} // namespace shell
