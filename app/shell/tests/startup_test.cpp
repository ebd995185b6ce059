/*
 * Checks the steps of the program's start: the decimal separator and the settings that depend on
 * it, clearing of result window files and abandoned temporary folders, the choice of welcome
 * window, the lock against a second copy, and file type registration. Most tests prepare real
 * files in the private folders ShellTest provides, run one step and read the folders back. Order
 * counts for the settings, where the file is written first, then loaded, then compared with the
 * locale. The plain text and locale conversions need no such folders and run without the fixture.
 */
#include "app/shell/startup.h"

#include <QLocale>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "app/core/settings_store.h"
#include "app/core/user_paths.h"
#include "app/shell/file_types.h"
#include "app/core/temp_folder.h"
#include "app/shell/tests/shell_test_support.h"

using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

class StartupTest : public ShellTest {};

// One with two decimals reads 1.00 in the American locale and 1,00 in the German one, so the
// character after the 1 is the separator whatever the language.
TEST(LocaleDecimalSeparator, IsTheSecondCharacterOfOneWithTwoDecimals) {
    EXPECT_EQ(LocaleDecimalSeparator(QLocale(QLocale::English, QLocale::UnitedStates)), ".");
    EXPECT_EQ(LocaleDecimalSeparator(QLocale(QLocale::German, QLocale::Germany)), ",");
    EXPECT_EQ(LocaleDecimalSeparator(QLocale::c()), ".");
}

TEST_F(StartupTest, SettingsSavedUnderAnotherSeparatorReturnToTheirDefaults) {
    // Written under a "," locale: the numbers carry commas and the file says so.
    WriteFile(SettingsFile(), "[General]\nFirstRun=F\nDecimalSeparator=,\nWavelength=1,7\nSmooth=3\nDoubleClick=T\n");
    LoadPreferences();
    // Shows that the T in the file was really loaded. Without this, the F found after the check
    // could simply be the default.
    ASSERT_TRUE(Prefs().DoubleClick);
    // The file says "," and the C locale gives ".", so all three saved values give way to
    // defaults: Smooth goes from 3 to 1, Wavelength to 1.54056 and DoubleClick to false.
    CheckDecimalSeparator(QLocale::c());
    EXPECT_EQ(SystemDecimalSeparator(), ".");
    EXPECT_EQ(Prefs().DecimalSeparator, ".");
    EXPECT_FALSE(Prefs().DoubleClick);
    EXPECT_FLOAT_EQ(Prefs().Smooth, 1.0f);
    EXPECT_FLOAT_EQ(Prefs().Wavelength, 1.54056f);
    // The new file holds the new separator and the defaults, and nobody was asked.
    EXPECT_EQ(GetProfileString(SettingsFile(), "General", "DecimalSeparator", "?"), ".");
    EXPECT_EQ(GetProfileString(SettingsFile(), "General", "Wavelength", "?"), "1.54056");
    EXPECT_EQ(GetProfileString(SettingsFile(), "General", "DoubleClick", "?"), "F");
    EXPECT_TRUE(prompter_->asked().empty());
}

