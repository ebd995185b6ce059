/*
 * Prepares a run over several data-set folders and tidies up after it. PREPARE_FOR_MTROV reads
 * "data_sources.dat", loads each folder's correlations into MatrixStore, fills gaps from the other
 * sets and has DATA_COMBINATIONS average them into new folders. CLEAN_UP comes last and, in
 * analysis mode 0, drops the entries whose FolderStatus shows no usable result. The working
 * directory is shared state: folder and file names are mostly relative, so a GOTO_DIRECTORY must
 * be followed by GO_BACK before the next folder is entered. CombinationMembers is shared too and
 * must be set before averaging, because USEIT and the scaling files go by it.
 */
#include "cluster/engine/mtrov.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "cluster/engine/datacheck.h"
#include "cluster/engine/files.h"
#include "cluster/engine/gen_dist.h"
#include "cluster/engine/mmds.h"
#include "cluster/engine/text_fields.h"
#include "platform/fixed_field.h"

namespace fs = std::filesystem;

namespace trovclus {

namespace {

// Stands for an entry without a value in any member. It lies below -1, outside the range of a
// correlation, which is what MATRIX_CHECK looks for.
constexpr float kMissingMark = -99.9f;
constexpr std::size_t kFolderField = 6;
constexpr std::size_t kDescriptionField = 30;
constexpr std::size_t kWeightField = 10;

// One value of a matrix file: 6 columns with 3 decimals and a blank.
void AppendValue(std::string& line, float v) {
    line += trov::FixedF(v, 6, 3);
    line += ' ';
}

// Writes a whole file of the current folder on a unit, replacing what it held.
void WriteWholeFile(EngineState& e, int unit, const char* name, const std::vector<std::string>& lines) {
    e.Units.Open(unit, name, OpenStatus::Unknown);
    // Ending the file before the first write empties it, so a longer old file leaves no lines
    // behind.
    e.Units.EndFile(unit);
    for (const auto& l : lines) e.Units.Write(unit, l);
    e.Units.EndFile(unit);
    e.Units.Close(unit, true);
}

std::string Name(const EngineState& e, int k) { return TrimRight(e.Multi.DataSets[static_cast<std::size_t>(k - 1)].FolderName); }
std::string Description(const EngineState& e, int k) {
    return TrimRight(e.Multi.DataSets[static_cast<std::size_t>(k - 1)].Description);
}

// An entry is two lines, name and then description, the layout CLEAN_UP reads back. The unit must
// already be open.
void AppendDataSetsEntry(EngineState& e, const std::string& name, const std::string& description) {
    e.Units.Write(kDataSetsUnit, TrimRight(name));
    e.Units.Write(kDataSetsUnit, TrimRight(description));
}

// Names result folder k (1-based) and the data sets it holds.
void NameResultFolder(EngineState& e, int k, const std::string& name, const std::string& description,
                      std::vector<int> members) {
    const auto i = static_cast<std::size_t>(k - 1);
    // Four names of 6 characters joined by three & signs take 27 characters, which fits in the 30
    // kept here.
    e.FolderName[i] = name.substr(0, std::min<std::size_t>(name.size(), 30));
    e.Multi.FolderDescription[i] = description;
    e.Multi.FolderMembers[i] = std::move(members);
}

// Swapping with an empty vector gives the memory back at once; clear() would keep the capacity.
void ReleaseStore(EngineState& e) { std::vector<RealMatrix>().swap(e.Multi.MatrixStore); }

// The weighted mean over the members that have a value, one value unweighted, or the mark.
void Average(EngineState& e, RealMatrix& buffer, int n, int looked, bool memberWeights) {
    // Indexed from 1 like CombinationMembers, whereas DataSets and MatrixStore start at 0, hence
    // the k - 1 below.
    std::array<double, kMaxDataSets + 1> w{};
    for (int k = 1; k <= looked; ++k) {
        w[static_cast<std::size_t>(k)] = e.Multi.DataSets[static_cast<std::size_t>(k - 1)].Weight;
        if (memberWeights && e.Multi.CombinationMembers[static_cast<std::size_t>(k)] != 1)
            w[static_cast<std::size_t>(k)] = 0.0;
    }
    if (buffer.rows() < n || buffer.cols() < n) buffer.Resize(n, n);
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
            int used = 0;
            double sum = 0.0, weights = 0.0, plain = 0.0, single = 0.0;
            for (int k = 1; k <= looked; ++k) {
                if (!USEIT(e, k, i, j)) continue;
                const double v = e.Multi.MatrixStore[static_cast<std::size_t>(k - 1)](i, j);
                ++used;
                single = v;
                plain += v;
                sum += w[static_cast<std::size_t>(k)] * v;
                weights += w[static_cast<std::size_t>(k)];
            }
            // Values 0.9 and 0.6 with weights 2 and 1 give 2.4 / 3 = 0.8; with both weights 0 the
            // result is the plain mean, 0.75. A single value is taken directly, which also avoids
            // 0 / 0 when its weight is 0.
            float value = kMissingMark;
            if (used == 1) {
                value = static_cast<float>(single);
            } else if (used > 1) {
                // Weights that add up to nothing leave the plain mean.
                value = static_cast<float>(weights != 0.0 ? sum / weights : plain / used);
            }
            buffer(i, j) = value;
        }
}

// "INDSCAL.dat": the members' own matrices; "INDSCAL_start.dat": their start coordinates
// without the non-crystalline patterns.
void WriteScalingInput(EngineState& e, int n, int looked) {
    // The first line must give the number of matrices that follow. It is a sum of switches, so
    // these have to be 0 or 1, and it stops at looked: a two-set run turns on the switches of all
    // places, though only two matrices are loaded.
    int count = 0;
    for (int k = 1; k <= looked; ++k) count += e.Multi.CombinationMembers[static_cast<std::size_t>(k)];
    std::vector<std::string> lines;
    lines.push_back(trov::FixedI(count, 3));
    std::string line;
    for (int k = 1; k <= looked; ++k) {
        if (e.Multi.CombinationMembers[static_cast<std::size_t>(k)] == 0) continue;
        const RealMatrix& m = e.Multi.MatrixStore[static_cast<std::size_t>(k - 1)];
        for (int i = 1; i <= n; ++i) {
            line.clear();
            for (int j = 1; j <= n; ++j) AppendValue(line, m(i, j));
            lines.push_back(line);
        }
    }
    WriteWholeFile(e, kIndscalUnit, "INDSCAL.dat", lines);

    lines.clear();
    for (int k = 1; k <= looked; ++k) {
        if (e.Multi.CombinationMembers[static_cast<std::size_t>(k)] != 1) continue;
        const RealMatrix& c = e.Multi.Coordinates[static_cast<std::size_t>(k - 1)];
        for (int m = 1; m <= n; ++m) {
            if (m <= e.Multi.NonCrystallineFlags.size() && e.Multi.NonCrystallineFlags(m) != 0) continue;
            trov::FixedLine l;
            // A pattern beyond the stored coordinates gets zeros, so that each line still has
            // three values.
            for (int a = 1; a <= 3; ++a) l.F(m <= c.rows() ? c(m, a) : 0.0f, 6, 3);
            lines.push_back(l.str());
        }
    }
    WriteWholeFile(e, kIndscalStartFileUnit, "INDSCAL_start.dat", lines);
}

// The averaging that matches the run's number of data sets, without its files.
void AverageForRun(EngineState& e, RealMatrix& buffer, int n) {
    if (e.DataSetCount == 2) Average(e, buffer, n, 2, false);
    else Average(e, buffer, n, e.DataSetCount, true);
}

void ScalingInputForRun(EngineState& e, int n) {
    // Four data sets in mode 1 get no scaling files; AVERAGE_FOUR_MATRICES makes the same
    // exception, and the two must agree.
    if (e.DataSetCount == 4 && e.AnalysisMode == 1) return;
    WriteScalingInput(e, n, e.DataSetCount);
}

// The flags add up over the data sets: a pattern listed in one folder stays flagged for the whole
// run. The file is optional, and a list that breaks off keeps the flags read so far.
// NonCrystallineFlags must already have n elements.
void ReadNonCrystallineFlags(EngineState& e, int n) {
    if (!Exists("amorphous.dat") || !e.Units.Open(kFlagsUnit, "amorphous.dat", OpenStatus::Old)) return;
    std::int32_t count = 0;
    if (e.Units.ReadInts(kFlagsUnit, &count, 1) == ReadResult::Ok) {
        for (int j = 1; j <= count; ++j) {
            std::int32_t p = 0;
            if (e.Units.ReadInts(kFlagsUnit, &p, 1) != ReadResult::Ok) break;
            // Numbers that are no pattern of the run flag nothing.
            if (p >= 1 && p <= n) e.Multi.NonCrystallineFlags(p) = -1;
        }
    }
    e.Units.Close(kFlagsUnit, true);
}

// Data-set folder k cannot be used: the preparation stops.
void PreparationFailure(EngineState& e, int k, const std::string& errorLine, const std::string& box, int& status) {
    e.ErrorLog(errorLine + Padded(e.Multi.DataSets[static_cast<std::size_t>(k - 1)].FolderName, kFolderField));
    e.Message(box, "ZenTROV2 Error");
    // From here on everything is wound up for the caller: the matrices are released,
    // "data_sets.dat" is closed with the entries made so far, and the working directory is the
    // base folder again.
    ReleaseStore(e);
    e.Units.EndFile(kDataSetsUnit);
    e.Units.Close(kDataSetsUnit, true);
    GO_BACK(e);
    status = 1;
}

// Combination tables: one row of membership switches per combination, in the order made.
const std::vector<std::vector<int>>& CombinationTable(int dataSets) {
    // Pairs come first, then triples, then all sets together: 3 + 1 = 4 rows for three data sets
    // and 6 + 4 + 1 = 11 for four. PREPARE_FOR_MTROV adds the same numbers to FolderCount, so a
    // changed table needs a change there as well.
    static const std::vector<std::vector<int>> three = {{1, 1, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}};
    static const std::vector<std::vector<int>> four = {
        {1, 1, 0, 0}, {1, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 1, 0}, {0, 1, 0, 1}, {0, 0, 1, 1},
        {1, 1, 1, 0}, {1, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}};
    return dataSets == 3 ? three : four;
}

void FaultyCombination(EngineState& e, const std::string& name, bool twoDataSets) {
    if (twoDataSets) {
        // Cut to 10 characters because the padding below is an unsigned difference, which would
        // wrap around to a huge length for a longer name.
        std::string field = name.substr(0, std::min<std::size_t>(name.size(), 10));
        e.ErrorLog(" Error: Data set: " + std::string(10 - field.size(), ' ') + field + " generates a faulty " +
                   "correlation matrix");
    } else {
        e.ErrorLog(" Data set: " + TrimRight(name) + " generates a faulty " + "correlation matrix");
    }
    e.ErrorLog(" Data combination ignored");
    e.ErrorLog("");
}

// Makes and enters the combination's folder; false, with its error-log line, when it cannot.
bool EnterNewFolder(EngineState& e, const std::string& name) {
    int status = 0;
    // A folder that already exists counts as success, so a repeated run writes into the folders of
    // the one before.
    CREATE_DIRECTORY(e, name, status);
    if (status != 0) {
        e.ErrorLog(" Error: Cannot create folder: " + name);
        return false;
    }
    GOTO_DIRECTORY(e, name, status);
    if (status != 0) {
        e.ErrorLog(" Error: Cannot enter folder " + name);
        return false;
    }
    return true;
}

void TwoDataSetCombination(EngineState& e, RealMatrix& buffer, int n) {
    // Every switch is turned on because USEIT consults them even for two data sets; the limit of 2
    // passed below keeps the unused places out.
    for (int k = 1; k <= kMaxDataSets; ++k) e.Multi.CombinationMembers[static_cast<std::size_t>(k)] = 1;
    const std::string name = Name(e, 1) + "&" + Name(e, 2);
    Average(e, buffer, n, 2, false);
    int faulty = 0;
    // Checked before the folder is made, so a rejected average leaves nothing on disk.
    MATRIX_CHECK(buffer, n, faulty);
    if (faulty) return FaultyCombination(e, name, true);
    if (!EnterNewFolder(e, name)) return GO_BACK(e);
    WriteScalingInput(e, n, 2);
    const std::string description = Description(e, 1) + " + " + Description(e, 2);
    e.EntryCount += 1;
    NameResultFolder(e, e.EntryCount, name, description, {1, 2});
    AppendDataSetsEntry(e, name, description);
    WRITE_CORR(e, buffer, n);
    WRITE_LABELS(e, n);
    GO_BACK(e);
    // Set last, once the files are written; CLEAN_UP keeps the entries whose status is 1.
    e.FolderStatus(e.EntryCount) = 1;
}

void SeveralDataSetCombinations(EngineState& e, RealMatrix& buffer, int n) {
    for (const auto& row : CombinationTable(e.DataSetCount)) {
        // Switches left over from the previous row would otherwise bring its members into this
        // average.
        e.Multi.CombinationMembers.fill(0);
        std::string name, description;
        std::vector<int> members;
        for (int j = 1; j <= e.DataSetCount; ++j) {
            if (row[static_cast<std::size_t>(j - 1)] != 1) continue;
            e.Multi.CombinationMembers[static_cast<std::size_t>(j)] = 1;
            members.push_back(j);
            if (name.empty()) {
                name = Name(e, j);
                description = Description(e, j);
            } else {
                name += "&" + Name(e, j);
                description += " + " + Description(e, j);
            }
        }
        // The entry number is used up even if the combination is dropped below, so later
        // combinations keep the number that belongs to their row. A dropped one does not get
        // status 1 here.
        e.EntryCount += 1;
        const int entry = e.EntryCount;
        NameResultFolder(e, entry, name, description, members);
        // A data-set name may itself end in & or +. The helper turns that character into a blank,
        // which TrimRight then removes from the folder name.
        REMOVE_TRAIL_CH(name);
        REMOVE_TRAIL_CH(description);
        name = TrimRight(name);

        AverageForRun(e, buffer, n);
        int faulty = 0;
        MATRIX_CHECK(buffer, n, faulty);
        if (faulty) {
            FaultyCombination(e, name, false);
            continue;
        }
        if (!EnterNewFolder(e, name)) {
            GO_BACK(e);
            continue;
        }
        ScalingInputForRun(e, n);
        WRITE_CORR(e, buffer, n);
        WRITE_LABELS(e, n);
        GO_BACK(e);
        // Listed only after its files are written, so a faulty combination or one without a folder
        // does not appear in "data_sets.dat".
        AppendDataSetsEntry(e, name, description);
        e.FolderStatus(entry) = 1;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Preparation

void READ_DATA_TYPES(EngineState& e) {
    const int u = kDataSourcesUnit;
    std::int32_t mode = 0, startSwitch = 0;
    e.DataSetCount = 0;
    // The second number is read only if the first was; without both, no data set is taken and the
    // fallback below applies.
    bool header = e.Units.ReadInts(u, &mode, 1) == ReadResult::Ok &&
                  e.Units.ReadInts(u, &startSwitch, 1) == ReadResult::Ok;
    if (header) {
        e.AnalysisMode = mode;
        e.IndscalStartSwitch = startSwitch;
        std::string nameLine, descriptionLine, weightLine;
        while (e.DataSetCount < kMaxDataSets) {
            // A data set takes three lines, and an incomplete group ends the list. The weight line
            // must be there even in the modes that ignore it.
            if (!e.Units.ReadLine(u, nameLine) || !e.Units.ReadLine(u, descriptionLine) ||
                !e.Units.ReadLine(u, weightLine))
                break;
            float weight = 1.0f;
            // Only mode 1 reads the weight; in the other modes each data set counts with 1.
            if (e.AnalysisMode == 1) {
                std::string field = weightLine.substr(0, std::min(weightLine.size(), kWeightField));
                // A comma ends the field early, so text after it does not spoil the number.
                if (auto comma = field.find(','); comma != std::string::npos) field.resize(comma);
                const auto value = trov::ReadFixedReal(field, 5);
                // An unreadable weight ends the list here: this data set and those after it are
                // left out, the earlier ones stay.
                if (!value) break;
                weight = static_cast<float>(*value);
            }
            // A blank entry is passed over; it does not take a data set's place.
            const std::string name = Padded(nameLine, kFolderField);
            if (TrimRight(name).empty()) continue;
            DataSetEntry& d = e.Multi.DataSets[static_cast<std::size_t>(e.DataSetCount)];
            d.FolderName = name;
            d.Description = Padded(descriptionLine, kDescriptionField);
            d.Weight = weight;
            e.DataSetCount += 1;
        }
    }
    e.Units.Close(u, true);
    // With no usable data set the run falls back to a single one; PREPARE_FOR_MTROV sees the
    // cleared switch and returns early.
    if (e.DataSetCount == 0) {
        e.DataSetCount = 1;
        e.MultiDataSetRun = false;
        e.ErrorLog("Error: File data_sources.dat is incomplete");
    }
    e.FolderCount = e.DataSetCount;
}

void PREPARE_FOR_MTROV(EngineState& e, int& n, int& status) {
    status = 0;
    // Everything gathered by an earlier call is dropped, including the list of created folders
    // that CLEAN_UP uses to decide what it may remove.
    e.Multi = MultiDataSetState();
    // The fixed seed makes repeated runs draw the same random numbers.
    e.Scaling.Random.seed(ScalingState::kSeed);
    e.LabelsPresent = false;
    e.PatternLabels.clear();
    e.FolderName.assign(kMaxResultFolders, std::string());
    e.Multi.FolderDescription.assign(kMaxResultFolders, std::string());
    e.Multi.FolderMembers.assign(kMaxResultFolders, {});
    e.FolderStatus.Resize(kMaxResultFolders, 0);
    e.ClusterCount.Resize(kMaxResultFolders, 0);
    e.AnalysisMode = 0;
    e.DataSetCount = 0;
    std::error_code ec;
    // Must be taken before the first change of directory: GO_BACK returns here, and GOTO_DIRECTORY
    // only admits folders directly below it.
    e.BaseFolder = fs::current_path(ec).string();

    if (!Exists("data_sources.dat")) {
        e.MultiDataSetRun = false;
        e.ProgressLabel = "ZenTROV2";
        e.FolderCount = 1;
        return;
    }
    e.MultiDataSetRun = true;
    e.ProgressLabel = "mTROV";
    e.Units.Open(kDataSourcesUnit, "data_sources.dat", OpenStatus::Old);
    READ_DATA_TYPES(e);
    // One data set has nothing to be combined with, so it is handled as an ordinary single run and
    // no "data_sets.dat" is opened.
    if (!e.MultiDataSetRun || e.FolderCount == 1) {
        e.ProgressLabel = "ZenTROV";
        e.FolderCount = 1;
        e.MultiDataSetRun = false;
        return;
    }

    // Stays open until the combinations are done, because both passes and the combinations rely on
    // it for their entries.
    e.Units.Open(kDataSetsUnit, "data_sets.dat", OpenStatus::Unknown);
    e.Units.EndFile(kDataSetsUnit);
    e.Multi.MatrixStore.resize(static_cast<std::size_t>(e.DataSetCount));

    // First pass: every data set's matrix and its display coordinates.
    for (int k = 1; k <= e.DataSetCount; ++k) {
        DataSetEntry& d = e.Multi.DataSets[static_cast<std::size_t>(k - 1)];
        if (TrimRight(d.Description).empty()) d.Description = Padded(d.FolderName, kFolderField) + " data";
        e.EntryCount += 1;
        NameResultFolder(e, k, Name(e, k), Description(e, k), {k});

        int folderStatus = 0;
        GOTO_DIRECTORY(e, Name(e, k), folderStatus);
        if (folderStatus != 0)
            return PreparationFailure(e, k, "Error when trying to access folder: ",
                                      "Cannot access folder. See errorlog.txt", status);
        int readStatus = 0;
        INPUT_CORRELATION_MATRIX(e, k, n, readStatus);
        if (readStatus != 0)
            return PreparationFailure(e, k, "Error when trying to access correlation matrix in folder: ",
                                      "Cannot read correlation matrix. See errorlog.txt", status);
        // The first data set fixes the number of patterns; the later matrices are read at that
        // size.
        if (k == 1) e.SizeFor(n);
        const RealMatrix& slice = e.Multi.MatrixStore[static_cast<std::size_t>(k - 1)];
        // Turns correlations into distances between 0 and 1: r = 1 gives 0, r = 0 gives 0.5 and r
        // = -1 gives 1. INPUT_CORRELATION_MATRIX uses the inverse for files that hold distances.
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) e.CorrelationMatrix(i, j) = 0.5f - 0.5f * slice(i, j);

        // The scaling's log lines of this stage are not kept: no run log is open yet.
        e.Units.Open(e.LogUnit, {}, OpenStatus::Scratch);
        int estimate = 0, mmdsStatus = 0;
        MMDS(e, e.CorrelationMatrix, e.PlotCoordinates, e.WorkMatrix, e.CoordinateDistances, e.InputMatrixCopy,
             e.PatternNumbers, n, 1, estimate, 0, 0, true, mmdsStatus);
        e.Units.Close(e.LogUnit, false);
        // Of the six dimensions only the first three are kept, copied now because the next data
        // set overwrites PlotCoordinates. WriteScalingInput later writes them as start
        // coordinates.
        RealMatrix& coords = e.Multi.Coordinates[static_cast<std::size_t>(k - 1)];
        coords.Resize(n, 3);
        for (int i = 1; i <= n; ++i)
            for (int a = 1; a <= 3; ++a) coords(i, a) = e.PlotCoordinates(i, a);

        GO_BACK(e);
        AppendDataSetsEntry(e, Name(e, k), Description(e, k));
        e.FolderStatus(k) = 1;
    }

    int filled = 0;
    // Has to wait until all matrices are loaded, since a gap is filled with the mean of the other
    // data sets, and has to precede the combinations, which should average filled values.
    INSERT_MISSING_CORRELATIONS(e, filled, n);

    // Second pass: the filled matrices back to the folders, and the non-crystalline flags.
    e.Multi.NonCrystallineFlags.Resize(n, 0);
    for (int k = 1; k <= e.DataSetCount; ++k) {
        int folderStatus = 0;
        GOTO_DIRECTORY(e, Name(e, k), folderStatus);
        // Nothing may go to another folder when this one cannot be entered again.
        if (folderStatus != 0) continue;
        // One filled gap anywhere causes the matrices of all data sets to be written back. They go
        // out as correlations, even where the file held distances before.
        if (filled == 1) WRITE_CORRECTED_MATRIX(e, k, n);
        ReadNonCrystallineFlags(e, n);
        GO_BACK(e);
    }

    e.Multi.RemovedNonCrystalline = 0;
    // Mode 2 makes no combination folders, so FolderCount stays at the number of data sets.
    if (e.AnalysisMode != 2) {
        RealMatrix buffer(n, n);
        DATA_COMBINATIONS(e, buffer, n);
        // Indexed by the number of data sets, which is at least 2 at this point: three data sets
        // give 3 + 4 = 7 folders, four give 4 + 11 = 15.
        static constexpr int kCombinations[kMaxDataSets + 1] = {0, 0, 1, 4, 11};
        e.FolderCount += kCombinations[e.DataSetCount];
    }
    // Complete on disk now; the clean-up reads it back.
    e.Units.EndFile(kDataSetsUnit);
    e.Units.Close(kDataSetsUnit, true);
    // The combinations were the last step here to need the matrices.
    ReleaseStore(e);
    // The passes append their display coordinates to this stream; it stays in memory.
    e.Units.Open(kIndscalStartUnit, {}, OpenStatus::Scratch);
}

// ---------------------------------------------------------------------------------------
// Folders

bool IsPlainFolderName(const std::string& name) {
    // The name must be a single path component: the empty name and the two dot names would lead to
    // the current or the parent folder.
    if (name.empty() || name == "." || name == "..") return false;
    // The length 3 is passed so that the NUL character belongs to the set; without it the string
    // would end before the NUL.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

void CREATE_DIRECTORY(EngineState& e, const std::string& folder, int& status) {
    const std::string name = TrimRight(folder);
    // Failure is assumed, so each early return below reports it without further code.
    status = 1;
    if (!IsPlainFolderName(name)) return;
    std::error_code ec;
    const fs::path path = fs::current_path(ec) / name;
    if (ec) return;
    // The link itself is examined, so a link that leads nowhere also counts as existing and is
    // refused as no directory. An existing directory is accepted but not entered in
    // CreatedFolders, which keeps CLEAN_UP from removing it.
    if (fs::exists(fs::symlink_status(path, ec))) {
        status = fs::is_directory(path, ec) ? 0 : 1;
        return;
    }
    if (fs::create_directory(path, ec) && !ec) {
        // Stored in resolved form because CLEAN_UP resolves its path the same way before comparing
        // the strings.
        e.Multi.CreatedFolders.push_back(fs::weakly_canonical(path, ec).string());
        status = 0;
    }
}

void GOTO_DIRECTORY(EngineState& e, const std::string& folder, int& status) {
    status = 0;
    const std::string name = TrimRight(folder);
    std::error_code ec;
    bool ok = !name.empty();
    fs::path target;
    if (ok) {
        // Resolves links and dots and fails when the folder does not exist. The name is relative,
        // so the working directory must be the base folder at this point.
        target = fs::canonical(fs::path(name), ec);
        ok = !ec && fs::is_directory(target, ec);
    }
    if (ok && !e.BaseFolder.empty()) {
        // Only a folder directly inside the output folder, wherever links point.
        const fs::path base = fs::canonical(fs::path(TrimRight(e.BaseFolder)), ec);
        ok = !ec && target.parent_path() == base && target != base;
    }
    if (ok) {
        fs::current_path(target, ec);
        ok = !ec;
    }
    // Every failed test ends here, with the working directory unchanged.
    if (!ok) {
        e.ErrorLog("Error: Cannot enter folder:" + name);
        status = 1;
    }
}

void GO_BACK(EngineState& e) {
    std::error_code ec;
    fs::current_path(TrimRight(e.BaseFolder), ec);
}

// ---------------------------------------------------------------------------------------
// Matrices of the data sets

void INPUT_CORRELATION_MATRIX(EngineState& e, int k, int& n, int& status) {
    e.DataMatrixMode = false;
    status = 0;
    // A data matrix takes precedence: "correlations.txt" is opened for GEN_DIST to fill and then
    // read below like a supplied file. Both units are closed first so that it can be opened again
    // for reading.
    if (e.MultiDataSetRun && Exists("generate_matrix.dat")) {
        e.Units.Open(kDataMatrixUnit, "generate_matrix.dat", OpenStatus::Old);
        e.KeepFlags[kDataMatrixUnit] = 1;
        e.DataMatrixMode = true;
        e.Units.Open(kCorrelationUnit, "correlations.txt", OpenStatus::Unknown);
        // Later data sets keep the first data set's count: their matrices are read at that size.
        int rows = 0;
        GEN_DIST(e, e.CorrelationMatrix, e.InputMatrixCopy, rows, status);
        e.Units.Close(kDataMatrixUnit, true);
        e.Units.Close(kCorrelationUnit, true);
        if (status == 1) return;
    }
    auto fail = [&] {
        e.Units.Close(kCorrelationUnit, true);
        status = 1;
    };
    if (!Exists("correlations.txt") || !e.Units.Open(kCorrelationUnit, "correlations.txt", OpenStatus::Old))
        return fail();
    // Only the first data set is measured; for the others n must come in with the value found
    // then.
    if (k == 1) GET_LEN(e, n, kCorrelationUnit);
    // Tested before the matrix is allocated, so a bad count cannot lead to an empty or oversized
    // one.
    if (n < 1 || n > kCapacity) return fail();
    auto& store = e.Multi.MatrixStore;
    if (store.size() < static_cast<std::size_t>(k)) store.resize(static_cast<std::size_t>(k));
    RealMatrix& slice = store[static_cast<std::size_t>(k - 1)];
    slice.Resize(n, n);
    e.Units.Rewind(kCorrelationUnit);
    for (int i = 1; i <= n; ++i)
        if (e.Units.ReadReals(kCorrelationUnit, &slice(i, 1), n, slice.ld()) != ReadResult::Ok) return fail();
    // A zero first value marks a file of distances.
    if (slice(1, 1) < 0.01f)
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) slice(i, j) = 1.0f - 2.0f * slice(i, j);
    e.Units.Close(kCorrelationUnit, true);
}

void WRITE_MATRIX(EngineState& e, int k, int n, int unit) {
    const RealMatrix& slice = e.Multi.MatrixStore[static_cast<std::size_t>(k - 1)];
    e.Units.Rewind(unit);
    std::string line;
    for (int i = 1; i <= n; ++i) {
        line.clear();
        // Line i is taken from column i, which is the same as row i in a symmetric matrix.
        for (int j = 1; j <= n; ++j) AppendValue(line, slice(j, i));
        e.Units.Write(unit, line);
    }
    // Ends the file after the last row, so that nothing of a longer old file follows it.
    e.Units.EndFile(unit);
}

void WRITE_CORRECTED_MATRIX(EngineState& e, int k, int n) {
    e.Units.Open(kCorrelationUnit, "correlations.txt", OpenStatus::Unknown);
    WRITE_MATRIX(e, k, n, kCorrelationUnit);
    e.Units.Close(kCorrelationUnit, true);
}

void WRITE_CORR(EngineState& e, const RealMatrix& buffer, int n) {
    std::error_code ec;
    // The path is built from the working directory, so the combination's folder must have been
    // entered before the call.
    e.Units.Open(kCorrelationUnit, fs::current_path(ec) / "correlations.txt", OpenStatus::Unknown);
    e.Units.Rewind(kCorrelationUnit);
    std::string line;
    for (int i = 1; i <= n; ++i) {
        line.clear();
        for (int j = 1; j <= n; ++j) AppendValue(line, buffer(j, i));
        e.Units.Write(kCorrelationUnit, line);
    }
    e.Units.EndFile(kCorrelationUnit);
    e.Units.Close(kCorrelationUnit, true);
}

void WRITE_LABELS(EngineState& e, int n) {
    if (!e.LabelsPresent) return;
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) {
        // A pattern without a label gets a blank line, which keeps line i with pattern i.
        std::string label = i <= static_cast<int>(e.PatternLabels.size()) ? e.PatternLabels[static_cast<std::size_t>(i - 1)]
                                                                            : std::string();
        label.resize(24, ' ');
        lines.push_back(label);
    }
    WriteWholeFile(e, kLabelsUnit, "labels.dat", lines);
}

// Fills gaps position by position across the data sets; values below -1 count as missing. For 0.8,
// -99.9 and 0.6 the gap becomes 0.7, and where all sets lack a value it becomes 0. flag turns 1
// only if something was replaced, which tells the caller whether the files need rewriting.
void INSERT_MISSING_CORRELATIONS(EngineState& e, int& flag, int n) {
    flag = 0;
    auto& store = e.Multi.MatrixStore;
    const int sets = std::min<int>(e.DataSetCount, static_cast<int>(store.size()));
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
            double sum = 0.0;
            int count = 0;
            for (int k = 0; k < sets; ++k) {
                const float v = store[static_cast<std::size_t>(k)](i, j);
                if (v >= -1.0f) {
                    sum += v;
                    ++count;
                }
            }
            const float fill = count > 0 ? static_cast<float>(sum / count) : 0.0f;
            // A second loop is needed because the mean is known only after all data sets have been
            // looked at.
            for (int k = 0; k < sets; ++k) {
                float& v = store[static_cast<std::size_t>(k)](i, j);
                if (v < -1.0f) {
                    v = fill;
                    flag = 1;
                }
            }
        }
}

