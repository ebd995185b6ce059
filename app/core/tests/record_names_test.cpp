// Record names that no record of a database has yet.
#include <set>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/core/record_names.h"
#include "app/core/tests/core_test_support.h"

using namespace trov::app;
using namespace trov::app::test;

namespace {

// Asks the set instead of a database, so each case can state exactly which names are taken without
// making a file.
std::string Unique(const std::string& name, const std::set<std::string>& taken) {
    return UniqueRecordName(name, [&](const std::string& n) { return taken.count(n) != 0; });
}

}  // namespace

TEST(UniqueRecordName, NumbersTheNameBeforeItsExtension) {
    const std::string long70(70, 'x');
    const std::string stored63(63, 'x');
    struct Case {
        std::string name;
        std::set<std::string> taken;
        std::string expected;
    };
    // In the last two cases the name gives way to what follows it: " (2)" takes 4 of the 63
    // characters and leaves 59 for the x's; with ".txt" another 4 go, which leaves 55.
    const Case cases[] = {
        {"a.txt", {}, "a.txt"},
        {"a.txt", {"a.txt"}, "a (2).txt"},
        {"a.txt", {"a.txt", "a (2).txt"}, "a (3).txt"},
        {"quartz", {"quartz"}, "quartz (2)"},
        {".hidden", {".hidden"}, ".hidden (2)"},
        {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar (2).gz"},
        // As the library stores it: the first 63 characters.
        {long70, {}, stored63},
        {long70, {stored63}, std::string(59, 'x') + " (2)"},
        {long70 + ".txt", {stored63}, std::string(55, 'x') + " (2).txt"},
    };
    for (const Case& c : cases) {
        const std::string got = Unique(c.name, c.taken);
        EXPECT_EQ(got, c.expected) << c.name;
        // A longer name would be cut when stored and could then equal one that is taken.
        EXPECT_LE(got.size(), 63u);
    }
}

class RecordNamesTest : public CoreTest {};

TEST_F(RecordNamesTest, AddedRecordsEachGetTheirOwnName) {
    DataArchive database;
    ASSERT_EQ(database.NewFile((Home() / "names.par").string()), 0);
    Pattern pattern;
    // The name is asked for after the earlier records are in, so the third call meets both "p.txt"
    // and "p (2).txt" and must count on to 3.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(database.AddPattern(pattern, UniqueRecordName(database, "p.txt")), 0);
    EXPECT_EQ(database.itemName(1), "p.txt");
    EXPECT_EQ(database.itemName(2), "p (2).txt");
    EXPECT_EQ(database.itemName(3), "p (3).txt");
    EXPECT_EQ(database.ItemIndex("p (3).txt"), 3);
}
