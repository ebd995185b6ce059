/*
 * Holds the file entries and puts them in order through a separate list of sort keys. Adding
 * appends without sorting, so an order lasts until the next addition, and positions read by NameAt
 * refer to the order of that moment.
 */
#include "app/runs/run_file_list.h"

#include <algorithm>

#include "app/core/helpers.h"
#include "app/core/regional_format.h"

namespace trov::app {

namespace {

// "YYYYMMDDhhmmss": text order is time order.
std::string SortableDate(const std::optional<std::time_t>& date) {
    if (!date) return {};
    std::tm local{};
    // A time that cannot be turned into local time sorts like a missing date.
    if (!localtime_r(&*date, &local)) return {};
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return text;
}

}  // namespace

void RunFileList::SetupColumns() {
    columns_ = {{"Date", "DATE", 2000}, {"Directory And File", "String", -1}};
}

void RunFileList::Clear() { entries_.clear(); }

void RunFileList::Add(const FolderFile& file) {
    entries_.push_back({RegionalDateTimeText(file.date), file.name, file.date});
}

void RunFileList::Add(FileListEntry entry) { entries_.push_back(std::move(entry)); }

void RunFileList::Sort(int column) {
    descending_ = !descending_;
    sortColumn_ = column;
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const FileListEntry& e = entries_[i];
        // A column other than 1 and 2 gives empty keys throughout: the entries stay put, yet the
        // direction has still toggled.
        keys.emplace_back(column == 1 ? SortableDate(e.date) : Lower(column == 2 ? e.name : std::string()), i);
    }
    const bool descending = descending_;
    std::stable_sort(keys.begin(), keys.end(), [descending](const auto& a, const auto& b) {
        // Swapping the operands keeps the comparison strict, so equal keys hold their order in
        // both directions.
        return descending ? b.first < a.first : a.first < b.first;
    });
    std::vector<FileListEntry> sorted;
    sorted.reserve(entries_.size());
    // Each index occurs once in the keys, so no entry is moved from twice.
    for (const auto& key : keys) sorted.push_back(std::move(entries_[key.second]));
    entries_ = std::move(sorted);
}

std::string RunFileList::NameAt(int position) const {
    if (position < 1 || position > Count()) return {};
    return entries_[static_cast<std::size_t>(position - 1)].name;
}

}  // namespace trov::app
