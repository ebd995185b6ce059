// The walk over the records of a database by the names taken first.
#include <algorithm>
#include <stdexcept>

#include "app/core/data_archive.h"
#include "app/core/record_walk.h"
#include "app/core/tests/core_test_support.h"
#include "app/core/tests/pattern_fixtures.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;

namespace {

// Keeps one database open in db_ while the reading helpers open the same file a second time. Their
// checks therefore show what a walk has brought to the file, not what db_ holds in memory.
class RecordWalkTest : public CoreTest {
protected:
    // Small records, each marked with its place of adding; a processed profile of 2,000 points
    // makes any of them outgrow the room it was written with.
    void Make(const std::vector<std::string>& names) {
        file_ = (Home() / "walk.par").string();
        ASSERT_EQ(db_.NewFile(file_), 0);
        for (std::size_t i = 0; i < names.size(); ++i) {
            Pattern p;
            p.ChemicalName(names[i]);
            // The mark travels inside the record, so it tells records apart even when they share a
            // name. It counts from 0 while database indices count from 1: the record at index 3
            // carries mark 2.
            p.item("Order", Variant::I2(static_cast<std::int16_t>(i)));
            ASSERT_EQ(db_.AddPattern(p, names[i]), 0);
        }
    }
    static void Grow(Pattern& p) { p.ProcessedProfile(FloatArray(std::vector<float>(2000, 1.0f))); }
    static int Order(const Pattern& p) { return p.item("Order").i2(); }
    // The marks of the records in database order, read from the file anew.
    std::vector<int> OrdersInFile() {
        DataArchive reopened;
        EXPECT_EQ(reopened.OpenFile(file_, false), 0);
        std::vector<int> orders;
        for (std::int32_t i = 1; i <= reopened.count(); ++i) {
            std::unique_ptr<Pattern> p = reopened.GetPattern(i);
            // A record that cannot be read leaves -1 in its place. That is no valid mark, and the
            // marks after it keep their positions in the list.
            orders.push_back(p ? Order(*p) : -1);
        }
        return orders;
    }
    // Marks of the records that have a processed profile. Make() gives none, so a profile in the
    // file proves that the walk wrote this record. The marks are sorted, which leaves the order of
    // the records to OrdersInFile().
    std::vector<int> Grown() {
        DataArchive reopened;
        EXPECT_EQ(reopened.OpenFile(file_, false), 0);
        std::vector<int> grown;
        for (std::int32_t i = 1; i <= reopened.count(); ++i) {
            std::unique_ptr<Pattern> p = reopened.GetPattern(i);
            if (p && !p->ProcessedProfile().isNull()) grown.push_back(Order(*p));
        }
        std::sort(grown.begin(), grown.end());
        return grown;
    }

    std::string file_;
    DataArchive db_;
};

}  // namespace

