/*
 * Writes small files into a temporary folder, loads them through Pattern::LoadFromFile and checks
 * the status, the profile and the items that come back. The name picks the reader; settings, live
 * options and the system decimal separator then decide how the file is read or whether it is
 * refused. These, like the DSC columns source, the message sink and the prompter, are global
 * state, so a test that changes one sets it back afterwards. Tests on real data depend on a folder
 * that may be absent.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/core/edition.h"
#include "app/core/live_options.h"
#include "app/core/pattern.h"
#include "app/core/pattern_loader.h"
#include "app/core/settings.h"
#include "app/core/tests/opus_builder.h"
#include "pattern/archive_exports.h"
#include "pattern/tests/reader_test_support.h"
#include "platform/scripted_prompter.h"

using namespace trov;
using namespace trov::app;
using readertest::Floats;
using readertest::TempDir;

namespace {

// Whole numbers in steps of 1: 30 lines run from "10 100" to "39 129".
std::string TwoColumns(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += std::to_string(10 + i) + " " + std::to_string(100 + i) + "\n";
    return text;
}

// Installs live options for one test and the defaults again afterwards.
class OptionsScope {
public:
    OptionsScope(bool dSpacings, const std::string& wavelength) {
        options_.SetUseDspacings(dSpacings);
        options_.SetWavelengthText(wavelength);
        SetLiveOptions(&options_);
    }
    // The live options point at the member, so the pointer is withdrawn here, before options_
    // itself is destroyed.
    ~OptionsScope() { SetLiveOptions(nullptr); }

private:
    StoredLiveOptions options_;
};

// Global because the message sink is the plain function Record; the test that installs it empties
// the list before each case.
std::vector<std::string> gMessages;
void Record(const std::string& text) { gMessages.push_back(text); }

}  // namespace

// The data type matters for .txt alone, and by its exact capitals: "DSC run" picks the DSC reader,
// "dsc" stays with the text reader, and a .csv file with "DSC" remains CSV. An extension that
// starts with a digit means Opus, even "9abc". The mixed spelling "Pat" finds no reader, while
// "pat" and "PAT" do.
TEST(PatternLoader, ReaderByName) {
    using K = PatternFileKind;
    struct Case {
        const char* path;
        const char* dataType;
        K kind;
    } cases[] = {
        {"a.PAT", "", K::Pat},           {"a.pat", "", K::Pat},          {"a.Pat", "", K::None},
        {"a.txt", "", K::Txt},           {"a.TXT", "DSC run", K::Dsc},   {"a.txt", "Raman", K::Txt},
        {"a.txt", "dsc", K::Txt},        {"a.csv", "DSC", K::Csv},       {"a.mdi", "", K::Mdi},
        {"a.xye", "", K::Txt},           {"a.UXD", "", K::Txt},          {"a.prn", "", K::Txt},
        {"a.XY", "", K::Txt},            {"a.raw", "", K::Raw},          {"a.raw.txt", "", K::Txt},
        {"a.cif", "", K::Cif},           {"a.XRDML", "", K::Xrdml},      {"a.spc", "", K::Spc},
        {"a.0", "", K::Opus},            {"a.01", "", K::Opus},          {"a.1", "", K::Opus},
        {"/d/s.9abc", "", K::Opus},      {"a.DPT", "", K::Csv},          {"a.csv", "", K::Csv},
        // Only the file's own extension counts: a point and a digit elsewhere in the path do not.
        {"/data/version1.5/a.csv", "", K::Csv}, {"/data/v1.5/x.0.csv", "", K::Csv},
        {"/data/v1.5/readme", "", K::None},     {"a.0/b.csv", "", K::Csv},
        {"a.doc", "", K::None},          {"", "", K::None},
    };
    for (const Case& c : cases) EXPECT_EQ(ChoosePatternReader(c.path, c.dataType), c.kind) << c.path << " " << c.dataType;
}

TEST(PatternLoader, NoReaderLeavesTheClearedPatternEmpty) {
    TempDir dir;
    Pattern p;
    // Set beforehand so that its absence after the load shows that the pattern was cleared even
    // though no reader was found.
    p.StartAngle(5);
    EXPECT_EQ(p.LoadFromFile(dir.Write("a.Pat", "x"), ""), kNoReaderForName);
    EXPECT_FALSE(p.exists("Start Angle"));
}

TEST(PatternLoader, EachReaderThroughItsExtension) {
    TempDir dir;
    const std::string text = TwoColumns(30);
    {
        Pattern p;
        ASSERT_EQ(p.LoadFromFile(dir.Write("a.xye", text), ""), 0);
        EXPECT_EQ(Floats(p.profile()).size(), 30u);
        EXPECT_EQ(p.fileName(), (dir.path() / "a.xye").string());
    }
    {
        // The same pattern saved as a pattern file reads back through its extension.
        Pattern p;
        ASSERT_EQ(p.LoadFromFile(dir.Write("a.txt", text), ""), 0);
        ASSERT_EQ(p.SaveToPATFile((dir.path() / "a.pat").string()), 0);
        Pattern q;
        ASSERT_EQ(q.LoadFromFile((dir.path() / "a.pat").string(), ""), 0);
        // Compared exactly, so saving and reading back may not lose any precision of the floats.
        EXPECT_EQ(Floats(q.profile()), Floats(p.profile()));
    }
    {
        std::string csv;
        for (int i = 0; i < 20; ++i) csv += std::to_string(i) + "," + std::to_string(i * i) + "\n";
        Pattern p;
        // The data type "DSC" must not draw a .dpt file away from the CSV reader. Element 5 is 5 *
        // 5 = 25.
        ASSERT_EQ(p.LoadFromFile(dir.Write("a.dpt", csv), "DSC"), 0);
        EXPECT_EQ(Floats(p.profile())[5], 25);
    }
    {
        Pattern p;
        ASSERT_EQ(p.LoadFromFile(dir.Write("spectrum.0", opustest::SimpleSpectrum(20, 4000, 400)), ""), 0);
        EXPECT_FLOAT_EQ(p.EndAngle(), 40);
    }
    {
        Pattern p;
        EXPECT_EQ(p.LoadFromFile(dir.Write("x.raw", readertest::MakeRaw101(100, 5, 0.02, [](int i) { return i; }).bytes()), ""), 0);
        EXPECT_EQ(Floats(p.profile()).size(), 100u);
        // The same pattern object is loaded again from here on. Failure codes differ between
        // readers: a missing .raw file gives 1, just as one with the wrong content does, while a
        // missing .spc file gives ENOENT.
        EXPECT_EQ(p.LoadFromFile(dir.Write("y.raw", "no raw file"), ""), 1);
        EXPECT_EQ(p.LoadFromFile((dir.path() / "missing.raw").string(), ""), 1);
        EXPECT_EQ(p.LoadFromFile((dir.path() / "missing.spc").string(), ""), ENOENT);
        EXPECT_EQ(p.LoadFromFile(dir.Write("z.cif", "data_x\n_cell_length_a 5.1\n"), ""), 0);
        EXPECT_FLOAT_EQ(p.cell_a(), 5.1f);
    }
}

// Labels and trees are made from the file names the records keep: every reader records the
// path it was given, whatever the format.
TEST(PatternLoader, EveryReaderRecordsTheFileItRead) {
    TempDir dir;
    std::vector<std::string> paths = {dir.Write("spectrum.0", opustest::SimpleSpectrum(20, 4000, 400)),
                                      dir.Write("a.xye", TwoColumns(30))};
    for (const auto& file : readertest::RealFiles()) paths.push_back(file.string());
    int xrdml = 0;
    for (const std::string& path : paths) {
        Pattern p;
        // Some real files are expected to fail, so a failed load is passed over here; the status
        // of known files is checked in RealFilesThroughTheirNames.
        if (p.LoadFromFile(path, "") != 0) continue;
        EXPECT_EQ(p.fileName(), path);
        xrdml += path.ends_with(".xrdml");
    }
    // Without this count the test would still pass if no XRDML file loaded at all, since failures
    // are skipped above.
    if (readertest::HaveRealData()) EXPECT_GE(xrdml, 1);
}

TEST(PatternLoader, DscColumnsComeFromTheSettings) {
    TempDir dir;
    std::string text;
    for (int i = 0; i < 48; ++i) text += "header\n";
    // Row i holds i, 50 + i and 900 + i, so the start angle and element 4 tell which columns were
    // read: columns 2 and 3 give 50 and 904, columns 1 and 2 give 0 and 54.
    for (int i = 0; i < 20; ++i) text += std::to_string(i) + " " + std::to_string(50 + i) + " " + std::to_string(900 + i) + "\n";
    const std::string path = dir.Write("run.txt", text);
    // A full copy, because the test overwrites the column settings and puts everything back at its
    // end.
    const Settings saved = Prefs();
    // The settings as a first start loads them: x column 2, y column 3.
    for (const char* key : {"MTdscXcol", "MTdscYcol"}) {
        const SettingKey* k = FindSettingKey(key);
        ASSERT_NE(k, nullptr) << key;
        ASSERT_TRUE(AssignFromText(Prefs(), *k, DefaultText(*k))) << key;
    }
    EXPECT_EQ(Prefs().MTdscXcol, 2);
    EXPECT_EQ(Prefs().MTdscYcol, 3);
    Pattern p;
    ASSERT_EQ(p.LoadFromFile(path, "DSC"), 0);
    EXPECT_EQ(p.StartAngle(), 50);
    EXPECT_EQ(Floats(p.profile())[4], 904);
    // Read again at every load.
    Prefs().MTdscXcol = 1;
    Prefs().MTdscYcol = 2;
    ASSERT_EQ(p.LoadFromFile(path, "DSC"), 0);
    EXPECT_EQ(p.StartAngle(), 0);
    EXPECT_EQ(Floats(p.profile())[4], 54);
    // An installed source stands in for the settings until it is taken away again.
    Prefs().MTdscXcol = 2;
    Prefs().MTdscYcol = 3;
    // The source answers columns 1 and 2 while the settings hold 2 and 3, so a start of 0 proves
    // that the source was used. After it is taken away, the next load has to start at 50 again.
    SetDscColumnsSource([] { return DscColumns{1, 2}; });
    ASSERT_EQ(p.LoadFromFile(path, "DSC"), 0);
    SetDscColumnsSource(nullptr);
    EXPECT_EQ(p.StartAngle(), 0);
    EXPECT_EQ(Floats(p.profile())[4], 54);
    ASSERT_EQ(p.LoadFromFile(path, "DSC"), 0);
    EXPECT_EQ(p.StartAngle(), 50);
    Prefs() = saved;
}

TEST(PatternLoader, DecimalCommaFollowsTheSystemSeparator) {
    TempDir dir;
    std::string text;
    // The x values run from "12,0" to "12,9", which a comma separator turns into 12.0 to 12.9.
    for (int i = 0; i < 10; ++i) text += "12," + std::to_string(i) + " " + std::to_string(100 + i) + "\n";
    const std::string path = dir.Write("c.txt", text);
    Pattern p;
    SetSystemDecimalSeparator(",");
    EXPECT_EQ(p.LoadFromFile(path, ""), 0);
    SetSystemDecimalSeparator(".");
    EXPECT_FLOAT_EQ(p.StartAngle(), 12.0f);
    EXPECT_FLOAT_EQ(p.EndAngle(), 12.9f);
    // With a point as separator the comma would end every x (ten points at 12): nothing is read.
    EXPECT_EQ(p.LoadFromFile(path, ""), kDecimalCommasRefused);
    // The pattern still held the first, successful load, so the refusal must have cleared it.
    EXPECT_FALSE(p.exists("Start Angle"));
    EXPECT_TRUE(p.profile().isNull());
}

// A text pattern whose numbers are written with decimal commas is refused before its reader runs
// where the reader would read each number up to its comma, whatever part of it could be read; the
// refusal says why. The text reader takes commas for points under a decimal comma, the CSV reader
// never does; numbers joined by commas alone read two ways, and the line is named.
TEST(PatternLoader, DecimalCommasAreRefusedWhereTheReaderWouldReadOtherNumbers) {
    TempDir dir;
    std::string points, commas, semicolons, joined;
    for (int i = 0; i < 40; ++i) {
        // For 40 lines i / 50 stays 0, so x runs from 5.10 to 5.88 in steps of 0.02. Starting the
        // fraction at 10 keeps it at two digits; a start at 0 would write 5.2 for 5.02.
        const std::string x = std::to_string(5 + i / 50) + "." + std::to_string(10 + 2 * (i % 50));
        const std::string y = std::to_string(80 + i % 9) + ".5";
        points += x + " " + y + "\r\n";
        std::string line = x + " " + y, csv = x + ";" + y, comma = x + "," + y;
        // The first line becomes "5,10 80,5", "5,10;80,5" and "5,10,80,5". The first two still
        // show where one number ends, the third does not.
        for (std::string* l : {&line, &csv, &comma})
            for (char& c : *l)
                if (c == '.') c = ',';
        commas += line + "\r\n";
        semicolons += csv + "\r\n";
        joined += comma + "\r\n";
    }
    const std::string textNote = "Its numbers are written with decimal commas, which the text reader takes for decimal "
                                 "points only under a regional format whose decimal separator is a comma.";
    const std::string csvNote = "Its numbers are written with decimal commas, which the CSV reader never takes for "
                                "decimal points.";
    const std::string joinedNote = "Its line 2 (\"5,10,80,5\") reads both as numbers with decimal commas and as values "
                                   "parted by commas.";
    // The semicolon file is refused under either separator, the blank-parted one under a point
    // alone. The last rows guard against refusing too much: numbers with points load under both
    // separators, and neither "Version 1.2" nor a comma in a comment line gets in the way.
    struct Case {
        const char* name;
        std::string text;
        const char* separator;
        std::int32_t status;
        std::string note;
        float start;  // of a pattern read
    } cases[] = {
        {"a_comma.txt", commas, ".", kDecimalCommasRefused, textNote, 0},
        {"a_comma.xy", commas, ".", kDecimalCommasRefused, textNote, 0},
        {"a_comma.UXD", "Version 1.2\r\n" + commas, ".", kDecimalCommasRefused, textNote, 0},
        {"a_comma.csv", semicolons, ".", kDecimalCommasRefused, csvNote, 0},
        {"a_comma.csv", semicolons, ",", kDecimalCommasRefused, csvNote, 0},
        {"a_joined.csv", "# 2theta, counts\r\n" + joined, ".", kCommasReadTwoWays, joinedNote, 0},
        {"a_joined.txt", "# 2theta, counts\r\n" + joined, ".", kCommasReadTwoWays, joinedNote, 0},
        // Read as written.
        {"a_comma.txt", commas, ",", 0, "", 5.1f},
        {"a.xy", "Version 1.2\r\n# 2theta, counts\r\n" + points, ".", 0, "", 5.1f},
        {"a.xy", points, ",", 0, "", 5.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " under " + c.separator);
        const std::string path = dir.Write(c.name, c.text);
        SetSystemDecimalSeparator(c.separator);
        Pattern p;
        p.ChemicalName("before");
        const std::int32_t status = p.LoadFromFile(path, "");
        // Set back before the note is asked for, so the note for the semicolon file has to come
        // out the same whichever separator the load ran under.
        SetSystemDecimalSeparator(".");
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(RefusedTextPatternNote(path, status), c.note);
        if (c.status == 0) {
            EXPECT_FLOAT_EQ(p.StartAngle(), c.start);
            EXPECT_EQ(Floats(p.profile()).size(), 40u);
        } else {
            EXPECT_TRUE(p.profile().isNull());
            EXPECT_FALSE(p.exists("Chemical Name")) << "the pattern is cleared";
        }
    }
    // A note belongs to the refusals: success and the general failure -1 have none.
    EXPECT_EQ(RefusedTextPatternNote(dir.Write("b.txt", points), 0), "");
    EXPECT_EQ(RefusedTextPatternNote(dir.Write("b.txt", points), -1), "");
}

// A text that is no number is refused like "-1", while "0" is accepted. With d-spacings off the
// wavelength is not looked at, so "-1" loads.
TEST(PatternLoader, DSpacingModeNeedsADefaultWavelength) {
    TempDir dir;
    const std::string path = dir.Write("a.txt", TwoColumns(30));
    SetLoadMessageSink(Record);
    struct Case {
        bool dSpacings;
        const char* wavelength;
        bool loads;
    } cases[] = {
        {true, "-1", false}, {true, "abc", false}, {true, "0", true}, {true, "1.54056", true}, {false, "-1", true},
    };
    for (const Case& c : cases) {
        gMessages.clear();
        // Lives for one case, so the next one starts without the live options of this one.
        OptionsScope options(c.dSpacings, c.wavelength);
        Pattern p;
        p.ChemicalName("kept");
        const std::int32_t status = p.LoadFromFile(path, "");
        if (c.loads) {
            EXPECT_EQ(status, 0) << c.wavelength;
            EXPECT_TRUE(gMessages.empty());
            EXPECT_EQ(Floats(p.profile()).size(), 30u);
        } else {
            EXPECT_EQ(status, kDefaultWavelengthRefused) << c.wavelength;
            EXPECT_EQ(gMessages, (std::vector<std::string>{kDefaultWavelengthMessage}));
            // Unlike the refusal for decimal commas, this one comes before the pattern is cleared.
            EXPECT_EQ(p.ChemicalName(), "kept") << "the pattern keeps what it held";
        }
    }
    // Taken away so that the next test's message can reach the prompter.
    SetLoadMessageSink(nullptr);
}

TEST(PatternLoader, TheLoadMessageGoesThroughThePrompter) {
    TempDir dir;
    const std::string path = dir.Write("a.txt", TwoColumns(30));
    const auto prompter = std::make_shared<ScriptedPrompter>();
    const auto previous = SetPrompter(prompter);
    {
        OptionsScope options(true, "-1");
        Pattern p;
        EXPECT_EQ(p.LoadFromFile(path, ""), kDefaultWavelengthRefused);
    }
    // Put back before the first ASSERT, which would leave the test on failure and keep the
    // scripted prompter installed.
    SetPrompter(previous);
    // One refused load asks exactly once; the size is asserted because the lines below index
    // element 0.
    ASSERT_EQ(prompter->asked().size(), 1u);
    EXPECT_EQ(prompter->asked()[0].text, kDefaultWavelengthMessage);
    EXPECT_EQ(prompter->asked()[0].message.buttons(), MsgStyle::OKOnly);
    EXPECT_EQ(prompter->asked()[0].title, "") << "the application title";
}

// The lines a text load leaves out reach the caller with the pattern, for the run log, and are
// never part of the record: it is the record of the same file without those lines.
TEST(PatternLoader, TheLinesATextLoadLeftOutAreHandedOutNotStored) {
    TempDir dir;
    const std::string text = TwoColumns(30);
    Pattern plain, footer;
    ASSERT_EQ(plain.LoadFromFile(dir.Write("a.xy", text), ""), 0);
    EXPECT_TRUE(plain.LinesLeftOut().empty());
    EXPECT_EQ(LinesLeftOutNote("a.xy", plain.LinesLeftOut()), "");
    ASSERT_EQ(footer.LoadFromFile(dir.Write("a_footer.xy", text + "30 points\n"), ""), 0);
    EXPECT_EQ(LinesLeftOutNote("a_footer.xy", footer.LinesLeftOut()),
              "In a_footer.xy 1 line was left out: line 31 \"30 points\" (does not continue the x sequence).");
    // The record keeps the file name, so both get the same one; otherwise the bytes would differ
    // for that reason alone.
    plain.fileName("a.xy");
    footer.fileName("a.xy");
    std::string plainBytes, footerBytes;
    ASSERT_EQ(pattern::PatternRecordBytes(plain.mHandle(), plainBytes), 0);
    ASSERT_EQ(pattern::PatternRecordBytes(footer.mHandle(), footerBytes), 0);
    EXPECT_EQ(footerBytes, plainBytes);
    // Clearing the pattern drops the list too, so it cannot be taken for that of a later load.
    footer.Clear();
    EXPECT_TRUE(footer.LinesLeftOut().empty());

    // Many lines: the first are listed, the others counted.
    pattern::io::LeftOutLines many;
    for (int k = 0; k < 12; ++k) many.Add(40 + k, "20." + std::to_string(k) + " nan", pattern::io::LeftOutReason::NotANumber);
    const std::string note = LinesLeftOutNote("b.xy", many);
    EXPECT_TRUE(note.starts_with("In b.xy 12 lines were left out: line 40 \"20.0 nan\" (value not a number); line 41 "))
        << note;
    EXPECT_TRUE(note.ends_with("; line 49 \"20.9 nan\" (value not a number); and 2 more.")) << note;
}

// Pins the status of known files, failures included, so a reader that turns stricter or more
// lenient shows up here. A load that answers 0 must also have left a profile, for the CIF file as
// well.
TEST(PatternLoader, RealFilesThroughTheirNames) {
    if (!readertest::HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    struct Case {
        const char* name;
        std::int32_t status;
    } cases[] = {
        {"BT86.raw", 0},          {"Cu3Au-1.raw", 0},       {"Cu3Au-2.raw", 0},     {"format1.raw", 0},
        {"empyrean.xrdml", 0},    {"examples.xrdml", -1},   {"na2co2teo6-zn30.xrdml", -1},
        {"1517474.cif", 0},       {"test1.csv", 0},         {"test2.csv", -1},
        {"test3.csv", kDecimalCommasRefused},               {"test4.csv", -1},
        {"with_commas.txt", kDecimalCommasRefused},         {"xy_text.txt", 0},
    };
    for (const Case& c : cases) {
        Pattern p;
        EXPECT_EQ(p.LoadFromFile((readertest::RealDataDir() / c.name).string(), ""), c.status) << c.name;
        if (c.status == 0) {
            EXPECT_FALSE(p.profile().isNull()) << c.name;
        }
    }
}
