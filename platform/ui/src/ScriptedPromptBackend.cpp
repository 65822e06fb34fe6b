/*
 * Answers prompts from a queue of scripted steps instead of showing dialogs. Steps are queued by
 * the chaining answer and cancel methods or parsed from text by appendScript. Each prompt first
 * records itself in a transcript, then takes the front step with take. take fails when the queue
 * is empty, when the step is of another kind, or when its expected text is absent; fail calls the
 * failure handler, then aborts. Message box answers must also fit the box's button set.
 */
#include <cstdio>
#include <cstdlib>
#include <platform/ScriptedPrompts.h>
#include <utility>

namespace platform::ui {

namespace {

// Names used in failure messages; an out-of-range kind reads as "prompt".
const char* kindName(PromptKind kind) {
    switch (kind) {
    case PromptKind::MessageBox:
        return "message box";
    case PromptKind::FileDialog:
        return "file dialog";
    case PromptKind::Folder:
        return "folder browser";
    case PromptKind::Colour:
        return "colour dialog";
    case PromptKind::Font:
        return "font dialog";
    }
    return "prompt";
}

// Only the button-set field is named; icon and default-button bits are masked off, and an unknown
// set reads "MB_?".
const char* typeName(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        return "MB_OK";
    case MB_OKCANCEL:
        return "MB_OKCANCEL";
    case MB_ABORTRETRYIGNORE:
        return "MB_ABORTRETRYIGNORE";
    case MB_YESNOCANCEL:
        return "MB_YESNOCANCEL";
    case MB_YESNO:
        return "MB_YESNO";
    case MB_RETRYCANCEL:
        return "MB_RETRYCANCEL";
    default:
        return "MB_?";
    }
}

} // namespace

const char* answerName(int answer) {
    switch (answer) {
    case IDOK:
        return "IDOK";
    case IDCANCEL:
        return "IDCANCEL";
    case IDABORT:
        return "IDABORT";
    case IDRETRY:
        return "IDRETRY";
    case IDIGNORE:
        return "IDIGNORE";
    case IDYES:
        return "IDYES";
    case IDNO:
        return "IDNO";
    default:
        return "ID?";
    }
}

// Example: IDCANCEL fits MB_OKCANCEL but not MB_YESNO; an unknown button set accepts no answer.
bool answerFitsType(int answer, UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        return answer == IDOK;
    case MB_OKCANCEL:
        return answer == IDOK || answer == IDCANCEL;
    case MB_ABORTRETRYIGNORE:
        return answer == IDABORT || answer == IDRETRY || answer == IDIGNORE;
    case MB_YESNOCANCEL:
        return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    case MB_YESNO:
        return answer == IDYES || answer == IDNO;
    case MB_RETRYCANCEL:
        return answer == IDRETRY || answer == IDCANCEL;
    default:
        return false;
    }
}

ScriptedPromptBackend::ScriptedPromptBackend() = default;
ScriptedPromptBackend::~ScriptedPromptBackend() = default;

// Each add method returns the backend so steps chain; a non-empty expectText must occur somewhere
// in the prompt's text.
ScriptedPromptBackend& ScriptedPromptBackend::answerMessage(int answer, std::string expectText) {
    Step s(PromptKind::MessageBox);
    s.answer = answer;
    s.expectText = std::move(expectText);
    m_script.push_back(std::move(s));
    return *this;
}

// All paths are returned on use; an empty list is answered as a cancel by fileDialog.
ScriptedPromptBackend& ScriptedPromptBackend::answerFile(std::vector<std::string> paths, int filterIndex,
                                                         std::string expectText) {
    Step s(PromptKind::FileDialog);
    s.paths = std::move(paths);
    s.filterIndex = filterIndex;
    s.expectText = std::move(expectText);
    m_script.push_back(std::move(s));
    return *this;
}

// One path with the first filter selected.
ScriptedPromptBackend& ScriptedPromptBackend::answerFile(std::string path, std::string expectText) {
    return answerFile(std::vector<std::string>{std::move(path)}, 1, std::move(expectText));
}

ScriptedPromptBackend& ScriptedPromptBackend::cancelFile(std::string expectText) {
    // A step built with accept false answers as a cancel.
    Step s(PromptKind::FileDialog, false, IDCANCEL);
    s.expectText = std::move(expectText);
    m_script.push_back(std::move(s));
    return *this;
}

ScriptedPromptBackend& ScriptedPromptBackend::answerFolder(std::string folder, std::string expectText) {
    Step s(PromptKind::Folder);
    s.paths = {std::move(folder)};
    s.expectText = std::move(expectText);
    m_script.push_back(std::move(s));
    return *this;
}

ScriptedPromptBackend& ScriptedPromptBackend::cancelFolder(std::string expectText) {
    Step s(PromptKind::Folder, false, IDCANCEL);
    s.expectText = std::move(expectText);
    m_script.push_back(std::move(s));
    return *this;
}

