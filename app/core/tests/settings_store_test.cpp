/*
 * Fixes the layout and lookup rules of the INI store. The profile functions take a file path and
 * are checked against raw file text, while the Ini functions work on the user's settings file and
 * also shorten True and False. A test writes through one side and reads through the other, so an
 * error in one is not hidden by the same error in its partner.
 */
#include "app/core/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core_test_support.h"

namespace trov::app::test {
namespace {

class IniStoreTest : public CoreTest {
protected:
    std::filesystem::path File() const { return Home() / "store.ini"; }
};

TEST_F(IniStoreTest, SectionsAndKeysKeepTheirOrderNewKeysGoToTheEndOfTheirSection) {
    WriteProfileString(File(), "General", "b", "1");
    WriteProfileString(File(), "Multi", "x", "2");
    WriteProfileString(File(), "General", "a", "3");
    // Section and key are found in any case, but the line takes the spelling of the latest write:
    // "b=1" becomes "B=4" in the same place.
    WriteProfileString(File(), "general", "B", "4");  // an existing key keeps its place
    WriteProfileString(File(), "Advanced", "y", "5");
    EXPECT_EQ(ReadFile(File()), "[General]\r\nB=4\r\na=3\r\n[Multi]\r\nx=2\r\n[Advanced]\r\ny=5\r\n");
}

TEST_F(IniStoreTest, ReadsLikeThePrivateProfileFunctions) {
    // Spaces around names and values, a pair of quotes round a value, comment lines and bare LF
    // line ends are all accepted.
    WriteFile(File(),
              "; written by hand\n[ General ]\nKey One = spaced value  \nquoted=\"a b\"\nempty=\n"
              "[Other]\nkey one=other\n[General]\nlate=ignored\n");
    EXPECT_EQ(GetProfileString(File(), "general", "key one", "d"), "spaced value");
    EXPECT_EQ(GetProfileString(File(), "GENERAL", "quoted", "d"), "a b");
    // A key that is present but empty counts as found, so the default is not used.
    EXPECT_EQ(GetProfileString(File(), "General", "empty", "d"), "");
    EXPECT_EQ(GetProfileString(File(), "General", "missing", "d"), "d");
    EXPECT_EQ(GetProfileString(File(), "Nowhere", "key one", "d"), "d");
    EXPECT_EQ(GetProfileString(Home() / "absent.ini", "General", "key one", "d"), "d");
    EXPECT_EQ(GetProfileString(File(), "Other", "Key One", "d"), "other");
}

TEST_F(IniStoreTest, ValuesAreCutAt254Characters) {
    const std::string longValue(300, 'v');
    WriteProfileString(File(), "General", "long", longValue);
    EXPECT_EQ(GetProfileString(File(), "General", "long", ""), std::string(254, 'v'));
    // The limit applies to a returned default as well as to a stored value.
    EXPECT_EQ(GetProfileString(File(), "General", "none", longValue).size(), 254u);
}

TEST_F(IniStoreTest, NewKeyGoesAfterTheLastKeyNotAfterTrailingBlankLines) {
    WriteFile(File(), "[General]\r\na=1\r\n\r\n[Multi]\r\nm=2\r\n");
    WriteProfileString(File(), "General", "b", "3");
    EXPECT_EQ(ReadFile(File()), "[General]\r\na=1\r\nb=3\r\n\r\n[Multi]\r\nm=2\r\n");
}

TEST_F(IniStoreTest, RefusedWriteGoesUnnoticedAndKeepsTheFile) {
    // Permission bits do not stop the superuser, so the refusal could not be provoked.
    if (geteuid() == 0) GTEST_SKIP() << "the superuser writes read-only files";
    WriteFile(File(), "[General]\r\na=1\r\n");
    chmod(File().c_str(), 0444);
    // The return value is the only sign of the failure; the old value stays readable.
    EXPECT_FALSE(WriteProfileString(File(), "General", "a", "2"));
    EXPECT_EQ(GetProfileString(File(), "General", "a", ""), "1");
}

TEST_F(IniStoreTest, SettingsFileIsPrivateToItsOwner) {
    WriteIniValue("Multi", "ArchivePassword", "secret");
    struct stat st {};
    ASSERT_EQ(stat(SettingsFile().c_str(), &st), 0);
    // The file can hold a password, so group and others get no access at all.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(SettingsFile(), Home() / "trov.ini");
}

TEST_F(IniStoreTest, TrueAndFalseTravelAsTAndF) {
    WriteIniValue("General", "flag", "True");
    WriteIniValue("General", "other", "False");
    // Only a whole "True" or "False" is shortened; a longer word that starts the same is left
    // alone.
    WriteIniValue("General", "text", "Truex");
    EXPECT_EQ(GetProfileString(SettingsFile(), "General", "flag", ""), "T");
    EXPECT_EQ(GetProfileString(SettingsFile(), "General", "other", ""), "F");
    EXPECT_EQ(ReadIniValue("General", "flag", ""), "True");
    EXPECT_EQ(ReadIniValue("General", "other", ""), "False");
    EXPECT_EQ(ReadIniValue("General", "text", ""), "Truex");
    // A default takes the same way back as a stored value, so "T" is returned as "True".
    EXPECT_EQ(ReadIniValue("General", "missing", "T"), "True");
}

}  // namespace
}  // namespace trov::app::test
