/*
 * Obtains, checks and logs the numbering that ties each search atom to a structure atom.
 * AskAtomMap passes a zeroed map to the dialog and accepts the result only if AtomMapFits does.
 * LogAtomMap looks labels up by the map's entries without checking them, so it must be given a map
 * that has passed that test.
 */
#include "fragment/atom_map.h"

#include <algorithm>

#include "fragment/fixed_text.h"
#include "fragment/frame.h"
#include "platform/fixed_field.h"

namespace trov::fragment {

namespace {
constexpr std::size_t kLabelLength = 10;
}  // namespace

bool AtomMapFits(const std::vector<std::int32_t>& map, std::size_t searchAtoms, std::size_t structureAtoms) {
    if (searchAtoms == 0 || map.size() != searchAtoms) return false;
    // One slot more than there are atoms lets the 1-based numbers index directly. For two search
    // atoms and three structure atoms, {3, 1} fits, while {2, 2} and {0, 1} do not.
    std::vector<bool> taken(structureAtoms + 1, false);
    for (std::int32_t s : map) {
        // The range tests must come before the lookup, which would otherwise read outside the
        // vector.
        if (s < 1 || static_cast<std::size_t>(s) > structureAtoms || taken[static_cast<std::size_t>(s)]) return false;
        taken[static_cast<std::size_t>(s)] = true;
    }
    return true;
}

std::int32_t AskAtomMap(const std::string& structureFile, const std::string& fgdfile,
                        const std::vector<std::string>& labels, int fileKind, std::int32_t searchAtoms,
                        std::vector<std::int32_t>& map, LogUnit& log) {
    std::string title(TrimRight(structureFile));
    PathStrip(title, 1);
    // A negative count is raised to 0 first, since the cast would turn it into a huge size.
    map.assign(static_cast<std::size_t>(std::max(searchAtoms, 0)), 0);
    // Without search atoms no dialog can make a map.
    const int answer = searchAtoms > 0
                           ? ShowCifInDialog(title, std::string(TrimRight(fgdfile)), labels, map, fileKind)
                           : -1;
    if (answer > 0) {
        log.WriteFree("User cancelled");
        return 1;
    }
    if (answer < 0 || !AtomMapFits(map, static_cast<std::size_t>(searchAtoms), labels.size())) {
        SHOW_ERROR("Error show dialog", log);
        return 1;
    }
    return 0;
}

void LogAtomMap(LogUnit& log, std::string_view kind, const std::vector<std::string>& labels,
                const std::vector<std::int32_t>& map) {
    for (std::size_t i = 0; i < map.size(); ++i) {
        const std::string& label = labels[static_cast<std::size_t>(map[i] - 1)];
        log.WriteLine(std::string(6, ' ') + std::string(kind) + " atom " + FieldA(label, kLabelLength) +
                      " mapped to FGD atom No" + FixedI(static_cast<long long>(i + 1), 3));
    }
}

}  // namespace trov::fragment
