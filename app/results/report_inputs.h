#pragma once
// What the run report reads of a data set: its records, sample values, known phases, marked
// mixtures and the names the groups listing gives its members, from the set's own databases
// opened for reading only. Shared by the results windows that write the report.

#include <string>
#include <vector>

#include "app/core/sample_info.h"
#include "app/results/core/run_report.h"

namespace trov::app {

// The run's sample-information fields as the report summarises them.
std::vector<ReportField> ReportFields();

// A copy of the program-wide sample values as far as they are filled, for a run to keep.
SampleInfoTableData RunSampleInfo();

// Fills the set (its folder and count already given; a count of 0 becomes the record count).
// A database that cannot be read leaves its part empty. The sample values come from the run's
// own table when one is given, else from the program-wide one.
void ReadReportDataSet(ReportDataSet& set, const std::string& sampleDatabase, const std::string& referenceDatabase,
                       const SampleInfoTableData* sampleInfo = nullptr);

}  // namespace trov::app
