#pragma once
// The places of the automatic-run window's controls in twips: as designed, and as the window's
// resize handler moves them once the window is larger than 13000 by 10000 twips.

#include <map>
#include <string>

namespace trov::app {

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TwipsRect&) const = default;
};

struct AutoRunLayout {
    int width = 0;   // the window's design size
    int height = 0;
    std::map<std::string, TwipsRect> controls;
    bool operator==(const AutoRunLayout&) const = default;
};

AutoRunLayout DesignAutoRunLayout();
// Form_Resize at an outer size in twips: the layout unchanged unless the window is wider than
// 13000 and higher than 10000.
AutoRunLayout ResizedAutoRunLayout(AutoRunLayout layout, int widthTwips, int heightTwips);

}  // namespace trov::app
