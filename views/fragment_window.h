#pragma once
// The fragment window: every fragment of a fragment file superposed on its core atoms, atoms
// coloured by fragment, element or cluster and labelled by name or number, whole fragments
// shown or hidden by the host.

#include "views/tree3d_window.h"

namespace trov::views {

class COglFragmentScene;

class COglFragmentWindow : public COgl3DTreeWindow {
    Q_OBJECT
public:
    explicit COglFragmentWindow(const WindowCreationParams& params);

    void LoadMenus() override;
    void UpdateMenus() override;
    bool Command(int id) override;
    // The host's visibility flags, one per fragment in file order; the fragments handled.
    int SetVisible(std::int32_t count, const std::int32_t* list) override;

    COglFragmentScene* FragmentScene() const;
    // Whether the fragments are superposed while the file is read.
    bool UseProcrustes() const { return useProcrustes_; }

protected:
    std::unique_ptr<COgl3DTreeScene> MakeScene(const std::string& fileName) override;

private:
    bool useProcrustes_ = false;
};

}  // namespace trov::views
