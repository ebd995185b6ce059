// The protein front window offscreen with stand-ins of the outside protein tools: how it is
// opened, its settings file, the tools' starts and their environment, Start Analysis, the
// notifications over the local socket and the hand-over to the automatic run; and the
// results window's protein commands (viewer and PDB location).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <sstream>

#include "app/core/user_paths.h"
#include "app/results/protein_commands.h"
#include "app/results/protein_notifier.h"
#include "app/results/ptrov_front.h"
#include "app/shell/tests/shell_test_support.h"
#include "app/shell/auto_run_host.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// The automatic runs the hand-overs started, in order.
const std::vector<StartedAutoRun>& AutoRuns() { return StartedAutoRuns(); }

// The records a stand-in tool left: one map of its lines per start.
// The stub makes its record file before it writes the record into it.
bool HasWholeRecord(const fs::path& file) {
    // A file that is not there yet reads as empty text and counts as unfinished. The length test
    // must come first: with fewer than four characters, size() - 4 would wrap around and compare
    // would throw.
    const std::string text = fs::exists(file) ? ReadFile(file) : std::string();
    return text.size() >= 4 && text.compare(text.size() - 4, 4, "---\n") == 0;
}

std::vector<std::map<std::string, std::string>> Starts(const fs::path& file) {
    // The list starts with one empty map to fill. Each "---" closes the current map and opens the
    // next, so "args=/SPLIT", "---" gives one filled map and one empty one behind it.
    std::vector<std::map<std::string, std::string>> starts(1);
    std::istringstream in(ReadFile(file));
    for (std::string line; std::getline(in, line);) {
        if (line == "---") {
            starts.emplace_back();
            continue;
        }
        // The split is at the first equals sign, so a value that contains further ones is kept
        // whole.
        const auto equals = line.find('=');
        starts.back()[line.substr(0, equals)] = line.substr(equals + 1);
    }
    // Drops the map opened by the last "---". A record that was still being written has no closing
    // line and is dropped here too, which is why callers wait for a whole record first.
    starts.pop_back();
    return starts;
}

