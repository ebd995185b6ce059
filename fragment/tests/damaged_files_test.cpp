// Every reader of the fragment routines gets cut and randomly damaged copies of every fixture:
// it must answer with one of its results and never read outside its data (the sanitizer build
// checks the second part).

#include <gtest/gtest.h>

#include "fragment/cif_in.h"
#include "fragment/coordinate_file.h"
#include "fragment/query_file.h"
#include "fragment/res_in.h"
#include "fragment/tests/fragment_test_support.h"

using namespace trov;
using namespace trov::fragment;
using namespace trov::fragment::testing;

namespace {

// Four atoms to a block and two blocks, as the counts set in the test expect. In block 2 the atoms
// C1 and C2 coincide, so the text also leads into the handling of blocks to be dropped.
const std::string kCor =
    "REF1    **FRAG**        1\nCELL      10.000  11.000  12.000  90.000 100.000  90.000\nSYMM X,Y,Z\n"
    "C1 0.1 0.2 0.3 1111111\nC2 0.2 0.3 0.4 1111111\nC3 0.3 0.4 0.5 1111111\nO1 0.4 0.5 0.6 1111111\n"
    "REF1    **FRAG**        2\nCELL 5 5 5 90 90 90\n"
    "C1 0.1 0.2 0.3\nC2 0.1 0.2 0.3\nC3 0.3 0.4 0.5\nO1 0.4 0.5 0.6\n";

const std::string kCif =
    "data_t\n_cell_length_a 10.5(3)\n_cell_length_b 11\n_cell_length_c 12\n_cell_angle_alpha 90\n"
    "_cell_angle_beta 101.5\n_cell_angle_gamma 90\nloop_\n_atom_site_type_symbol\n_atom_site_label\n"
    "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
    "C C1 0.1(2) 0.2 0.3\nC C2 0.2 0.3 0.4\nC C3 0.3 0.4 0.5\nO O1 '0.4' 0.5 0.6\n_end 1\n";

const std::string kRes =
    "TITL t\nCELL 0.71 10 11 12 90 100 90\nSFAC C O\nFVAR 1.0 0.3\n"
    "C1 1 10.1 21.5 0.3 11 0.05\nC2 1 0.2 0.3 0.4 =\n 11 0.05\nC3 1 0.3 0.4 0.5\nO1 2 0.4 0.5 0.6\nHKLF 4\nEND\n";

bool ZeroOrOne(std::int32_t result) { return result == 0 || result == 1; }

struct Fixture {
    const char* name;
    int randomCopies;
};

// A new fixture needs its own line here, because any other name is taken as the real file. Without
// the data folder that gives an empty text, on which the test skips itself.
std::string FixtureText(const std::string& name) {
    if (name == "query") return kFourAtomQuery;
    if (name == "cor") return kCor;
    if (name == "cif") return kCif;
    if (name == "res") return kRes;
    if (name == "fgd") return kFourAtomQuery + kCor;
    return HaveRealCif() ? ReadAll(RealCif()) : std::string();
}

class DamagedFiles : public ::testing::TestWithParam<Fixture> {};

}  // namespace

TEST_P(DamagedFiles, NoReaderFailsOutsideItsResults) {
    const Fixture fixture = GetParam();
    const std::string text = FixtureText(fixture.name);
    if (text.empty()) GTEST_SKIP() << "no real data folder";
    TempDir dir;
    ScriptedBoxes boxes;
    LaunchersInstalled launchers;
    launchers->mapLabels = {"C1", "C2", "C3", "O1"};
    const std::string log = (dir.path() / "log.txt").string();
    const std::string out = (dir.path() / "out.txt").string();
    const std::string goodFgd = dir.Write("good.fgd", kFourAtomQuery);
    for (const std::string& copy : DamagedCopies(text, static_cast<unsigned>(text.size()), fixture.randomCopies)) {
        const std::string file = dir.Write("damaged", copy);
        SCOPED_TRACE(std::to_string(copy.size()) + " bytes");

        MREAD_CQS query;
        // With "check" the answer has to be 1 whatever the text holds, while the plain call below
        // may give 0 or 1.
        EXPECT_EQ(READ_CQS(query, file, "check", "", log), 1);
        const std::int32_t shown = READ_CQS(query, file, "", "", "");
        EXPECT_TRUE(shown == 0 || shown == 1);

        MSYMMAP m;
        m.NATOM = 4;
        m.NFRAG = 2;
        LineFile in(file);
        const std::int32_t checked = CHECK_COR(m, in);
        // The range follows from NFRAG = 2: a block beyond the expected two is reported as -3, and
        // at most both blocks are marked, which gives 2.
        EXPECT_TRUE(checked >= -3 && checked <= 2) << checked;
        // CHECK_COR has read on in this file; without the rewind the block reader would begin
        // where it stopped.
        in.Rewind();
        CorBlock block;
        for (int b = 0; b < 3 && ReadCorBlock(in, 4, block); ++b) EXPECT_EQ(block.atoms.size(), 4u);
        m.AllocateHits(2, 4);
        // Replaces the marks CHECK_COR left. Two hits with block 2 passed over make the writer
        // look for a third block.
        m.EXCLUDED = {0, -1};
        std::int32_t status = -1;
        WRITE_NEW_COR(m, file, out, status);
        EXPECT_TRUE(status == kCorWritten || status == kCorReadFailed) << status;
        // A successful write has released the tables, so they are allocated again. Input,
        // definition and output can all be opened here, which leaves just the two statuses allowed
        // below.
        m.AllocateHits(2, 4);
        WRITE_PROCRUSTES_COR(m, file, file, out, status);
        EXPECT_TRUE(status == kCorWritten || status == kCorReadFailed) << status;

        // As structure files, and as the search fragment and atom map of a good structure.
        MCIFIN cif;
        // Removes the atom map left by the previous copy, so the first call starts without one;
        // the last GRAB_GEOM_AC call gets the damaged text in its place.
        fs::remove(log + "lut.dat");
        EXPECT_TRUE(ZeroOrOne(GRAB_GEOM_AC(cif, file, goodFgd, out, log, 1)));
        EXPECT_TRUE(ZeroOrOne(GRAB_GEOM_AC(cif, dir.Write("good.cif", kCif), file, out, log, 1)));
        fs::copy_file(file, log + "lut.dat", fs::copy_options::overwrite_existing);
        EXPECT_TRUE(ZeroOrOne(GRAB_GEOM_AC(cif, dir.Write("good.cif", kCif), goodFgd, out, log, 1)));
        MRESIN res;
        EXPECT_TRUE(ZeroOrOne(RES_IN(res, file, goodFgd, out, log)));
    }
    // The boxes are gathered over all the copies, so one message from any reader is enough.
    EXPECT_FALSE(boxes->asked().empty());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DamagedFiles,
                         ::testing::Values(Fixture{"query", 16}, Fixture{"cor", 16}, Fixture{"cif", 16},
                                           Fixture{"res", 16}, Fixture{"fgd", 16}, Fixture{"real_cif", 6}),
                         [](const ::testing::TestParamInfo<Fixture>& info) { return std::string(info.param.name); });
