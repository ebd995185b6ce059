// `trov OUT/SampleDatabase_....par` of a run on a quick survey scan beside slow scans of the same
// samples, on an X server of the test's own: the survey copy (every fifth line of a 0.02 degree
// scan, stored with another scale factor than the scans) chosen in the database window and opened
// in the match window. Its Match ranks its own scan as a replicate, and the quantitative analysis
// of a mixture's copy gives the shares of its samples.
#include <algorithm>
#include <sstream>

#include "app/tests/e2e/sample_run.h"
#include "app/tests/e2e/survey_copies.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

namespace match_window_factors {

using survey::PowderSurvey;

// A row of the match window's results as the window log gives it: its cells' words.
std::vector<std::string> Words(const std::string& row) {
    std::istringstream in(row);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

class MatchWindowFactors : public OwnDisplayTest {
protected:
    // Runs the main job on the files given and gives its sample database (and what the run left).
    fs::path RunOn(const std::string& folder, const std::map<std::string, std::string>& files, SampleRun* left = nullptr) {
        const fs::path data = Work() / folder, output = Work() / (folder + "_out");
        for (const auto& [name, text] : files) WriteFile(data / name, text);
        WriteFile(Home("maker") / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n");
        auto run = RunToEnd("trov_classify", {"--output", output.string(), data.string()}, 240, "maker");
        EXPECT_EQ(run->Status(), 0) << run->Out() << run->Err();
        if (left) *left = ReadSampleRun(output, run->Out());
        for (const auto& entry : fs::directory_iterator(output))
            if (entry.path().filename().string().starts_with("SampleDatabase_")) return entry.path();
        ADD_FAILURE() << "no sample database in " << output << "\n" << run->Out();
        return {};
    }
    // `trov DATABASE`, the record named chosen in the database window with the keys and opened in
    // the match window; the match window shows it.
    std::unique_ptr<Process> OpenInMatchWindow(const fs::path& database, const std::string& record) {
        WriteFile(Root() / "answers.txt", "");
        auto trov = Start("trov", {database.string()}, "home", {},
                          Screen({{"TROV_PROMPTER", (Root() / "answers.txt").string()}}));
        EXPECT_TRUE(trov->WaitForWindow("DBInfo", 60)) << trov->Err() << trov->WindowLog();
        std::vector<std::string> rows;
        trov->LookUntil([&] { return (rows = trov->HeldText("DBInfo", "grdDB.rows")).size() >= 3; }, 60);
        const auto at = std::find_if(rows.begin(), rows.end(), [&](const std::string& row) {
            const auto words = Words(row);
            return std::find(words.begin(), words.end(), record) != words.end();
        });
        EXPECT_NE(at, rows.end()) << record << "\n" << trov->WindowLog();
        if (at == rows.end()) return trov;
        // A click into the list below its rows gives it the keyboard; the keys then choose the record.
        EXPECT_TRUE(trov->Look());
        const auto place = trov->Saw("place", "DBInfo");
        const auto button = trov->SeenPoint("button", "DBInfo", "cmdImport");
        EXPECT_TRUE(!place.empty() && place.front().size() >= 4 && button) << trov->WindowLog();
        if (place.empty() || place.front().size() < 4 || !button) return trov;
        EXPECT_TRUE(display_->Click(std::stoi(place.front()[0]) + std::stoi(place.front()[2]) / 2, button->second - 120));
        std::string keys = "ctrl+Home";
        for (auto k = rows.begin(); k != at; ++k) keys += " Down";
        EXPECT_TRUE(display_->Keys(trov->pid(), "dTROV", keys + " ctrl+m")) << trov->Err();
        EXPECT_TRUE(trov->WaitForWindow("frmMatch", 60)) << trov->Err() << trov->WindowLog();
        // The match window's caption names the record it matches.
        EXPECT_TRUE(Holds(trov->WindowLog(), "shown trov::app::frmMatch frmMatch Match Pattern: " + record + "\n"))
            << trov->WindowLog();
        return trov;
    }
    // Clicks a named button of the match window.
    void Press(Process& trov, const std::string& button) {
        ASSERT_TRUE(trov.Look()) << trov.Err();
        const auto at = trov.SeenPoint("button", "frmMatch", button);
        ASSERT_TRUE(at) << "no button " << button << "\n" << trov.WindowLog();
        ASSERT_TRUE(display_->Click(at->first, at->second));
    }
    // The results' rows once there are at least `count` under one of the column captions given.
    std::vector<std::vector<std::string>> Results(Process& trov, std::size_t count, const std::vector<std::string>& shown) {
        std::vector<std::vector<std::string>> rows;
        trov.LookUntil([&] {
            const auto columns = trov.HeldText("frmMatch", "grdResults.columns");
            if (std::find_first_of(columns.begin(), columns.end(), shown.begin(), shown.end()) == columns.end())
                return false;
            rows.clear();
            for (const std::string& row : trov.HeldText("frmMatch", "grdResults.rows")) rows.push_back(Words(row));
            return rows.size() >= count;
        }, 120);
        return rows;
    }
};

// Match of the copy of a1 against the run's database: a1 ranks first of the other records (a2,
// the other scan of a, may come before it), at a rank as a2 reaches with a1 in the run, and above
// every scan of b and c.
// (Before, a1 ranked 6th of 8 at -0.07, below every other sample: the copy, stored at a tenth of
// its x, was compared with each record at the wrong x.)
TEST_P(MatchWindowFactors, TheCopyOfAScanRanksItsScanAsAReplicate) {
    const PowderSurvey survey;
    SampleRun run;
    const fs::path database = RunOn("survey", survey.files, &run);
    ASSERT_FALSE(database.empty());
    auto trov = OpenInMatchWindow(database, "a1_every5th.xy");
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(Press(*trov, "cmdMatch1"));
    const auto rows = Results(*trov, 7, {"Para Peaks"});
    ASSERT_GE(rows.size(), 7u) << trov->Err() << trov->WindowLog();
    // Each row: "Name/ID Rank Parametric Spearman Kol-Smir Para Peaks ID", ranked.
    std::vector<std::pair<std::string, double>> ranked;
    for (const auto& words : rows) {
        ASSERT_GE(words.size(), 7u);
        if (words.back() != "a1_every5th.xy") ranked.emplace_back(words.back(), std::stod(words[words.size() - 6]));
    }
    std::string listed;
    for (const auto& [name, rank] : ranked) listed += name + " " + std::to_string(rank) + "\n";
    const auto place = [&](const std::string& name) {
        return std::find_if(ranked.begin(), ranked.end(), [&](const auto& r) { return r.first == name; }) - ranked.begin();
    };
    ASSERT_LT(place("a1.xy"), static_cast<long>(ranked.size())) << listed;
    ASSERT_LT(place("a2.xy"), static_cast<long>(ranked.size())) << listed;
    EXPECT_LE(place("a1.xy"), 1) << listed;
    const double own = ranked[place("a1.xy")].second, replicate = ranked[place("a2.xy")].second;
    // As the two scans score with each other, to at most what the copy scored with its scan when every
    // pattern of a set was stored with one factor (0.82).
    EXPECT_GT(own, std::min(run.Similarity("a1.xy", "a2.xy"), 0.82) - 0.12) << listed;
    EXPECT_GT(own, replicate - 0.1) << listed;
    for (const auto& [name, rank] : ranked)
        if (name[0] != 'a') EXPECT_LT(rank, own - 0.3) << listed;
    EXPECT_TRUE(trov->End());
}

// Quantitative analysis of every fifth line of a scan of 0.6 a + 0.4 b against a database of
// scans of a, b and c: a near 60 %, b near 40 %, c near none. (Before, every phase 0 %.)
TEST_P(MatchWindowFactors, TheQuantitativeAnalysisOfAMixturesCopyGivesItsShares) {
    const PowderSurvey survey;
    const fs::path database = RunOn("mixture", {{"a1.xy", survey.files.at("a1.xy")},
                                                {"b1.xy", survey.files.at("b1.xy")},
                                                {"c1.xy", survey.files.at("c1.xy")},
                                                {"m_every5th.xy", survey.MixtureEveryFifth(0.6, 0.4)}});
    ASSERT_FALSE(database.empty());
    auto trov = OpenInMatchWindow(database, "m_every5th.xy");
    ASSERT_FALSE(HasFailure());
    ClickTab(*trov, "frmMatch", "tbsSwitch", "Quantitative Analysis");
    ASSERT_NO_FATAL_FAILURE(Press(*trov, "cmdOffset"));
    const auto rows = Results(*trov, 1, {"Scale %", "Weight %"});
    ASSERT_FALSE(rows.empty()) << trov->Err() << trov->WindowLog();
    // Each row ends "... Scale % Std Dev. ID" (or "Weight %" where weight fractions are worked out).
    std::map<std::string, double> share;
    std::string listed;
    for (const auto& words : rows) {
        for (const auto& w : words) listed += w + " ";
        listed += "\n";
        if (words.size() < 4) continue;
        share[words.back()] = std::stod(words[words.size() - 3]);
    }
    EXPECT_NEAR(share["a1.xy"], 60, 10) << listed;
    EXPECT_NEAR(share["b1.xy"], 40, 10) << listed;
    EXPECT_LT(share["c1.xy"], 5) << listed;
    EXPECT_TRUE(trov->End());
}

INSTANTIATE_TEST_SUITE_P(Build, MatchWindowFactors, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace match_window_factors
