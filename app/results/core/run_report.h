#pragma once
// The run report without windows: the writer puts styled text and pictures into a sink (the
// report pane is one, a recording sink serves the tests), per data set from that set's own
// folder, counts, records, known phases and mixtures. The results windows gather the inputs
// and make the view pictures; this file decides what is written, in which order and style.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/runs/mixture_rows.h"

namespace trov::app {

// The attributes the next inserted text takes.
struct ReportStyle {
    std::string font = "Times";
    double size = 12;
    bool bold = false;
    bool italic = false;
    bool centred = false;
    bool operator==(const ReportStyle&) const = default;
};

// A picture as encoded bytes (PNG) with its size in pixels.
struct ReportPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> png;
};

class ReportSink {
public:
    virtual ~ReportSink() = default;
    // Inserts text at the insertion point (replacing a selection there); CR LF ends a line.
    virtual void Insert(const std::string& text, const ReportStyle& style) = 0;
    // Puts the insertion point after the last character, nothing selected.
    virtual void MoveToEnd() = 0;
    virtual void InsertPicture(const ReportPicture& picture) = 0;
};

// Keeps what was inserted, for the tests.
class RecordingReportSink : public ReportSink {
public:
    struct Piece {
        bool picture = false;
        std::string text;
        ReportStyle style;
        int width = 0;
        int height = 0;
    };
    std::vector<Piece> pieces;
    int moves = 0;

    void Insert(const std::string& text, const ReportStyle& style) override;
    void MoveToEnd() override { ++moves; }
    void InsertPicture(const ReportPicture& picture) override;
    // The text alone, pictures as "[picture W x H]".
    std::string Text() const;
    // The text with its attributes: each run of one style opens with "{font size[ b][ i][ c]}".
    std::string Golden() const;
    std::vector<Piece> Pictures() const;
};

// A sample-information field as the report summarises it.
struct ReportField {
    std::string name;
    std::string unit;
    bool isNumber = false;
    double high = -1000.0;
    double low = 1000.0;
    std::string values;  // distinct text values, each followed by ";"
};

struct ReportDataSet {
    int index = 0;       // 0 to 15
    bool inUse = true;   // the run's flag (indices 0 to 4)
    std::string label;
    std::filesystem::path folder;
    std::int32_t sampleCount = 0;
    std::vector<std::string> recordFileNames;              // record p at p - 1
    std::vector<std::vector<std::string>> sampleValues;    // [p - 1][k - 1]
    bool knownPhasesOpen = false;
    std::vector<std::string> knownPhaseNames;
    bool mixturesEnabled = false;
    std::vector<MixtureReportRow> mixtures;
    // How the groups listing names member m; the number itself when not given.
    std::function<std::string(std::int32_t)> memberName;
};

struct RunReportOptions {
    bool summaryOnly = true;
    bool includeGraphics = true;
    bool includeSamplePrepDetail = true;
};

// The views pictured, in order: 1 cells, 2 dendrogram, 3 MMDS, 4 PCA, 5 scree.
struct ReportView {
    int number = 0;
    const char* heading = "";
    int widthDivisor = 1;  // the frame's width is divided by this while the view is drawn
};
const std::vector<ReportView>& ReportViews();

// Makes the view of the set in the graphics frame at the frame's width divided by the
// divisor, and answers its picture; nothing when the view could not be made.
using ReportPictureMaker = std::function<std::optional<ReportPicture>(const ReportDataSet& set, const ReportView& view)>;

struct RunReportInputs {
    std::string startTime;
    std::string endTime;
    std::string userMachine;
    std::string appTitle;
    std::string programVersion;
    std::vector<ReportField> fields;
    std::vector<ReportDataSet> sets;  // in index order
    ReportPictureMaker picture;       // may be empty: headings without pictures
    // The automatic run's report: its one data set (the first) without a heading of its own or
    // the check for a tree, "Zen" of the title in italics, and the mixtures heading only over
    // listed mixtures. The sample count is the run's number of data files.
    bool automaticRun = false;
};

// Writes the whole report into the sink. Returns the number of data sets reported. A section
// that fails is left out and the writer goes on; its name is added to failedSections (a tree
// that gives no groups fails "Results summary", a view without picture its heading).
int WriteRunReport(ReportSink& sink, const RunReportInputs& inputs, const RunReportOptions& options,
                   std::vector<std::string>* failedSections = nullptr);

// The message shown when the report is written: complete only when no section failed.
std::string ReportCompletionMessage(const std::vector<std::string>& failedSections);

// The graphics section of one set: headings and pictures at the end of the report.
void CopyViewsToReport(ReportSink& sink, const ReportDataSet& set, bool summaryOnly, const ReportPictureMaker& picture,
                       std::vector<std::string>* failedSections = nullptr);

// The pieces, exposed for tests and for the windows that write one section.
std::string ReportNumber(double value);
// A record's name as the detailed table lists it ("Plate7_B04.raw" gives "B04").
std::string ReportSampleName(const std::string& fileName);
// The detailed table's row text after the name: each value followed by ";", or the notice.
std::string ReportSampleRow(const std::vector<std::string>& values);
// The name a report is saved under as type 1 (RTF), 2 (HTML) or 3 (plain text): the type's
// extension added unless the name ends in one of its spellings (".rtf", ".RTF"; ".html",
// ".HTML", ".htm", ".HTM"; ".txt", ".TXT"), case compared exactly.
std::string ReportSaveName(const std::string& name, int type);
// "Report_backup_MM-DD-YYYY.rtf".
std::string ReportBackupName(int year, int month, int day);

}  // namespace trov::app
