#include "app/results/fragment_prep/fragment_run_preparation.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/core/user_paths.h"
#include "app/shell/program_values.h"
#include "fragment/frame.h"
#include "fragment/front_calls.h"
#include "platform/list_directed.h"
#include "platform/prompter.h"
#include "platform/text_lines.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// The structure editions map fragments by symmetry; the others take every input as a table.
bool StructureEdition() { return AppTitle() == "dTROV" || AppTitle() == "macroTROV"; }

std::vector<std::string> ChooseCifFilesThroughPrompter() {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.title = "Please select CIFs...";
    request.filter = "Crystallographic Information Files (*.cif)|*.cif;";
    request.multiSelect = true;
    request.fileMustExist = true;
    FileDialogResult result = CurrentPrompter().File(request);
    if (!result.accepted || result.files.empty()) return {std::string()};
    return result.files;
}

// The library's dialogs stay with the host in interactive runs and are taken away (their
// launchers then answer "not shown") while a run goes on unattended.
void SetUpLinkedLibrary(bool interactive) {
    static std::shared_ptr<fragment::DialogLaunchers> heldBack;
    static bool holding = false;
    if (!interactive && !holding) {
        heldBack = fragment::SetDialogLaunchers(nullptr);
        holding = true;
    } else if (interactive && holding) {
        fragment::SetDialogLaunchers(std::move(heldBack));
        heldBack.reset();
        holding = false;
    }
}

FragmentFrontEnd& InstalledFrontEnd() {
    static FragmentFrontEnd frontEnd = LinkedFragmentFrontEnd();
    return frontEnd;
}

