// What the README's "What it does not do" says of the groups a run lists and of the scores it
// gives, run as it says: each case runs the built programs on what its item names and checks that
// the item states the figures the run gave (stated_limits.h reads the items).
#include <cstdlib>
#include <random>
#include <set>

#include "app/tests/e2e/planted_patterns.h"
#include "app/tests/e2e/r_matrices.h"
#include "app/tests/e2e/sample_run.h"
#include "app/tests/e2e/stated_limits.h"
#include "app/tests/e2e/workbook_files.h"
#include "views/core/tree_scene.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

namespace stated_limits {

// The number after "WORDS:" on the first line of the output that starts with them (blanks before
// them aside), as written.
std::string Printed(const std::string& out, const std::string& words) {
    for (const std::string& line : Lines(out)) {
        const auto first = line.find_first_not_of(' ');
        if (first == std::string::npos || line.compare(first, words.size() + 1, words + ":") != 0) continue;
        std::istringstream rest(line.substr(first + words.size() + 1));
        std::string value;
        rest >> value;
        return value;
    }
    return {};
}

// The groups of the run's dendrogram cut at a similarity, as the windows read the tree file.
std::vector<std::vector<std::int32_t>> GroupsAt(const fs::path& output, double similarity) {
    return trov::views::TreeFileGroups(output / "dendrogram.dat", static_cast<float>(1.0 - similarity));
}

// Scans of 5 samples, as many of each as the environment's TROV_STATED_LIMITS_SCANS says (20
// unless it says otherwise; 60 gives the README's 300 scans).
int ScansPerSample() {
    const char* asked = std::getenv("TROV_STATED_LIMITS_SCANS");
    return asked && std::atoi(asked) > 1 ? std::atoi(asked) : 20;
}
constexpr int kSamples = 5;

// Each sample's eight narrow peaks (sigma 0.05 degrees, 300 to 3000 counts high) over a flat
// background of 100, scanned from 5 to 60 degrees at 0.02 with counting noise, each scan of
// another strength (0.9 to 1.1): "S1_01.xy" is the first scan of sample 1.
std::map<std::string, std::string> ReplicateScans(int perSample) {
    std::mt19937 random(130);
    std::uniform_real_distribution<double> place(8, 58), height(300, 3000), strength(0.9, 1.1);
    std::map<std::string, std::string> files;
    for (int s = 1; s <= kSamples; ++s) {
        std::vector<std::pair<double, double>> peaks;
        for (int k = 0; k < 8; ++k) peaks.emplace_back(place(random), height(random));
        for (int r = 1; r <= perSample; ++r) {
            const double scale = strength(random);
            char name[32];
            std::snprintf(name, sizeof name, "S%d_%02d.xy", s, r);
            files[name] = CountedPoints(5, 0.02, 2751, 2, [&](double x) {
                double y = 100;
                for (const auto& [at, high] : peaks) y += high * std::exp(-0.5 * std::pow((x - at) / 0.05, 2));
                return scale * y;
            }, random);
        }
    }
    return files;
}

// The sample a scan's name gives ("S3" of "S3_07.xy").
std::string SampleOf(const std::string& name) { return name.substr(0, name.find('_')); }

class StatedLimits : public FolderRunTest {
protected:
    // The main job's run on a folder of the files given (without thumbnails): what it left, and
    // what it printed.
    std::pair<SampleRun, std::string> RunPrinted(const std::string& folder, const std::map<std::string, std::string>& files,
                                                 const std::string& settings = "") {
        const fs::path data = Work() / folder, output = Work() / (folder + "_out");
        for (const auto& [name, text] : files) WriteFile(data / name, text);
        WriteFile(Home(folder) / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n" + settings);
        auto process = RunToEnd("trov_classify", {"--output", output.string(), data.string()}, 600, folder);
        EXPECT_EQ(process->Status(), 0) << process->Out() << process->Err();
        return {ReadSampleRun(output, process->Out()), process->Out()};
    }
};

// Many scans of 5 samples whose replicates score modestly are listed as far more groups than 5:
// the cluster program's estimate of their number, which the run log gives with the estimates it
// weighed, lies far above them. Every cut from 0.30 to 0.60 of the same dendrogram gives the 5.
TEST_P(StatedLimits, ManyModestReplicatesAreListedAsFarMoreGroupsThanSamples) {
    const int perSample = ScansPerSample();
    const std::map<std::string, std::string> files = ReplicateScans(perSample);
    const auto [run, printed] = RunPrinted("replicates", files);
    ASSERT_EQ(run.stored.size(), files.size()) << run.log;
    double lowest = 1, highest = -1, across = -1;
    for (const auto& [a, text] : files)
        for (const auto& [b, other] : files) {
            if (a >= b) continue;
            const double score = run.Similarity(a, b);
            if (SampleOf(a) == SampleOf(b)) {
                lowest = std::min(lowest, score);
                highest = std::max(highest, score);
            } else {
                across = std::max(across, score);
            }
        }
    // Replicates score modestly, far above scans of other samples.
    EXPECT_GT(lowest, 0.5);
    EXPECT_LT(highest, 0.9);
    EXPECT_LT(across, 0.3);
    const std::size_t listed = run.groups.size();
    EXPECT_GE(listed, 2u * kSamples) << "listed groups";
    for (const char* estimate : {"Estimation of the number of clusters",
                                 "From principal components analysis (non transformed matrix):",
                                 "From multidimensional metric scaling:",
                                 "From the gamma statistic using group averages:"})
        EXPECT_TRUE(Holds(run.log, estimate)) << estimate;
    const fs::path output = Work() / "replicates_out";
    for (int c = 30; c <= 60; ++c) {
        const auto groups = GroupsAt(output, c / 100.0);
        ASSERT_EQ(groups.size(), static_cast<std::size_t>(kSamples)) << "cut " << c / 100.0;
        for (const auto& group : groups) {
            std::set<std::string> samples;
            for (const std::int32_t k : group) samples.insert(SampleOf(run.names.at(static_cast<std::size_t>(k - 1))));
            EXPECT_EQ(samples.size(), 1u) << "cut " << c / 100.0;
            EXPECT_EQ(group.size(), static_cast<std::size_t>(perSample));
        }
    }
    // It is the rank test that scores them modestly: with the parametric test alone replicates
    // score above 0.99 and the run lists the 5 samples.
    const auto [linear, linearPrinted] = RunPrinted("parametric", files, "ZTma1=0\nZTma2=1\nZTw2=1\n");
    ASSERT_EQ(linear.stored.size(), files.size()) << linear.log;
    for (const auto& [a, text] : files)
        for (const auto& [b, other] : files)
            if (a < b && SampleOf(a) == SampleOf(b)) ASSERT_GT(linear.Similarity(a, b), 0.99) << a << " " << b;
    EXPECT_EQ(linear.groups.size(), static_cast<std::size_t>(kSamples)) << linearPrinted;
    // The README states this run's figures.
    const std::string item = ReadmeLimit(kGroupsEstimated);
    ASSERT_FALSE(item.empty());
    const std::string cut = Printed(printed, "Cut level");
    ASSERT_FALSE(cut.empty());
    std::cout << files.size() << " scans, replicates " << TwoDecimals(lowest) << " to " << TwoDecimals(highest)
              << ", other samples at most " << TwoDecimals(across) << ": " << listed << " groups at cut " << cut << "\n";
    EXPECT_TRUE(Holds(item, std::to_string(perSample) + " of each")) << item;
    EXPECT_TRUE(Holds(item, "as " + std::to_string(listed) + " groups at cut " + cut)) << item;
    if (perSample == 20)
        EXPECT_TRUE(Holds(item, "score " + TwoDecimals(lowest) + " to " + TwoDecimals(highest))) << item;
}

// One of R's data sets as a table: its name, and the expression that gives it.
struct RData {
    std::string name, expression;
};
const std::vector<RData>& RDataSets() {
    static const std::vector<RData> sets = {
        {"mtcars", "mtcars"}, {"iris", "iris[, 1:4]"}, {"USArrests", "USArrests"}, {"swiss", "swiss"},
        {"attitude", "attitude"}, {"longley", "longley"}, {"trees", "trees"}, {"stackloss", "stackloss"},
        {"faithful", "faithful"}, {"airquality", "na.omit(airquality)"}, {"rock", "rock"}, {"women", "women"},
        {"cars", "cars"}, {"quakes", "quakes"}, {"LifeCycleSavings", "LifeCycleSavings"},
        {"state_x77", "as.data.frame(state.x77)"}, {"USJudgeRatings", "USJudgeRatings"}, {"pressure", "pressure"}};
    return sets;
}

// The lines of a file after its first (a tree file's joins after its cut line).
std::vector<std::string> AfterFirstLine(const fs::path& file) {
    std::vector<std::string> lines = Lines(ReadFile(file));
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
}

// 18 of R's data sets, each written by R as a table (its row names, blanks made "_", in the first
// column; write.table(x, f, sep = "\t", quote = FALSE, col.names = NA)), run on the control road
// (clustered by the pattern cluster program) and on the fragment road (the fragment cluster
// program), and women by "trov 5" too. Both programs take the same matrix and build the same
// dendrogram, but their automatic cuts give other numbers of groups on 14 of the 18.
TEST_P(StatedLimits, ATableIsCutByTheEstimateOfTheProgramItsRoadRuns) {
    if (!HaveR()) GTEST_SKIP() << "no R";
    const fs::path tables = Work() / "tables";
    std::string script = "d <- commandArgs(TRUE)[1]\n";
    for (const RData& set : RDataSets())
        script += "x <- " + set.expression +
                  "; rownames(x) <- make.unique(gsub(' ', '_', rownames(x)))\n"
                  "dir.create(file.path(d, '" + set.name + "'))\n"
                  "write.table(x, file.path(d, '" + set.name + "', '" + set.name +
                  ".tab'), sep = '\\t', quote = FALSE, col.names = NA)\n";
    WriteFile(Work() / "tables.R", script);
    fs::create_directories(tables);
    ASSERT_EQ(std::system(("/usr/bin/Rscript --vanilla '" + (Work() / "tables.R").string() + "' '" + tables.string() +
                           "' >/dev/null 2>&1").c_str()),
              0);
    struct Road {
        std::unique_ptr<Process> process;
        fs::path output;
    };
    // The runs of a data set on the control road and on the fragment road, six data sets at a time.
    std::map<std::string, std::pair<Road, Road>> runs;
    const auto& sets = RDataSets();
    for (std::size_t from = 0; from < sets.size(); from += 6) {
        for (std::size_t k = from; k < std::min(from + 6, sets.size()); ++k) {
            const std::string& name = sets[k].name;
            const fs::path table = tables / name / (name + ".tab");
            ASSERT_TRUE(fs::exists(table)) << table;
            const fs::path control = Work() / (name + ".ctl");
            Road viaControl{nullptr, Work() / (name + "_control")}, viaFragments{nullptr, Work() / (name + "_fragments")};
            WriteFile(control, "1\n4\n0\n" + table.string() + "\n" + viaControl.output.string() + "\nEND\n");
            viaControl.process = Start("trov_classify", {"--control", control.string()}, name + "_c");
            viaFragments.process = Start("trov_classify", {"--fragments", table.string(), "--output",
                                                           viaFragments.output.string()}, name + "_f");
            runs[name] = {std::move(viaControl), std::move(viaFragments)};
        }
        for (std::size_t k = from; k < std::min(from + 6, sets.size()); ++k)
            for (Road* road : {&runs[sets[k].name].first, &runs[sets[k].name].second})
                ASSERT_TRUE(road->process->Wait(120)) << sets[k].name;
    }
    int differ = 0;
    std::map<std::string, std::pair<std::string, std::string>> women;
    for (auto& [name, pair] : runs) {
        SCOPED_TRACE(name);
        auto& [control, fragments] = pair;
        ASSERT_EQ(control.process->Status(), 0) << control.process->Out() << control.process->Err();
        ASSERT_EQ(fragments.process->Status(), 0) << fragments.process->Out() << fragments.process->Err();
        // The same matrix and the same tree.
        EXPECT_EQ(ReadFile(control.output / "correlations.txt"), ReadFile(fragments.output / "correlations.txt"));
        EXPECT_EQ(AfterFirstLine(control.output / "dendrogram.dat"), AfterFirstLine(fragments.output / "dendrogram.dat"));
        const std::string c = Printed(control.process->Out(), "Clusters"), f = Printed(fragments.process->Out(), "Clusters");
        ASSERT_FALSE(c.empty() || f.empty()) << control.process->Out() << fragments.process->Out();
        if (c != f) ++differ;
        std::cout << name << ": control road " << c << " groups at cut " << Printed(control.process->Out(), "Cut level")
                  << ", fragment road " << f << " at " << Printed(fragments.process->Out(), "Cut level") << "\n";
        if (name == "women") {
            women["control"] = {c, Printed(control.process->Out(), "Cut level")};
            women["fragments"] = {f, Printed(fragments.process->Out(), "Cut level")};
        }
    }
    // "trov 5" on the table runs the fragment cluster program: the fragment road's cut.
    const fs::path table = tables / "women" / "women.tab";
    auto trov = Start("trov", {"5", table.string()}, "trov5");
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 120)) << trov->Err() << trov->WindowLog();
    EXPECT_TRUE(trov->End()) << trov->Err();
    float cut = 0;
    const auto groups = trov::views::TreeFileGroups(tables / "women" / "dTROV_output" / "dendrogram.dat", -1.0f, &cut);
    EXPECT_EQ(std::to_string(groups.size()), women["fragments"].first);
    EXPECT_NEAR(1.0 - cut, std::stod(women["fragments"].second), 0.0005);

