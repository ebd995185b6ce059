// The RES reader: free-variable codes, scattering types, and a RES file written from gemmi's
// reading of a real CIF, read back to gemmi's coordinates.

#include <gtest/gtest.h>

#include "fragment/res_in.h"
#include "fragment/tests/fragment_test_support.h"
#include "pattern/tests/python_tool.h"
#include "platform/fixed_field.h"

using namespace trov;
using namespace trov::fragment;
using namespace trov::fragment::testing;

// Tests the RES import from single values up to whole files. FIXCON and ISATOM are called
// directly; the later tests run RES_IN, which reads the atoms, shows them to a scripted dialog for
// matching with the fragment's atoms, decodes the coordinates and appends a block to the
// coordinate file, logging as it goes. Each run gets a folder of its own from RunFolder, and the
// dialog's answer and labels have to be set before RES_IN is called. The last test replaces the
// hand-written text by one made from a real structure and needs gemmi and the data folder.
TEST(Fixcon, DecodesFreeVariableCodes) {
    TempDir dir;
    LogUnit log;
    const float fvar[] = {1.0f, 0.3f};
    // A code is split into the nearest multiple of ten, 10m, and a rest. For 10.5, m is 1 and the
    // rest 0.5 is the value itself; for 21.5, m is 2 and the rest 1.5 is multiplied by the second
    // variable, 0.3, to give 0.45. The value 9.97 also has m = 1, so a fixed coordinate slightly
    // below zero comes out as -0.03.
    float x[] = {10.5f, 21.5f, 6.9f, -21.5f, 0.25f, 9.97f, 15.0f};
    EXPECT_EQ(FIXCON(x, 7, fvar, 2, log), 0);
    EXPECT_FLOAT_EQ(x[0], 0.5f);
    EXPECT_FLOAT_EQ(x[1], 0.45f) << "1.5 times FVAR(2)";
    EXPECT_EQ(x[2], 6.9f) << "below 7 stays";
    EXPECT_EQ(x[3], -21.5f) << "negative codes stay";
    EXPECT_EQ(x[4], 0.25f);
    EXPECT_NEAR(x[5], -0.03f, 1e-6f);
    EXPECT_FLOAT_EQ(x[6], -1.5f) << "15 rounds to m = 2: (15 - 20) x 0.3";

    // The calls above passed a unit that was not open; from here on the complaint has to reach a
    // file.
    ASSERT_GE(OPEN_LOG(log, (dir.path() / "log.txt").string()), 0);
    float y[] = {31.5f, 10.25f};
    // The code 31.5 asks for a third variable where only two exist. The call returns 1 but still
    // decodes the value after it, so on failure the array is a mix of raw and decoded numbers.
    EXPECT_EQ(FIXCON(y, 2, fvar, 2, log), 1);
    EXPECT_EQ(y[0], 31.5f) << "left undecoded";
    EXPECT_FLOAT_EQ(y[1], 0.25f);
    log.Close();
    EXPECT_EQ(FileLines(dir.path() / "log.txt").back(), "No enough items given in FVAR to decode    31.5000");
}

TEST(Isatom, NamesFollowedByADigit) {
    const std::vector<std::string> sfac = {"C ", "H ", "CL", "O "};
    // The result is the place in the name list counted from 1, which leaves 0 free for "no atom".
    EXPECT_EQ(ISATOM("C1 1 0.1 0.2 0.3", sfac, 4), 1);
    // "C" also begins this label, but an L follows it and not a digit, so only "CL" fits. The same
    // rule keeps CELL from being read as carbon.
    EXPECT_EQ(ISATOM("CL1 3 0.1 0.2 0.3", sfac, 4), 3);
    EXPECT_EQ(ISATOM("Cl2 3 0.1 0.2 0.3", sfac, 4), 3) << "names compare without regard to case";
    EXPECT_EQ(ISATOM("H12A 2 0.1", sfac, 4), 2);
    EXPECT_EQ(ISATOM("CELL 0.71 1 2 3 90 90 90", sfac, 4), 0);
    EXPECT_EQ(ISATOM("HKLF 4", sfac, 4), 0);
    EXPECT_EQ(ISATOM("O", sfac, 4), 0);
    EXPECT_EQ(ISATOM("O1", sfac, 3), 0) << "only the first count names";
    EXPECT_EQ(ISATOM("N1 1 0 0 0", sfac, 4), 0);
    EXPECT_TRUE(ISLETTER('a'));
    EXPECT_TRUE(ISLETTER('Z'));
    EXPECT_FALSE(ISLETTER('1'));
    EXPECT_FALSE(ISLETTER('-'));
}

