#pragma once
// The run log "TROVlog.txt", the error log "errorlog.txt" and the report parts
// "report_temp<n>.tmp" of an output folder, and the header lines of a run log.

#include <ctime>
#include <string>

namespace trov::app {

class CNTUserWKstn;

// Program-wide targets; the part that starts a run sets them before its first line.
std::string RunLogFile();
void SetRunLogFile(const std::string& path);
std::string ErrorLogFile();
void SetErrorLogFile(const std::string& path);
std::string ReportFolder();
void SetReportFolder(const std::string& folder);

// The log paths of an output folder (with or without its trailing separator).
std::string RunLogFileIn(const std::string& outputFolder);
std::string ErrorLogFileIn(const std::string& outputFolder);
// The path of report part n (values below 1 mean part 1) in ReportFolder.
std::string ReportPartFile(int reportNumber);

// Appends text to each target that is switched on, in the order run log, error log (a
// dated entry), report part. A target whose folder is missing, or any failure to write,
// shows "Warning! Unable to write to the logfile." once and ends the call; targets written
// before keep their entry. Never throws.
void WriteReportLine(bool toRunLog, bool toErrorLog, const std::string& text, bool toReport, int reportNumber);

// Whether files can be made in the folder: it exists and this user may write into it.
bool FolderWritable(const std::string& folder);
// Why files cannot be made in the folder, as the system says it ("Permission denied"): the
// folder's own reason, or, when it does not exist, why it cannot be made in the nearest folder of
// its path that does ("it cannot be made in P: Permission denied"), or that a file stands there.
// Empty when nothing stops it.
std::string WhyFolderNotWritable(const std::string& folder);
// "The output folder F cannot be written (why). advice" (F without its trailing separator): what
// a run says when its output folder, where its own logs would go, takes no files. Without
// advice, another output folder is to be chosen.
std::string UnwritableOutputFolderText(const std::string& folder, const std::string& advice = {});
// Whether the folders of the run log and the error log both take files.
bool RunLogsWritable();

// Appends one line to the run log without any message when that fails (the unattended
// prompter's own output); false when nothing was written.
bool AppendToRunLogQuietly(const std::string& text);

// Appends one line to the run log or, while no run has set one, to "TROVlog.txt" in the
// per-user folder; no message when that fails. False when nothing was written.
bool AppendToProgramLogQuietly(const std::string& text);

// Where nobody answers, each question goes to standard error and, quietly, to the run log: the
// log of the program's unattended prompter.
void LogUnattendedQuestion(const std::string& line);

// Header pieces. Several lines of one block are joined by CR LF; WriteReportLine adds the
// block's own line end.
// "<title> run started at <date time>" or, for automatic runs, "<title> Auto-mode run started at ...".
std::string RunStartedLine(std::time_t when, bool autoMode = false);
// "Started by user '<user>' on computer '<computer>' in domain '<domain>'."
std::string StartedByLine(const CNTUserWKstn& who);
// The run driver's header: started line and user line.
std::string RunHeader(std::time_t when, const CNTUserWKstn& who);
// Automatic runs from a database: started line, user line, "Pattern data directory: <folder>"
// ("Data file: <file>" when the location is one file, as a table's is).
std::string AutoRunDatabaseHeader(std::time_t when, const CNTUserWKstn& who, const std::string& dataFolder);
// Automatic runs from a folder of files: started line, user line, "Data loaded from: <data>",
// "<title> working & output directory: <output>".
std::string AutoRunFilesHeader(std::time_t when, const CNTUserWKstn& who, const std::string& dataFolder,
                               const std::string& outputFolder);
// Quality-control runs: "<title> quality control mode run started at <date time>", user line,
// "Sample data directory: <folder>".
std::string QualityControlRunHeader(std::time_t when, const CNTUserWKstn& who, const std::string& dataFolder);
// "Expecting to load <n> datasets."
std::string ExpectedDatasetsLine(int count);
// "Dataset <k> (<type>):", "Data location: <folder>", "Known Phase Location: <folder>".
std::string DatasetHeader(int number, const std::string& dataType, const std::string& dataFolder,
                          const std::string& knownFolder);
// The note for a run's data type: "NUMERIC" and "MATRIX" have one, others an empty text.
std::string DataTypeNote(const std::string& dataType);

}  // namespace trov::app
