#pragma once
// Record names of a pattern database. The pattern library keeps the first 63 characters of a
// name and does not refuse one that is already there, so a window that adds records asks here
// for a name no record has; each row then reaches its own record.

#include <functional>
#include <string>
#include <string_view>

namespace trov::app {

class DataArchive;

// The name as the library stores it (its first 63 characters) when no record has it; else
// "name (2).ext", "name (3).ext" ... (the number before the extension, the name shortened so
// that the whole stays within 63 characters), the first that is free.
std::string UniqueRecordName(std::string_view name, const std::function<bool(const std::string&)>& taken);
std::string UniqueRecordName(const DataArchive& database, std::string_view name);

}  // namespace trov::app
