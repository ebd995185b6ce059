#pragma once
// The two settings records every result window inherits: what is looked at (the view) and how
// it is drawn (colours, switches, projection and layout values). The window, its scenes and its
// dialogs read and write the fields directly; a scene keeps pointers to its window's records.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace trov::views {

using Matrix4 = std::array<double, 16>;  // row by row, used with row vectors

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// The window font's metrics in pixels, as label layout needs them.
struct TextMetrics {
    int height = 13;
    int ascent = 10;
    int descent = 3;
    int averageCharWidth = 6;
    int overhang = 0;
    // The advance of each character the views draw: the blank to "~" (32 to 126), then the
    // ellipsis; 0 where the font was not measured (the average width stands for it).
    std::array<std::int16_t, 96> advances{};
    bool operator==(const TextMetrics&) const = default;
};

Matrix4 IdentityMatrix4();

class COglViewSettings {
public:
    COglViewSettings();
    virtual ~COglViewSettings() = default;
    COglViewSettings(const COglViewSettings&) = default;
    COglViewSettings& operator=(const COglViewSettings&) = default;

    // The eight values the save and restore commands handle, by index into `presets`.
    enum Preset { kZoom, kSpin, kPanX, kPanY, kFocus1, kFocus2, kFocus3, kGridSize, kPresetCount };
    void StorePreset(int slot);
    void LoadPreset(int slot);

    Matrix4 modelViewMatrix{};
    Matrix4 projectionMatrix{};
    // Label positions of label dragging, three doubles per item. Owned by the window alone;
    // copies of the view share the pointer and never free it.
    std::vector<double>* labelPositions = nullptr;
    float zoom = 1.0f;
    float spinAngle = 0.0f;
    float panX = 0.0f, panY = 0.0f;
    float itemScale = 0.01f;
    float envelopeScale = 2.5f;
    float cellWidth = 0.0f, cellHeight = 0.0f;
    float opaqueZoneCentre = 0.0f, opaqueZoneHalfWidth = 0.0f, clipDepth = 0.0f;
    std::array<std::array<double, 2>, kPresetCount> presets{};  // [value][slot]
    std::int32_t pieCount = 0, pieColumns = 0, pieRows = 0;
    std::int32_t focus1 = 0, focus2 = 0, focus3 = 0;
    std::int32_t groupHideMode = 0;
    std::int32_t fragmentValue = 0;
    std::int32_t hoverPass = 0;
    std::int32_t treeModified = 0;
    std::int32_t transparent = 0;
    std::int32_t renderDots = 0;
    std::int32_t dragLabelMode = 0;
    std::int32_t clipPlane = 0, opaqueZone = 0;
    std::int32_t multiDimensionalMode = 0;
    std::int32_t popupGroupMode = 0, transparentGroupMode = 0;
    std::int32_t showEnvelope = 1;
    std::int32_t showReferences = 0;
    std::int32_t showAllAtoms = 0;
    std::int32_t optionFlag1 = 1, optionFlag2 = 1;
    std::int32_t colourBy = 2;
    std::int32_t labelBy = 1;
    std::int32_t flipX = 0, flipY = 0;
    std::int32_t maskedGroup = 0, linksShown = 0;
    std::int32_t renderQuality = 3;  // kRenderQualityMin..kRenderQualityMax
    std::int32_t transparencyLevel = 3;
    std::uint32_t lightPosition = 0x30003;
    std::int32_t statusOffset = 0;
    std::int32_t transparentGroup = 0, popupGroup = 0;
    std::int32_t gridSize = 2;
    float level = 0.5f;
    float levelMin = 0.0f, levelMax = 1.0f;
    float referenceLevel1 = 0.0f, referenceLevel2 = 1.0f;
    float patternShift = 0.0f;
    float lastPickX = 0.0f, lastPickY = 0.0f;
    std::array<std::string, 7> statusParts{};  // empty: none
};

class COglColourSettings {
public:
    COglColourSettings();
    virtual ~COglColourSettings() = default;
    COglColourSettings(const COglColourSettings&) = default;
    COglColourSettings& operator=(const COglColourSettings&) = default;

    // After a colour change: the highlights are the complements of foreground and background.
    void ComplementHighlights();

    Matrix4 rotation{};
    Matrix4 savedRotation{};
    std::int32_t renderMode = 0;  // 0 render, 1 select
    float pixelScale = 1.4f;
    float projectionScale = 2.0f;
    float referenceAspect = 0.0f;
    float halfWidth = 1.0f, halfHeight = 1.0f;
    float lineWidth = 1.0f;
    float tiledZoom = 1.0f;
    std::array<std::int32_t, 4> viewport{0, 0, 1, 1};
    std::int32_t stencilBits = 0;
    Rgba foreground{255, 255, 255, 127};
    Rgb axisColour{255, 255, 224};
    Rgb background{0, 0, 0};
    Rgba highlight{15, 255, 15, 127};
    Rgb highlight2{15, 255, 15};
    Rgb labelTextColour{255, 255, 255};
    std::int32_t sceneMode = 0;
    std::int32_t showTopView = 0;
    std::int32_t tipClamped = 0;
    std::int32_t tiled = 0;
    std::int32_t showAxis = 1;
    std::int32_t zoomAllowed = 1;
    std::int32_t showMrmMarks = 1;
    std::int32_t showGrid = 1;
    std::int32_t showAllLabels = 1;
    std::int32_t showSelectedLabels = 0;
    std::int32_t clientWidth = 1, clientHeight = 1;
    std::int32_t sceneTop = 0;
    std::int32_t silhouetteGroup = 0;
    std::int32_t labelLength = -11;
    float markerPick = 0.0f;
    TextMetrics textMetrics{};
    std::array<std::int32_t, 2> tipAnchor{0, 0};
};

// Render quality: the detail of round shapes (a pie takes 24 slices per step).
inline constexpr std::int32_t kRenderQualityMin = 1;
inline constexpr std::int32_t kRenderQualityMax = 10;
// The detail a scene builds its shapes with: the quality kept within its range, so that no
// value from a file or a message makes a shape's cost unbounded.
inline std::int32_t RenderDetail(std::int32_t quality) {
    return quality < kRenderQualityMin ? kRenderQualityMin : quality > kRenderQualityMax ? kRenderQualityMax : quality;
}

}  // namespace trov::views
