/*
 * Prepares a search fragment and its hits for clustering: reads them, settles which atoms take
 * part and whether equivalent atoms are to be matched, and writes a parameter table, a coordinate
 * file and a search definition. SYMMAP clears the module, opens the logs and hands over to
 * Run::Go, which stops at the first failure. The steps pass their results on through the MSYMMAP:
 * the similarity matrix decides NSYMPOSS, the parameter list determines the values, and the chosen
 * atoms decide which parameter names are blanked. The order of the steps in Go therefore matters.
 */
#include "fragment/symmetry_mapping.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "fragment/coordinate_file.h"
#include "fragment/data_input.h"
#include "fragment/fixed_text.h"
#include "fragment/frame.h"
#include "fragment/geometry.h"
#include "fragment/line_file.h"
#include "fragment/messages.h"
#include "fragment/query_file.h"
#include "fragment/symmetry_correction.h"
#include "fragment/symmetry_possibilities.h"
#include "fragment/topology.h"
#include "platform/dialogs/dialogs.h"
#include "platform/fixed_field.h"
#include "platform/list_directed.h"
#include "platform/prompter.h"

namespace trov::fragment {

namespace {

// Just wide enough for an angle between atoms of two digits: a_10_20_30 has ten characters.
constexpr std::size_t kNameLength = 10;
constexpr std::size_t kQuestionLength = 200;
constexpr int kNumbersPerLine = 25;

// A short write is not reported here; the stream keeps its error flag, which Closed tests.
void Put(std::FILE* out, std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); }

// Closes the file; false when anything written to it was lost.
bool Closed(OutFile& file) {
    std::FILE* f = file.release();
    // The error flag must be read before fclose, after which the stream no longer exists.
    const bool written = std::ferror(f) == 0;
    // fclose stands first in the condition so that the file is closed even when an earlier write
    // failed. Its own result covers the last buffer, which may be written only now.
    return std::fclose(f) == 0 && written;
}

void BarPosition(const MSYMMAP& m, std::int32_t position) {
    if (m.progressBar) PositionPbar(&position);
}

void BarStatus(const MSYMMAP& m, const std::string& text) {
    if (m.progressBar) SetPbarStatus(text.c_str(), static_cast<std::int32_t>(text.size() + 1));
}

// The three statuses tested here do not end the run: Go lets them through to this question, which
// then names what breaks the symmetry. Any other status gets the general wording.
std::string Question(std::int32_t status) {
    const char* broken = status == kHydrogenFieldDiffers ? "bond cyclicity"
                         : status == kFieldFourDiffers   ? "atom connectivity"
                         : status == kRingBondsDiffer    ? "atomic charge"
                                                         : nullptr;
    const std::string text =
        broken ? std::string("dTROV has detected topological symmetry in the fragment\n"
                             "but this symmetry is broken by the user-defined ") +
                     broken + ".\n\nClick OK to run the automatic symmetry correction program (recommended)."
               : std::string("dTROV has detected topological symmetry in your fragment.\n\n"
                             "Click OK to run the automatic symmetry correction program (Strongly recommended!).");
    return FieldA(text, kQuestionLength);
}

// The similarity matrix as the logs show it: numbers two columns wide with one blank between,
// 25 to a line, a longer row going on with its numbers alone on the next line.
std::vector<std::string> MatrixBlock(MSYMMAP& m) {
    std::vector<std::string> lines{FreeLine().Text("Calculated similarity matrix for this fragment is:").str()};
    // Adds count numbers to a line already begun and breaks before the 26th, the 51st and so on.
    // With 30 atoms a row becomes two lines, the second holding numbers 26 to 30 without a label.
    auto numbers = [&lines](std::string line, auto value, int count) {
        for (int t = 0; t < count; ++t) {
            if (t > 0 && t % kNumbersPerLine == 0) {
                lines.push_back(line);
                line.clear();
            } else if (t > 0) {
                line += ' ';
            }
            line += FixedI(value(t + 1), 2);
        }
        lines.push_back(line);
    };
    numbers("Atom no. ", [](int i) { return i; }, m.NATOM);
    for (int i = 1; i <= m.NATOM; ++i)
        numbers("   " + FixedI(i, 2) + "    ", [&m, i](int j) { return m.Similarity(i, j); }, m.NATOM);
    return lines;
}

void WriteLines(LogUnit& log, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) log.WriteLine(line);
}