// A relative name as seen from the program's folder (the per-user folder stands for it).
std::string FromProgramFolder(const std::string& path) {
    if (path.empty()) return path;
    const fs::path name(path);
    return name.is_absolute() ? path : (UserFolder() / name).string();
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

// Copies with overwrite; a copy of a file onto itself is left alone. False when it failed.
bool CopyOver(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (fs::exists(to, ec) && fs::equivalent(from, to, ec)) return true;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

void LogBoth(const std::string& text) { WriteReportLine(true, true, text, false, 0); }

// A table line's fields: split at tabs, or at single blanks when that gives fewer than three
// and the blanks part more of the line. A label and one value apart by a tab stay two fields:
// split at blanks they were one field that holds a tab.
std::vector<std::string_view> Fields(std::string_view line) {
    auto split = [line](char separator) {
        std::vector<std::string_view> fields;
        std::size_t start = 0;
        for (;;) {
            const std::size_t at = line.find(separator, start);
            fields.push_back(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
            if (at == std::string_view::npos) return fields;
            start = at + 1;
        }
    };
    std::vector<std::string_view> fields = split('\t');
    if (fields.size() < 3) {
        std::vector<std::string_view> blanks = split(' ');
        if (blanks.size() > fields.size()) fields = std::move(blanks);
    }
    return fields;
}

std::string_view FirstField(std::string_view line) { return Fields(line).front(); }

// Tells (and logs) which CIF files the walk left out, from the first one it did not add; a
// cancelled choice leaves out one empty name.
void TellCifsLeftOut(const std::vector<std::string>& leftOut) {
    std::string text;
    if (leftOut.size() == 1 && leftOut.front().empty()) {
        text = "No CIF file was chosen, so no structure of a CIF file is included in the run.";
    } else {
        text = "The structure of " + leftOut.front() + " was left out of the run";
        if (leftOut.size() == 2) text += ", and so was that of the CIF file after it: " + leftOut[1];
        for (std::size_t i = 1; leftOut.size() > 2 && i < leftOut.size(); ++i)
            text += (i == 1 ? ", and so were those of the CIF files after it: " : ", ") + leftOut[i];
        text += ".";
    }
    MsgBox(text, MsgStyle::OKOnly, AppTitle());
    LogBoth(text);
}

// A line with nothing but blanks and control characters holds no row: it is skipped like an
// empty line, wherever it stands, so that it never becomes a row without values.
bool BlankLine(std::string_view line) {
    for (const char c : line)
        if (static_cast<unsigned char>(c) > ' ' && c != '\x7f') return false;
    return true;
}

// "generate_matrix.dat" as it grows; whatever was written is on disk when the writer ends, so a
// failure midway leaves the part written before it.
class MatrixWriter {
public:
    explicit MatrixWriter(std::string path) : path_(std::move(path)) {}
    ~MatrixWriter() { Flush(); }
    MatrixWriter(const MatrixWriter&) = delete;
    MatrixWriter& operator=(const MatrixWriter&) = delete;

    void Line(std::string_view text) {
        text_.append(text);
        text_ += "\r\n";
    }
    std::string& Text() { return text_; }
    bool Flush() {
        if (flushed_) return ok_;
        flushed_ = true;
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        if (!f) return ok_ = false;
        ok_ = std::fwrite(text_.data(), 1, text_.size(), f) == text_.size();
        if (std::fclose(f) != 0) ok_ = false;
        return ok_;
    }

private:
    std::string path_;
    std::string text_;
    bool flushed_ = false;
    bool ok_ = false;
};

bool CreateEmpty(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    return std::fclose(f) == 0;
}

// Steps of the data matrix: the table becomes "generate_matrix.dat" and its copy
// "processed.dat"; the result as PrepareFragmentRun gives it.
std::int16_t WriteDataMatrix(const std::string& table, const std::string& out, bool countRequested,
                             ControlForm reader) {
    Settings& s = Prefs();
    ProgramValues& program = Program();
    const bool structure = StructureEdition();
    // The pattern cluster program reads the rows right after the header values and weights:
    // no query line and no names row, and rows without labels as they stand.
    const bool plain = reader == ControlForm::Pattern;

    // Read before anything is created, so that a table inside the output folder survives.
    const std::optional<std::vector<std::string>> lines = Exists(table) ? ReadTextLines(table) : std::nullopt;
    if (!CreateEmpty(out + "correlations.txt")) return 1;
    MatrixWriter matrix(out + "generate_matrix.dat");
    if (!lines) return 1;
    const std::string workingCopy = out + "dummyfile.dat";
    if (!CopyOver(table, workingCopy)) return 1;

    matrix.Line("1");
    matrix.Line(ListNumber(s.DBTlambdaValue));
    matrix.Line(std::to_string(s.DBTusingWeights));

    std::size_t next = 0;
    auto readLine = [&]() -> const std::string* {
        while (next < lines->size() && BlankLine((*lines)[next])) ++next;
        return next < lines->size() ? &(*lines)[next++] : nullptr;
    };

    std::int32_t count = 1;
    const std::string* first = readLine();
    if (!first) return 1;
    if (s.DBTusingWeights == 1) {
        matrix.Line(*first);
        if (!(first = readLine())) return 1;
    }
    const bool paramLine = std::string_view(*first).starts_with("Param");
    if (structure) {
        if (!paramLine) {
            if (!plain) matrix.Line("Parameter Values for Query: 1");
            count = 2;
        }
    } else {
        count = 2;
    }

    const std::vector<std::string_view> firstFields = Fields(*first);
    if (firstFields.front() == "Refcode" || firstFields.front() == "refcode") {
        // For this run only; the settings file keeps its values.
        s.DBThaveVariableNames = 1;
        s.DBThaveLabels = 1;
    }
    // Lines of the table ahead of its rows that the plain form leaves out: a "Param" line and
    // the names row.
    int ahead = 0;
    if (structure) {
        if (s.DBThaveVariableNames == 0 && !program.RerunAnalysis) {
            std::string header = "Refcode";
            for (std::size_t j = 1; j <= firstFields.size(); ++j) header += "\tVAR" + std::to_string(j) + " (A)";
            if (!plain) matrix.Line(header);
        }
        if (plain) ahead = (paramLine ? 1 : 0) + (s.DBThaveVariableNames == 1 ? 1 : 0);
    } else if (s.DBThaveVariableNames == 1) {
        if (!(first = readLine())) return 1;
    }

    const bool labels = s.DBThaveLabels == 1;
    // The labels flag opens the text; in the plain form it is the table's own.
    if (plain && !labels) matrix.Text()[0] = '0';
    if (ahead > 0) {
        --ahead;
    } else if (labels || plain) {
        matrix.Line(*first);
    } else {
        matrix.Line(std::to_string(count - 1) + "\t" + *first);
    }
    std::string previousLabel = labels ? std::string(FirstField(*first)) : std::to_string(count - 1);
    int repeat = 0;
    if (std::count_if(lines->begin(), lines->end(), [](const std::string& l) { return !BlankLine(l); }) < 2) return 1;

    while (const std::string* line = readLine()) {
        ++count;
        const std::vector<std::string_view> fields = Fields(*line);
        const std::string label = labels ? std::string(fields.front()) : std::to_string(count - 1);
        if (ahead > 0) {
            --ahead;
        } else if (program.NumericDataMode && label == previousLabel) {
            ++repeat;
            std::string& text = matrix.Text();
            text += label;
            text += repeat < 10 ? "_0" : "_";
            text += std::to_string(repeat);
            for (std::size_t f = 1; f < fields.size(); ++f) {
                if (fields[f].empty()) continue;
                text += '\t';
                text.append(fields[f]);
            }
            text += "\r\n";
        } else {
            if (labels || plain) {
                matrix.Line(*line);
            } else {
                std::string& text = matrix.Text();
                text += label;
                text += '\t';
                text += *line;
                text += "\r\n";
            }
            repeat = 0;
        }
        previousLabel = label;
    }

    if (!matrix.Flush()) return 1;
    std::error_code ec;
    const std::string processed = out + "processed.dat";
    if (fs::exists(processed, ec) && !fs::equivalent(processed, workingCopy, ec)) fs::remove(processed, ec);
    if (ec) return 1;
    fs::rename(workingCopy, processed, ec);
    if (ec) return 1;
    program.RunInputPath = out + "generate_matrix.dat";

    // The limit applies to the row count as the result gives it: a header row and the "Param"
    // or query line count too.
    if (count > MaxPatterns()) {
        MsgBox("Error: there are " + std::to_string(count) + " fragments, but dTROV can only handle " +
                   std::to_string(MaxPatterns()) + ".",
               MsgStyle::OKOnly);
        return 1;
    }
    return countRequested ? static_cast<std::int16_t>(count) : std::int16_t{0};
}

}  // namespace

std::string EmptyRunInput(const std::string& givenDataPath) {
    const std::string dataPath = FromProgramFolder(givenDataPath);
    std::vector<std::string> files{dataPath};
    if (dataPath.ends_with(".fgd") || dataPath.ends_with(".cor")) {
        const std::string stem = dataPath.substr(0, dataPath.size() - 4);
        files.push_back(stem + (dataPath.ends_with(".fgd") ? ".cor" : ".fgd"));
    }
    for (const std::string& file : files) {
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        const std::optional<std::vector<std::string>> lines = ReadTextLines(file);
        if (lines && std::all_of(lines->begin(), lines->end(), [](const std::string& l) { return BlankLine(l); }))
            return file;
    }
    return {};
}

FragmentFrontEnd LinkedFragmentFrontEnd() {
    FragmentFrontEnd f;
    f.cifIn = fragment::CallCifIn;
    f.doSymMap = fragment::CallDoSymMap;
    f.chooseCifFiles = ChooseCifFilesThroughPrompter;
    f.setUp = SetUpLinkedLibrary;
    return f;
}

FragmentFrontEnd SetFragmentFrontEnd(FragmentFrontEnd frontEnd) {
    const FragmentFrontEnd linked = LinkedFragmentFrontEnd();
    if (!frontEnd.cifIn) frontEnd.cifIn = linked.cifIn;
    if (!frontEnd.doSymMap) frontEnd.doSymMap = linked.doSymMap;
    if (!frontEnd.chooseCifFiles) frontEnd.chooseCifFiles = linked.chooseCifFiles;
    if (!frontEnd.setUp) frontEnd.setUp = linked.setUp;
    return std::exchange(InstalledFrontEnd(), std::move(frontEnd));
}

std::int16_t PrepareFragmentRun(const std::string& givenDataPath, const std::string& givenOutputFolder,
                                bool countRequested, bool numericTable, ControlForm reader) {
    try {
        ProgramValues& program = Program();
        Settings& s = Prefs();
        auto asFolder = [](std::string folder) {
            if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
            return folder;
        };
        if (program.RerunAnalysis)
            return WriteDataMatrix(givenDataPath, asFolder(givenOutputFolder), countRequested, reader);

        // From here on relative names are the program folder's, as if it were the current one;
        // the process's current folder itself is left alone.
        const std::string dataPath = FromProgramFolder(givenDataPath);
        const std::string out = asFolder(FromProgramFolder(givenOutputFolder));
        const bool fragmentInput =
            dataPath.ends_with(".fgd") || dataPath.ends_with(".cor") || !(program.NumericDataMode || numericTable);
        program.FragmentGeometryPath = out + "search.fgd";
        program.FragmentCoordinatesPath = out + "search.cor";
        const std::string stem = dataPath.size() >= 4 ? dataPath.substr(0, dataPath.size() - 4) : std::string();
        if (Exists(stem + ".fgd") && !CopyOver(stem + ".fgd", program.FragmentGeometryPath)) return 1;
        if (Exists(stem + ".cor") && !CopyOver(stem + ".cor", program.FragmentCoordinatesPath)) return 1;
        std::string query = FromProgramFolder(program.QueryFileLocation);
        if (query.empty()) {
            const std::size_t dot = dataPath.rfind('.');
            query = (dot == std::string::npos ? std::string() : dataPath.substr(0, dot + 1)) + "cqs";
        }
        if (Exists(query) && !CopyOver(query, out + "search.cqs")) return 1;
        const std::string processedPath = out + "processed.dat";

        std::string table = dataPath;
        if (StructureEdition() && fragmentInput) {
            FragmentFrontEnd& front = InstalledFrontEnd();
            front.setUp(!program.UnattendedRun && !program.QuietRun);
            const std::string runLog = RunLogFile();
            const std::string lookup = runLog + "lut.dat";
            std::error_code ec;
            if (Exists(lookup)) fs::remove(lookup, ec);
            if (program.IncludeCIFs == 1) {
                const std::vector<std::string> cifs = front.chooseCifFiles();
                auto walked = cifs.begin();
                for (; walked != cifs.end(); ++walked) {
                    if (!walked->ends_with(".cif")) break;
                    const std::int32_t added =
                        front.cifIn(program.FragmentGeometryPath, program.FragmentCoordinatesPath, *walked, runLog, 1);
                    if (program.CIFsTheSame == 0 && Exists(lookup)) fs::remove(lookup, ec);
                    if (added != 0) break;
                }
                // The run goes on without what the walk did not add: the user is told which.
                if (walked != cifs.end()) TellCifsLeftOut(std::vector<std::string>(walked, cifs.end()));
            }
            // What the mapping writes: an earlier run's, left in the folder until this run
            // starts, would pass for this one's.
            for (const std::string& own : {out + "search_selected.fgd", out + "search_selected.cor", processedPath})
                if (Exists(own)) fs::remove(own, ec);
            const std::int32_t mapped = front.doSymMap(
                program.FragmentGeometryPath, program.FragmentCoordinatesPath, out + "search_selected.fgd",
                out + "search_selected.cor", processedPath, runLog, s.ClusterVerbose ? 1 : 0,
                s.DBTshowAdvancedSymmetryGUI == 0 ? 1 : 0, out + "pre_processing_log.txt", s.DBTcalculationMode);
            if (mapped == 2) {
                MsgBox(kCorParseError, MsgStyle::OKOnly, AppTitle());
                LogBoth(kCorParseError);
                // No matrix was written, so no caller may go on to cluster.
                return 1;
            }
            if (mapped != 0) return -1;
            if (Exists(out + "search_selected.cor")) {
                fs::rename(program.FragmentCoordinatesPath, out + "search_original.cor", ec);
                if (ec) return 1;
                program.FragmentCoordinatesPath = out + "search_selected.cor";
            } else {
                LogBoth(kNoSelectedCorWarning);
            }
            if (!Exists(processedPath)) {
                LogBoth(kNoParameterTableWarning);
                return 1;
            }
            table = processedPath;
        }

        // A similarity matrix is told by the file's own name ("correlations.txt" as a run copies
        // it, "run_correlations.txt"); the folders it lies in say nothing of what it holds. A
        // table the user chose as raw numeric data is a table, whatever its name.
        if (!numericTable && GetFileNamePart(givenDataPath).find("correlations") != std::string::npos) {
            program.RunInputPath = out + "correlations.txt";
            return 0;
        }
        return WriteDataMatrix(table, out, countRequested, reader);
    } catch (...) {
        return 1;
    }
}

}  // namespace trov::app
