#pragma once
// Programs started by a user who cannot write into a folder of the test's own.
#include "app/tests/e2e/e2e.h"

namespace trov::e2e {

// Runs started by a user who cannot write into a folder of the test's own (on the screen of the
// test's own where Base is OwnDisplayTest).
template <class Base> class WithoutWriteRight : public Base {
protected:
    // Makes the folder read-only for everybody; its write right comes back at the test's end.
    void MakeReadOnly(const fs::path& folder) {
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        readOnly_.push_back(folder);
    }
    void TearDown() override {
        for (const fs::path& folder : readOnly_) fs::permissions(folder, fs::perms::owner_all);
        Base::TearDown();
    }
    // The command as such a user starts it. Root writes anywhere: it runs the program without
    // that right. Empty when the right cannot be taken (the caller skips).
    std::vector<std::string> AsUserWithoutWriteRight(std::vector<std::string> command, const fs::path& readOnly) {
        if (::geteuid() != 0) return command;
        const fs::path setpriv = "/usr/bin/setpriv";
        if (!fs::exists(setpriv)) return {};
        const std::string probe = setpriv.string() +
                                  " --bounding-set=-dac_override,-dac_read_search --inh-caps=-all -- sh -c 'touch \"" +
                                  (readOnly / "probe").string() + "\"' 2>/dev/null";
        if (std::system(probe.c_str()) == 0 || fs::exists(readOnly / "probe")) return {};
        command.insert(command.begin(),
                       {setpriv.string(), "--bounding-set=-dac_override,-dac_read_search", "--inh-caps=-all", "--"});
        return command;
    }

private:
    std::vector<fs::path> readOnly_;
};

}  // namespace trov::e2e