bool USEIT(const EngineState& e, int k, int i, int j) {
    // Tested first, so the matrix of a data set outside the combination is not touched.
    if (e.Multi.CombinationMembers[static_cast<std::size_t>(k)] != 1) return false;
    return e.Multi.MatrixStore[static_cast<std::size_t>(k - 1)](i, j) > -1.0f;
}

void AVERAGE_TWO_MATRICES(EngineState& e, RealMatrix& buffer, int n) {
    Average(e, buffer, n, 2, false);
    WriteScalingInput(e, n, 2);
}

void AVERAGE_THREE_MATRICES(EngineState& e, RealMatrix& buffer, int n) {
    Average(e, buffer, n, 3, true);
    WriteScalingInput(e, n, 3);
}

void AVERAGE_FOUR_MATRICES(EngineState& e, RealMatrix& buffer, int n) {
    Average(e, buffer, n, 4, true);
    if (e.AnalysisMode != 1) WriteScalingInput(e, n, 4);
}

// A single entry below -1, such as the mark left by Average, makes the matrix faulty, and the
// search stops there.
void MATRIX_CHECK(const RealMatrix& matrix, int n, int& flag) {
    flag = 0;
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
            if (matrix(i, j) < -1.0f) {
                flag = 1;
                return;
            }
}