// Returns only lines that end in CR LF: empty lines are kept, while a tail without the ending is
// left out. "a\r\n\r\nb" gives "a" and "".
std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        if (end == std::string::npos) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Runs the event loop between polls, so that timers, sockets and process signals of this thread
// are still served while it waits. The condition is tested before the clock, so one that already
// holds returns true at once.
bool WaitUntil(const std::function<bool()>& done, int milliseconds = 120000) {  // the limit only guards against a hang
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Gives each test its own tool, record, data and work folders. The four tools are links to one
// stub program, which writes its record under the name it was started by, so vorlek leaves
// vorlek.txt and halvos.cmd leaves halvos.cmd.txt.
class ProteinFrontTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The program's main window is there before any run is handed to it (its loading
        // reads the settings).
        MDIMain::Instance();
        // The list of started runs and the tool environment belong to the whole program and would
        // carry over from the test before.
        StartedAutoRuns().clear();
        ProteinToolEnvironment().Clear();
        tools_ = Root() / "tools";
        records_ = Root() / "records";
        // The folder has to exist before the links are made, as two of them are placed inside it.
        fs::create_directories(tools_ / "bin");
        fs::create_directories(records_);
        for (const char* name : {"bin/vorlek", "halvos.cmd", "bin/kavimx", "macroTROVFront"})
            fs::create_symlink(PROTEIN_STUB_TOOL, tools_ / name);
        Prefs().vorlekPath = (tools_ / "bin/vorlek").string();
        Prefs().halvosPath = (tools_ / "halvos.cmd").string();
        Prefs().kavimxPath = (tools_ / "bin/kavimx").string();
        Prefs().macroTROVFrontPath = (tools_ / "macroTROVFront").string();
        Set("PROTEIN_STUB_RECORD", records_);
        // The stub's switches are removed so that it behaves in its plain way unless a test sets
        // one. Values from the caller's shell would otherwise change the results.
        for (const char* name : {"PROTEIN_STUB_MATRIX", "PROTEIN_STUB_NOTIFY", "PROTEIN_STUB_LINGER_MS"}) Unset(name);
        pdb_ = Root() / "pdb";
        work_ = Root() / "work";
        fs::create_directories(pdb_);
        fs::create_directories(work_);
    }
    void TearDown() override {
        // A dialog still loaded after a failed test would keep its state for the next one, so it
        // is unloaded before the base tears down.
        UnloadPDBLocationDialog();
        ProteinToolEnvironment().Clear();
        ShellTest::TearDown();
    }
    void Unset(const std::string& name) {
        const char* old = getenv(name.c_str());
        // Only the first change of a variable stores its old value, so a second change in the same
        // test cannot overwrite the original. The flag tells a variable that was unset from one
        // that was empty.
        if (!saved_.count(name)) saved_[name] = {old ? old : "", old != nullptr};
        unsetenv(name.c_str());
    }
    void SetText(const std::string& name, const std::string& value) {
        const char* old = getenv(name.c_str());
        // Same bookkeeping as in Unset: both fill the one map, so they can be mixed freely on a
        // single name.
        if (!saved_.count(name)) saved_[name] = {old ? old : "", old != nullptr};
        setenv(name.c_str(), value.c_str(), 1);
    }
    // A window opened by an owner, with the test's folders.
    std::unique_ptr<pTROVFront> OwnedWindow() {
        auto window = std::make_unique<pTROVFront>();
        // Has to come before Load, which then sets up no notifier and no PATH and keeps no
        // settings file. The two folders are set afterwards because this call fills both fields
        // itself.
        window->Start_From_Main();
        window->Load();
        window->Text_pdbdir->setText(QString::fromStdString(pdb_.string()));
        window->Text_workdir->setText(QString::fromStdString(work_.string()));
        window->startPauseMs = 0;
        return window;
    }
    // A window that loaded on its own: notifier, tool environment and settings file.
    std::unique_ptr<pTROVFront> OwnWindow() {
        // Written before the window loads, since Load takes both folders from this file. Lines end
        // in CR LF, as in the file the window writes on Unload.
        WriteFile(UserFolder() / "pTROVFront.cfg", "PDBRootDir=" + pdb_.string() + "\r\nWorkDir=" + work_.string() + "\r\n");
        auto window = std::make_unique<pTROVFront>();
        window->Load();
        window->startPauseMs = 0;
        return window;
    }
    std::string Log(const fs::path& folder) { return ReadFile(folder / "pTROVlog.txt"); }
    // The whole message must match, not a part of it, and any message since the start of the test
    // counts.
    bool Asked(const std::string& text) {
        for (const std::string& m : prompter_->messages())
            if (m == text) return true;
        return false;
    }
    // Plays the part of a tool that reports over the notifier's socket. A failed connection ends
    // only this helper, because the assertion returns from the function it stands in; the calling
    // test goes on.
    void Send(const ProteinNotifier& notifier, const std::string& line) {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(notifier.ServerPath()));
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(QByteArray::fromStdString(line));
        socket.flush();
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
        // The notifier lives in this same thread, so it reads the line only when the event loop
        // runs. Twenty rounds of up to 10 ms give it time to accept, read and act before the
        // caller checks.
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    fs::path tools_, records_, pdb_, work_;
};

TEST_F(ProteinFrontTest, StartFromMainTakesTheInputFolderWhenPdbRootSaysNothing) {
    Prefs().ZTinputDir = "/input/setting/";
    Prefs().ZTlastOutputDirectory = "/last/output/";
    struct Case {
        const char* name;
        // An empty optional removes the variable, which is a different case from setting it to an
        // empty text.
        std::optional<std::string> pdbRoot;
        std::string shown;
    };
    const Case cases[] = {
        {"unset", std::nullopt, "/input/setting/"},
        {"empty", "", "/input/setting/"},
        {"blanks", "   ", "/input/setting/"},
        {"the home folder", FolderText(HomeFolder()), "/input/setting/"},
        {"a folder", " /pdb/data ", "/pdb/data"},
    };
    // PDBROOT is used only when it names something other than the home folder once its blanks are
    // trimmed, so " /pdb/data " is shown as "/pdb/data". The work folder comes from the last
    // output directory in every case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.pdbRoot) ProteinToolEnvironment().Set("PDBROOT", *c.pdbRoot);
        else ProteinToolEnvironment().Remove("PDBROOT");
        pTROVFront window;
        window.Start_From_Main();
        EXPECT_TRUE(window.StartedFromMain());
        EXPECT_EQ(window.Text_pdbdir->text().toStdString(), c.shown);
        EXPECT_EQ(window.Text_workdir->text().toStdString(), "/last/output/");
    }
    // An owner's window sets up neither the notifier nor PATH, and keeps no settings file.
    pTROVFront window;
    window.Start_From_Main();
    window.Load();
    EXPECT_EQ(window.Notifier(), nullptr);
    EXPECT_FALSE(ProteinToolEnvironment().Changes().count("PATH"));
    EXPECT_EQ(window.logname, "pTROVlog.txt");
    window.Unload();
    EXPECT_FALSE(fs::exists(UserFolder() / "pTROVFront.cfg"));
}