    EXPECT_EQ(differ, 14);
    const std::string item = ReadmeLimit(kTwoAutomaticCuts);
    ASSERT_FALSE(item.empty());
    EXPECT_TRUE(Holds(item, std::to_string(differ) + " of these 18")) << item;
    EXPECT_TRUE(Holds(item, "women, " + women["control"].first + " groups at cut " + women["control"].second +
                                " on the control road, " + women["fragments"].first + " at " +
                                women["fragments"].second + " on the others"))
        << item;
}

// The mean score of the pairs of files the names given make (a name with itself left out).
double MeanScore(const SampleRun& run, const std::vector<std::string>& as, const std::vector<std::string>& bs) {
    double sum = 0;
    int count = 0;
    for (const std::string& a : as)
        for (const std::string& b : bs)
            if (a != b) sum += run.Similarity(a, b), ++count;
    return sum / count;
}

// One sample's six narrow peaks (sigma 0.05) over a flat background of 100, scanned from 5 to 60
// degrees: without counting noise ("clean_") and four times with it ("count1_" ...), at 0.02 from
// the first point ("from0"), from the third and the sixth ("from2", "from5": 5.04 and 5.10), and
// at 0.04 ("step04"). With counting noise every kind scores as replicates from one start do;
// without noise the copies that start apart score as one profile, and the copy at 0.04 lower than
// that says (the linear test alone scores every pair 0.999: it is the rank test).
TEST_P(StatedLimits, NoiseFreeCopiesAtTwoStepsScoreLowerAndScansThatStartApartAsReplicates) {
    const std::vector<std::pair<double, double>> peaks = {{12.3, 2000}, {20.1, 1500}, {27.5, 3000},
                                                          {33.3, 800},  {45.2, 1200}, {52.8, 600}};
    const auto profile = [&](double x) {
        double y = 100;
        for (const auto& [at, high] : peaks) y += high * std::exp(-0.5 * std::pow((x - at) / 0.05, 2));
        return y;
    };
    std::mt19937 random(3);
    std::map<std::string, std::string> files;
    const std::map<std::string, std::pair<int, double>> kinds = {
        {"from0", {0, 0.02}}, {"from2", {2, 0.02}}, {"from5", {5, 0.02}}, {"step04", {0, 0.04}}};
    std::map<std::string, std::vector<std::string>> counted;
    for (const auto& [kind, scan] : kinds) {
        const auto [skipped, step] = scan;
        const int n = static_cast<int>(std::lround(55 / step)) + 1 - skipped;
        const double first = 5 + skipped * step;
        files["clean_" + kind + ".xy"] = PlantedPoints(first, step, n, 2, [&](int, double x) { return std::round(profile(x)); });
        for (int r = 1; r <= 4; ++r) {
            const std::string name = "count" + std::to_string(r) + "_" + kind + ".xy";
            files[name] = CountedPoints(first, step, n, 2, profile, random);
            counted[kind].push_back(name);
        }
    }
    files["clean_copy.xy"] = files["clean_from0.xy"];
    const SampleRun run = RunOn("scans", files);
    ASSERT_EQ(run.stored.size(), files.size()) << run.log;
    const SampleRun linear = RunOn("linear", files, 180, "ZTma1=0\nZTma2=1\nZTw2=1\n");
    ASSERT_EQ(linear.stored.size(), files.size()) << linear.log;
    // The run log names the tests each run weighed.
    EXPECT_TRUE(Holds(run.log, "Spearman test, with weight 0.5")) << run.log;
    EXPECT_FALSE(Holds(linear.log, "Spearman test")) << linear.log;
    EXPECT_TRUE(Holds(linear.log, "Parametric test, with weight 1")) << linear.log;
    for (const auto& [a, text] : files)
        for (const auto& [b, other] : files)
            if (a < b) EXPECT_GT(linear.Similarity(a, b), a.starts_with("clean") && b.starts_with("clean") ? 0.9985 : 0.99)
                << a << " " << b;

    const std::string item = ReadmeLimit(kNoiseFreeSteps);
    ASSERT_FALSE(item.empty());
    // Without noise.
    EXPECT_GT(run.Similarity("clean_from0.xy", "clean_copy.xy"), 0.9995);
    const double steps = run.Similarity("clean_from0.xy", "clean_step04.xy");
    const double from2 = run.Similarity("clean_from0.xy", "clean_from2.xy");
    const double from5 = run.Similarity("clean_from0.xy", "clean_from5.xy");
    EXPECT_LT(steps, 0.9);
    EXPECT_GT(from2, 0.95);
    EXPECT_GT(from5, 0.95);
    std::cout << "without noise: 0.02 and 0.04 " << TwoDecimals(steps) << ", from 5.04 " << TwoDecimals(from2)
              << ", from 5.10 " << TwoDecimals(from5) << "\n";
    EXPECT_TRUE(Holds(item, "apart score " + TwoDecimals(std::min(from2, from5)))) << item;
    EXPECT_TRUE(Holds(item, "score " + TwoDecimals(steps) + ", because")) << item;
    // With counting noise.
    const double alike = MeanScore(run, counted["from0"], counted["from0"]);
    const double atSteps = MeanScore(run, counted["from0"], counted["step04"]);
    const double apart2 = MeanScore(run, counted["from0"], counted["from2"]);
    const double apart5 = MeanScore(run, counted["from0"], counted["from5"]);
    // A scan at 0.02 and one at 0.04 score between what two at 0.02 and two at 0.04 score; scans
    // that start apart score as scans that start alike do, at either start.
    const double coarse = MeanScore(run, counted["step04"], counted["step04"]);
    EXPECT_GT(atSteps, std::min(alike, coarse) - 0.02);
    EXPECT_LT(atSteps, std::max(alike, coarse) + 0.02);
    EXPECT_NEAR(apart2, alike, 0.03);
    EXPECT_NEAR(apart5, alike, 0.03);
    for (const char* kind : {"from2", "from5"}) {
        EXPECT_NEAR(MeanScore(run, counted[kind], counted[kind]), alike, 0.05) << kind;
        EXPECT_NEAR(MeanScore(run, counted[kind], counted["from0"]), MeanScore(run, counted[kind], counted[kind]), 0.03)
            << kind;
    }
    std::cout << "with counting noise: alike " << TwoDecimals(alike) << ", at 0.04 " << TwoDecimals(coarse)
              << ", 0.02 and 0.04 " << TwoDecimals(atSteps) << ", from 5.04 " << TwoDecimals(apart2) << ", from 5.10 "
              << TwoDecimals(apart5) << "\n";
    EXPECT_TRUE(Holds(item, "score " + TwoDecimals(apart2) + " and " + TwoDecimals(apart5) + " on average, as two from one start do (" +
                                TwoDecimals(alike) + ")"))
        << item;
    EXPECT_TRUE(Holds(item, "at 0.04 and at 0.02 degrees score " + TwoDecimals(atSteps) + " (two at 0.04 score " +
                                TwoDecimals(coarse) + ")"))
        << item;
}

