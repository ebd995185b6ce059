#pragma once
// The design matrix shared by the quantitative analyses: the sample's window, the sample vector
// y and one column per usable reference placed on the sample's x grid. Rows and columns are
// numbered from 1 in the routines' arguments, as the analysis is written; storage is 0-based.

#include <Eigen/Core>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "pattern/pattern_record.h"

namespace trov::pattern {

// What the analyses read of one pattern.
struct QuantPattern {
    std::vector<float> series;  // processed profile when it has points, else the profile
    float start = 0.0f;
    float end = 0.0f;
    float ignore = 0.0f;
    float offset = 0.0f;        // leading number of "Offset", in sample points
    float maxIntensity = 0.0f;
    float bgScaleMaxInt = 0.0f;  // "BGScale MaxInt" when present, else 0
    double factor = 1.0;         // the factor its x are stored with (StoredFactor)
};

QuantPattern ExtractQuantPattern(PatternRecord& record);

// The references of an analysis, numbered 1 .. Count().
class ReferenceSource {
public:
    virtual ~ReferenceSource() = default;
    virtual std::int32_t Count() const = 0;
    // Throws QuantError when the record cannot be read.
    virtual const QuantPattern& Get(std::int32_t index) = 0;
};

// References held in memory (tests, and records already extracted).
class ReferenceList : public ReferenceSource {
public:
    ReferenceList() = default;
    explicit ReferenceList(std::vector<QuantPattern> refs) : refs_(std::move(refs)) {}
    std::int32_t Count() const override { return static_cast<std::int32_t>(refs_.size()); }
    const QuantPattern& Get(std::int32_t index) override { return refs_.at(static_cast<std::size_t>(index - 1)); }
    std::vector<QuantPattern>& Patterns() { return refs_; }

private:
    std::vector<QuantPattern> refs_;
};

// The references of another source read onto one factor's x (the sample's), each read once:
// a reference's columns then stand on the sample's grid whatever factor it was stored with.
class ReferencesAtFactor : public ReferenceSource {
public:
    ReferencesAtFactor(ReferenceSource& inner, double factor)
        : inner_(inner), factor_(factor), moved_(static_cast<std::size_t>(std::max(inner.Count(), 0))) {}
    std::int32_t Count() const override { return inner_.Count(); }
    const QuantPattern& Get(std::int32_t index) override;

private:
    ReferenceSource& inner_;
    double factor_;
    std::vector<std::unique_ptr<QuantPattern>> moved_;
};

// A data failure of an analysis (its result 1); numeric failures are other exceptions (result 2).
struct QuantError {
    const char* what;
};

using QuantMatrix = Eigen::MatrixXf;  // B rows x E columns
using QuantVector = Eigen::VectorXf;

struct AnalysisWindow {
    float from = 0.0f;
    float to = 0.0f;
    float ppu = 0.0f;        // sample points per x unit: n / (end - start)
    std::int32_t n = 0;      // sample points
    std::int32_t rows = 0;   // B
    bool lastRowForced = false;  // y[B] was set to 0 rather than copied
};

// Window and row count for a sample against `records` references; throws QuantError when the
// sample has no points, starts after it ends, or the references are not fewer than the rows.
AnalysisWindow SetUpWindow(const QuantPattern& sample, float from, float to, std::int32_t records);

// y[1 .. B] from the sample series; 0, or 1 when the window starts beyond the last point.
int CopySampleWindow(std::int32_t B, QuantVector& y, const float* series, float start, float from, std::int32_t n,
                     float ppu, bool* lastRowForced = nullptr);

// Writes one reference into column k of A and remembers whether every value it placed equals y
// in its row, which marks the sample's own record.
class ColumnWriter {
public:
    ColumnWriter(QuantMatrix& A, std::int32_t k, const QuantVector& y, std::int32_t compareRows)
        : A_(A), k_(k), y_(y), compareRows_(compareRows) {}
    void Put(std::int32_t row, float value);
    // Empties the column again when it copies the sample.
    void Finish();

private:
    QuantMatrix& A_;
    std::int32_t k_;
    const QuantVector& y_;
    std::int32_t compareRows_;
    bool same_ = true;
};

// Placement by the reference's start relative to the window start; 0, or 1 when the reference
// is too short for the window.
int PlaceReferenceAligned(ColumnWriter& column, std::int32_t B, const float* ref, std::int32_t N);
int PlaceReferenceLater(ColumnWriter& column, std::int32_t B, const float* ref, std::int32_t N, float shift,
                        float refStep);
int PlaceReferenceEarlier(ColumnWriter& column, std::int32_t B, const float* ref, std::int32_t N, float shift,
                          float refStep);

// Which records take part: clears the flag of ignored, empty and out-of-window records and
// gives the number still flagged.
std::int32_t UpdateUseFlags(ReferenceSource& refs, std::vector<std::uint8_t>& flags, float from, float to);

enum class ReferenceScaling { None, MaxIntensity, MaxIntensityAndBackground };

struct DesignMatrix {
    QuantMatrix A;
    std::vector<std::int32_t> columnRecord;  // record (1-based) of each filled column
    std::vector<float> columnScale;          // the factor each column was multiplied by
};

// One column per flagged record in record order (E = flagged records at entry); a record whose
// end comes before its start loses its flag and leaves its column empty at the end.
DesignMatrix BuildDesignMatrix(ReferenceSource& refs, std::vector<std::uint8_t>& flags, const AnalysisWindow& window,
                               const QuantVector& y, ReferenceScaling scaling, bool absoluteValues);

// Entries below peakFraction times their column's largest entry (counted from 0, 0.1 when
// that is not above 0) become 0.
int ZeroBelowPeakFraction(std::int32_t B, std::int32_t E, QuantMatrix& A, float peakFraction);

}  // namespace trov::pattern
