#pragma once
// The engine's files on fixed handles ("units"): each unit is one sequential text file with
// a position. Reading takes whole lines or free-format values; a write replaces everything
// from the position on with one line, so a file that is rewound and written anew ends after
// what was written. Contents are held in memory and written back when the unit is closed or
// flushed; a file that cannot be created or written back is recorded, never passed over.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace trovclus {

// Fixed handles of one result folder's file set.
inline constexpr int kLogUnit = 7;           // "TROVlog.txt"
inline constexpr int kErrorUnit = 12;        // "errorlog.txt"
inline constexpr int kCorrelationUnit = 21;  // "correlations.txt"
inline constexpr int kDendrogramUnit = 22;   // "dendrogram.dat"
inline constexpr int kMmdsUnit = 23;         // "mmds.dat"
inline constexpr int kScreeUnit = 24;        // "scree.dat"
inline constexpr int kPcaUnit = 25;          // "pca.dat"
inline constexpr int kMembershipUnit = 26;   // "membership.dat" or "update.dat"
inline constexpr int kSilhouetteUnit = 27;   // "silhouettes.dat"
inline constexpr int kMstUnit = 28;          // "mst.dat"
inline constexpr int kBriefReportUnit = 29;  // "brief_report.tmp"
inline constexpr int kLongReportUnit = 30;   // "long_report.tmp"
inline constexpr int kFlagsUnit = 31;        // "amorphous.dat" (or "qtrov.dat")
inline constexpr int kPcaNaUnit = 32;        // "pca_na.dat"
inline constexpr int kMmdsNaUnit = 33;       // "mmds_na.dat"
inline constexpr int kCutPointsUnit = 34;    // "cut_points.dat"
inline constexpr int kFuzzyUnit = 35;        // "fuzzy.dat"
inline constexpr int kScratchUnit = 36;      // unnamed silhouette listing
inline constexpr int kExtraInfoUnit = 37;    // "extra_info.dat"
inline constexpr int kIndscalStartUnit = 38; // start coordinates of the weighting of data types
inline constexpr int kDataMatrixUnit = 40;   // "generate_matrix.dat"
inline constexpr int kDeleteUnit = 99;       // a file being deleted

enum class OpenStatus {
    Old,      // the file must exist
    Unknown,  // created when absent
    Scratch,  // unnamed, never on disk
};

enum class ReadResult { Ok, End, Bad };

class UnitTable {
public:
    UnitTable() = default;
    UnitTable(const UnitTable&) = delete;
    UnitTable& operator=(const UnitTable&) = delete;
    // Whatever is still open is closed and kept, as at the end of a program.
    ~UnitTable();

    // Opens (or re-binds) a unit; positioned at the start, or at the end with append.
    // False when an "old" file does not exist or cannot be read, or when a new file cannot be
    // created: the unit is then still bound to its name (its lines are kept in memory and
    // its saving fails again), so that no line goes to another file.
    bool Open(int unit, const std::filesystem::path& name, OpenStatus status, bool append = false);
    // Closing a unit that is not open does nothing. False when a kept file could not be
    // written back.
    bool Close(int unit, bool keep);
    void CloseAll(bool keep);
    bool IsOpen(int unit) const;
    // Writes what a unit holds to its file now, leaving it open; false when that fails.
    bool Flush(int unit);
    // The files that could not be created or written since the last call, each named once.
    std::vector<std::filesystem::path> TakeWriteFailures();
    // The unit a file is open on, or 0.
    int UnitOf(const std::filesystem::path& name) const;

    // One record. A unit written without being opened is bound to "fort.<unit>" first.
    void Write(int unit, std::string_view line);
    void Rewind(int unit);
    void Backspace(int unit);
    // Ends the file at the current position.
    void EndFile(int unit);
    // Next line without its end; false at the end of the file.
    bool ReadLine(int unit, std::string& line);

    // Free-format reads: a read starts at the next line, takes count values separated by
    // blanks, tabs, commas or line ends (going on over further lines as needed) and passes
    // over the rest of its last line. Values go to out[0], out[stride], ...
    ReadResult ReadReals(int unit, float* out, int count, std::ptrdiff_t stride = 1);
    ReadResult ReadInts(int unit, std::int32_t* out, int count, std::ptrdiff_t stride = 1);
    // rows reads of count reals each, as that many ReadReals calls make them: read r puts its
    // values at out[r * rowStride + k * stride]. Where every read is one line of the file
    // (the rule for a matrix), the lines are parsed side by side; otherwise one after another.
    // When a read fails, what the reads after it leave in out is not defined.
    ReadResult ReadRealRows(int unit, float* out, int rows, int count, std::ptrdiff_t stride, std::ptrdiff_t rowStride);
    // Counts the lines that hold anything but separators, then rewinds.
    int CountValueLines(int unit);

    // The whole text of a unit, for tests and for routines that inspect what they wrote.
    std::string Content(int unit) const;
    // A number that changes whenever what a unit holds may have changed (opened, written,
    // ended): values read from a unit of the same version are the same. 0 when not open.
    std::uint64_t Version(int unit) const;

private:
    struct Unit {
        std::filesystem::path path;  // empty for a scratch unit
        std::string text;
        std::size_t pos = 0;
        bool dirty = false;
        std::uint64_t version = 0;
    };
    Unit* Find(int unit);
    template <class T, class Parse>
    ReadResult ReadValues(int unit, T* out, int count, std::ptrdiff_t stride, Parse parse);
    bool Save(Unit& u);
    void Failed(const std::filesystem::path& path);

    std::uint64_t Changed() { return ++lastVersion_; }

    std::map<int, Unit> units_;
    std::uint64_t lastVersion_ = 0;
    std::vector<std::filesystem::path> failures_;
};

}  // namespace trovclus
