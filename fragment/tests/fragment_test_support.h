#pragma once
// Test support for the fragment routines: a scripted prompter and scripted dialog launchers
// installed for one test, fixture files of a small search fragment, and the files' contents.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fragment/frame.h"
#include "fragment/pane_geometry.h"
#include "pattern/tests/reader_test_support.h"
#include "platform/scripted_prompter.h"
#include "platform/text_lines.h"

namespace trov::fragment::testing {

using trov::readertest::DamagedCopies;
using trov::readertest::ReadAll;
using trov::readertest::TempDir;
namespace fs = std::filesystem;

// Installs a scripted prompter for the life of the object.
class ScriptedBoxes {
public:
    ScriptedBoxes() : prompter_(std::make_shared<ScriptedPrompter>()), previous_(SetPrompter(prompter_)) {}
    ~ScriptedBoxes() { SetPrompter(previous_); }
    ScriptedPrompter& operator*() { return *prompter_; }
    ScriptedPrompter* operator->() { return prompter_.get(); }

private:
    std::shared_ptr<ScriptedPrompter> prompter_;
    std::shared_ptr<Prompter> previous_;
};

// Dialogs that answer as the test says and record what they were given.
class ScriptedLaunchers : public DialogLaunchers {
public:
    // The atom-mapping dialog: its answer, and the structure labels it gives the search atoms in
    // order (a label not found maps to 0).
    int cifAnswer = 0;
    std::vector<std::string> mapLabels;
    int cifCalls = 0;
    std::string cifTitle, cifFragmentFile;
    std::vector<std::string> cifLabels;
    int cifKind = -1;

    // The atom-selection dialog: its answer and the atoms it ticks (empty: leaves them as given);
    // what it was given.
    int selectAnswer = 0;
    std::vector<std::int32_t> selectChoice;
    int selectCalls = 0;
    std::string selectFile;
    int selectPairCount = -1;
    std::vector<std::array<std::int32_t, 2>> selectPairs;
    std::vector<std::int32_t> selectChosenIn;

    int viewAnswer = 0;
    int viewCalls = 0;
    ViewFragment view;

