#pragma once
// The view library's panel and selection calls recorded, for the automatic-run windows' tests
// offscreen: the patterns each new pattern view gets, the views destroyed, a set selection.
#include <cstdint>
#include <string>
#include <vector>

#include "app/results/core/result_view_calls.h"

namespace trov::app::test {

class RecordingViews : public ResultViewCalls {
public:
    void SetInitialParam1(float) override {}
    std::int32_t CreatePatternWindow(QWidget*, float, bool, bool, bool) override {
        curves.clear();
        keys.clear();
        return ++lastView;
    }
    void AddPattern(std::int32_t view, std::int32_t number, std::int32_t, const std::vector<float>&, float, float,
                    const std::string&, bool showKey) override {
        if (view == lastView) {
            curves.push_back(number);
            keys.push_back(showKey);
        }
    }
    void Destroy(std::int32_t view) override { destroyed.push_back(view); }
    void Resize(std::int32_t) override {}
    std::vector<std::int32_t> Selections(std::int32_t, std::size_t n) override {
        std::vector<std::int32_t> out(n, 0);
        for (std::int32_t item : selection)
            if (item >= 1 && static_cast<std::size_t>(item) <= n) out[static_cast<std::size_t>(item) - 1] = 1;
        return out;
    }
    GroupLists Groups(std::int32_t, std::size_t, float& level) override {
        level = 0;
        return {};
    }
    std::int32_t lastView = 900;
    std::vector<std::int32_t> curves, destroyed, selection;
    std::vector<bool> keys;  // the key switch of each curve of the view made last
};

}  // namespace trov::app::test