TEST_F(ProteinFrontTest, DesignValuesSettingsFileAndAdvancedFrames) {
    {
        // Loaded with no settings file present, so the fields show their built-in values. The
        // block ends this window before the second one reads the file.
        pTROVFront window;
        window.Load();
        EXPECT_EQ(window.Text_pdbdir->text().toStdString(), FolderText(HomeFolder()));
        EXPECT_EQ(window.Text_workdir->text().toStdString(), (HomeFolder() / "temp").string());
        EXPECT_EQ(window.Combo_opt->currentText(), "superpose: RMSD/Length");
        EXPECT_TRUE(window.chkdTROV->isChecked());
        EXPECT_FALSE(window.Text_chain->isEnabled());
        // Chain and threshold can be edited only while comparing one chain; choosing the other
        // option locks them again.
        window.Option_cmp->click();
        EXPECT_TRUE(window.Text_chain->isEnabled());
        EXPECT_TRUE(window.Text_sco->isEnabled());
        window.Option_all->click();
        EXPECT_FALSE(window.Text_sco->isEnabled());
        EXPECT_TRUE(window.Frame1->isHidden());
        window.lblShowAdvanced_Click();
        EXPECT_FALSE(window.Frame1->isHidden());
        EXPECT_FALSE(window.Frame5->isHidden());
        EXPECT_EQ(window.lblShowAdvanced->text(), "Click here to hide other advanced options...");
        // Heights are given in twips at 15 to the pixel: 8535 gives 569 pixels with the advanced
        // frames shown, 5685 gives 379 with them hidden.
        EXPECT_EQ(window.height(), 8535 / 15);
        window.lblShowAdvanced_Click();
        EXPECT_TRUE(window.Frame1->isHidden());
        EXPECT_EQ(window.height(), 5685 / 15);
        window.Text_pdbdir->setText("/d");
        window.Text_workdir->setText("/w");
        // Unload is what writes the settings file, with the texts the fields hold at that moment.
        window.Unload();
    }
    EXPECT_EQ(ReadFile(UserFolder() / "pTROVFront.cfg"), "PDBRootDir=/d\r\nWorkDir=/w\r\n");
    // A value ends at its next equals sign, so "/d/a=b" is read as "/d/a". Load passes that same
    // text on to the tools as PDBROOT.
    WriteFile(UserFolder() / "pTROVFront.cfg", "PDBRootDir=/d/a=b\r\nWorkDir=/w2\r\n");
    pTROVFront window;
    window.Load();
    EXPECT_EQ(window.Text_pdbdir->text(), "/d/a");
    EXPECT_EQ(window.Text_workdir->text(), "/w2");
    EXPECT_EQ(ProteinToolEnvironment().Get("PDBROOT"), "/d/a");
}

TEST_F(ProteinFrontTest, LoadingOnItsOwnSetsTheToolEnvironmentNotOurs) {
    // A std::string must not be built from a null pointer, so an unset variable is taken as empty
    // both here and in the comparisons below.
    const std::string ownPath = getenv("PATH") ? getenv("PATH") : "";
    const std::string ownHome = getenv("HOME") ? getenv("HOME") : "";
    auto window = OwnWindow();
    ASSERT_NE(window->Notifier(), nullptr);
    EXPECT_TRUE(window->Notifier()->IsListening());
    const std::string p = window->ProgramFolderText();
    ASSERT_FALSE(p.empty());
    const std::string toolPath = ProteinToolEnvironment().Get("PATH").value_or("");
    // rfind with position 0 can match only at the start, which makes it a prefix test: the program
    // folder and its CCP4 folder must come ahead of the rest.
    EXPECT_EQ(toolPath.rfind(p + ":" + p + "/CCP4", 0), 0u) << toolPath;
    // An empty entry in PATH stands for the current folder, so the joined text must have no two
    // colons in a row.
    EXPECT_EQ(toolPath.find("::"), std::string::npos);
    EXPECT_EQ(ProteinToolEnvironment().Get("HOME"), p + "/CCP4");
    EXPECT_EQ(ProteinToolEnvironment().Get(kNotifierVariable), window->Notifier()->ServerPath());
    // The changes are kept apart for the tools' starts. This process keeps its own PATH and HOME
    // and never sees the notifier variable.
    EXPECT_EQ(getenv("PATH") ? getenv("PATH") : "", ownPath);
    EXPECT_EQ(getenv("HOME") ? getenv("HOME") : "", ownHome);
    EXPECT_EQ(getenv(kNotifierVariable), nullptr);
    // The notifier's folder is ours alone.
    const fs::perms perms = fs::status(fs::path(window->Notifier()->ServerPath()).parent_path()).permissions();
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);

    // The first click sets the variable to 1. The second removes it altogether instead of setting
    // it to 0.
    window->Check_divid->click();
    EXPECT_EQ(ProteinToolEnvironment().Get("PDBDIVIDEDDIR"), "1");
    window->Check_divid->click();
    EXPECT_EQ(ProteinToolEnvironment().Get("PDBDIVIDEDDIR"), std::nullopt);
}

