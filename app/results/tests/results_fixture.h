#pragma once
// Runs as the multi-dataset driver leaves them, made directly: noisy, x-shifted mixtures of
// the real instrument files stored in sample databases, the known phases in a reference
// database, and the files of each data set's output folder ("dendrogram.dat", "labels.dat",
// "pie.dat", the thumbnails), with the run description that names them.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/core/preprocess_pattern.h"
#include "app/core/run_description.h"

namespace trov::app::fixture {

namespace fs = std::filesystem;

inline fs::path RealDataDir() { return TROV_REAL_DATA_DIR; }
inline bool HaveRealData() { return fs::is_directory(RealDataDir()); }

struct SourceProfile {
    std::string name;
    float start = 0;
    float step = 0;
    std::vector<float> y;
};

// The powder patterns of the real files, read once.
inline const std::vector<SourceProfile>& SourceProfiles() {
    static const std::vector<SourceProfile> sources = [] {
        std::vector<SourceProfile> out;
        if (!HaveRealData()) return out;
        for (const char* file : {"Cu3Au-1.raw", "BT86.raw", "empyrean.xrdml", "Cu3Au-2.raw", "examples.xrdml"}) {
            Pattern p;
            if (p.LoadFromFile((RealDataDir() / file).string(), "") != 0) continue;
            const Variant profile = p.profile();
            const Variant& v = profile.deref();
            if (!v.isArray() || !v.array() || v.array()->count() < 200 || v.array()->elementType() != VT_R4) continue;
            const SafeArray& a = *v.array();
            SourceProfile s;
            s.name = file;
            s.y.assign(a.data<float>(), a.data<float>() + a.count());
            s.start = p.StartAngle();
            s.step = (p.EndAngle() - p.StartAngle()) / static_cast<float>(a.count() - 1);
            if (!(s.step > 0)) continue;
            out.push_back(std::move(s));
        }
        return out;
    }();
    return sources;
}

// Sample k: a mixture of two real patterns (weights from k), shifted by a few points and with
// 2 % noise, read and processed as a run stores it (smoothed, peaks searched).
inline std::unique_ptr<Pattern> MixturePattern(int k, const std::string& fileName) {
    const auto& sources = SourceProfiles();
    if (sources.size() < 2) throw std::runtime_error("no real patterns");
    const SourceProfile& a = sources[static_cast<std::size_t>(k) % sources.size()];
    const SourceProfile& b = sources[static_cast<std::size_t>(k + 1) % sources.size()];
    std::mt19937 random(static_cast<unsigned>(1000 + k));
    std::normal_distribution<float> noise(0.0f, 1.0f);
    const float wa = 0.3f + 0.4f * static_cast<float>(k % 5) / 4.0f;
    const int shift = k % 7 - 3;
    const std::size_t n = a.y.size();
    float top = 1e-6f;
    for (float v : a.y) top = std::max(top, v);
    for (float v : b.y) top = std::max(top, v);
    std::vector<float> y(n);
    for (std::size_t i = 0; i < n; ++i) {
        const long j = std::clamp<long>(static_cast<long>(i) + shift, 0, static_cast<long>(n) - 1);
        // b is taken at the same position of its own range.
        const std::size_t jb = std::min<std::size_t>(b.y.size() - 1, static_cast<std::size_t>(j) * b.y.size() / n);
        const float v = wa * a.y[static_cast<std::size_t>(j)] + (1.0f - wa) * b.y[jb];
        y[i] = std::max(0.0f, v + 0.02f * top * noise(random));
    }
    auto p = std::make_unique<Pattern>();
    p->profile(Variant::Array(SafeArray::FromValues(VT_R4, y.data(), static_cast<std::int32_t>(y.size()))));
    p->StartAngle(a.start);
    p->EndAngle(a.start + a.step * static_cast<float>(n - 1));
    p->fileName(fileName);
    p->item("longfilename", Variant::Str(BStr(fileName)));
    float jump = 0.0f;
    PreprocessPattern(false, *p, 0.05f, false, true, true, 0, 1.0f, jump);
    return p;
}

inline void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// A sample database of count mixtures (distinct = how many different ones are made and
// repeated); answers the record names.
inline std::vector<std::string> MakeSampleDatabase(const fs::path& file, int count, int firstMixture,
                                                   int distinct = 0) {
    fs::create_directories(file.parent_path());
    DataArchive db;
    if (db.NewFile(file.string()) != 0) throw std::runtime_error("cannot create " + file.string());
    std::vector<std::unique_ptr<Pattern>> made;
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        const std::string name = "sample_" + std::to_string(i + 1) + ".raw";
        const int k = distinct > 0 ? i % distinct : i;
        if (static_cast<int>(made.size()) <= k) made.push_back(MixturePattern(firstMixture + k, "/data/" + name));
        Pattern& p = *made[static_cast<std::size_t>(k)];
        p.fileName("/data/" + name);
        if (db.AddPattern(p, name) != 0) throw std::runtime_error("cannot add " + name);
        names.push_back(name);
    }
    db.Flush();
    return names;
}

