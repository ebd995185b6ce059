// What the delivered program does with input it cannot take: an output folder it cannot write
// into, and results archives whose run description it refuses or that take long to open. It
// says why, leaves no process without a window and no unpack folder behind, and ends cleanly.
#include <sys/resource.h>
#include <unistd.h>

#include "app/core/results_archive.h"
#include "app/core/run_description.h"
#include "app/core/temp_folder.h"
#include "app/tests/e2e/e2e.h"
#include "app/tests/e2e/write_right.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

// A namespace of its own: the suite's files are compiled together.
namespace refused_input {

const fs::path kFuzz = fs::path(TROV_REAL_DATA_DIR) / ".." / "fuzz";
const std::string kUnreadable = "Warning: unable to read DSI information.";

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The description of a run of one powder set as the program writes it, stored from a folder
// named "stored output".
std::vector<std::string> OneSetDescription(const fs::path& scratch) {
    trov::app::RunDescription run;
    run.numDataSets = 1;
    run.dataSetUsed[0] = 1;
    run.dataTypeName[0] = "Powder XRD";
    run.dataTypeLabel[0] = "PXRD";
    run.samplesPerSet = 4;
    run.sampleCount[0] = 4;
    run.dataLocation[0] = "/data/patterns/";
    run.outputFolder = "/runs/stored output";
    for (std::size_t k = 0; k < 4; ++k) run.combinationFolder[k] = run.outputFolder;
    run.sampleDatabase[0] = run.outputFolder + "/SampleDatabase_12-16-2026.par";
    for (std::size_t i = 0; i < 4; ++i) run.sourceKind[i] = run.knownKind[i] = "FILES";
    const fs::path file = scratch / "results.ptrov";
    fs::create_directories(scratch);
    EXPECT_TRUE(trov::app::SaveRunDescription(run, file.string()));
    return Lines(ReadFile(file));
}

// The description with the first line after the stored output folder that reads `from` read as `to`.
std::vector<std::string> Replaced(std::vector<std::string> lines, const std::string& from, const std::string& to) {
    const auto output = std::find(lines.begin(), lines.end(), "/runs/stored output");
    EXPECT_NE(output, lines.end());
    const auto at = std::find(output, lines.end(), from);
    EXPECT_NE(at, lines.end()) << from;
    if (at != lines.end()) *at = to;
    return lines;
}

// An archive of a folder holding the files given (name -> content).
fs::path Archive(const fs::path& folder, const std::map<std::string, std::string>& files, const fs::path& archive) {
    for (const auto& [name, text] : files) WriteFile(folder / name, text);
    EXPECT_TRUE(trov::app::ZipToArchive(folder.string(), archive.string(), false, true));
    return archive;
}

// The program's temporary folders ("ptrov_" ... ".tmp") in a folder.
std::vector<fs::path> ProgramTempFolders(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_directory() && trov::app::IsTempFolderName(entry.path().filename().string()))
            found.push_back(entry.path());
    return found;
}