TEST_F(ProteinFrontTest, SplitAndConvertStartWithTheirArgumentsAndAreLogged) {
    auto window = OwnedWindow();
    window->Check_keep->click();
    window->Command_split->click();
    window->Command_p2d->click();
    // These two tools run on after the click returns, so both records must be complete before they
    // are read.
    ASSERT_TRUE(WaitUntil([&] { return HasWholeRecord(records_ / "vorlek.txt") && HasWholeRecord(records_ / "halvos.cmd.txt"); }));
    const auto split = Starts(records_ / "vorlek.txt");
    ASSERT_EQ(split.size(), 1u);
    EXPECT_EQ(split[0].at("args"), "/SPLIT");
    EXPECT_EQ(split[0].at("PDBROOT"), pdb_.string());
    EXPECT_EQ(Starts(records_ / "halvos.cmd.txt").at(0).at("args"), "d");
    const auto log = CrLfLines(Log(UserFolder()));
    ASSERT_EQ(log.size(), 2u);
    // The log keeps the program path in quotes with the arguments behind it, in the order the
    // buttons were clicked.
    EXPECT_EQ(log[0], "\"" + Prefs().vorlekPath + "\" /SPLIT");
    EXPECT_EQ(log[1], "\"" + Prefs().halvosPath + "\" d");
    EXPECT_FALSE(Asked("Failed to start CMD"));

    Prefs().vorlekPath = (tools_ / "no such tool").string();
    // A start that fails is both shown to the user and logged, as the same command line with "
    // failed to start" added.
    window->Command_split->click();
    EXPECT_TRUE(Asked("Failed to start CMD"));
    EXPECT_EQ(CrLfLines(Log(UserFolder())).back(), "\"" + Prefs().vorlekPath + "\" /SPLIT failed to start");
}

TEST_F(ProteinFrontTest, StartAnalysisStopsOnMissingFoldersBeforeDeletingAnything) {
    auto window = OwnedWindow();
    // Stands in for the result of an earlier run. It has to survive both refusals, which shows
    // that the folder checks come before any file is deleted.
    WriteFile(work_ / "Matrixs.txt", "old");
    window->Text_workdir->setText(QString::fromStdString((Root() / "no such output").string()));
    window->Command_mat->click();
    EXPECT_TRUE(Asked("Output folder does not exist! Please create it."));
    // The output folder is made valid again so that the second click gets past the first check and
    // stops at the data folder.
    window->Text_workdir->setText(QString::fromStdString(work_.string()));
    window->Text_pdbdir->setText(QString::fromStdString((Root() / "no such data").string()));
    window->Command_mat->click();
    EXPECT_TRUE(Asked("Data folder does not exist! Please select one that exists."));
    EXPECT_EQ(ReadFile(work_ / "Matrixs.txt"), "old");
    EXPECT_FALSE(fs::exists(records_ / "kavimx.txt"));
    EXPECT_TRUE(AutoRuns().empty());
}

