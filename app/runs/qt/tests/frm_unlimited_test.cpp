// The pre-screening window offscreen, by object name: its inputs at load, the checks of Start,
// a screening from the chosen reference, Esc during the walk, the two analysis commands, and
// which ways of closing keep its settings.

#include "app/runs/qt/frm_unlimited.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/options/current_options.h"
#include "app/options/frm_options.h"
#include "app/runs/auto_run.h"
#include "app/runs/qt/pattern_view_library.h"
#include "app/runs/shared_pattern_view.h"
#include "app/runs/tests/real_mixtures.h"
#include "app/runs/tests/runs_test_support.h"

namespace trov::app::test {
namespace {

// Works the pre-screening window through its controls, from loading the settings to the closing
// that saves them. Views and Host record the calls the window makes to the drawing library and to
// the main program, and answer with simple values. MakeData writes the sample files, Prepare
// chooses them through queued dialog answers, and a click on cmdOK then screens them. That order
// matters, since Prepare uses the paths that MakeData sets. The event pump, the shared pattern
// view, the options and the edition are program-wide, so the fixture puts them back after each
// test.
class Views : public PatternViewLibrary {
public:
    void SetInitialParam1(float aspect, float, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                          std::int32_t) override {
        aspects.push_back(aspect);
    }
    std::int32_t CreatePatternWindow(QWidget* parent, float, float, std::int32_t, std::int32_t, std::int32_t,
                                     std::int32_t, std::int32_t, std::int32_t) override {
        parents.push_back(parent);
        return next++;
    }
    void DestroyOGLWindow(std::int32_t handle) override { destroyed.push_back(handle); }
    std::int32_t AddPattern(std::int32_t handle, std::int32_t, std::int32_t, std::int32_t points, const float*,
                            std::int32_t, const float*, float, float, const char* name, std::int32_t) override {
        // Only the handle, the number of points and the name are kept; the name is copied into a
        // std::string, so the record does not depend on the caller's buffer.
        added.push_back({handle, points, name});
        return 0;
    }
    std::int32_t ResizeOGLWindow(std::int32_t) override { return 0; }
    std::int32_t SaveWindowPicture(std::int32_t, const char*, std::int32_t) override { return 0; }

