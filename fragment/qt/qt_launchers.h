#pragma once
// The library's dialogs behind the routines' launchers: the atom-mapping and atom-selection
// dialogs shown modally, the fragment view modeless and kept by the application object.

#include "fragment/frame.h"

namespace trov::fragment {

class QtDialogLaunchers : public DialogLaunchers {
public:
    int ShowCifInDialog(const std::string& titleName, const std::string& fragmentFile,
                        const std::vector<std::string>& structureLabels, std::vector<std::int32_t>& mapping,
                        int fileKind) override;
    int ShowSelectDialog(const std::string& fragmentFile, int pairCount,
                         const std::vector<std::array<std::int32_t, 2>>& pairs,
                         std::vector<std::int32_t>& chosen) override;
    int ShowViewDialog(const ViewFragment& fragment) override;
};

}  // namespace trov::fragment
