/*
 * Superimposes the clustered hits of a coordinate file on atoms the user picks and writes the
 * fitted coordinates. SELECTPROC frames the call with the log and the clearing of the tables, and
 * Run::Go takes the steps in order. DATA_INPUT_PROC loads the hits and the marks, a reduced
 * definition file feeds the dialog, and two rounds of centring and fitting follow, first on the
 * marked atoms, then on the chosen ones. All steps work in place on one MSYMMAP, whose fragments
 * and atoms are numbered from 1.
 */
#include "fragment/select_proc.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "fragment/coordinate_file.h"
#include "fragment/data_input.h"
#include "fragment/fixed_text.h"
#include "fragment/frame.h"
#include "fragment/geometry.h"
#include "fragment/line_file.h"
#include "fragment/procrustes.h"
#include "fragment/query_file.h"
#include "platform/list_directed.h"

namespace trov::fragment {

namespace {

constexpr std::size_t kBondTypeWidth = 20;

// The flag of an atom record: the last of the integers after its first colon (the symmetry
// mapping appends the user's atom choice behind the drawing flag); a record without colon items
// is unmarked.
std::int32_t MarkedFlag(std::string_view line) {
    const std::size_t at = line.find(':');
    if (at == std::string_view::npos) return 0;
    const std::vector<std::string> tail = ListItems(line.substr(at + 1));
    std::int32_t flag = 0;
    // Four items are the word and three integers, the least a marked record has. ":XY 10 20 1"
    // gives 1 and ":XY 10 20 1 0" gives 0; a last integer other than 1 also counts as unmarked.
    return tail.size() >= 4 && ParseListInt(tail.back(), flag) && flag == 1 ? 1 : 0;
}

// One block of the clustered coordinate file into fragment f.
bool ReadProcBlock(MSYMMAP& m, LineFile& cor, int f) {
    std::string line;
    if (!cor.ReadLine(line)) return false;
    if (FieldA(line, 20).find(kFragMark) == std::string::npos) return false;
    m.REFCODE[static_cast<std::size_t>(f - 1)] = FieldA(line, 8) + "   ";
    if (!cor.ReadLine(line) || !StartsWith(line, "CLUS")) return false;
    const std::vector<std::string> items = ListItems(line);
    std::int32_t cluster = 0;
    // Cluster numbers start at 1, so the 0 that CLUSTER is filled with cannot be a number that was
    // read.
    if (items.size() < 2 || !ParseListInt(items[1], cluster) || cluster < 1) return false;
    m.CLUSTER[static_cast<std::size_t>(f - 1)] = cluster;
    if (!cor.ReadLine(line) || !ReadCorCell(line, m.CELL[static_cast<std::size_t>(f - 1)])) return false;
    // The end of the symmetry lines shows only once the first atom line has been read, so
    // Backspace must hand that line back to the atom loop.
    do {
        if (!cor.ReadLine(line)) return false;
    } while (FirstToken4(line) == "SYMM");
    cor.Backspace();
    // The atom count comes from the definition file. A block with fewer atom lines fails here, and
    // one with more makes the next block fail at its header.
    for (int a = 1; a <= m.NATOM; ++a) {
        CorAtom atom;
        if (!cor.ReadLine(line) || !ReadCorAtom(line, atom)) return false;
        m.Label(f, a) = atom.label;
        for (int k = 1; k <= 3; ++k) m.Xyz(f, a, k) = atom.xyz[static_cast<std::size_t>(k - 1)];
    }
    return true;
}

// A bond record of the display copy, renumbered over the marked atoms; empty when it is left out.
std::string DisplayBond(const MSYMMAP& m, std::string_view line, bool& unreadable) {
    const std::vector<std::string> items = ListItems(line);
    std::int32_t i = 0, j = 0;
    // An unreadable record aborts the caller, whereas the empty results below merely drop the
    // bond.
    if (items.size() < 3 || !ParseListInt(items[1], i) || !ParseListInt(items[2], j)) {
        unreadable = true;
        return {};
    }
    if (i < 1 || i > m.NATOM || j < 1 || j > m.NATOM) return {};
    if (m.MARKED[static_cast<std::size_t>(i - 1)] != 1 || m.MARKED[static_cast<std::size_t>(j - 1)] != 1) return {};
    // Each unmarked atom below a number lowers it by one. With atoms 2 and 4 of 5 unmarked, bond
    // 3-5 becomes 3-4 at a = 4 and 2-3 at a = 2. Going upwards would compare numbers already
    // lowered: 5 would drop to 4 at a = 2 and then miss its second step at a = 4.
    for (int a = m.NATOM; a >= 1; --a) {
        if (m.MARKED[static_cast<std::size_t>(a - 1)] == 1) continue;
        if (j > a) --j;
        if (i > a) --i;
    }
    char numbers[16];
    std::snprintf(numbers, sizeof numbers, "%3d%3d", static_cast<int>(i), static_cast<int>(j));
    const std::string type = items.size() >= 4 ? FieldA(items[3], kBondTypeWidth) : std::string(kBondTypeWidth, ' ');
    return "BO" + std::string(numbers) + "  " + type;
}

// Points of one fragment as a column-by-column n x 3 table (leading dimension n).
using Table = std::vector<float>;

// Row k belongs to atoms[k], so two tables made from the same list match row by row, as the fit
// needs.
Table Points(MSYMMAP& m, int f, const std::vector<int>& atoms) {
    const std::size_t n = atoms.size();
    Table t(3 * n);
    for (std::size_t k = 0; k < n; ++k)
        for (int c = 0; c < 3; ++c) t[k + static_cast<std::size_t>(c) * n] = m.Xyz(f, atoms[k])[c];
    return t;
}

// Every atom x of fragment f becomes Q x, with Q fitting the fragment's atoms onto the reference.
void FitOnto(MSYMMAP& m, int f, const Table& reference, const std::vector<int>& atoms) {
    // Q is computed from the listed atoms but applied to all atoms of the fragment. There is no
    // translation, so both point sets must have been centred on these same atoms beforehand.
    const Table moving = Points(m, f, atoms);
    float Q[9];
    const int n = static_cast<int>(atoms.size());
    PROCRUSTES_CONSTR(reference.data(), moving.data(), n, n, Q);
    for (int a = 1; a <= m.NATOM; ++a) {
        float* x = m.Xyz(f, a);
        // A copy is needed because x is overwritten while its old values are still in use. Q is
        // stored column by column, hence the steps of 3.
        const float p[3] = {x[0], x[1], x[2]};
        for (int i = 0; i < 3; ++i) x[i] = Q[i] * p[0] + Q[i + 3] * p[1] + Q[i + 6] * p[2];
    }
}

// Subtracts from every atom of every fragment the fragment's mean over the atoms.
void CentreOn(MSYMMAP& m, const std::vector<int>& atoms) {
    // The list must not be empty, or the division below has no meaning; Go makes sure of that for
    // both lists.
    const float n = static_cast<float>(atoms.size());
    for (int f = 1; f <= m.NFRAG; ++f) {
        float mean[3] = {0, 0, 0};
        for (int a : atoms)
            for (int c = 0; c < 3; ++c) mean[c] += m.Xyz(f, a)[c];
        for (float& v : mean) v /= n;
        for (int a = 1; a <= m.NATOM; ++a)
            for (int c = 0; c < 3; ++c) m.Xyz(f, a)[c] -= mean[c];
    }
}

// One pass of fits on the atoms: the representatives onto the lowest cluster's, then every
// other fragment onto its cluster's representative.
void FitPass(MSYMMAP& m, const std::map<std::int32_t, int>& representative, const std::vector<int>& atoms,
             bool fitReferenceCluster, bool logEachFit) {
    std::map<std::int32_t, Table> centre;
    for (const auto& [c, f] : representative) centre[c] = Points(m, f, atoms);
    // The map is sorted, so its first entry is the lowest cluster number; there must be at least
    // one representative. The table is copied so that the target stays fixed when centre is
    // updated below.
    const Table reference = centre.begin()->second;
    const std::int32_t referenceCluster = centre.begin()->first;
    for (const auto& [c, f] : representative) {
        if (!fitReferenceCluster && c == referenceCluster) continue;
        FitOnto(m, f, reference, atoms);
        // Taken again after the fit, so the cluster's other fragments are fitted onto the
        // representative where it now lies. For the same reason this loop must finish before the
        // next one starts.
        centre[c] = Points(m, f, atoms);
        if (logEachFit) m.runLog.WriteLine("");
    }
    for (int f = 1; f <= m.NFRAG; ++f) {
        const std::int32_t c = m.CLUSTER[static_cast<std::size_t>(f - 1)];
        const auto rep = representative.find(c);
        // Representatives have been dealt with above and are not fitted again.
        if (rep == representative.end() || rep->second == f) continue;
        FitOnto(m, f, centre[c], atoms);
    }
}

// One call's work on the caller's MSYMMAP. It keeps only a reference, so the tables must outlive
// it, and it leaves their clearing to SELECTPROC.
class Run {
public:
    Run(MSYMMAP& m, const std::string& fgd, const std::string& cor, const std::string& defout,
        const std::string& procout)
        : m_(m), fgd_(TrimRight(fgd)), cor_(TrimRight(cor)), defout_(TrimRight(defout)), procout_(TrimRight(procout)) {}