    struct Added {
        std::int32_t handle, points;
        std::string name;
    };
    std::int32_t next = 11;
    std::vector<float> aspects;
    std::vector<QWidget*> parents;
    std::vector<std::int32_t> destroyed;
    std::vector<Added> added;
};

class Host : public PreScreeningHost {
public:
    int OpenPatternDB(const std::string& path) override {
        opened.push_back(path);
        return openResult;
    }
    void StartAutomaticRun(bool useDriver) override { started.push_back(useDriver); }
    std::vector<std::string> opened;
    // What OpenPatternDB answers. With 0 the window goes on to close itself after Manual Analysis.
    int openResult = 0;
    std::vector<bool> started;
};

// Presses Esc while the walk enters its second folder.
class EscDuringWalk : public frmUnlimited {
public:
    using frmUnlimited::frmUnlimited;
    void PumpEvents() override {
        // The key is posted on the second pump only, and the base call after it processes the
        // queue, so Esc arrives within that same pump. The count starts when the window is made; a
        // pump added before the walk would move the key press to another folder.
        if (++pumps == 2) QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
        frmUnlimited::PumpEvents();
    }
    int pumps = 0;
};

void WriteXy(const fs::path& file, const std::vector<float>& y) {
    std::ofstream out(file, std::ios::binary);
    // A row of n points has n - 1 gaps, so the first value falls on kMixtureStart and the one at
    // index kMixturePoints - 1 on kMixtureEnd.
    const double step = static_cast<double>(kMixtureEnd - kMixtureStart) / (kMixturePoints - 1);
    // Each line is an x and a y divided by a blank. The stream is binary, so the written CR LF is
    // not altered on any platform.
    for (std::size_t i = 0; i < y.size(); ++i) out << kMixtureStart + step * static_cast<double>(i) << ' ' << y[i] << "\r\n";
}

class PreScreening : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        // A posted key press is delivered only when events are processed, so the walk can notice
        // Esc only with a pump installed.
        SetEventPump([] { QApplication::processEvents(); });
        patternViewHandle() = SharedPatternView{};
    }
    void TearDown() override {
        patternViewHandle() = SharedPatternView{};
        UnloadOptions();
        SetEventPump({});
        // One of the tests changes the edition, which would otherwise stay in force for those that
        // follow.
        SetEdition("dTROV", "dTROV");
        RunsTest::TearDown();
    }
    // The type parameter lets a test open a derived window, such as EscDuringWalk, with the same
    // set-up.
    template <class W = frmUnlimited> std::unique_ptr<W> Open() {
        auto w = std::make_unique<W>(host_, views_);
        // The unique_ptr owns the window, and several tests read it after it has closed, so it
        // must not delete itself.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        return w;
    }
    // Type and name must both match: a label asked for as a QLineEdit counts as missing. The name
    // goes into the failure message.
    template <class T> static T* Named(QWidget& w, const char* name) {
        T* child = w.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Three folders of noisy mixtures of the real patterns and an output folder.
    bool MakeData() {
        std::vector<std::vector<double>> refs;
        for (const char* f : {"Cu3Au-1.raw", "BT86.raw", "xy_text.txt"}) {
            std::vector<double> y = Resampled(f);
            if (!y.empty()) refs.push_back(std::move(y));
        }
        if (refs.size() < 3) return false;
        data_ = Folder("data");
        out_ = Folder("out");
        std::mt19937 random(8);
        std::uniform_real_distribution<double> share(0.0, 1.0);
        const fs::path folders[] = {data_, data_ / "x", data_ / "y"};
        for (const auto& f : folders) fs::create_directories(f);
        // The remainder by 3 deals ten files to each folder, and k + 10 names them s10 to s39. For
        // k = 4 the file is s14.txt in x, with 4 % 5 - 2 = 2 as the last argument of the mixture;
        // that argument runs from -2 to 2.
        for (int k = 0; k < 30; ++k)
            WriteXy(folders[k % 3] / ("s" + std::to_string(k + 10) + ".txt"),
                    NoisyMixture(refs, {share(random), share(random), share(random)}, random, k % 5 - 2));
        // Kept outside the data folder, so the reference is not screened as a thirty-first file.
        reference_ = (Home() / "reference.txt").string();
        WriteXy(reference_, NoisyMixture(refs, {1.0, 0.2, 0.0}, random));
        return true;
    }
    // The reference chosen through File..., the folders typed into their labels.
    void Prepare(frmUnlimited& w) {
        // Each answer is queued just before its click, because the click opens the dialog and
        // takes the answer at once.
        FileDialogResult chosen;
        chosen.accepted = true;
        chosen.files = {reference_};
        prompter_->QueueFile(chosen);
        Named<QPushButton>(w, "Command1")->click();
        prompter_->QueueFolder(data_.string());
        Named<QPushButton>(w, "Command2")->click();
        prompter_->QueueFolder(out_.string());
        Named<QPushButton>(w, "Command7")->click();
        // Caps the results at four, fewer than the 30 files, so a full screening shows the cap at
        // work.
        Named<QLineEdit>(w, "txtMaxBest")->setText("4");
    }

    Views views_;
    Host host_;
    fs::path data_, out_;
    std::string reference_;
};

TEST_F(PreScreening, LoadedInputsAreRepaired) {
    struct Case {
        const char* min;
        const char* max;
        const char* min_shown;
        const char* max_shown;
    };
    // Text that is not a number and negative values are replaced, by 0.02 for the minimum and 50
    // for the maximum. Zero is kept as a minimum but replaced as a maximum, so "0" and "7" pass
    // unchanged while "abc" and "0" become 0.02 and 50.
    const Case cases[] = {{"abc", "0", "0.02", "50"}, {"-1", "abc", "0.02", "50"}, {"0", "7", "0", "7"},
                          {"0.5", "-3", "0.5", "50"}};
    for (const Case& c : cases) {
        // The settings are read while the window loads, so they have to be in place before Open.
        Prefs().ZTprescreen_mincor = c.min;
        Prefs().ZTprescreen_maxret = c.max;
        Prefs().ZTprescreen_newloc = "/data/new/";
        auto w = Open();
        EXPECT_EQ(Named<QLineEdit>(*w, "txtMin")->text().toStdString(), c.min_shown) << c.min;
        EXPECT_EQ(Named<QLineEdit>(*w, "txtMaxBest")->text().toStdString(), c.max_shown) << c.max;
        EXPECT_EQ(Named<QLabel>(*w, "lblDataLocation")->text().toStdString(), "/data/new/");
        EXPECT_TRUE(Named<QCheckBox>(*w, "chkRecurse")->isChecked());
        EXPECT_FALSE(Named<QPushButton>(*w, "cmdCancel")->isEnabled());
        EXPECT_FALSE(Named<QPushButton>(*w, "Command5")->isEnabled());
        EXPECT_EQ(w->windowTitle(), "Pre-screening");
        // The grid's header row; the first column hidden.
        auto* grid = Named<QTableView>(*w, "grdDB");
        EXPECT_EQ(grid->model()->rowCount(), 1);
        EXPECT_EQ(grid->model()->index(0, 2).data().toString(), "Match Result");
        EXPECT_TRUE(grid->isColumnHidden(0));
    }
}

TEST_F(PreScreening, StartWantsAReferenceViewAndAnOutputFolder) {
    if (!MakeData()) GTEST_SKIP() << "the real data folder is absent";
    auto w = Open();
    Named<QPushButton>(*w, "cmdOK")->click();
    ASSERT_EQ(prompter_->messages().size(), 1u);
    EXPECT_EQ(prompter_->messages()[0], "Please select a valid sample pattern first.");
    // Another window's pattern view is not this window's reference.
    SetPatternView(99, &host_);
    // The shared view is now 99 with &host_ as its owner. A view being set is not enough; it has
    // to belong to this window, so Start refuses as before.
    Named<QPushButton>(*w, "cmdOK")->click();
    EXPECT_EQ(prompter_->messages().back(), "Please select a valid sample pattern first.");

    Prepare(*w);
    ASSERT_EQ(views_.added.size(), 1u);
    EXPECT_EQ(views_.added[0].name, "reference.txt");
    EXPECT_EQ(views_.parents.back(), Named<QWidget>(*w, "frmNewGraph"));
    // Choosing the reference has passed the shared view from the other owner to this window, which
    // is what Start looks for.
    EXPECT_TRUE(OwnsPatternView(w.get()));
    // The label is written directly, bypassing the dialog, so that it can name a folder that does
    // not exist.
    Named<QLabel>(*w, "lblOutputFolder")->setText(QString::fromStdString((Home() / "missing").string()));
    Named<QPushButton>(*w, "cmdOK")->click();
    EXPECT_EQ(prompter_->messages().back(), "Please select a valid output folder.");
    // No file was counted, so the output folder is checked before the walk begins.
    EXPECT_EQ(w->lastOutcome().fileCount, 0);

    // An unreadable reference file.
    FileDialogResult chosen;
    chosen.accepted = true;
    chosen.files = {(Home() / "nothing.txt").string()};
    // The file exists and can be opened, so the message comes from its contents and not from a
    // missing file.
    std::ofstream(chosen.files[0]) << "no numbers\n";
    prompter_->QueueFile(chosen);
    Named<QPushButton>(*w, "Command1")->click();
    EXPECT_EQ(prompter_->messages().back(), "Unable to load pattern; please select a valid data file.");
}

TEST_F(PreScreening, StartScreensAndTheResultsCanBeCopiedAndOpened) {
    if (!MakeData()) GTEST_SKIP() << "the real data folder is absent";
    auto w = Open();
    Prepare(*w);
    EXPECT_EQ(Named<QLabel>(*w, "lblDataLocation")->text().toStdString(), data_.string() + "/");
    // The click returns only when the screening is over, so the outcome can be read on the next
    // line.
    Named<QPushButton>(*w, "cmdOK")->click();
    const ScreeningOutcome& out = w->lastOutcome();
    ASSERT_FALSE(out.endedInError);
    EXPECT_EQ(out.matched, 30);
    EXPECT_EQ(out.returned, 4);
    auto* grid = Named<QTableView>(*w, "grdDB");
    // The header is row 0 of the model, so four results make five rows and results[0] stands in
    // row 1.
    ASSERT_EQ(grid->model()->rowCount(), 5);
    EXPECT_EQ(grid->model()->index(1, 1).data().toString().toStdString(), out.results[0].first);
    EXPECT_TRUE(grid->model()->index(1, 2).data().toString().endsWith("  "));
    EXPECT_EQ(Named<QLabel>(*w, "Label3")->text().toStdString(), "Returned: 4 Matched:30");
    EXPECT_EQ(Named<QLabel>(*w, "lblTotalFileCount")->text().toStdString(), "Total files: 30");
    for (const char* b : {"cmdOK", "Command4", "Command5", "Command6"})
        EXPECT_TRUE(Named<QPushButton>(*w, b)->isEnabled()) << b;
    // Cancel is of use only while a screening runs, so it is disabled again by now, while
    // Command5, disabled at load, has become available.
    EXPECT_FALSE(Named<QPushButton>(*w, "cmdCancel")->isEnabled());

    // TROV_PRESCREEN_SHOT keeps a picture of the window with its results.
    if (const char* shot = std::getenv("TROV_PRESCREEN_SHOT")) w->grab().save(shot);

    Named<QPushButton>(*w, "Command4")->click();
    // The copy is tab-separated text that begins with the header row.
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("Filename\tMatch Result\n")) << copied.toStdString();