// Cuts the flagged patterns out of all stored matrices and lowers n to the number left. With 5
// patterns and flags on 2 and 4, the list is 1 3 5 0 0, m becomes 3, and element (2, 3) of the
// smaller matrix comes from (3, 5) of the old one.
void REDUCE_MATRIX_CDS(EngineState& e, int& n) {
    if (e.Multi.RemovedNonCrystalline == 0) return;
    IntVector keep;
    SET_NUMBER_CDS(e, keep, n);
    int m = 0;
    while (m < keep.size() && keep(m + 1) != 0) ++m;
    for (auto& slice : e.Multi.MatrixStore) {
        RealMatrix reduced(m, m);
        for (int b = 1; b <= m; ++b)
            for (int a = 1; a <= m; ++a) reduced(a, b) = slice(keep(a), keep(b));
        slice = std::move(reduced);
    }
    n = m;
}

// Lists the unflagged patterns in ascending order and leaves zeros behind them; REDUCE_MATRIX_CDS
// takes the first zero as the end. Patterns beyond the flag vector count as unflagged.
void SET_NUMBER_CDS(const EngineState& e, IntVector& list, int n) {
    list.Resize(n, 0);
    int next = 0;
    for (int p = 1; p <= n; ++p)
        if (p > e.Multi.NonCrystallineFlags.size() || e.Multi.NonCrystallineFlags(p) == 0) list(++next) = p;
}

