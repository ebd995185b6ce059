/*
 * Turns the gathered results of a run into styled text and pictures pushed into a ReportSink.
 * WriteRunReport hands its arguments to a Writer, which writes a title and the run's times, then a
 * fixed sequence of sections for each data set it accepts, and last a closing block. Sections read
 * ready-made text pieces and the tree from the set's folder and take the rest from the inputs. A
 * section that throws is named in a failure list, from which ReportCompletionMessage can build the
 * final message. The remaining helpers form numbers, sample names, table rows and file names.
 */
#include "app/results/core/run_report.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "app/results/core/group_listing.h"
#include "views/core/tree_scene.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCrlf = "\r\n";

bool Exists(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

// A file read whole; empty when it cannot be read.
std::string ReadWhole(const fs::path& file) {
    // Binary mode leaves the line ends of the pieces as they are in the file, since the sink
    // expects CR LF.
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ReportStyle Plain() { return {}; }
ReportStyle Bold() {
    ReportStyle s;
    s.bold = true;
    return s;
}

// Keeps references to the sink, inputs and options, so it must not outlive them. The sink's
// insertion point is the state the sections share: each writes where the one before stopped, so
// reordering the calls in Run reorders the report.
class Writer {
public:
    Writer(ReportSink& sink, const RunReportInputs& in, const RunReportOptions& options)
        : sink_(sink), in_(in), o_(options) {}

    int Run() {
        if (in_.automaticRun) {
            AutorunTitle();
        } else {
            ReportStyle title;
            title.size = 22;
            title.centred = true;
            sink_.Insert(kCrlf, title);
            title.bold = true;
            sink_.Insert("ZenTROV Autorun Report", title);
            title.bold = false;
            sink_.Insert(kCrlf, title);
        }
        sink_.Insert(std::string(kCrlf) + "Basic Information", Bold());
        sink_.Insert(std::string(kCrlf) + "Run started at: " + in_.startTime + kCrlf + "Run completed at: " +
                         in_.endTime + kCrlf + "Run implemented by: " + in_.userMachine + kCrlf +
                         (in_.automaticRun ? "" : kCrlf),
                     Plain());
        sink_.MoveToEnd();
        // Counts reported sets, not indices, so the headings stay consecutive: when sets 0, 2 and
        // 5 are reported they read Dataset 1, 2 and 3.
        int n = 0;
        for (const ReportDataSet& set : in_.sets) {
            if (in_.automaticRun && n > 0) break;
            if (!in_.automaticRun) {
                // The flag matters for indices 0 to 4 only; a set from 5 up is judged by its
                // dendrogram.dat alone.
                if (set.index <= 4 && !set.inUse) continue;
                if (!Exists(set.folder / "dendrogram.dat")) continue;
            }
            ++n;
            if (!in_.automaticRun) sink_.Insert("Dataset " + std::to_string(n) + "  - " + set.label + kCrlf, Bold());
            Section("Basic Information", [&] { RunSummary(set); });
            if (!o_.summaryOnly) {
                Section("Data files information", [&] { DataFiles(set); });
                Section("Sample preparation summary", [&] { SamplePreparation(); });
            }
            Section("Crystallinity analysis summary", [&] { Crystallinity(set); });
            Section("Known phases", [&] { KnownPhases(set); });
            Section("Cluster analysis summary", [&] { ClusterAnalysis(set); });
            Section("Results summary", [&] { Results(set); });
            Section("Suspected mixtures", [&] { Mixtures(set); });
            // Not tied to summaryOnly: a summary can still carry the detailed table, and also the
            // graphics, cut to the first two views.
            if (o_.includeSamplePrepDetail)
                Section("Detailed sample preparation information", [&] { DetailedTable(set); });
            if (o_.includeGraphics) {
                Section("Graphics output", [&] { CopyViewsToReport(sink_, set, o_.summaryOnly, in_.picture, failed_); });
                if (!in_.automaticRun) sink_.Insert(kCrlf, Plain());
            }
        }
        // No reference is listed: the closing block follows the sets.
        sink_.Insert(std::string(kCrlf) + kCrlf + "Report prepared using " + in_.appTitle + " Version " +
                         in_.programVersion + "." + kCrlf,
                     Plain());
        sink_.Insert(in_.appTitle + " classified the patterns of this run by their similarity; the groups above are "
                                    "its suggestion and are best confirmed by inspection of the patterns." +
                         kCrlf,
                     Plain());
        return n;
    }

    void SetFailures(std::vector<std::string>* failed) { failed_ = failed; }

private:
    // One insertion carries one style, so the part in italics needs an insertion of its own.
    void AutorunTitle() {
        ReportStyle title;
        title.size = 22;
        title.centred = true;
        title.bold = true;
        title.italic = true;
        sink_.Insert(std::string(kCrlf) + "Zen", title);
        title.italic = false;
        sink_.Insert("TROV Autorun Report", title);
        title.bold = false;
        sink_.Insert(kCrlf, title);
    }

    // Goes on after a failing section, which is named.
    template <typename Body>
    void Section(const char* name, Body body) {
        // Nothing is rolled back: text a section inserted before it threw stays in the sink. A
        // section that builds one string and inserts it last, such as Mixtures, leaves no
        // half-written part when the building fails.
        try {
            body();
        } catch (...) {
            Fail(name);
        }
    }
    void Fail(const std::string& name) {
        if (failed_) failed_->push_back(name);
    }

    void RunSummary(const ReportDataSet& set) {
        const fs::path file = set.folder / "report_temp1.tmp";
        // Without this file the sample count is left out too, since both go into one insertion.
        if (!Exists(file)) return;
        // The automatic run's piece ends its own last line and follows a line break.
        const std::string text = in_.automaticRun ? kCrlf + ReadWhole(file) : ReadWhole(file) + kCrlf;
        sink_.Insert(text + "Number of samples analysed: " + ReportNumber(set.sampleCount) + kCrlf + kCrlf, Plain());
    }

    void DataFiles(const ReportDataSet& set) {
        sink_.Insert(std::string(kCrlf) + "Data files information" + kCrlf, Bold());
        const fs::path imported = set.folder / "report_temp2.tmp";
        if (Exists(imported)) {
            sink_.Insert(std::string("List of samples imported for analysis:") + kCrlf, Plain());
            sink_.Insert(ReadWhole(imported) + kCrlf, Plain());
        }
        const fs::path rejected = set.folder / "report_temp3.tmp";
        if (Exists(rejected)) {
            // An empty list of rejected samples prints nothing, while an existing but empty list
            // of imported ones still gets its caption.
            const std::string text = ReadWhole(rejected);
            if (!text.empty())
                sink_.Insert(std::string("List of samples that could not be imported:") + kCrlf + text + kCrlf, Plain());
        }
    }

    void SamplePreparation() {
        sink_.Insert(std::string(kCrlf) + "Sample preparation summary", Bold());
        for (const ReportField& f : in_.fields) {
            if (f.isNumber) {
                // A field whose high and low still hold their starting values of -1000 and 1000
                // meets neither condition and prints nothing. With low 20 and high 25 the line
                // reads "range used: 20 to 25"; with both at 25 it reads "used: 25".
                if (f.high > 0 && f.low < 900 && f.high != f.low)
                    sink_.Insert(std::string(kCrlf) + f.name + " range used: " + ReportNumber(f.low) + " to " +
                                     ReportNumber(f.high) + " " + f.unit,
                                 Plain());
                else if (f.high == f.low)
                    sink_.Insert(std::string(kCrlf) + f.name + " used: " + ReportNumber(f.high) + " " + f.unit, Plain());
                continue;
            }
            std::vector<std::string> pieces;
            std::string piece;
            for (char c : f.values) {
                if (c == ';') {
                    pieces.push_back(piece);
                    piece.clear();
                } else {
                    piece += c;
                }
            }
            // What follows the last semicolon is a piece too, so "A;B;" gives "A", "B" and an
            // empty piece that is skipped below. An empty field gives a single piece and prints
            // None. A lone value therefore needs its closing semicolon, or it would be listed as
            // None.
            pieces.push_back(piece);
            std::string text = std::string(kCrlf) + "List of " + f.name + " used: ";
            if (pieces.size() > 1) {
                for (const std::string& p : pieces)
                    if (!p.empty()) text += std::string(kCrlf) + "\t" + p;
            } else {
                text += std::string(kCrlf) + "\tNone";
            }
            sink_.Insert(text, Plain());
        }
        sink_.Insert(kCrlf, Plain());
    }

    void DetailedTable(const ReportDataSet& set) {
        sink_.Insert(kCrlf, Plain());
        std::string header;
        for (const ReportField& f : in_.fields) header += f.name + ";";
        sink_.Insert(std::string("Detailed sample preparation information:") + kCrlf + kCrlf + header + kCrlf, Plain());
        for (std::size_t p = 0; p < set.recordFileNames.size(); ++p) {
            // Sized by the fields and not by the record, so that rows keep the header's columns:
            // with three fields and the single value "A" the row is "A;;;". A record without
            // values gets empty ones, and surplus values are dropped.
            std::vector<std::string> values(in_.fields.size());
            if (p < set.sampleValues.size())
                for (std::size_t k = 0; k < values.size() && k < set.sampleValues[p].size(); ++k)
                    values[k] = set.sampleValues[p][k];
            sink_.Insert(ReportSampleName(set.recordFileNames[p]) + ";" + ReportSampleRow(values) + kCrlf, Plain());
        }
    }

    void Crystallinity(const ReportDataSet& set) {
        // A missing file and an empty one both give empty text, so no heading is written over
        // nothing.
        const std::string text = ReadWhole(set.folder / "report_temp4.tmp");
        if (text.empty()) return;
        sink_.Insert(std::string(kCrlf) + "Crystallinity analysis summary" + kCrlf, Bold());
        sink_.Insert(text + kCrlf, Plain());
    }

    void KnownPhases(const ReportDataSet& set) {
        if (!set.knownPhasesOpen) return;
        std::string text = ReportNumber(static_cast<double>(set.knownPhaseNames.size())) +
                           " known phases were provided for comparison." + kCrlf;
        if (!o_.summaryOnly) {
            text += std::string("These consisted of:") + kCrlf;
            for (const std::string& name : set.knownPhaseNames) text += name + kCrlf;
        }
        sink_.Insert(text, Plain());
    }

    void ClusterAnalysis(const ReportDataSet& set) {
        const fs::path file = set.folder / (o_.summaryOnly ? "brief_report.tmp" : "long_report.tmp");
        // Inserted before the file check, so the line break is there even when the set has no
        // cluster report.
        sink_.Insert(kCrlf, Plain());
        if (!Exists(file)) return;
        sink_.Insert(std::string("Cluster analysis summary") + kCrlf, Bold());
        sink_.Insert(ReadWhole(file), Plain());
    }

    void Results(const ReportDataSet& set) {
        sink_.Insert(std::string(kCrlf) + "Results summary", Bold());
        sink_.Insert(std::string(kCrlf) + kCrlf, Plain());
        float cut = 0;
        const GroupLists groups = views::TreeFileGroups(set.folder / "dendrogram.dat", -1.0f, &cut);
        // An empty result does not throw, so the failure is recorded here under the name Section
        // would use. The heading is already in the sink and stays there.
        if (groups.empty()) {
            Fail("Results summary");
            return;
        }
        auto name = [&set](std::int32_t m) { return set.memberName ? set.memberName(m) : std::to_string(m); };
        sink_.Insert(GroupListing(cut, groups, name).text, Plain());
    }

    void Mixtures(const ReportDataSet& set) {
        if (!set.mixturesEnabled || !set.knownPhasesOpen) return;
        // The automatic run's dialog adds no heading when it lists no mixture.
        if (in_.automaticRun && set.mixtures.empty()) return;
        std::string text = "List of suspected mixtures and components:";
        for (const MixtureReportRow& row : set.mixtures) {
            text += std::string(kCrlf) + kCrlf + row.name;
            for (const MixtureRow& c : row.components)
                text += std::string(kCrlf) + c.phase + "\t" + c.fraction + "%, with error " + c.error + "%.";
        }
        sink_.Insert(text, Plain());
    }

    ReportSink& sink_;
    const RunReportInputs& in_;
    const RunReportOptions& o_;
    std::vector<std::string>* failed_ = nullptr;
};

void AppendStyle(std::string& out, const ReportStyle& s) {
    out += "{" + s.font + " " + ReportNumber(s.size);
    if (s.bold) out += " b";
    if (s.italic) out += " i";
    if (s.centred) out += " c";
    out += "}";
}

}  // namespace

void RecordingReportSink::Insert(const std::string& text, const ReportStyle& style) {
    Piece p;
    p.text = text;
    p.style = style;
    pieces.push_back(std::move(p));
}

void RecordingReportSink::InsertPicture(const ReportPicture& picture) {
    Piece p;
    p.picture = true;
    p.width = picture.width;
    p.height = picture.height;
    pieces.push_back(std::move(p));
}

std::string RecordingReportSink::Text() const {
    std::string out;
    for (const Piece& p : pieces)
        out += p.picture ? "[picture " + std::to_string(p.width) + " x " + std::to_string(p.height) + "]" : p.text;
    return out;
}

std::string RecordingReportSink::Golden() const {
    std::string out;
    // Points into pieces, which does not change during the loop. It is cleared after a picture so
    // that the next text states its style again, and empty texts leave it alone: bold "A", an
    // empty plain text and bold "B" give "{Times 12 b}AB".
    const ReportStyle* last = nullptr;
    for (const Piece& p : pieces) {
        if (p.picture) {
            out += "[picture]";
            last = nullptr;
            continue;
        }
        if (p.text.empty()) continue;
        if (!last || !(*last == p.style)) AppendStyle(out, p.style);
        out += p.text;
        last = &p.style;
    }
    return out;
}

std::vector<RecordingReportSink::Piece> RecordingReportSink::Pictures() const {
    std::vector<Piece> out;
    for (const Piece& p : pieces)
        if (p.picture) out.push_back(p);
    return out;
}

// Built once and returned by reference, so callers may keep it. The entries must stay sorted by
// number, because CopyViewsToReport stops a summary at the first number above 2.
const std::vector<ReportView>& ReportViews() {
    static const std::vector<ReportView> views = {{1, "Output from Cell Display:", 1},
                                                  {2, "Output from Dendrogram Display:", 1},
                                                  {3, "Output from 3D (MMS) Display:", 3},
                                                  {4, "Output from 3D (PCA) Display:", 3},
                                                  {5, "Output from Scree Display:", 1}};
    return views;
}

// A failing picture maker is handled view by view, so one bad view does not cost the others. An
// exception from the sink is not caught here; under Writer it ends the whole graphics section,
// which is then listed by its own name.
void CopyViewsToReport(ReportSink& sink, const ReportDataSet& set, bool summaryOnly, const ReportPictureMaker& picture,
                       std::vector<std::string>* failedSections) {
    sink.MoveToEnd();
    for (const ReportView& view : ReportViews()) {
        if (summaryOnly && view.number > 2) break;
        sink.MoveToEnd();
        const std::string crlf = kCrlf;
        sink.Insert((view.number == 1 ? crlf : crlf + crlf) + view.heading + crlf, Plain());
        std::optional<ReportPicture> shot;
        try {
            if (picture) shot = picture(set, view);
        } catch (...) {
            shot.reset();
        }
        // The maker is the caller's code and runs between heading and picture. Moving to the end
        // again puts the picture behind its heading wherever that code left the insertion point.
        sink.MoveToEnd();
        if (shot) {
            sink.InsertPicture(*shot);
        } else if (failedSections) {
            // The heading stands alone; the message names it without its colon.
            std::string name = view.heading;
            if (!name.empty() && name.back() == ':') name.pop_back();
            failedSections->push_back(name);
        }
    }
    sink.MoveToEnd();
}

int WriteRunReport(ReportSink& sink, const RunReportInputs& inputs, const RunReportOptions& options,
                   std::vector<std::string>* failedSections) {
    Writer writer(sink, inputs, options);
    writer.SetFailures(failedSections);
    return writer.Run();
}

std::string ReportCompletionMessage(const std::vector<std::string>& failedSections) {
    if (failedSections.empty()) return "Report generation is now complete.";
    std::string text = "Report generation has finished, but these sections could not be added: ";
    // The list carries no data set and duplicates are kept, so a section that failed in two sets
    // is named twice.
    for (std::size_t k = 0; k < failedSections.size(); ++k) text += (k ? ", " : "") + failedSections[k];
    return text + ".";
}

std::string ReportNumber(double value) {
    // Whole numbers below 1e15 print without decimals or exponent, and their 15 digits at most fit
    // the buffer: 12.0 gives "12". The others, infinities and NaN included, take the 15-digit
    // form, which hides binary rounding: 0.1 + 0.2 prints as "0.3".
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

std::string ReportSampleName(const std::string& fileName) {
    const std::size_t underscore = fileName.rfind('_');
    const std::size_t firstUnderscore = fileName.find('_');
    // "*_*.*": an underscore with a full stop somewhere after it.
    if (firstUnderscore == std::string::npos || fileName.find('.', firstUnderscore + 1) == std::string::npos)
        return fileName;
    std::string tail = fileName.substr(underscore + 1);
    if (tail.size() >= 4) tail.resize(tail.size() - 4);
    // Only a tail of up to four characters stands for the sample. "run_sample12.raw" leaves
    // "sample12", which has eight, so the whole file name is returned.
    return tail.size() < 5 ? tail : fileName;
}

std::string ReportSampleRow(const std::vector<std::string>& values) {
    std::string row;
    for (const std::string& v : values) row += v + ";";
    // The notice replaces the row when there are no values or just one empty one, as the row is
    // then empty or a lone semicolon.
    if (row.size() < 2 || row.find(';', 1) == std::string::npos) return "No sample information present.";
    return row;
}

std::string ReportSaveName(const std::string& name, int type) {
    auto endsWith = [&name](const char* tail) {
        const std::string t = tail;
        // The length is checked first because the subtraction would wrap around for a name shorter
        // than the tail, and compare would throw.
        return name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
    };
    // Only the chosen type's spellings count, so "run.rtf" saved as type 2 becomes "run.rtf.html".
    // An unknown type leaves the name unchanged.
    switch (type) {
    case 1: return endsWith(".rtf") || endsWith(".RTF") ? name : name + ".rtf";
    case 2:
        return endsWith(".html") || endsWith(".HTML") || endsWith(".htm") || endsWith(".HTM") ? name : name + ".html";
    case 3: return endsWith(".txt") || endsWith(".TXT") ? name : name + ".txt";
    default: return name;
    }
}

// The name varies with the date alone, so backups made on the same day share one name.
std::string ReportBackupName(int year, int month, int day) {
    char text[64];
    std::snprintf(text, sizeof text, "Report_backup_%02d-%02d-%04d.rtf", month, day, year);
    return text;
}

}  // namespace trov::app
