#include "app/runs/cluster_launch.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "app/core/settings.h"
#include "platform/list_directed.h"
#include "platform/replace_file.h"
#include "platform/text_lines.h"

namespace trov::app {

bool writeDataMatrixFile(const std::string& sourceFile, const std::string& folder) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(sourceFile, ec)) return false;
    const std::optional<std::vector<std::string>> lines = ReadTextLines(sourceFile);
    if (!lines) return false;
    const Settings& s = Prefs();
    std::string text = std::to_string(s.DBThaveLabels) + "\r\n" + ListNumber(s.DBTlambdaValue) + "\r\n" +
                       std::to_string(s.DBTusingWeights) + "\r\n";
    for (const std::string& line : *lines) text += line + "\r\n";
    ReplacementFile out(std::filesystem::path(folder) / "generate_matrix.dat");
    if (out.Open() != 0) return false;
    if (std::fwrite(text.data(), 1, text.size(), out.file()) != text.size()) return false;
    return out.Commit() == 0;
}

}  // namespace trov::app
