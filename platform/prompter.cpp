/*
 * Carries questions from plain code to whichever prompter is installed, and supplies the one that
 * answers without asking. MsgBox and InputBox pack their arguments into a request, fill an empty
 * title from the title source and hand the request to the current prompter. The prompter and the
 * title source are shared by the whole process under one mutex, while the two yes-or-no states are
 * atomics outside it. The unattended prompter logs a question, then gives its default or a
 * cancelled result.
 */
#include "platform/prompter.h"

#include "platform/message_answered.h"

#include <atomic>
#include <iostream>
#include <mutex>

namespace trov {

// The order matters: defaultAnswer picks by position in this list. Button values without a case of
// their own, such as 6 and 7, give a lone OK, so the list is never empty.
std::vector<MsgAnswer> MessageRequest::answers() const {
    switch (buttons()) {
    case MsgStyle::OKCancel: return {MsgAnswer::OK, MsgAnswer::Cancel};
    case MsgStyle::AbortRetryIgnore: return {MsgAnswer::Abort, MsgAnswer::Retry, MsgAnswer::Ignore};
    case MsgStyle::YesNoCancel: return {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel};
    case MsgStyle::YesNo: return {MsgAnswer::Yes, MsgAnswer::No};
    case MsgStyle::RetryCancel: return {MsgAnswer::Retry, MsgAnswer::Cancel};
    default: return {MsgAnswer::OK};
    }
}

MsgAnswer MessageRequest::defaultAnswer() const {
    auto all = answers();
    std::size_t index = 0;
    // The higher button is tested first and wins if both bits are set. Style 515 (YesNoCancel +
    // DefaultButton3) gives index 2, Cancel; style 516 (YesNo + DefaultButton3) has no third
    // button and falls back to the first, Yes.
    if (style & MsgStyle::DefaultButton3) index = 2;
    else if (style & MsgStyle::DefaultButton2) index = 1;
    return index < all.size() ? all[index] : all.front();
}

namespace {

std::mutex gMutex;
std::shared_ptr<Prompter> gPrompter;
std::function<std::string()> gTitleSource;
std::atomic<bool> gEnding{false};
std::atomic<bool> gMessageAnswered{false};

}  // namespace

bool ProgramEnding() { return gEnding.load(); }
void SetProgramEnding(bool ending) { gEnding.store(ending); }

// One flag serves all boxes on all threads, so read it right after the box in question returns,
// before another box overwrites it.
bool LastMessageAnswered() { return gMessageAnswered.load(); }
void NoteMessageAnswered(bool answered) { gMessageAnswered.store(answered); }

Prompter& CurrentPrompter() {
    // The lock covers the lookup only, not the dialog that follows. The reference does not keep
    // the prompter alive: that takes gPrompter or the pointer SetPrompter handed back.
    std::lock_guard lock(gMutex);
    if (!gPrompter) gPrompter = std::make_shared<UnattendedPrompter>();
    return *gPrompter;
}

std::shared_ptr<Prompter> SetPrompter(std::shared_ptr<Prompter> prompter) {
    std::lock_guard lock(gMutex);
    // Null when no prompter has been installed or used yet; handing that null back later simply
    // restores an unattended one.
    auto old = gPrompter;
    gPrompter = prompter ? std::move(prompter) : std::make_shared<UnattendedPrompter>();
    return old;
}

void SetDefaultTitleSource(std::function<std::string()> source) {
    std::lock_guard lock(gMutex);
    gTitleSource = std::move(source);
}

std::string DefaultTitle() {
    // The source is copied under the lock but called after it is released: gMutex is not
    // recursive, so a source that itself used the prompter functions would otherwise deadlock.
    std::function<std::string()> source;
    {
        std::lock_guard lock(gMutex);
        source = gTitleSource;
    }
    return source ? source() : std::string();
}

MsgAnswer MsgBox(std::string_view text, int style, std::string_view title) {
    MessageRequest request{std::string(text), title.empty() ? DefaultTitle() : std::string(title), style};
    return CurrentPrompter().Message(request);
}

std::string InputBox(std::string_view prompt, std::string_view title, std::string_view defaultText) {
    InputRequest request{std::string(prompt), title.empty() ? DefaultTitle() : std::string(title),
                         std::string(defaultText)};
    // A cancelled box and an empty entry look the same here; callers that must tell them apart ask
    // the prompter directly.
    return CurrentPrompter().Input(request).value_or(std::string());
}

// ---- UnattendedPrompter

UnattendedPrompter::UnattendedPrompter(std::function<void(const std::string&)> log) : log_(std::move(log)) {}

void UnattendedPrompter::Log(const std::string& line) {
    if (log_) log_(line);
    else std::cerr << line << '\n';
}

namespace {

const char* AnswerName(MsgAnswer a) {
    switch (a) {
    case MsgAnswer::OK: return "OK";
    case MsgAnswer::Cancel: return "Cancel";
    case MsgAnswer::Abort: return "Abort";
    case MsgAnswer::Retry: return "Retry";
    case MsgAnswer::Ignore: return "Ignore";
    case MsgAnswer::Yes: return "Yes";
    case MsgAnswer::No: return "No";
    }
    return "";
}

}  // namespace

MsgAnswer UnattendedPrompter::Message(const MessageRequest& request) {
    MsgAnswer answer = request.defaultAnswer();
    std::string line = request.title.empty() ? request.text : request.title + ": " + request.text;
    // With a real choice the answer taken is logged too: title "Files", text "Replace?" and style
    // 260 (YesNo + DefaultButton2) give "Files: Replace? [No]".
    if (request.buttons() != MsgStyle::OKOnly) line += std::string(" [") + AnswerName(answer) + "]";
    Log(line);
    NoteMessageAnswered(false);
    return answer;
}

std::optional<std::string> UnattendedPrompter::Input(const InputRequest& request) {
    Log(request.prompt + " [" + request.defaultText + "]");
    return request.defaultText;
}

FileDialogResult UnattendedPrompter::File(const FileDialogRequest& request) {
    Log("File dialog not shown in an unattended run: " + request.title);
    // A default result has accepted false and no files, which reads as cancelled.
    return {};
}

std::optional<std::string> UnattendedPrompter::Folder(const FolderRequest& request) {
    Log("Folder dialog not shown in an unattended run: " + request.title);
    return std::nullopt;
}

std::optional<std::uint32_t> UnattendedPrompter::Colour(const ColourRequest& request) {
    Log("Colour dialog not shown in an unattended run: " + request.title);
    return std::nullopt;
}

std::optional<FontChoice> UnattendedPrompter::Font(const FontRequest& request) {
    Log("Font dialog not shown in an unattended run: " + request.title);
    return std::nullopt;
}

std::optional<PrintChoice> UnattendedPrompter::Print(const PrintRequest& request) {
    Log("Print dialog not shown in an unattended run: " + request.title);
    return std::nullopt;
}

}  // namespace trov
