#pragma once
// Matrices of mtcars as R writes them, and in the layout pandas saves one in, for the cases that
// give a matrix to a road: R's own correlations and distances are the fixtures' numbers.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/tests/e2e/e2e.h"

namespace trov::e2e {

inline bool HaveR() { return std::filesystem::exists("/usr/bin/Rscript"); }

// The eleven variables of mtcars, as cor(mtcars) names them.
inline const std::vector<std::string>& MtcarsVariables() {
    static const std::vector<std::string> names{"mpg", "cyl", "disp", "hp", "drat", "wt",
                                                "qsec", "vs", "am", "gear", "carb"};
    return names;
}

// Writes into the folder:
//   cor_r.tsv, cor_r.txt     write.table(cor(mtcars), f, sep = "\t", quote = FALSE) (no corner cell)
//   cor_pandas.dat           corr().to_csv(f, sep = "\t") as pandas writes it: an empty corner cell,
//                            1.0 on the diagonal, each value in 17 digits
//   cor_numbers.txt/.dat     the numbers alone (write.table without names)
//   dist_r.tsv, dist_numbers.txt    the distances between the scaled variables, as.matrix(dist(...))
//   asym_r.tsv, asym_numbers.txt    the correlations with the cell of disp and cyl set to 0.5
// Whether R wrote them.
inline bool WriteMtcarsMatrices(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path script = folder / "write.R";
    WriteFile(script,
              "d <- commandArgs(TRUE)[1]\n"
              "m <- cor(mtcars)\n"
              "write.table(m, file.path(d, 'cor_r.tsv'), sep = '\\t', quote = FALSE)\n"
              "write.table(m, file.path(d, 'cor_r.txt'), sep = '\\t', quote = FALSE)\n"
              "p <- file(file.path(d, 'cor_pandas.dat'), 'wb')\n"
              "cat('\\t', paste(colnames(m), collapse = '\\t'), '\\n', sep = '', file = p)\n"
              "for (i in seq_len(nrow(m))) {\n"
              "  v <- sprintf('%.17g', m[i, ]); v[i] <- '1.0'\n"
              "  cat(rownames(m)[i], '\\t', paste(v, collapse = '\\t'), '\\n', sep = '', file = p)\n"
              "}\n"
              "close(p)\n"
              "write.table(m, file.path(d, 'cor_numbers.txt'), row.names = FALSE, col.names = FALSE)\n"
              "write.table(m, file.path(d, 'cor_numbers.dat'), row.names = FALSE, col.names = FALSE)\n"
              "dm <- as.matrix(dist(t(scale(mtcars))))\n"
              "write.table(dm, file.path(d, 'dist_r.tsv'), sep = '\\t', quote = FALSE)\n"
              "write.table(dm, file.path(d, 'dist_numbers.txt'), row.names = FALSE, col.names = FALSE)\n"
              "a <- m; a[3, 2] <- 0.5\n"
              "write.table(a, file.path(d, 'asym_r.tsv'), sep = '\\t', quote = FALSE)\n"
              "write.table(a, file.path(d, 'asym_numbers.txt'), row.names = FALSE, col.names = FALSE)\n");
    const std::string command = "/usr/bin/Rscript --vanilla '" + script.string() + "' '" + folder.string() + "'";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(folder / "asym_numbers.txt");
}

// The cell of the correlations R wrote on line `line` (1-based, the names line counted) of
// cor_r.tsv, column `column` (the names column counted): the number as written.
inline std::string CellOf(const std::filesystem::path& file, std::size_t line, std::size_t column) {
    const std::vector<std::string> lines = Lines(ReadFile(file));
    if (line == 0 || line > lines.size()) return {};
    std::string rest = lines[line - 1];
    for (std::size_t k = 1; k < column; ++k) {
        const auto tab = rest.find_first_of("\t ");
        if (tab == std::string::npos) return {};
        rest = rest.substr(tab + 1);
    }
    return rest.substr(0, rest.find_first_of("\t \r"));
}

}  // namespace trov::e2e
