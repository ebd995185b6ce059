// A pattern file named on the command line ("trov FILE.pat") opens in the pattern editor over the
// main window; asked to end as a session does, the program closes both and ends.
#include <functional>
#include <optional>

#include "app/core/pattern.h"
#include "app/tests/e2e/e2e.h"
#include "app/tests/e2e/write_right.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

namespace {

// The pattern of a real instrument file, kept as a pattern file with a blank in its name.
fs::path RealPatternFile(const fs::path& folder) {
    trov::app::Pattern pattern;
    EXPECT_EQ(pattern.LoadFromFile((fs::path(TROV_REAL_DATA_DIR) / "Cu3Au-1.raw").string(), ""), 0);
    const fs::path file = folder / "Cu3Au film.pat";
    EXPECT_EQ(pattern.SaveToPATFile(file.string()), 0);
    return file;
}

class PatternFileRoad : public E2eTest {};
class PatternFileOnScreen : public OwnDisplayTest {
protected:
    // Clicks a named button of the pattern editor where a look of the window log says it is.
    void Click(Process& trov, const std::string& button) {
        ASSERT_TRUE(trov.Look()) << trov.Err();
        for (const auto& words : trov.Saw("button", "PatternEditor"))
            if (words.size() >= 3 && words[0] == button) {
                ASSERT_TRUE(display_->Click(std::stoi(words[1]), std::stoi(words[2])));
                std::this_thread::sleep_for(std::chrono::milliseconds(800));
                return;
            }
        FAIL() << "no button " << button << "\n" << trov.WindowLog();
    }
};

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// How often the window log says the window (its object name) was shown.
std::size_t TimesShown(const std::string& log, const std::string& window) {
    std::size_t n = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string what, cls, name;
        words >> what >> cls >> name;
        if (what == "shown" && name == window) ++n;
    }
    return n;
}

}  // namespace

TEST_P(PatternFileRoad, AskedToEndTheEditorAndTheMainWindowCloseAndTheProgramEnds) {
    if (!HaveRealData()) GTEST_SKIP() << "no real instrument files";
    const fs::path file = RealPatternFile(Work());
    auto trov = Start("trov", {file.string()});
    ASSERT_TRUE(trov->WaitForWindow("PatternEditor", 30)) << trov->Err() << trov->WindowLog();
    EXPECT_TRUE(trov->Shown("MDIMain")) << trov->WindowLog();
    EXPECT_TRUE(trov->Look());  // the editor is up and answering
    const std::string before = ReadFile(file);
    ASSERT_TRUE(trov->End(20)) << "still running 20 s after it was asked to end\n" << trov->WindowLog();
    EXPECT_EQ(trov->Status(), 0) << trov->Err();
    const std::string log = trov->WindowLog();
    EXPECT_FALSE(trov->Shown("PatternEditor")) << log;
    EXPECT_FALSE(trov->Shown("MDIMain")) << log;
    // Each came up once: the file was not opened again as the program went.
    EXPECT_EQ(TimesShown(log, "PatternEditor"), 1u) << log;
    EXPECT_EQ(TimesShown(log, "MDIMain"), 1u) << log;
    // Opened read-only and unchanged: nothing was asked, nothing written.
    EXPECT_EQ(Count(trov->Err(), "Do you want to save your changes"), 0u) << trov->Err();
    EXPECT_EQ(ReadFile(file), before);
}

// The user re-processed the pattern opened read-only (smoothing off, Apply): asked to end, the
// editor says that the changes cannot be saved to the file; the answer Cancel would keep it open,
// yet the program ends with it.
TEST_P(PatternFileOnScreen, AskedToEndAfterAChangeTheQuestionIsAskedAndTheProgramEndsWhateverTheAnswer) {
    if (!HaveRealData()) GTEST_SKIP() << "no real instrument files";
    const fs::path file = RealPatternFile(Work());
    const fs::path answers = Root() / "answers.txt";
    WriteFile(answers, "message Cancel\n");
    auto trov = Start("trov", {file.string()}, "home", {}, Screen({{"TROV_PROMPTER", answers.string()}}));
    ASSERT_TRUE(trov->WaitForWindow("PatternEditor", 30)) << trov->Err() << trov->WindowLog();
    Click(*trov, "cbxSmooth");
    Click(*trov, "cmdProcess");
    const std::string before = ReadFile(file);
    ASSERT_TRUE(trov->End(20)) << "still running 20 s after it was asked to end\n" << trov->Err();
    EXPECT_EQ(trov->Status(), 0) << trov->Err();
    EXPECT_EQ(Count(trov->Err(), "Sorry, " + file.string() + " was opened read-only. Your changes cannot be saved."), 1u)
        << trov->Err();
    EXPECT_FALSE(trov->Shown("PatternEditor")) << trov->WindowLog();
    EXPECT_EQ(TimesShown(trov->WindowLog(), "PatternEditor"), 1u) << trov->WindowLog();
    EXPECT_EQ(ReadFile(file), before);
}

