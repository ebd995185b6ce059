#pragma once
// What a results window keeps beside the views of one results folder: the listing of the
// dendrogram's groups, the take-over of an edited dendrogram with its archived copies, the
// membership file of the current groups and the labelled copies of the pie and dendrogram
// files. The files, log texts and group names differ between the windows, so they come in as
// parameters.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace trov::app {

// The fields of a results text file: a field ends at a comma or a line end, leading blanks
// are skipped, a field in double quotes may hold commas. Empty when the file cannot be read.
// No more than maxFields are read.
std::vector<std::string> ReadTextFields(const std::filesystem::path& file,
                                        std::size_t maxFields = std::numeric_limits<std::size_t>::max());

// The group table a dendrogram view fills: group g's j-th member at (j, g), both from 1; a
// member below 1 ends a group, a group whose first member is below 1 ends the table.
class GroupTable {
public:
    GroupTable() = default;
    explicit GroupTable(int n) : n_(n), cells_(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0) {}
    // The table of the groups given, sized to their members.
    static GroupTable Of(const std::vector<std::vector<std::int32_t>>& groups);
    int size() const { return n_; }
    std::int32_t at(int member, int group) const;
    void set(int member, int group, std::int32_t object);
    // The view's layout: group after group, n members each.
    std::int32_t* data() { return cells_.data(); }
    // The groups in order, each its members in order.
    std::vector<std::vector<std::int32_t>> Groups() const;

private:
    int n_ = 0;
    std::vector<std::int32_t> cells_;
};

// Group names: "A" to "Z", then one letter repeated, one more time for every further 26
// groups ("AA" ... "ZZ", "AAA" ...).
std::string RepeatedLetterGroupName(int group);

// The listing's text: header (cut level as 1 - cut, three decimals), then per group
// "Group " name " (" count "):", one "Sample # " line per member (number right-aligned in
// five characters, a tab, its label) and one line feed.
struct ClusterListing {
    std::string text;
    int groups = 0;
};
ClusterListing ClusterListingText(float cut, const GroupTable& groups,
                                  const std::function<std::string(int group)>& groupName,
                                  const std::function<std::string(std::int32_t object)>& label);

// "clusters.dat": label, tab, group number, one line per member. False when it cannot be written.
bool WriteClustersFile(const std::filesystem::path& file, const GroupTable& groups,
                       const std::function<std::string(std::int32_t object)>& label);

// The listing's message: the text, or the note that it went to the log when it is empty or
// 1024 characters or longer.
std::string ClusterListingMessage(const std::string& text);

// "update.dat" from the groups: "object    group" per member. Deleted again when no line was
// written. Answers the number of lines.
int WriteUpdateFile(const std::filesystem::path& folder, const GroupTable& groups,
                    const std::string& fileName = "update.dat");
// The same from the groups in order, each its members in order (no n x n table).
int WriteUpdateFile(const std::filesystem::path& folder, const std::vector<std::vector<std::int32_t>>& groups,
                    const std::string& fileName = "update.dat");

// "update.dat" from the groups of a tree file at its own cut level, for a tree no view has shown.
// Deleted when the tree cannot be read. Answers the number of lines; groupsOut and cutOut, when
// given, take the groups (as the view lists them) and the cut.
int WriteUpdateFileOfTree(const std::filesystem::path& folder, const std::filesystem::path& treeFile,
                          std::vector<std::vector<std::int32_t>>* groupsOut = nullptr, float* cutOut = nullptr,
                          const std::string& fileName = "update.dat");

// "update.dat" after a forced change: the groups of the tree the take-over records
// ("tree_mod.dat" when there, else "dendrogram.dat") at its own cut. Answers them and the cut.
struct RecordedTreeGroups {
    std::vector<std::vector<std::int32_t>> groups;
    float cut = 0;
};
RecordedTreeGroups WriteUpdateFileOfRecordedTree(const std::filesystem::path& folder);

// The text with every line feed that ends a line alone made CR LF, as the run log's lines end.
std::string WithLogLineEnds(const std::string& text);
// Appends lines to a log file, each ended by CR LF; a line feed alone inside one becomes CR LF.
void AppendLogLines(const std::filesystem::path& log, const std::vector<std::string>& lines);

// The texts and file names the take-over of a dendrogram uses.
struct DendrogramBookkeepingNames {
    std::string logFile = "TROVlog.txt";
    std::string originalSaved = "Original dendrogram saved as ";
    std::string previousSaved = "Previous dendrogram saved as ";
    std::string initialGroups = "Initial Program group assignments";
    std::string userChanged = "User manually changed dendrogram at ";
    std::string listing = "Listing group members...";
};

// How the windows read and write the tree files of a take-over.
struct DendrogramFileRules {
    // A first line beginning with "TITLE" becomes "TITLE " in the new tree instead of going.
    bool keepTitleWord = false;
    // Lines are read whole, as written; otherwise as fields (leading blanks dropped, a comma
    // ending one).
    bool wholeLines = false;
    // Leaf lines the index copy numbers when the count line is no number.
    int recordCount = 1;
    // An edit shorter than its count line says (labels and joins) replaces nothing.
    bool wholeTreeOnly = false;
};

// What the take-over asks of its window.
struct DendrogramBookkeepingHooks {
    std::function<void()> writeUpdateFile;                                  // before the take-over
    std::function<void(const std::filesystem::path& dendrogram)> pseudoPie;  // pies of the new tree
    std::function<void()> listGroups;                                       // the listing, log only
    std::function<std::string()> now;                                       // date and time as shown
};

// The dendrogram bookkeeping after new data (newData) or an edit the view saved as
// "tree_mod.dat": keep a copy of the replaced tree, write the new one, its index-numbered and
// clean copies, the pseudo pies, and log. An empty or unreadable "tree_mod.dat" replaces
// nothing, is removed and leaves a line in the error log. Files are written beside and then
// renamed into place; the first failure stops with the tree and its backups as they were.
// Answers whether a take-over ran.
bool RecordDendrogramEdit(const std::filesystem::path& folder, bool newData, bool& initialGroups,
                          float& userTreeCutoff, const DendrogramBookkeepingHooks& hooks,
                          const DendrogramBookkeepingNames& names = {}, const DendrogramFileRules& rules = {});

// Writes the index-numbered dendrogram from a labelled one. False when the source has no content.
bool WriteIndexDendrogram(const std::filesystem::path& from, const std::filesystem::path& to,
                          const DendrogramFileRules& rules = {});

// The labels put into "pie.dat" and "dendrogram.dat" (the numbered originals kept as
// "pie_index.dat" and "dendrogram_index.dat"), "indexes.dat" and the "_wells" copies.
// labels[k - 1] is object k's label. Fewer than three objects: nothing is rewritten but
// "indexes.dat" (the window shows no dendrogram then). False at the first failure.
// names, when given, are the names the views draw for the labels (WriteViewNames).
bool WriteLabelledResultFiles(const std::filesystem::path& folder, const std::vector<std::string>& labels,
                              const std::vector<std::string>& names = {});

// Keeps beside the views' files the names they draw for their labels (the views' names file): a
// line for each label whose name (without the blanks around it, a control character as a
// blank) is another; the file goes when no name is. names[k] is labels[k]'s. False when it could
// not be written or removed.
bool WriteViewNames(const std::filesystem::path& folder, const std::vector<std::string>& labels,
                    const std::vector<std::string>& names);

}  // namespace trov::app
