#pragma once
// The view library behind ResultViewCalls.

#include <cstdint>
#include <functional>
#include <vector>

#include "app/results/core/result_view_calls.h"

namespace trov::app {

ResultViewCalls& LibraryViewCalls();

// The record numbers a 3-D view marks as its clusters' most representative (at most the
// edition's pattern limit), from reader when one is set, else from the view library.
using ViewMarkReader = std::function<std::vector<std::int32_t>(std::int32_t view)>;
std::vector<std::int32_t> ViewMarks(std::int32_t view, const ViewMarkReader& reader);

}  // namespace trov::app
