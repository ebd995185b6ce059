#pragma once
// The fifteen toolbar images, drawn rather than shipped as a bitmap.

#include <QIcon>

namespace trov::views {

QIcon ToolbarIcon(int image);

}  // namespace trov::views