TEST_F(ProteinFrontTest, StartAnalysisBuildsTheMatrixAndHandsItOver) {
    Prefs().ZTinputDir = "/input/at/start/";
    Prefs().DBThaveVariableNames = 1;
    auto window = OwnedWindow();
    window->Check_divid->setChecked(true);
    // setChecked changes the box without sending clicked, so the handler that sets the variable
    // for the tools is called by hand.
    window->Check_divid_Click();
    // Leftovers of an earlier run. The old matrix must be gone afterwards, and the other two must
    // not show their old text in the new results.
    for (const char* old : {"MATRIXi.txt", "labels.txt", "path.dat"}) WriteFile(work_ / old, "old");
    std::vector<std::string> statuses;
    QTimer probe;
    // Samples the status line while the click below is still waiting for the builder. It can fire
    // only because that wait runs the event loop, and repeated texts are stored once.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const std::string text = window->lblStatus->text().toStdString();
        if (statuses.empty() || statuses.back() != text) statuses.push_back(text);
    });
    probe.start(1);
    window->Command_mat->click();
    probe.stop();
    // The click may return before the timer fires again, so the final text is added by hand.
    statuses.push_back(window->lblStatus->text().toStdString());

    const auto starts = Starts(records_ / "kavimx.txt");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].at("args"), "/debug");
    EXPECT_EQ(starts[0].at("cwd"), work_.string());
    EXPECT_EQ(starts[0].at("PDBROOT"), pdb_.string());
    EXPECT_EQ(starts[0].at("PDBDIVIDEDDIR"), "1");
    // path.dat keeps the input folder as it was before the hand-over, followed by 1 for a divided
    // data folder. The hand-over later changes the setting to the data folder, as checked below.
    EXPECT_EQ(ReadFile(work_ / "path.dat"), "/input/at/start/\r\n1\r\n");
    EXPECT_FALSE(fs::exists(work_ / "MATRIXi.txt"));
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses.front(), "Matrix generation underway. Please wait.");
    EXPECT_EQ(statuses.back(), "Matrix Generation Complete!");

    // The hand-over.
    EXPECT_EQ(ReadFile(work_ / "matrix.dat"), "1.0 0.5\n0.5 1.0\n");
    // The tool's log comes first; the run it started appends its header.
    EXPECT_EQ(ReadFile(work_ / "TROVlog.txt").rfind("score matrix built\n", 0), 0u);
    EXPECT_EQ(ReadFile(work_ / "labels.dat"), "1abc_A.pdb\n2xyz_B.pdb\n");
    // The hand-over leaves results under their new names only: matrix.dat, TROVlog.txt and
    // labels.dat take the place of these three.
    for (const char* gone : {"Matrixs.txt", "my.log", "labels.txt"}) EXPECT_FALSE(fs::exists(work_ / gone)) << gone;
    EXPECT_EQ(Prefs().DBThaveVariableNames, 0);
    EXPECT_EQ(Prefs().ZTinputDir, pdb_.string());
    EXPECT_EQ(Prefs().ZTlastOutputDirectory, work_.string());
    // The run's set-up took the front window's folders once.
    EXPECT_FALSE(Program().ProteinFrontRun);
    EXPECT_EQ(Program().ProteinFrontOutputDir, work_.string());
    EXPECT_EQ(Program().ProteinFrontMatrixFile, work_.string() + "/matrix.dat");
    EXPECT_EQ(window->matrixFile, work_.string() + "/matrix.dat");
    EXPECT_EQ(LoadedProteinFront(), window.get());
    EXPECT_EQ(window->OutputDir, work_.string());
    // The run went on as numeric data from a matrix.
    EXPECT_EQ(MDIMainValues().ZT_DataSource, "MATRIX");
    // The folders are also written to the settings on disk, not only changed in memory.
    EXPECT_NE(ReadFile(UserFolder() / "trov.ini").find("ZTlastOutputDirectory=" + work_.string()), std::string::npos);
    EXPECT_FALSE(window->isVisible());
    const auto runs = AutoRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].mode, "Auto_FilesDB");
    EXPECT_EQ(runs[0].dataType, "NUMERIC");
    // The command was logged in the output folder.
    EXPECT_EQ(CrLfLines(Log(work_)), std::vector<std::string>{"\"" + Prefs().kavimxPath + "\" /debug"});
}

TEST_F(ProteinFrontTest, ComparingOneChainPassesChainAndThresholdApart) {
    auto window = OwnedWindow();
    window->chkdTROV->setChecked(false);
    window->Option_cmp->click();
    window->Text_chain->setText("my chain.pdb");
    window->Text_sco->setText("0.5");
    window->Command_mat->click();
    // The stub joins its arguments with a bar, so the chain's name with its blank is seen to
    // arrive as one argument and not as two.
    EXPECT_EQ(Starts(records_ / "kavimx.txt").at(0).at("args"), "/debug|my chain.pdb|0.5");
    EXPECT_EQ(ReadFile(work_ / "path.dat"), Prefs().ZTinputDir + "\r\n0\r\n");
    // Unticked "View results in dTROV": the matrix stays where the builder left it.
    EXPECT_TRUE(fs::exists(work_ / "Matrixs.txt"));
    EXPECT_TRUE(AutoRuns().empty());
    EXPECT_FALSE(Program().ProteinFrontRun);
}

