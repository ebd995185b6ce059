#pragma once
// What the results windows ask of their result views for the sample panel, the selection
// and the group listing: the view library itself, or a recording stand-in in tests.

#include <cstdint>
#include <string>
#include <vector>

#include "app/results/core/group_listing.h"

class QWidget;

namespace trov::app {

class ResultViewCalls {
public:
    virtual ~ResultViewCalls() = default;
    // The first-creation scale of the next view.
    virtual void SetInitialParam1(float aspect) = 0;
    // A pattern view in parent; its handle, 0 when none was made.
    virtual std::int32_t CreatePatternWindow(QWidget* parent, float offsetStep, bool flipY, bool flipX,
                                             bool hideToolbar) = 0;
    // A curve of a pattern view; showKey draws its entry in the view's key.
    virtual void AddPattern(std::int32_t view, std::int32_t number, std::int32_t colour, const std::vector<float>& points,
                            float xStart, float xEnd, const std::string& label, bool showKey) = 0;
    virtual void Destroy(std::int32_t view) = 0;
    virtual void Resize(std::int32_t view) = 0;
    // One entry per item 1 to n: above 0 when the item is selected.
    virtual std::vector<std::int32_t> Selections(std::int32_t view, std::size_t n) = 0;
    // The view's groups of items 1 to n and its cut level (below 0: none).
    virtual GroupLists Groups(std::int32_t view, std::size_t n, float& level) = 0;
};

}  // namespace trov::app