// The files a data set's folder holds after the cluster program.
inline void MakeDataSetFolder(const fs::path& folder, const std::vector<std::string>& labels) {
    fs::create_directories(folder);
    std::string text;
    for (const std::string& l : labels) text += l + "\r\n";
    WriteText(folder / "labels.dat", text);
    WriteText(folder / "dendrogram.dat", "dendrogram of " + std::to_string(labels.size()) + " patterns\r\n");
    WriteText(folder / "pie.dat", "KEYTABLE  Other Amorph.\r\n");
    // The comparison matrix the window's grid reads: each pattern like itself only.
    std::string matrix;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        for (std::size_t j = 0; j < labels.size(); ++j) matrix += (j ? " " : "") + std::string(i == j ? "1.0" : "0.5");
        matrix += "\r\n";
    }
    if (!labels.empty()) WriteText(folder / "correlations.txt", matrix);
}

struct RunFixture {
    fs::path outputFolder;
    RunDescription description;
};

// A one-set run: "Powder XRD" with known phases, n samples, in outputFolder itself.
inline RunFixture OneSetRun(const fs::path& outputFolder, int samples = 6) {
    RunFixture f;
    f.outputFolder = outputFolder;
    RunDescription& r = f.description;
    r.numDataSets = 1;
    r.dataSetUsed = {1, 0, 0, 0};
    r.useKnownPhases = {1, 0, 0, 0};
    r.dataTypeName[0] = "Powder XRD";
    r.dataTypeLabel[0] = "PXRD";
    r.outputFolder = outputFolder.string() + "/";
    r.combinationFolder[0] = r.outputFolder;
    r.sampleDatabase[0] = (outputFolder / "PXRD_samples.par").string();
    r.referenceDatabase[0] = (outputFolder / "PXRD_known.par").string();
    r.dataLocation[0] = "/data/pxrd/";
    r.sourceKind[0] = "FILES";
    r.knownKind[0] = "FILES";
    r.sampleCount[0] = static_cast<std::int16_t>(samples);
    r.knownCount[0] = 2;
    r.samplesPerSet = static_cast<std::int16_t>(samples);
    const auto names = MakeSampleDatabase(r.sampleDatabase[0], samples, 0);
    MakeSampleDatabase(r.referenceDatabase[0], 2, 0, 2);
    MakeDataSetFolder(outputFolder, names);
    SaveRunDescription(r, (outputFolder / "results.ptrov").string());
    return f;
}

