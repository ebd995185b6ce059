// The exported calls without their C boundary: the routines they run, the exception guard of
// each, and the command-line entry.

#include <gtest/gtest.h>

#include <stdexcept>

#include "fragment/front_calls.h"
#include "fragment/tests/symmetry_test_support.h"

using namespace trov;
using namespace trov::fragment;
using namespace trov::fragment::testing;

namespace {

// Installs a probe for the life of the object.
class ProbeInstalled {
public:
    // SetGuardProbe hands back the probe it replaces, and the destructor reinstalls that one.
    // Nested objects therefore have to end in reverse order of their creation.
    explicit ProbeInstalled(GuardProbe probe) : previous_(SetGuardProbe(std::move(probe))) {}
    ~ProbeInstalled() { SetGuardProbe(previous_); }

private:
    GuardProbe previous_;
};

// The fixed seed gives the same hits in every run. The shape has four points because each hit must
// supply one atom for each of the four of DistinctAtoms, and the refcodes REF1, REF2 and so on
// differ, so CorText numbers every hit 1 within its structure.
std::vector<Hit> FourAtomHits(int count) {
    const std::vector<Vec> shape = {{0, 0, 0}, {1.47, 0, 0}, {2.0, 1.3, 0.2}, {3.4, 1.5, -0.6}};
    std::mt19937 gen(11);
    std::vector<Hit> hits;
    for (int h = 1; h <= count; ++h) hits.push_back(PlaceInRandomCell(shape, gen, 0.02, "REF" + std::to_string(h)));
    return hits;
}

// Only the fragment and coordinate files are written here; the other members are bare paths that
// the call is to fill. dir stands first because the constructor builds every path from it.
struct SymMapFiles {
    TempDir dir;
    std::string fgd, cor, selfgd, selcor, param, log, prelog;
    explicit SymMapFiles(const std::string& corText) {
        fgd = dir.Write("search.fgd", FgdText(DistinctAtoms()));
        cor = dir.Write("search.cor", corText);
        selfgd = (dir.path() / "search_selected.fgd").string();
        selcor = (dir.path() / "search_selected.cor").string();
        param = (dir.path() / "processed.dat").string();
        log = (dir.path() / "TROVlog.txt").string();
        prelog = (dir.path() / "pre_processing_log.txt").string();
    }
    std::int32_t Call() const { return CallDoSymMap(fgd, cor, selfgd, selcor, param, log, 0, 1, prelog, 1); }
};

TEST(FrontCalls, DoSymMapWritesItsFilesOrGivesTwoForFragmentZero) {
    ScriptedBoxes prompter;
    LaunchersInstalled launchers;
    const std::vector<Hit> hits = FourAtomHits(3);
    {
        SymMapFiles files(CorText(hits));
        EXPECT_EQ(files.Call(), 0);
        EXPECT_TRUE(fs::exists(files.selfgd));
        EXPECT_TRUE(fs::exists(files.selcor));
        EXPECT_TRUE(fs::exists(files.param));
    }
    // Characters 23 and 24 are the end of the first header line, where the number of the first hit
    // stands (" 1"). Replacing two characters by two keeps the fixed columns of the line, so only
    // the number changes, from 1 to 0.
    std::string zero = CorText(hits);
    zero.replace(23, 2, " 0");
    SymMapFiles files(zero);
    EXPECT_EQ(files.Call(), 2);
    // The 2 is the only sign of the zero fragment number: neither this call nor the good one
    // before it shows a box.
    EXPECT_TRUE(prompter->messages().empty());
}

TEST(FrontCalls, AnExceptionReleasesTheModuleShowsOneBoxAndTheNextCallWorks) {
    struct Case {
        const char* module;
        std::function<std::int32_t()> call;
    };
    TempDir dir;
    const std::string missing = (dir.path() / "missing").string();
    // The first member is the name the guard reports, which is not always that of the call:
    // CallDoSymMap reports SymMap and CallReadCQSFile reports Read_CQS. The lambdas hold missing
    // by reference, so they may run only inside this test.
    const std::vector<Case> cases{
        {"CifIn", [&] { return CallCifIn(missing, missing, missing, missing, 1); }},
        {"ResIn", [&] { return CallResIn(missing, missing, missing, missing); }},
        {"SymMap", [&] { return CallDoSymMap(missing, missing, missing, missing, missing, missing, 0, 1, missing, 1); }},
        {"SelectProc", [&] { return CallDoSelectProc(missing, missing, missing, missing, "Dummy1", missing, 0, 0, 0); }},
        {"Read_CQS", [&] { return CallReadCQSFile(missing, "", "", ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        {
            // The inner scope removes the throwing probe and its boxes before the second call,
            // which then starts with no fault and an empty message list.
            ScriptedBoxes prompter;
            std::vector<std::string> probed;
            ProbeInstalled probe([&](std::string_view module) {
                probed.emplace_back(module);
                throw std::runtime_error("fault");
            });
            EXPECT_EQ(c.call(), 1);
            // One entry means that the guard ran the probe once for the call and under the
            // expected name.
            EXPECT_EQ(probed, std::vector<std::string>{c.module});
            EXPECT_EQ(prompter->messages(),
                      std::vector<std::string>{"An unexpected exception occurred in module " + std::string(c.module)});
        }
        // Without the fault the routine itself runs: it reports its own failure on the missing files.
        ScriptedBoxes prompter;
        LaunchersInstalled launchers;
        // The result is 1 here as well as after an exception, so the return value can't tell the
        // two apart; the loop below does so by the text of the boxes.
        EXPECT_EQ(c.call(), 1);
        for (const std::string& box : prompter->messages()) EXPECT_EQ(box.find("unexpected exception"), std::string::npos);
    }
}

TEST(FrontCalls, ViewFgdFileIsReadCqsFileInViewMode) {
    TempDir dir;
    ScriptedBoxes boxes;
    LaunchersInstalled launchers;
    const std::string file = dir.Write("search.fgd", kFourAtomQuery + "REF     **FRAG**        1\nCELL 1 1 1 90 90 90\n");
    for (int answer : {0, 1}) {
        // The answer of the scripted view dialog has to come back unchanged through both calls, so
        // 0 and 1 are tried in turn.
        launchers->viewAnswer = answer;
        EXPECT_EQ(CallViewFGDFile(file), CallReadCQSFile(file, "", "", ""));
        EXPECT_EQ(CallViewFGDFile(file), answer);
    }
    // Two answers with three calls each, two of CallViewFGDFile and one of CallReadCQSFile with
    // empty names, make six dialogs.
    EXPECT_EQ(launchers->viewCalls, 6);
    std::vector<std::string> probed;
    // This probe only records and doesn't throw, so the call runs on to its end. The single name
    // Read_CQS shows that viewing passes through the guard of the reading call and adds none of
    // its own.
    ProbeInstalled probe([&](std::string_view module) { probed.emplace_back(module); });
    CallViewFGDFile(file);
    EXPECT_EQ(probed, std::vector<std::string>{"Read_CQS"});
}

TEST(FrontCalls, CommandLineDispatchesTheEightNames) {
    // Every target writes its name and the arguments it received here. The targets return 0, 1 and
    // 2, so a result that RunCommandLine failed to pass on would show.
    std::vector<std::string> got;
    CommandTargets targets;
    targets.cifIn = [&](const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                        std::int32_t n) {
        got = {"CifIn", a, b, c, d, std::to_string(n)};
        return 0;
    };
    targets.resIn = [&](const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
        got = {"ResIn", a, b, c, d};
        return 1;
    };
    targets.doSymMap = [&](const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                           const std::string& e, const std::string& f, std::int32_t g, std::int32_t h,
                           const std::string& i, std::int32_t j) {
        got = {"DoSymMap", a, b, c, d, e, f, std::to_string(g), std::to_string(h), i, std::to_string(j)};
        return 2;
    };
    struct Case {
        const char* line;
        std::vector<std::string> call;
        std::vector<std::string> boxes;
        std::int32_t result;  // the routine's, 1 after a box
    };
    // DoSymMap skips the third argument and supplies 0, 0 and 1 itself; CifIn and ResIn take the
    // first three and the seventh. Commas, tabs, line ends and runs of blanks all separate, and
    // words after the eighth argument are ignored. The module name is not counted, so a name with
    // seven arguments is refused, and its case matters.
    const std::vector<Case> cases{
        {"DoSymMap f2 c3 x4 s5 t6 p7 l8 q9", {"DoSymMap", "f2", "c3", "s5", "t6", "p7", "l8", "0", "0", "q9", "1"}, {}, 2},
        {"CifIn,f2\tc3  x4\ns5 t6 p7 l8 q9", {"CifIn", "f2", "c3", "x4", "l8", "1"}, {}, 0},
        {" ResIn f2 c3 x4 s5 t6 p7 l8 q9 extra", {"ResIn", "f2", "c3", "x4", "l8"}, {}, 1},
        {"DoSymMap f2 c3 x4 s5 t6 p7 l8", {}, {"Need 8 arguments"}, 1},
        {"", {}, {"Need 8 arguments"}, 1},
        {"dosymmap f2 c3 x4 s5 t6 p7 l8 q9", {}, {"An unknown module called"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScriptedBoxes prompter;
        // Without this, a refused line would still show the call of the case before it, and the
        // empty expectation could not prove that no target ran.
        got.clear();
        EXPECT_EQ(RunCommandLine(c.line, targets), c.result);
        EXPECT_EQ(got, c.call);
        EXPECT_EQ(prompter->messages(), c.boxes);
    }
}

}  // namespace