void DATA_COMBINATIONS(EngineState& e, RealMatrix& buffer, int n) {
    // A copy, so a reduction changes the size used for the combinations but not the caller's n.
    int size = n;
    REDUCE_MATRIX_CDS(e, size);
    if (e.DataSetCount == 2) TwoDataSetCombination(e, buffer, size);
    else if (e.DataSetCount >= 3) SeveralDataSetCombinations(e, buffer, size);
}

// ---------------------------------------------------------------------------------------
// Report frame and the end of the run

void WRITE_TITLE(EngineState& e, int k) {
    const std::string dashes = " " + std::string(100, '-');
    const std::string text = TrimRight(e.Multi.FolderDescription[static_cast<std::size_t>(k - 1)]);
    const int length = static_cast<int>(text.size());
    // Centres the text between the 100 dashes: 40 characters get 30 blanks in front. Longer text
    // than fits still gets one blank, which also keeps the count from going negative.
    const int pad = std::max(1, (100 - length) / 2);
    e.Log(dashes);
    e.LogBlank();
    e.Log(std::string(static_cast<std::size_t>(pad), ' ') + text);
    e.LogBlank();
    e.Log(dashes);
    e.LogBlank();
}

void WRITE_REPORT_HEADERS(EngineState& e, int k) {
    const std::string line = TrimRight(e.Multi.FolderDescription[static_cast<std::size_t>(k - 1)]) + ":";
    e.Units.Write(kBriefReportUnit, line);
    e.Units.Write(kLongReportUnit, line);
}

