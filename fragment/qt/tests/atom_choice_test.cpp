// The atoms the user leaves out in the symmetry mapping stay out: the fragment view greys them
// and the superposition neither offers nor fits them. The library's exports with its own dialogs,
// answered offscreen.

// Before Qt, whose "slots" keyword would stand for a member name of the fragment tables.
#include "fragment/tests/hit_geometry.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QTreeWidget>
#include <cmath>
#include <random>

#include "fragment/qt/dtrovfront.h"
#include "fragment/qt/front_app.h"
#include "fragment/qt/select_dialog.h"
#include "fragment/qt/tests/dialog_test_support.h"
#include "fragment/qt/view_dialog.h"
#include "fragment/tests/fragment_test_support.h"
#include "platform/qt/testing/modal_answers.h"

using namespace trov;
using namespace trov::fragment;
using namespace trov::fragment::testing;

namespace {

// Five different elements in a chain.
SearchFragment FiveAtoms() {
    return {{{"C", 1}, {"N", 2}, {"O", 2}, {"S", 2}, {"P", 1}}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}}};
}

// A rigid core of atoms 1 to 4 (not in one plane) and a fifth atom that sits somewhere else in
// every hit.
std::vector<Hit> HitsWithAWanderingFifthAtom(int count) {
    const std::vector<Vec> core = {{0, 0, 0}, {1.47, 0, 0}, {2.0, 1.3, 0.2}, {3.4, 1.5, -0.6}};
    std::mt19937 gen(17);
    std::uniform_real_distribution<double> wander(-1.5, 1.5);
    std::vector<Hit> hits;
    for (int h = 1; h <= count; ++h) {
        std::vector<Vec> shape = core;
        shape.push_back({4.2 + wander(gen), 2.6 + wander(gen), wander(gen)});
        hits.push_back(PlaceInRandomCell(shape, gen, 0.0, "REF" + std::to_string(h)));
    }
    return hits;
}

// The selected coordinate file with each block's cluster line after its header.
std::string Clustered(const std::vector<std::string>& selectedCor, int perCluster) {
    std::string text;
    int block = 0;
    for (const std::string& line : selectedCor) {
        text += line + "\n";
        if (HoldsFragMark(line)) text += "CLUS\t" + std::to_string(block++ / perCluster + 1) + "\n";
    }
    return text;
}

// The atoms of every block of the superposed file, in order.
std::vector<std::vector<CorAtom>> SuperposedAtoms(const std::vector<std::string>& lines, int atoms) {
    std::vector<std::vector<CorAtom>> blocks;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!HoldsFragMark(lines[i])) continue;
        std::size_t k = i + 1;
        while (k < lines.size() && !lines[k].starts_with("SYMM")) ++k;
        while (k < lines.size() && lines[k].starts_with("SYMM")) ++k;
        std::vector<CorAtom> block;
        for (int a = 0; a < atoms && k < lines.size(); ++a, ++k) {
            CorAtom atom;
            EXPECT_TRUE(ReadCorAtom(lines[k], atom)) << lines[k];
            block.push_back(atom);
        }
        blocks.push_back(block);
    }
    return blocks;
}

double Distance(const CorAtom& a, const CorAtom& b) {
    double s = 0;
    for (std::size_t c = 0; c < 3; ++c) s += (double(a.xyz[c]) - b.xyz[c]) * (double(a.xyz[c]) - b.xyz[c]);
    return std::sqrt(s);
}

}  // namespace

