#pragma once
// What a creating call hands to the new window: its kind, the call's own arguments, the stored
// library-wide defaults and the accepted file names.

#include <cstdint>
#include <string>
#include <vector>

namespace trov::views {

enum class ResultWindowKind : std::int32_t {
    Tree = 0,
    Fragment = 1,
    Pattern = 2,
    ParallelCoordinates = 3,
    Pie = 4,
    RegressionLine = 5,
    Scree = 6,
    Score = 7,
    Silhouette = 8,
    Som = 9,
    ThreeDTree = 10,
};

// The seven defaults SetInitialParam1 and SetInitialParam store.
struct InitialParams {
    float referenceAspect = 0.0f;
    float initialZoom = 1.0f;
    std::int32_t viewInt1 = 0;
    std::int32_t viewInt2 = 0;
    std::int32_t labelLength = -11;
    std::int32_t swapMouseButtons = 0;
    std::int32_t tiled = 0;
};

// The stored defaults (visible outside the shared library, so the host can see what it set).
__attribute__((visibility("default"))) InitialParams CurrentInitialParams();
void StoreInitialParams1(float referenceAspect, float initialZoom, std::int32_t viewInt1, std::int32_t viewInt2,
                         bool labelsFromStart, bool swapMouseButtons, bool tiled);
// Keeps labelLength, swapMouseButtons and tiled.
void StoreInitialParams(float referenceAspect, float initialZoom, std::int32_t viewInt1, std::int32_t viewInt2);

struct WindowCreationParams {
    std::uint32_t patternOptions1 = 0;
    std::uint32_t patternOptions2 = 0;
    std::int32_t patternValue = 0;
    std::uint32_t fileCount = 0;
    std::int32_t hideLabels = 0;
    std::uint32_t optionFlags = 0;
    ResultWindowKind kind = ResultWindowKind::Tree;
    std::int32_t pieToggle = 0;
    std::int32_t viewInt1 = 0;
    std::int32_t viewInt2 = 0;
    std::int32_t pieCount = 0;
    std::int32_t pieColumns = 0;
    std::int32_t silhouetteGridSize = 0;
    std::int32_t silhouetteGroup = 0;
    std::int32_t labelLength = -11;
    std::int32_t swapMouseButtons = 0;
    std::int32_t tiled = 0;
    std::int32_t useProcrustes = 0;
    std::int32_t fragmentValue = 0;
    float referenceAspect = 0.0f;
    float initialZoom = 1.0f;
    float cutLevel = 0.0f;
    float itemScale = 0.0f;
    float envelopeScale = 0.0f;
    float patternShift = 0.0f;
    std::vector<std::string> fileNames;  // the accepted names, copied
    std::int32_t hideToolbar = 0;
    std::int32_t linkWindow = 0;
    std::int32_t multiDimensional = 0;

    // Cleared and filled with the stored defaults.
    static WindowCreationParams WithDefaults(ResultWindowKind kind);
};

// The names of a caller's list: each name ends at its zero byte and the next starts one byte
// after it. At most min(count, 5) names are taken; names are read whole.
std::vector<std::string> SplitFileNames(const char* files, std::int32_t count);

}  // namespace trov::views
