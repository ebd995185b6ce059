/*
 * Checks the small shared helpers one by one: path splitting, label making, the anode table,
 * waiting, document opening, and name and pattern matching. Most are plain calls compared with
 * fixed results, often as tables of cases. The event pump, the document opener and the screen
 * resolution are settings that outlast a call, so the tests that change them put them back before
 * they end.
 */
#include "app/core/helpers.h"

#include <gtest/gtest.h>

#include <chrono>

namespace trov::app {
namespace {

TEST(Helpers, PathPartsSplitAtBothSeparators) {
    struct Case {
        const char* path;
        const char* name;
        const char* folder;
    };
    // The folder part keeps its closing separator, so folder and name joined give the path again.
    // The last separator of either kind decides, even in a path that mixes both.
    for (const Case& c : {Case{"C:\\data\\a.txt", "a.txt", "C:\\data\\"}, Case{"a.txt", "a.txt", ""},
                          Case{"C:\\data\\", "", "C:\\data\\"}, Case{"/home/u/a.raw", "a.raw", "/home/u/"},
                          Case{"/home/u\\old\\b.pat", "b.pat", "/home/u\\old\\"}, Case{"", "", ""}}) {
        EXPECT_EQ(GetFileNamePart(c.path), c.name) << c.path;
        EXPECT_EQ(GetFolderPart(c.path), c.folder) << c.path;
    }
}

TEST(Helpers, ItemNameToLabel) {
    // Leading underscores go, inner ones become blanks, and the first letter is raised even when a
    // digit stands before it, as in "2Theta".
    EXPECT_EQ(ItemNameToLabel("_cell_length_a"), "Cell length a");
    EXPECT_EQ(ItemNameToLabel("2theta"), "2Theta");
    EXPECT_EQ(ItemNameToLabel("peak_width"), "Peak width");
    EXPECT_EQ(ItemNameToLabel("Max_intensity_b"), "Max intensity b");
    EXPECT_EQ(ItemNameToLabel("___"), "");
}

TEST(Helpers, AnodeTable) {
    EXPECT_FLOAT_EQ(AnodeWavelength(0), 1.54056f);
    EXPECT_FLOAT_EQ(AnodeWavelength(5), 0.7093f);
    // Index 6 is the "none of these" entry with wavelength -1, while an index outside the table
    // gives 0.
    EXPECT_EQ(AnodeWavelength(6), -1.0f);
    EXPECT_EQ(AnodeWavelength(7), 0.0f);
    EXPECT_EQ(AnodeWavelength(-1), 0.0f);
    EXPECT_STREQ(AnodeName(1), "Cu Ka(ave) ");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(AnodeIndex(AnodeWavelength(i)), i);
    // The lookup is strict: 1.5406 differs from entry 0's 1.54056 by only 0.00004 and still falls
    // to index 6.
    EXPECT_EQ(AnodeIndex(1.5406f), 6);
    EXPECT_EQ(AnodeIndex(-1.0f), 6);
}

TEST(Helpers, MinAndMax) {
    EXPECT_EQ(MaxValue(2, 2), 2);
    EXPECT_EQ(MinValue(2, 2), 2);
    EXPECT_EQ(MaxValue(-1, 3), 3);
    EXPECT_EQ(MinValue(-1, 3), -1);
}

TEST(Helpers, WaitSecondsUsesTheMonotonicClockAndYields) {
    int yields = 0;
    // The pump holds a reference to the local counter, so it must be taken out before this test
    // returns.
    SetEventPump([&] { ++yields; });
    const auto start = std::chrono::steady_clock::now();
    WaitSeconds(0.05f);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    SetEventPump(nullptr);
    EXPECT_GE(elapsed, 0.05);
    EXPECT_LT(elapsed, 30.0);  // only a hang guard
    EXPECT_GT(yields, 0);
    // A wait of no or negative length returns at once: one that waited the length's size would
    // take a minute, far above the hang guard.
    const auto t0 = std::chrono::steady_clock::now();
    WaitSeconds(0.0f);
    WaitSeconds(-60.0f);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 10.0);
}

TEST(Helpers, OpenDocumentGoesToTheInstalledOpenerAndSwallowsFailures) {
    std::string opened;
    SetDocumentOpener([&](const std::string& d) { opened = d; });
    OpenDocument("/tmp/guide.pdf");
    EXPECT_EQ(opened, "/tmp/guide.pdf");
    // An exception from the opener must not reach the caller of OpenDocument.
    SetDocumentOpener([](const std::string&) { throw std::runtime_error("no program"); });
    EXPECT_NO_THROW(OpenDocument("x"));
    SetDocumentOpener(nullptr);
}

TEST(Helpers, StripCommonPrefix) {
    std::vector<std::string> labels{"Sample A1", "Sample A2", "Sample B1"};
    // The shared "Sample " is cut. The result is returned and also written back into the argument,
    // which the next line checks.
    EXPECT_EQ(StripCommonPrefix(labels), (std::vector<std::string>{"A1", "A2", "B1"}));
    EXPECT_EQ(labels, (std::vector<std::string>{"A1", "A2", "B1"}));

    std::vector<std::string> same{"abc", "abc"};
    // Labels that are all alike stay whole, since cutting what they share would leave nothing.
    EXPECT_EQ(StripCommonPrefix(same), (std::vector<std::string>{"abc", "abc"}));

    std::vector<std::string> withEmpty{"Sample A", ""};
    // One empty label gives an empty result and leaves the argument untouched, so a caller has to
    // tell this from a normal return.
    EXPECT_TRUE(StripCommonPrefix(withEmpty).empty());
    EXPECT_EQ(withEmpty, (std::vector<std::string>{"Sample A", ""}));

    std::vector<std::string> blanks{"x a b", "y a b"};
    // No prefix is shared here, yet the blanks inside the labels are still removed.
    EXPECT_EQ(StripCommonPrefix(blanks), (std::vector<std::string>{"xab", "yab"}));
}

TEST(Helpers, RunOutputFiles) {
    EXPECT_TRUE(IsRunOutputFile("C:\\run\\Dendrogram.DAT"));
    EXPECT_TRUE(IsRunOutputFile("/run/TROVlog.txt"));
    // The leading blank is part of the name: "report.rtf" without it is refused below.
    EXPECT_TRUE(IsRunOutputFile(" report.rtf"));
    EXPECT_TRUE(IsRunOutputFile("results.ptrov"));
    // The names as given of a table's rows, which a later run into the folder must not inherit.
    EXPECT_TRUE(IsRunOutputFile("labels_as_given.dat"));
    EXPECT_TRUE(IsRunOutputFile("column_names_as_given.dat"));
    // The run's matrix and the cluster programs' texts: no reader takes them for patterns.
    EXPECT_TRUE(IsRunOutputFile("/run/correlations.txt"));
    EXPECT_TRUE(IsRunOutputFile("Covariance.txt"));
    EXPECT_TRUE(IsRunOutputFile("pre_processing_log.txt"));
    // The list of what an earlier run's clearing removes leaves the matrix alone.
    EXPECT_FALSE(IsRunOutputFileName("correlations.txt"));
    EXPECT_FALSE(IsRunOutputFile("report.rtf"));
    // The whole name has to match; a known name with something in front of it does not count.
    EXPECT_FALSE(IsRunOutputFile("my_correlations.txt"));
    EXPECT_FALSE(IsRunOutputFile("report_temp3.tmp"));
    EXPECT_FALSE(IsRunOutputFile("xdendrogram.dat"));
}

TEST(Helpers, PatternFileMasks) {
    // An extension that starts with a digit is accepted, such as .002 or .9x. In a.xyz0 the digit
    // comes last, which is not enough.
    for (const char* yes : {"SAMPLE.XY", "data.002", "a.raw", "b.Xrdml", "c.1", "run.0", "scan.9x"})
        EXPECT_TRUE(PatternFileMasks(yes)) << yes;
    for (const char* no : {"notes.doc", "raw", "a.xyz0", "image.png"}) EXPECT_FALSE(PatternFileMasks(no)) << no;
}

TEST(Helpers, LikeMatch) {
    EXPECT_TRUE(LikeMatch("abc", "a*"));
    EXPECT_TRUE(LikeMatch("abc", "*c"));
    EXPECT_TRUE(LikeMatch("abc", "a?c"));
    EXPECT_TRUE(LikeMatch("", "*"));
    // The pattern must cover the whole text, and "?" stands for exactly one character, so "a?"
    // leaves the c of "abc" over.
    EXPECT_FALSE(LikeMatch("abc", "a?"));
    EXPECT_TRUE(LikeMatch("a.b.c", "*.c"));
    EXPECT_FALSE(LikeMatch("abc", "*.c"));
}

TEST(Helpers, TrimAtNull) {
    // The length 7 keeps the text behind the null; built from the literal alone, the string would
    // end at "abc".
    EXPECT_EQ(TrimAtNull(std::string("abc\0xyz", 7)), "abc");
    // Without a null the result is empty, not the whole text.
    EXPECT_EQ(TrimAtNull("abc"), "");
    EXPECT_EQ(TrimAtNull(std::string("\0", 1)), "");
}

TEST(Helpers, ScreenDpi) {
    // Expects the starting value, so a test run earlier in the same process must not leave another
    // one set.
    EXPECT_EQ(GetScreenDpi(), 96);
    SetScreenDpi(120);
    EXPECT_EQ(GetScreenDpi(), 120);
    SetScreenDpi(96);
}

}  // namespace
}  // namespace trov::app