TEST_F(ProteinFrontTest, NoMatrixGivesTheFailureStatusAndNoHandOver) {
    // With this value the stub leaves no matrix behind, though it still runs and writes its log.
    SetText("PROTEIN_STUB_MATRIX", "-");
    auto window = OwnedWindow();
    window->Command_mat->click();
    EXPECT_EQ(window->lblStatus->text(), "Matrix generation failed: no score matrix was written.");
    EXPECT_EQ(CrLfLines(Log(work_)).back(), "Matrix generation failed: no score matrix was written.");
    EXPECT_TRUE(AutoRuns().empty());
    // Without a matrix nothing is renamed, so the builder's own log stays in the work folder for
    // the user to read.
    EXPECT_TRUE(fs::exists(work_ / "my.log"));
    EXPECT_FALSE(Program().ProteinFrontRun);

    // A builder that cannot start.
    Prefs().kavimxPath = (tools_ / "none").string();
    window->Command_mat->click();
    EXPECT_TRUE(Asked("Failed to start CMD"));
    EXPECT_EQ(CrLfLines(Log(work_)).back(), "\"" + Prefs().kavimxPath + "\" /debug failed to start");
}

TEST_F(ProteinFrontTest, NotificationsLogTheirStatusAndHandOverAFinishedBuild) {
    auto window = OwnedWindow();
    // The first number is the operation, the second its result, and anything but 0 means failure.
    // Each notification logs its text twice, so these two calls give four lines; operation 7 has
    // no text and gives two empty ones.
    window->Notify(5, 2);
    window->Notify(7, 0);
    EXPECT_EQ(CrLfLines(Log(UserFolder())), (std::vector<std::string>{"Operation: Make MATRIX  Failed ",
                                                                    "Operation: Make MATRIX  Failed ", "", ""}));
    WriteFile(work_ / "MATRIXr.txt", "r");
    WriteFile(work_ / "my.log", "log");
    // Only the notification takes the other matrix names.
    EXPECT_FALSE(window->HandOverMatrix(HandOverForm::StartAnalysis));
    window->chkdTROV->setChecked(false);
    // A successful build is handed over only while the box is ticked, so the matrix is still there
    // for the second try.
    window->Notify(5, 0);
    EXPECT_TRUE(fs::exists(work_ / "MATRIXr.txt"));
    window->chkdTROV->setChecked(true);
    window->Notify(5, 0);
    EXPECT_EQ(ReadFile(work_ / "matrix.dat"), "r");
    EXPECT_EQ(ReadFile(work_ / "TROVlog.txt").rfind("log", 0), 0u);
    ASSERT_EQ(AutoRuns().size(), 1u);
    // A hand-over by notification leaves the data type empty, where Start Analysis passes NUMERIC.
    EXPECT_EQ(AutoRuns()[0].dataType, "");
    EXPECT_FALSE(Program().ProteinFrontRun);
    // "Operation: Done " hands over as well.
    WriteFile(work_ / "MATRIXm.txt", "m");
    window->Notify(0, 0);
    EXPECT_EQ(ReadFile(work_ / "matrix.dat"), "m");
    EXPECT_EQ(AutoRuns().size(), 2u);
}

TEST_F(ProteinFrontTest, TheSocketTakesOnlyLinesWithTheToken) {
    auto window = OwnWindow();
    ProteinNotifier& notifier = *window->Notifier();
    WriteFile(work_ / "Matrixs.txt", "s");
    // A line holds the token, the operation and the result. These three fail in turn on a wrong
    // token, a word in place of a number and missing numbers, and none of them may reach the log.
    Send(notifier, "wrong-token 5 0\n");
    Send(notifier, notifier.Token() + " five 0\n");
    Send(notifier, notifier.Token() + "\n");
    EXPECT_EQ(Log(UserFolder()), "");
    EXPECT_TRUE(AutoRuns().empty());
    // A reported failure is accepted and logged but starts no run. The success that follows adds
    // two more lines and hands the matrix over.
    Send(notifier, notifier.Token() + " 5 2\n");
    EXPECT_EQ(CrLfLines(Log(UserFolder())).size(), 2u);
    EXPECT_TRUE(AutoRuns().empty());
    Send(notifier, notifier.Token() + " 5 0\n");
    EXPECT_EQ(CrLfLines(Log(UserFolder())),
              (std::vector<std::string>{"Operation: Make MATRIX  Failed ", "Operation: Make MATRIX  Failed ",
                                        "Operation: Make MATRIX Done ", "Operation: Make MATRIX Done "}));
    EXPECT_EQ(ReadFile(work_ / "matrix.dat"), "s");
    EXPECT_EQ(AutoRuns().size(), 1u);
}

