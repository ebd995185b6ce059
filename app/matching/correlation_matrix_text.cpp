#include "app/matching/correlation_matrix_text.h"

#include "app/matching/number_text.h"

namespace trov::app {

std::string CorrelationMatrixText(const std::vector<float>& matrix, std::int32_t n) {
    const auto size = static_cast<std::size_t>(n);
    std::string text;
    text.reserve(size * size * 10 + 8);
    for (std::size_t m = 0; m < size; ++m) {
        text += ' ';
        for (std::size_t c = 0; c < size; ++c) {
            text += SingleText(matrix[m * size + c], '.');
            text += '\t';
        }
        text += "\r\n";
    }
    text += " \r\n";
    return text;
}

}  // namespace trov::app