namespace {

// The query is written at once, while cor and log are only paths, so a test can take the existence
// of cor as proof that a block was appended. The folder is declared first because the members
// after it are built from it in order.
struct RunFolder {
    TempDir dir;
    std::string fgd = dir.Write("search.fgd", kFourAtomQuery);
    std::string cor = (dir.path() / "search.cor").string();
    std::string log = (dir.path() / "TROVlog.txt").string();
};

const std::string kRes =
    "TITL small\n"
    "CELL         0.71073 10.0 11.0 12.0 90.0 100.5 90.0\n"
    "ZERR 4 0.001 0.001 0.001 0 0.01 0\n"
    "SFAC C O\n"
    "FVAR 1.0 0.3\n"
    "C1 1 10.1 21.5 0.3 11.0 0.05\n"
    "C2 1 0.2 0.3 0.4 =\n"
    "   11.0 0.05\n"
    "C3 1 0.3 0.4 0.5 11.0 0.05\n"
    "O1 2 0.4 0.5 0.6 11.0 0.05\n"
    "HKLF 4\nEND\n";

}  // namespace

TEST(ResIn, DecodedAtomsAreAppendedAsFragmentOne) {
    RunFolder run;
    ScriptedBoxes boxes;
    LaunchersInstalled launchers;
    // The scripted dialog matches these labels, in this order, with fragment atoms 1 to 4.
    launchers->mapLabels = {"C1", "C2", "C3", "O1"};
    const std::string text = kRes;
    MRESIN m;
    ASSERT_EQ(RES_IN(m, run.dir.Write("Small.res", text), run.fgd, run.cor, run.log), 0);
    EXPECT_TRUE(boxes->asked().empty());
    EXPECT_EQ(launchers->cifKind, 1);
    // The dialog title is the bare file name without its folder; the block header below drops the
    // extension too.
    EXPECT_EQ(launchers->cifTitle, "Small.res");
    EXPECT_EQ(launchers->cifLabels, (std::vector<std::string>{"C1", "C2", "C3", "O1"}))
        << "the continuation line is no atom";
    const std::vector<std::string> want = {
        "Small   **FRAG**        1",
        "CELL      10.000  11.000  12.000  90.000 100.500  90.000",
        "C1           0.10000   0.45000   0.30000     1111111",
        "C2           0.20000   0.30000   0.40000     1111111",
        "C3           0.30000   0.40000   0.50000     1111111",
        "O1           0.40000   0.50000   0.60000     1111111",
    };
    EXPECT_EQ(FileLines(run.cor), want);
    const std::vector<std::string> log = FileLines(run.log);
    EXPECT_EQ(log[2], " Res_In from " + (run.dir.path() / "Small.res").string() + " and append to " + run.cor);
    EXPECT_EQ(log[3], "      RES atom C1         mapped to FGD atom No  1");
    EXPECT_EQ(log.back(), " Done");
    EXPECT_FALSE(fs::exists(run.log + "lut.dat")) << "no atom-map file is kept";

    // Every RES file asks again.
    ASSERT_EQ(RES_IN(m, run.dir.Write("Small.res", text), run.fgd, run.cor, run.log), 0);
    EXPECT_EQ(launchers->cifCalls, 2);
}

TEST(ResIn, OneMessagePerFault) {
    std::string badCell = kRes;
    // Twelve characters go, the word and eight of its nine blanks, so the line becomes "CELL x
    // 0.71073 ..." and its first number cannot be read.
    badCell.replace(badCell.find("CELL         0.71073"), 12, "CELL x");
    std::string threeVariables = kRes;
    // The code now points at variable 3, while FVAR lists two.
    threeVariables.replace(threeVariables.find("21.5"), 4, "31.5");
    std::string noSfac = kRes;
    // Without scattering types no label can match, so the file reads without error but yields no
    // atom.
    noSfac.erase(noSfac.find("SFAC C O\n"), 9);
    // The C9 line with a word in place of y is appended after END and is still expected to fail
    // the read.
    struct Case {
        const char* message;
        std::string res;  // empty: no file
        // What the scripted dialog returns: 0 accepts, and -1 means it could not be shown.
        int answer = 0;
    } cases[] = {
        {"Error open RES file", ""},
        {"Error READ RES file", badCell},
        {"Error READ RES file", kRes + "C9 1 0.1 zero 0.3\n"},
        {"No RES atom", noSfac},
        {"Error show dialog", kRes, -1},
        {"Problem decoding coordinates", threeVariables},
    };
    for (const Case& c : cases) {
        RunFolder run;
        ScriptedBoxes boxes;
        LaunchersInstalled launchers;
        launchers->cifAnswer = c.answer;
        launchers->mapLabels = {"C1", "C2", "C3", "O1"};
        const std::string res = c.res.empty() ? (run.dir.path() / "missing.res").string() : run.dir.Write("f.res", c.res);
        MRESIN m;
        EXPECT_EQ(RES_IN(m, res, run.fgd, run.cor, run.log), 1) << c.message;
        EXPECT_EQ(boxes->messages(), std::vector<std::string>{c.message});
        // Even the decoding fault, which is met after the dialog was accepted, must leave no
        // partly written block behind.
        EXPECT_FALSE(fs::exists(run.cor));
        const std::vector<std::string> log = FileLines(run.log);
        EXPECT_EQ(log[log.size() - 2], std::string(" ") + c.message);
        EXPECT_EQ(log.back(), " Aborted.");
        // Only this fault has a line from FIXCON ahead of the general message.
        if (std::string(c.message) == "Problem decoding coordinates") {
            EXPECT_EQ(log[log.size() - 3], "No enough items given in FVAR to decode    31.5000");
        }
    }
    // A cancel logs, shows nothing and appends nothing.
    RunFolder run;
    ScriptedBoxes boxes;
    LaunchersInstalled launchers;
    launchers->cifAnswer = 1;
    MRESIN m;
    // A cancel returns 1 just as a failure does; the difference lies in the missing box and in the
    // log text.
    EXPECT_EQ(RES_IN(m, run.dir.Write("f.res", kRes), run.fgd, run.cor, run.log), 1);
    EXPECT_TRUE(boxes->asked().empty());
    EXPECT_FALSE(fs::exists(run.cor));
    const std::vector<std::string> log = FileLines(run.log);
    EXPECT_EQ(log[log.size() - 2], " User cancelled");
}

