/*
 * Switches the pages of an options dialog when a tab is selected, keeping the strip's selected
 * index in step with the enabled page. A tab outside the strip changes nothing.
 */
#include "app/options/options_tabs.h"

namespace trov::app {

void SelectTab(Form& form, TabStrip& strip, int tab) {
    if (tab < 0 || tab >= static_cast<int>(strip.tabs.size())) return;
    strip.selected = tab;
    if (strip.hidesProPage) {
        if (Control* pro = form.Find("picOptions", 4)) pro->SetVisible(false);
    }
    for (int k = 0; k < static_cast<int>(strip.tabs.size()); ++k) {
        if (k == tab) continue;
        if (Control* page = form.Find("picOptions", strip.firstPageIndex + k)) page->SetEnabled(false);
    }
    // Done last, because the selected tab may name a page that the loop has just disabled by
    // position, or the one hidden above.
    if (Control* page = form.Find("picOptions", strip.tabs[static_cast<std::size_t>(tab)].page)) {
        page->SetEnabled(true);
        if (strip.showsPage) page->SetVisible(true);
    }
}

void SelectNextTab(Form& form, TabStrip& strip) {
    if (strip.tabs.empty()) return;
    // With three tabs, 2 goes to (2 + 1) % 3 = 0; the empty strip is turned away above, since the
    // remainder by zero is undefined.
    SelectTab(form, strip, (strip.selected + 1) % static_cast<int>(strip.tabs.size()));
}

}  // namespace trov::app