TEST(AtomChoice, AtomsLeftOutInTheMappingAreGreyInTheViewAndOutOfTheSuperposition) {
    TempDir dir;
    ScriptedBoxes prompter;
    DialogsShown shown;
    const std::vector<Hit> hits = HitsWithAWanderingFifthAtom(6);
    const std::string fgd = dir.Write("search.fgd", FgdText(FiveAtoms()));
    const std::string cor = dir.Write("search.cor", CorText(hits));
    auto path = [&dir](const char* name) { return (dir.path() / name).string(); };
    const std::string selFgd = path("search_selected.fgd"), selCor = path("search_selected.cor");
    const std::string log = path("TROVlog.txt");

    // The mapping: the user leaves atom 5 out.
    {
        qt::testing::ModalAnswers answers;
        answers.Then("SelectDialog", [](QDialog& d) {
            auto& dialog = dynamic_cast<SelectDialog&>(d);
            ASSERT_EQ(dialog.model().atoms().size(), 5u);
            ClickAtom(dialog.findChild<GraphPane*>("id1010"), dialog.model().atoms()[4]);
            dialog.findChild<QPushButton*>("id1")->click();
        });
        ASSERT_EQ(DoSymMap(fgd.c_str(), cor.c_str(), selFgd.c_str(), selCor.c_str(), path("processed.dat").c_str(),
                           log.c_str(), 0, 0, path("pre_processing_log.txt").c_str(), 2),
                  0);
        EXPECT_TRUE(answers.done());
    }

    // The view: flags 1 1 1 1 0, the fifth atom greyed.
    delete FrontApp().ViewDialog();
    ASSERT_EQ(ViewFGDFile(selFgd.c_str()), 0);
    auto* view = dynamic_cast<ViewDialog*>(FrontApp().ViewDialog());
    ASSERT_NE(view, nullptr);
    std::vector<int> marked;
    for (const AtomLayout& atom : view->model().atoms()) marked.push_back(atom.marked);
    EXPECT_EQ(marked, (std::vector<int>{0, 0, 0, 0, 1}));
    GraphPane* pane = view->pane();
    QImage image(pane->size(), QImage::Format_RGB32);
    pane->render(&image);
    // Grey pixels behind an atom's label.
    auto grey = [&](const AtomLayout& atom) {
        int count = 0;
        for (int dx = -6; dx <= 6; ++dx)
            for (int dy = 1; dy < 2 * pane->HalfFontHeight(); ++dy)
                count += image.pixel(QPoint(atom.screenX + dx, atom.screenY + dy)) == qRgb(230, 230, 230);
        return count;
    };
    // A filled grey box, against a stray antialiased pixel of a glyph on white.
    EXPECT_GT(grey(view->model().atoms()[4]), 20) << "the left-out atom is grey";
    for (int a = 0; a < 4; ++a) EXPECT_LT(grey(view->model().atoms()[static_cast<std::size_t>(a)]), 4) << a;
    delete FrontApp().ViewDialog();

    // The superposition: four atoms offered, the fits made on them alone.
    const std::string searchDat = dir.Write("search.dat", Clustered(FileLines(selCor), 3));
    const std::string procFgd = path("search_selected_procrustes.fgd"), procDat = path("search_proc.dat");
    {
        qt::testing::ModalAnswers answers;
        int offered = -1;
        answers.Then("SelectDialog", [&offered](QDialog& d) {
            offered = d.findChild<QTreeWidget*>("id1024")->topLevelItemCount();
            d.findChild<QPushButton*>("id1")->click();
        });
        EXPECT_EQ(DoSelectProc(selFgd.c_str(), searchDat.c_str(), procFgd.c_str(), procDat.c_str(), "Dummy1",
                               log.c_str(), 0, 0, 0),
                  0);
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(offered, 4);
    }
    const std::vector<std::vector<CorAtom>> blocks = SuperposedAtoms(FileLines(procDat), 5);
    ASSERT_EQ(blocks.size(), hits.size());
    double core = 0, fifth = 0;
    double mean[3] = {0, 0, 0};
    for (const auto& block : blocks) {
        ASSERT_EQ(block.size(), 5u);
        for (std::size_t a = 0; a < 4; ++a) {
            core = std::max(core, Distance(block[a], blocks[0][a]));
            for (std::size_t c = 0; c < 3; ++c) mean[c] += block[a].xyz[c];
        }
        fifth = std::max(fifth, Distance(block[4], blocks[0][4]));
    }
    EXPECT_LT(core, 0.01) << "the four chosen atoms lie on each other";
    EXPECT_GT(fifth, 0.5) << "the fifth atom keeps its own place";
    for (double m : mean) EXPECT_NEAR(m / (4.0 * double(blocks.size())), 0.0, 1e-3);
    EXPECT_TRUE(prompter->messages().empty());
}