ScriptedPromptBackend& ScriptedPromptBackend::answerColour(COLORREF colour) {
    Step s(PromptKind::Colour);
    s.colour = colour;
    m_script.push_back(std::move(s));
    return *this;
}

ScriptedPromptBackend& ScriptedPromptBackend::cancelColour() {
    m_script.push_back(Step(PromptKind::Colour, false, IDCANCEL));
    return *this;
}

ScriptedPromptBackend& ScriptedPromptBackend::answerFont(FontChoice font) {
    Step s(PromptKind::Font);
    s.font = std::move(font);
    m_script.push_back(std::move(s));
    return *this;
}

ScriptedPromptBackend& ScriptedPromptBackend::cancelFont() {
    m_script.push_back(Step(PromptKind::Font, false, IDCANCEL));
    return *this;
}

// One step per line; blank lines and lines starting with '#' are skipped, and CRLF endings are
// accepted. The forms are "message ID [expected text]", "file path", "folder path", "colour value"
// and "cancel-file", "cancel-folder", "cancel-colour" or "cancel-font". Steps are collected
// locally and appended only if every line parses, so a bad script leaves the queue unchanged.
bool ScriptedPromptBackend::appendScript(const std::string& text, std::string* error) {
    static const std::pair<const char*, int> answers[] = {
        {"IDOK", IDOK},         {"IDCANCEL", IDCANCEL}, {"IDABORT", IDABORT}, {"IDRETRY", IDRETRY},
        {"IDIGNORE", IDIGNORE}, {"IDYES", IDYES},       {"IDNO", IDNO}};
    std::deque<Step> steps;
    std::size_t lineNumber = 0, start = 0;
    auto bad = [&](const std::string& why) {
        if (error)
            *error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    // A trailing newline adds no extra empty line.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        line = line.substr(first);
        const auto space = line.find_first_of(" \t");
        const std::string word = line.substr(0, space);
        std::string rest;
        if (space != std::string::npos) {
            const auto restStart = line.find_first_not_of(" \t", space);
            if (restStart != std::string::npos)
                rest = line.substr(restStart);
        }
        // Example: "message IDNO  Save changes?" queues IDNO expecting "Save changes?".
        if (word == "message") {
            const auto answerEnd = rest.find_first_of(" \t");
            const std::string name = rest.substr(0, answerEnd);
            int answer = 0;
            for (const auto& [n, id] : answers)
                if (name == n)
                    answer = id;
            // A name not in the table leaves answer at 0 and is rejected.
            if (answer == 0)
                return bad("\"" + name + "\" is not an answer (IDOK, IDCANCEL, IDYES, IDNO, ...)");
            Step step(PromptKind::MessageBox, true, answer);
            if (answerEnd != std::string::npos) {
                const auto expect = rest.find_first_not_of(" \t", answerEnd);
                if (expect != std::string::npos)
                    step.expectText = rest.substr(expect);
            }
            steps.push_back(std::move(step));
        } else if (word == "file" || word == "folder") {
            if (rest.empty())
                return bad(word + " needs a path");
            Step step(word == "file" ? PromptKind::FileDialog : PromptKind::Folder);
            // The rest of the line is taken whole, so paths may hold spaces and trailing blanks
            // stay in them.
            step.paths = {rest};
            steps.push_back(std::move(step));
        } else if (word == "colour") {
            char* endp = nullptr;
            // Base 0 accepts hex "0xFF8000", decimal or octal; endp must reach the end of the text
            // and the value must fit in 24 bits.
            const unsigned long value = std::strtoul(rest.c_str(), &endp, 0);
            if (rest.empty() || *endp != '\0' || value > 0xFFFFFFul)
                return bad("colour needs a value 0x000000 to 0xFFFFFF");
            Step step(PromptKind::Colour);
            step.colour = static_cast<COLORREF>(value);
            steps.push_back(std::move(step));
        } else if (word == "cancel-file" || word == "cancel-folder" || word == "cancel-colour" ||
                   word == "cancel-font") {
            const PromptKind kind = word == "cancel-file"     ? PromptKind::FileDialog
                                    : word == "cancel-folder" ? PromptKind::Folder
                                    : word == "cancel-colour" ? PromptKind::Colour
                                                              : PromptKind::Font;
            // Fonts can only be cancelled from a script; a chosen font is queued only through
            // answerFont.
            steps.push_back(Step(kind, false, IDCANCEL));
        } else {
            return bad("unknown step \"" + word + "\"");
        }
    }
    // Appended only now, after every line has parsed.
    for (auto& step : steps)
        m_script.push_back(std::move(step));
    return true;
}

void ScriptedPromptBackend::setFailureHandler(std::function<void(const std::string&)> handler) {
    m_failure = std::move(handler);
}

