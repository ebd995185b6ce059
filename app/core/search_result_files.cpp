/*
 * Recognises the coordinate and geometry files of a ConQuest search result by their endings and
 * finds the one that belongs beside the other. EndingOf splits a path into a stem, whose case must
 * match, and an ending, whose case need not. FileBesideInAnyCase lists the folder and ranks what
 * it finds with the help of EndingWrittenAs; MissingPartnerText turns an empty result into a
 * message for the user. Nothing is kept between calls, so an answer holds only for the folder as
 * it was then.
 */
#include "app/core/search_result_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "app/core/helpers.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// The ending of a name: from its last "." on, when that lies in the file's own name.
std::string_view EndingOf(std::string_view path) {
    // A dot in a folder's name does not count: in "run.1/hits" the dot at 3 lies before the slash
    // at 5, so the ending is empty.
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return path.substr(dot);
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

bool IsSearchResultName(std::string_view path) {
    const std::string ending = Lower(EndingOf(path));
    return ending == ".cor" || ending == ".fgd";
}

bool IsCoordinateFileName(std::string_view path) { return Lower(EndingOf(path)) == ".cor"; }

std::string EndingWrittenAs(const std::string& path, std::string_view ending) {
    const std::string_view own = EndingOf(path);
    std::string written(ending);
    if (own.size() < 2 || written.size() < 2) return written;
    const bool allUpper = std::none_of(own.begin() + 1, own.end(), IsLower);
    const bool allLower = std::none_of(own.begin() + 1, own.end(), IsUpper);
    // Tested before capitals, since an ending without letters (".1") passes both tests and is to
    // give small letters.
    if (allLower) return Lower(written);
    // Starts after the dot. In mixed case the first letter alone decides: ".CoR" gives ".Fgd",
    // ".cOR" gives ".fgd".
    for (std::size_t i = 1; i < written.size(); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(written[i])));
        // As the own ending: in capitals throughout, or a capital first ("Cor", "Fgd").
        const bool upper = allUpper || (i == 1 && IsUpper(own[1]));
        written[i] = upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    }
    return written;
}

PartnerFile FileBesideInAnyCase(const std::string& path, std::string_view ending) {
    PartnerFile found;
    const std::string_view own = EndingOf(path);
    const std::string stem = path.substr(0, path.size() - own.size());
    const fs::path folder = fs::path(stem).parent_path().empty() ? fs::path(".") : fs::path(stem).parent_path();
    const std::string name = fs::path(stem).filename().string();
    const std::string wanted = Lower(ending);
    std::vector<std::string> candidates;
    std::error_code ec;
    // A folder that cannot be opened sets ec, the loop does not run, and the result is the same as
    // for no partner.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        // The name before the ending is compared with its case: "hits.fgd" is no partner of
        // "HITS.COR".
        if (file.size() != name.size() + wanted.size() || !file.starts_with(name)) continue;
        if (Lower(std::string_view(file).substr(name.size())) != wanted) continue;
        std::error_code kind;
        if (fs::is_directory(it->path(), kind)) continue;
        // Built on the caller's stem so that it can equal an entry of preferred; for "hits.cor"
        // the iterator's own path would be "./hits.fgd".
        candidates.push_back(stem + file.substr(name.size()));
    }
    if (candidates.empty()) return found;
    // Directory order is unspecified; sorting makes the fallback to the first candidate
    // repeatable.
    std::sort(candidates.begin(), candidates.end());
    // ".X" has a capital and no small letter, so it yields the ending in capitals. For "Hits.Cor"
    // the order is "Hits.Fgd", "Hits.fgd", "Hits.FGD".
    const std::string preferred[] = {stem + EndingWrittenAs(path, ending), stem + wanted,
                                     stem + EndingWrittenAs(stem + ".X", ending)};
    found.path = candidates.front();
    for (const std::string& first : preferred)
        if (std::find(candidates.begin(), candidates.end(), first) != candidates.end()) {
            found.path = first;
            break;
        }
    for (const std::string& other : candidates)
        if (other != found.path) found.passedOver.push_back(other);
    return found;
}

std::string MissingPartnerText(const std::string& chosen) {
    // Empty here means that the question does not arise, so a caller cannot tell it from a partner
    // found.
    if (!IsSearchResultName(chosen)) return {};
    const bool cor = IsCoordinateFileName(chosen);
    const std::string_view partnerEnding = cor ? ".fgd" : ".cor";
    if (!FileBesideInAnyCase(chosen, partnerEnding).path.empty()) return {};
    // Names the spelling that the search prefers: "HITS.COR" asks for "HITS.FGD".
    const std::string partner =
        GetFileNamePart(chosen.substr(0, chosen.size() - EndingOf(chosen).size()) + EndingWrittenAs(chosen, partnerEnding));
    const std::string folder = GetFolderPart(chosen);
    return "Sorry, the ConQuest search result " + chosen + " cannot be run: its " +
           (cor ? "fragment geometry file " : "coordinate file ") + partner + " is not beside it in " +
           (folder.empty() ? std::string("its folder") : folder) +
           " (looked for under that name with its ending in any case).\r\nA search result is the COR and FGD files "
           "that ConQuest exports, under one name in one folder; the saved search (.cqs) beside them is optional. "
           "Put " + partner + " beside " + GetFileNamePart(chosen) + ", or export the search result again, and "
           "start the run again.";
}

}  // namespace trov::app
