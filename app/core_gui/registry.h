#pragma once
// Reads from the program's registry: the INI-format file "registry.ini" in the per-user folder,
// which holds the install folders that the program looks up (outside structure viewers, the
// system information tool). Sections name keys with their root, as in
// [HKEY_LOCAL_MACHINE\SOFTWARE\Foo]; a line "name"="text" holds a text value,
// "name"=dword:0000002a a 32-bit number, and @ names the key's default value.

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/automation/variant.h"

namespace trov::app {

constexpr std::uint32_t HKEY_CLASSES_ROOT = 0x80000000;
constexpr std::uint32_t HKEY_CURRENT_USER = 0x80000001;
constexpr std::uint32_t HKEY_LOCAL_MACHINE = 0x80000002;
constexpr std::uint32_t HKEY_USERS = 0x80000003;

std::filesystem::path RegistryFile();

// The value as text (a text value) or as a 32-bit number (a number value); the empty text
// when the key or value is missing, of another type, or the root is unknown.
Variant GetRegValue(std::uint32_t rootKey, const std::string& keyPath, const std::string& valueName);

}  // namespace trov::app
