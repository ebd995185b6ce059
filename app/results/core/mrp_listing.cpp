/*
 * Formats the marked members once as display lines, then reuses those lines for both the message
 * and the run log, so the two agree in content and order.
 */
#include "app/results/core/mrp_listing.h"

namespace trov::app {

MrpListing ListMostRepresentativeMembers(const std::vector<std::int32_t>& numbers,
                                         const std::vector<std::string>& labels, bool fromMMDS,
                                         const MrpListingTexts& texts) {
    MrpListing out;
    // Member numbers count from 1, so number 1 takes labels[0]; the range test comes before the
    // subtraction. Duplicates are listed again.
    for (const std::int32_t k : numbers)
        if (k >= 1 && static_cast<std::size_t>(k) <= labels.size())
            out.lines.push_back(texts.nameFirst ? labels[static_cast<std::size_t>(k - 1)] + " - " + std::to_string(k)
                                                : std::to_string(k) + " - " + labels[static_cast<std::size_t>(k - 1)]);
    // With no valid member, the message and the log lines stay empty, without a heading.
    if (out.lines.empty()) return out;
    const std::string& from = fromMMDS ? texts.fromMMDS : texts.fromPCA;
    out.message = texts.messageHead + from + " are:\n";
    for (const std::string& line : out.lines) out.message += line + "\n";
    out.logLines = {"", texts.logHead + from + " are:"};
    out.logLines.insert(out.logLines.end(), out.lines.begin(), out.lines.end());
    return out;
}

}  // namespace trov::app
