#pragma once
// What every window kind shares below the scene and window classes, free of any drawing
// interface: group colours and stipple masks, label cutting, axis units, list texts, the
// atom and bond lines of fragment files, and small matrix and geometry routines.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "views/core/view_settings.h"

namespace trov::views {

class TextScanner;

// Group colours: six hues, every second block of six half-way between them and striped, the
// saturation falling every twelve groups; group 0 and below grey 0.4.
void HsvToRgb(float h, float s, float v, float rgb[3]);
bool GroupColour(std::int32_t group, float rgb[3]);

// The 32 x 32 ordered-dither stipple of filled faces with `count` of 16 cell positions set,
// 32 little-endian row words (128 bytes), as OpenGL takes it.
std::array<std::uint8_t, 128> BuildStipplePattern(int count);

// The part of a label drawn under a label length limit: 0 whole, n > 0 the first n characters,
// n < 0 the last |n| (the whole text when shorter).
std::string_view LabelPart(std::string_view text, int limit);

// The limit the labels of a view are drawn under: the window's, or 0 (each whole) where under it
// two labels that differ would be drawn alike, and the items could not be told apart.
int LimitKeepingLabelsApart(const std::vector<std::string>& labels, int limit);

// What stands for the characters left out of a shortened label (UTF-8).
inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// The width in pixels of a text as the views draw it: each character from the blank to "~" its
// advance, the ellipsis its own; other bytes draw nothing.
int TextPixels(const TextMetrics& metrics, std::string_view text);

// The labels as drawn where label k has rooms[k] pixels across: whole where it fits; else the
// same number of characters of each one's start and end around the ellipsis, as many as fit,
// shared between start and end so that labels that differ still differ as drawn (the part that
// tells them apart kept), near a third of them to the start. Where no such share keeps them
// apart, each is drawn as its characters around the first place where it differs from the label
// most like it ("…ch 1 o…"). A label whose room holds not even the ellipsis is drawn as nothing.
// Where nothing that fits keeps them apart, each label not drawn whole is drawn as its number
// (LabelNumber; every label so where a name drawn whole would read as one of the numbers), or as
// nothing where not even that fits: two labels that differ are never drawn alike.
std::vector<std::string> FitLabels(const std::vector<std::string>& labels, const std::vector<double>& rooms,
                                   const TextMetrics& metrics);

// The rooms (pixels across) of labels drawn centred at `centres` in rows (rows[k]; a label's
// neighbours are the labels before and after it in its row), whose whole widths are `widths`:
// each as wide as it can be within (low, high), the view, and no nearer than `gap` to its
// neighbours' labels as they can be drawn, taking the room a shorter neighbour leaves. A label
// that fits its even share of the row (the distance to its nearest neighbour less the gap) always
// has room for it.
std::vector<double> CentredLabelRooms(const std::vector<double>& centres, const std::vector<double>& widths,
                                      const std::vector<int>& rows, double gap, double low, double high);

// The number that stands for the label at index (from 0) where its name cannot be drawn apart
// from the others: "1" for the first.
std::string LabelNumber(std::size_t index);
// Whether the label at index was drawn as its number rather than as its name.
bool DrawnAsNumber(const std::string& label, const std::string& drawn, std::size_t index);

// FitLabels kept while the labels, their rooms and the font stay the same: a view asks at every
// frame.
class FittedLabels {
public:
    const std::vector<std::string>& Of(const std::vector<std::string>& labels, const std::vector<double>& rooms,
                                       const TextMetrics& metrics);

private:
    bool made_ = false;
    std::vector<std::string> labels_, fitted_;
    std::vector<double> rooms_;
    TextMetrics metrics_;
};

// Unit of the labelled ticks over (low, high) and the printf format of their labels.
double NiceUnit(double low, double high, std::string& format);
// Formats a value with a format that NiceUnit gave ("%.0f", "%.3f", "%.1E").
std::string FormatValue(const std::string& format, double value);

// Appends ",piece" (or "piece" when cut is 0) to a line of at most 111 characters; the new cut,
// or -1 after ending the line with "..." at the old cut.
int AppendListItem(int cut, std::string& line, std::string_view piece);
// Comma-separated tokens of text (its first 127 characters) equal to word.
int CountTokens(std::string_view text, std::string_view word, bool caseSensitive);

// Records grouped by key in order of first appearance: slots[p] = record index.
struct KeyedRecord {
    std::uint16_t key = 0;
    std::uint16_t slot = 0;
    std::int32_t taken = 0;
};
int GroupRecords(std::vector<KeyedRecord>& records);

// Atom and bond lines of a fragment file's template block.
struct BondRecord {
    std::int32_t first = 0, second = 0, order = 0, spare = 0;
};
void ReadAtomsAndBonds(TextScanner& in, std::vector<BondRecord>& bonds, int& visibleCount,
                       std::vector<std::uint8_t>& visible);

// Matrices: 4 x 4 doubles row by row, row vectors, translation in the last row.
void IdentityMatrix(Matrix4& m);
void TranslationMatrix(double x, double y, double z, Matrix4& m);
// out = b x a as the original composes them (out[i][j] = sum b[i][k] a[k][j]); out may be a or b.
void MultiplyMatrices(Matrix4& out, const Matrix4& a, const Matrix4& b);
void TransformPoint(const float in[3], float out[3], const Matrix4& m);
bool InSlab(const float point[3], float centre, float halfWidth, const Matrix4& m, bool below);
float Distance(const float* a, const float* b, int n);
// Matrices between fractional and Cartesian coordinates of a cell (a, b, c, alpha, beta, gamma
// in degrees, turned into radians with 0.017453); either output may be null.
void CellMatrices(const double cell[6], Matrix4* toCartesian, Matrix4* toFractional);
// The index-th triple i < j < k of 0..n-1 in lexicographic order; 0 past the last one.
int NthTriple(int out[3], int index, int n);
float Clamp(float value, float low, float high);

}  // namespace trov::views