    int ShowCifInDialog(const std::string& titleName, const std::string& fragmentFile,
                        const std::vector<std::string>& structureLabels, std::vector<std::int32_t>& mapping,
                        int fileKind) override {
        ++cifCalls;
        cifTitle = titleName;
        cifFragmentFile = fragmentFile;
        cifLabels = structureLabels;
        cifKind = fileKind;
        for (std::size_t i = 0; i < mapping.size() && i < mapLabels.size(); ++i) {
            const auto at = std::find(structureLabels.begin(), structureLabels.end(), mapLabels[i]);
            mapping[i] = at == structureLabels.end() ? 0 : static_cast<std::int32_t>(at - structureLabels.begin() + 1);
        }
        return cifAnswer;
    }
    int ShowSelectDialog(const std::string& fragmentFile, int pairCount,
                         const std::vector<std::array<std::int32_t, 2>>& pairs,
                         std::vector<std::int32_t>& chosen) override {
        ++selectCalls;
        selectFile = fragmentFile;
        selectPairCount = pairCount;
        selectPairs = pairs;
        selectChosenIn = chosen;
        if (!selectChoice.empty()) chosen = selectChoice;
        return selectAnswer;
    }
    int ShowViewDialog(const ViewFragment& fragment) override {
        ++viewCalls;
        view = fragment;
        return viewAnswer;
    }
};

// Installs scripted launchers for the life of the object.
class LaunchersInstalled {
public:
    LaunchersInstalled() : launchers_(std::make_shared<ScriptedLaunchers>()), previous_(SetDialogLaunchers(launchers_)) {}
    ~LaunchersInstalled() { SetDialogLaunchers(previous_); }
    ScriptedLaunchers* operator->() { return launchers_.get(); }
    ScriptedLaunchers& operator*() { return *launchers_; }

private:
    std::shared_ptr<ScriptedLaunchers> launchers_;
    std::shared_ptr<DialogLaunchers> previous_;
};

// A search fragment of four atoms (three carbons and an oxygen), with two parameters.
inline const std::string kFourAtomQuery =
    "T1 ConQuest query\n"
    "T1 *CONN\n"
    "NFRAG 1\n"
    "AT1 C 3 0 0 0 E :XY 100 120 1\n"
    "AT2 C 3 0 0 0 E :XY 150 120 1\n"
    "AT3 C 3 0 0 0 E :XY 200 120 0\n"
    "AT4 O 1 0 0 0 E :XY 100 170 1\n"
    "BO 1 2 1 A\n"
    "BO 2 3 1 A\n"
    "BO 1 4 2 A\n"
    "GEOM\n"
    "DEFINE DIST1 1 2\n"
    "DEFINE ANG1 1 2 3\n"
    "END\n";

// A layout of n carbons on a zigzag line, bonded in a chain.
inline std::string ChainLayout(int n, const std::string& extra = "") {
    std::string text = "T1 *CONN\nNFRAG 1\n";
    for (int i = 1; i <= n; ++i)
        text += "AT" + std::to_string(i) + " C 2 0 0 0 E :XY " + std::to_string(100 + 10 * i) + " " +
                std::to_string(200 + (i % 2) * 20) + " 1\n";
    for (int i = 1; i < n; ++i) text += "BO " + std::to_string(i) + " " + std::to_string(i + 1) + " 1 A\n";
    return text + extra + "END\n";
}

// A fragment view of five atoms (atom 4 marked); parameters: four angles, then the distance 1-3.
inline ViewFragment FiveAtomView() {
    ViewFragment f;
    f.elements = {"C ", "C ", "O ", "N ", "C "};
    f.positions = {{{100, 100}}, {{150, 100}}, {{200, 100}}, {{150, 150}}, {{100, 150}}};
    f.bonds = {{{1, 2, 1}}, {{2, 3, 2}}, {{2, 4, 1}}, {{4, 5, 1}}};
    f.parameterTexts = {"ANG1                    ", "ANG2                    ", "ANG3                    ",
                        "ANG4                    ", "DIST1                   "};
    f.parameterAtoms = {{{1, 2, 3}}, {{1, 2, 4}}, {{3, 2, 4}}, {{2, 4, 5}}, {{1, 0, 3}}};
    f.atomFlags = {1, 1, 1, 0, 1};
    return f;
}

// The chosen flags of a sketch's atoms.
inline std::vector<int> Chosen(const std::vector<AtomLayout>& atoms) {
    std::vector<int> chosen;
    for (const AtomLayout& a : atoms) chosen.push_back(a.chosen);
    return chosen;
}

inline std::vector<std::string> FileLines(const fs::path& file) {
    return ReadTextLines(file).value_or(std::vector<std::string>{});
}

// A CIF of a monoclinic cell with the atoms A1 to An.
inline std::string SmallCif(int atoms) {
    std::string text = "data_test\n_cell_length_a 10\n_cell_length_b 11\n_cell_length_c 12\n_cell_angle_alpha 90\n"
                       "_cell_angle_beta 100\n_cell_angle_gamma 90\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
                       "_atom_site_fract_y\n_atom_site_fract_z\n";
    for (int i = 1; i <= atoms; ++i)
        text += "A" + std::to_string(i) + " 0." + std::to_string(i) + " 0.25 0." + std::to_string(9 - i) + "\n";
    return text;
}

inline bool HaveRealCif() { return fs::exists(fs::path(TROV_REAL_DATA_DIR) / "1517474.cif"); }
inline std::string RealCif() { return (fs::path(TROV_REAL_DATA_DIR) / "1517474.cif").string(); }

// Python lines that read the real CIF with gemmi into st (cell c), and that print its cell and
// the fractional coordinates of C1, C2, C3 and O1: 18 numbers.
inline std::string GemmiReadsRealCif() {
    return "import gemmi\n"
           "st = gemmi.read_small_structure('" + RealCif() + "')\n"
           "c = st.cell\n";
}
inline const std::string kGemmiPrintsCellAndSites =
    "print(c.a, c.b, c.c, c.alpha, c.beta, c.gamma)\n"
    "sites = {s.label: s for s in st.sites}\n"
    "for name in ('C1', 'C2', 'C3', 'O1'):\n"
    "    f = sites[name].fract\n"
    "    print(f.x, f.y, f.z)\n";

}  // namespace trov::fragment::testing
