/*
 * Routes the core's questions through one replaceable, process-wide prompter, guarded by a mutex.
 * ShowMessage packs its arguments into a message whose default is the first button, then asks
 * whichever prompter is installed. The unattended one prints, logs and returns that default, while
 * the scripted one replays queued answers.
 */
#include "app/core/prompter.h"

#include <iostream>
#include <mutex>

#include "app/core/edition.h"
#include "app/core/run_log.h"

namespace trov::app {

namespace {

std::mutex gPrompterMutex;
std::shared_ptr<Prompter> gDefaultPrompter = std::make_shared<UnattendedPrompter>();
// Copies the pointer above, so it must stay declared after it: globals of one file are initialised
// in order.
std::shared_ptr<Prompter> gPrompter = gDefaultPrompter;

PromptAnswer FirstButton(PromptButtons buttons) {
    return (buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoCancel) ? PromptAnswer::Yes
                                                                                       : PromptAnswer::OK;
}

}  // namespace

PromptAnswer UnattendedPrompter::Ask(const PromptMessage& message) {
    const std::string& title = message.title.empty() ? AppTitle() : message.title;
    std::cerr << title << ": " << message.text << '\n';
    // Straight to the run log: a failing log must not come back here with its own warning.
    AppendToRunLogQuietly(title + ": " + message.text);
    return message.defaultAnswer;
}

PromptAnswer ScriptedPrompter::Ask(const PromptMessage& message) {
    asked_.push_back(message);
    if (answers_.empty()) return message.defaultAnswer;
    PromptAnswer a = answers_.front();
    answers_.pop_front();
    return a;
}

std::shared_ptr<Prompter> CurrentPrompter() {
    std::lock_guard lock(gPrompterMutex);
    return gPrompter;
}

std::shared_ptr<Prompter> SetPrompter(std::shared_ptr<Prompter> prompter) {
    std::lock_guard lock(gPrompterMutex);
    auto old = gPrompter;
    // Null falls back to the default, so CurrentPrompter never hands out an empty pointer.
    gPrompter = prompter ? std::move(prompter) : gDefaultPrompter;
    return old;
}

PromptAnswer ShowMessage(const std::string& text, PromptButtons buttons, const std::string& title,
                         PromptIcon icon) {
    PromptMessage m;
    m.text = text;
    m.title = title;
    m.buttons = buttons;
    m.icon = icon;
    m.defaultAnswer = FirstButton(buttons);
    // The mutex is already released here, so Ask may show another message or replace the prompter
    // without deadlock.
    return CurrentPrompter()->Ask(m);
}

}  // namespace trov::app
