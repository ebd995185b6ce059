#pragma once
// How each results window treats the cluster files of its output folder: the routines of
// dendrogram_bookkeeping, dendrogram_undo, well_labels, group_listing, results_files and
// results_grid are shared, and a window hands them its own rules from here.

#include "app/results/core/dendrogram_bookkeeping.h"
#include "app/results/core/results_grid.h"
#include "app/results/core/well_labels.h"

namespace trov::app {

struct ClusterFileRules {
    DendrogramFileRules dendrogram;
    WellLabelRules wellLabels = WellLabelRules::MultiSet;
    WellCodeForm wellCode = WellCodeForm::TailThenPair;
    GridNumberForm gridNumbers = GridNumberForm::Fixed3;
    // Labels of "labels.dat" without the blanks around them.
    bool trimLabels = true;
    // Sample texts end each field with this form's separator (SampleInfoText).
    int sampleInfoFormat = 0;
};

// The multi-set window: a taken-over tree loses its title line, tree files are read as fields.
inline ClusterFileRules MultiSetClusterFileRules() { return {}; }

// The automatic-run window: a title line becomes "TITLE ", lines are read whole, a count line
// that is no number stands for the run's records, a cut-short edit replaces nothing; its own
// well labels and codes; grid values in their shortest form; labels as read.
inline ClusterFileRules AutoRunClusterFileRules(int recordCount) {
    ClusterFileRules r;
    r.dendrogram.keepTitleWord = true;
    r.dendrogram.wholeLines = true;
    r.dendrogram.recordCount = recordCount;
    r.dendrogram.wholeTreeOnly = true;
    r.wellLabels = WellLabelRules::AutoRun;
    r.wellCode = WellCodeForm::LetterThenTail;
    r.gridNumbers = GridNumberForm::General;
    r.trimLabels = false;
    return r;
}

}  // namespace trov::app
