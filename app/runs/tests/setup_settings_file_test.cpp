/*
 * Checks what the set-up dialog leaves in the settings file on disk. A baseline file is saved
 * first, Cancel must leave its bytes unchanged, and OK must write the choices. The result is read
 * back by Python's configparser, a reader independent of the program's own loading code.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/core/settings.h"
#include "app/core/settings_store.h"
#include "app/runs/setup_multiple_data.h"
#include "runs_test_support.h"

namespace trov::app::test {
namespace {

class SetupSettingsFileTest : public RunsTest {
protected:
    // Binary mode keeps line ends as they are, so two texts are equal only if the files match byte
    // for byte.
    static std::string FileText() {
        std::ifstream in(SettingsFile(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // "key=value" lines of section Multi as Python's configparser reads them.
    static std::string ReadMulti(const std::string& keys) {
        // The keys stay unquoted so that the shell splits them into separate arguments. Setting
        // optionxform to str keeps the capitals in key names, which configparser would otherwise
        // turn to lower case.
        const std::string command = std::string(TROV_PYTHON) +
                                    " -c 'import configparser, sys\n"
                                    "c = configparser.RawConfigParser()\n"
                                    "c.optionxform = str\n"
                                    "c.read(sys.argv[1], encoding=\"latin-1\")\n"
                                    "print(\",\".join(c.get(\"Multi\", k) for k in sys.argv[2:]))' '" +
                                    SettingsFile().string() + "' " + keys;
        // pclose runs on every way out, and is not called when popen gave null; the text is then
        // empty.
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        std::string out;
        char line[1024];
        while (pipe && fgets(line, sizeof line, pipe.get())) out += line;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }
};

TEST_F(SetupSettingsFileTest, CancelLeavesTheFileAndOkStoresTheRunsChoices) {
    ASSERT_FALSE(std::filesystem::exists(SettingsFile()));
    SavePreferences();
    const std::string before = FileText();
    setupMultipleData dialog;
    dialog.Load();
    dialog.Option2(1).SetOption(true);
    dialog.Combo1(1).SetListIndex(1);
    dialog.lblDataLocation(1).SetCaption("/d/raman/");
    dialog.cmdCancel_Click();
    EXPECT_TRUE(dialog.doneCancel);
    EXPECT_EQ(FileText(), before);

    dialog.Option1(1).SetOption(true);
    dialog.cmdOK_Click();
    EXPECT_FALSE(dialog.doneCancel);
    // Only the reading back needs Python, so the checks above still count where it is absent.
    if (!std::filesystem::exists(TROV_PYTHON)) GTEST_SKIP() << TROV_PYTHON << " is not installed";
    // Values come back in the order asked: 0, 1 and 6 are "Powder XRD", "Raman" and "None".
    EXPECT_EQ(ReadMulti("MT1lastDataType MT2lastDataType MT3lastDataType MT2lastInputLocation "
                        "MTlastRunNumberDatasets MTmultiDataAnalysisMode MTimagesInputLocation"),
              "0,1,6,/d/raman/,2,1,<None>");
}

}  // namespace
}  // namespace trov::app::test
