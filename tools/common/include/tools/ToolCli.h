#pragma once

// The command line of every tool: `--help` prints the usage on stdout and exits 0, `--version`
// prints the version, a usage error prints what is wrong and the usage on stderr and exits 2,
// and numbers are read whole ("abc", "12x" and values out of range are errors, never 0).
// Options may come before or after the operands; `--` ends them. A write past the file-size
// limit (ulimit -f) fails with "File too large" in every tool, as a full disk does, instead of
// killing it half-way through a file.

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <getopt.h>
#include <limits>
#include <platform/FileSizeSignal.h>
#include <string>
#include <vector>

#ifndef QM_VERSION_STRING
#error "QM_VERSION_STRING is set by the tools' CMake library"
#endif

namespace toolcli {

inline constexpr int kUsageError = 2;

struct Program {
    const char* name;
    // The whole help text: the usage lines, then what the tool does and its options.
    const char* usage;
};

// A word the user typed, as a one-line message shows it: control characters (a line break, an
// escape) become \xNN, everything else stays as typed.
inline std::string shownWord(const std::string& word) {
    static const char digits[] = "0123456789abcdef";
    std::string shown;
    for (const char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            shown += "\\x";
            shown += digits[byte >> 4];
            shown += digits[byte & 15];
        } else {
            shown += c;
        }
    }
    return shown;
}

// The one way every tool names an option it does not know.
inline std::string unknownOptionMessage(const std::string& word) {
    return "unknown option '" + shownWord(word) + "'";
}

inline int printUsageError(const Program& program, const std::string& message) {
    if (!message.empty())
        std::fprintf(stderr, "%s: %s\n", program.name, message.c_str());
    std::fputs(program.usage, stderr);
    return kUsageError;
}

inline void printVersion(const Program& program) {
    std::printf("%s (Quillmere) %s\n", program.name, QM_VERSION_STRING);
}

// A whole integer within [min, max]: decimal digits (hexadecimal ones with `base` 16), a minus
// sign only for signed types; no blanks, no plus sign, no prefix.
template <typename T> bool parseInteger(const char* text, T min, T max, T& out, int base = 10) {
    if (!text || (base != 10 && base != 16))
        return false;
    const char* digits = std::numeric_limits<T>::is_signed && *text == '-' ? text + 1 : text;
    if (!*digits)
        return false;
    for (const char* c = digits; *c; ++c)
        if (!(base == 10 ? std::isdigit(static_cast<unsigned char>(*c))
                         : std::isxdigit(static_cast<unsigned char>(*c))))
            return false;
    errno = 0;
    char* end = nullptr;
    if constexpr (std::numeric_limits<T>::is_signed) {
        const long long value = std::strtoll(text, &end, base);
        if (errno || *end || value < static_cast<long long>(min) || value > static_cast<long long>(max))
            return false;
        out = static_cast<T>(value);
    } else {
        if (*text == '-')
            return false;
        const unsigned long long value = std::strtoull(text, &end, base);
        if (errno || *end || value < static_cast<unsigned long long>(min) ||
            value > static_cast<unsigned long long>(max))
            return false;
        out = static_cast<T>(value);
    }
    return true;
}

