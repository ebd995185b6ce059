#pragma once
// The run window's list of a data folder's files: a date column and a name column, sorted
// by either with the order toggled at every sort. Data-set loading fills it and takes the
// files in the order it shows; the window only draws it.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "app/runs/folder_listing.h"

namespace trov::app {

struct FileListColumn {
    std::string caption;
    std::string tag;
    std::int32_t widthTwips;  // -1: as wide as the list
};

struct FileListEntry {
    std::string dateText;            // what the date column shows
    std::string name;                // the file name, no folder
    std::optional<std::time_t> date; // the date behind the text; none when the text is no date
};

class RunFileList {
public:
    // The two columns "Date" (tag "DATE", 2000 twips) and "Directory And File" (tag
    // "String", the list's width), both left-aligned; columns made before are replaced.
    void SetupColumns();
    // Removes every entry; the columns and the sort order stay.
    void Clear();
    // Appends the file: its date as the regional date and time, its name.
    void Add(const FolderFile& file);
    // Appends an entry as given (a date text that is no date sorts as an empty text).
    void Add(FileListEntry entry);
    // Sorts by the column (1-based), the order toggled first: the first sort of a list is
    // descending, the next ascending, and so on. By the date column the entries go by their
    // date as "YYYYMMDDhhmmss" (an entry without a date as an empty text); by a text column
    // ignoring case. Entries of equal keys keep their order.
    void Sort(int column);
    // The name of the entry at the position (1-based); empty outside the list.
    std::string NameAt(int position) const;

    const std::vector<FileListColumn>& Columns() const { return columns_; }
    const std::vector<FileListEntry>& Entries() const { return entries_; }
    int Count() const { return static_cast<int>(entries_.size()); }
    bool Descending() const { return descending_; }
    // The column of the last sort (1-based), 0 before any.
    int SortColumn() const { return sortColumn_; }

private:
    std::vector<FileListColumn> columns_;
    std::vector<FileListEntry> entries_;
    bool descending_ = false;
    int sortColumn_ = 0;
};

}  // namespace trov::app