// The user re-processed the pattern opened read-only and clicks Close: the editor says once, before
// it closes, that the file was opened read-only and the changes cannot be saved, where it asked
// whether to save them and, after Yes, said they could not be. OK closes it without them; Cancel
// keeps it open (to export the pattern elsewhere). The file stays as it was.
TEST_P(PatternFileOnScreen, ClosingAChangedReadOnlyPatternSaysOnceThatItCannotBeSaved) {
    if (!HaveRealData()) GTEST_SKIP() << "no real instrument files";
    for (const std::string answer : {"OK", "Cancel"}) {
        SCOPED_TRACE(answer);
        const fs::path file = RealPatternFile(Work());
        const fs::path answers = Root() / (answer + ".answers.txt");
        WriteFile(answers, "message " + answer + "\n");
        auto trov = Start("trov", {file.string()}, answer, {}, Screen({{"TROV_PROMPTER", answers.string()}}));
        ASSERT_TRUE(trov->WaitForWindow("PatternEditor", 30)) << trov->Err() << trov->WindowLog();
        const std::string before = ReadFile(file);
        Click(*trov, "cbxSmooth");
        Click(*trov, "cmdProcess");
        Click(*trov, "cmdClose");
        const std::string told = "Sorry, " + file.string() + " was opened read-only. Your changes cannot be saved.";
        // Until the editor has said it and, after OK, gone.
        for (const auto until = HangGuardUntil(30);
             (!Holds(trov->Err(), told) || (answer == "OK" && trov->Shown("PatternEditor"))) && !trov->Ended() &&
             std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string err = trov->Err();
        EXPECT_EQ(Count(err, told), 1u) << err;
        EXPECT_EQ(Count(err, "Do you want to save your changes"), 0u) << err;
        EXPECT_FALSE(Holds(err, "Error: ")) << err;  // the answer fitted the question
        EXPECT_EQ(trov->Shown("PatternEditor"), answer == "Cancel") << trov->WindowLog();
        ASSERT_TRUE(trov->End(20)) << trov->Err();
        EXPECT_EQ(ReadFile(file), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Build, PatternFileOnScreen, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Trees, PatternFileRoad, ::testing::ValuesIn(E2eTrees()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

namespace pattern_exports {

// Runs a python script with its arguments; its output, or nothing when it failed.
std::optional<std::string> Python(const fs::path& script, const std::vector<std::string>& arguments) {
    return ScriptOutput(TROV_PYTHON, script, arguments);
}

// Writes the scans as instruments and numpy write them: a 0.002 scan with counting noise written
// by numpy, and the real XRDML file with its positions moved to a 0.0131303 step (a common
// detector step), as the instrument writes them (eight decimals).
constexpr const char* kMakeScans = R"(import sys, re
import numpy as np
fine, xrdml, real = sys.argv[1:4]
r = np.random.default_rng(7)
x = 20 + 0.002 * np.arange(600)
y = r.poisson(200 + 900 * np.exp(-((x - 20.6) / 0.03) ** 2))
np.savetxt(fine, np.column_stack([x, y]), fmt=['%.3f', '%d'])
text = open(real).read()
n = len(re.search(r'<intensities[^>]*>([^<]*)', text).group(1).split())
start = 10.00659
text = re.sub(r'<startPosition>[^<]*', '<startPosition>%.8f' % start, text, count=1)
text = re.sub(r'<endPosition>[^<]*', '<endPosition>%.8f' % (start + (n - 1) * 0.0131303), text, count=1)
open(xrdml, 'w').write(text)
)";

// Reads an export back as numpy does and sets it against the x the scan file gives: the evenly
// spread positions of an XRDML file, the x column of a text file. Prints "<rows> <points of the
// file> <largest x difference of the text export, in steps> <the same for the CSV> <largest
// difference between the two exports' x, in steps>".
constexpr const char* kReadBack = R"(import sys, re
import numpy as np
source, txt, csv = sys.argv[1:4]
if source.endswith('.xrdml'):
    text = open(source).read()
    start = float(re.search(r'<startPosition>([^<]*)', text).group(1))
    end = float(re.search(r'<endPosition>([^<]*)', text).group(1))
    n = len(re.search(r'<intensities[^>]*>([^<]*)', text).group(1).split())
    x = np.linspace(start, end, n)
else:
    x = np.loadtxt(source)[:, 0]
step = (x[-1] - x[0]) / (len(x) - 1)
t = np.loadtxt(txt)[:, 0]
c = np.loadtxt(csv, delimiter=',')[:, 0]
if len(t) != len(x) or len(c) != len(x):
    print(len(t), len(x), -1, -1, -1)
else:
    print(len(t), len(x), np.max(np.abs(t - x)) / step, np.max(np.abs(c - x)) / step, np.max(np.abs(c - t)) / step)
)";

class PatternExports : public WithoutWriteRight<PatternFileOnScreen> {};

// File > Export Pattern... of the pattern editor on a 0.002 scan written by numpy and an XRDML
// scan of a 0.0131303 step: the text export ("x intensity" lines) and the CSV export, read back
// by numpy, give the scan's x within a tenth of its step, and the two give the same x. A name in
// a folder that takes no file (a user without the write right) is refused naming the folder.
// (Before, the text export wrote x with two decimals: the 0.002 scan as a grid of 0.01, the
// detector step up to 0.005 off; the folder was said to be a damaged record, "please delete it
// from the database".)
TEST_P(PatternExports, GiveTheScansXReadBackByNumpyAndNameAFolderThatTakesNoFile) {
    if (!HaveRealData()) GTEST_SKIP() << "no real instrument files";
    const fs::path readOnly = Work() / "shared";
    MakeReadOnly(readOnly);
    const fs::path fine = Work() / "fine scan.xy", xrdml = Work() / "detector step.xrdml";
    const fs::path make = Root() / "make_scans.py", readBack = Root() / "read_back.py";
    WriteFile(make, kMakeScans);
    WriteFile(readBack, kReadBack);
    ASSERT_TRUE(Python(make, {fine.string(), xrdml.string(), (fs::path(TROV_REAL_DATA_DIR) / "empyrean.xrdml").string()}))
        << "numpy could not write the scans";
    int started = 0;
    for (const fs::path& source : {fine, xrdml}) {
        SCOPED_TRACE(source.filename().string());
        trov::app::Pattern pattern;
        ASSERT_EQ(pattern.LoadFromFile(source.string(), ""), 0);
        const std::string stem = source.stem().string();
        const fs::path file = Work() / (stem + ".pat"), txt = Work() / (stem + ".txt"), csv = Work() / (stem + ".csv");
        ASSERT_EQ(pattern.SaveToPATFile(file.string()), 0);
        const std::string instance = "export" + std::to_string(++started);
        const fs::path answers = Root() / (instance + ".answers.txt");
        const fs::path refused = readOnly / (stem + ".txt");
        WriteFile(answers, "file " + refused.string() + "\nmessage OK\nfile " + txt.string() + "\nfile " + csv.string() + "\n");
        const std::vector<std::string> command = AsUserWithoutWriteRight({Program("trov").string(), file.string()}, readOnly);
        if (command.empty()) GTEST_SKIP() << "the write right cannot be taken from this user";
        auto trov = StartTyped(command, instance, {}, Screen({{"TROV_PROMPTER", answers.string()}}));
        ASSERT_TRUE(trov->WaitForWindow("PatternEditor", 30)) << trov->Err() << trov->WindowLog();
        const std::vector<std::pair<std::function<bool()>, std::string>> exports{
            {[&] { return Holds(trov->Err(), "could not be successfully exported"); }, "refused"},
            {[&] { return fs::exists(txt); }, "text"},
            {[&] { return fs::exists(csv); }, "CSV"}};
        for (const auto& [done, what] : exports) {
            ASSERT_NO_FATAL_FAILURE(ChooseMenu(*trov, "PatternEditor", "File", "Export Pattern..."));
            const auto until = HangGuardUntil(20);
            while (!done() && !trov->Ended() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ASSERT_TRUE(done()) << what << "\n" << trov->Err();
        }
        const std::string err = trov->Err();
        EXPECT_TRUE(Holds(err, "the folder " + readOnly.string() + " cannot be written (Permission denied)")) << err;
        EXPECT_FALSE(Holds(err, "It may be damaged")) << err;
        EXPECT_FALSE(fs::exists(refused));
        EXPECT_FALSE(Holds(err, "Error: ")) << err;  // each question had its answer
        EXPECT_TRUE(trov->End(20)) << trov->Err();

        const std::optional<std::string> out = Python(readBack, {source.string(), txt.string(), csv.string()});
        ASSERT_TRUE(out) << "numpy could not read the exports back";
        std::istringstream read(*out);
        long rows = 0, points = 0;
        double txtOff = -1, csvOff = -1, between = -1;
        ASSERT_TRUE(read >> rows >> points >> txtOff >> csvOff >> between) << *out;
        EXPECT_EQ(rows, points);
        EXPECT_GE(txtOff, 0.0) << *out;
        EXPECT_LT(txtOff, 0.1) << "x of the text export, in steps off the scan's";
        EXPECT_LT(csvOff, 0.1) << "x of the CSV export, in steps off the scan's";
        EXPECT_LT(between, 0.01) << "x of the text and of the CSV export, in steps apart";
    }
}

INSTANTIATE_TEST_SUITE_P(Build, PatternExports, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Writes a 0.002 degree scan with counting noise, as numpy writes it, under a name that lists first,
// and three 0.02 degree scans of two samples beside it.
constexpr const char* kMakeRunScans = R"(import sys
import numpy as np
out = sys.argv[1]
r = np.random.default_rng(9)
x = 20 + 0.002 * np.arange(1501)
np.savetxt(out + '/a fine.xy', np.column_stack([x, r.poisson(200 + 900 * np.exp(-((x - 21.3) / 0.03) ** 2))]), fmt=['%.3f', '%d'])
x = 20 + 0.02 * np.arange(151)
for name, centre in (('b.xy', 21.3), ('c.xy', 22.4), ('d.xy', 22.45)):
    np.savetxt(out + '/' + name, np.column_stack([x, r.poisson(200 + 900 * np.exp(-((x - centre) / 0.05) ** 2))]), fmt=['%.2f', '%d'])
)";

// Reads a text export back as numpy does and sets it against the scan file: prints "<rows> <points
// of the file> <largest x difference, in steps> <correlation of the intensities with the file's>".
constexpr const char* kReadRecordBack = R"(import sys
import numpy as np
source, txt = sys.argv[1:3]
s = np.loadtxt(source)
t = np.loadtxt(txt)
step = (s[-1, 0] - s[0, 0]) / (len(s) - 1)
if len(t) != len(s):
    print(len(t), len(s), -1, -1)
else:
    print(len(t), len(s), np.max(np.abs(t[:, 0] - s[:, 0])) / step, np.corrcoef(t[1:-1, 1], s[1:-1, 1])[0, 1])
)";

class RecordExports : public OwnDisplayTest {};

// Export... of a record of a run's sample database ("trov SampleDatabase_....par"), a 0.002 degree
// scan: the text file holds its measured points, read back by numpy at the x its file gives, one
// line for each line of the scan, with its intensities. (Before, it held the processed profile on
// the run's grid, 0.02 degrees: 151 lines for the scan's 1501.)
TEST_P(RecordExports, ARecordOfTheDatabaseWindowIsWrittenAtTheXItsFileGives) {
    const fs::path data = Work() / "data", output = Work() / "out", txt = Work() / "exported" / "fine.txt";
    fs::create_directories(data);
    fs::create_directories(txt.parent_path());
    WriteFile(Root() / "make.py", kMakeRunScans);
    WriteFile(Root() / "read_back.py", kReadRecordBack);
    if (!Python(Root() / "make.py", {data.string()})) GTEST_SKIP() << "no python3 with numpy";
    WriteFile(Home("maker") / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n");
    auto run = RunToEnd("trov_classify", {"--output", output.string(), data.string()}, 120, "maker");
    ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err();
    fs::path database;
    for (const auto& entry : fs::directory_iterator(output))
        if (entry.path().filename().string().starts_with("SampleDatabase_")) database = entry.path();
    ASSERT_FALSE(database.empty());
    const fs::path answers = Root() / "export.answers.txt";
    WriteFile(answers, "file " + txt.string() + "\n");
    auto trov = Start("trov", {database.string()}, "export", {}, Screen({{"TROV_PROMPTER", answers.string()}}));
    ASSERT_TRUE(trov->WaitForWindow("DBInfo", 60)) << trov->Err() << trov->WindowLog();
    const auto until = HangGuardUntil(60);
    while (!fs::exists(txt) && !trov->Ended() && std::chrono::steady_clock::now() < until) {
        if (trov->Look())
            if (const auto at = trov->SeenPoint("button", "DBInfo", "cmdExport")) display_->Click(at->first, at->second);
        for (int k = 0; k < 50 && !fs::exists(txt); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(fs::exists(txt)) << trov->Err() << trov->WindowLog();
    EXPECT_TRUE(trov->End(20)) << trov->Err();
    const std::optional<std::string> out = Python(Root() / "read_back.py", {(data / "a fine.xy").string(), txt.string()});
    ASSERT_TRUE(out) << "numpy could not read the export back";
    std::istringstream read(*out);
    long rows = 0, points = 0;
    double off = -1, correlation = 0;
    ASSERT_TRUE(read >> rows >> points >> off >> correlation) << *out;
    EXPECT_EQ(rows, points) << *out;
    EXPECT_GE(off, 0.0) << *out;
    EXPECT_LT(off, 0.1) << "x of the export, in steps off the scan's";
    EXPECT_GT(correlation, 0.9999) << "the export's intensities against the scan's";
}

INSTANTIATE_TEST_SUITE_P(Build, RecordExports, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace pattern_exports
