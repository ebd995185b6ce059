#pragma once
// The listing of the most representative members that a results window's scaling view marks:
// the message and the run-log lines. The window's words come in as parameters.

#include <cstdint>
#include <string>
#include <vector>

namespace trov::app {

struct MrpListingTexts {
    std::string messageHead = "The index numbers of the MRMs ";
    std::string logHead = "The Most Representative Members for each cluster ";
    std::string fromMMDS = "(calculated from the MMDS)";
    std::string fromPCA = "(calculated from the PCA)";
    bool nameFirst = false;  // "label - number" instead of "number - label"
};

struct MrpListing {
    std::vector<std::string> lines;  // "number - label" (or the other way), one per member listed
    std::string message;             // empty when nothing is listed
    std::vector<std::string> logLines;
};

// numbers: the view's members; objects 1..labels.size() are listed with their labels, others
// skipped. fromMMDS picks the words of the scaling the view shows.
MrpListing ListMostRepresentativeMembers(const std::vector<std::int32_t>& numbers,
                                         const std::vector<std::string>& labels, bool fromMMDS,
                                         const MrpListingTexts& texts = {});

}  // namespace trov::app