    std::int32_t Go() {
        std::int32_t status = 0;
        DATA_INPUT_PROC(m_, cor_, fgd_, status);
        if (status != 0) return Fail(InputMessage(status));
        // Atom numbers, from 1, in file order. The display copy lists its atoms in this order too,
        // which is what ties choice[k] to marked[k] below.
        std::vector<int> marked;
        for (int a = 1; a <= m_.NATOM; ++a)
            if (m_.MARKED[static_cast<std::size_t>(a - 1)] == 1) marked.push_back(a);

        // Fills the DEFOUT file with the reduced definition, which the dialog then reads as its
        // layout.
        if (!WriteDisplayCopy()) return kSelectProcFailed;
        // The dialog would divide by a count of zero marked atoms; it is not shown then.
        std::vector<std::int32_t> choice(marked.size(), 0);
        const int answer = marked.empty() ? -1 : ShowSelectDialog(defout_, 0, {}, choice);
        if (answer < 0) return Fail("Initialisation of Select Dialog failed");
        if (answer > 0) {
            m_.runLog.WriteFree("User cancelled");
            return kSelectProcFailed;
        }
        // After an accepted choice the same file is written anew, now with all lines of the
        // definition except blank ones.
        if (!RestoreDefinition()) return kSelectProcFailed;

        // CHOSEN is indexed by the original atom number, while choice counts marked atoms only.
        // With atoms 1, 3 and 5 marked, choice[1] sets CHOSEN[2], which is atom 3.
        m_.CHOSEN.assign(static_cast<std::size_t>(m_.NATOM), 0);
        std::vector<int> chosen;
        for (std::size_t k = 0; k < marked.size(); ++k)
            if (choice[k] == 1) {
                m_.CHOSEN[static_cast<std::size_t>(marked[k] - 1)] = 1;
                chosen.push_back(marked[k]);
            }
        if (chosen.empty()) return Fail("No atoms selected");

        // Converted in place before any fitting, each fragment with its own cell, because a fit by
        // a matrix Q compares lengths and needs orthogonal axes.
        for (int f = 1; f <= m_.NFRAG; ++f)
            FRAC_TO_ORTHO(m_.Xyz(f, 1), m_.Xyz(f, 1), m_.NATOM, m_.CELL[static_cast<std::size_t>(f - 1)].data());
        std::map<std::int32_t, int> representative;
        // emplace keeps the first entry for a key, so the earliest fragment of each cluster
        // represents it. Clusters 2, 1, 2, 1 give fragment 2 for cluster 1 and fragment 1 for
        // cluster 2.
        for (int f = 1; f <= m_.NFRAG; ++f) representative.emplace(m_.CLUSTER[static_cast<std::size_t>(f - 1)], f);

        // Without hits there is no reference to fit onto, and FinalShift would divide by zero; the
        // output is still written.
        if (m_.NFRAG > 0) {
            CentreOn(m_, marked);
            FitPass(m_, representative, marked, true, false);
            // The centre moves from the marked to the chosen atoms, so it must be set again before
            // the second pass. That pass leaves the representative of the lowest cluster in the
            // orientation reached by the first.
            CentreOn(m_, chosen);
            FitPass(m_, representative, chosen, false, true);
            FinalShift(marked);
        }

        WRITE_PROCRUSTES_COR(m_, cor_, fgd_, procout_, status);
        switch (status) {
            case kCorReadFailed: return Fail("Error reading COR file");
            case kCorInputNotOpened: return Fail("Open " + cor_ + " failed");
            case kCorDefinitionNotOpened: return Fail("Open " + fgd_ + " failed");
            case kCorOutputNotOpened: return Fail("Open " + procout_ + " failed");
            default: return kSelectProcWritten;
        }
    }

private:
    // Hands back the failure result so that a step can report and return in one statement. Callers
    // that return a bool discard it.
    std::int32_t Fail(const std::string& message) {
        SHOW_ERROR(message, m_.runLog);
        return kSelectProcFailed;
    }

