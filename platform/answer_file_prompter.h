#pragma once
// A prompter for unattended use that answers from a file, in order: one answer a line, each
// question taking the next. A question whose next answer is of another kind, or that finds none
// left, is logged as an error and cancelled (Cancel, else No, else the default button; a dialog
// as cancelled), so a run never goes on with answers it was not given.
//
// The file (blank lines and lines starting with "#" are skipped):
//   message Yes              a message box: OK, Cancel, Abort, Retry, Ignore, Yes or No
//   input some text          an input box: the text after "input " (nothing: the empty text)
//   file /data/hits.cor      a file dialog: the path; several for a multiple choice: /a.cif|/b.cif
//   file:2 /data/table.dat   the same, ending on the second entry of the dialog's filter list
//   folder /data/out         a folder dialog: the folder
// The value "<cancel>" cancels an input box or a dialog. Colour, font and print dialogs are
// always cancelled.

#include "platform/prompter.h"

#include <deque>

namespace trov {

// Colour, font and print dialogs go as in any unattended run.
class AnswerFilePrompter : public UnattendedPrompter {
public:
    // Reads the answers of the file; a line it cannot read is logged and ends the answers there.
    AnswerFilePrompter(const std::string& file, std::function<void(const std::string&)> log = {});
    // The answers from a text as the file holds it (named in the log by source).
    static AnswerFilePrompter FromText(const std::string& text, const std::string& source,
                                       std::function<void(const std::string&)> log = {});

    MsgAnswer Message(const MessageRequest& request) override;
    std::optional<std::string> Input(const InputRequest& request) override;
    FileDialogResult File(const FileDialogRequest& request) override;
    std::optional<std::string> Folder(const FolderRequest& request) override;

    // Answers not yet taken.
    std::size_t pending() const { return answers_.size(); }

private:
    struct Answer {
        std::string kind;   // "message", "input", "file", "folder"
        std::string value;
        int filterIndex = 0;  // file: 0 keeps the dialog's own
        int line = 0;
    };
    struct Unread {};
    AnswerFilePrompter(Unread, std::string source, std::function<void(const std::string&)> log);
    void Read(const std::string& text);
    // The next answer when it is of the kind asked; otherwise logs the error and gives nothing.
    std::optional<Answer> Take(const std::string& kind, const std::string& question);
    void Log(const std::string& line) const;

    std::string source_;
    std::function<void(const std::string&)> log_;
    std::deque<Answer> answers_;
    int asked_ = 0;
};

}  // namespace trov
