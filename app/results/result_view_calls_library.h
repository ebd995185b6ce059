#pragma once
// The view library behind ResultViewCalls.

#include "app/results/core/result_view_calls.h"

namespace trov::app {

ResultViewCalls& LibraryViewCalls();

}  // namespace trov::app