// A workbook is read on no road: given as a table it is refused, in a data folder of patterns it
// is left out, each time saying to save the sheet as tab-separated text.
TEST_P(StatedLimits, AWorkbookIsRefusedSayingToSaveTheSheetAsTabSeparatedText) {
    struct Case {
        std::string road, name, bytes;
    };
    const std::vector<Case> cases = {
        {"fragments", "book.xlsx", workbook_files::Xlsx()}, {"fragments", "book.ods", workbook_files::Ods()},
        {"fragments", "book.xls", workbook_files::XlsStart()}, {"control", "book.xlsx", workbook_files::Xlsx()},
        {"trov5", "book.xlsx", workbook_files::Xlsx()},       {"folder", "book.xlsx", workbook_files::Xlsx()},
        {"folder", "book.ods", workbook_files::Ods()},         {"folder", "book.xls", workbook_files::XlsStart()}};
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road + " " + c.name);
        const std::string instance = "workbook" + std::to_string(++k);
        const fs::path folder = Work() / instance, file = folder / c.name, output = Work() / (instance + "_out");
        WriteFile(file, c.bytes);
        std::string said;
        if (c.road == "folder") {
            // Beside three patterns, which are run.
            std::mt19937 random(k);
            for (const char* scan : {"a.xy", "b.xy", "c.xy"})
                WriteFile(folder / scan, CountedPoints(5, 0.02, 2751, 2, [](double x) { return TwoPeaks(x, 20, 30); }, random));
            WriteFile(Home(instance) / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n");
            auto run = RunToEnd("trov_classify", {"--output", output.string(), folder.string()}, 120, instance);
            EXPECT_EQ(run->Status(), 0) << run->Out() << run->Err();
            said = ReadFile(output / "TROVlog.txt");
        } else if (c.road == "trov5") {
            // The program stays with its windows: until its run window goes, the run refused.
            auto trov = Start("trov", {"5", file.string()}, instance);
            const auto until = HangGuardUntil(90);
            while (!Holds(trov->WindowLog(), "hidden trov::app::AutoDB") && !trov->Shown("dbDisplay2") &&
                   !trov->Ended() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_FALSE(trov->Shown("dbDisplay2")) << trov->Err();
            EXPECT_TRUE(trov->End());
            said = trov->Out() + trov->Err();
        } else {
            std::vector<std::string> args{"--fragments", file.string(), "--output", output.string()};
            if (c.road == "control") {
                WriteFile(Work() / (instance + ".ctl"), "1\n4\n0\n" + file.string() + "\n" + output.string() + "\nEND\n");
                args = {"--control", (Work() / (instance + ".ctl")).string()};
            }
            auto run = RunToEnd("trov_classify", args, 120, instance);
            EXPECT_NE(run->Status(), 0) << run->Out() << run->Err();
            said = run->Out() + run->Err();
        }
        EXPECT_TRUE(Holds(said, "workbook") || Holds(said, "spreadsheet")) << said;
        EXPECT_TRUE(Holds(said, "ave the sheet as tab-separated text") || Holds(said, "ave it as tab-separated text"))
            << said;
    }
    EXPECT_FALSE(ReadmeLimit(kNoWorkbooks).empty());
}

