/*
 * Drives the library's progress bar and message calls with a QtDialogsSink installed and checks
 * where their output lands: in a progress dialog, in the log or at the prompter. Installed puts
 * the sink and a scripted prompter in place for one test and puts the former ones back at its end.
 */
#include "platform/qt/qt_dialogs_sink.h"

#include <QApplication>
#include <QProgressDialog>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/scripted_prompter.h"

using namespace trov;

namespace {

// The sink's callback holds this object's address and appends to log, so an Installed must stay
// where it was built. log is declared before sink and is therefore constructed earlier and
// destroyed later.
struct Installed {
    std::vector<std::string> log;
    std::shared_ptr<QtDialogsSink> sink;
    std::shared_ptr<DialogsSink> oldSink;
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    std::shared_ptr<Prompter> oldPrompter;

    explicit Installed(bool showBar)
        : sink(std::make_shared<QtDialogsSink>(showBar, [this](const std::string& line) { log.push_back(line); })) {
        oldSink = SetDialogsSink(sink);
        oldPrompter = SetPrompter(prompter);
    }
    ~Installed() {
        SetDialogsSink(oldSink);
        SetPrompter(oldPrompter);
    }
};

}  // namespace

TEST(QtDialogsSink, TheBarIsAProgressDialogThatFollowsTheLibrary) {
    Installed host(true);
    ASSERT_EQ(CreatePbar(), 1);
    QProgressDialog* bar = host.sink->bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    // The length of 17 counts the closing NUL after the 16 visible characters; the label must come
    // out without it.
    SetPbarStatus("Reading patterns\0", 17);
    const std::int32_t position = 40;
    PositionPbar(&position);
    EXPECT_EQ(bar->labelText().toStdString(), "Reading patterns");
    EXPECT_EQ(bar->value(), 40);
    // A position above the range is held at its upper end: 250 shows as 100.
    const std::int32_t beyond = 250;
    PositionPbar(&beyond);
    EXPECT_EQ(bar->value(), 100);
    DestroyPbar();
    EXPECT_EQ(host.sink->bar(), nullptr);
    // No event loop runs in this test, so a deferred deletion of the dialog is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(host.sink->barsCreated(), 1);
}

TEST(QtDialogsSink, WithoutAScreenStatusTextsGoToTheLog) {
    Installed host(false);
    CreatePbar();
    EXPECT_EQ(host.sink->bar(), nullptr);
    SetPbarStatus("Step 1", 6);
    DestroyPbar();
    SetPbarStatus("after the bar", 13);  // no bar: nothing to show
    EXPECT_EQ(host.log, std::vector<std::string>{"Step 1"});
}

TEST(QtDialogsSink, MessagesGoThroughThePrompter) {
    Installed host(true);
    MYMESSAGEBOX("Too few data-point left for regression", 38, "Regression", 10);
    ASSERT_EQ(host.prompter->asked().size(), 1u);
    EXPECT_EQ(host.prompter->asked()[0].text, "Too few data-point left for regression");
    EXPECT_EQ(host.prompter->asked()[0].title, "Regression");
}

TEST(QtDialogsSink, OtherThreadsNeverTouchTheWindows) {
    Installed host(true);
    std::thread worker([] {
        CreatePbar();
        SetPbarStatus("worker", 6);
        MYMESSAGEBOX("note", 4, "Engine", 6);
        DestroyPbar();
    });
    // The join orders the worker's writes to the log before the reads below.
    worker.join();
    EXPECT_EQ(host.sink->bar(), nullptr);
    EXPECT_EQ(host.log, (std::vector<std::string>{"worker", "Engine: note"}));
    EXPECT_TRUE(host.prompter->asked().empty());
}