// A two-set run: "Powder XRD" with known phases and "Other", each in its own folder, and
// their combination in a third folder without references.
inline RunFixture TwoSetRun(const fs::path& outputFolder, int samples = 6, int distinct = 0) {
    RunFixture f;
    f.outputFolder = outputFolder;
    RunDescription& r = f.description;
    r.numDataSets = 2;
    r.dataSetUsed = {1, 1, 0, 0};
    r.useKnownPhases = {1, 0, 0, 0};
    r.dataTypeName[0] = "Powder XRD";
    r.dataTypeLabel[0] = "PXRD";
    r.dataTypeName[1] = "Other";
    r.dataTypeLabel[1] = "Other";
    r.dataTypeName[2] = "Powder XRD + Other";
    r.dataTypeLabel[2] = "PXRD+Other";
    r.outputFolder = outputFolder.string() + "/";
    const char* folders[] = {"PXRD", "Other", "PXRD_Other"};
    for (int k = 0; k < 3; ++k) r.combinationFolder[static_cast<std::size_t>(k)] = (outputFolder / folders[k]).string() + "/";
    for (int i = 0; i < 2; ++i) {
        const fs::path folder = outputFolder / folders[i];
        r.sampleDatabase[static_cast<std::size_t>(i)] = (folder / "samples.par").string();
        r.dataLocation[static_cast<std::size_t>(i)] = std::string("/data/") + folders[i] + "/";
        r.sourceKind[static_cast<std::size_t>(i)] = "FILES";
        r.sampleCount[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(samples);
        const auto names = MakeSampleDatabase(folder / "samples.par", samples, 3 * i, distinct);
        MakeDataSetFolder(folder, names);
    }
    r.referenceDatabase[0] = (outputFolder / "PXRD" / "known.par").string();
    r.knownKind[0] = "FILES";
    r.knownCount[0] = 2;
    MakeSampleDatabase(r.referenceDatabase[0], 2, 0, 2);
    r.samplesPerSet = static_cast<std::int16_t>(samples);
    MakeDataSetFolder(outputFolder / folders[2], {});
    SaveRunDescription(r, (outputFolder / "results.ptrov").string());
    return f;
}

// The cluster program's result files of a run of `count` patterns (the result windows' kept
// engine folder) copied into a data set's folder, with a pie data file of one slice per sample.
inline void InstallClusterResults(const fs::path& engineFolder, const fs::path& folder, int count) {
    std::error_code ec;
    for (const char* name : {"dendrogram.dat", "mmds.dat", "pca.dat", "scree.dat", "mst.dat", "silhouettes.dat",
                             "fuzzy.dat", "correlations.txt"}) {
        fs::remove(folder / name, ec);
        fs::copy_file(engineFolder / name, folder / name, ec);
    }
    std::string pie = "KEYTABLE  RefA RefB Other Amorph.\r\n";
    for (int k = 1; k <= count; ++k)
        pie += "P" + std::to_string(k) + " 1\t " + std::to_string(k % 2 + 1) + " 1.0\r\n";
    WriteText(folder / "pie.dat", pie);
}

}  // namespace trov::app::fixture

#ifdef TROV_RESULTS_WINDOW_TESTS
#include <QApplication>
#include <QTimer>

#include <functional>

#include "app/core/variant_convert.h"
#include "app/database/pattern_editor.h"
#include "app/results/core/result_view_calls.h"
#include "app/results/core/results_run.h"
#include "app/results/multi_display2.h"
#include "app/results/tests/layout_pixels.h"
#include "app/shell/forms.h"
#include "app/shell/tests/shell_test_support.h"

namespace trov::app::test {

// The result windows living in a frame (a destroyed one is gone at once).
inline std::vector<QWidget*> ViewsIn(const QWidget* frame) {
    std::vector<QWidget*> out;
    for (QWidget* c : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c->inherits("trov::views::COglWindow")) out.push_back(c);
    return out;
}

// The pattern editor a window shows modally is changed and closed at once; its question
// whether to keep the change is answered from the prompter's queue. The change stands for the
// user's: the wavelength written again, which closing writes anyway.
inline void AnswerPatternEditor(ScriptedPrompter& prompter, bool keep) {
    prompter.QueueMessage(keep ? MsgAnswer::Yes : MsgAnswer::No);
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<PatternEditor*>(QApplication::activeModalWidget());
        if (!editor) return;
        if (Pattern* p = editor->GetPattern()) p->item("Wavelength", p->item("Wavelength"));
        editor->reject();
    });
}

// The messages shown, without the pattern editor's own question.
inline std::vector<std::string> MessagesBesideTheEditor(const ScriptedPrompter& prompter) {
    std::vector<std::string> out;
    for (const std::string& m : prompter.messages())
        if (m != "Do you want to save your changes to this pattern?") out.push_back(m);
    return out;
}

