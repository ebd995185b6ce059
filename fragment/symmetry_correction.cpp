/*
 * Gives each hit the atom numbering that brings the geometric parameters of all hits closest
 * together. DO_TRANSFORM first fills slot 1 of PARAM_VALUE; if a correction is wanted, Run then
 * builds the lookup tables once and repeats cycles over the hits. For one hit, Mmcv rates the
 * possibilities from running sums, and Apply carries out the best one, changing coordinates,
 * labels, parameters and sums together so that the next hit is compared with the new state.
 * Results stay in the MSYMMAP, whose counts are copied at construction and must be final by then.
 */
#include "fragment/symmetry_correction.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fragment/fixed_text.h"
#include "fragment/geometry.h"
#include "platform/dialogs/dialogs.h"
#include "platform/fixed_field.h"
#include "platform/list_directed.h"

namespace trov::fragment {

namespace {

const std::string kCorrectionStatus = "Performing symmetry correction";

void ShowProgress(std::int32_t position) {
    PositionPbar(&position);
    SetPbarStatus(kCorrectionStatus.c_str(), static_cast<std::int32_t>(kCorrectionStatus.size() + 1));
}

// An MMCV value rounded to six decimals (in double: millions of it pass 2^31), as the value
// compared and logged.
double RoundedToSixDecimals(double mmcv) { return std::round(mmcv * 1e6) * static_cast<double>(1e-6f); }

class Correction {
public:
    explicit Correction(MSYMMAP& m)
        : m_(m), n_(m.NATOM), nfrag_(m.NFRAG), nparam_(m.NPARAM), nposs_(m.NSYMPOSS) {}

    // Step 1: every hit's geometry and parameters.
    void Parameters() {
        m_.PARAM_VALUE.Allocate(1, nfrag_, nparam_);
        for (int f = 1; f <= nfrag_; ++f) Recompute(f);
    }

    // Without equivalent atoms the similarity matrix sums to the atom count, its diagonal alone,
    // so another total means that some atoms can be exchanged.
    bool Needed() const {
        long long ones = 0;
        for (std::int32_t s : m_.SIMILARITY) ones += s;
        return nposs_ != 1 && ones != n_;
    }

    void Run(std::int32_t verbose, bool progress, int maxCycles);

private:
    // f's cube and slot 1 from its present coordinates.
    void Recompute(int f) {
        cube_.Allocate(f, f, n_);
        GET_DIST(m_.CELL, cube_, m_.XYZ, n_, kPi, f, f, m_.METRIC);
        GET_PARAM(m_.PARAM_VALUE, cube_, m_.PARAM_ATOMS, nparam_, 1, f, f);
    }

    void Prepare();
    void RenewSums();
    // The parameters f would have under possibility s, into candidate_.
    void Candidate(int f, int s);
    double Mmcv(int f, int s);
    void Apply(int f, int best);
    void Converged(int cycle);

    // Packs three numbers from 0 to n_ into one index in base n_ + 1; vertex 0 stands for a
    // distance. With four atoms the distance 1-3 gets (0*5+1)*5+3 = 8 and the angle 1-2-3 gets
    // (2*5+1)*5+3 = 58.
    std::size_t Lookup(int vertex, int a, int c) const {
        const std::size_t w = static_cast<std::size_t>(n_) + 1;
        return (static_cast<std::size_t>(vertex) * w + static_cast<std::size_t>(a)) * w + static_cast<std::size_t>(c);
    }

