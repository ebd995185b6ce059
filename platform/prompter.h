#pragma once
// Every message box, input box and common dialog of the program goes through the prompter,
// so that one switch decides whether the user is asked (QtPrompter in platform/qt), a test
// answers (ScriptedPrompter) or nobody is there and the default answer is taken
// (UnattendedPrompter). The requests carry no Qt types: windows and plain code ask the same way.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trov {

// Message-box style as the callers combine it: buttons + icon + default button.
namespace MsgStyle {
constexpr int OKOnly = 0;
constexpr int OKCancel = 1;
constexpr int AbortRetryIgnore = 2;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int RetryCancel = 5;
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
constexpr int DefaultButton2 = 256;
constexpr int DefaultButton3 = 512;
}  // namespace MsgStyle

enum class MsgAnswer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageRequest {
    std::string text;
    std::string title;
    int style = MsgStyle::OKOnly;

    int buttons() const { return style & 7; }
    int icon() const { return style & 0x70; }
    // The answers of the buttons in the order they are shown.
    std::vector<MsgAnswer> answers() const;
    // The answer of the default button (the first one unless the style names another).
    MsgAnswer defaultAnswer() const;
};

struct InputRequest {
    std::string prompt;
    std::string title;
    std::string defaultText;
};

// A file dialog. The filter is given as the callers write it: pairs of description and
// patterns separated by "|", patterns of one pair separated by ";" ("Archive Files (*.par)|*.par").
struct FileDialogRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    std::string title;
    std::string filter;
    int filterIndex = 1;            // 1-based
    std::string initialName;        // proposed file name, may hold a folder
    std::string initialFolder;
    bool multiSelect = false;
    bool overwritePrompt = false;
    bool fileMustExist = false;
    bool pathMustExist = false;
    bool showReadOnly = false;      // the open dialog's read-only check box
    bool readOnlyChecked = false;
};

struct FileDialogResult {
    bool accepted = false;
    std::vector<std::string> files;  // full paths; one unless several were chosen
    bool readOnly = false;           // state of the read-only check box
    int filterIndex = 0;             // 1-based filter the user ended on
};

struct FolderRequest {
    std::string title;
    std::string initialFolder;
    // Offers a "None" button beside OK and Cancel; choosing it answers the empty text.
    bool offerNone = false;
};

// Colours are 0x00BBGGRR, as the program stores them.
struct ColourRequest {
    std::string title;
    std::uint32_t initial = 0;
};

struct FontChoice {
    std::string family;
    double pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct FontRequest {
    std::string title;
    FontChoice initial;
};

// Orientation 1 portrait, 2 landscape; pages counted from 1, 0 for "all".
struct PrintChoice {
    int copies = 1;
    int orientation = 1;
    int fromPage = 0;
    int toPage = 0;
    std::string printerName;  // empty for the system's default printer
    std::string outputFile;   // a PDF file instead of a printer when not empty
};

struct PrintRequest {
    std::string title;
    PrintChoice initial;
    int minPage = 1;
    int maxPage = 0;  // 0 when the page count is not known
    bool allowPageRange = true;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual MsgAnswer Message(const MessageRequest& request) = 0;
    // Nothing when the user cancels.
    virtual std::optional<std::string> Input(const InputRequest& request) = 0;
    virtual FileDialogResult File(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> Folder(const FolderRequest& request) = 0;
    virtual std::optional<std::uint32_t> Colour(const ColourRequest& request) = 0;
    virtual std::optional<FontChoice> Font(const FontRequest& request) = 0;
    virtual std::optional<PrintChoice> Print(const PrintRequest& request) = 0;
};

// The prompter every caller uses. Until one is installed it is the unattended one.
Prompter& CurrentPrompter();
// Installs a prompter (null restores the unattended one); gives the previous one.
std::shared_ptr<Prompter> SetPrompter(std::shared_ptr<Prompter> prompter);

// Whether the program is being ended (by its session or its own closing): a question closed
// then was answered by nobody, and what its answer would lead to is no one's choice.
bool ProgramEnding();
void SetProgramEnding(bool ending);

// Title of a message box whose caller gives none: the application title.
void SetDefaultTitleSource(std::function<std::string()> source);
std::string DefaultTitle();

// Shorthands in the callers' form. An empty title means the application title.
MsgAnswer MsgBox(std::string_view text, int style = MsgStyle::OKOnly, std::string_view title = {});
// The text typed, or the empty text when the user cancels.
std::string InputBox(std::string_view prompt, std::string_view title = {}, std::string_view defaultText = {});

// A prompter that asks nobody: each question goes to a log line and takes its default
// answer (the default button, the default text); dialogs that choose a file, folder,
// colour, font or printer are cancelled, so nothing is overwritten unasked.
class UnattendedPrompter : public Prompter {
public:
    // The log takes one line per question; by default standard error.
    explicit UnattendedPrompter(std::function<void(const std::string&)> log = {});
    MsgAnswer Message(const MessageRequest& request) override;
    std::optional<std::string> Input(const InputRequest& request) override;
    FileDialogResult File(const FileDialogRequest& request) override;
    std::optional<std::string> Folder(const FolderRequest& request) override;
    std::optional<std::uint32_t> Colour(const ColourRequest& request) override;
    std::optional<FontChoice> Font(const FontRequest& request) override;
    std::optional<PrintChoice> Print(const PrintRequest& request) override;

private:
    void Log(const std::string& line);
    std::function<void(const std::string&)> log_;
};

}  // namespace trov
