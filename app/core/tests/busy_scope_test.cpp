// Long commands restore their window on every way out.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/core/busy_scope.h"

using namespace trov::app;

namespace {

// Logs both hooks in one string, so that a test can compare their order and number at once. The
// begin is logged before it throws, so a failed one still shows.
class Window : public BusyWindow {
public:
    std::string log;
    bool failBegin = false;

protected:
    void BeginBusy() override {
        log += "begin;";
        if (failBegin) throw std::runtime_error("begin");
    }
    void EndBusy() override { log += "end;"; }
};

// When this throws, the stack unwinds past busy, and no other statement here could end the busy
// state.
void Command(Window& w, bool fail) {
    BusyScope busy(w);
    EXPECT_TRUE(w.IsBusy());
    if (fail) throw std::runtime_error("failed");
}

}  // namespace

TEST(BusyScope, RestoresTheWindowHoweverTheCommandEnds) {
    for (bool fail : {false, true}) {
        Window w;
        try {
            Command(w, fail);
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(w.log, "begin;end;") << fail;
        EXPECT_FALSE(w.IsBusy());
    }
}

TEST(BusyScope, NestedScopesBeginAndEndOnce) {
    Window w;
    {
        BusyScope outer(w);
        {
            // The inner scope must neither begin again nor, when it goes, free the window the
            // outer one still holds.
            BusyScope inner(w);
            EXPECT_TRUE(w.IsBusy());
        }
        EXPECT_TRUE(w.IsBusy());
    }
    EXPECT_EQ(w.log, "begin;end;");
    EXPECT_FALSE(w.IsBusy());
}

TEST(BusyScope, AFailedBeginIsUndoneAtOnce) {
    Window w;
    w.failBegin = true;
    // No scope object comes into being here, so the "end;" in the log has to come from the failed
    // construction itself.
    EXPECT_THROW(BusyScope scope(w), std::runtime_error);
    EXPECT_EQ(w.log, "begin;end;");
    EXPECT_FALSE(w.IsBusy());
}
