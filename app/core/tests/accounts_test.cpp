/*
 * Checks the account queries against what the system itself reports: the passwd and group
 * databases and the host name. The expected values are looked up as the tests run, so no user or
 * host name is written into them. The last test changes the administrator group's name and hands
 * the saved one back at its end.
 */
#include "app/core/accounts.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace trov::app {
namespace {

std::string PrimaryGroupName() {
    const passwd* pw = getpwuid(getuid());
    if (!pw) return {};
    const group* g = getgrgid(pw->pw_gid);
    return g ? g->gr_name : "";
}

TEST(Accounts, WorkstationValuesComeFromTheSystem) {
    CNTUserWKstn who;
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(who.UserName(), pw->pw_name);
    // The buffer is zeroed and gethostname is told one byte less, so the name is ended even when
    // it fills the rest.
    char host[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(who.ComputerName(), host);
    EXPECT_EQ(who.LogonDomain(), host);
    EXPECT_NE(who.Domain(), "(none)");
    EXPECT_GT(who.VerMajor(), 0);
    EXPECT_GE(who.LoggedOnUsers(), 0);
    who.Refresh();
    EXPECT_EQ(who.UserName(), pw->pw_name);
}

TEST(Accounts, GroupQueries) {
    CNTUserWKstn who;
    const std::string primary = PrimaryGroupName();
    ASSERT_FALSE(primary.empty());
    EXPECT_TRUE(who.CheckCurrentUserInGroup(primary));
    const auto members = who.UsersInGroup(primary);
    EXPECT_NE(std::find(members.begin(), members.end(), who.UserName()), members.end());
    EXPECT_FALSE(who.CheckCurrentUserInGroup("no_such_group_trov"));
    EXPECT_TRUE(who.UsersInGroup("no_such_group_trov").empty());
}

TEST(Accounts, AdministratorIsTheSuperuserOrAMemberOfTheConfiguredGroupById) {
    const std::string saved = AdministratorGroup();
    EXPECT_EQ(saved, "sudo");
    // With a group nobody can be in, only an effective user id of 0 still makes an administrator.
    SetAdministratorGroup("no_such_group_trov");
    EXPECT_EQ(IsAdministrator(), geteuid() == 0);
    const group* mine = getgrgid(getegid());
    ASSERT_NE(mine, nullptr);
    SetAdministratorGroup(mine->gr_name);
    EXPECT_TRUE(IsAdministrator());
    SetAdministratorGroup(saved);
}

}  // namespace
}  // namespace trov::app
