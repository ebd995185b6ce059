// trov_classify on a quick survey scan beside slow scans of the same samples (every fifth line of
// a 0.02 degree scan, so the same counts at 0.1), and on Raman spectra of 0.5 and 1 cm-1: the
// readers store the two steps with different scale factors, and each comparison of a run (the
// known-phase report, the x-offset fit, the peak tests) must still meet the two patterns at one
// x. A copy then scores, ranks and groups with its own scan as a replicate scan does.
#include <algorithm>

#include "app/tests/e2e/sample_run.h"
#include "app/tests/e2e/survey_copies.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

namespace stored_factors {

using survey::PowderSurvey;

class StoredFactors : public FolderRunTest {
protected:
    // Runs a control file written into the work folder (its folders relative to it) with the
    // settings lines given.
    std::unique_ptr<Process> RunControl(const std::string& control, const std::string& settings) {
        WriteFile(Work() / "run.ctl", control);
        WriteFile(Home() / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n" + settings);
        auto run = RunToEnd("trov_classify", {"--control", (Work() / "run.ctl").string()}, 240);
        EXPECT_EQ(run->Status(), 0) << run->Out() << run->Err();
        return run;
    }
    void WriteFiles(const fs::path& folder, const std::map<std::string, std::string>& files) {
        for (const auto& [name, text] : files) WriteFile(folder / name, text);
    }
    // One data set of the type given (1 Raman, 3 IR) on the files, written into the folder named,
    // with known phases from refs when there are any, and the settings lines given.
    SampleRun RunTyped(const std::string& name, int type, const std::map<std::string, std::string>& files,
                       const std::string& settings, const std::map<std::string, std::string>& refs = {}) {
        const fs::path data = Work() / name, known = Work() / (name + "_refs"), output = Work() / (name + "_out");
        WriteFiles(data, files);
        WriteFiles(known, refs);
        const std::string phases = refs.empty() ? "0\r\n" : "1\r\n\"" + known.string() + "/\"\r\n";
        const auto run = RunControl("1\r\n" + std::to_string(type) + "\r\n" + phases + "\"" + data.string() +
                                        "/\"\r\n\"" + output.string() + "\"\r\nEND\r\n",
                                    settings);
        return ReadSampleRun(output, run->Out());
    }
};

// The run log's line on a known phase for a sample, "Sample NAME matches known phase ..." or
// "Sample NAME does not match any known phase ...".
std::string KnownPhaseLine(const std::string& log, const std::string& sample) {
    for (const std::string& line : Lines(log))
        if (line.starts_with("Sample " + sample + " ")) return line;
    return {};
}

// The rank value that line gives.
double RankValue(const std::string& line) {
    const std::size_t at = line.find("Rank value = ");
    return at == std::string::npos ? -9 : std::stod(line.substr(at + 13));
}

// Known phases a1 and b1 from a control file, default settings: each copy matches its own scan's
// phase, at a rank value as the other scan of its sample reaches. (Before, "Sample
// a1_every5th.xy does not match any known phase (Rank value = 0.1..)": the copy, stored at a
// tenth of its x, was read against the phases at the wrong x.)
TEST_P(StoredFactors, AKnownPhaseMatchesTheCopyOfItsScan) {
    const PowderSurvey survey;
    WriteFiles(Work() / "data", survey.files);
    WriteFiles(Work() / "refs", {{"a1.xy", survey.files.at("a1.xy")}, {"b1.xy", survey.files.at("b1.xy")}});
    const auto run = RunControl("1\r\n0\r\n1\r\n\"refs/\"\r\n\"data/\"\r\n\"known_out\"\r\nEND\r\n", "");
    const std::string log = ReadFile(Work() / "known_out" / "TROVlog.txt");
    ASSERT_FALSE(KnownPhaseLine(log, "a2.xy").empty()) << log;
    for (const auto& [copy, scan, phase] : {std::tuple{"a1_every5th.xy", "a2.xy", "1 (a1.xy)"},
                                           std::tuple{"b1_every5th.xy", "b2.xy", "2 (b1.xy)"}}) {
        SCOPED_TRACE(copy);
        const std::string replicate = KnownPhaseLine(log, scan), line = KnownPhaseLine(log, copy);
        EXPECT_TRUE(Holds(replicate, "matches known phase " + std::string(phase))) << replicate;
        EXPECT_TRUE(Holds(line, "matches known phase " + std::string(phase))) << line;
        // The copy holds a1's own counts: it is no less like its phase than a2 is (less the points
        // it lacks).
        EXPECT_GT(RankValue(line), RankValue(replicate) - 0.1) << line << "\n" << replicate;
    }
    for (const char* other : {"c1.xy", "c2.xy"})
        EXPECT_TRUE(Holds(KnownPhaseLine(log, other), "does not match any known phase")) << KnownPhaseLine(log, other);
}

// What a copy scored with its own scan when every pattern of a set was stored with one factor:
// the copy's data at 0.1 degrees hold less than a 0.02 degree scan, so it need not reach what two
// such scans score above this.
constexpr double kOneFactorScore = 0.82;

// Each copy scores with the scans of its own sample as those scans score with each other (at
// most kOneFactorScore), with every other pattern as its own scan does, and groups as its scan
// does.
void ExpectCopiesScoreAsTheirScans(const SampleRun& run, double margin = 0.12) {
    ASSERT_EQ(run.stored.size(), 8u) << run.log;
    for (const std::string s : {"a", "b"}) {
        SCOPED_TRACE(s);
        const std::string copy = s + "1_every5th.xy", scan = s + "1.xy", other = s + "2.xy";
        const double replicate = run.Similarity(scan, other);
        EXPECT_GT(replicate, 0.5);
        for (const std::string& name : {scan, other})
            EXPECT_GT(run.Similarity(copy, name), std::min(replicate, kOneFactorScore) - margin) << name;
        for (const std::string& name : run.names)
            if (name[0] != s[0]) EXPECT_NEAR(run.Similarity(copy, name), run.Similarity(scan, name), margin) << name;
        // It groups where its scan groups (the cut may join two samples, never a copy apart).
        EXPECT_TRUE(run.Together(copy, scan));
        for (const std::string& name : run.names)
            if (name != copy && name != scan) EXPECT_EQ(run.Together(copy, name), run.Together(scan, name)) << name;
    }
}

// With the x offset fitted to every pair ("calculate x shift"): each copy scores with every
// pattern as its own scan does. numpy's correlation of the copy read onto each scan's x is the
// oracle that the copy holds what its scan holds: it correlates with every scan as its scan does.
// (Before, the copy of a1 scored about 0.1 with its own scan and as much with sample b: the fit
// moved the two at the wrong x.)
TEST_P(StoredFactors, WithTheXShiftFittedACopyScoresAsItsScanDoes) {
    const PowderSurvey survey;
    const SampleRun run = RunOn("shift", survey.files, 240, "[Multi]\nMTdefaultProcessing_calcXshift_PXRD=1\n");
    ASSERT_NO_FATAL_FAILURE(ExpectCopiesScoreAsTheirScans(run));
    const fs::path data = Work() / "shift";
    for (const std::string s : {"a", "b"})
        for (const std::string& name : run.names) {
            if (Holds(name, "every5th")) continue;
            const auto copy = survey::NumpyCorrelation(data / name, data / (s + "1_every5th.xy"), Root());
            const auto scan = survey::NumpyCorrelation(data / name, data / (s + "1.xy"), Root());
            if (!copy || !scan) GTEST_SKIP() << "no python3 with numpy for the oracle";
            EXPECT_NEAR(*copy, *scan, 0.02) << s << " " << name;
        }
}

// The peak tests alone (Kol-Smir and Para Peaks; all four at 0.5 would stop the run): each copy
// groups with its own sample, not with the other copy. (Before, the two copies, stored at a
// tenth of their x, grouped with each other.)
TEST_P(StoredFactors, ThePeakTestsGroupEachCopyWithItsOwnSample) {
    const PowderSurvey survey;
    const SampleRun run = RunOn("peaks", survey.files, 240, "ZTma1=0\nZTma2=0\nZTma3=1\nZTma4=1\n");
    ASSERT_NO_FATAL_FAILURE(ExpectCopiesScoreAsTheirScans(run));
}

// Default settings: the copies score with every pattern as their scans do and group with their
// own samples. (Before, and with the pairs meeting at one x, the copy of a1 scored 0.57 with a1,
// where a2 scores 0.72, and stood alone.)
TEST_P(StoredFactors, AtDefaultSettingsACopyScoresAsItsScanDoes) {
    const PowderSurvey survey;
    const SampleRun run = RunOn("plain", survey.files);
    ASSERT_NO_FATAL_FAILURE(ExpectCopiesScoreAsTheirScans(run));
}

// The lines of a file of the run log that name a "Scale Factor".
std::vector<std::string> ScaleLines(const std::string& log, const std::string& name) {
    std::vector<std::string> said;
    for (const std::string& line : Lines(log))
        if ((Holds(line, " " + name + " ") || line.starts_with(name + " ")) && Holds(line, "Scale Factor"))
            said.push_back(line);
    return said;
}

// The run log says plainly with which factor each file's x are stored, never "read divided by 10
// and ... stored and compared as the file gives them". The copies' grid at a tenth of their x
// would be coarser than their 0.1 degree step, so they are stored as their files give them, as the
// scans are, and the log names none of them. (Before, the copies were stored at a tenth, on a grid
// of 0.2 degrees, and the log said they were stored as their files give them.)
TEST_P(StoredFactors, TheRunLogSaysWhatEachFileIsStoredWith) {
    const PowderSurvey survey;
    const SampleRun run = RunOn("plain", survey.files);
    ASSERT_EQ(run.stored.size(), 8u) << run.log;
    for (const auto& [name, text] : survey.files) {
        SCOPED_TRACE(name);
        EXPECT_FLOAT_EQ(run.stored.at(name).scale, 1.0f);
        for (const std::string& line : ScaleLines(run.log, name)) ADD_FAILURE() << line;
    }
}

// Raman spectra of three substances, two from a 1 cm-1 spectrometer and one from a 0.5 cm-1 one
// each (and, with bands of 4 cm-1, one from a 3 cm-1 one, whose step shares their factor), with the x
// offset fitted: every spectrum groups with its own substance's and with no other, and scores with
// its substance's 1 cm-1 spectra as those do with each other. Bands of 4 cm-1 and narrow ones of
// 1.5 cm-1. (Before, a fine spectrum scored under 0.15 with its
// own substance's spectra and stood alone, and spectra of two substances grouped together.)
TEST_P(StoredFactors, RamanSpectraOfTwoSpectrometersGroupByTheirSubstance) {
    struct Case {
        const char* name;
        double width;
        int coarseStep;
    };
    for (const Case& c : {Case{"bands", 4.0, 3}, Case{"narrow", 1.5, 0}}) {
        SCOPED_TRACE(c.name);
        const auto files = survey::RamanSurvey(c.width, 5, c.coarseStep);
        const auto spectra = [&](const std::string& s) {
            std::vector<std::string> others{"_fine"};
            if (files.contains(s + "_coarse.xy")) others.push_back("_coarse");
            return others;
        };
        const fs::path data = Work() / c.name, output = Work() / (std::string(c.name) + "_out");
        WriteFiles(data, files);
        WriteFile(Work() / (std::string(c.name) + ".ctl"),
                  "1\r\n1\r\n0\r\n\"" + data.string() + "/\"\r\n\"" + output.string() + "\"\r\nEND\r\n");
        WriteFile(Home() / "trov.ini",
                  "[Advanced]\nZTcreateThumbnails=0\n[Multi]\nMTdefaultProcessing_calcXshift_Raman=1\n");
        auto process = RunToEnd("trov_classify", {"--control", (Work() / (std::string(c.name) + ".ctl")).string()}, 240);
        ASSERT_EQ(process->Status(), 0) << process->Out() << process->Err();
        const SampleRun run = ReadSampleRun(output, process->Out());
        ASSERT_EQ(run.stored.size(), files.size()) << run.log;
        // Spectra of 0.5, 1 and 3 cm-1 steps share one factor: they are stored divided by 10, and
        // the log says so.
        for (const auto& [name, text] : files) {
            SCOPED_TRACE(name);
            EXPECT_NEAR(run.stored.at(name).scale, 0.1, 1e-6);
            const std::vector<std::string> said = ScaleLines(run.log, name);
            ASSERT_EQ(said.size(), 1u) << run.log;
            EXPECT_TRUE(Holds(said[0], "divided by 10 (\"Scale Factor\" 0.1)")) << said[0];
            EXPECT_FALSE(Holds(said[0], "as the file gives them")) << said[0];
        }
        for (const std::string s : {"p", "q", "r"}) {
            SCOPED_TRACE(s);
            const double replicate = run.Similarity(s + "1.xy", s + "2.xy");
            EXPECT_GT(replicate, 0.5);
            for (const std::string& other : spectra(s))
                for (const std::string k : {"1", "2"}) {
                    EXPECT_GT(run.Similarity(s + other + ".xy", s + k + ".xy"), replicate - 0.15) << other << k;
                    EXPECT_TRUE(run.Together(s + other + ".xy", s + k + ".xy")) << other << k;
                }
            for (const std::string t : {"p", "q", "r"})
                if (t != s)
                    for (const auto& [name, text] : files)
                        if (name[0] == t[0])
                            for (const std::string& own : {s + "1.xy", s + "_fine.xy"})
                                EXPECT_FALSE(run.Together(own, name)) << own << " " << name;
        }
    }
}

// The settings a comparison reads the processed profiles with: default, the x offset fitted to
// every pair ("calculate x shift", for the data type given) and the peak tests alone.
struct Setting {
    const char* name;
    std::string lines;
};
std::vector<Setting> Settings(const std::string& type) {
    return {{"plain", ""},
            {"shift", "[Multi]\nMTdefaultProcessing_calcXshift_" + type + "=1\n"},
            {"peaks", "ZTma1=0\nZTma2=0\nZTma3=1\nZTma4=1\n"}};
}

// Whether every pair of the run groups together exactly when the names' first letters (the
// samples) are the same.
void ExpectGroupsBySample(const SampleRun& run) {
    for (const std::string& a : run.names)
        for (const std::string& b : run.names)
            if (a < b) EXPECT_EQ(run.Together(a, b), a[0] == b[0]) << a << " " << b;
}

// Copies of a scan without its first k lines (k = 1 to 40, 100 and 250) hold the scan's own
// counts (numpy's correlation of a copy with its scan, over the lines it holds, is 1): each
// scores at least 0.95 with its scan and groups with it, on default settings, with the x offset
// fitted and with the peak tests. (Before, the smoothing's transform stood from each file's first
// point: k = 5 scored 0.79 with its scan, and the copies grouped by k modulo 16.)
TEST_P(StoredFactors, ACopyWithoutItsFirstLinesScoresAndGroupsAsItsScan) {
    const auto files = survey::CutCopies();
    for (const Setting& setting : Settings("PXRD")) {
        SCOPED_TRACE(setting.name);
        const SampleRun run = RunOn(std::string("cut_") + setting.name, files, 240, setting.lines);
        ASSERT_EQ(run.stored.size(), files.size()) << run.log;
        for (const std::string s : {"a", "b"})
            for (const int k : survey::CutLengths()) {
                char copy[32];
                std::snprintf(copy, sizeof copy, "%s_cut%03d.xy", s.c_str(), k);
                EXPECT_GE(run.Similarity(copy, s + ".xy"), 0.95) << copy;
                EXPECT_TRUE(run.Together(copy, s + ".xy")) << copy;
            }
        ExpectGroupsBySample(run);
    }
    const fs::path data = Work() / "cut_plain";
    const auto same = survey::NumpyCorrelation(data / "a_cut250.xy", data / "a.xy", Root());
    if (!same) GTEST_SKIP() << "no python3 with numpy for the oracle";
    EXPECT_NEAR(*same, 1.0, 1e-9);
}

// A lab's five samples, six scans each from 3, 5, 5.02, 5.06, 10 and 5 degrees, group as the same
// design scanned from 5 alone does: by sample, each two scans of a sample scoring as two from one
// start do (within 0.05). Two similar samples scanned from 3, 5, 7 and 10
// are never grouped by start: each scan scores with its own sample's scans from the other starts
// above the other sample's from its own start, as numpy's correlation of the files does.
// (Before, two scans of a sample from 3 and from 5.02 degrees scored 0.58 where two from 5 score
// 0.78 or more; A from one start scored with B from it above A from the others.)
TEST_P(StoredFactors, ScansThatStartApartGroupBySample) {
    const SampleRun one = RunOn("lab_one", survey::LabSet(true)), apart = RunOn("lab_apart", survey::LabSet(false));
    ExpectGroupsBySample(one);
    ExpectGroupsBySample(apart);
    // Two scans of one sample score as two from one start do, whatever their starts.
    const auto lowest = [](const SampleRun& run) {
        double low = 2;
        for (const std::string& a : run.names)
            for (const std::string& b : run.names)
                if (a < b && a[0] == b[0]) low = std::min(low, run.Similarity(a, b));
        return low;
    };
    EXPECT_GT(lowest(apart), lowest(one) - 0.05);
    const SampleRun pair = RunOn("pair", survey::SimilarPairFromFourStarts());
    const fs::path data = Work() / "pair";
    for (const std::string s : {"3", "5", "7", "10"})
        for (const std::string t : {"3", "5", "7", "10"}) {
            if (s == t) continue;
            const std::string a = "A" + s + ".xy", own = "A" + t + ".xy", other = "B" + s + ".xy";
            EXPECT_GT(pair.Similarity(a, own), pair.Similarity(a, other)) << a << " " << own << " " << other;
            if (pair.Together(a, other)) EXPECT_TRUE(pair.Together(a, own)) << a << " " << own;
            const auto numpyOwn = survey::NumpyCorrelation(data / a, data / own, Root());
            const auto numpyOther = survey::NumpyCorrelation(data / a, data / other, Root());
            if (numpyOwn && numpyOther) EXPECT_GT(*numpyOwn, *numpyOther) << a;
        }
}

// Raman spectra of three substances at 0.5, 1, 1.8, 2, 2.2, 2.4, 3 and 4 cm-1, and every 2nd, 3rd
// and 4th line of a 1 cm-1 one, are stored with one factor (their steps share a band) and score
// with their substance's 1 cm-1 spectrum as its 1 cm-1 replicate does (within 0.05; the copies
// hold its own counts), group by substance and, given the 1 cm-1 spectra as known phases, match
// their own, on default settings, with the x offset fitted and with the peak tests. (Before, the
// spectra of 2 cm-1 and coarser were stored divided by 100 and the others by 10, each processed
// on its own grid.)
TEST_P(StoredFactors, RamanSpectraAtTheStepsPeopleMeasureScoreAsReplicates) {
    const auto files = survey::RamanSteps();
    std::map<std::string, std::string> refs;
    for (const std::string s : {"p", "q", "r"}) refs[s + "_ref.xy"] = files.at(s + "_1.xy");
    for (const Setting& setting : Settings("Raman")) {
        SCOPED_TRACE(setting.name);
        const SampleRun run = RunTyped(std::string("raman_") + setting.name, 1, files, setting.lines, refs);
        ASSERT_EQ(run.stored.size(), files.size()) << run.log;
        for (const auto& [name, text] : files) EXPECT_NEAR(run.stored.at(name).scale, 0.1, 1e-6) << name;
        for (const std::string s : {"p", "q", "r"}) {
            const double replicate = run.Similarity(s + "_1.xy", s + "_1b.xy");
            for (const auto& [name, text] : files)
                if (name[0] == s[0] && name != s + "_1.xy")
                    EXPECT_GT(run.Similarity(name, s + "_1.xy"), replicate - 0.05) << name;
        }
        ExpectGroupsBySample(run);
        // The known-phase report gives the rank test's value, which the peak tests alone leave out.
        if (setting.name == std::string("peaks")) continue;
        const std::map<char, std::string> phase{{'p', "1 (p_ref.xy)"}, {'q', "2 (q_ref.xy)"}, {'r', "3 (r_ref.xy)"}};
        for (const auto& [name, text] : files) {
            const std::string line = KnownPhaseLine(run.log, name);
            EXPECT_TRUE(Holds(line, "matches known phase " + phase.at(name[0]))) << line;
        }
    }
}

// FTIR exports from 4000 down to 400 cm-1 at the spacings of 2, 4 and 8 cm-1 resolution (0.964,
// 1.928 and 3.857) share one factor and group by substance. (Before, the 3.857 spacing was
// stored divided by 100, the others by 10.)
TEST_P(StoredFactors, FtirExportsAtThreeSpacingsGroupBySubstance) {
    const auto files = survey::FtirSpacings();
    const SampleRun run = RunTyped("ftir", 3, files, "");
    ASSERT_EQ(run.stored.size(), files.size()) << run.log;
    for (const auto& [name, text] : files) EXPECT_NEAR(run.stored.at(name).scale, 0.1, 1e-6) << name;
    ExpectGroupsBySample(run);
}

// Powder scans from 5 to 125 degrees at 0.02, 0.1, 0.2 and 0.25 share the grid of 0.02 (a 0.5
// degree one is stored divided by 10): every scan scores with each of its own sample's above
// every other sample's.
TEST_P(StoredFactors, PowderScansAtFiveStepsScoreWithTheirOwnSample) {
    const auto files = survey::PowderSteps();
    const SampleRun run = RunOn("powder_steps", files);
    ASSERT_EQ(run.stored.size(), files.size()) << run.log;
    for (const auto& [name, text] : files) EXPECT_FLOAT_EQ(run.stored.at(name).scale, Holds(name, "0.50") ? 0.1f : 1.0f) << name;
    for (const std::string& a : run.names) {
        double own = 2, other = -2;
        for (const std::string& b : run.names) {
            if (b == a) continue;
            if (a[0] == b[0]) own = std::min(own, run.Similarity(a, b));
            else other = std::max(other, run.Similarity(a, b));
        }
        EXPECT_GT(own, other) << a;
    }
}

// A known-phase database written before the processing's anchors were set at x = 0
// (older_database/references.par, a run's sample database of A1, B1 and C1 as the program then
// stored it) matches the samples as it did: the set is processed as the database's records were,
// every known-phase line is the one the program then wrote, and the run log says so. The same
// references given as files, or as a database the program writes now, are processed with the
// anchors, and every scan matches its own sample whatever its start.
TEST_P(StoredFactors, AKnownPhaseDatabaseWrittenBeforeMatchesAsItDid) {
    const fs::path fixture = fs::path(TROV_SOURCE_DIR) / "app/tests/e2e/older_database";
    fs::copy(fixture / "samples", Work() / "samples");
    fs::copy(fixture / "references", Work() / "references");
    fs::copy_file(fixture / "references.par", Work() / "references.par");
    RunControl("1\r\n0\r\n1\r\n\"references.par\"\r\n\"samples/\"\r\n\"older\"\r\nEND\r\n", "");
    const std::string older = ReadFile(Work() / "older" / "TROVlog.txt");
    const std::map<std::string, std::string> then = {
        {"A2.xy", "matches known phase 1 (A1.xy) with Rank value = 0.798."},
        {"A3.xy", "does not match any known phase (Rank value = 0.707). Possible Mixture?"},
        {"B2.xy", "matches known phase 2 (B1.xy) with Rank value = 0.798."},
        {"B3.xy", "does not match any known phase (Rank value = 0.690). Possible Mixture?"},
        {"C2.xy", "matches known phase 3 (C1.xy) with Rank value = 0.832."},
        {"C3.xy", "does not match any known phase (Rank value = 0.683). Possible Mixture?"},
    };
    for (const auto& [sample, line] : then) EXPECT_EQ(KnownPhaseLine(older, sample), "Sample " + sample + " " + line);
    EXPECT_TRUE(Holds(older, "The patterns of data set 1 are processed as the records of ")) << older;
    // The database as the data set, the scans as its known phases: the scans are read as its records were.
    RunControl("1\r\n0\r\n1\r\n\"samples/\"\r\n\"references.par\"\r\n\"olderset\"\r\nEND\r\n", "");
    const std::string set = ReadFile(Work() / "olderset" / "TROVlog.txt");
    EXPECT_EQ(KnownPhaseLine(set, "A1.xy"), "Sample A1.xy matches known phase 1 (A2.xy) with Rank value = 0.798.");
    EXPECT_EQ(KnownPhaseLine(set, "B1.xy"), "Sample B1.xy matches known phase 3 (B2.xy) with Rank value = 0.798.");
    EXPECT_EQ(KnownPhaseLine(set, "C1.xy"), "Sample C1.xy matches known phase 5 (C2.xy) with Rank value = 0.832.");
    EXPECT_TRUE(Holds(set, "The patterns of data set 1 are processed as the records of ")) << set;

    // A database of the references as the program writes them now.
    RunControl("1\r\n0\r\n0\r\n\"references/\"\r\n\"written\"\r\nEND\r\n", "");
    fs::path written;
    for (const auto& entry : fs::directory_iterator(Work() / "written"))
        if (entry.path().filename().string().starts_with("SampleDatabase_")) written = entry.path();
    ASSERT_FALSE(written.empty());
    for (const std::string& known : {std::string("references/"), written.string()}) {
        const fs::path out = Work() / ("now" + std::to_string(known.size()));
        RunControl("1\r\n0\r\n1\r\n\"" + known + "\"\r\n\"samples/\"\r\n\"" + out.string() + "\"\r\nEND\r\n", "");
        const std::string log = ReadFile(out / "TROVlog.txt");
        EXPECT_FALSE(Holds(log, "are processed as the records of")) << known;
        for (const auto& [sample, line] : then) {
            const std::string own = std::string(1, sample[0]) + "1.xy";
            EXPECT_TRUE(Holds(KnownPhaseLine(log, sample), "matches known phase") &&
                        Holds(KnownPhaseLine(log, sample), "(" + own + ")"))
                << known << ": " << KnownPhaseLine(log, sample);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Build, StoredFactors, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace stored_factors