// "d_1_2", "a_1_2_3": each number written two wide and stripped.
std::string Number(int i) { return std::string(TrimLeft(FixedI(i, 2))); }

// True when the parameter needs an atom that was not chosen; atoms past the end of chosen count as
// such. The 0 in the middle of a distance is passed over: {1, 0, 3} with chosen 1 1 0 gives true
// because of atom 3.
bool Involves(const std::array<std::int32_t, 3>& atoms, const std::vector<std::int32_t>& chosen) {
    for (std::int32_t a : atoms)
        if (a != 0 && (a > static_cast<std::int32_t>(chosen.size()) || chosen[static_cast<std::size_t>(a - 1)] == 0))
            return true;
    return false;
}

// One mapping run. It keeps the file names without trailing blanks and only a reference to the
// module, which must outlive it and receives the results.
class Run {
public:
    Run(MSYMMAP& m, const std::string& fgd, const std::string& cor, const std::string& selfgd,
        const std::string& selcor, const std::string& param, const std::string& prelog)
        : m_(m), fgd_(TrimRight(fgd)), cor_(TrimRight(cor)), selfgd_(TrimRight(selfgd)), selcor_(TrimRight(selcor)),
          param_(TrimRight(param)), prelog_(TrimRight(prelog)) {}

    std::int32_t Go(std::int32_t verbose, std::int32_t autoselect, std::int32_t mode);

private:
    void Error(const std::string& text) { SHOW_ERROR(text, m_.runLog); }
    bool ChooseAtoms(bool declined, std::int32_t autoselect);
    // True (and said in the run log) when the program is ending: the question just closed was
    // answered by nobody.
    bool EndedUnanswered(const std::string& question);
    void DecideCorrection(bool declined);
    bool WriteParameters();
    bool WriteSelectedFiles();

    MSYMMAP& m_;
    const std::string fgd_, cor_, selfgd_, selcor_, param_, prelog_;
};