// The peak resident memory of a running process, in kB (VmHWM); -1 when unknown.
long PeakMemory(pid_t pid) {
    std::istringstream status(ReadFile(fs::path("/proc") / std::to_string(pid) / "status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

class RefusedArchive : public E2eTest {
protected:
    // Opens the archive as a double click does, and waits until the program ends or shows its
    // main window; whether one of the two happened.
    std::unique_ptr<Process> OpenAndSettle(const fs::path& archive, const std::string& instance, bool& settled) {
        auto trov = Start("trov", {archive.string()}, instance);
        const auto until = HangGuardUntil(30);
        while (!trov->Ended() && !trov->Shown("MDIMain") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        settled = trov->Ended() || trov->Shown("MDIMain");
        return trov;
    }
};

class UnwritableOutput : public WithoutWriteRight<E2eTest> {};
class UnwritableOutputOnScreen : public WithoutWriteRight<OwnDisplayTest> {};

// Archives whose run description the program refuses (names that climb or are absolute, a
// description cut short), and one whose description names a sample database it does not hold:
// the user is told, then the program shows its main window (or ends), never a process without
// a window; the unpack folder goes; a later end is clean.
TEST_P(RefusedArchive, TheUserIsToldAndTheProgramShowsItsMainWindowWithoutItsUnpackFolder) {
    const std::vector<std::string> good = OneSetDescription(Root() / "made");
    struct Case {
        std::string name;
        std::string description;  // empty: the reproducer file
        std::string told;
    };
    std::vector<Case> cases{
        {"climbing_database", Joined(Replaced(good, "SampleDatabase_12-16-2026.par", "../../escape.par")), kUnreadable},
        {"absolute_combination", Joined(Replaced(good, "stored output", "/etc")), kUnreadable},
        {"cut_short", Joined(std::vector<std::string>(good.begin(), good.begin() + 120)), kUnreadable},
        {"damaged_number", "one\r\n" + Joined(std::vector<std::string>(good.begin() + 1, good.end())), kUnreadable},
        {"no_sample_database", Joined(good), "Cannot open the pattern database "},
    };
    if (fs::is_regular_file(kFuzz / "archive-truncated-description.ptrovarchive"))
        cases.push_back({"reproducer", "", kUnreadable});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path archive = c.description.empty()
                                     ? kFuzz / "archive-truncated-description.ptrovarchive"
                                     : Archive(Root() / c.name, {{"results.ptrov", c.description}},
                                               Work() / (c.name + ".ptrovarchive"));
        bool settled = false;
        auto trov = OpenAndSettle(archive, c.name, settled);
        EXPECT_TRUE(settled) << "neither ended nor showed its main window\n" << trov->Err() << trov->WindowLog();
        EXPECT_TRUE(Holds(trov->Err(), c.told)) << trov->Err();
        // The unpack folder goes while the program stays (a window still open would hold it).
        for (const auto until = HangGuardUntil(10);
             !ProgramTempFolders(Tmp()).empty() && std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(ProgramTempFolders(Tmp()).empty()) << ProgramTempFolders(Tmp()).front();
        ASSERT_TRUE(trov->End(30)) << trov->Err();
        EXPECT_EQ(trov->Status(), 0) << trov->Err();
        EXPECT_TRUE(ProgramTempFolders(Tmp()).empty());
    }
}

// A description padded with millions of empty lines (as the crafted archive of fifty million
// does) is read in bounded memory: the program's peak memory grows by less than the padding,
// where holding every line took tens of times its size. Ended while the archive opens, or once
// it is open, the program ends cleanly.
TEST_P(RefusedArchive, AHugeDescriptionIsReadInBoundedMemoryAndAnEndIsClean) {
    const std::vector<std::string> good = OneSetDescription(Root() / "made");
    const std::size_t padding = 8'000'000;  // bytes, one empty line each
    auto peakOf = [&](const std::string& name, const std::string& description) {
        const fs::path archive =
            Archive(Root() / name, {{"results.ptrov", description}}, Work() / (name + ".ptrovarchive"));
        bool settled = false;
        auto trov = OpenAndSettle(archive, name, settled);
        EXPECT_TRUE(settled) << trov->Err();
        const long peak = PeakMemory(trov->pid());
        EXPECT_TRUE(trov->End(30)) << trov->Err();
        EXPECT_EQ(trov->Status(), 0) << trov->Err();
        return peak;
    };
    const long plain = peakOf("plain", Joined(good));
    const long padded = peakOf("padded", Joined(good) + std::string(padding, '\n'));
    ASSERT_GT(plain, 0);
    ASSERT_GT(padded, 0);
    EXPECT_LT(padded - plain, static_cast<long>(padding / 1024)) << "peak " << plain << " kB plain, " << padded << " kB padded";

    // An end while the archive is still being opened (it crashed as the program ended), once the
    // program takes ends (its window log is made after that).
    for (int afterMs : {0, 700}) {
        SCOPED_TRACE(afterMs);
        const std::string instance = "end" + std::to_string(afterMs);
        auto trov = Start("trov", {(Work() / "padded.ptrovarchive").string()}, instance);
        for (const auto until = HangGuardUntil(6); !fs::exists(Root() / (instance + ".windows.txt")) && !trov->Ended() && std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        ASSERT_TRUE(trov->End(30)) << trov->Err();
        EXPECT_EQ(trov->Status(), 0) << trov->Err();
    }
    EXPECT_TRUE(ProgramTempFolders(Tmp()).empty());
}

// The result files of run archives padded with millions of empty lines (as a crafted archive may
// be) are read in bounded memory: with its results window open, the program's peak memory grows
// by less than the padding, where holding every line took tens of times its size; the window
// shows as many rows as with the plain archive.
TEST_P(RefusedArchive, PaddedResultFilesAreReadInBoundedMemory) {
    const fs::path families = fs::path(TROV_FRAGMENT_ROAD_DIR) / "numeric" / "families.dat";
    if (!HaveRealData() || !fs::exists(families)) GTEST_SKIP() << "no real data";
    // The table with "Row " before each row's name.
    std::string table;
    for (const std::string& line : Lines(ReadFile(families)))
        table += (table.empty() || line.empty() ? "" : "Row ") + line + "\n";
    WriteFile(Work() / "named rows.dat", table);
    auto tableRun = RunToEnd("trov_classify", {"--fragments", (Work() / "named rows.dat").string(), "--output",
                                               (Work() / "table run").string()});
    ASSERT_EQ(tableRun->Status(), 0) << tableRun->Out() << tableRun->Err();
    ASSERT_TRUE(fs::exists(Work() / "table run" / "labels_as_given.dat"));
    int taken = 0;
    for (const auto& entry : fs::directory_iterator(TROV_REAL_DATA_DIR))
        if (entry.path().extension() == ".raw" && taken++ < 4)
            WriteFile(Work() / "patterns" / entry.path().filename(), ReadFile(entry.path()));
    auto patternRun = RunToEnd("trov_classify", {"--output", (Work() / "pattern run").string(), (Work() / "patterns").string()});
    ASSERT_EQ(patternRun->Status(), 0) << patternRun->Out() << patternRun->Err();

    const std::size_t padding = 8'000'000;  // bytes, one empty line each
    struct Case {
        std::string name;
        fs::path run;
        std::string window;
        std::string padded;  // the file padded; empty for the plain archive
    };
    const std::vector<Case> cases{
        {"table", Work() / "table run", "dbDisplay2", ""},
        {"table_given_names", Work() / "table run", "dbDisplay2", "labels_as_given.dat"},
        {"table_dendrogram", Work() / "table run", "dbDisplay2", "dendrogram.dat"},
        {"pattern", Work() / "pattern run", "multiDisplay2", ""},
        {"pattern_dendrogram", Work() / "pattern run", "multiDisplay2", "dendrogram.dat"},
    };
    std::map<std::string, std::pair<long, long>> plain;  // window -> peak, rows
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = Root() / c.name;
        fs::copy(c.run, folder, fs::copy_options::recursive);
        if (!c.padded.empty()) WriteFile(folder / c.padded, ReadFile(folder / c.padded) + std::string(padding, '\n'));
        const fs::path archive = Work() / (c.name + ".ptrovarchive");
        ASSERT_TRUE(trov::app::ZipToArchive(folder.string(), archive.string(), false, true));
        auto trov = Start("trov", {archive.string()}, c.name);
        ASSERT_TRUE(trov->WaitForWindow(c.window, 60)) << trov->Err() << trov->WindowLog();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const long peak = PeakMemory(trov->pid());
        ASSERT_TRUE(trov->End(30)) << trov->Err();
        EXPECT_EQ(trov->Status(), 0) << trov->Err();
        const auto held = trov->Held(c.window);
        const long rows = held.count("grdResults") ? held.at("grdResults") : -1;
        ASSERT_GT(peak, 0);
        if (c.padded.empty()) {
            EXPECT_GT(rows, 0) << trov->WindowLog();
            plain[c.window] = {peak, rows};
            continue;
        }
        ASSERT_EQ(plain.count(c.window), 1u);
        EXPECT_LT(peak - plain[c.window].first, static_cast<long>(padding / 1024))
            << "peak " << plain[c.window].first << " kB plain, " << peak << " kB padded";
        EXPECT_EQ(rows, plain[c.window].second) << trov->WindowLog();
    }
}

// A control-file run whose output folder exists but cannot be written (the run started by a
// user without the right to write there): the run says so, naming the folder, on the standard
// error and in the message, where it said that no data was found and showed an empty error log.
TEST_P(UnwritableOutput, AControlFileRunSaysTheOutputFolderCannotBeWritten) {
    const fs::path data = Work() / "patterns", output = Work() / "read only output";
    fs::create_directories(data);
    if (HaveRealData()) {
        int taken = 0;
        for (const auto& entry : fs::directory_iterator(TROV_REAL_DATA_DIR))
            if (entry.path().extension() == ".raw" && taken++ < 4) fs::copy_file(entry.path(), data / entry.path().filename());
    }
    MakeReadOnly(output);
    const fs::path control = Work() / "run.ctl";
    WriteFile(control, "1\r\n0\r\n0\r\n\"" + data.string() + "/\"\r\n\"" + output.string() + "\"\r\nEND\r\n");
    const std::vector<std::string> command =
        AsUserWithoutWriteRight({Program("trov_classify").string(), "--control", control.string()}, output);
    if (command.empty()) GTEST_SKIP() << "cannot take the right to write from a program started as root";
    auto run = StartTyped(command);
    ASSERT_TRUE(run->Wait(60)) << run->Err();
    EXPECT_NE(run->Status(), 0) << run->Out();
    const std::string said = "The output folder " + output.string() + " cannot be written (Permission denied). Choose "
                             "an output folder that can be written and start the run again.";
    EXPECT_TRUE(Holds(run->Err(), said)) << run->Err();
    // The error log that is printed holds it too.
    const auto log = run->Err().find("Error log:");
    ASSERT_NE(log, std::string::npos) << run->Err();
    EXPECT_TRUE(Holds(run->Err().substr(log), said)) << run->Err();
    EXPECT_FALSE(Holds(run->Err(), "No data found in any of the specified locations")) << run->Err();
    EXPECT_TRUE(fs::is_empty(output));
}

// The table and fragment roads started by a user who cannot write where their output goes:
// "trov_classify --fragments TABLE --output FOLDER" into an empty read-only folder, and
// "trov 5 TABLE" on a table in a read-only folder (its "dTROV_output" cannot be made). Each
// says that the output folder cannot be written, naming it, where they warned of a log they
// could not write and of data they could not parse, and pointed to logs that were never made.
TEST_P(UnwritableOutput, TheTableAndFragmentRoadsSayTheOutputFolderCannotBeWritten) {
    const fs::path families = fs::path(TROV_FRAGMENT_ROAD_DIR) / "numeric" / "families.dat";
    if (!fs::exists(families)) GTEST_SKIP() << "no numeric table (no real data)";
    struct Road {
        std::string name;
        fs::path readOnly, output;
        std::vector<std::string> command;
    };
    const fs::path fragments = Work() / "read only output", tables = Work() / "read only tables";
    fs::create_directories(tables);
    fs::copy_file(families, tables / "families.dat");
    const std::vector<Road> roads{
        {"fragments", fragments, fragments,
         {Program("trov_classify").string(), "--fragments", families.string(), "--output", fragments.string()}},
        {"trov 5", tables, tables / "dTROV_output", {Program("trov").string(), "5", (tables / "families.dat").string()}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        MakeReadOnly(road.readOnly);
        const std::vector<std::string> command = AsUserWithoutWriteRight(road.command, road.readOnly);
        if (command.empty()) GTEST_SKIP() << "cannot take the right to write from a program started as root";
        // Why, and what to do: the table run of the command line writes beside its table.
        const std::string said =
            "The output folder " + road.output.string() + " cannot be written (" +
            (road.name == "trov 5" ? "it cannot be made in " + road.readOnly.string() + ": Permission denied). The "
                                     "output goes to the folder \"dTROV_output\" beside the table: copy the table to "
                                     "a folder that can be written and start the run on the copy."
                                   : std::string("Permission denied). Choose an output folder that can be written and "
                                                 "start the run again."));
        auto run = StartTyped(command, road.name == "trov 5" ? "table" : "home");
        // trov keeps its main window open after a failed run: it is asked to end once it said so.
        const auto until = HangGuardUntil(60);
        while (!run->Ended() && !Holds(run->Err(), said) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_TRUE(run->End(30)) << run->Err();
        const std::string err = run->Err();
        EXPECT_TRUE(Holds(err, said)) << err;
        EXPECT_FALSE(Holds(err, "Unable to write to the logfile")) << err;
        EXPECT_FALSE(Holds(err, "parse the data and cqs files")) << err;
        EXPECT_FALSE(Holds(err, "may contain more information")) << err;
        if (road.name == "fragments") {
            EXPECT_NE(run->Status(), 0) << run->Out();
            EXPECT_TRUE(fs::is_empty(road.output));
        } else {
            EXPECT_FALSE(fs::exists(road.output));
        }
    }
}

// "trov_classify --fragments TABLE --output P/new" where P cannot take the new folder (a file, or
// a folder the user cannot write) names the folder it could not make and why (before, only
// "cannot make the output folder").
TEST_P(UnwritableOutput, TheFragmentRoadNamesTheOutputFolderItCannotMakeAndWhy) {
    const fs::path table = Work() / "measurements.dat";
    WriteFile(table, "Name\tLength\tWidth\nS01\t12.1\t3.02\nS02\t11.8\t2.97\nS03\t20.3\t7.81\n");
    const fs::path file = Work() / "a file", readOnly = Work() / "read only parent";
    WriteFile(file, "not a folder\n");
    struct Case {
        std::string name;
        fs::path parent;
        std::string why;
        bool asUserWithoutWriteRight;
    };
    const std::vector<Case> cases{
        {"file", file, file.string() + " is a file, not a folder.", false},
        {"read only", readOnly, readOnly.string() + " cannot be written (Permission denied).", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> command{Program("trov_classify").string(), "--fragments", table.string(), "--output",
                                         (c.parent / "new").string()};
        if (c.asUserWithoutWriteRight) {
            MakeReadOnly(c.parent);
            command = AsUserWithoutWriteRight(command, c.parent);
            if (command.empty()) continue;  // root keeps the right to write
        }
        auto run = StartTyped(command, "home");
        ASSERT_TRUE(run->Wait(60)) << run->Err();
        EXPECT_NE(run->Status(), 0) << run->Out();
        EXPECT_TRUE(Holds(run->Err(), "trov_classify: cannot make the output folder " + (c.parent / "new").string() +
                                          ": " + c.why))
            << run->Err();
        EXPECT_FALSE(fs::exists(c.parent / "new"));
    }
}

// "trov 5 TABLE" started on a screen by a user who cannot write beside the table: while the box
// "The output folder ... cannot be written." waits for its OK, the program is asked to end
// (SIGTERM, as a session ending asks it). It ends as it does with a writable folder: no
// further box about a log it could never write, nothing left waiting.
TEST_P(UnwritableOutputOnScreen, AskedToEndOverTheUnwritableFolderBoxTheTableRunEndsWithoutAWarning) {
    const fs::path families = fs::path(TROV_FRAGMENT_ROAD_DIR) / "numeric" / "families.dat";
    if (!fs::exists(families)) GTEST_SKIP() << "no numeric table (no real data)";
    const fs::path tables = Work() / "read only tables";
    fs::create_directories(tables);
    fs::copy_file(families, tables / "families.dat");
    MakeReadOnly(tables);
    const std::vector<std::string> command =
        AsUserWithoutWriteRight({Program("trov").string(), "5", (tables / "families.dat").string()}, tables);
    if (command.empty()) GTEST_SKIP() << "cannot take the right to write from a program started as root";
    auto trov = StartTyped(command, "table", {}, Screen({{"TROV_PROMPTER", "qt"}}));
    ASSERT_TRUE(trov->WaitForWindow("QMessageBox", 60)) << trov->Err() << trov->WindowLog();
    ASSERT_TRUE(trov->Look()) << trov->Err();
    std::string said;
    for (const auto& words : trov->Saw("label", "QMessageBox"))
        for (const std::string& word : words) said += word + " ";
    EXPECT_TRUE(Holds(said, "The output folder " + (tables / "dTROV_output").string() + " cannot be written (it "
                                "cannot be made in " + tables.string() + ": Permission denied)."))
        << said << "\n" << trov->WindowLog();
    Picture("unwritable", display_.get());
    const bool ended = trov->End(30);
    Picture("asked_to_end", display_.get());
    std::size_t boxes = 0;
    std::istringstream lines(trov->WindowLog());
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("shown QMessageBox ")) ++boxes;
    EXPECT_EQ(boxes, 1u) << "another box came up\n" << trov->WindowLog();
    ASSERT_TRUE(ended) << "the program waits\n" << trov->WindowLog();
    EXPECT_FALSE(fs::exists(tables / "dTROV_output"));
}

INSTANTIATE_TEST_SUITE_P(Build, RefusedArchive, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Build, UnwritableOutput, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Build, UnwritableOutputOnScreen, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace refused_input
