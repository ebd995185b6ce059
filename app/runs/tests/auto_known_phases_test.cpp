/*
 * Checks how reference patterns become the known phases of a run, either from a folder of pattern
 * files or from an existing database. ImportKnownPhases takes a location and the run's database
 * and returns 1 or, when there is nothing to use, -1. Depending on edition and setting it fills
 * autoRun_.phaseDB, autoRun_.db or both. The tests then read the record names in those archives,
 * the two logs and the labels of the window.
 */
#include <gtest/gtest.h>

#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "auto_import_support.h"

namespace trov::app::test {
namespace {

namespace fs = std::filesystem;

class AutoKnownPhasesTest : public AutoImportTest {
protected:
    void SetUp() override {
        AutoImportTest::SetUp();
        refs_ = Folder("refs");
        autoRun_.knownPhaseDB = "knownPhaseDB.par";
    }
    // The closing slash marks the location as a folder; the database test below passes a file path
    // without one. The run database may be null.
    std::int16_t Import(DataArchive* runDatabase) {
        return ImportKnownPhases(autoRun_, refs_.string() + "/", runDatabase);
    }
    std::vector<std::string> Names(DataArchive& db) {
        std::vector<std::string> names;
        // Archive records are numbered from 1, so the loop includes count().
        for (int i = 1; i <= db.count(); ++i) names.push_back(db.itemName(i));
        return names;
    }
    fs::path refs_;
};

TEST_F(AutoKnownPhasesTest, NoLocationGivesNoKnownPhases) {
    // "<None>/" is the "no location" entry with a folder's slash added, and it has to be
    // recognised in that form too.
    for (const char* location : {"<None>/", ""}) {
        // Forgets the recorded controls, so that the visible flags checked below were set in this
        // round.
        autoWindow_.controls.clear();
        EXPECT_EQ(ImportKnownPhases(autoRun_, location, autoRun_.db.get()), -1) << location;
        EXPECT_EQ(autoWindow_.Text("lblGotKnownPhases"), "No known phases present.");
        EXPECT_TRUE(autoWindow_.controls["lblGotKnownPhases"].visible);
        EXPECT_FALSE(autoWindow_.controls["lblKnownPhaseLoc"].visible);
    }
    EXPECT_NE(RunLog().find("Sorry, a new reference phase database file could not be created."), std::string::npos);
    // An empty folder is none as well.
    EXPECT_EQ(Import(autoRun_.db.get()), -1);
}

TEST_F(AutoKnownPhasesTest, ADatabaseOfTwelveRecordsIsTakenAsItIs) {
    const fs::path par = Home() / "known.par";
    {
        // The inner scope ends this archive before phaseDB opens the same file.
        DataArchive db;
        ASSERT_EQ(db.NewFile(par.string()), 0);
        for (int k = 0; k < 12; ++k) {
            Pattern p;
            ASSERT_EQ(db.AddPattern(p, "p" + std::to_string(k)), 0);
        }
    }
    ASSERT_EQ(autoRun_.phaseDB->OpenFile(par.string(), false), 0);
    autoRun_.fileloc_knownphaseDB = par.string();
    // The location is the database file itself. Its records are used where they are, so nothing is
    // copied to the run's database and no knownPhaseDB.par is created.
    EXPECT_EQ(ImportKnownPhases(autoRun_, par.string(), autoRun_.db.get()), 1);
    EXPECT_NE(RunLog().find("Known phases database contains 12 patterns."), std::string::npos);
    EXPECT_EQ(autoWindow_.Text("lblKnownPhaseLoc"), par.string());
    EXPECT_EQ(autoRun_.db->count(), 0);
    EXPECT_FALSE(fs::exists(out_ / "knownPhaseDB.par"));
}

TEST_F(AutoKnownPhasesTest, PicturesAndDatabasesAreSkippedAndTheStatusIsStillOne) {
    // The files hold a good pattern, so it is their extension, in either case, that keeps them
    // out. The status is 1, unlike the -1 of an empty folder, because the folder did contain
    // files.
    for (const char* name : {"a.jpg", "b.JPG", "c.par", "d.PAR"}) WriteSharpPattern(refs_ / name);
    EXPECT_EQ(Import(autoRun_.db.get()), 1);
    EXPECT_EQ(autoRun_.phaseDB->count(), 0);
    EXPECT_EQ(ErrorLog(), "");
    EXPECT_TRUE(autoWindow_.controls["lblGotKnownPhases"].visible);
}

TEST_F(AutoKnownPhasesTest, ANinePointReferenceIsReportedInBothLogs) {
    WritePatternText(refs_ / "nine.txt", 9, 10, 0.1, {{{10.4, 100, 0.1}}});
    WriteSharpPattern(refs_ / "good.txt");
    // One unusable reference does not fail the import: the good one is stored and the status stays
    // 1.
    EXPECT_EQ(Import(autoRun_.db.get()), 1);
    const std::string line = "\r\nSorry, Known phase file nine.txt could not be imported.";
    EXPECT_NE(RunLog().find(line), std::string::npos);
    EXPECT_NE(ErrorLog().find("Sorry, Known phase file nine.txt could not be imported."), std::string::npos);
    EXPECT_EQ(Names(*autoRun_.phaseDB), std::vector<std::string>{"good.txt"});
    EXPECT_NE(RunLog().find("Known phase file good.txt was successfully imported."), std::string::npos);
}

TEST_F(AutoKnownPhasesTest, WhereReferencesAreStoredDependsOnEditionAndSetting) {
    WriteSharpPattern(refs_ / "r1.txt", 1);
    WriteSharpPattern(refs_ / "r2.txt", 2);
    struct Case {
        const char* edition;
        std::int16_t include;
        bool inPhases;
        bool inRun;
        const char* kind;
        const char* location;  // of lblKnownPhaseLoc: "db", "out" or "refs"
        bool indexFile;
    };
    // ZenTROV keeps references in the phase database and adds them to the run when the setting is
    // 1. qTROV puts them in the run in both cases, adds the phase database when the setting is 1,
    // and writes an index file.
    const Case cases[] = {
        {"ZenTROV", 0, true, false, "Known", "db", false},
        {"ZenTROV", 1, true, true, "Reference", "out", false},
        {"qTROV", 0, false, true, "Reference", "refs", true},
        {"qTROV", 1, true, true, "Reference", "out", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + " " + std::to_string(c.include));
        SetEdition(c.edition, c.edition);
        Prefs().ZTincludeKnownsInMainCalculation = c.include;
        // New archives are set before the old files are deleted, so each case starts from empty
        // databases.
        autoRun_.db = std::make_shared<DataArchive>();
        autoRun_.phaseDB = std::make_shared<DataArchive>();
        for (const char* f : {"Run.par", "knownPhaseDB.par", "qtrov.dat", "TROVlog.txt"}) fs::remove(out_ / f);
        ASSERT_EQ(autoRun_.db->NewFile(autoRun_.fileloc_trov + "Run.par"), 0);

        EXPECT_EQ(Import(autoRun_.db.get()), 1);
        const std::vector<std::string> both = {"r1.txt", "r2.txt"};
        EXPECT_EQ(Names(*autoRun_.phaseDB), c.inPhases ? both : std::vector<std::string>{});
        EXPECT_EQ(Names(*autoRun_.db), c.inRun ? both : std::vector<std::string>{});
        if (c.inRun) {
            auto p = autoRun_.db->GetPattern(1);
            // The "reference" item depends on the setting, not on the edition: under qTROV with 0
            // the record is in the run but does not carry it.
            EXPECT_EQ(p->exists("reference"), c.include == 1);
            EXPECT_EQ(ToText(p->item("fileName")), "r1.txt");
            EXPECT_EQ(ToText(p->item("longfilename")), refs_.string() + "/r1.txt");
            EXPECT_FLOAT_EQ(ToSingle(p->item("Scale Factor")), 1.0f);
        }
        EXPECT_NE(RunLog().find(std::string(c.kind) + " phase file r2.txt was successfully imported."),
                  std::string::npos);
        // The index file lists the run's record numbers, one per line after a space. Two
        // references in an empty run give 1 and 2.
        EXPECT_EQ(ReadFile(out_ / "qtrov.dat"), c.indexFile ? " 1\r\n 2\r\n" : "");
        const std::string where = c.location == std::string("db")    ? autoRun_.fileloc_trov + "knownPhaseDB.par"
                                  : c.location == std::string("out") ? autoRun_.fileloc_trov
                                                                     : refs_.string() + "/";
        EXPECT_EQ(autoWindow_.Text("lblKnownPhaseLoc"), where);
    }
}

// A run on a database: references that join the main calculation go into its sample copy.
TEST_F(AutoKnownPhasesTest, ARunOnADatabaseStoresItsReferencesInItsSampleCopy) {
    WriteSharpPattern(refs_ / "r1.txt", 1);
    Prefs().ZTincludeKnownsInMainCalculation = 1;
    autoRun_.AutoMode = "AUTO_DB";
    // No run database is passed here; the references must end up in autoRun_.db all the same.
    EXPECT_EQ(Import(nullptr), 1);
    EXPECT_EQ(Names(*autoRun_.db), std::vector<std::string>{"r1.txt"});
    EXPECT_EQ(Names(*autoRun_.phaseDB), std::vector<std::string>{"r1.txt"});
}

}  // namespace
}  // namespace trov::app::test