    std::string InputMessage(std::int32_t status) const {
        switch (status) {
            case kCorUnreadable: return "Error reading COR file";
            case kCorNotOpened: return "Open " + cor_ + " failed";
            case kFgdNotOpened: return "Open " + fgd_ + " failed";
            default: return "Error reading FGD file";
        }
    }

    bool OpenPair(LineFile& in, OutFile& out) {
        // The definition is opened first, because opening the output with "wb" empties it; an
        // unreadable definition thus leaves an existing output file alone.
        if (!in.Open(fgd_)) {
            Fail("Open " + fgd_ + " failed");
            return false;
        }
        out.reset(std::fopen(defout_.c_str(), "wb"));
        if (!out) {
            Fail("Open " + defout_ + " failed");
            return false;
        }
        return true;
    }

    // The marked atoms, the bonds between them renumbered, and the other lines but "DEFINE" and
    // blank ones.
    bool WriteDisplayCopy() {
        LineFile in;
        OutFile out;
        if (!OpenPair(in, out)) return false;
        std::string line;
        int atom = 0;
        while (in.ReadLine(line)) {
            // Hit blocks after the search description are not shown.
            if (EndsSearchDescription(line)) {
                // Only a real "END" line is copied; the header of a hit block ends the loop
                // without being written.
                if (StartsWith(line, "END")) PutLine(out.get(), TrimRight(line));
                break;
            }
            if (StartsWith(line, "AT")) {
                // Counts unmarked atoms too, so the number stays a valid index into MARKED.
                ++atom;
                if (atom <= m_.NATOM && m_.MARKED[static_cast<std::size_t>(atom - 1)] == 1) PutLine(out.get(), TrimRight(line));
            } else if (StartsWith(line, "BO")) {
                bool unreadable = false;
                const std::string bond = DisplayBond(m_, line, unreadable);
                if (unreadable) {
                    out.reset();
                    Fail("Error reading FGD file");
                    return false;
                }
                if (!bond.empty()) PutLine(out.get(), bond);
            } else if (!IsBlankText(line) && !StartsWith(line, "DEFINE")) {
                PutLine(out.get(), TrimRight(line));
            }
        }
        return true;
    }

