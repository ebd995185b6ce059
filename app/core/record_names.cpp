/*
 * Finds a record name that is still free after truncation to the stored length, by numbering the
 * stem until the caller's predicate accepts a candidate.
 */
#include "app/core/record_names.h"

#include <algorithm>

#include "app/core/data_archive.h"
#include "pattern/pattern_archive.h"

namespace trov::app {

namespace {

constexpr std::size_t kStored = trov::pattern::kMaxRecordName;

}  // namespace

std::string UniqueRecordName(std::string_view name, const std::function<bool(const std::string&)>& taken) {
    const std::string stored(name.substr(0, kStored));
    if (!taken(stored)) return stored;
    // The number goes before the extension; a leading point ("\.hidden") is no extension.
    const std::size_t dot = name.rfind('.');
    // A long tail after the last point counts as part of the stem, leaving room for the stem and
    // number.
    const bool hasExtension = dot != std::string_view::npos && dot > 0 && name.size() - dot < kStored / 2;
    const std::string_view stem = hasExtension ? name.substr(0, dot) : name;
    const std::string_view extension = hasExtension ? name.substr(dot) : std::string_view();
    for (unsigned long n = 2;; ++n) {
        const std::string tail = " (" + std::to_string(n) + ")" + std::string(extension);
        // The tail is kept whole and the stem gives way: " (2).dat" takes 8 of 63 characters,
        // leaving 55.
        const std::size_t room = tail.size() < kStored ? kStored - tail.size() : 0;
        std::string candidate = std::string(stem.substr(0, room)) + tail;
        candidate.resize(std::min(candidate.size(), kStored));
        if (!taken(candidate)) return candidate;
    }
}

std::string UniqueRecordName(const DataArchive& database, std::string_view name) {
    // Index 0 means that no record has the name.
    return UniqueRecordName(name, [&](const std::string& candidate) { return database.ItemIndex(candidate) != 0; });
}

}  // namespace trov::app
