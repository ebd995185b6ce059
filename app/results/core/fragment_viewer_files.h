#pragma once
// The fragment viewer's files without a window: the names of the fragments of a coordinates
// file, the matching of the picked labels of "selected.dat" against them, the cluster table of
// "clusters.dat", and the combined geometry file "search.dat" that holds only the picked
// fragments, each with its cluster line, for the superposition.

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/given_labels.h"

namespace trov::app {

inline constexpr const char* kFragmentMarker = "**FRAG**";

// A header line of a coordinates file: the structure's reference code, the fragment's number
// within it and the name the viewer lists it by (ABCDEF, ABCDEF_03, ABCDEF_12).
struct FragmentHeader {
    std::string refcode;
    int number = 0;
    std::string name;
};

bool IsFragmentHeader(const std::string& line);
// The reference code is the text before the marker, trimmed; the number the integer part of the
// line's last blank-separated field. Throws when that field holds no number.
FragmentHeader ReadFragmentHeader(const std::string& line);
std::string FragmentName(const std::string& refcode, int number);

// Whether a line of "selected.dat" (blanks around it ignored) names the fragment: its name
// itself, whatever "_" the refcode holds; else without "_" the line names fragment 1 of a
// structure, and with it the number after the last "_" counts and the name is the part before
// it for fragment 1, else the whole line.
bool SelectedLineMatches(const std::string& line, const FragmentHeader& fragment);

// The label a run gives each fragment of its coordinates file, in file order: the refcode, and
// where several fragments share one, each with "_" and its place among them (01, 02 ...), cut to
// 11 characters. Two structures whose names were cut to the same refcode (two CIFs
// "sample_batch1.cif" and "sample_batch2.cif" both "sample_b") are told apart so.
std::vector<std::string> RunLabels(const std::vector<FragmentHeader>& fragments);

// "clusters.dat": per line the first TAB-separated field as label and the last as cluster.
struct ClusterEntry {
    std::string label;
    std::string cluster;
};
// Every line is read (the file may hold more than the window's objects). Throws when the file
// cannot be read.
std::vector<ClusterEntry> ReadClusterTable(const std::filesystem::path& file);
// The cluster of the first entry whose label is the given one, 0 when none (or no number).
int ClusterNumberOf(const std::vector<ClusterEntry>& table, const std::string& label);

// Writes "search.dat" from the coordinates file: every line as it is when there is no
// selection, else only the picked fragments (header without trailing blanks, "CLUS" TAB cluster,
// atom lines). Lines end with CR LF. selected: the lines of "selected.dat", or null when that
// file does not exist. A line picks the fragment whose run label (RunLabels) it is; a line that
// is no fragment's run label picks those it names (SelectedLineMatches). Answers the names of the
// fragments written, in file order; unshown, when given, gets the picked lines (blanks around
// them removed) that pick no fragment. A fragment whose run label the names as given hold is
// named by its name as given. Throws when a file cannot be read or written or a header holds no
// number.
std::vector<std::string> WriteSearchFile(const std::filesystem::path& coordinates,
                                         const std::filesystem::path& searchFile,
                                         const std::vector<std::string>* selected,
                                         const std::vector<ClusterEntry>& clusters,
                                         std::vector<std::string>* unshown = nullptr, const GivenLabels& given = {});

// The viewer's preparation in folder F: "clusters.dat" and, when it exists, "selected.dat" of F
// read, "search.dat" of F written from the coordinates file. Answers the list's names (by the
// names as given kept in F, where it keeps any). Throws
// as the parts above do (a missing "clusters.dat" too).
std::vector<std::string> BuildSearchFile(const std::filesystem::path& folder, const std::filesystem::path& coordinates,
                                         std::vector<std::string>* unshown = nullptr);

// The message naming picks that cannot be shown; empty when every pick is shown.
std::string UnshownPicksMessage(const std::vector<std::string>& unshown, const std::filesystem::path& coordinates);

}  // namespace trov::app