INSTANTIATE_TEST_SUITE_P(Build, StatedLimits, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The cut set in the results window as the README says: File > View Results... on the run's
// "correlations.txt", the Dendrogram tab, Tools > Set Cut-Level To... 0.4: Tools > List Cluster
// Members... then lists the 5 samples, each a group of its own scans, in the run log.
class StatedCut : public OwnDisplayTest {};

TEST_P(StatedCut, TheCutSetInTheResultsWindowListsTheSamples) {
    const fs::path data = Work() / "replicates", output = Work() / "replicates_out";
    for (const auto& [name, text] : ReplicateScans(20)) WriteFile(data / name, text);
    WriteFile(Home() / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n");
    auto job = RunToEnd("trov_classify", {"--output", output.string(), data.string()}, 300);
    ASSERT_EQ(job->Status(), 0) << job->Out() << job->Err();
    ASSERT_GE(JobGroups(job->Out()).size(), 2u * kSamples) << job->Out();

    const fs::path answers = Root() / "cut.answers.txt";
    WriteFile(answers, "file " + (output / "correlations.txt").string() + "\ninput 0.4\nmessage OK\n");
    auto trov = Start("trov", {}, "home", {}, Screen({{"TROV_PROMPTER", answers.string()}}));
    ASSERT_TRUE(trov->WaitForWindow("MDIMain", 60)) << trov->Err() << trov->WindowLog();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ChooseMenu(*trov, "MDIMain", "File", "View Results...");
    ASSERT_TRUE(trov->WaitForWindow("dbDisplay2", 90)) << trov->Err() << trov->WindowLog();
    ClickTab(*trov, "dbDisplay2", "TabStrip1", "Dendrogram");
    ChooseMenu(*trov, "MDIMain", "Tools", "Set Cut-Level To...");
    ChooseMenu(*trov, "MDIMain", "Tools", "List Cluster Members...");
    // A listing of 100 scans does not fit a box: it goes to the run log, as the box then says.
    const std::string head = "The current clusters at cut-level 0.400:";
    const fs::path log = output / "TROVlog.txt";
    const auto until = HangGuardUntil(30);
    while (!Holds(trov->Err(), "List of sample groups has been added to the logfile.") && !trov->Ended() &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string logged = ReadFile(log);
    ASSERT_TRUE(Holds(logged, head)) << trov->Err() << logged;
    const std::string listing = logged.substr(logged.rfind(head));
    for (const char* group : {"Group A (20):", "Group B (20):", "Group C (20):", "Group D (20):", "Group E (20):"})
        EXPECT_TRUE(Holds(listing, group)) << group << "\n" << listing;
    EXPECT_FALSE(Holds(listing, "Group F (")) << listing;
    trov->End();
}

INSTANTIATE_TEST_SUITE_P(Build, StatedCut, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace stated_limits
