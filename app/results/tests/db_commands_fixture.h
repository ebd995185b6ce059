#pragma once
// The database results window's commands on the numeric-table run: the window opened on a
// copy of the run, stand-in or real fragment cluster programs, the clustering dialog answered.

#include <QApplication>
#include <sys/stat.h>

#include <sstream>

#include "app/core/cluster_program.h"
#include "app/core/helpers.h"
#include "app/options/frm_cluster_opts.h"
#include "app/results/core/results_run.h"
#include "app/results/db_display2.h"
#include "app/results/m_display_pane.h"
#include "app/results/tests/db_display_fixture.h"
#include "app/shell/auto_run_host.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "app/shell/program_values.h"
#include "app/shell/tests/shell_test_support.h"

namespace trov::app::test {

namespace fs = std::filesystem;

// Splits on any white space, so two texts compare equal when they differ just in spacing or line
// ends.
inline std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

class DbCommandsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        MultiRun() = MultiRunValues{};
        MDIMainValues().ZT_DataSource = "MATRIX";
        MDIMain::Instance();
        run_ = Root() / "out" / "run1";
        fs::create_directories(run_.parent_path());
        // A failure here skips the test body but not TearDown, which therefore checks that a
        // window is loaded before unloading it.
        ASSERT_TRUE(CopyNumericRun(run_)) << "the fragment cluster program made no run";
        fs::current_path(Root());
        programs_ = Root() / "bin";
        fs::create_directories(programs_);
        SetClusterProgramFolder(programs_);
        SetClusterWaitTimes(0.1f, 0.3f);
        SetRunLogFile((run_ / "TROVlog.txt").string());
        SetErrorLogFile((run_ / "errorlog.txt").string());
        OpenDetachedViews() = 0;
    }
    void TearDown() override {
        // The hooks may hold pointers to locals of the finished test body, so they go before
        // closing the window could call them.
        SetModalShower(nullptr);
        SetDocumentOpener(nullptr);
        CloseDetachedViews();
        if (dbDisplay2* w = LoadedDbDisplay2()) UnloadForm(w);
        FlushDeletes();
        SetClusterProgramFolder({});
        SetClusterWaitTimes();
        SetAutoRunStages(nullptr);
        ShellTest::TearDown();
    }
    dbDisplay2& Open() {
        std::string given = run_.string(), frames, runType = "AUTO";
        float cut = 0.5f;
        bool shift = false;
        std::int16_t count = 0;
        dbDisplay2& w = ShowDbDisplayRun(given, frames, cut, runType, shift, count);
        QApplication::processEvents();
        return w;
    }
    // A stand-in fragment cluster program that keeps the control file it was given.
    void StandIn(const std::string& body = "") {
        const fs::path file = programs_ / kFragmentClusterProgram;
        // The body runs before clustering.dat is removed, so its output is already there when the
        // control file disappears.
        WriteFile(file, "#!/bin/sh\ncp clustering.dat kept.dat\n" + body + "rm clustering.dat\n");
        ::chmod(file.c_str(), 0755);
    }
    void RealProgram() { fs::create_symlink(DTROV_PROGRAM, programs_ / kFragmentClusterProgram); }
    // The clustering dialog answered: the option of that method, verbose, best method.
    void AnswerDialog(int method, bool best = false, int* shown = nullptr) {
        SetModalShower([=](ModalForm& form) {
            auto& d = dynamic_cast<frmClusterOpts&>(form);
            if (shown) ++*shown;
            d.chkBestMethod.SetCheck(best ? 1 : 0);
            // Methods count from 1 and the option buttons from 0: method 2 sets optCluster(1), and
            // 0 leaves the options as the dialog opened.
            if (method > 0) d.optCluster(method - 1).SetOption(true);
            d.cmdOK.Click();
        });
    }
    std::vector<std::string> Kept(const fs::path& folder) const { return Lines(ReadFile(folder / "kept.dat")); }
    // Objects count from 1, so object 2 fills slot 1. Slots not named keep their content, and a
    // second call adds to the selection.
    static void Select(dbDisplay2& w, const std::vector<int>& objects) {
        for (const int k : objects) w.mSelectedLabels[static_cast<std::size_t>(k - 1)] = w.mLabels[static_cast<std::size_t>(k - 1)];
    }
    fs::path run_, programs_;
};

class LinearPlotTest : public DbCommandsTest {
protected:
    void WritePlotInputs(const fs::path& variables) {
        std::string plot = "TITLE Plot of P3 against P7\nP7 P3\n   0.10000   0.90000\n   0.01000   0.02000   0.95000\n   16\n";
        std::string pie = "KEYTABLE    3\n";
        for (int k = 1; k <= 16; ++k) {
            char line[96];
            std::snprintf(line, sizeof line, "%10.5f%10.5f     %5d     S%d\n", 0.1 * k, 0.2 * k, k, k);
            plot += line;
            // The group is 1 + k % 3: S1 gets 2, S2 gets 3 and S3 gets 1. The empty line after S8
            // makes the reader cope with a gap.
            pie += "S" + std::to_string(k) + " 1 " + std::to_string(1 + k % 3) + " 1.0\n";
            if (k == 8) pie += "\n";
        }
        WriteFile(variables / "linear_plot.dat", plot);
        WriteFile(run_ / "pseudo_pie.dat", pie);
    }
};

}  // namespace trov::app::test
