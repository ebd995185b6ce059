#pragma once
// A dialogs sink for the library's tests: collects what the library would show in a message
// box, each as its title and text and as "title: text".

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs/dialogs.h"

namespace pattern_test {

class MessageRecorder : public trov::DialogsSink {
public:
    bool CreateBar() override { return true; }
    void SetStatus(std::string_view) override {}
    void SetPosition(std::int32_t) override {}
    void DestroyBar() override {}
    void Message(std::string_view text, std::string_view title) override {
        texts.emplace_back(text);
        titles.emplace_back(title);
        messages.push_back(std::string(title) + ": " + std::string(text));
    }
    std::vector<std::string> texts, titles, messages;
};

// Installs a recorder for the life of the object.
struct ScopedSink {
    std::shared_ptr<MessageRecorder> recorder = std::make_shared<MessageRecorder>();
    std::shared_ptr<trov::DialogsSink> old = trov::SetDialogsSink(recorder);
    ~ScopedSink() { trov::SetDialogsSink(old); }
};

}  // namespace pattern_test