// Blanks out one closing + or & and leaves the length as it is, so callers trim afterwards. Text
// made of blanks only is left alone.
void REMOVE_TRAIL_CH(std::string& text) {
    const auto last = text.find_last_not_of(' ');
    if (last == std::string::npos) return;
    if (text[last] == '+' || text[last] == '&') text[last] = ' ';
}

void CLEAN_UP(EngineState& e) {
    if (e.AnalysisMode != 0) return;
    GO_BACK(e);
    const fs::path base = TrimRight(e.BaseFolder);

    struct Entry {
        std::string name, description;
        int folder = 0;  // the result folder of the same name, 0 for none
    };
    // The entries are read into memory first because the same file is rewritten below from its
    // start.
    std::vector<Entry> entries;
    if (e.Units.Open(kDataSetsUnit, base / "data_sets.dat", OpenStatus::Old)) {
        Entry x;
        while (static_cast<int>(entries.size()) < kMaxResultFolders && e.Units.ReadLine(kDataSetsUnit, x.name) &&
               e.Units.ReadLine(kDataSetsUnit, x.description)) {
            x.name = TrimRight(x.name);
            // x is used again for each entry, so the folder number of the one before must be
            // cleared.
            x.folder = 0;
            for (int k = 1; k <= std::min(e.FolderCount, kMaxResultFolders); ++k)
                if (TrimRight(e.FolderName[static_cast<std::size_t>(k - 1)]) == x.name) {
                    x.folder = k;
                    break;
                }
            // In debug mode a folder with status 2 is treated as accepted, which keeps it and its
            // files for inspection.
            if (e.Debug && x.folder > 0 && e.FolderStatus(x.folder) == 2) e.FolderStatus(x.folder) = 1;
            entries.push_back(x);
        }
    }

    // Entries are judged by the status of their own folder; one that names no result folder
    // of this call was not made here and is left alone.
    e.Units.Rewind(kDataSetsUnit);
    std::vector<std::string> accepted;
    bool rejected = false;
    for (const Entry& x : entries) {
        if (x.folder == 0 || e.FolderStatus(x.folder) == 1) {
            e.Units.Write(kDataSetsUnit, x.name);
            e.Units.Write(kDataSetsUnit, TrimRight(x.description));
            accepted.push_back(x.name);
            continue;
        }
        rejected = true;
        int status = 0;
        GOTO_DIRECTORY(e, x.name, status);
        // The names are relative, so the files may be deleted only if the folder was really
        // entered; otherwise files of the same name in the base folder would go.
        if (status == 0) {
            std::error_code ec;
            fs::remove("INDSCAL.dat", ec);
            fs::remove("INDSCAL_start.dat", ec);
        }
        // Left before the removal, so that the folder about to be deleted is not the working
        // directory.
        GO_BACK(e);
        const fs::path folder = base / x.name;
        std::error_code ec;
        const std::string made = fs::weakly_canonical(folder, ec).string();
        const auto& created = e.Multi.CreatedFolders;
        // Only a folder this call made, and only when nothing is left in it.
        if (IsPlainFolderName(x.name) && std::find(created.begin(), created.end(), made) != created.end() &&
            fs::is_directory(fs::symlink_status(folder, ec)) && fs::is_empty(folder, ec))
            fs::remove(folder, ec);
        e.ErrorLog("");
        e.ErrorLog("Warning: Folder:" + folder.string() + " unused because there are no valid averaging results");
    }
    // Cuts off what remains of the old list when fewer entries were written than read.
    e.Units.EndFile(kDataSetsUnit);

    e.Units.Open(e.LogUnit, base / "TROVlog.txt", OpenStatus::Unknown, true);
    if (rejected) {
        // Besides the duplicates note, a rejection changes the heading of the list, adds a message
        // box and puts further remarks after the names.
        e.LogBlank();
        e.Log("NOTE:");
        e.Log("Some expected folders are missing. This is because");
        e.Log("there are duplicate sets of data which render the ");
        e.Log("use of dynamical weighting invalid.");
        e.LogBlank();
        e.Log("The data combinations remaining are:");
        e.LogBlank();
        e.Message(" Warning: All or some data sets are the same.", " ZenTROV2 warning ");
    } else {
        e.Log("The data combinations used are:");
        e.LogBlank();
    }
    for (const auto& name : accepted) e.Log("      " + name);
    if (rejected) {
        e.LogBlank();
        e.Log("Note also that some of the above data sets (without an & in their name) ");
        e.Log("are duplicates of each other.");
        e.LogBlank();
        e.Log("Any amorphous samples have been removed from combined data sets");
        e.LogBlank();
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    e.LogBlank();
    e.Log("Calculation completed at local time: " + ClosingTimeText(local));
    // The offset is in seconds east of UTC: 3600 gives 60 minutes, and zones to the west give
    // negative numbers.
    e.Log("(The time difference with respect to GMT (UTC) is:" + trov::FixedI(local.tm_gmtoff / 60, 5, true) +
          " minutes.)");
    e.LogBlank();
    e.Units.EndFile(e.LogUnit);
    e.Units.Close(e.LogUnit, true);
    e.Units.Close(kDataSetsUnit, true);
}

}  // namespace trovclus