TEST_F(RecordWalkTest, EveryRecordIsVisitedOnceWhenEveryWriteOutgrowsItsRecord) {
    Make({"a", "b", "c", "d"});
    std::vector<int> visits;
    std::vector<std::pair<int, int>> progress;
    const RecordWalkResult r = WalkRecordsByName(
        db_,
        [&](Pattern& p, const std::string& name, std::int32_t) {
            // Make() stored the name as the chemical name too, so this shows that the pattern
            // handed over belongs to the name it is announced with.
            EXPECT_EQ(p.ChemicalName(), name);
            visits.push_back(Order(p));
            Grow(p);
            return RecordStep::Write;
        },
        [&](int position, int total) { progress.emplace_back(position, total); });
    EXPECT_EQ(visits, (std::vector<int>{0, 1, 2, 3}));
    // The position counts from 1 and the total stays the number of names taken at the start, even
    // though every record is rewritten on the way.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_EQ(r.visited, 4);
    EXPECT_EQ(r.written, 4);
    EXPECT_TRUE(r.unreadable.empty());
    EXPECT_FALSE(r.stopped);
    // Written and flushed: another reader of the file sees every record grown, in the old order.
    EXPECT_EQ(Grown(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(OrdersInFile(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(RecordWalkTest, NamesThatSeveralRecordsShareReachEachOfThemOnce) {
    // Kept and written records of one name in every mix: the next visit of a name always
    // reaches the first of its records not visited yet.
    Make({"a", "b", "a", "a", "c", "b"});
    // Indexed by the mark, not by the name: "b" (1), the second "a" (2) and "c" (4) are written,
    // while the first and third "a" (0, 3) and the last "b" (5) are kept.
    const std::vector<bool> write = {false, true, true, false, true, false};
    std::vector<int> visits;
    const RecordWalkResult r = WalkRecordsByName(db_, [&](Pattern& p, const std::string&, std::int32_t) {
        const int order = Order(p);
        visits.push_back(order);
        if (!write[static_cast<std::size_t>(order)]) return RecordStep::Keep;
        Grow(p);
        return RecordStep::Write;
    });
    // Writing mark 2 must not bring it up again at the third visit of "a", and keeping mark 0 must
    // not hide the later ones.
    EXPECT_EQ(visits, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(r.written, 3);
    EXPECT_EQ(db_.count(), 6);
    EXPECT_EQ(Grown(), (std::vector<int>{1, 2, 4}));
}

TEST_F(RecordWalkTest, AMissingRecordIsNotedAndTheRestGoOn) {
    Make({"a", "b", "c"});
    const RecordWalkResult r = WalkRecordsByName(db_, [&](Pattern& p, const std::string& name, std::int32_t) {
        // The first visit takes "b" away before its turn.
        if (name == "a") {
            // The names were taken before the first visit, so "b" still gets its turn and is then
            // found missing. "c" must be reached although a record before it has gone.
            EXPECT_EQ(db_.RemoveItem(db_.ItemIndex("b")), 0);
        }
        Grow(p);
        return RecordStep::Write;
    });
    EXPECT_EQ(r.unreadable, (std::vector<std::string>{"b"}));
    EXPECT_EQ(r.visited, 2);
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(Grown(), (std::vector<int>{0, 2}));
}

TEST_F(RecordWalkTest, AFailingVisitorLeavesItsRecordAndStopEndsTheWalk) {
    Make({"a", "b", "c", "d"});
    std::vector<std::string> seen;
    const RecordWalkResult r = WalkRecordsByName(db_, [&](Pattern& p, const std::string& name, std::int32_t) {
        seen.push_back(name);
        // Changed before the throw and before the stop, so a profile under mark 1 or 2 in the file
        // would mean that an abandoned pattern had been saved.
        Grow(p);
        if (name == "b") throw std::runtime_error("cannot process");
        if (name == "c") return RecordStep::Stop;
        return RecordStep::Write;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(r.stopped);
    // The record whose visitor threw is listed here and the walk goes on to "c". A stop is no
    // failure, so "c" is not listed, and "d" is not visited at all.
    EXPECT_EQ(r.unwritten, (std::vector<std::string>{"b"}));
    EXPECT_EQ(r.written, 1);
    // What was written before the stop reached the file.
    EXPECT_EQ(Grown(), (std::vector<int>{0}));
}

TEST_F(RecordWalkTest, ADatabaseOpenedForReadingWritesNothing) {
    Make({"a", "b"});
    // Closed first, so that the reading-only archive is the one left holding the file.
    db_.CloseArchive();
    DataArchive readOnly;
    ASSERT_EQ(readOnly.OpenFile(file_, false), 0);
    const RecordWalkResult r = WalkRecordsByName(readOnly, [](Pattern& p, const std::string&, std::int32_t) {
        Grow(p);
        return RecordStep::Write;
    });
    // The visits take place as usual. It is the writing back that fails, and both names are then
    // reported as unwritten instead of ending the walk.
    EXPECT_EQ(r.visited, 2);
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(r.unwritten, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(Grown().empty());
}

TEST_F(RecordWalkTest, RecordNamesAreTakenInDatabaseOrder) {
    Make({"x", "y", "x"});
    EXPECT_EQ(RecordNames(db_), (std::vector<std::string>{"x", "y", "x"}));
    // An archive that has opened no file gives an empty list, not an error.
    DataArchive none;
    EXPECT_TRUE(RecordNames(none).empty());
}

TEST_F(RecordWalkTest, RecordsOfASharedNameKeepTheirNamesAndPlaces) {
    Make({"a", "b", "a", "a"});
    std::vector<std::int32_t> indices;
    const RecordWalkResult r = WalkRecordsByName(db_, [&](Pattern& p, const std::string&, std::int32_t index) {
        indices.push_back(index);
        p.item("Done", Variant::I2(1));
        return RecordStep::Write;
    });
    // For the three records named "a" the visitor gets 1, 3 and 4, each record's own index. A
    // lookup by name alone could not tell them apart.
    EXPECT_EQ(indices, (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(r.written, 4);
    EXPECT_EQ(RecordNames(db_), (std::vector<std::string>{"a", "b", "a", "a"}));
    // Had a changed "a" been written over another record of that name, one mark would appear twice
    // here and another would be gone.
    EXPECT_EQ(OrdersInFile(), (std::vector<int>{0, 1, 2, 3}));
    for (std::int32_t i = 1; i <= 4; ++i) EXPECT_EQ(db_.GetPattern(i)->item("Done").i2(), 1) << i;
}
