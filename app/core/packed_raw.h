#pragma once
// Diffractometer RAW files that come packed in a ZIP container together with an inventory.

#include <optional>
#include <string>
#include <string_view>

namespace trov::app {

// The inventory of a packed RAW file names the RAW file inside the container in its first 50
// characters: the text up to the first NUL, tab, carriage return or line feed, blanks around it
// removed, "\" taken as "/". Empty when the inventory is shorter than 50 characters or the name
// is not a plain relative path (absolute, or with a ".." component).
std::optional<std::string> RawNameFromInventory(std::string_view inventory);

constexpr const char* kRawInventoryFile = "Inventory.dat";
constexpr std::size_t kRawInventoryLength = 50;

}  // namespace trov::app