TEST(ResIn, ResFileWrittenFromGemmiReadsBackToGemmisCoordinates) {
    if (!HaveRealCif()) GTEST_SKIP() << "no real data folder";
    if (!pattern::testing::PythonHas("gemmi")) GTEST_SKIP() << "gemmi (python3-gemmi) not available under " TROV_PYTHON;
    RunFolder run;
    const std::string res = (run.dir.path() / "1517474.res").string();
    // Coordinates coded three ways: x fixed (10 + x), y on free variable 2 (20 + y / FVAR(2)),
    // z plain; the labels without a digit get one, as SHELX labels carry it.
    const auto gemmi = pattern::testing::RunPython(
        GemmiReadsRealCif() +
        "types = []\n"
        "for s in st.sites:\n"
        "    if s.type_symbol not in types: types.append(s.type_symbol)\n"
        "fv = 0.5\n"
        "with open('" + res + "', 'w') as f:\n"
        "    f.write('TITL from gemmi\\n')\n"
        "    f.write('CELL 1.54056 %.4f %.4f %.4f %.3f %.3f %.3f\\n' % (c.a, c.b, c.c, c.alpha, c.beta, c.gamma))\n"
        "    f.write('LATT 3\\nSFAC ' + ' '.join(types) + '\\n')\n"
        "    f.write('FVAR 1.00000 %.5f\\n' % fv)\n"
        "    for s in st.sites:\n"
        "        label = s.label if any(ch.isdigit() for ch in s.label) else s.label + '0'\n"
        "        f.write('%-4s %d %9.5f %9.5f %9.5f 11.00000 0.02 =\\n    0.03 0.04\\n' % (label,\n"
        "                types.index(s.type_symbol) + 1, 10 + s.fract.x, 20 + s.fract.y / fv, s.fract.z))\n"
        "    f.write('HKLF 4\\nEND\\n')\n" +
        kGemmiPrintsCellAndSites);
    // Six cell values and then three coordinates for each of four atoms make 18 numbers.
    ASSERT_TRUE(gemmi && gemmi->size() == 18u);
    ScriptedBoxes boxes;
    LaunchersInstalled launchers;
    launchers->mapLabels = {"C1", "C2", "C3", "O1"};
    MRESIN m;
    ASSERT_EQ(RES_IN(m, res, run.fgd, run.cor, run.log), 0);
    EXPECT_TRUE(boxes->asked().empty());
    // The dialog is offered all nine atoms of the file, though only the four matched ones are
    // appended, which gives a block of header, cell and four atom lines.
    EXPECT_EQ(launchers->cifLabels.size(), 9u);
    const std::vector<std::string> block = FileLines(run.cor);
    ASSERT_EQ(block.size(), 6u);
    EXPECT_EQ(block[0], "1517474 **FRAG**        1");
    // The expected line is built from gemmi's cell in the writer's own layout, four blanks and
    // then fields of eight with three decimals, so it can be compared as text.
    FixedLine cell("CELL");
    cell.X(4);
    for (int k = 0; k < 6; ++k) cell.F((*gemmi)[static_cast<std::size_t>(k)], 8, 3);
    EXPECT_EQ(block[1], cell.str());
    for (int a = 0; a < 4; ++a) {
        const std::vector<std::string> items = ListItems(block[static_cast<std::size_t>(2 + a)]);
        ASSERT_EQ(items.size(), 5u);
        for (int k = 0; k < 3; ++k) {
            // The six cell values come first, so atom a starts at 6 + 3a; y of the second atom is
            // element 10.
            const double want = (*gemmi)[static_cast<std::size_t>(6 + 3 * a + k)];
            // Coordinates are compared as printed text, so decoding has to agree to the fifth
            // decimal. The leading blanks of the fixed field are cut because ListItems returns
            // bare items.
            EXPECT_EQ(items[static_cast<std::size_t>(1 + k)], FixedF(want, 10, 5).substr(FixedF(want, 10, 5).find_first_not_of(' ')))
                << "atom " << a + 1 << " coordinate " << k + 1;
        }
    }
}
