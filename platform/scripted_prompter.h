#pragma once
// Prompter for tests: answers come from a queue, and every question is recorded so that a
// test can check what the user would have been asked. A question without a queued answer of
// its kind takes the default answer, as the unattended prompter would, and is counted.

#include <deque>
#include <variant>

#include "platform/prompter.h"

namespace trov {

class ScriptedPrompter : public Prompter {
public:
    enum class Kind { Message, Input, File, Folder, Colour, Font, Print };
    struct Asked {
        Kind kind;
        std::string text;   // message text, input prompt, dialog title
        std::string title;  // title of a message or input box
        MessageRequest message;
        FileDialogRequest file;
        PrintRequest print;
        FolderRequest folder;
        ColourRequest colour;
    };

    void QueueMessage(MsgAnswer answer) { queue_.emplace_back(answer); }
    // A cancelled box is queued as std::nullopt. (Two overloads rather than one optional string:
    // g++ 12 warns of uninitialised use when an empty optional string is copied after inlining.)
    void QueueInput(const std::string& answer) { queue_.emplace_back(InputAnswer{answer}); }
    void QueueInput(std::nullopt_t) { queue_.emplace_back(InputAnswer{}); }
    void QueueFile(FileDialogResult answer) { queue_.emplace_back(std::move(answer)); }
    void QueueFolder(const std::string& answer) { queue_.emplace_back(FolderAnswer{answer}); }
    void QueueFolder(std::nullopt_t) { queue_.emplace_back(FolderAnswer{}); }
    void QueueColour(std::optional<std::uint32_t> answer) { queue_.emplace_back(ColourAnswer{answer}); }
    void QueueFont(std::optional<FontChoice> answer) { queue_.emplace_back(FontAnswer{std::move(answer)}); }
    void QueuePrint(std::optional<PrintChoice> answer) { queue_.emplace_back(PrintAnswer{std::move(answer)}); }

    const std::vector<Asked>& asked() const { return asked_; }
    // The texts of the message boxes shown, in order.
    std::vector<std::string> messages() const;
    // Questions that found no queued answer of their kind.
    int unanswered() const { return unanswered_; }
    std::size_t pending() const { return queue_.size(); }

    MsgAnswer Message(const MessageRequest& request) override;
    std::optional<std::string> Input(const InputRequest& request) override;
    FileDialogResult File(const FileDialogRequest& request) override;
    std::optional<std::string> Folder(const FolderRequest& request) override;
    std::optional<std::uint32_t> Colour(const ColourRequest& request) override;
    std::optional<FontChoice> Font(const FontRequest& request) override;
    std::optional<PrintChoice> Print(const PrintRequest& request) override;

private:
    struct InputAnswer { std::optional<std::string> value; };
    struct FolderAnswer { std::optional<std::string> value; };
    struct ColourAnswer { std::optional<std::uint32_t> value; };
    struct FontAnswer { std::optional<FontChoice> value; };
    struct PrintAnswer { std::optional<PrintChoice> value; };
    using Answer = std::variant<MsgAnswer, InputAnswer, FileDialogResult, FolderAnswer, ColourAnswer, FontAnswer,
                                PrintAnswer>;

    template <class T> std::optional<T> Take();

    std::deque<Answer> queue_;
    std::vector<Asked> asked_;
    int unanswered_ = 0;
};

}  // namespace trov