std::int32_t Run::Go(std::int32_t verbose, std::int32_t autoselect, std::int32_t mode) {
    // 4. The search fragment and its hits.
    std::int32_t status = 0, logged = 0, excluded = 0;
    DATA_INPUT(m_, cor_, fgd_, status, logged, excluded);
    // Only the statuses listed end the run; the others, among them those that Question words
    // specially, go on through default.
    switch (status) {
        case kCorUnreadable: Error("Error reading COR file"); return kSymMapFailed;
        case kFgdUnreadable: Error("Error reading FGD file"); return kSymMapFailed;
        case kVariableBondTypes: Error("Variable bond types detected"); return kSymMapFailed;
        case kCorNotOpened: Error("Open " + cor_ + " failed"); return kSymMapFailed;
        case kFgdNotOpened: Error("Open " + fgd_ + " failed"); return kSymMapFailed;
        case kTooManyFragments: Error(TooManyHitsText(m_.NFRAG)); return kSymMapFailed;
        case kFirstFragmentNumberZero: return kSymMapFirstFragmentZero;
        default: break;
    }
    const std::string count = FreeLine().Text("The number of fragments read into the pre-processing is ").Int(m_.NFRAG).str();
    m_.runLog.WriteLine(count);
    m_.preprocessingLog.WriteLine(count);

    // 6. The symmetry question.
    long long ones = 0;
    // The sum includes the diagonal, one for each atom, so any excess over NATOM comes from
    // equivalent atoms. One equivalent pair among five atoms counts in both directions and gives
    // 7.
    for (std::int32_t s : m_.SIMILARITY) ones += s;
    bool declined = false;
    if (ones - m_.NATOM > 0) {
        LogUnit standardError = LogUnit::StandardError();
        declined = SHOW_WARN_OKCANCLE(Question(status), standardError) != 0;
        // Must follow the question at once: a box closed by the end of the program also returns a
        // value, which would otherwise pass for the user's answer.
        if (EndedUnanswered("the symmetry question")) return kSymMapFailed;
    }

    // 7.-9. The atom choice.
    if (!ChooseAtoms(declined, autoselect)) return kSymMapFailed;

    // 10.-12. Progress bar, and whether to correct.
    m_.progressBar = CreatePbar2() != 0;
    BarPosition(m_, 1);
    BarStatus(m_, "Processing input files");
    m_.preprocessingLog.WriteLine(FreeLine().str());
    m_.runLog.WriteLine(FreeLine().str());
    DecideCorrection(declined);

    // 13.-14. Size and symmetry possibilities.
    if (m_.NATOM > kMaxMappedAtoms) {
        Error("dTROV failed because the fragment contains more than 30 atoms ");
        return kSymMapFailed;
    }
    // The possibilities must be filled in before DO_TRANSFORM, which copies their number when it
    // starts.
    if (m_.NSYMPOSS != 1) {
        std::int32_t possibilities = 0;
        FILL_SYM_FRAG2(m_, possibilities);
        if (possibilities == kTooManyPossibilities) {
            Error("There are too many fragments or symmetry possibilities");
            return kSymMapFailed;
        }
    }

    // 15.-18. Parameters and the correction.
    DefineParameters(m_, mode);
    CELL_ORTHOG(m_);
    // A declined correction still needs this call, since it also computes the values that
    // WriteParameters puts in the table.
    DO_TRANSFORM(m_, declined ? 1 : 0, verbose, m_.progressBar);

    // 19.-25. The files.
    BarStatus(m_, "Save data files");
    // Has to come before WriteSelectedFiles: it blanks the names of parameters that touch unchosen
    // atoms, and COPY_FGD leaves blank names out of the search definition.
    if (!WriteParameters()) return kSymMapFailed;
    std::int32_t written = 0;
    WRITE_NEW_COR(m_, cor_, selcor_, written);
    switch (written) {
        case kCorReadFailed: Error("Error reading COR file"); return kSymMapFailed;
        case kCorInputNotOpened: Error("Open " + cor_ + " failed"); return kSymMapFailed;
        case kCorOutputNotOpened: Error("Open " + selcor_ + " failed"); return kSymMapFailed;
        default: break;
    }
    if (!WriteSelectedFiles()) return kSymMapFailed;
    BarPosition(m_, 100);
    return kSymMapWritten;
}

bool Run::EndedUnanswered(const std::string& question) {
    // A question the program's end closed was answered by nobody: the mapping stops there.
    if (!ProgramEnding()) return false;
    m_.runLog.WriteFree("The program was ended at " + question + ", which was left unanswered: the run stops.");
    return true;
}