// A whole, finite decimal number ("1.5", "-2", "1e3"; not "abc", "1.5x", "inf" or "0x10").
inline bool parseNumber(const char* text, double& out) {
    if (!text || !*text || std::isspace(static_cast<unsigned char>(*text)))
        return false;
    for (const char* c = text; *c; ++c)
        if (!std::isdigit(static_cast<unsigned char>(*c)) && *c != '.' && *c != '-' && *c != '+' &&
            *c != 'e' && *c != 'E')
            return false;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (errno || *end || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// "WxH", both whole numbers within [min, max].
inline bool parseSize(const char* text, int min, int max, int& width, int& height) {
    if (!text)
        return false;
    const std::string s = text;
    const std::size_t x = s.find('x');
    if (x == std::string::npos)
        return false;
    int w = 0, h = 0;
    if (!parseInteger(s.substr(0, x).c_str(), min, max, w) ||
        !parseInteger(s.substr(x + 1).c_str(), min, max, h))
        return false;
    width = w;
    height = h;
    return true;
}

// Reads the options with getopt_long. `--help` and `--version` are answered here; every other
// option is handed back by next() as its `val`.
//
//     toolcli::Parser args(kProgram, argc, argv, {{"out", required_argument, nullptr, 'o'}});
//     for (int opt; (opt = args.next()) != -1;)
//         if (opt == 'o') out = args.value();
//     if (args.finished()) return args.exitCode();
class Parser {
public:
    // With `negativeNumbers`, words such as "-12.5" are operands (or option values), not options.
    Parser(const Program& program, int argc, char** argv, std::vector<option> options = {},
           bool negativeNumbers = false)
        : program_(program), argc_(argc), argv_(argv), options_(std::move(options)) {
        // Every tool reads its command line here before it writes anything; from now on its
        // writers see EFBIG, report it with the file's name and remove what they began.
        platform::ignoreFileSizeSignal();
        if (negativeNumbers) {
            // getopt takes a word for an option when it starts with '-': while it reads, such a
            // number stands in argv as a word of our own that does not, and it is known by that
            // word's address, never by its bytes, so every word the user gave reaches the tool
            // as given. The numbers go back in place once the options are read.
            double unused = 0;
            for (int i = 1; i < argc_; ++i)
                if (argv_[i][0] == '-' && parseNumber(argv_[i], unused)) {
                    standIns_.push_back({std::string("N") + argv_[i], argv_[i]});
                    argv_[i] = standIns_.back().word.data();
                }
        }
        options_.push_back({"help", no_argument, nullptr, 'h'});
        options_.push_back({"version", no_argument, nullptr, 'V'});
        options_.push_back({nullptr, 0, nullptr, 0});
        optind = 0; // a fresh scan, even when another parser ran before
        opterr = 0;
    }
    ~Parser() { restoreNumbers(); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // The next option's `val`; -1 once the options are over, or when the run is decided
    // (help, version or a usage error: see finished()).
    int next() {
        if (finished() || ended_)
            return -1;
        // getopt only permutes the words before this one, so the word it reads next is still
        // found at or after it.
        const int from = optind < 1 ? 1 : optind;
        const int opt = getopt_long(argc_, argv_, ":hV", options_.data(), nullptr);
        if (opt == -1) {
            ended_ = true; // getopt must not read the numbers put back
            restoreNumbers();
        }
        switch (opt) {
        case 'h':
            std::fputs(program_.usage, stdout);
            exitCode_ = 0;
            return -1;
        case 'V':
            printVersion(program_);
            exitCode_ = 0;
            return -1;
        case '?':
            fail(unknownOptionMessage(offending(from)));
            return -1;
        case ':':
            fail("option '" + shownWord(offending(from)) + "' needs a value");
            return -1;
        default:
            return opt;
        }
    }

    // For a program without options of its own: answers --help and --version, refuses any other
    // option, and gives the operands (none once the run is decided: see finished()).
    std::vector<std::string> operandsOnly() {
        while (next() != -1) {
        }
        return finished() ? std::vector<std::string>{} : operands();
    }

    // The value of the option next() returned, as given.
    const char* value() const { return original(optarg); }
    // The words that are not options, in order, as given (valid once next() returned -1).
    std::vector<std::string> operands() const {
        std::vector<std::string> words;
        for (int i = optind; i < argc_; ++i)
            words.emplace_back(original(argv_[i]));
        return words;
    }
    // Ends the run with a usage error; returns the exit code.
    int fail(const std::string& message) {
        exitCode_ = printUsageError(program_, message);
        return exitCode_;
    }
    bool finished() const { return exitCode_ >= 0; }
    int exitCode() const { return exitCode_; }

private:
    // The option word getopt refused, as it was given. The only short options, -h and -V, end
    // the run, so a refused word is the first option word from `from` on: a short one ("-mdg",
    // whose 'm' getopt names while it still stands on the word) is named whole; a long one by
    // the name it matched ("--out" for "--ou" without its value), else as given.
    std::string offending(int from) const {
        int at = from;
        while (at < argc_ && !(argv_[at][0] == '-' && argv_[at][1] != '\0'))
            ++at;
        if (at >= argc_)
            return "?";
        const std::string word = argv_[at];
        if (word.rfind("--", 0) != 0)
            return word;
        if (optopt && optopt != 'h' && optopt != 'V' && optopt < 256)
            for (const option& o : options_)
                if (o.name && o.val == optopt)
                    return std::string("--") + o.name;
        return word;
    }

    // A negative number and the word standing in for it while getopt reads.
    struct StandIn {
        std::string word;
        char* number;
    };

    // The word as the user gave it: a stand-in gives back its number.
    const char* original(const char* word) const {
        for (const StandIn& s : standIns_)
            if (word == s.word.data())
                return s.number;
        return word;
    }
    // Puts every number back where getopt left its stand-in, so argv holds only the user's words.
    void restoreNumbers() {
        for (int i = 1; i < argc_; ++i)
            argv_[i] = const_cast<char*>(original(argv_[i]));
    }

    const Program& program_;
    std::deque<StandIn> standIns_; // a deque: the stand-ins' words never move
    int argc_;
    char** argv_;
    std::vector<option> options_;
    int exitCode_ = -1;
    bool ended_ = false;
};

} // namespace toolcli
