// What applying a dialog does to "trov.ini": from the defaults only the derived keys change,
// under either decimal separator; an independent INI reader finds the values typed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "options_test_support.h"

namespace trov::app::test {
namespace {

// Every test of this fixture runs twice, once with "." and once with "," as the decimal separator.
// SetUp saves the preferences and keeps the file's texts, so a test can apply a dialog and name
// the keys whose text differs.
class IniFile : public OptionsTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        // The separator has to be in force before the save: numbers are written with it, and a
        // reference file in the other form would make unchanged numbers look changed.
        UseSeparator(GetParam());
        SavePreferences();
        before_ = FileTexts();
    }
    // Setting key to text, as the file stood before a dialog was applied.
    std::map<std::string, std::string> before_;
};

TEST_P(IniFile, TheOneDimensionalDialogWritesBackWhatItLoaded) {
    frmOptions& options = frmOptionsInstance();
    // Starts as true, so an ApplySettings that never reports success fails the test.
    bool failed = true;
    options.ApplySettings(failed);
    ASSERT_FALSE(failed) << (prompter_->messages().empty() ? "" : prompter_->messages()[0]);
    // An empty set means that loading and writing back reproduced each text exactly, including the
    // number formats.
    EXPECT_EQ(Changed(before_, FileTexts()), std::set<std::string>{});
}

TEST_P(IniFile, TheDatabaseDialogWritesBackWhatItLoaded) {
    dbOptions db;
    db.Load();
    bool failed = true;
    db.ApplySettings(failed);
    ASSERT_FALSE(failed) << (prompter_->messages().empty() ? "" : prompter_->messages()[0]);
    EXPECT_EQ(Changed(before_, FileTexts()), std::set<std::string>{});
}

TEST_P(IniFile, TheMultiPatternDialogChangesOnlyTheSettingsItDerives) {
    multiOptions multi;
    multi.Load();
    // This dialog is judged by its settingsError member; the argument is passed just to satisfy
    // the signature.
    bool unused = false;
    multi.ApplySettings(unused);
    ASSERT_FALSE(multi.settingsError) << (prompter_->messages().empty() ? "" : prompter_->messages()[0]);
    // Match-all tests and weights follow PXRD's, processing defaults follow the automatic
    // ones, and the non-linear x-shift is switched on.
    EXPECT_EQ(Changed(before_, FileTexts()),
              (std::set<std::string>{"gW3", "gW4", "gMatchW3", "gMatchW4", "DefaultProcessBGSub",
                                     "DefaultProcessSmooth", "ZTuseOffsetsNonLinear"}));
    // Typed gives the number under the current separator, so the file must hold "0.5" or "0,5",
    // while a Boolean reads the same under both.
    EXPECT_EQ(ReadIniValue("General", "gW3", "?"), Typed("0.5"));
    EXPECT_EQ(ReadIniValue("General", "DefaultProcessBGSub", "?"), "False");
}

INSTANTIATE_TEST_SUITE_P(Separators, IniFile, ::testing::Values(".", ","));

// The values of keys as Python's configparser reads them from "trov.ini".
std::map<std::string, std::string> ReadWithConfigParser(const std::vector<std::pair<std::string, std::string>>& keys) {
    // The script stands between single quotes for the shell, so the Python text itself may use
    // double quotes only. Setting optionxform to str keeps the case of the keys, which
    // configparser would otherwise turn to lower case, and latin-1 can decode whatever byte the
    // file holds.
    std::string command = std::string(TROV_PYTHON) + " -c '" +
                          "import configparser, sys\n"
                          "c = configparser.RawConfigParser()\n"
                          "c.optionxform = str\n"
                          "c.read(sys.argv[1], encoding=\"latin-1\")\n"
                          "for a in sys.argv[2:]:\n"
                          "    s, k = a.split(\"/\")\n"
                          "    print(k + \"=\" + c.get(s, k))\n' '" +
                          SettingsFile().string() + "'";
    // These arguments are not quoted, so a section or key must contain no blank or shell
    // character, and no slash of its own, because the script splits at "/" into exactly two parts.
    for (const auto& [section, key] : keys) command += " " + section + "/" + key;
    // Keyed by the key alone, so the keys asked for must differ even between sections.
    std::map<std::string, std::string> values;
    // The pointer closes the pipe on both ways out. The exit status is not examined: if the script
    // stops at a missing key, that key and those after it are simply not in the map.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return values;
    char line[1024];
    while (fgets(line, sizeof line, pipe.get())) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // The split is at the first "=", so a value may contain further ones.
        const std::size_t eq = text.find('=');
        if (eq != std::string::npos) values[text.substr(0, eq)] = text.substr(eq + 1);
    }
    return values;
}

