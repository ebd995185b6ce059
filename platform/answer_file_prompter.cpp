/*
 * Answers message boxes, input boxes and file or folder dialogs from a prepared text, so that a
 * run needs no user. Read turns the text into a queue of checked answers when the prompter is
 * built; each question then goes through Take, which removes the front answer if its kind fits.
 * The four overrides translate that answer into their own result, or into a cancelled one when
 * there is none. Order is the only link between questions and answers, so errors must not shift
 * the queue. Everything that happens is logged with the line or question number.
 */
#include "platform/answer_file_prompter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "platform/message_answered.h"

namespace trov {

namespace {

constexpr const char* kCancel = "<cancel>";

// The match is exact, including case: "Yes" is found, "yes" gives nothing.
std::optional<MsgAnswer> AnswerNamed(const std::string& name) {
    static const std::pair<const char*, MsgAnswer> names[] = {
        {"OK", MsgAnswer::OK},       {"Cancel", MsgAnswer::Cancel}, {"Abort", MsgAnswer::Abort},
        {"Retry", MsgAnswer::Retry}, {"Ignore", MsgAnswer::Ignore}, {"Yes", MsgAnswer::Yes},
        {"No", MsgAnswer::No}};
    for (const auto& [n, a] : names)
        if (name == n) return a;
    return std::nullopt;
}

// A text of blanks alone comes out empty. Blanks inside the text are kept, which lets paths and
// input texts contain spaces.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) text.pop_back();
    const auto first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::vector<std::string> Paths(const std::string& value) {
    std::vector<std::string> paths;
    std::istringstream in(value);
    for (std::string path; std::getline(in, path, '|');)
        if (!(path = Trimmed(path)).empty()) paths.push_back(path);
    return paths;
}

}  // namespace

// Shared by both ways of building a prompter. The base is initialised before the members, so log
// is passed on to it before being moved into log_.
AnswerFilePrompter::AnswerFilePrompter(Unread, std::string source, std::function<void(const std::string&)> log)
    : UnattendedPrompter(log), source_(std::move(source)), log_(std::move(log)) {}

AnswerFilePrompter::AnswerFilePrompter(const std::string& file, std::function<void(const std::string&)> log)
    : AnswerFilePrompter(Unread{}, file, std::move(log)) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // The queue stays empty, so each later question finds no answer in Take and is cancelled.
        Log("Error: the answer file " + source_ + " cannot be read; every question is cancelled.");
        return;
    }
    Read(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

AnswerFilePrompter AnswerFilePrompter::FromText(const std::string& text, const std::string& source,
                                                std::function<void(const std::string&)> log) {
    AnswerFilePrompter prompter(Unread{}, source, std::move(log));
    prompter.Read(text);
    return prompter;
}

void AnswerFilePrompter::Read(const std::string& text) {
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        // Skipped lines count as well, so the numbers in the log match the file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string trimmed = Trimmed(line);
        if (trimmed.empty() || trimmed.front() == '#') continue;
        const auto space = trimmed.find_first_of(" \t");
        std::string kind = trimmed.substr(0, space);
        // Without a blank the whole line is the kind and the value is empty, which is how "input"
        // alone answers with an empty text.
        Answer answer{kind, space == std::string::npos ? std::string() : Trimmed(trimmed.substr(space + 1)), 0, number};
        if (kind.starts_with("file:")) {
            const std::string index = kind.substr(5);
            answer.kind = "file";
            // One digit from 1 to 9 is accepted; "file:0" and "file:12" give -1, which the test
            // below rejects. The kind is cut back to "file" so that Take can compare it.
            answer.filterIndex = index.size() == 1 && index[0] >= '1' && index[0] <= '9' ? index[0] - '0' : -1;
        }
        const bool known = (answer.kind == "message" && AnswerNamed(answer.value)) || answer.kind == "input" ||
                           (answer.kind == "file" && answer.filterIndex >= 0 && !answer.value.empty()) ||
                           (answer.kind == "folder" && !answer.value.empty());
        if (!known) {
            Log("Error: line " + std::to_string(number) + " of the answer file " + source_ +
                " is no answer: " + trimmed + "; the answers end before it.");
            // Answers before the bad line stay usable. Going on after it would hand each later
            // answer to the question before its own.
            return;
        }
        answers_.push_back(std::move(answer));
    }
}

void AnswerFilePrompter::Log(const std::string& line) const {
    if (log_) log_(line);
    else std::cerr << line << '\n';
}

