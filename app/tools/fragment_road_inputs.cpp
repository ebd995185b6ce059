// make_fragment_road_inputs FOLDER [DATA FOLDER]: the inputs of the fragment road that the
// tests keep in the build tree.
//   FOLDER/numeric/families.dat: a numeric table as the command line's mode "5" reads it, a
//     "Refcode" row of six variable names, then 30 labelled rows (A01..A10, B01.., C01..), each
//     the mean intensities in six 2-theta windows (22 to 40 degrees) of a noisy, shifted mixture
//     of the real RAW files BT86, Cu3Au-1 and Cu3Au-2, each family mostly one of the three.
//   FOLDER/carboxylate/X.fgd, X.cor, X.cqs: a ConQuest result of generated carboxylate hits.
//   FOLDER/hit_blocks/X.fgd, X.cor: 24 carboxylate hits under reference codes as a search of the
//     database holds them, several beginning "AT" or "BO" (ATOBUX, BOLJAN, two fragments of
//     one structure among them), the .fgd carrying the hit blocks after its description as
//     ConQuest writes it; FOLDER/hit_blocks/description/X.fgd, X.cor: the same search, its .fgd
//     the description alone.
//   FOLDER/many_hits/X.fgd, X.cor: a search of exactly 4000 carboxylate hits.
// The real RAW files are read from DATA FOLDER, by default the real data folder beside the
// clone it was built from. Without them the carboxylate result is still written, but the numeric
// table is not: the folder looked in is named and the status is 1.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/core/pattern.h"
#include "fragment/tests/hit_geometry.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrom = 22.0f, kTo = 40.0f;
constexpr int kWindows = 6;
// Windows on the peaks that tell the three files apart.
constexpr float kWindowFrom[kWindows] = {22.3f, 23.2f, 26.0f, 27.0f, 33.4f, 37.6f};
constexpr float kWindowTo[kWindows] = {22.8f, 23.9f, 27.0f, 27.5f, 34.0f, 38.3f};
constexpr int kPerFamily = 10;

// A profile over its own 2-theta range, scaled to a largest value of 1 in kFrom..kTo.
struct Component {
    float start = 0, step = 0;
    std::vector<float> y;
    float At(float x) const {
        const float t = (x - start) / step;
        if (t < 0 || t > static_cast<float>(y.size() - 1)) return 0.0f;
        const auto i = static_cast<std::size_t>(t);
        const float f = t - static_cast<float>(i);
        return i + 1 < y.size() ? y[i] * (1 - f) + y[i + 1] * f : y[i];
    }
};

bool Load(const fs::path& file, Component& c) {
    trov::app::Pattern p;
    if (p.LoadFromFile(file.string(), "") != 0) return false;
    const trov::Variant v = p.profile();
    if (!v.deref().isArray() || !v.deref().array()) return false;
    const trov::SafeArray& a = *v.deref().array();
    if (a.count() < 2) return false;
    c.y.assign(a.data<float>(), a.data<float>() + a.count());
    c.start = p.StartAngle();
    c.step = (p.EndAngle() - p.StartAngle()) / static_cast<float>(a.count() - 1);
    if (c.step <= 0 || c.start > kFrom || p.EndAngle() < kTo) return false;
    // The background (a 2-degree rolling minimum, smoothed over as much) goes, so that the
    // windows see the peaks.
    const auto half = static_cast<std::ptrdiff_t>(1.0f / c.step);
    const auto n = static_cast<std::ptrdiff_t>(c.y.size());
    std::vector<float> low(c.y.size()), background(c.y.size());
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        float m = c.y[static_cast<std::size_t>(i)];
        for (std::ptrdiff_t j = std::max<std::ptrdiff_t>(0, i - half); j <= std::min(n - 1, i + half); ++j)
            m = std::min(m, c.y[static_cast<std::size_t>(j)]);
        low[static_cast<std::size_t>(i)] = m;
    }
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        double sum = 0;
        int count = 0;
        for (std::ptrdiff_t j = std::max<std::ptrdiff_t>(0, i - half); j <= std::min(n - 1, i + half); ++j, ++count)
            sum += low[static_cast<std::size_t>(j)];
        background[static_cast<std::size_t>(i)] = static_cast<float>(sum / count);
    }
    for (std::size_t i = 0; i < c.y.size(); ++i) c.y[i] = std::max(0.0f, c.y[i] - background[i]);
    float top = 0;
    for (float x = kFrom; x <= kTo; x += c.step) top = std::max(top, c.At(x));
    if (top <= 0) return false;
    for (float& v2 : c.y) v2 /= top;
    return true;
}

bool WriteText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// Whether the three real RAW files could be read from the folder real.
bool LoadRealFiles(const fs::path& real, Component& bt86, Component& cu1, Component& cu2) {
    return Load(real / "BT86.raw", bt86) && Load(real / "Cu3Au-1.raw", cu1) && Load(real / "Cu3Au-2.raw", cu2);
}