TEST_P(IniFile, PythonsConfigParserFindsTheValuesTypedIntoTheBoxes) {
    if (!std::filesystem::exists(TROV_PYTHON)) GTEST_SKIP() << TROV_PYTHON << " is not installed";
    // An index of -1 goes with a box addressed by name alone, 0 with the first element of a
    // control array. The stored text is given apart from the typed one because whole-number
    // settings drop the fraction: 7.9 becomes 7 and 2.9 becomes 2.
    struct Typing {
        const char* box;
        int index;
        const char* typed;
        const char* section;
        const char* key;
        const char* stored;
    };
    const Typing table[] = {
        {"txtLambda", -1, "1.78897", "General", "Wavelength", "1.78897"},
        {"txtTolerance", -1, "0.5", "General", "PeakTolerance", "0.5"},
        {"txtComponent", -1, "7.9", "General", "Components", "7"},
        {"txtLoops", 0, "2.9", "General", "Loops", "2"},
        {"txtZeroed", 0, "0.25", "General", "Zeroed", "0.25"},
        {"txtWtolerance", -1, "0.0001", "General", "Wtolerance", "0.0001"},
        {"txtSmoothFactor", -1, "3.5", "General", "Smooth", "3.5"},
        {"txtResolution", -1, "0.04", "General", "patRes", "0.04"},
        {"txtHighlight", -1, "0.75", "General", "Highlight", "0.75"},
        {"txt_a0", -1, "-0.2", "General", "offset_a0", "-0.2"},
        {"weight2", -1, "0.45", "General", "gW2", "0.45"},
        {"txtScaleErrorMax", -1, "12", "General", "ScaleErrorMax", "12"},
        {"NumFilesAuto", -1, "48", "Advanced", "NumFilesAuto", "48"},
        {"txtTimeOut", -1, "7.5", "Advanced", "ZTTimeOut", "7.5"},
        {"txtWaitforData", -1, "2", "Advanced", "ZTWaitForData", "2"},
        {"txtNumPiesPerRow", -1, "-1", "Advanced", "NumOGLPiesPerRow", "-1"},
        {"txtShow3DLabels", -1, "30", "Advanced", "ZTmaxFilesForLabels", "30"},
        {"txtZTpeakThresh", -1, "0.15", "Advanced", "ZTpeakThresh", "0.15"},
        {"txtZTsmoothFactor", -1, "1E-05", "Advanced", "ZTsmoothingFactor", "1E-05"},
    };
    frmOptions& options = frmOptionsInstance();
    std::vector<std::pair<std::string, std::string>> keys;
    for (const Typing& t : table) {
        options(t.box, t.index).SetText(Typed(t.typed));
        keys.emplace_back(t.section, t.key);
    }
    // The directory setting is taken from the label's tool tip; the blank and the closing slash
    // must both survive the way through the file.
    options.lblDataDir.SetToolTip("/data/with blank/");
    options.optdSp.SetOption(true);
    options.chkWT.SetCheck(2);
    keys.emplace_back("Advanced", "ZTinputDir");
    keys.emplace_back("General", "useDspacings");
    keys.emplace_back("General", "CalcWT");
    bool failed = true;
    options.ApplySettings(failed);
    ASSERT_FALSE(failed) << (prompter_->messages().empty() ? "" : prompter_->messages()[0]);

    const std::map<std::string, std::string> read = ReadWithConfigParser(keys);
    // The placeholder turns a key that was not read into an ordinary mismatch naming the key,
    // where at() would throw and end the test.
    for (const Typing& t : table) EXPECT_EQ(read.count(t.key) ? read.at(t.key) : "<absent>", Typed(t.stored)) << t.key;
    EXPECT_EQ(read.at("ZTinputDir"), "/data/with blank/");
    EXPECT_EQ(read.at("useDspacings"), "T");
    EXPECT_EQ(read.at("CalcWT"), "2");
}

}  // namespace
}  // namespace trov::app::test
