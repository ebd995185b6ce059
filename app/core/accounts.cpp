/*
 * Reads host, kernel, session and account data from the C library and answers group questions by
 * comparing numeric group ids. The passwd and group lookups by id or name share LookUp, whose
 * results point into a buffer the caller owns, so that buffer must outlive every use of the entry.
 * CheckCurrentUserInGroup asks the account database about the real user, while IsAdministrator
 * looks at the effective ids and groups the process holds now. The administrators' group name is
 * shared state behind a mutex.
 */
#include "app/core/accounts.h"

#include <grp.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <utmpx.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace trov::app {

namespace {

std::mutex gAdminMutex;
std::string gAdminGroup = "sudo";

// getpwuid_r/getgrnam_r with a buffer that grows until the entry fits.
template <class Entry, class Call> bool LookUp(Entry& entry, std::vector<char>& buffer, Call call) {
    // Doubles from 1024 bytes on ERANGE up to 1 MiB (ten doublings); if that is still too small,
    // the lookup counts as failed.
    buffer.resize(1024);
    for (;;) {
        Entry* result = nullptr;
        int rc = call(&entry, buffer.data(), buffer.size(), &result);
        if (rc == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // A missing entry is no error for these calls: rc is 0 and only the null result tells.
        return rc == 0 && result != nullptr;
    }
}

bool GroupByName(const std::string& name, group& entry, std::vector<char>& buffer) {
    return LookUp(entry, buffer, [&](group* g, char* b, std::size_t n, group** r) {
        return getgrnam_r(name.c_str(), g, b, n, r);
    });
}

std::string UserNameOf(uid_t uid) {
    passwd entry{};
    std::vector<char> buffer;
    bool ok = LookUp(entry, buffer, [&](passwd* p, char* b, std::size_t n, passwd** r) {
        return getpwuid_r(uid, p, b, n, r);
    });
    // Copied here because pw_name points into the local buffer.
    return ok && entry.pw_name ? std::string(entry.pw_name) : std::string();
}

}  // namespace

CNTUserWKstn::CNTUserWKstn() { Refresh(); }

void CNTUserWKstn::Refresh() {
    // Zeroed, and one byte is held back from the call, so a cut-off name still ends in a null.
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        computerName_ = host;
        logonDomain_ = host;
        logonServer_ = host;
    }
    char domain[256] = {};
    // The kernel's placeholder for "no domain" is not a name.
    if (getdomainname(domain, sizeof domain - 1) == 0) {
        domain_ = std::string(domain) == "(none)" ? std::string() : std::string(domain);
    }
    utsname uts{};
    if (uname(&uts) == 0) {
        char* end = nullptr;
        // Release "6.8.0-45" gives 6, with end at the dot, then 8 from the text after it; without
        // a dot the minor number is 0.
        verMajor_ = static_cast<std::int32_t>(std::strtol(uts.release, &end, 10));
        verMinor_ = (end && *end == '.') ? static_cast<std::int32_t>(std::strtol(end + 1, nullptr, 10)) : 0;
    }
    std::int32_t users = 0;
    // Counts sessions, not people: a user with two logins adds 2.
    setutxent();
    while (const utmpx* u = getutxent())
        if (u->ut_type == USER_PROCESS) ++users;
    endutxent();
    loggedOnUsers_ = users;
    std::string name = UserNameOf(getuid());
    // A failed lookup keeps the name from the previous Refresh.
    if (!name.empty()) userName_ = name;
}

bool CNTUserWKstn::CheckCurrentUserInGroup(const std::string& group) const {
    ::group entry{};
    std::vector<char> buffer;
    if (!GroupByName(group, entry, buffer)) return false;
    const gid_t wanted = entry.gr_gid;
    passwd pw{};
    std::vector<char> pwBuffer;
    const uid_t uid = getuid();
    if (!LookUp(pw, pwBuffer, [&](passwd* p, char* b, std::size_t n, passwd** r) { return getpwuid_r(uid, p, b, n, r); }))
        return false;
    if (pw.pw_gid == wanted) return true;
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    // When the array is too small, the call returns -1 and puts the needed number in count: with
    // 90 groups the second round has room for 90. A count that did not grow means another failure,
    // which would otherwise loop for ever.
    while (getgrouplist(pw.pw_name, pw.pw_gid, groups.data(), &count) < 0) {
        if (count <= static_cast<int>(groups.size())) return false;
        groups.resize(static_cast<std::size_t>(count));
    }
    for (int i = 0; i < count; ++i)
        if (groups[static_cast<std::size_t>(i)] == wanted) return true;
    return false;
}

std::vector<std::string> CNTUserWKstn::UsersInGroup(const std::string& group) const {
    std::vector<std::string> names;
    ::group entry{};
    std::vector<char> buffer;
    if (!GroupByName(group, entry, buffer)) return names;
    for (char** m = entry.gr_mem; m && *m; ++m) names.emplace_back(*m);
    const gid_t gid = entry.gr_gid;
    // The walk uses one position and one entry for the whole process, so names are copied out
    // before the next step.
    setpwent();
    while (const passwd* p = getpwent()) {
        if (p->pw_gid != gid || !p->pw_name) continue;
        bool listed = false;
        // An account may be listed in the group and also have it as its primary group; it is named
        // once.
        for (const std::string& n : names) listed = listed || n == p->pw_name;
        if (!listed) names.emplace_back(p->pw_name);
    }
    endpwent();
    return names;
}

std::string AdministratorGroup() {
    std::lock_guard lock(gAdminMutex);
    return gAdminGroup;
}

void SetAdministratorGroup(const std::string& group) {
    std::lock_guard lock(gAdminMutex);
    gAdminGroup = group;
}

bool IsAdministrator() {
    if (geteuid() == 0) return true;
    ::group entry{};
    std::vector<char> buffer;
    if (!GroupByName(AdministratorGroup(), entry, buffer)) return false;
    const gid_t admin = entry.gr_gid;
    // Tested apart because getgroups need not include the effective group.
    if (getegid() == admin) return true;
    int count = getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    // A failure here gives -1, so the loop does not run and the answer is false.
    count = getgroups(count, groups.data());
    for (int i = 0; i < count; ++i)
        if (groups[static_cast<std::size_t>(i)] == admin) return true;
    return false;
}

}  // namespace trov::app
