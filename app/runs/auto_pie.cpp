/*
 * Turns the run's two databases and its mixture tables into the text of pie.dat. Labels are
 * collected in phase order and pie records in sample order, so their positions match the rows and
 * columns of the tables handed to BuildPieData. It has to run after the mixture stage for
 * quantified compositions to appear.
 */
#include "app/runs/auto_pie.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/runs/dataset_stages.h"
#include "platform/replace_file.h"

namespace trov::app {

std::int16_t writePieData(AutoRun& run) {
    try {
        DataArchive& phases = *run.phaseDB;
        DataArchive& samples = *run.db;
        const std::int32_t m = phases.count();
        if (m < 1) return 0;
        std::vector<std::string> labels;
        for (std::int32_t j = 1; j <= m; ++j) {
            const std::unique_ptr<Pattern> p = phases.GetPattern(j);
            if (!p) return 1;
            labels.push_back(PieLabelOf(*p));
        }
        const std::int32_t n = samples.count();
        std::vector<PieSample> pies;
        for (std::int32_t s = 1; s <= n; ++s) {
            const std::unique_ptr<Pattern> p = samples.GetPattern(s);
            if (!p) return 1;
            pies.push_back(PieSampleOf(*p));
        }
        // Tables of another size than the databases (no quantification ran) count as empty.
        MixtureArrays arrays = run.quant;
        // arrays is a local object, so emptying it here leaves run.quant as the mixture stage
        // stored it.
        if (arrays.samples != n || arrays.phases != m) arrays.Reset(n, m);
        const PieData pie = BuildPieData(arrays, pies, labels, false, PieForm::AutomaticRun);
        return ReplaceFileContent(std::filesystem::path(run.fileloc_trov) / "pie.dat", pie.text) == 0 ? 0 : 1;
    } catch (const std::exception&) {
        return 1;
    }
}

}  // namespace trov::app
