#pragma once
// A fresh private folder in the per-user temporary folder ("ptrov_" and a name from mkdtemp,
// mode 0700), removed with everything in it when the object goes.

#include <filesystem>
#include <string>

namespace trov::app {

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
