#include "cluster/engine/datacheck.h"

#include <Eigen/Core>
#include <Eigen/SVD>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "cluster/engine/engine_dialogs.h"
#include "cluster/engine/numerics.h"
#include "cluster/engine/progress.h"
#include "cluster/engine/symmetric_eigen.h"
#include "cluster/engine/text_fields.h"
#include "platform/fixed_field.h"

namespace trovclus {

void GET_LEN(EngineState& e, int& n, int unit) { n = e.Units.CountValueLines(unit); }

void INPUT_CC_MX(EngineState& e, RealMatrix& matrix, RealMatrix& copy, int n, std::string_view label,
                 int& status) {
    status = 0;
    auto toBothLogs = [&](const std::string& line) {
        e.Log(line);
        e.ErrorLog(line);
    };
    if (n > kCapacity) {
        toBothLogs(" ERROR: Too many patterns (>" + trov::FixedI(kCapacity, 4) + ") ");
        toBothLogs("");
        e.Message("Too many patterns", "ZenTROV Error");
        status = 1;
        return;
    }
    if (n <= 0) {
        toBothLogs(" ERROR: No patterns on input file ");
        toBothLogs("");
        e.Message("No patterns found", "ZenTROV Error");
        status = 1;
        return;
    }
    e.SizeFor(n);
    auto wait = [&] { PauseForBar(e.StartWaitSeconds); };
    if (!e.QualityControl && !e.RedoDendrogram && !e.Rerun) {
        CREATE_PROGRESS_BAR(e, n, label);
        wait();
        e.ProgressStage = 1;
        UPDATE_PROGRESS_BAR(e, label);
    } else if (e.Rerun) {
        CREATE_PROGRESS_BAR_RERUN(e, n);
        wait();
    } else {
        e.ProgressShown = false;
    }
    int readStatus = 0;
    READ_CORRELATION_MATRIX(e, matrix, n, readStatus);
    if (readStatus != 0) {
        // The run ends here; say why.
        toBothLogs(" ERROR: The correlation matrix file could not be read: it needs" +
                   trov::FixedI(n, FIELD_SIZE(n)) + " numbers on each of its" +
                   trov::FixedI(n, FIELD_SIZE(n)) + " lines.");
        status = 1;
        return;
    }
    CopyBlock(matrix, copy, n);
    if (e.Verbose && !e.RedoDendrogram) {
        const int width = FIELD_SIZE(n);
        e.LogBlank();
        e.Log(trov::FixedLine()
                  .X(16)
                  .A("Classification analysis for")
                  .I(n, width)
                  .A(" patterns")
                  .str());
        UNDERLINE(e, e.LogUnit, 16, width + 36, 0);
    }
}

namespace {

bool Symmetric(const RealMatrix& m, int n) {
    for (int j = 1; j <= n; ++j)
        for (int i = j + 1; i <= n; ++i)
            if (m(i, j) != m(j, i)) return false;
    return true;
}

constexpr float kSmall = 1.0E-4f;

// More than one singular value of 1.0E-4 or more.
bool Usable(const RealVector& w, int n) {
    int small = 0;
    for (int i = 1; i <= n; ++i)
        if (w(i) < kSmall) ++small;
    return n - small > 1;
}

// The singular values of the leading n x n block of m, largest first, by Eigen's divide-and-
// conquer decomposition (blocked bidiagonalisation): a few seconds at 2000 patterns, where the
// one-sided routine took minutes on matrices of repeated rows. Status 1, and w not a number,
// when the block holds a value that is not finite.
void SingularValues(EngineState& e, const RealMatrix& m, int n, RealVector& w, int& status) {
    status = 0;
    const Eigen::Map<const Eigen::MatrixXf, 0, Eigen::OuterStride<>> block(m.data(), n, n, Eigen::OuterStride<>(m.ld()));
    if (!block.allFinite()) {
        for (int i = 1; i <= n; ++i) w(i) = std::numeric_limits<float>::quiet_NaN();
        status = 1;
        return;
    }
    constexpr int kSaysWhat = 500;  // from here on the step takes long enough to be named
    if (e.ProgressShown && n >= kSaysWhat) SendStatus(TrimRight(e.ProgressLabel) + " Checking (singular values)");
    const Eigen::BDCSVD<Eigen::MatrixXf> svd(block);
    if (svd.info() != Eigen::Success) {
        for (int i = 1; i <= n; ++i) w(i) = std::numeric_limits<float>::quiet_NaN();
        status = 1;
        return;
    }
    for (int i = 1; i <= n; ++i) w(i) = svd.singularValues()(i - 1);
}

}  // namespace

void PRE_SCAN(EngineState& e, RealMatrix& matrix, const RealMatrix& copy, RealMatrix& /*vectors*/,
              RealVector& w, int n, int& status) {
    status = 0;
    if (w.size() < n) w.Resize(n);

    // The singular values of a symmetric matrix are the magnitudes of its eigenvalues, which
    // the principal components of the same matrix need next: one solution serves both, and
    // it judges the matrix whether it passes or fails.
    if (n >= 2 && Symmetric(copy, n)) {
        auto solver = std::make_shared<SymmetricEigen>();
        if (e.SolveAhead) solver->SetThreads(SideBySideThreads());
        float* a = solver->Matrix(n);
        for (int k = 1; k <= n; ++k)
            for (int i = k; i <= n; ++i)
                a[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(n)] =
                    copy(i, k);
        if (solver->Solve(false) == 0) {
            for (int i = 1; i <= n; ++i) w(i) = std::fabs(solver->Values()[static_cast<std::size_t>(i - 1)]);
            if (Usable(w, n)) {
                // Filed against the input copy itself, not a copy of it: the copy stays as
                // it is until the displays are done and the solutions are dropped.
                if (e.SolveAhead)
                    e.Prepared.Put(PreparedEigen::Kind::Plain, std::shared_ptr<const RealMatrix>(std::shared_ptr<void>(), &copy),
                                   n, {std::move(solver), 0});
                return;
            }
            std::sort(w.data(), w.data() + n, std::greater<float>());
            OUTW(e, w, n);
            status = 1;
            return;
        }
    }
    // Any other matrix (not symmetric, or one pattern) by a general decomposition; only the
    // singular values are judged and reported, so neither U nor V is formed.
    int svdStatus = 0;
    SingularValues(e, copy, n, w, svdStatus);
    if (svdStatus != 0) {
        e.ErrorLog("");
        e.ErrorLog(" ERROR: Could not pre-process the TROV correlation matrix");
    }
    CopyBlock(copy, matrix, n);
    if (svdStatus != 0) {
        OUTW(e, w, n);
        status = 1;
        return;
    }
    if (!Usable(w, n)) {
        OUTW(e, w, n);
        status = 1;
    }
}

void OUTW(EngineState& e, const RealVector& w, int n) {
    e.Message("Data problems: see TROVlog.txt file", "ZenTROV Error");
    auto report = [&](int unit, const char* first) {
        e.Units.Write(unit, "");
        e.Units.Write(unit, first);
        e.Units.Write(unit, " e.g. (1) Are all the patterns identical?");
        e.Units.Write(unit, "      (2) Are all the patterns zero?");
        e.Units.Write(unit, "");
        e.Units.Write(unit, " The W matrix from svd has diagonal elements as follows:");
        e.Units.Write(unit, "");
        constexpr int kPerLine = 6;
        trov::FixedLine line;
        for (int i = 1; i <= n; ++i) {
            line.F(w(i), 10, 5);
            if (i % kPerLine == 0 || i == n) {
                e.Units.Write(unit, line.str());
                line = trov::FixedLine();
            }
        }
        e.Units.Write(unit, "");
        e.Units.Write(unit, " ZenTROV terminating at this point");
        e.Units.Write(unit, "");
    };
    report(e.LogUnit, " There are potential problems with this data:");
    report(kErrorUnit, " ERROR: There are potential problems with this data:");
    e.KeepFlags[kErrorUnit] = 1;
}

}  // namespace trovclus