bool Run::ChooseAtoms(bool declined, std::int32_t autoselect) {
    const int n = m_.NATOM;
    m_.NPAIR = declined ? 0 : n;
    m_.EQUIV_PAIR.assign(static_cast<std::size_t>(std::max(m_.NPAIR, 1)), {0, 0});
    for (int i = 1; i <= m_.NPAIR; ++i) {
        // The next equivalent atom above i is taken, or failing that the first one below, so that
        // a group forms a ring. If 2, 4 and 5 are equivalent, the pairs are 2-4, 4-5 and 5-2.
        int partner = 0;
        for (int j = i + 1; j <= n && partner == 0; ++j)
            if (m_.Similarity(i, j) == 1) partner = j;
        for (int j = 1; j < i && partner == 0; ++j)
            if (m_.Similarity(i, j) == 1) partner = j;
        if (partner != 0) m_.EQUIV_PAIR[static_cast<std::size_t>(i - 1)] = {i, partner};
    }
    // The automatic choice takes all atoms, but a fragment above kMaxAutoSelectedAtoms goes to the
    // dialog even when it is asked for.
    if (autoselect == 1 && n <= kMaxAutoSelectedAtoms) {
        m_.CHOSEN.assign(static_cast<std::size_t>(n), 1);
    } else {
        m_.CHOSEN.assign(static_cast<std::size_t>(n), 0);
        const int answer = ShowSelectDialog(fgd_, m_.NPAIR, m_.EQUIV_PAIR, m_.CHOSEN);
        // Below 0 the dialog did not start, above 0 it was closed without a choice, and 0 means
        // OK.
        if (answer < 0) {
            Error("Initialisation of Select Dialog failed");
            return false;
        }
        if (answer > 0) {
            if (!EndedUnanswered("the choice of atoms")) m_.runLog.WriteFree("User cancelled");
            return false;
        }
        // Brings the choice back to one entry an atom, whatever length the dialog left; entries
        // added here count as not chosen.
        m_.CHOSEN.resize(static_cast<std::size_t>(n), 0);
    }
    m_.EQUIV_PAIR.clear();
    return true;
}

// Sets NSYMPOSS for the steps that follow: 1 for the identity alone, 0 as the mark that Go must
// still have the possibilities worked out.
void Run::DecideCorrection(bool declined) {
    long long total = 0;
    for (std::int32_t s : m_.SIMILARITY) total += s;
    LogUnit& run = m_.runLog;
    LogUnit& pre = m_.preprocessingLog;
    if (declined) {
        m_.NSYMPOSS = 1;
        run.WriteFree("User instructed no symmetry correction to be performed.");
        pre.WriteFree("User instructed no symmetry correction to be performed.");
    } else if (total == m_.NATOM) {
        m_.NSYMPOSS = 1;
        for (LogUnit* log : {&run, &pre}) {
            log->WriteFree("The fragment has no symmetry equivalent atoms.");
            log->WriteFree("No symmetry correction is being performed.");
        }
    } else {
        const std::vector<std::string> block = MatrixBlock(m_);
        WriteLines(run, block);
        WriteLines(run, {" ", "More details are available in the logfile ", prelog_, " "});
        WriteLines(pre, block);
        m_.NSYMPOSS = 0;
    }
}

bool Run::WriteParameters() {
    std::int32_t written = 0;
    std::string text = "refcode" + std::string(8, ' ');
    for (int p = 1; p <= m_.NPARAM; ++p) {
        std::string& name = m_.PARAM_NAME[static_cast<std::size_t>(p - 1)];
        if (Involves(m_.PARAM_ATOMS[static_cast<std::size_t>(p - 1)], m_.CHOSEN)) name = std::string(kNameLength, ' ');
        if (IsBlankText(name)) continue;
        // A heading takes 10 + 1 characters and a value 8 + 3, so both advance eleven characters a
        // column and stay in step.
        text += FieldA(name, kNameLength) + " ";
        ++written;
    }
    // The table is made whole before the file is opened: a value that does not fit its field
    // (asterisks, or no number at all) would leave a table the cluster program cannot read, so
    // the run ends naming the hit and no table is written.
    const int step = std::max(1, m_.NPARAM / 10);
    for (int f = 1; f <= m_.NFRAG; ++f) {
        if (f % step == 0) BarPosition(m_, 40 + (55 * f) / m_.NFRAG);
        const std::string& refcode = m_.REFCODE[static_cast<std::size_t>(f - 1)];
        text += "\n" + FieldA(TableWord(refcode), 11) + " ";
        const float* values = m_.PARAM_VALUE.Row(1, f);
        for (int p = 1; p <= m_.NPARAM; ++p) {
            const std::string& name = m_.PARAM_NAME[static_cast<std::size_t>(p - 1)];
            if (IsBlankText(name)) continue;
            const std::string field = FixedF(values[p - 1], 8, 3);
            // The field has room for -999.999 to 9999.999; 12345.678 would need nine characters.
            // Finiteness is tested separately, because a NaN or an infinity may be printed without
            // asterisks.
            if (!std::isfinite(values[p - 1]) || field.find('*') != std::string::npos) {
                Error("The geometric parameter " + std::string(TrimRight(name)) + " of the hit " +
                      std::string(TrimRight(refcode)) + " does not fit the parameter file");
                return false;
            }
            text += field + "   ";
        }
    }
    text += "\n";
    OutFile out(std::fopen(param_.c_str(), "wb"));
    if (!out) {
        Error("Open " + param_ + " failed");
        return false;
    }
    Put(out.get(), text);
    if (!Closed(out)) {
        Error("Error writing " + param_);
        return false;
    }
    m_.preprocessingLog.WriteLine("");
    m_.preprocessingLog.WriteLine(FreeLine().Text("Number of geometric parameters written to output is ").Int(written).str());
    return true;
}