    // Manual Analysis opens the best-results database and closes the window.
    Named<QPushButton>(*w, "Command5")->click();
    EXPECT_EQ(host_.opened, std::vector<std::string>{w->state().bestResultsDatabase});
    EXPECT_TRUE(w->Unloaded());
    EXPECT_FALSE(w->isVisible());
    // Leaving through Manual Analysis also saves the settings, unlike Command3; the output folder
    // is stored with its closing slash.
    EXPECT_EQ(Prefs().ZTprescreen_outloc, out_.string() + "/");
}

TEST_F(PreScreening, EscDuringTheWalkScreensTheFilesFoundSoFar) {
    if (!MakeData()) GTEST_SKIP() << "the real data folder is absent";
    auto w = Open<EscDuringWalk>();
    Prepare(*w);
    Named<QPushButton>(*w, "cmdOK")->click();
    const ScreeningOutcome& out = w->lastOutcome();
    ASSERT_FALSE(out.endedInError);
    // The first pump belongs to the top folder and the Esc comes with the second, so only s10, s13
    // and so on to s37 are found. Stopping the walk is not an error: those ten files are still
    // screened.
    EXPECT_EQ(out.fileCount, 10);  // the top folder only
    EXPECT_EQ(out.matched, 10);
}

TEST_F(PreScreening, AutoAnalysisStartsAnAutomaticRunOnTheDatabase) {
    if (!MakeData()) GTEST_SKIP() << "the real data folder is absent";
    for (const char* edition : {"ZenTROV", "mTROV"}) {
        SetEdition(edition, edition);
        // The recording host is shared by both rounds, so the starts of the first edition are
        // cleared before the second.
        host_.started.clear();
        auto w = Open();
        Prepare(*w);
        Named<QPushButton>(*w, "cmdOK")->click();
        ASSERT_FALSE(w->lastOutcome().endedInError);
        // Read before Command6, which closes the window; the copy is then compared with the places
        // that receive the path.
        const std::string db = w->state().bestResultsDatabase;
        Named<QPushButton>(*w, "Command6")->click();
        const bool driver = std::string(edition) == "mTROV";
        // Exactly one start is expected, with the driver for mTROV and without it for ZenTROV.
        EXPECT_EQ(host_.started, std::vector<bool>{driver}) << edition;
        EXPECT_EQ(runDataLocation(), db);
        // The run writes to a folder named output below the chosen one, apart from the
        // best-results database it reads.
        EXPECT_EQ(runOutputFolder(), out_.string() + "/output/");
        EXPECT_EQ(frmOptionsInstance().lblDataDir.ToolTip(), db);
        EXPECT_EQ(frmOptionsInstance().lblOutputDir_1D.Caption(), out_.string() + "/output/");
        if (driver) EXPECT_EQ(Prefs().MT1lastInputLocation, db);
        EXPECT_TRUE(w->Unloaded());
    }
}

