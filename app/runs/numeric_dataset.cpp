#include "app/runs/numeric_dataset.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "app/core/regional_format.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "app/matching/number_text.h"
#include "app/runs/fragment_run_preparation.h"
#include "app/runs/numeric_options.h"
#include "platform/text_lines.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

std::optional<float> LambdaFromText(const std::string& text) {
    if (const auto v = ParseRegionalSingle(text)) return v;
    if (const auto v = NumberFromText(text, '.')) return static_cast<float>(*v);
    return std::nullopt;
}

bool IsMatrixFileName(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".txt";
}

}  // namespace

void setupNumericDataset(RunDescription& run, std::int16_t setIndex, bool controlFileRun, ControlForm reader) {
    if (setIndex < 0 || setIndex > 3) return;
    const auto i = static_cast<std::size_t>(setIndex);
    Settings& s = Prefs();
    bool raw = true;
    if (controlFileRun) {
        raw = !IsMatrixFileName(run.dataLocation[i]);
    } else {
        frmNumericOptions dialog(run);
        dialog.setDataSources(static_cast<std::int16_t>(setIndex + 1), run.numDataSets);
        dialog.chkHaveLabels.SetCheck(s.DBThaveLabels != 0 ? 1 : 0);
        dialog.txtLambda.SetText(RegionalNumberText(s.DBTlambdaValue));
        dialog.chkHaveWeights.SetCheck(s.DBTusingWeights != 0 ? 1 : 0);
        dialog.chkHaveVariableNames.SetCheck(s.DBThaveVariableNames != 0 ? 1 : 0);
        dialog.ShowModal();
        s.DBThaveLabels = dialog.chkHaveLabels.Check() == 1 ? 1 : 0;
        if (const auto lambda = LambdaFromText(dialog.txtLambda.Text())) s.DBTlambdaValue = *lambda;
        s.DBTusingWeights = dialog.chkHaveWeights.Check() == 1 ? 1 : 0;
        s.DBThaveVariableNames = dialog.chkHaveVariableNames.Check() == 1 ? 1 : 0;
        raw = dialog.Option1.Option();
    }

    const std::string target = run.numDataSets > 1 ? run.combinationFolder[i] : run.outputFolder;
    if (raw) {
        run.sourceKind[i] = "NUMERIC";
        // Raw numeric data, whatever mode the program was started in.
        const std::int16_t prepared = PrepareFragmentRun(run.dataLocation[i], target, true, true, reader);
        if (prepared == 1 || prepared == -1) {
            // Unlike a count of 0 or less, a refused table leaves nothing to cluster.
            run.dataSetUsed[i] = 0;
            WriteReportLine(true, true,
                            "Problems occurred when try to prepare the numeric data for set " +
                                std::to_string(setIndex + 1) + " (" + run.dataTypeName[i] + ").",
                            false, 0);
            return;
        }
        // The preparation's count leaves the weights line out already; a names row is in it.
        std::int32_t count = prepared;
        if (s.DBThaveVariableNames == 1) --count;
        run.sampleCount[i] = static_cast<std::int16_t>(count - 1);
    } else {
        run.sourceKind[i] = "MATRIX";
        std::error_code ec;
        fs::copy_file(run.dataLocation[i], fs::path(target) / "correlations.txt", fs::copy_options::overwrite_existing,
                      ec);
        if (const auto lines = ReadTextLines(run.dataLocation[i]))
            run.sampleCount[i] = static_cast<std::int16_t>(lines->size());
    }
}

}  // namespace trov::app
