#pragma once
// Walks a folder tree and reports, through events, every folder it enters and every file
// in it that matches a list of name patterns; any event can cancel the walk.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace trov::app {

class CDirDrill {
public:
    // File attributes a listed file may have besides an ordinary file's. Read-only and
    // archive files are always listed here; hidden means a name that begins with "." and
    // system anything that is neither a regular file nor a folder.
    enum Attribute : std::int32_t { ReadOnly = 1, Hidden = 2, System = 4, Archive = 32 };

    CDirDrill();

    std::int32_t AttributeMask() const { return attributeMask_; }
    void SetAttributeMask(std::int32_t mask) { attributeMask_ = mask; }
    // The start folder, ending with "/".
    const std::string& Folder() const { return folder_; }
    // Takes the text only when it names an existing folder.
    void SetFolder(const std::string& folder);
    const std::string& Pattern() const { return pattern_; }
    // Blanks are removed and "," become ";".
    void SetPattern(const std::string& patterns);
    bool Recursive() const { return recursive_; }
    void SetRecursive(bool recursive) { recursive_ = recursive; }

    // Searches from the folder (an empty text keeps the start folder); Done always follows.
    void BeginSearch(const std::string& folder = {});

    // The whole file as text; what was read before a failure (normally nothing).
    std::string FileText(const std::string& fileName) const;
    // The name part of a path (empty for an existing folder), without its extension when asked.
    std::string ExtractName(const std::string& path, bool dropExtension) const;
    // The folder part of a path ending with "/"; an existing folder itself, qualified.
    std::string ExtractPath(const std::string& path) const;

    // Events, raised on the caller's thread before BeginSearch returns. Setting cancel ends
    // the whole search.
    std::function<void(const std::string& folder, bool& cancel)> NewFolder;
    std::function<void(const std::string& file, bool& cancel)> NewFile;
    std::function<void(std::int32_t filesFound, std::int32_t foldersFound)> Done;

private:
    void SearchFolder(const std::string& folder);

    bool cancel_ = false;
    std::string pattern_ = "*.*";
    bool recursive_ = true;
    std::string folder_;
    std::int32_t filesFound_ = 0;
    std::int32_t foldersFound_ = 0;
    std::int32_t attributeMask_ = 0;
    std::vector<std::pair<std::uintmax_t, std::uintmax_t>> visited_;
};

}  // namespace trov::app
