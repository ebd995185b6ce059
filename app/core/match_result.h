#pragma once
// One match result or database-list entry, as the matching window, the database window, the
// run driver and the automatic runs keep them in memory, and the operations that combine their
// test values into one rank and sort them best first.

#include <string>
#include <vector>

namespace trov::app {

struct MatchResult {
    float parametric = 0.0f;   // Pearson correlation ("Parametric")
    float spearman = 0.0f;     // Spearman rank correlation ("Spearman")
    float kolSmir = 0.0f;      // Kolmogorov-Smirnov test on peak positions ("Kol-Smir")
    float paraPeaks = 0.0f;    // parametric test on the matched peaks ("Para Peaks")
    std::string offsetUsed;    // two coefficients separated by ", " ("Offset used")
    float rank = 0.0f;         // combined rank, the sort key ("Rank")
    std::string scaleText;     // quantitative scale ("Scale %")
    std::string chemicalName;  // "Name"; "(Unknown)" makes the grid show the record name
    std::string recordName;    // record name in the database ("ID")
    float ignored = 0.0f;      // 1 when the reference carries "Ignore" = 1
    float peaksMatched = 0.0f; // "# Pks Mtcd"
    double weightPercent = 0.0;  // weight fraction x 100 ("Weight %")
    std::string listName;          // database window: record name
    std::string listChemicalName;  // database window: chemical name
    float listIndex = 0.0f;        // database window: record index
    std::string stdDevText;        // standard deviation of the quantitative estimate ("Std Dev.")
};

// The records of one result list; element 0 stands for index 1, the lower bound that every
// list of the program has.
using MatchResults = std::vector<MatchResult>;

// rank = parametric x w.parametric + spearman x w.spearman + kolSmir x w.kolSmir
//        + paraPeaks x w.paraPeaks for every record; the weights are the same four fields of a
// record used as a weight vector. std::overflow_error when a rank leaves the single range.
void CombineTestRanks(MatchResults& records, const MatchResult& weights);
// rank = kolSmir x w.kolSmir + paraPeaks x w.paraPeaks.
void CombinePeakTestRanks(MatchResults& records, const MatchResult& weights);

// Heap sort by rank, largest first, records moving whole. Not stable: records of equal rank
// come out in the order the heap gives (n equal records: 2, 3, ..., n, 1). An empty list is
// refused with std::invalid_argument.
void HeapSortResults(MatchResults& records);

}  // namespace trov::app
