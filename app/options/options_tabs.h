#pragma once
// The tab strip of an options dialog: which tabs its edition shows, which page each brings
// forward, and the page switch that the strip's click, the load and Ctrl+Tab run.

#include <string>
#include <vector>

#include "app/options/form_model.h"

namespace trov::app {

struct OptionsTab {
    std::string caption;  // as shown ("Data Input & Processing": a doubled "&" shows as one)
    int page;             // picOptions(page)
};

// The strip as its dialog's load event left it.
struct TabStrip {
    std::vector<OptionsTab> tabs;
    // The page the first tab shows by position: tab k (from 0) shows firstPageIndex + k
    // unless its entry names another page.
    int firstPageIndex = 0;
    // The selected tab, from 0.
    int selected = 0;
    // The page switch also shows the selected page (frmOptions, multiOptions; dbOptions only
    // moves and enables it).
    bool showsPage = true;
    // frmOptions hides the page of "TROV-1D Pro" first.
    bool hidesProPage = false;
};

// Selects a tab and runs the page switch: the selected tab's page is enabled (and shown when
// the strip shows pages); the page each other tab shows by position is disabled.
void SelectTab(Form& form, TabStrip& strip, int tab);
// Ctrl+Tab: the next tab, the first after the last.
void SelectNextTab(Form& form, TabStrip& strip);

}  // namespace trov::app
