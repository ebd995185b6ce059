// The fragment road's preparation on a ConQuest result: the input is the fragment geometry file
// (the search fragment), a line "=====", and the coordinate file of the hits. The symmetry
// mapping of the linked fragment routines writes the parameter table; a table handed on to the
// cluster program holds one row of numbers per hit, each under its parameter's name.
#include <cmath>
#include <sstream>

#include "fuzz/prep_support.h"
#include "platform/text_lines.h"
#include "platform/text_number.h"

using namespace trov;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    const std::size_t split = text.find("=====\n");
    if (split == std::string_view::npos) return 0;
    const std::filesystem::path out = fuzz::FreshRun();
    app::Program().NumericDataMode = true;
    const auto in = fuzz::Scratch() / "in";
    std::filesystem::create_directories(in);
    fuzz::WriteBytes(in / "X.fgd", text.substr(0, split));
    fuzz::WriteBytes(in / "X.cor", text.substr(split + 6));
    std::error_code ec;
    std::filesystem::remove(in / "X.cqs", ec);

    const std::int16_t result = app::PrepareFragmentRun((in / "X.cor").string(), out.string() + "/", true);
    if (result <= 1) return 0;  // refused: nothing goes on to the cluster program
    const std::vector<std::string> table = ReadTextLines(out / "processed.dat").value_or(std::vector<std::string>{});
    TROV_FUZZ_CHECK(!table.empty(), "a prepared run without its table");
    std::size_t names = 0;
    {
        std::istringstream header(table.front());
        std::string word;
        while (header >> word) ++names;
    }
    for (std::size_t k = 1; k < table.size(); ++k) {
        std::istringstream row(table[k]);
        std::string word;
        std::size_t fields = 0;
        while (row >> word) {
            if (fields++ == 0) continue;  // the hit's label
            std::size_t used = 0;
            const double v = ParseLeadingNumber(word, &used);
            TROV_FUZZ_CHECK(used == word.size() && std::isfinite(v), "hit row " + std::to_string(k) +
                                                                        " holds the value \"" + word + "\"");
        }
        TROV_FUZZ_CHECK(fields == names, "hit row " + std::to_string(k) + " has " + std::to_string(fields) +
                                             " fields under " + std::to_string(names) + " names");
    }
    return 0;
}
