// Pictures of the library's dialogs for a person to look at: run with --gtest_also_run_disabled_tests
// and FRONT_SHOT_DIR set, under a display (xvfb-run).

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>

#include "fragment/qt/cif_in_dialog.h"
#include "fragment/qt/select_dialog.h"
#include "fragment/qt/view_dialog.h"
#include "fragment/tests/fragment_test_support.h"

using namespace trov::fragment;
using namespace trov::fragment::testing;

namespace {

// A benzoic acid: six ring carbons, the carboxyl carbon and its two oxygens.
const std::string kBenzoicAcid =
    "T1 *CONN\nNFRAG 1\n"
    "AT1 C 3 0 0 0 E :XY 200 300 1\n"
    "AT2 C 3 0 0 0 E :XY 287 250 1\n"
    "AT3 C 3 0 0 0 E :XY 287 150 1\n"
    "AT4 C 3 0 0 0 E :XY 200 100 1\n"
    "AT5 C 3 0 0 0 E :XY 113 150 1\n"
    "AT6 C 3 0 0 0 E :XY 113 250 1\n"
    "AT7 C 3 0 0 0 E :XY 200 400 1\n"
    "AT8 O 1 0 0 0 E :XY 287 450 1\n"
    "AT9 O 2 0 0 0 E :XY 113 450 1\n"
    "BO 1 2 5 A\nBO 2 3 5 A\nBO 3 4 5 A\nBO 4 5 5 A\nBO 5 6 5 A\nBO 6 1 5 A\n"
    "BO 1 7 1 A\nBO 7 8 2 A\nBO 7 9 1 A\n"
    "END\n";

// A failed ASSERT here returns from Save only; the calling test carries on with its next step.
void Save(QWidget& w, const std::filesystem::path& dir, const char* name) {
    w.show();
    // The window must be on screen before it is grabbed; the further 200 ms keep the event loop
    // running so that outstanding paints are handled.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 120000));
    QTest::qWait(200);
    w.grab().save(QString::fromStdString((dir / (std::string(name) + ".png")).string()));
    // grab() renders just the widget. Setting this variable, to whatever value, adds a capture of
    // the whole screen, window frames included.
    if (std::getenv("FRONT_SHOT_ROOT")) {
        const std::string cmd = "import -window root " + (dir / (std::string(name) + "_root.png")).string();
        std::system(cmd.c_str());
    }
}

}  // namespace

TEST(Screenshots, DISABLED_TheThreeDialogs) {
    const char* dir = std::getenv("FRONT_SHOT_DIR");
    const std::filesystem::path shots = dir ? dir : ::testing::TempDir();
    TempDir files;
    const std::string fgd = files.Write("benzoic.fgd", kBenzoicAcid);

    // SetUp is given a pointer to this vector, so it is declared before the dialog and outlives
    // it. The same holds for the map below.
    std::vector<std::int32_t> chosen;
    SelectDialog select;
    // Atoms 2 at (287, 250) and 6 at (113, 250) mirror each other about x = 200, so the two rows
    // list them in either order.
    ASSERT_TRUE(select.SetUp(fgd, 2, {{{2, 6}}, {{6, 2}}}, &chosen));
    select.AtomPicked(8);
    Save(select, shots, "select_dialog");

    // One entry for each of the nine fragment atoms, with only the first two filled in; the
    // structure offers fifteen labels.
    std::vector<std::int32_t> map{1, 2, 0, 0, 0, 0, 0, 0, 0};
    CifInDialog cif;
    ASSERT_TRUE(cif.SetUp("1517474.cif", fgd,
                          {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "O1", "O2", "H2", "H3", "H4", "H5", "H6", "H1O"},
                          &map, 0));
    Save(cif, shots, "cif_in_dialog");
    cif.hide();

    // The same molecule as the text above, given directly as data. Parameter texts and atom
    // triples go by position, and atoms count from 1: DIST1 joins 7 and 8 with 0 in the middle
    // slot, while ANG1 is 8-7-9.
    ViewFragment f;
    f.elements = {"C ", "C ", "C ", "C ", "C ", "C ", "C ", "O ", "O "};
    f.positions = {{{200, 300}}, {{287, 250}}, {{287, 150}}, {{200, 100}}, {{113, 150}},
                   {{113, 250}}, {{200, 400}}, {{287, 450}}, {{113, 450}}};
    f.bonds = {{{1, 2, 5}}, {{2, 3, 5}}, {{3, 4, 5}}, {{4, 5, 5}}, {{5, 6, 5}},
               {{6, 1, 5}}, {{1, 7, 1}}, {{7, 8, 2}}, {{7, 9, 1}}};
    f.parameterTexts = {"DIST1", "DIST2", "ANG1", "ANG2"};
    f.parameterAtoms = {{{7, 0, 8}}, {{7, 0, 9}}, {{8, 7, 9}}, {{1, 7, 8}}};
    f.atomFlags = {1, 1, 1, 1, 1, 1, 1, 1, 0};
    ViewDialog view;
    view.SetUp(f);
    auto* list = view.findChild<QTreeWidget*>("id1008");
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, 120000));
    // Row 2, counted from 0, is ANG1. The click goes to the viewport, where the dialog listens,
    // and the view must already be shown for the row to have a usable rectangle.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(2)).center());
    Save(view, shots, "view_dialog");
}
