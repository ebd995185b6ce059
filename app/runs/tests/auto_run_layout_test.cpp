/*
 * Checks the geometry of the auto run window: ResizedAutoRunLayout gets the design layout and a
 * window size, and its answer is compared with the design itself or with offsets worked out from
 * that size.
 */
#include "app/runs/auto_run_layout.h"

#include <gtest/gtest.h>

namespace trov::app {
namespace {

TEST(AutoRunLayout, NothingMovesUpTo13000By10000Twips) {
    const AutoRunLayout design = DesignAutoRunLayout();
    // One large dimension is not enough: 13000 by 20000 and 20000 by 10000 both give the design
    // back unchanged.
    for (const auto& [w, h] : {std::pair{13000, 20000}, std::pair{20000, 10000}, std::pair{13000, 10000},
                               std::pair{5000, 5000}})
        EXPECT_EQ(ResizedAutoRunLayout(design, w, h), design) << w << " x " << h;
}

TEST(AutoRunLayout, ALargerWindowStretchesFrameGridAndGraphs) {
    // Just past both limits. The grid gets 10015 - 2700 = 7315, and Graph2 gets 7315 / 2 - 290 =
    // 3367 in integer division.
    const AutoRunLayout l = ResizedAutoRunLayout(DesignAutoRunLayout(), 13015, 10015);
    const auto& c = l.controls;
    EXPECT_EQ(c.at("Frame1").width, 13015 - 1815);
    EXPECT_EQ(c.at("pbProgress").width, 13015 - 1815 - 240);
    for (const char* button : {"cmdMatchNow", "CmdPrefs", "cmdQuit"}) EXPECT_EQ(c.at(button).left, 13015 - 1585);
    EXPECT_EQ(c.at("Graph1").width, 13015 - 6400);
    EXPECT_EQ(c.at("grdPats").height, 10015 - 2700);
    EXPECT_EQ(c.at("Graph2").height, (10015 - 2700) / 2 - 290);
    EXPECT_EQ(c.at("Graph1").height, c.at("Graph2").height);
    EXPECT_EQ(c.at("Graph1").top, c.at("Graph2").top + c.at("Graph2").height + 500);
    EXPECT_EQ(c.at("lblLastPat").top, c.at("Graph1").top - 240);
    EXPECT_EQ(c.at("Label3").top, c.at("lblLastPat").top);
    // The labels at the top stay.
    EXPECT_EQ(c.at("lblFileLoc"), DesignAutoRunLayout().controls.at("lblFileLoc"));
}

}  // namespace
}  // namespace trov::app