bool Run::WriteSelectedFiles() {
    LineFile in;
    // The input is opened first, so a search file that cannot be read does not empty an existing
    // output.
    if (!in.Open(fgd_)) {
        Error("Open " + fgd_ + " failed");
        return false;
    }
    OutFile out(std::fopen(selfgd_.c_str(), "wb"));
    if (!out) {
        Error("Open " + selfgd_ + " failed");
        return false;
    }
    COPY_FGD(m_, in, out.get());
    if (!Closed(out)) {
        Error("Error writing " + selfgd_);
        return false;
    }
    return true;
}

}  // namespace

void DefineParameters(MSYMMAP& m, std::int32_t MODE) {
    // Counted in 64 bits, because for a large n the product of three factors passes 2^31 before it
    // is halved.
    const long long n = m.NATOM;
    if (MODE < 1 || MODE > 3) MODE = 1;  // the setting's default
    // 1 lists distances and angles, 2 distances only, 3 angles only.
    const bool distances = MODE != 3, angles = MODE != 2;
    // There are n(n-1)/2 distances and, at each of the n vertices, (n-1)(n-2)/2 angles; four atoms
    // give 6 + 12 = 18. The loops below must add exactly this many entries, because both lists are
    // indexed up to NPARAM elsewhere.
    m.NPARAM = static_cast<std::int32_t>((distances ? n * (n - 1) / 2 : 0) + (angles ? n * (n - 1) * (n - 2) / 2 : 0));
    m.PARAM_NAME.clear();
    m.PARAM_ATOMS.clear();
    m.PARAM_NAME.reserve(static_cast<std::size_t>(std::max(m.NPARAM, 1)));
    m.PARAM_ATOMS.reserve(static_cast<std::size_t>(std::max(m.NPARAM, 1)));
    auto add = [&m](std::string name, std::array<std::int32_t, 3> atoms) {
        m.PARAM_NAME.push_back(FieldA(name, kNameLength));
        m.PARAM_ATOMS.push_back(atoms);
    };
    const int N = m.NATOM;
    // The 0 in the middle marks a distance. Involves, COPY_FGD and the symmetry correction all
    // test for it, so atom numbers have to start at 1.
    if (distances)
        for (int i = 1; i <= N - 1; ++i)
            for (int j = i + 1; j <= N; ++j) add("d_" + Number(i) + "_" + Number(j), {i, 0, j});
    if (angles)
        for (int j = 1; j <= N; ++j)
            for (int i = 1; i <= N - 1; ++i) {
                // A vertex cannot be its own end. With k starting above i, the angle i-j-k is not
                // listed again as k-j-i.
                if (i == j) continue;
                for (int k = i + 1; k <= N; ++k)
                    if (k != j) add("a_" + Number(i) + "_" + Number(j) + "_" + Number(k), {i, j, k});
            }
}

