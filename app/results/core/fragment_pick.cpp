/*
 * A pick runs through three steps: label lookup, hit list, viewer start. The old list is removed
 * before anything new is written, and an exception on the way becomes a plain false, so the caller
 * sees no error text.
 */
#include "app/results/core/fragment_pick.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "app/core/outside_program.h"
#include "app/results/core/data_sources.h"

namespace trov::app {

namespace fs = std::filesystem;

// "ABCDEF_03" gives "ABCDEF"; a label without an underscore is kept whole.
std::string HitReferenceCode(const std::string& label) { return label.substr(0, label.find('_')); }

std::optional<fs::path> WriteHitList(const fs::path& folder, const std::string& label) {
    const fs::path file = folder / kHitListName;
    std::error_code ec;
    // The link itself is examined, so a symbolic link whose target is gone is found and removed
    // too.
    if (fs::exists(fs::symlink_status(file, ec))) {
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add, ec);
        if (!fs::remove(file, ec) || ec) throw std::runtime_error("cannot delete " + file.string());
    }
    if (label.empty()) return std::nullopt;
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << HitReferenceCode(label) << "\r\n";
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file;
}

bool FragmentPick(int n, const FragmentPickSource& source, bool useMercury) {
    try {
        const std::string label = source.referenceCode ? source.referenceCode(n) : std::string();
        const auto hitList = WriteHitList(fs::path(WithTrailingSeparator(source.outputFolder)), label);
        // An empty label ends here, with the old list already deleted.
        if (!hitList) return false;
        if (!source.softwareFolder) return false;
        *source.softwareFolder = WithTrailingSeparator(*source.softwareFolder);
        return StartDetachedProgram(StructureViewerCall(*source.softwareFolder, hitList->string(), useMercury));
    } catch (...) {
        return false;
    }
}

}  // namespace trov::app
