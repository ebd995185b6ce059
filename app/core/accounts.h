#pragma once
// Workstation and account queries: the names in a run log's header, local-group membership,
// and the administrator test that can guard the options dialog.

#include <cstdint>
#include <string>
#include <vector>

namespace trov::app {

// The workstation's and the current user's names, collected once at creation (Refresh
// collects them again). Values whose query fails stay empty or 0.
class CNTUserWKstn {
public:
    CNTUserWKstn();

    const std::string& ComputerName() const { return computerName_; }
    // The machine's domain (NIS/YP domain name); empty when none is set.
    const std::string& Domain() const { return domain_; }
    const std::string& LanRoot() const { return lanRoot_; }
    std::int32_t LoggedOnUsers() const { return loggedOnUsers_; }
    std::int32_t PlatformId() const { return platformId_; }
    // Major and minor number of the running kernel.
    std::int32_t VerMajor() const { return verMajor_; }
    std::int32_t VerMinor() const { return verMinor_; }
    // Local accounts log on to their own computer.
    const std::string& LogonDomain() const { return logonDomain_; }
    const std::string& LogonServer() const { return logonServer_; }
    const std::string& OtherDomains() const { return otherDomains_; }
    const std::string& UserName() const { return userName_; }

    void Refresh();
    // Whether the current user belongs to the group (by group id, primary group included).
    bool CheckCurrentUserInGroup(const std::string& group) const;
    // The names of the group's members: its listed members, then the accounts whose primary
    // group it is. Empty for a missing or empty group.
    std::vector<std::string> UsersInGroup(const std::string& group) const;

private:
    std::int32_t platformId_ = 0;
    std::string computerName_;
    std::string domain_;
    std::int32_t verMajor_ = 0;
    std::int32_t verMinor_ = 0;
    std::string lanRoot_;
    std::int32_t loggedOnUsers_ = 0;
    std::string userName_;
    std::string logonDomain_;
    std::string otherDomains_;
    std::string logonServer_;
};

// The group whose members count as administrators ("sudo" unless set).
std::string AdministratorGroup();
void SetAdministratorGroup(const std::string& group);

// True for the superuser and for a process that holds the administrators' group among its
// groups; compared by id. False on every failure.
bool IsAdministrator();

}  // namespace trov::app
