// The library's exports at their C boundary: the calls reach their routines, the command-line
// entry, and the placing of the fragment view.

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>

#include "fragment/qt/dtrovfront.h"
#include "fragment/qt/front_app.h"
#include "fragment/tests/fragment_test_support.h"

using namespace trov;
using namespace trov::fragment;
using namespace trov::fragment::testing;

// The limit counts the routine name as well: this line holds a name and seven arguments, eight
// tokens in all, one short of the nine needed. A null command line is reported with the same
// message instead of being read.
TEST(FrontExports, CommandLineNeedsNineTokens) {
    ScriptedBoxes prompter;
    std::string line = "DoSymMap a b c d e f g";
    test(nullptr, nullptr, line.data(), 1);
    test(nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(prompter->messages(), (std::vector<std::string>{"Need 8 arguments", "Need 8 arguments"}));
}

TEST(FrontExports, CallsReachTheirRoutines) {
    TempDir dir;
    ScriptedBoxes prompter;
    LaunchersInstalled launchers;
    const std::string missing = (dir.path() / "missing.fgd").string();
    // A path that does not exist shows the call got as far as opening files: both exports return
    // 1, and the last message names that path.
    EXPECT_EQ(DoSymMap(missing.c_str(), missing.c_str(), "a", "b", "c", "", 0, 1, "", 1), 1);
    EXPECT_EQ(DoSelectProc(missing.c_str(), missing.c_str(), "a", "b", "Dummy1", "", 0, 0, 0), 1);
    ASSERT_FALSE(prompter->messages().empty());
    EXPECT_EQ(prompter->messages().back(), "Open " + missing + " failed");

    const std::string file = dir.Write("search.fgd", kFourAtomQuery + "REF     **FRAG**        1\nCELL 1 1 1 90 90 90\n");
    launchers->viewAnswer = 0;
    EXPECT_EQ(ViewFGDFile(file.c_str()), 0);
    EXPECT_EQ(ReadCQSFile(file.c_str(), "", "", ""), 0);
    EXPECT_EQ(launchers->viewCalls, 2);
}

TEST(FrontExports, SetViewDialogPosNeedsAViewAndMovesItUnlessKept) {
    // FrontApp() is shared between tests, so any view kept earlier is dropped first; without one
    // both exports return 1.
    FrontApp().KeepViewDialog(nullptr);
    EXPECT_EQ(SetViewDialogPos(0, 10, 20), 1);
    EXPECT_EQ(PositionViewDialog(1, 10, 20), 1);
    auto view = std::make_unique<QWidget>();
    view->resize(200, 150);
    view->move(5, 6);
    FrontApp().KeepViewDialog(view.get());
    EXPECT_EQ(SetViewDialogPos(0, 10, 20), 1) << "a view not on screen is no view";
    view->show();
    // A first argument of 1 leaves the view at (5, 6) yet still returns 0, because a view was
    // found; 0 moves it and leaves its size alone.
    EXPECT_EQ(SetViewDialogPos(1, 300, 400), 0);
    EXPECT_EQ(view->pos(), QPoint(5, 6));
    EXPECT_EQ(SetViewDialogPos(0, 300, 400), 0);
    EXPECT_EQ(view->pos(), QPoint(300, 400));
    EXPECT_EQ(view->size(), QSize(200, 150));
    EXPECT_EQ(PositionViewDialog(0, 30, 40), 0);
    EXPECT_EQ(view->pos(), QPoint(30, 40));
    view.reset();
    // The view was destroyed without telling FrontApp(), so the kept reference must notice the
    // deletion by itself.
    EXPECT_EQ(SetViewDialogPos(0, 10, 20), 1) << "a closed view is no view";
}