TEST_F(ProteinFrontTest, ANotificationDuringTheWaitHandsOverAndStartAnalysisFindsNothingMore) {
    // The stub reports success and then lingers for 400 ms, so the message arrives while Start
    // Analysis still waits for it to end. The window has to load on its own here, because an
    // owner's window has no notifier.
    SetText("PROTEIN_STUB_NOTIFY", "5 0");
    SetText("PROTEIN_STUB_LINGER_MS", "400");
    auto window = OwnWindow();
    window->Command_mat->click();
    EXPECT_EQ(ReadFile(work_ / "matrix.dat"), "1.0 0.5\n0.5 1.0\n");
    ASSERT_EQ(AutoRuns().size(), 1u);
    // The notification form leaves the data type alone.
    EXPECT_EQ(AutoRuns()[0].dataType, "");
    // The notification has already taken the matrix away, yet Start Analysis must report success
    // and not a missing matrix, and must not start a second run.
    EXPECT_EQ(window->lblStatus->text(), "Matrix Generation Complete!");
    const auto start = Starts(records_ / "kavimx.txt").at(0);
    EXPECT_EQ(start.at("PATH").rfind(window->ProgramFolderText() + ":", 0), 0u);
}

TEST_F(ProteinFrontTest, ASecondStartWaitsForTheFirstBuild) {
    SetText("PROTEIN_STUB_LINGER_MS", "300");
    SetText("PROTEIN_STUB_NOTIFY", "3 0");
    auto window = OwnWindow();
    window->chkdTROV->setChecked(false);
    // The timer fires inside the first click's wait, since 50 ms falls within the stub's 300 ms
    // and the wait runs the event loop. A single record shows that the second click has started no
    // builder of its own by then.
    QTimer::singleShot(50, [&] { window->Command_mat->click(); });
    window->Command_mat->click();
    EXPECT_EQ(Starts(records_ / "kavimx.txt").size(), 1u);
}

// The results window's protein commands.
class ProteinCommandsTest : public ProteinFrontTest {
protected:
    void SetUp() override {
        ProteinFrontTest::SetUp();
        // The results folder lies one level down so that a SplitChains folder can later be made
        // beside it.
        results_ = Root() / "run" / "results";
        fs::create_directories(results_);
        // The commands take the folder as text and put file names straight behind it, so it must
        // end in a slash.
        folder_ = results_.string() + "/";
    }
    std::map<std::string, std::string> LastViewerStart() {
        // The viewer runs on its own after the command returns. If no whole record appears in
        // time, an empty map is returned and the caller's comparisons fail.
        if (!WaitUntil([&] { return HasWholeRecord(records_ / "macroTROVFront.txt"); })) return {};
        const auto starts = Starts(records_ / "macroTROVFront.txt");
        // Removing the file makes the next call wait for a new start instead of reading this one
        // again.
        fs::remove(records_ / "macroTROVFront.txt");
        return starts.empty() ? std::map<std::string, std::string>{} : starts.back();
    }
    // Answers the dialog while it is shown modally.
    void WhileShown(const std::function<void(frmPDBlocation&)>& answer) {
        // Has to be called before the dialog is opened: the timer is only queued here and fires
        // once the dialog's own event loop runs. The answer is captured by copy because this
        // function has returned by then.
        QTimer::singleShot(0, [answer] {
            auto* dialog = qobject_cast<frmPDBlocation*>(QApplication::activeModalWidget());
            // The dialog may not be the active modal widget when the timer fires, so the loaded
            // one is taken as a fallback.
            if (!dialog) dialog = LoadedPDBLocationDialog();
            ASSERT_NE(dialog, nullptr);
            answer(*dialog);
        });
    }
    fs::path results_;
    std::string folder_;
};

