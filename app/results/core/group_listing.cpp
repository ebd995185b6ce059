#include "app/results/core/group_listing.h"

#include <cmath>
#include <cstdio>

#include "app/results/core/view_choices.h"

namespace trov::app {

std::vector<std::string> GroupLabels(int groups) {
    std::vector<std::string> labels;
    int letter = 1;
    for (int g = 1; g <= groups; ++g) {
        if (g <= 26) {
            labels.emplace_back(1, static_cast<char>('A' + g - 1));
            continue;
        }
        if (letter > 26) letter = 1;
        const long number = std::lrint(static_cast<double>(g) / 26.0);  // half to even in the default mode
        labels.push_back(std::string(1, static_cast<char>('A' + letter - 1)) + std::to_string(number));
        ++letter;
    }
    return labels;
}

GroupListingResult GroupListing(float level, const std::vector<std::int32_t>& table, std::size_t stride,
                                const std::function<std::string(std::int32_t)>& name) {
    GroupListingResult out;
    out.text = DendrogramGroupsText(level, "\r\n\r\n");
    if (stride == 0) return out;
    std::vector<std::size_t> firsts;
    for (std::size_t g = 0; (g + 1) * stride <= table.size() && table[g * stride] >= 1; ++g) firsts.push_back(g * stride);
    const std::vector<std::string> labels = GroupLabels(static_cast<int>(firsts.size()));
    for (std::size_t g = 0; g < firsts.size(); ++g) {
        out.text += "Group " + labels[g] + ":\r\n";
        for (std::size_t k = 0; k < stride && table[firsts[g] + k] >= 1; ++k) {
            const std::int32_t m = table[firsts[g] + k];
            const std::string digits = std::to_string(m);
            const std::string fill(digits.size() < 4 ? 4 - digits.size() : 0, ' ');
            out.text += "Sample # " + fill + digits + ":\t" + name(m) + ". \r\n";
        }
        out.text += "\n";
    }
    out.groups = static_cast<int>(firsts.size());
    return out;
}

}  // namespace trov::app