TEST_F(PreScreening, CancelSavesNothingAndTheFramesCloseSavesTheFiveSettings) {
    // A known starting value lets the first half show that the 9 typed before Command3 was not
    // stored.
    Prefs().ZTprescreen_maxret = "50";
    {
        auto w = Open();
        Named<QLineEdit>(*w, "txtMaxBest")->setText("9");
        Named<QPushButton>(*w, "Command3")->click();
        EXPECT_TRUE(w->Unloaded());
        EXPECT_EQ(Prefs().ZTprescreen_maxret, "50");
    }
    auto w = Open();
    Named<QLineEdit>(*w, "txtMaxBest")->setText("9");
    Named<QLineEdit>(*w, "txtMin")->setText("0.3");
    Named<QLabel>(*w, "lblReference")->setText("/r/ref.raw");
    Named<QLabel>(*w, "lblDataLocation")->setText("/r/data/");
    Named<QLabel>(*w, "lblOutputFolder")->setText("/r/out/");
    // close() takes the path of the window's frame, which stores all five inputs, unlike the
    // Command3 button above.
    w->close();
    const Settings& s = Prefs();
    EXPECT_EQ(s.ZTprescreen_maxret, "9");
    EXPECT_EQ(s.ZTprescreen_mincor, "0.3");
    EXPECT_EQ(s.ZTprescreen_oldloc, "/r/ref.raw");
    EXPECT_EQ(s.ZTprescreen_newloc, "/r/data/");
    EXPECT_EQ(s.ZTprescreen_outloc, "/r/out/");
}

TEST_F(PreScreening, FolderDialogsStartAtTheLabelsParentAndKeepItWhenCancelled) {
    // The result is the parent without a closing slash, unless that is the root: "/data/set/"
    // gives "/data", and "/data/" gives "/". The root has no parent and gives itself.
    EXPECT_EQ(FolderDialogStart("/data/set/"), "/data");
    EXPECT_EQ(FolderDialogStart("/data/"), "/");
    EXPECT_EQ(FolderDialogStart("/"), "/");
    auto w = Open();
    Named<QLabel>(*w, "lblOutputFolder")->setText("/data/set/");
    // An empty answer stands for a cancelled dialog; the label must then keep its text, closing
    // slash included.
    prompter_->QueueFolder(std::nullopt);
    Named<QPushButton>(*w, "Command7")->click();
    EXPECT_EQ(prompter_->asked().back().folder.initialFolder, "/data");
    EXPECT_EQ(Named<QLabel>(*w, "lblOutputFolder")->text(), "/data/set/");
}

}  // namespace
}  // namespace trov::app::test