std::optional<AnswerFilePrompter::Answer> AnswerFilePrompter::Take(const std::string& kind,
                                                                   const std::string& question) {
    // Counted even when the question gets no answer, so the number is its place in the run.
    ++asked_;
    const std::string what = "question " + std::to_string(asked_) + " (" + kind + ": " + question + ")";
    if (answers_.empty()) {
        Log("Error: the answer file " + source_ + " has no answer left for " + what + "; cancelled.");
        return std::nullopt;
    }
    // The answer stays in the queue on a mismatch. If a message comes up while a file answer is
    // next, the message is cancelled and the file answer still waits for its dialog.
    if (answers_.front().kind != kind) {
        Log("Error: line " + std::to_string(answers_.front().line) + " of the answer file " + source_ +
            " answers a " + answers_.front().kind + ", not " + what + "; cancelled.");
        return std::nullopt;
    }
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    Log("Answered " + what + " from line " + std::to_string(answer.line) + ": " + answer.value);
    return answer;
}

MsgAnswer AnswerFilePrompter::Message(const MessageRequest& request) {
    const std::string question = request.title.empty() ? request.text : request.title + ": " + request.text;
    const std::vector<MsgAnswer> offered = request.answers();
    auto isOffered = [&](MsgAnswer a) { return std::find(offered.begin(), offered.end(), a) != offered.end(); };
    // Reported as unanswered first, and as answered only once the file's answer proves to be an
    // offered button; the fallbacks below leave it at false.
    NoteMessageAnswered(false);
    if (auto answer = Take("message", question)) {
        // Dereferencing relies on Read, which queues a message answer only if AnswerNamed knows
        // its value.
        const MsgAnswer chosen = *AnswerNamed(answer->value);
        if (isOffered(chosen)) {
            NoteMessageAnswered(true);
            return chosen;
        }
        Log("Error: the answer " + answer->value + " is not a button of that message; cancelled.");
    }
    // A box with Yes and No gives No; one with neither Cancel nor No gives its default button. An
    // answer that was not offered has already left the queue.
    for (MsgAnswer a : {MsgAnswer::Cancel, MsgAnswer::No})
        if (isOffered(a)) return a;
    return request.defaultAnswer();
}

std::optional<std::string> AnswerFilePrompter::Input(const InputRequest& request) {
    auto answer = Take("input", request.prompt);
    // An empty value is a real answer and is returned as empty text; no value means cancelled.
    if (!answer || answer->value == kCancel) return std::nullopt;
    return answer->value;
}

FileDialogResult AnswerFilePrompter::File(const FileDialogRequest& request) {
    // Where a dialog on the screen would start, and the name it would offer, for whoever reads
    // the log: the folder of a name that holds one, else the folder given, else the current one.
    if (request.mode == FileDialogRequest::Mode::Save) {
        const std::filesystem::path name(request.initialName);
        // The error_code overloads report a bad path through ec instead of throwing, so writing
        // this log line cannot end the run that way.
        std::error_code ec;
        const bool named = name.has_parent_path() && std::filesystem::is_directory(name.parent_path(), ec);
        const std::string folder = named ? name.parent_path().string()
                                   : !request.initialFolder.empty() ? request.initialFolder
                                                                    : std::filesystem::current_path(ec).string();
        Log("The save dialog \"" + request.title + "\" starts in " + folder + " offering \"" +
            name.filename().string() + "\" as " + request.filter);
    }
    auto answer = Take("file", request.title);
    if (!answer || answer->value == kCancel) return {};
    FileDialogResult result;
    result.files = Paths(answer->value);
    if (result.files.size() > 1 && !request.multiSelect) {
        Log("Error: the answer names several files for a dialog that takes one; cancelled.");
        return {};
    }
    // A value made of separators alone passes Read but yields no path, and so counts as not
    // accepted. Whether the paths exist is not checked here.
    result.accepted = !result.files.empty();
    // Index 0 means the line named no filter entry, so the request's own is kept.
    result.filterIndex = answer->filterIndex > 0 ? answer->filterIndex : request.filterIndex;
    result.readOnly = request.readOnlyChecked;
    return result;
}

std::optional<std::string> AnswerFilePrompter::Folder(const FolderRequest& request) {
    auto answer = Take("folder", request.title);
    if (!answer || answer->value == kCancel) return std::nullopt;
    return answer->value;
}

}  // namespace trov
