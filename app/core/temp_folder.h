#pragma once
// Private temporary folders: made fresh by mkdtemp (mode 0700) in the per-user temporary folder
// ($TMPDIR when set and not empty, else /tmp), never under a fixed name.

#include <filesystem>
#include <string>
#include <string_view>

namespace trov::app {

// The per-user temporary folder the private folders are made in.
std::filesystem::path TempBaseFolder();

// A new folder named prefix followed by six characters; empty when it cannot be made. The
// caller removes it.
std::filesystem::path MakePrivateFolder(const std::string& prefix = "ptrov_");

// Whether a name is one MakePrivateFolder gives: the prefix and six letters or digits.
bool IsPrivateFolderName(std::string_view name, std::string_view prefix = "ptrov_");

// A private folder removed with everything in it when the object goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "ptrov_");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // False when the folder could not be made.
    bool ok() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace trov::app
