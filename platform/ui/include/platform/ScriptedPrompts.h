#pragma once

// The prompt backend of tests and of scripted runs: every prompt is taken from a script of
// expected prompts with their answers, and every text shown is recorded. A prompt the script
// does not expect (none left, another kind, another text, an answer that is not one of the
// box's buttons) fails at once through the failure handler, so nothing waits for a person.

#include <deque>
#include <functional>
#include <platform/Prompts.h>

namespace platform::ui {

enum class PromptKind { MessageBox, FileDialog, Folder, Colour, Font };

// One prompt as it was shown.
struct PromptRecord {
    PromptKind kind;
    std::string caption; // message box caption, dialog title
    std::string text;    // message text; the filter of a file dialog; the start folder
    UINT type = 0;       // MB_* of a message box, OFN_* / BIF_* flags of a dialog
    int answer = 0;      // IDOK, IDCANCEL, IDYES, ...
    std::string chosen;  // the path or folder answered
    std::string folder;  // the folder a file dialog or folder browser opened in
    std::string name;    // the file name a file dialog proposed
};

class QM_UI_API ScriptedPromptBackend : public PromptBackend {
public:
    ScriptedPromptBackend();
    ~ScriptedPromptBackend() override;

    // The script, in the order the prompts are expected. `expectText` (when not empty) must
    // occur in the prompt's text (a message box's text, a dialog's title or filter).
    ScriptedPromptBackend& answerMessage(int answer, std::string expectText = {});
    ScriptedPromptBackend& answerFile(std::vector<std::string> paths, int filterIndex = 1,
                                      std::string expectText = {});
    ScriptedPromptBackend& answerFile(std::string path, std::string expectText = {});
    ScriptedPromptBackend& cancelFile(std::string expectText = {});
    ScriptedPromptBackend& answerFolder(std::string folder, std::string expectText = {});
    ScriptedPromptBackend& cancelFolder(std::string expectText = {});
    ScriptedPromptBackend& answerColour(COLORREF colour);
    ScriptedPromptBackend& cancelColour();
    ScriptedPromptBackend& answerFont(FontChoice font);
    ScriptedPromptBackend& cancelFont();

    // Appends the steps of a script text, one per line ("#" starts a comment line):
    //   message IDYES [text the box must show]
    //   file PATH            cancel-file
    //   folder PATH          cancel-folder
    //   colour 0xBBGGRR      cancel-colour
    //   cancel-font
    // All or nothing: on a bad line nothing is appended, *error says which line and why.
    bool appendScript(const std::string& text, std::string* error = nullptr);

    // Called with a description of the unexpected prompt. It must not return (throw, or end
    // the process); the default prints the description and aborts.
    void setFailureHandler(std::function<void(const std::string&)> handler);

    const std::vector<PromptRecord>& transcript() const { return m_transcript; }
    // The texts of the message boxes shown, in order.
    std::vector<std::string> messageTexts() const;
    std::size_t remaining() const { return m_script.size(); }

    int messageBox(QWidget* owner, const std::string& text, const std::string& caption, UINT type) override;
    bool fileDialog(QWidget* owner, const FileDialogRequest& request, FileDialogResult& result) override;
    bool browseFolder(QWidget* owner, const FolderRequest& request, std::string& folder) override;
    bool chooseColour(QWidget* owner, COLORREF& colour) override;
    bool chooseFont(QWidget* owner, FontChoice& font) override;

private:
    struct Step {
        explicit Step(PromptKind k, bool a = true, int ans = IDOK) : kind(k), accept(a), answer(ans) {}
        PromptKind kind;
        bool accept;
        int answer;
        std::string expectText;
        std::vector<std::string> paths;
        int filterIndex = 1;
        COLORREF colour = 0;
        FontChoice font;
    };
    Step take(PromptKind kind, const std::string& describe, const std::string& text);
    [[noreturn]] void fail(const std::string& why);

    std::deque<Step> m_script;
    std::vector<PromptRecord> m_transcript;
    std::function<void(const std::string&)> m_failure;
};

// The name of a message box answer ("IDYES") and of a button set ("MB_YESNO").
QM_UI_API const char* answerName(int answer);
// Whether `answer` is one of the buttons of a box of this MB_* type.
QM_UI_API bool answerFitsType(int answer, UINT type);

} // namespace platform::ui