    MSYMMAP& m_;
    const int n_, nfrag_, nparam_, nposs_;
    GeometryCube cube_;
    std::vector<std::int32_t> inverse_;     // possibility x atom: the atom whose place the atom takes
    std::vector<std::int32_t> parameterOf_; // (vertex, end, end) -> parameter, -1 when none names it
    bool closed_ = true;                    // every renumbered parameter is a parameter
    std::vector<double> centre_, sum_, squares_;  // per parameter, over the hits' present values
    double base_ = 0;                       // sum over parameters of sum of squared deviations
    // Scratch row that each call of Candidate overwrites, so after the loop over the possibilities
    // it holds the last one tried, not the best.
    std::vector<float> candidate_;
    std::vector<std::int32_t> order_;       // hit x atom
};

void Correction::Prepare() {
    const std::size_t n = static_cast<std::size_t>(n_);
    // Symposs(s, j) = i sends atom j to place i; the inverse tells which atom ends up at place i.
    // For the row 2 3 1 it is 3 1 2. A place that no atom reaches stays 0, which the closure test
    // below rejects.
    inverse_.assign(static_cast<std::size_t>(nposs_) * n, 0);
    for (int s = 1; s <= nposs_; ++s)
        for (int j = 1; j <= n_; ++j) {
            const int i = m_.Symposs(s, j);
            if (i >= 1 && i <= n_) inverse_[static_cast<std::size_t>(s - 1) * n + static_cast<std::size_t>(i - 1)] = j;
        }
    const std::size_t w = n + 1;
    parameterOf_.assign(w * w * w, -1);
    for (int p = 1; p <= nparam_; ++p) {
        const auto& t = m_.PARAM_ATOMS[static_cast<std::size_t>(p - 1)];
        // Both orders of the ends are entered, because a renumbering can turn a pair round: with
        // the inverse 3 1 2 the distance 1-2 is looked up as 3-1.
        parameterOf_[Lookup(t[1], t[0], t[2])] = p;
        parameterOf_[Lookup(t[1], t[2], t[0])] = p;
    }
    // Reading candidates out of the hit's own row works only if every possibility maps every
    // parameter onto one in the list. A single miss switches all hits to the slower branch of
    // Candidate.
    for (int s = 1; s <= nposs_ && closed_; ++s) {
        const std::int32_t* inv = &inverse_[static_cast<std::size_t>(s - 1) * n];
        for (int p = 1; p <= nparam_ && closed_; ++p) {
            const auto& t = m_.PARAM_ATOMS[static_cast<std::size_t>(p - 1)];
            const int vertex = t[1] == 0 ? 0 : inv[t[1] - 1];
            closed_ = inv[t[0] - 1] > 0 && inv[t[2] - 1] > 0 && (t[1] == 0 || vertex > 0) &&
                      parameterOf_[Lookup(vertex, inv[t[0] - 1], inv[t[2] - 1])] > 0;
        }
    }
    candidate_.assign(static_cast<std::size_t>(std::max(nparam_, 1)), 0.0f);
    order_.assign(static_cast<std::size_t>(nfrag_) * n, 0);
    for (int f = 0; f < nfrag_; ++f)
        for (int i = 0; i < n_; ++i) order_[static_cast<std::size_t>(f) * n + static_cast<std::size_t>(i)] = i + 1;
}

// Sums of deviations from each parameter's mean: small numbers, so the hits' changes can be
// added and taken away without losing the variances.
void Correction::RenewSums() {
    const std::size_t np = static_cast<std::size_t>(std::max(nparam_, 0));
    centre_.assign(np, 0.0);
    sum_.assign(np, 0.0);
    squares_.assign(np, 0.0);
    for (int f = 1; f <= nfrag_; ++f) {
        const float* row = m_.PARAM_VALUE.Row(1, f);
        for (std::size_t p = 0; p < np; ++p) centre_[p] += row[p];
    }
    // The centres stay fixed for the rest of the cycle while sum_ and squares_ follow the changes.
    // That is allowed because a variance does not depend on the origin; renewing also drops the
    // rounding error that the updates have gathered.
    for (std::size_t p = 0; p < np; ++p) centre_[p] /= std::max(nfrag_, 1);
    for (int f = 1; f <= nfrag_; ++f) {
        const float* row = m_.PARAM_VALUE.Row(1, f);
        for (std::size_t p = 0; p < np; ++p) {
            const double y = row[p] - centre_[p];
            sum_[p] += y;
            squares_[p] += y * y;
        }
    }
}

// Renumbering only permutes the hit's own distances and angles, so each candidate value is already
// in its row. Under the inverse 3 1 2 the distance 1-2 takes the present value of the distance
// 1-3.
void Correction::Candidate(int f, int s) {
    const float* row = m_.PARAM_VALUE.Row(1, f);
    if (closed_) {
        const std::int32_t* inv = &inverse_[static_cast<std::size_t>(s - 1) * static_cast<std::size_t>(n_)];
        for (int p = 1; p <= nparam_; ++p) {
            const auto& t = m_.PARAM_ATOMS[static_cast<std::size_t>(p - 1)];
            const int q = parameterOf_[Lookup(t[1] == 0 ? 0 : inv[t[1] - 1], inv[t[0] - 1], inv[t[2] - 1])];
            candidate_[static_cast<std::size_t>(p - 1)] = row[q - 1];
        }
        return;
    }
    // Parameters not closed under the possibilities: the geometry of the renumbered hit itself.
    const std::size_t n3 = static_cast<std::size_t>(n_) * 3;
    float* xyz = &m_.XYZ[static_cast<std::size_t>(f - 1) * n3];
    // SWAP_COORDS works on the module's own coordinates, so the hit is saved, renumbered, measured
    // and put back. A trial left in XYZ would falsify every later comparison.
    const std::vector<float> kept(xyz, xyz + n3);
    SWAP_COORDS(m_.XYZ, f, n_, m_.Symmat(s));
    cube_.Allocate(f, f, n_);
    GET_DIST(m_.CELL, cube_, m_.XYZ, n_, kPi, f, f, m_.METRIC);
    std::copy(kept.begin(), kept.end(), xyz);
    for (int p = 1; p <= nparam_; ++p)
        candidate_[static_cast<std::size_t>(p - 1)] = cube_.Value(f, m_.PARAM_ATOMS[static_cast<std::size_t>(p - 1)]);
}

// The mean sample variance of the parameters with f renumbered by s and every other hit as it is.
double Correction::Mmcv(int f, int s) {
    // One hit or no parameters gives no variance; 0 for every possibility keeps the numbering and
    // avoids a division by zero.
    if (nfrag_ < 2 || nparam_ <= 0) return 0.0;
    double total = base_;
    if (s != 1) {
        Candidate(f, s);
        const float* row = m_.PARAM_VALUE.Row(1, f);
        for (std::size_t p = 0; p < static_cast<std::size_t>(nparam_); ++p) {
            if (candidate_[p] == row[p]) continue;
            const double was = row[p] - centre_[p], now = candidate_[p] - centre_[p];
            const double sum = sum_[p] - was + now;
            // The sum of squared deviations is squares minus sum squared over the count, and only
            // f's share moves. For values 1, 2, 6 the centre is 3, squares 14 and sum 0. If the 6
            // becomes 3, was is 3, now is 0 and sum is -3, so total is 14 - 9 - 9/3 = 2, and 2/2 =
            // 1 is the variance of 1, 2, 3.
            total += (now * now - was * was) - (sum * sum - sum_[p] * sum_[p]) / nfrag_;
        }
    }
    return total / (nfrag_ - 1) / nparam_;
}

void Correction::Apply(int f, int best) {
    const std::size_t n = static_cast<std::size_t>(n_);
    SWAP_COORDS(m_.XYZ, f, n_, m_.Symmat(best));
    // Each label stays with its atom's coordinates.
    std::vector<std::string> labels(n);
    // The row of best must be a full permutation of 1 to n_, since its values serve as indices and
    // each place has to receive a label.
    for (int j = 1; j <= n_; ++j) labels[static_cast<std::size_t>(m_.Symposs(best, j) - 1)] = m_.Label(f, j);
    for (int i = 1; i <= n_; ++i) m_.Label(f, i) = std::move(labels[static_cast<std::size_t>(i - 1)]);
    std::int32_t* order = &order_[static_cast<std::size_t>(f - 1) * n];
    const std::vector<std::int32_t> old(order, order + n);
    for (int i = 1; i <= n_; ++i) order[i - 1] = old[static_cast<std::size_t>(m_.Symposs(best, i) - 1)];

    const std::vector<float> before(m_.PARAM_VALUE.Row(1, f), m_.PARAM_VALUE.Row(1, f) + nparam_);
    // The row is measured afresh from the swapped coordinates, as candidate_ may hold another
    // possibility. The old values, kept in before, are then taken out of the sums.
    Recompute(f);
    const float* row = m_.PARAM_VALUE.Row(1, f);
    for (std::size_t p = 0; p < static_cast<std::size_t>(nparam_); ++p) {
        const double was = before[p] - centre_[p], now = row[p] - centre_[p];
        sum_[p] += now - was;
        squares_[p] += now * now - was * was;
    }
}

void Correction::Run(std::int32_t verbose, bool progress, int maxCycles) {
    LogUnit& runLog = m_.runLog;
    LogUnit& pre = m_.preprocessingLog;
    if (progress) ShowProgress(2);
    Prepare();
    m_.MMCV.assign(static_cast<std::size_t>(std::max(nposs_, 1)), 0.0);
    double current = 0;
    int cycle = 0, changes = 1;
    for (;;) {
        // Convergence is tested before the limit, so a last permitted cycle without changes still
        // counts as converged.
        if (changes == 0) {
            Converged(cycle);
            return;
        }
        if (cycle == maxCycles) {
            pre.WriteLine("Symmetry cancelled because of more than 50 cycles");
            return;
        }
        ++cycle;
        changes = 0;
        RenewSums();
        for (int f = 1; f <= nfrag_; ++f) {
            // An earlier hit of this cycle may have changed the sums, so the base is taken anew
            // for each hit.
            base_ = 0;
            for (std::size_t p = 0; p < static_cast<std::size_t>(nparam_); ++p)
                base_ += squares_[p] - sum_[p] * sum_[p] / std::max(nfrag_, 1);
            for (int s = 1; s <= nposs_; ++s) m_.MMCV[static_cast<std::size_t>(s - 1)] = RoundedToSixDecimals(Mmcv(f, s));
            if (verbose != 0 && pre.IsOpen()) {
                FreeLine line;
                line.Text("Frag number").Int(f).Text("mmcv");
                for (double v : m_.MMCV) line.Real(v);
                pre.WriteLine(line.str());
            }
            current = m_.MMCV[0];
            if (cycle == 1 && f == 1) {
                const std::string about = FreeLine()
                                              .Text("The symmetry correction works by minimising the MMCV variable.")
                                              .Text("See \"Fragment runs\" in the program manual for more information.")
                                              .str();
                runLog.WriteLine(about);
                pre.WriteLine(about);
                pre.WriteLine(FieldA(" MMCV at beginning of cycle number  1  is ", 42) + FixedF(current, 18, 6));
                pre.WriteLine("");
            }
            // Only a strictly smaller rounded value displaces the present numbering. Ties keep it,
            // so a difference such as 0.1234561 against 0.1234564, both 0.123456 when rounded,
            // does not move a hit between equivalent numberings.
            int best = 1;
            for (int s = 2; s <= nposs_; ++s)
                if (m_.MMCV[static_cast<std::size_t>(s - 1)] < current) {
                    best = s;
                    current = m_.MMCV[static_cast<std::size_t>(s - 1)];
                }
            if (verbose != 0 && pre.IsOpen())
                pre.WriteLine(FreeLine().Text(m_.REFCODE[static_cast<std::size_t>(f - 1)]).Int(best).str());
            if (best != 1) {
                Apply(f, best);
                ++changes;
            }
        }
        // The last hit's choice has been applied by now, so current is the value for the whole
        // set.
        pre.WriteLine(FixedLine(" MMCV at end of cycle number ").I(cycle, 3).A(" is ").F(current, 18, 6).str());
        pre.WriteLine(FixedLine("MMCV at end of cycle number ").I(cycle, 3).A(" is ").F(current, 18, 6).str());
        pre.WriteLine(FixedLine(" The number of symmetry-corrected fragments is ").I(changes, 4).str());
        if (progress) ShowProgress(std::min(95, 5 * cycle));
    }
}

void Correction::Converged(int cycle) {
    m_.runLog.WriteLine(FreeLine()
                            .Text("The MMCV variable has been minimised after ")
                            .Int(cycle)
                            .Text(" cycles.")
                            .Text("For more details see the pre_processing_log.txt file.")
                            .str());
    LogUnit& pre = m_.preprocessingLog;
    if (!pre.IsOpen()) return;
    pre.WriteLine("");
    pre.WriteLine("The following list gives the symmetry possibility output");
    pre.WriteLine("for each of the structural fragments");
    pre.WriteLine("");
    pre.WriteLine("Refcode       Symm Poss output");
    pre.WriteLine(std::string(30, '_'));
    const std::size_t n = static_cast<std::size_t>(n_);
    for (int f = 1; f <= nfrag_; ++f) {
        const std::int32_t* order = &order_[static_cast<std::size_t>(f - 1) * n];
        // Stays 0 when no row of SYMPOSS equals the hit's order; if several do, the last one is
        // listed.
        int found = 0;
        for (int s = 1; s <= nposs_; ++s)
            if (std::equal(order, order + n, &m_.SYMPOSS[static_cast<std::size_t>(s - 1) * n])) found = s;
        pre.WriteLine(FixedLine(FieldA(m_.REFCODE[static_cast<std::size_t>(f - 1)], 11)).X(3).I(found, 10).str());
    }
}

}  // namespace

void DO_TRANSFORM(MSYMMAP& m, std::int32_t SKIP, std::int32_t VERBOSE, bool PROGRESS, int maxCycles) {
    Correction correction(m);
    // Comes before the test for skipping, so PARAM_VALUE is filled even when no correction is
    // made.
    correction.Parameters();
    if (SKIP != 0 || !correction.Needed()) return;
    correction.Run(VERBOSE, PROGRESS, maxCycles);
}

}  // namespace trov::fragment
