#include "app/results/results_grid_model.h"

namespace trov::app {

void ResultsGridModel::Load(const std::filesystem::path& folder) {
    beginResetModel();
    matrix_ = CorrelationMatrix::Read(folder / "correlations.txt");
    labels_ = GridLabels(folder, std::max(matrix_.rows(), matrix_.cols()));
    endResetModel();
}

int ResultsGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : matrix_.rows();
}

int ResultsGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : matrix_.cols();
}

QVariant ResultsGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    return QString::fromStdString(FormatGridValue(matrix_.at(index.row(), index.column())));
}

QVariant ResultsGridModel::headerData(int section, Qt::Orientation, int role) const {
    if (role != Qt::DisplayRole || section < 0 || section >= static_cast<int>(labels_.size())) return {};
    return QString::fromStdString(labels_[static_cast<std::size_t>(section)]);
}

std::string ResultsGridModel::CellText(int r, int c) const {
    if (r == 0 && c == 0) return {};
    if (r == 0) return c <= static_cast<int>(labels_.size()) ? labels_[static_cast<std::size_t>(c) - 1] : std::string();
    if (c == 0) return r <= static_cast<int>(labels_.size()) ? labels_[static_cast<std::size_t>(r) - 1] : std::string();
    if (r > matrix_.rows() || c > matrix_.cols()) return {};
    return FormatGridValue(matrix_.at(r - 1, c - 1));
}

}  // namespace trov::app