// Copies the search definition, adding each atom's choice to its record and replacing the
// parameter definitions by this run's. Atom records are matched to CHOSEN by counting, so both
// must be in the same order.
void COPY_FGD(const MSYMMAP& m, LineFile& IN, std::FILE* OUT) {
    std::size_t atom = 0;
    std::string line;
    while (IN.ReadLine(line)) {
        // The hits the file may carry after the search description are no part of the run's
        // description: the run's own hits are those of the selected coordinate file.
        if (EndsSearchDescription(line)) {
            // An END line closes the copy as well; any other line that ends the description is
            // left out.
            if (StartsWith(line, "END")) Put(OUT, std::string(TrimRight(line)) + "\n");
            break;
        }
        if (StartsWith(line, "DEFINE")) continue;
        std::string text(TrimRight(line));
        if (StartsWith(line, "AT")) {
            const bool chosen = atom < m.CHOSEN.size() && m.CHOSEN[atom] != 0;
            ++atom;
            text += chosen ? " 1" : " 0";
        }
        Put(OUT, text + "\n");
        if (!StartsWith(line, "GEOM")) continue;
        for (int p = 1; p <= m.NPARAM; ++p) {
            const std::string& name = m.PARAM_NAME[static_cast<std::size_t>(p - 1)];
            if (IsBlankText(name)) continue;
            const std::array<std::int32_t, 3>& a = m.PARAM_ATOMS[static_cast<std::size_t>(p - 1)];
            // An angle gives, for example, DEFINE a_1_2_3  1  2  3 with the vertex in the middle;
            // a distance omits the 0, as in DEFINE d_1_2  1  2.
            FixedLine define("DEFINE ");
            define.A(TrimRight(name));
            if (a[1] != 0) define.I(a[0], 3).I(a[1], 3).I(a[2], 3);
            else define.I(a[0], 3).I(a[2], 3);
            Put(OUT, define.str() + "\n");
        }
    }
}

std::int32_t SYMMAP(MSYMMAP& m, const std::string& FGDFILE, const std::string& CORFILE, const std::string& SELFGDFILE,
                    const std::string& SELCORFILE, const std::string& PARAMFILE, const std::string& LOGFILE,
                    std::int32_t VERBOSE, std::int32_t AUTOSELECT, const std::string& PRELOGFILE, std::int32_t MODE) {
    m.FREE_ALL();
    const std::string fgd(TrimRight(FGDFILE)), cor(TrimRight(CORFILE)), param(TrimRight(PARAMFILE));
    if (OPEN_LOG(m.runLog, LOGFILE, kRunLogUnit) >= 0) {
        m.runLog.WriteFree("SymMap " + fgd + " + ");
        m.runLog.WriteFree("       " + cor + " ==> ");
        m.runLog.WriteFree("       " + param);
    }
    if (OPEN_LOG(m.preprocessingLog, PRELOGFILE, kPreprocessingLogUnit) >= 0) {
        m.preprocessingLog.WriteFree("SymMap preprocessing output from ");
        m.preprocessingLog.WriteFree("SymMap " + fgd + " + ");
        m.preprocessingLog.WriteFree("       " + cor + " ==> ");
        m.preprocessingLog.WriteFree("       " + param);
    }
    if (VERBOSE != 0) m.runLog.WriteFree("Pre-processing being run in debug mode.");
    const std::int32_t result =
        Run(m, FGDFILE, CORFILE, SELFGDFILE, SELCORFILE, PARAMFILE, PRELOGFILE).Go(VERBOSE, AUTOSELECT, MODE);
    // Written before FREE_ALL, as the log belongs to the module that is being released.
    m.runLog.WriteFree(result == kSymMapWritten ? "Done" : "Aborted.");
    m.FREE_ALL();
    return result;
}

}  // namespace trov::fragment