    bool RestoreDefinition() {
        LineFile in;
        OutFile out;
        if (!OpenPair(in, out)) return false;
        std::string line;
        while (in.ReadLine(line))
            if (!IsBlankText(line)) PutLine(out.get(), TrimRight(line));
        return true;
    }

    // Puts the mean of the marked atoms over all fragments at the origin.
    void FinalShift(const std::vector<int>& marked) {
        // One shift common to all fragments, unlike CentreOn, so the superposition reached on the
        // chosen atoms is not disturbed. With 5 marked atoms and 4 fragments the sum is divided by
        // 20.
        float mean[3] = {0, 0, 0};
        for (int f = 1; f <= m_.NFRAG; ++f)
            for (int a : marked)
                for (int c = 0; c < 3; ++c) mean[c] += m_.Xyz(f, a)[c];
        const float n = static_cast<float>(marked.size()) * static_cast<float>(m_.NFRAG);
        for (float& v : mean) v /= n;
        for (int f = 1; f <= m_.NFRAG; ++f)
            for (int a = 1; a <= m_.NATOM; ++a)
                for (int c = 0; c < 3; ++c) m_.Xyz(f, a)[c] -= mean[c];
    }

    MSYMMAP& m_;
    std::string fgd_, cor_, defout_, procout_;
};

}  // namespace

void DATA_INPUT_PROC(MSYMMAP& m, const std::string& CORFILE, const std::string& FGDFILE, std::int32_t& STATUS) {
    LineFile fgd;
    if (!fgd.Open(std::string(TrimRight(FGDFILE)))) {
        STATUS = kFgdNotOpened;
        return;
    }
    std::string line;
    std::int32_t natom = 0;
    // Atoms are counted first because the tables are sized from natom; the flags are read in a
    // second pass.
    while (fgd.ReadLine(line) && !EndsSearchDescription(line))
        if (StartsWith(line, "AT")) ++natom;
    if (natom == 0) {
        SHOW_ERROR("Error reading FGD file: no atoms defined", m.runLog);
        STATUS = kFgdUnreadable;
        return;
    }
    LineFile cor;
    if (!cor.Open(std::string(TrimRight(CORFILE)))) {
        STATUS = kCorNotOpened;
        return;
    }
    // The number of "CELL " lines is taken as the number of hit blocks, and ReadProcBlock then
    // expects one such line in each.
    std::int32_t nfrag = 0;
    while (cor.ReadLine(line))
        if (StartsWith(line, "CELL ")) ++nfrag;
    cor.Rewind();

    m.AllocateHits(nfrag, natom);
    m.CLUSTER.assign(static_cast<std::size_t>(std::max(nfrag, 1)), 0);
    m.MARKED.assign(static_cast<std::size_t>(natom), -1);
    fgd.Rewind();
    int k = 0;
    // The same end test and the same prefix as in the counting pass, so k stays below natom.
    while (fgd.ReadLine(line) && !EndsSearchDescription(line))
        if (StartsWith(line, "AT")) m.MARKED[static_cast<std::size_t>(k++)] = MarkedFlag(line);

    for (int f = 1; f <= nfrag && !cor.AtEnd(); ++f)
        if (!ReadProcBlock(m, cor, f)) {
            STATUS = kCorUnreadable;
            return;
        }
    STATUS = 0;
}

std::int32_t SELECTPROC(MSYMMAP& m, const std::string& FGDFILE, const std::string& CORFILE, const std::string& DEFOUT,
                        const std::string& PROCOUT, const std::string& /*SPARE*/, const std::string& LOGFILE,
                        std::int32_t& /*OPTION1*/, std::int32_t& /*OPTION2*/, std::int32_t& /*OPTION3*/) {
    // Clears what an earlier call may have left. The unnamed parameters are neither read nor set.
    m.FREE_ALL();
    OPEN_LOG(m.runLog, LOGFILE, kRunLogUnit);
    const std::int32_t result = Run(m, FGDFILE, CORFILE, DEFOUT, PROCOUT).Go();
    m.FREE_ALL();
    return result;
}

}  // namespace trov::fragment