TEST_F(ProteinCommandsTest, ViewerGetsItsOptionAndOneArgumentPerLabel) {
    const std::vector<std::string> picks{"", "A", "", "B"};
    // Empty entries are rows without a label. They are left out of the arguments, so four picks
    // give A and B, and a list of only empty ones gives the option alone.
    mnuViewPDB_Click(picks, folder_);
    auto start = LastViewerStart();
    EXPECT_EQ(start["args"], "/show_ssm|A|B");
    // Compares the folders themselves and not their spelling, as the path was passed with a slash
    // at its end.
    EXPECT_TRUE(fs::equivalent(start["cwd"], results_));
    // Once this folder exists beside the results folder, the viewer is started in it instead.
    fs::create_directories(Root() / "run" / "SplitChains");
    mnuViewPDB_Click(picks, folder_);
    start = LastViewerStart();
    EXPECT_EQ(start["args"], "/show_ssm|A|B");
    EXPECT_EQ(start["cwd"], (Root() / "run" / "SplitChains").string());
    mnuViewPDB_Click({"", ""}, folder_);
    EXPECT_EQ(LastViewerStart()["args"], "/show_ssm");
    // The compare method chooses the viewer's option. The info command below sends /info although
    // the method is still set.
    Prefs().MTcompareMethod = "Theseus";
    mnuViewPDB_Click(picks, folder_);
    EXPECT_EQ(LastViewerStart()["args"], "/show_theseus|A|B");
    mnuPDBinfo_Click(picks, folder_);
    EXPECT_EQ(LastViewerStart()["args"], "/info|A|B");
    // A missing viewer: nothing shown.
    Prefs().macroTROVFrontPath = (tools_ / "none").string();
    const std::size_t asked = prompter_->messages().size();
    mnuPDBinfo_Click(picks, folder_);
    EXPECT_EQ(prompter_->messages().size(), asked);
}

TEST_F(ProteinCommandsTest, PdbLocationGoesToTheToolsAndPathFile) {
    const std::string ownDivided = getenv("PDBDIVIDEDDIR") ? getenv("PDBDIVIDEDDIR") : "<unset>";
    fs::create_directories(pdb_ / "ab");
    // Queued in advance as the answer to the folder picker that Command1 opens. Its slash at the
    // end is kept in path.dat and in PDBROOT.
    prompter_->QueueFolder(pdb_.string() + "/");
    WhileShown([](frmPDBlocation& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Data Location");
        EXPECT_EQ(dialog.lblLocation->text().toStdString(), FolderText(HomeFolder()));
        dialog.Command1->click();
        dialog.chkSubdir->setChecked(true);
        dialog.Command2->click();
    });
    SetPdbEnvironment(folder_);
    EXPECT_EQ(ReadFile(results_ / "path.dat"), pdb_.string() + "/\r\n1\r\n");
    // The dialog's choice goes to the tools' environment alone. The text "<unset>" keeps a missing
    // variable apart from an empty one in this comparison.
    EXPECT_EQ(std::string(getenv("PDBDIVIDEDDIR") ? getenv("PDBDIVIDEDDIR") : "<unset>"), ownDivided);

    // The next tool start sees it.
    mnuPDBinfo_Click({"A"}, folder_);
    const auto start = LastViewerStart();
    EXPECT_EQ(start.at("PDBDIVIDEDDIR"), "1");
    EXPECT_EQ(start.at("PDBROOT"), pdb_.string() + "/");
    EXPECT_EQ(start.at("HOME"), ProgramFolder() + "/CCP4");

    // A second call shows the last folder; closing by the frame reads the design values.
    std::string shown;
    WhileShown([&shown](frmPDBlocation& dialog) {
        shown = dialog.lblLocation->text().toStdString();
        // Closing without Command2 does not cancel: path.dat is written again with the home folder
        // and 0, and the variable for divided folders is removed.
        dialog.close();
    });
    SetPdbEnvironment(folder_);
    EXPECT_EQ(shown, pdb_.string() + "/");
    EXPECT_EQ(ReadFile(results_ / "path.dat"), FolderText(HomeFolder()) + "\r\n0\r\n");
    EXPECT_EQ(ProteinToolEnvironment().Get("PDBDIVIDEDDIR"), std::nullopt);
    EXPECT_EQ(LoadedPDBLocationDialog(), nullptr);
}

TEST_F(ProteinCommandsTest, AnUnwritablePathFileIsLoggedAndTheEnvironmentStays) {
    // Set before the call, so that the error lands in a file the test can read.
    SetErrorLogFile((Root() / "errorlog.txt").string());
    WhileShown([](frmPDBlocation& dialog) {
        dialog.chkSubdir->setChecked(true);
        dialog.Command2->click();
    });
    // This folder is never created, so path.dat cannot be opened for writing. The error log must
    // name the full path, while the ticked box still reaches the tools as 1.
    const std::string missing = (Root() / "gone").string() + "/";
    SetPdbEnvironment(missing);
    EXPECT_NE(ReadFile(Root() / "errorlog.txt").find(missing + "path.dat"), std::string::npos);
    EXPECT_EQ(ProteinToolEnvironment().Get("PDBDIVIDEDDIR"), "1");
}

}  // namespace
