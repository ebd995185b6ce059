#pragma once
// The one way the core asks the user something. The GUI installs a prompter over Qt's
// message boxes; tests install a ScriptedPrompter; the default UnattendedPrompter never
// blocks: it writes the message to the run log (and standard error) and takes the
// message's default answer.

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace trov::app {

enum class PromptButtons { OK, OKCancel, YesNo, YesNoCancel };
enum class PromptAnswer { OK, Cancel, Yes, No };
enum class PromptIcon { None, Information, Warning, Critical, Question };

struct PromptMessage {
    std::string text;
    std::string title;  // empty: the application title
    PromptButtons buttons = PromptButtons::OK;
    PromptIcon icon = PromptIcon::None;
    // What the box's default button answers (its first button unless the caller says otherwise).
    PromptAnswer defaultAnswer = PromptAnswer::OK;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual PromptAnswer Ask(const PromptMessage& message) = 0;
};

class UnattendedPrompter : public Prompter {
public:
    PromptAnswer Ask(const PromptMessage& message) override;
};

// Answers from a queue (the default answer once it is empty) and records what was asked.
class ScriptedPrompter : public Prompter {
public:
    PromptAnswer Ask(const PromptMessage& message) override;
    void Queue(PromptAnswer answer) { answers_.push_back(answer); }
    const std::vector<PromptMessage>& asked() const { return asked_; }

private:
    std::deque<PromptAnswer> answers_;
    std::vector<PromptMessage> asked_;
};

// The installed prompter (an UnattendedPrompter until one is set); setting null restores it.
std::shared_ptr<Prompter> CurrentPrompter();
std::shared_ptr<Prompter> SetPrompter(std::shared_ptr<Prompter> prompter);

// A message box: OK only unless buttons say otherwise; the default answer is the first button's.
PromptAnswer ShowMessage(const std::string& text, PromptButtons buttons = PromptButtons::OK,
                         const std::string& title = {}, PromptIcon icon = PromptIcon::None);

}  // namespace trov::app
