/*
 * Answers prompts from a queue of prepared answers instead of showing windows. Each prompt first
 * records its request in asked_ and then calls Take for its own answer type; if none is ready, it
 * falls back to a default or an empty result.
 */
#include "platform/scripted_prompter.h"

#include "platform/message_answered.h"

namespace trov {

// Looks at the front of the queue alone. An answer of another type stays there, blocks those
// behind it and counts the prompt as unanswered, so the script must follow the order of the
// prompts.
template <class T> std::optional<T> ScriptedPrompter::Take() {
    if (!queue_.empty()) {
        if (auto* answer = std::get_if<T>(&queue_.front())) {
            T value = std::move(*answer);
            queue_.pop_front();
            return value;
        }
    }
    ++unanswered_;
    return std::nullopt;
}

std::vector<std::string> ScriptedPrompter::messages() const {
    std::vector<std::string> texts;
    for (const auto& a : asked_)
        if (a.kind == Kind::Message) texts.push_back(a.text);
    return texts;
}

MsgAnswer ScriptedPrompter::Message(const MessageRequest& request) {
    asked_.push_back({Kind::Message, request.text, request.title, request, {}, {}, {}, {}});
    const std::optional<MsgAnswer> answer = Take<MsgAnswer>();
    // Reports whether the script supplied the answer, before the request's default hides the
    // difference.
    NoteMessageAnswered(answer.has_value());
    return answer.value_or(request.defaultAnswer());
}

std::optional<std::string> ScriptedPrompter::Input(const InputRequest& request) {
    asked_.push_back({Kind::Input, request.prompt, request.title, {}, {}, {}, {}, {}});
    if (auto a = Take<InputAnswer>()) return a->value;
    // An unscripted input returns its default text, whereas the folder, colour, font and print
    // prompts return nothing.
    return request.defaultText;
}

FileDialogResult ScriptedPrompter::File(const FileDialogRequest& request) {
    asked_.push_back({Kind::File, request.title, {}, {}, request, {}, {}, {}});
    return Take<FileDialogResult>().value_or(FileDialogResult{});
}

std::optional<std::string> ScriptedPrompter::Folder(const FolderRequest& request) {
    asked_.push_back({Kind::Folder, request.title, {}, {}, {}, {}, request, {}});
    if (auto a = Take<FolderAnswer>()) return a->value;
    return std::nullopt;
}

std::optional<std::uint32_t> ScriptedPrompter::Colour(const ColourRequest& request) {
    asked_.push_back({Kind::Colour, request.title, {}, {}, {}, {}, {}, request});
    if (auto a = Take<ColourAnswer>()) return a->value;
    return std::nullopt;
}

std::optional<FontChoice> ScriptedPrompter::Font(const FontRequest& request) {
    asked_.push_back({Kind::Font, request.title, {}, {}, {}, {}, {}, {}});
    if (auto a = Take<FontAnswer>()) return a->value;
    return std::nullopt;
}

std::optional<PrintChoice> ScriptedPrompter::Print(const PrintRequest& request) {
    asked_.push_back({Kind::Print, request.title, {}, {}, {}, request, {}, {}});
    if (auto a = Take<PrintAnswer>()) return a->value;
    return std::nullopt;
}

}  // namespace trov
