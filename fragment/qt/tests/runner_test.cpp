// The command-line runner dtrovfront_run started as a process without a display: it runs the
// routines unattended, and its exit status says whether the routine succeeded.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <sys/wait.h>

#include "fragment/tests/fragment_test_support.h"
#include "fragment/tests/hit_geometry.h"

using namespace trov::fragment::testing;

namespace {

// The status stays -1 when the runner does not exit normally, for example when a signal ends it,
// so it cannot be mistaken for an exit code.
struct Ran {
    int status = -1;
    std::string errors;
};

// Single quotes make the shell pass spaces and dollar signs through unchanged; the text itself
// must not contain a single quote.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The runner with the arguments, with no display and no platform chosen for it.
Ran RunFront(const TempDir& dir, const std::vector<std::string>& arguments) {
    // Unsetting these variables keeps the runner from inheriting a display or a Qt platform from
    // the session that runs the tests.
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + Quoted(DTROVFRONT_RUN);
    for (const std::string& a : arguments) command += " " + Quoted(a);
    const std::string errors = (dir.path() / "stderr.txt").string();
    // Empty input means a read cannot wait for a person, and the error stream goes to a file so
    // the messages can be checked afterwards.
    command += " </dev/null >/dev/null 2>" + Quoted(errors);
    const int rc = std::system(command.c_str());
    Ran ran;
    // std::system returns a wait status rather than the exit code, so the code has to be unpacked,
    // and only after a normal exit.
    if (WIFEXITED(rc)) ran.status = WEXITSTATUS(rc);
    ran.errors = ReadAll(errors);
    return ran;
}

}  // namespace

TEST(FrontRunner, AMappingThatNeedsItsDialogFailsWithANonZeroStatus) {
    TempDir dir;
    // A fixed seed gives the same generator sequence on every run.
    std::mt19937 gen(3);
    const std::vector<Vec> shape = {{0, 0, 0}, {1.47, 0, 0}, {2.0, 1.3, 0.2}, {3.4, 1.5, -0.6}};
    const std::vector<Hit> hits = {PlaceInRandomCell(shape, gen, 0.01, "A"), PlaceInRandomCell(shape, gen, 0.01, "B")};
    auto path = [&dir](const char* name) { return (dir.path() / name).string(); };
    const std::string fgd = dir.Write("search.fgd", FgdText(DistinctAtoms()));
    const std::string cor = dir.Write("search.cor", CorText(hits));
    // The routine name and eight arguments make the full nine tokens, so the run gets past the
    // argument count and into the mapping.
    const Ran ran = RunFront(dir, {"DoSymMap", fgd, cor, "unused.cif", path("search_selected.fgd"),
                                   path("search_selected.cor"), path("processed.dat"), path("TROVlog.txt"),
                                   path("pre_processing_log.txt")});
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.errors.find("dTROV: Initialisation of Select Dialog failed"), std::string::npos) << ran.errors;
    const std::vector<std::string> log = FileLines(path("TROVlog.txt"));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), " Aborted.");
    // An aborted mapping leaves its log behind but none of its result files.
    for (const char* written : {"processed.dat", "search_selected.fgd", "search_selected.cor"})
        EXPECT_FALSE(fs::exists(dir.path() / written)) << written;
}

TEST(FrontRunner, ACommandLineWithoutARoutineFails) {
    TempDir dir;
    Ran ran = RunFront(dir, {"DoSymMap", "a", "b"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.errors.find("dTROV: Need 8 arguments"), std::string::npos) << ran.errors;
    // Nine tokens satisfy the count, so this time it is the name that is refused.
    ran = RunFront(dir, {"Other", "1", "2", "3", "4", "5", "6", "7", "8"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.errors.find("dTROV: An unknown module called"), std::string::npos) << ran.errors;
}

TEST(FrontRunner, AStructureWithASavedAtomMapIsAddedWithoutADialog) {
    TempDir dir;
    const std::string fgd = dir.Write("search.fgd", kFourAtomQuery);
    const std::string cor = dir.Write("search.cor", "");
    const std::string log = (dir.path() / "TROVlog.txt").string();
    // The saved map is looked up under the log's path with "lut.dat" appended, so this name has to
    // follow the log argument exactly.
    dir.Write("TROVlog.txtlut.dat", " 5 4 3 2\n");
    const Ran ran = RunFront(dir, {"CifIn", fgd, cor, dir.Write("five.cif", SmallCif(5)), "s.fgd", "s.cor", "p.dat",
                                   log, "pre.txt"});
    EXPECT_EQ(ran.status, 0) << ran.errors;
    // The file started out empty, so whatever is found in it was written by this run.
    const std::string added = ReadAll(cor);
    EXPECT_NE(added.find("**FRAG**"), std::string::npos);
    EXPECT_NE(added.find("A5"), std::string::npos) << "the mapped structure appended";
}