TEST_F(StartupTest, SettingsOfTheSameSeparatorStay) {
    WriteFile(SettingsFile(), "[General]\nFirstRun=F\nDecimalSeparator=,\nSmooth=3,5\nDoubleClick=T\n");
    // Set before loading, so that file, system and the German locale agree on the comma when the
    // check runs. With no difference to act on, 3,5 stays in the file and counts as 3.5.
    SetSystemDecimalSeparator(",");
    LoadPreferences();
    CheckDecimalSeparator(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(Prefs().DoubleClick);
    EXPECT_FLOAT_EQ(Prefs().Smooth, 3.5f);
    EXPECT_EQ(GetProfileString(SettingsFile(), "General", "Smooth", "?"), "3,5");
    // The separator is shared by the whole process, and plain TESTs have no SetUp to put it back.
    SetSystemDecimalSeparator(".");
}

TEST_F(StartupTest, ResultWindowFilesAreDeletedUnlessReadOnly) {
    for (const char* name : {"zentrovoglp.cfg", "zentrovoglpt.cfg", "zentrovoglt.cfg", "other.cfg"})
        WriteFile(Home() / name, "255 255 255\n");
    // On Linux, deleting a file depends on the folder's permissions, not the file's own. This file
    // therefore stays only because ResetResultWindowSettings respects the missing write permission
    // itself.
    fs::permissions(Home() / "zentrovoglpt.cfg", fs::perms::owner_read);
    ResetResultWindowSettings();
    EXPECT_FALSE(fs::exists(Home() / "zentrovoglp.cfg"));
    EXPECT_TRUE(fs::exists(Home() / "zentrovoglpt.cfg"));
    EXPECT_FALSE(fs::exists(Home() / "zentrovoglt.cfg"));
    EXPECT_TRUE(fs::exists(Home() / "other.cfg"));
}

TEST_F(StartupTest, AbandonedTemporaryFoldersMatchingThePatternAreDeleted) {
    const fs::path tmp = Root() / "tmp";
    // Each with the temporary folder's marker, which nobody holds.
    for (const char* name : {"ptrov_abc123.tmp", "ptrov_.tmp", "PTROV_abc.tmp", "ptrov_abc.zip", "xptrov_a.tmp"}) {
        fs::create_directories(tmp / name / "inner");
        WriteFile(tmp / name / "inner" / "a.raw", "x");
        WriteFile(tmp / name / kTempFolderMarker, "");
    }
    // The name fits the pattern, so only its being a file and not a folder keeps it.
    WriteFile(tmp / "ptrov_file.tmp", "a file, not a folder");
    // The link's name fits and its target holds a marker, so a clean-up that followed links would
    // empty PTROV_abc.tmp.
    fs::create_directory_symlink(tmp / "PTROV_abc.tmp", tmp / "ptrov_link.tmp");
    DeleteTempFiles();
    // The names that go begin with ptrov_ and end in .tmp, with anything or nothing between, as
    // ptrov_.tmp shows. Capitals, another ending or a letter in front keep a folder, even though
    // it carries the marker.
    EXPECT_FALSE(fs::exists(tmp / "ptrov_abc123.tmp"));
    EXPECT_FALSE(fs::exists(tmp / "ptrov_.tmp"));
    EXPECT_TRUE(fs::exists(tmp / "PTROV_abc.tmp" / "inner" / "a.raw"));
    EXPECT_TRUE(fs::exists(tmp / "ptrov_abc.zip"));
    EXPECT_TRUE(fs::exists(tmp / "xptrov_a.tmp"));
    EXPECT_TRUE(fs::exists(tmp / "ptrov_file.tmp"));
    EXPECT_TRUE(fs::is_symlink(tmp / "ptrov_link.tmp"));
}

TEST_F(StartupTest, OutputFoldersAndHeldFoldersStay) {
    const fs::path tmp = Root() / "tmp";
    // A run's output folder, as the run driver and trov_classify make it: never a clean-up's.
    const fs::path output = MakePrivateFolder("ptrov_");
    // DeleteTempFiles works in this folder. If the output lay elsewhere, its survival would prove
    // nothing.
    ASSERT_EQ(output.parent_path(), tmp);
    WriteFile(output / "results.ptrov", "2\r\n");
    // An unpack folder this program has open.
    const fs::path unpack = MakeTempFolder();
    ASSERT_EQ(unpack.parent_path(), tmp);
    WriteFile(unpack / "data.par", "records");
    // A folder of the pattern without the marker: nothing says it is abandoned.
    fs::create_directories(tmp / "ptrov_nomark.tmp");
    // A link of the pattern to a folder that looks abandoned.
    const fs::path outside = Root() / "keep";
    fs::create_directories(outside);
    WriteFile(outside / "data.par", "records");
    // With the marker and no holder, this folder differs from an abandoned one only in being
    // reached through a link. Following that link would delete data outside the temporary folder.
    WriteFile(outside / kTempFolderMarker, "");
    fs::create_directory_symlink(outside, tmp / "ptrov_Ab12Cd.tmp");
    DeleteTempFiles();
    EXPECT_EQ(ReadFile(output / "results.ptrov"), "2\r\n");
    EXPECT_EQ(ReadFile(unpack / "data.par"), "records");
    EXPECT_TRUE(fs::is_directory(tmp / "ptrov_nomark.tmp"));
    EXPECT_TRUE(fs::is_symlink(tmp / "ptrov_Ab12Cd.tmp"));
    EXPECT_EQ(ReadFile(outside / "data.par"), "records");
    // Given up by its window: gone, and the next start finds nothing of it.
    RemoveTempFolder(unpack);
    EXPECT_FALSE(fs::exists(unpack));
    EXPECT_TRUE(fs::exists(output));
}

// The whole title has to match, capitals included: "ZenTROV" without its number and "dtrov" both
// give an empty name.
TEST(WelcomeWindowFor, FollowsTheApplicationTitle) {
    EXPECT_EQ(WelcomeWindowFor("dTROV"), "dbWelcome");
    EXPECT_EQ(WelcomeWindowFor("macroTROV"), "dbWelcome");
    EXPECT_EQ(WelcomeWindowFor("ZenTROV 2"), "multiWelcome");
    EXPECT_EQ(WelcomeWindowFor("ZenTROV 3"), "multiWelcome");
    EXPECT_EQ(WelcomeWindowFor("ZenTROV"), "");
    EXPECT_EQ(WelcomeWindowFor("dtrov"), "");
}

TEST_F(StartupTest, ASecondHolderOfThePerUserFolderIsRefused) {
    EXPECT_FALSE(AnotherInstanceRunning());  // this process now holds it
    EXPECT_FALSE(AnotherInstanceRunning());  // and keeps holding it
    // Another copy opens the lock file on its own and finds it taken.
    int fd = ::open((Home() / "trov.lock").c_str(), O_RDWR);
    // The open call does not ask for the file to be created, so it succeeds only if
    // AnotherInstanceRunning has already made the lock file.
    ASSERT_GE(fd, 0);
    // An flock lock belongs to the opened file, not to the process, so a second open within this
    // test is refused just as another copy would be. LOCK_NB makes the call fail at once instead
    // of waiting.
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ReleaseInstanceLock();
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
}

// Words count in either case and numbers by being zero or not. Other text gives nullopt, which
// keeps "unreadable" apart from false; even the lone T that the settings file uses for DoubleClick
// falls there.
TEST(TextToBoolean, ReadsTheSettingsForms) {
    EXPECT_EQ(TextToBoolean("True"), std::optional<bool>(true));
    EXPECT_EQ(TextToBoolean("FALSE"), std::optional<bool>(false));
    EXPECT_EQ(TextToBoolean("0"), std::optional<bool>(false));
    EXPECT_EQ(TextToBoolean("-1"), std::optional<bool>(true));
    EXPECT_EQ(TextToBoolean("T"), std::nullopt);
    EXPECT_EQ(TextToBoolean(""), std::nullopt);
}

TEST_F(StartupTest, TheFirstRunRegistersTheFileTypesOnce) {
    // SetUp points XDG_DATA_HOME here, so the registration writes into the test's folder and not
    // the user's own.
    const fs::path data = Root() / "data";
    ASSERT_EQ(Prefs().FirstRun, "True");
    RegisterFileTypes();
    // This setting is the guard: once it reads "False", the second call below does nothing.
    EXPECT_EQ(Prefs().FirstRun, "False");
    for (const char* ext : {"par", "pat", "ptrovarchive"}) {
        const std::string xml = ReadFile(data / "mime" / "packages" / (std::string("trov-") + ext + ".xml"));
        EXPECT_NE(xml.find("type=\"application/x-trov-" + std::string(ext) + "\""), std::string::npos) << ext;
        EXPECT_NE(xml.find("<glob pattern=\"*." + std::string(ext) + "\"/>"), std::string::npos) << ext;
    }
    EXPECT_NE(ReadFile(data / "mime/packages/trov-par.xml").find("<comment>TROV Pattern Database</comment>"),
              std::string::npos);
    EXPECT_NE(ReadFile(data / "mime/packages/trov-ptrovarchive.xml").find("<comment>ZenTROV Results File</comment>"),
              std::string::npos);
    const std::string desktop = ReadFile(data / "applications" / "trov.desktop");
    // In a desktop entry, %f stands for the one file the user opened.
    EXPECT_NE(desktop.find("Exec=" + ProgramPath() + " %f\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("MimeType=application/x-trov-par;application/x-trov-pat;application/x-trov-ptrovarchive;\n"),
              std::string::npos)
        << desktop;
    // The options were applied and saved on the way.
    EXPECT_TRUE(fs::exists(SettingsFile()));

    // Not again once the first run is over.
    fs::remove_all(data);
    RegisterFileTypes();
    EXPECT_FALSE(fs::exists(data / "applications" / "trov.desktop"));
}

TEST_F(StartupTest, ProgramPathsWithBlanksAreQuotedInTheDesktopEntry) {
    // The extension is given with its dot and in capitals, yet the type below ends in plain "par".
    RegisterFileAssociation(".PAR", "TROV Pattern Database", "/opt/my apps/trov$1");
    const std::string desktop = ReadFile(Root() / "data" / "applications" / "trov.desktop");
    // Two layers of escaping meet here. Inside quotes the dollar sign needs a backslash, and the
    // entry's text format doubles that backslash, so trov$1 stands in the file with two
    // backslashes before the dollar sign; the C++ literal doubles them once more.
    EXPECT_NE(desktop.find("Exec=\"/opt/my apps/trov\\\\$1\" %f"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("MimeType=application/x-trov-par;"), std::string::npos);
}
