#include "app/core/search_result_files.h"

#include <fstream>

#include "app/core/tests/core_test_support.h"

using namespace trov::app;
namespace fs = std::filesystem;

namespace search_result_files_test {

void Touch(const fs::path& file) { std::ofstream(file) << "x\n"; }

// A search result is known by its ending in any case; other endings, and a dot in a folder's
// name, make none.
TEST(SearchResultFiles, KnownByTheEndingInAnyCase) {
    for (const char* name : {"x.cor", "X.COR", "Hits.Cor", "a/b.fgd", "HITS.FGD", "h.fGd"})
        EXPECT_TRUE(IsSearchResultName(name)) << name;
    for (const char* name : {"x.cqs", "x.dat", "cor", "dir.cor/x", "x.core", ""}) EXPECT_FALSE(IsSearchResultName(name)) << name;
    EXPECT_TRUE(IsCoordinateFileName("X.COR"));
    EXPECT_FALSE(IsCoordinateFileName("X.FGD"));
    EXPECT_EQ(EndingWrittenAs("HITS.COR", ".fgd"), ".FGD");
    EXPECT_EQ(EndingWrittenAs("Hits.Cor", ".fgd"), ".Fgd");
    EXPECT_EQ(EndingWrittenAs("hits.cor", ".fgd"), ".fgd");
}

// The partner beside the file chosen, its ending in any case: the one written as the chosen
// file's ending first, then small letters, then capitals, then any other; the others that differ
// in case alone are named as passed over. Another name, or a folder, is no partner.
TEST(SearchResultFiles, ThePartnerIsFoundBesideInAnyCase) {
    test::TempFolder folder;
    const fs::path f = folder.path();
    Touch(f / "HITS.COR");
    Touch(f / "HITS.FGD");
    Touch(f / "HITS.fgd");
    Touch(f / "Hits.Fgd");
    Touch(f / "HITSX.FGD");
    fs::create_directories(f / "OTHER.fgd");
    const std::string chosen = (f / "HITS.COR").string();
    PartnerFile partner = FileBesideInAnyCase(chosen, ".fgd");
    EXPECT_EQ(partner.path, (f / "HITS.FGD").string());
    EXPECT_EQ(partner.passedOver, std::vector<std::string>{(f / "HITS.fgd").string()});
    fs::remove(f / "HITS.FGD");
    EXPECT_EQ(FileBesideInAnyCase(chosen, ".fgd").path, (f / "HITS.fgd").string());
    fs::remove(f / "HITS.fgd");
    Touch(f / "HITS.fGD");
    EXPECT_EQ(FileBesideInAnyCase(chosen, ".fgd").path, (f / "HITS.fGD").string());
    EXPECT_TRUE(FileBesideInAnyCase(chosen, ".cqs").path.empty());
    EXPECT_TRUE(FileBesideInAnyCase((f / "OTHER.cor").string(), ".fgd").path.empty());
    EXPECT_EQ(FileBesideInAnyCase((f / "Hits.Cor").string(), ".fgd").path, (f / "Hits.Fgd").string());
}

// A partner missing beside the file chosen is named, with the folder it was looked for in, and the
// saved search is said to be optional.
TEST(SearchResultFiles, AMissingPartnerIsNamed) {
    test::TempFolder folder;
    const fs::path f = folder.path();
    Touch(f / "hits.cor");
    const std::string text = MissingPartnerText((f / "hits.cor").string());
    EXPECT_EQ(text, "Sorry, the ConQuest search result " + (f / "hits.cor").string() +
                        " cannot be run: its fragment geometry file hits.fgd is not beside it in " + f.string() +
                        "/ (looked for under that name with its ending in any case).\r\nA search result is the COR "
                        "and FGD files that ConQuest exports, under one name in one folder; the saved search (.cqs) "
                        "beside them is optional. Put hits.fgd beside hits.cor, or export the search result again, "
                        "and start the run again.");
    Touch(f / "HITS.FGD");
    EXPECT_NE(MissingPartnerText((f / "HITS.FGD").string()).find("its coordinate file HITS.COR is not beside it"),
              std::string::npos);
    Touch(f / "hits.FGD");
    EXPECT_EQ(MissingPartnerText((f / "hits.cor").string()), "");
    EXPECT_EQ(MissingPartnerText((f / "table.dat").string()), "");
}

}  // namespace search_result_files_test
