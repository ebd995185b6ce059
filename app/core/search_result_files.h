#pragma once
// The files of a ConQuest search result: its coordinate file (".cor") and its fragment geometry
// file (".fgd") under one name in one folder, and the saved search (".cqs") beside them when
// there is one. Each is known by its ending written in any case ("HITS.COR", "Hits.Cor"), and
// the partners of the file chosen are found beside it with their endings in any case.

#include <string>
#include <string_view>
#include <vector>

namespace trov::app {

// Whether the name ends in ".cor" or ".fgd", in any case.
bool IsSearchResultName(std::string_view path);
// Whether it ends in ".cor", in any case.
bool IsCoordinateFileName(std::string_view path);

// A partner found beside the file chosen: its path (empty when there is none) and the other files
// there under the same name whose ending differs from it in case alone, which are not taken.
struct PartnerFile {
    std::string path;
    std::vector<std::string> passedOver;
};

// The file beside path under the same name (all of it up to its last ".") with the ending given
// (".fgd", ".cor", ".cqs"), written in any case: the one whose ending is written as path's own
// is written (".COR" and ".FGD"; ".Cor" and ".Fgd"), else the one in small letters, else the one
// in capitals, else the first other in name order.
PartnerFile FileBesideInAnyCase(const std::string& path, std::string_view ending);

// The ending in the case path's own ending is written in: ".fgd" beside "HITS.COR" as ".FGD",
// beside "Hits.Cor" as ".Fgd", else as given.
std::string EndingWrittenAs(const std::string& path, std::string_view ending);

// What the user is told when the search result chosen (a ".cor" or ".fgd" file) has no partner
// beside it: the partner file missing, the folder looked in, and that the saved search is
// optional; empty when the partner is there.
std::string MissingPartnerText(const std::string& chosen);

}  // namespace trov::app