bool WriteNumericTable(const fs::path& folder, const Component& bt86, const Component& cu1, const Component& cu2) {
    std::mt19937 gen(1214);
    // Noise per point of 0.2 (about 0.03 on a window's mean) keeps each family's spread in the
    // cluster program's scaling, so that its estimate finds the three families.
    constexpr float mainShare = 0.8f;
    std::normal_distribution<float> noise(0.0f, 0.2f), jitter(0.0f, 0.03f);
    std::uniform_real_distribution<float> shift(-0.05f, 0.05f);
    // Each family is one file's profile with a little of the other two.
    const Component* components[3] = {&bt86, &cu1, &cu2};
    std::string text = "Refcode";
    for (int w = 0; w < kWindows; ++w) text += "\tW" + std::to_string(w + 1);
    text += "\n";
    for (int f = 0; f < 3; ++f) {
        for (int k = 1; k <= kPerFamily; ++k) {
            float share[3];
            for (int c = 0; c < 3; ++c) share[c] = std::max(0.0f, (c == f ? mainShare : (1 - mainShare) / 2) + jitter(gen));
            const float dx = shift(gen);
            char label[8];
            std::snprintf(label, sizeof label, "%c%02d", 'A' + f, k);
            text += label;
            for (int w = 0; w < kWindows; ++w) {
                double sum = 0;
                int n = 0;
                for (float x = kWindowFrom[w]; x < kWindowTo[w]; x += 0.02f, ++n) {
                    float y = noise(gen);
                    for (int c = 0; c < 3; ++c) y += share[c] * components[c]->At(x + dx);
                    sum += y;
                }
                char value[32];
                std::snprintf(value, sizeof value, "\t%.5f", sum / std::max(n, 1));
                text += value;
            }
            text += "\n";
        }
    }
    return WriteText(folder / "families.dat", text);
}

bool WriteCarboxylateResult(const fs::path& folder) {
    using namespace trov::fragment::testing;
    std::mt19937 gen(20261214);
    std::vector<Hit> hits;
    for (int k = 1; k <= 24; ++k) hits.push_back(PlaceInRandomCell(CarboxylateShape(), gen, 0.01, "CARB" + std::to_string(k)));
    return WriteText(folder / "X.fgd", FgdText(Carboxylate())) && WriteText(folder / "X.cor", CorText(hits)) &&
           WriteText(folder / "X.cqs", "T1 ConQuest query\n" + FgdText(Carboxylate()));
}

// Reference codes as a search of the structure database lists them, in its order: six letters,
// some with two digits after them, a structure's second fragment under the same code.
const std::vector<std::string> kNamedHits{"ABEBUF", "ACAZUB",   "ATIKEW", "ATOBUX", "ATOBUX", "AZOBAQ",
                                          "BAFQEW", "BOLJAN",   "BOLJAN01", "BOQWIV", "BOXMAY", "CAXSUQ",
                                          "CEBQAK", "DDUMPP",   "DOLHAB", "ECAREY", "FOKBEL", "GAHWUX",
                                          "ATUMIZ", "HEXRAP",   "BOGSEC", "KAGNEV", "MUFXOL", "ZIPZAP"};

bool WriteNamedHits(const fs::path& folder) {
    using namespace trov::fragment::testing;
    std::mt19937 gen(20261215);
    std::vector<Hit> hits;
    for (const std::string& refcode : kNamedHits) hits.push_back(PlaceInRandomCell(CarboxylateShape(), gen, 0.01, refcode));
    const std::string description = FgdText(Carboxylate()), cor = CorText(hits);
    std::error_code ec;
    fs::create_directories(folder / "description", ec);
    return WriteText(folder / "X.fgd", description + cor) && WriteText(folder / "X.cor", cor) &&
           WriteText(folder / "description" / "X.fgd", description) && WriteText(folder / "description" / "X.cor", cor);
}

bool WriteManyHits(const fs::path& folder, int count) {
    using namespace trov::fragment::testing;
    std::mt19937 gen(4000);
    std::vector<Hit> hits;
    for (int k = 1; k <= count; ++k) {
        char refcode[16];
        std::snprintf(refcode, sizeof refcode, "H%05d", k);
        hits.push_back(PlaceInRandomCell(CarboxylateShape(), gen, 0.01, refcode));
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    return WriteText(folder / "X.fgd", FgdText(Carboxylate())) && WriteText(folder / "X.cor", CorText(hits));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "Usage: make_fragment_road_inputs FOLDER [DATA FOLDER]\n");
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path real = argc == 3 ? fs::path(argv[2]) : fs::path(TROV_REAL_DATA_DIR);
    std::error_code ec;
    fs::create_directories(root / "numeric", ec);
    fs::create_directories(root / "carboxylate", ec);
    if (!WriteCarboxylateResult(root / "carboxylate") || !WriteNamedHits(root / "hit_blocks") ||
        !WriteManyHits(root / "many_hits", 4000)) {
        std::fprintf(stderr, "make_fragment_road_inputs: cannot write into %s\n", root.c_str());
        return 1;
    }
    Component bt86, cu1, cu2;
    if (!LoadRealFiles(real, bt86, cu1, cu2)) {
        std::fprintf(stderr,
                     "make_fragment_road_inputs: the numeric table %s was not written: it is made from the real "
                     "RAW files BT86.raw, Cu3Au-1.raw and Cu3Au-2.raw, which are not all readable in %s.\n"
                     "Give the folder that holds them as the second argument: make_fragment_road_inputs FOLDER "
                     "DATA FOLDER\n",
                     (root / "numeric" / "families.dat").c_str(), real.c_str());
        return 1;
    }
    if (!WriteNumericTable(root / "numeric", bt86, cu1, cu2)) {
        std::fprintf(stderr, "make_fragment_road_inputs: cannot write into %s\n", root.c_str());
        return 1;
    }
    return 0;
}
