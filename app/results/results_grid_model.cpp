/*
 * Feeds a table view from a comparison matrix held in memory, formatting and colouring a cell when
 * the view asks for it. Each of the loading methods replaces the whole state between
 * beginResetModel and endResetModel, so that nothing of the previous set, such as its highlight,
 * bands or row titles, survives into the next. Only the number form is kept from one set to the
 * next.
 */
#include "app/results/results_grid_model.h"

#include <QColor>
#include <QFont>

#include <cmath>

namespace trov::app {

void ResultsGridModel::Load(const std::filesystem::path& folder) {
    beginResetModel();
    matrix_ = CorrelationMatrix::Read(folder / "correlations.txt");
    labels_ = GridLabels(folder, std::max(matrix_.rows(), matrix_.cols()));
    highlight_.reset();
    rowLabels_.clear();
    bands_.reset();
    trailingColumns_ = 0;
    endResetModel();
}

void ResultsGridModel::Show(DbGridData data, const std::optional<GridHighlight>& highlight) {
    beginResetModel();
    matrix_ = CorrelationMatrix::FromValues(data.n, std::move(data.values));
    labels_ = std::move(data.labels);
    // An empty label at index 2 becomes "3", the one-based number of its object.
    for (std::size_t k = 0; k < labels_.size(); ++k)
        if (labels_[k].empty()) labels_[k] = std::to_string(k + 1);
    highlight_ = highlight;
    rowLabels_.clear();
    bands_.reset();
    trailingColumns_ = 0;
    endResetModel();
}

void ResultsGridModel::ShowResults(CorrelationMatrix matrix, std::vector<std::string> columnNames,
                                   std::vector<std::string> rowNames, const std::optional<GridBands>& bands) {
    beginResetModel();
    matrix_ = std::move(matrix);
    labels_ = std::move(columnNames);
    rowLabels_ = std::move(rowNames);
    highlight_.reset();
    bands_ = bands;
    // Makes columnCount follow the titles instead of the matrix, with one column more.
    trailingColumns_ = 1;
    endResetModel();
}

void ResultsGridModel::Clear() {
    beginResetModel();
    matrix_ = CorrelationMatrix();
    labels_.clear();
    highlight_.reset();
    rowLabels_.clear();
    bands_.reset();
    trailingColumns_ = 0;
    endResetModel();
}

int ResultsGridModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent answers 0.
    return parent.isValid() ? 0 : matrix_.rows();
}

int ResultsGridModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    if (trailingColumns_ == 0) return matrix_.cols();
    // Three titles give four columns, even when the matrix holds fewer.
    return static_cast<int>(labels_.size()) + trailingColumns_;
}

QVariant ResultsGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // The hidden last column holds no number and keeps its colour.
    if (index.row() >= matrix_.rows() || index.column() >= matrix_.cols()) return {};
    if (trailingColumns_ != 0 && index.column() >= static_cast<int>(labels_.size())) return {};
    const float value = matrix_.at(index.row(), index.column());
    if (role == Qt::DisplayRole) return QString::fromStdString(FormatGridValue(value, numberForm_));
    if (bands_) {
        if (role != Qt::BackgroundRole) return {};
        // Banded by the cell's value when it is drawn, not by a table made for every cell.
        const std::uint32_t bgr = bands_->colours[GridBand(value, *bands_) - 1];
        // Red stands in the lowest byte: 0x0000FF gives QColor(255, 0, 0).
        return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
    }
    if (!highlight_) return {};
    // The colours compare the value as the cell shows it.
    const float shown = ShownValue(value);
    if (role == Qt::BackgroundRole && highlight_->colourOn) {
        const std::uint32_t bgr = highlight_->colours[HighlightRange(shown, *highlight_) - 1];
        return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
    }
    // The sign does not matter: with a threshold of 0.7 a shown -0.9 is bold as well.
    if (role == Qt::FontRole && highlight_->bold && std::abs(shown) > highlight_->threshold) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return {};
}

QVariant ResultsGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Rows fall back on the column titles when they have none of their own, as in a matrix that
    // compares a set with itself.
    const std::vector<std::string>& names = orientation == Qt::Vertical && !rowLabels_.empty() ? rowLabels_ : labels_;
    if (role != Qt::DisplayRole || section < 0 || section >= static_cast<int>(names.size())) return {};
    return QString::fromStdString(names[static_cast<std::size_t>(section)]);
}

// Counts the titles as row 0 and column 0: CellText(0, 2) is the second column title and
// CellText(2, 3) is matrix entry (1, 2). A cell past the titles or the matrix gives an empty text.
std::string ResultsGridModel::CellText(int r, int c) const {
    if (r == 0 && c == 0) return {};
    if (r == 0) return c <= static_cast<int>(labels_.size()) ? labels_[static_cast<std::size_t>(c) - 1] : std::string();
    if (c == 0) {
        const std::vector<std::string>& rows = rowLabels_.empty() ? labels_ : rowLabels_;
        return r <= static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(r) - 1] : std::string();
    }
    if (r > matrix_.rows() || c > matrix_.cols()) return {};
    return FormatGridValue(matrix_.at(r - 1, c - 1), numberForm_);
}

}  // namespace trov::app
