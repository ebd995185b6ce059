/*
 * Checks that the dialog functions, which take a text with its length or a pointer to a number,
 * reach the installed sink as plain calls. The recording sink turns each call into a string, so
 * one comparison covers both content and order.
 */
#include "platform/dialogs/dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RecordingSink : trov::DialogsSink {
    std::vector<std::string> calls;
    bool CreateBar() override { calls.push_back("create"); return true; }
    void SetStatus(std::string_view t) override { calls.push_back("status " + std::string(t)); }
    void SetPosition(std::int32_t p) override { calls.push_back("pos " + std::to_string(p)); }
    void DestroyBar() override { calls.push_back("destroy"); }
    void Message(std::string_view t, std::string_view title) override {
        calls.push_back("msg " + std::string(title) + "|" + std::string(t));
    }
};

}  // namespace

TEST(Dialogs, CallsReachTheInstalledSinkWithoutTheirNul) {
    auto sink = std::make_shared<RecordingSink>();
    auto old = trov::SetDialogsSink(sink);
    EXPECT_EQ(trov::CREATEPBAR(), 1);
    // The length 8 counts the closing NUL after the seven letters, and the sink must get the seven
    // alone.
    trov::SETPBARSTATUS("Reading\0", 8);
    std::int32_t pos = 42;
    trov::POSITIONPBAR(&pos);
    // A null position makes no call.
    trov::POSITIONPBAR(nullptr);
    trov::DESTROYPBAR();
    trov::MYMESSAGEBOX("bad\0", 4, "ZenTROV Error\0", 14);
    trov::SetDialogsSink(old);
    EXPECT_EQ(sink->calls, (std::vector<std::string>{"create", "status Reading", "pos 42", "destroy",
                                                     "msg ZenTROV Error|bad"}));
}
