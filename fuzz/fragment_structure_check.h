#pragma once
// What the CIF and RES harnesses share: a private folder with the search fragment, dialogs that
// map the first structure atoms onto the search atoms in order, and the check that an appended
// block reads back, through every reader of coordinate files, as its fixed fields were written.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fragment/coordinate_file.h"
#include "fragment/data_input.h"
#include "fragment/fixed_text.h"
#include "fragment/fragment_data.h"
#include "fragment/frame.h"
#include "fragment/line_file.h"
#include "fuzz/fuzz_support.h"
#include "platform/list_directed.h"

namespace fuzzcheck {

namespace fs = std::filesystem;
using namespace trov::fragment;

inline const std::string kFourAtomQuery =
    "T1 ConQuest query\nT1 *CONN\nNFRAG 1\n"
    "AT1 C 3 0 0 0 E :XY 100 120 1\nAT2 C 3 0 0 0 E :XY 150 120 1\nAT3 C 3 0 0 0 E :XY 200 120 0\n"
    "AT4 O 1 0 0 0 E :XY 100 170 1\n"
    "BO 1 2 1 A\nBO 2 3 1 A\nBO 1 4 2 A\nGEOM\nDEFINE DIST1 1 2\nDEFINE ANG1 1 2 3\nEND\n";
inline constexpr int kSearchAtoms = 4;

class InOrderMap : public DialogLaunchers {
public:
    std::vector<std::string> labels;
    std::vector<std::int32_t> map;
    int ShowCifInDialog(const std::string&, const std::string&, const std::vector<std::string>& structureLabels,
                        std::vector<std::int32_t>& mapping, int) override {
        labels = structureLabels;
        for (std::size_t i = 0; i < mapping.size(); ++i)
            mapping[i] = i < structureLabels.size() ? static_cast<std::int32_t>(i + 1) : 0;
        map = mapping;
        return 0;
    }
};

// The process's folder, dialogs and prompter, set up once.
struct Bench {
    std::string fgd, cor, log, input;
    std::shared_ptr<InOrderMap> dialogs = std::make_shared<InOrderMap>();

    explicit Bench(const char* inputName) {
        const fs::path& dir = trov::fuzz::Scratch();
        fgd = (dir / "search.fgd").string();
        cor = (dir / "search.cor").string();
        log = (dir / "TROVlog.txt").string();
        input = (dir / inputName).string();
        trov::fuzz::WriteBytes(fgd, kFourAtomQuery);
        SetDialogLaunchers(dialogs);
        trov::fuzz::QuietPrompter();
    }

    // Writes the input and clears what the last run left.
    void Prepare(const std::uint8_t* data, std::size_t size) {
        std::error_code ec;
        fs::remove(cor, ec);
        fs::remove(log, ec);
        fs::remove(log + "lut.dat", ec);
        trov::fuzz::WriteBytes(input, trov::fuzz::AsText(data, size));
        *dialogs = InOrderMap();
    }

    // After an append: one block that every reader takes as written; after a refusal: no file.
    void CheckOutcome(std::int32_t result) {
        if (result != 0) {
            TROV_FUZZ_CHECK(!fs::exists(cor), "a refused structure leaves no coordinate file");
            return;
        }
        LineFile in(cor);
        CorBlock block;
        TROV_FUZZ_CHECK(ReadCorBlock(in, kSearchAtoms, block), "the block reader takes the block");
        TROV_FUZZ_CHECK(in.AtEnd(), "nothing after the block");
        in.Rewind();
        std::string line;
        in.ReadLine(line);
        in.ReadLine(line);
        for (int k = 0; k < 6; ++k)
            TROV_FUZZ_CHECK(Field(line, 8 + 8 * k, 8) == block.cell[static_cast<std::size_t>(k)], "the cell as written");
        TROV_FUZZ_CHECK(dialogs->map.size() == static_cast<std::size_t>(kSearchAtoms), "a map per search atom");
        for (int a = 0; a < kSearchAtoms; ++a) {
            in.ReadLine(line);
            const CorAtom& atom = block.atoms[static_cast<std::size_t>(a)];
            const std::string& label = dialogs->labels[static_cast<std::size_t>(dialogs->map[static_cast<std::size_t>(a)] - 1)];
            TROV_FUZZ_CHECK(atom.label == TrimRight(FieldA(label, 6)), "the label as written");
            for (int k = 0; k < 3; ++k)
                TROV_FUZZ_CHECK(Field(line, 10 + 10 * k, 10) == atom.xyz[static_cast<std::size_t>(k)], "a coordinate as written");
        }
        MSYMMAP check;
        check.NATOM = kSearchAtoms;
        check.NFRAG = 1;
        LineFile again(cor);
        TROV_FUZZ_CHECK(CHECK_COR(check, again) >= 0, "the checker takes the block");
        MSYMMAP m;
        std::int32_t status = -1, logged = 0, excluded = 0;
        DATA_INPUT(m, cor, fgd, status, logged, excluded);
        TROV_FUZZ_CHECK(status != kCorUnreadable && status != kFirstFragmentNumberZero, "the data input takes the block");
    }

    // The number in columns from+1..from+width; NaN when it is none.
    static float Field(const std::string& line, std::size_t from, std::size_t width) {
        float v = 0;
        const std::string text(TrimLeft(line.size() > from ? std::string_view(line).substr(from, width) : ""));
        return trov::ParseListReal(text, v) ? v : std::numeric_limits<float>::quiet_NaN();
    }
};

}  // namespace fuzzcheck