// The results window's tests: the shell's set-up with the real data folder, a fresh scripted
// prompter, no low-signal warning, and every results window closed without saving at the end.
class ResultsWindowTestBase : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (!fixture::HaveRealData()) GTEST_SKIP() << "real data folder missing: " << fixture::RealDataDir();
        MultiRun() = MultiRunValues{};
        Prefs().ZTwarnPoorData = 0;
        MDIMain::Instance();
        // What the main window's loading said is not the results window's.
        prompter_ = std::make_shared<ScriptedPrompter>();
        SetPrompter(prompter_);
    }
    void TearDown() override {
        for (QWidget* w : LoadedForms("multiDisplay2")) {
            prompter_->QueueMessage(MsgAnswer::No);
            UnloadForm(w);
        }
        FlushDeletes();
        ShellTest::TearDown();
    }
};

// The known phases RefA, RefB and RefC (the first three mixtures) in a new database.
inline void WriteKnownPhases(const std::string& file) {
    DataArchive refs;
    EXPECT_EQ(refs.NewFile(file), 0);
    for (int j = 0; j < 3; ++j) {
        auto p = fixture::MixturePattern(j, "/known/phase" + std::to_string(j + 1) + ".raw");
        EXPECT_EQ(refs.AddPattern(*p, std::string("Ref") + static_cast<char>('A' + j)), 0);
    }
}

// A view library that draws nothing: windows numbered on from `first`, nothing selected, no
// groups at the cut level given.
class QuietViews : public ResultViewCalls {
public:
    explicit QuietViews(std::int32_t first = 700, float level = 0.5f) : last(first), level_(level) {}
    void SetInitialParam1(float) override {}
    std::int32_t CreatePatternWindow(QWidget*, float, bool, bool, bool) override { return ++last; }
    void AddPattern(std::int32_t, std::int32_t, std::int32_t, const std::vector<float>&, float, float,
                    const std::string&, bool) override {}
    void Destroy(std::int32_t) override {}
    void Resize(std::int32_t) override {}
    std::vector<std::int32_t> Selections(std::int32_t, std::size_t n) override { return std::vector<std::int32_t>(n, 0); }
    GroupLists Groups(std::int32_t, std::size_t, float& level) override {
        level = level_;
        return {};
    }
    std::int32_t last;

private:
    float level_;
};

// A one-set run with the known phases RefA, RefB and RefC in a new results window, and the
// items of its samples read and written.
class OneSetReviewTest : public ResultsWindowTestBase {
protected:
    // The run in Root()/name; with nearestFirst sample 1's nearest known phase is RefA. `prepare`
    // changes the run's files before the window opens.
    multiDisplay2* OpenReviewRun(const std::string& name, int samples, bool nearestFirst,
                                 const std::function<void(const std::filesystem::path&)>& prepare) {
        folder_ = Root() / name;
        fixture_ = fixture::OneSetRun(folder_, samples);
        WriteKnownPhases(fixture_.description.referenceDatabase[0]);
        if (nearestFirst) SetItem(1, "nearestKnownPhase", Variant::I2(1));
        if (prepare) prepare(folder_);
        auto* w = new multiDisplay2(MakeResultsRun(fixture_.description, true));
        w->viewCalls = &views_;
        bool switchOnly = false, reserved = false;
        w->setDataSources(0, 1, switchOnly, reserved);
        MDIMain::Instance().ShowChild(w);
        return w;
    }
    std::string Samples() const { return fixture_.description.sampleDatabase[0]; }
    void SetItem(int record, const char* name, const Variant& value) {
        DataArchive db;
        ASSERT_EQ(db.OpenFile(Samples(), true), 0);
        auto p = db.GetPattern(record);
        ASSERT_TRUE(p);
        p->item(name, value);
        ASSERT_EQ(db.UpdatePattern(*p, db.itemName(record)), 0);
        db.Flush();
    }
    std::string Item(int record, const char* name) const {
        DataArchive db;
        EXPECT_EQ(db.OpenFile(Samples(), false), 0);
        auto p = db.GetPattern(record);
        return p && p->exists(name) ? ToText(p->item(name)) : std::string("<missing>");
    }

    QuietViews views_;
    std::filesystem::path folder_;
    fixture::RunFixture fixture_;
};

}  // namespace trov::app::test
#endif
