/*
 * Passes each dialog call on to the sink in gSink, which is the logging gDefault until a host
 * installs another. The free functions cut their texts to length, fetch the sink through Sink()
 * and call it after the lock is released. LogSink writes its lines to standard error and, with a
 * path set, to the log file.
 */
#include "platform/dialogs/dialogs.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>

namespace trov {

namespace {

std::string_view Text(const char* text, std::int32_t length) {
    if (!text || length <= 0) return {};
    std::string_view s(text, static_cast<std::size_t>(length));
    auto nul = s.find('\0');
    return nul == std::string_view::npos ? s : s.substr(0, nul);
}

class LogSink : public DialogsSink {
public:
    bool CreateBar() override { bar_ = true; return true; }
    void SetStatus(std::string_view text) override {
        // Status texts are dropped unless CreateBar came first; Message writes with or without a
        // bar.
        if (bar_) Line(text);
    }
    void SetPosition(std::int32_t) override {}
    void DestroyBar() override { bar_ = false; }
    void Message(std::string_view text, std::string_view title) override {
        Line(std::string(title) + ": " + std::string(text));
    }
    void SetLogFile(const std::filesystem::path& file) { logFile_ = file; }

private:
    void Line(std::string_view text) {
        std::cerr << text << '\n';
        if (!logFile_.empty()) {
            std::ofstream out(logFile_, std::ios::app | std::ios::binary);
            out << text << "\r\n";
        }
    }
    bool bar_ = false;
    std::filesystem::path logFile_;
};

std::mutex gMutex;
std::shared_ptr<LogSink> gDefault = std::make_shared<LogSink>();
std::shared_ptr<DialogsSink> gSink = gDefault;

// The caller gets its own share of the sink, so a sink replaced by SetDialogsSink during a call
// lives until that call returns.
std::shared_ptr<DialogsSink> Sink() {
    std::lock_guard lock(gMutex);
    return gSink;
}

}  // namespace

std::shared_ptr<DialogsSink> SetDialogsSink(std::shared_ptr<DialogsSink> sink) {
    std::lock_guard lock(gMutex);
    auto old = gSink;
    gSink = sink ? std::move(sink) : gDefault;
    return old;
}

void SetDialogsLogFile(const std::filesystem::path& file) {
    std::lock_guard lock(gMutex);
    // Reaches the default sink even while another is installed; the path then takes effect once
    // the default is back.
    gDefault->SetLogFile(file);
}

std::int32_t CreatePbar() { return Sink()->CreateBar() ? 1 : 0; }
std::int32_t CreatePbar2() { return CreatePbar(); }
void SetPbarStatus(const char* text, std::int32_t length) { Sink()->SetStatus(Text(text, length)); }
void PositionPbar(const std::int32_t* position) {
    if (position) Sink()->SetPosition(*position);
}
void DestroyPbar() { Sink()->DestroyBar(); }
bool PbarOnScreen() { return Sink()->BarOnScreen(); }
void MYMESSAGEBOX(const char* text, std::int32_t textLength, const char* title, std::int32_t titleLength) {
    Sink()->Message(Text(text, textLength), Text(title, titleLength));
}

}  // namespace trov