std::vector<std::string> ScriptedPromptBackend::messageTexts() const {
    std::vector<std::string> texts;
    for (const auto& r : m_transcript)
        if (r.kind == PromptKind::MessageBox)
            texts.push_back(r.text);
    return texts;
}

void ScriptedPromptBackend::fail(const std::string& why) {
    const std::string message = "Unexpected prompt: " + why;
    // The handler runs first and may report or throw; if it returns, the message goes to stderr
    // and the process aborts.
    if (m_failure)
        m_failure(message);
    // A handler that returns would leave the caller waiting for an answer that never came.
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

ScriptedPromptBackend::Step ScriptedPromptBackend::take(PromptKind kind, const std::string& describe,
                                                        const std::string& text) {
    // Checks in order: no steps left, wrong kind, expected text missing. The step is removed only
    // after all pass, since fail never returns.
    if (m_script.empty())
        fail(describe + " (the script has no prompts left)");
    Step step = m_script.front();
    if (step.kind != kind)
        fail(describe + " (the script expects a " + kindName(step.kind) + ")");
    if (!step.expectText.empty() && text.find(step.expectText) == std::string::npos)
        fail(describe + " (the script expects one showing \"" + step.expectText + "\")");
    m_script.pop_front();
    return step;
}

int ScriptedPromptBackend::messageBox(QWidget*, const std::string& text, const std::string& caption,
                                      UINT type) {
    // Recorded before the script is consulted, with answer 0 until a step answers it.
    m_transcript.push_back({PromptKind::MessageBox, caption, text, type, 0, {}, {}, {}});
    const Step step = take(PromptKind::MessageBox,
                           std::string("message box ") + typeName(type) + " \"" + text + "\"", text);
    // Even a step of the right kind fails when its answer is not one of the box's buttons.
    if (!answerFitsType(step.answer, type))
        fail(std::string("message box \"") + text + "\" has no " + answerName(step.answer) + " button (" +
             typeName(type) + ")");
    m_transcript.back().answer = step.answer;
    return step.answer;
}

bool ScriptedPromptBackend::fileDialog(QWidget*, const FileDialogRequest& request, FileDialogResult& result) {
    m_transcript.push_back({PromptKind::FileDialog,
                            request.title,
                            request.filter,
                            request.flags,
                            0,
                            {},
                            request.initialFolder,
                            request.initialName});
    const std::string describe = std::string(request.open ? "open" : "save") + " file dialog \"" +
                                 request.title + "\" with filter \"" + request.filter + "\"";
    // The expected text is searched in the title and filter joined by a newline, so it may name
    // either.
    const Step step = take(PromptKind::FileDialog, describe, request.title + "\n" + request.filter);
    // A cancel step or an empty path list answers false and records IDCANCEL.
    if (!step.accept || step.paths.empty()) {
        m_transcript.back().answer = IDCANCEL;
        return false;
    }
    result.paths = step.paths;
    result.filterIndex = step.filterIndex;
    m_transcript.back().answer = IDOK;
    // Only the first path is recorded as chosen.
    m_transcript.back().chosen = step.paths.front();
    return true;
}

bool ScriptedPromptBackend::browseFolder(QWidget*, const FolderRequest& request, std::string& folder) {
    m_transcript.push_back({PromptKind::Folder,
                            request.title,
                            request.initialFolder,
                            request.flags,
                            0,
                            {},
                            request.initialFolder,
                            {}});
    // Here the expected text is matched against the title only.
    const Step step = take(PromptKind::Folder, "folder browser \"" + request.title + "\"", request.title);
    if (!step.accept || step.paths.empty()) {
        m_transcript.back().answer = IDCANCEL;
        return false;
    }
    folder = step.paths.front();
    m_transcript.back().answer = IDOK;
    m_transcript.back().chosen = folder;
    return true;
}

// On cancel, colour is left unchanged.
bool ScriptedPromptBackend::chooseColour(QWidget*, COLORREF& colour) {
    m_transcript.push_back({PromptKind::Colour, {}, {}, 0, 0, {}, {}, {}});
    const Step step = take(PromptKind::Colour, "colour dialog", {});
    m_transcript.back().answer = step.accept ? IDOK : IDCANCEL;
    if (step.accept)
        colour = step.colour;
    return step.accept;
}

bool ScriptedPromptBackend::chooseFont(QWidget*, FontChoice& font) {
    // The current face is recorded as text; on accept the whole FontChoice is replaced by the
    // step's.
    m_transcript.push_back({PromptKind::Font, {}, font.face, 0, 0, {}, {}, {}});
    const Step step = take(PromptKind::Font, "font dialog", font.face);
    m_transcript.back().answer = step.accept ? IDOK : IDCANCEL;
    if (step.accept)
        font = step.font;
    return step.accept;
}

} // namespace platform::ui
