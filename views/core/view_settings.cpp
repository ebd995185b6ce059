/*
 * Starts both settings records with identity matrices, copies eight view values to and from a
 * preset slot, and derives the highlight colours from foreground and background.
 */
#include "views/core/view_settings.h"

namespace trov::views {

Matrix4 IdentityMatrix4() {
    Matrix4 m{};
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return m;
}

COglViewSettings::COglViewSettings() {
    modelViewMatrix = IdentityMatrix4();
    projectionMatrix = IdentityMatrix4();
}

// The slot must be 0 or 1, as each row of presets holds two values and the index is not checked.
// Doubles hold floats and 32-bit integers exactly, so LoadPreset gets back what was stored.
void COglViewSettings::StorePreset(int slot) {
    presets[kZoom][slot] = zoom;
    presets[kSpin][slot] = spinAngle;
    presets[kPanX][slot] = panX;
    presets[kPanY][slot] = panY;
    presets[kFocus1][slot] = focus1;
    presets[kFocus2][slot] = focus2;
    presets[kFocus3][slot] = focus3;
    presets[kGridSize][slot] = gridSize;
}

void COglViewSettings::LoadPreset(int slot) {
    zoom = static_cast<float>(presets[kZoom][slot]);
    spinAngle = static_cast<float>(presets[kSpin][slot]);
    panX = static_cast<float>(presets[kPanX][slot]);
    panY = static_cast<float>(presets[kPanY][slot]);
    focus1 = static_cast<std::int32_t>(presets[kFocus1][slot]);
    focus2 = static_cast<std::int32_t>(presets[kFocus2][slot]);
    focus3 = static_cast<std::int32_t>(presets[kFocus3][slot]);
    gridSize = static_cast<std::int32_t>(presets[kGridSize][slot]);
}

COglColourSettings::COglColourSettings() {
    rotation = IdentityMatrix4();
    savedRotation = IdentityMatrix4();
}

// Inverts each channel within its byte: 255 gives 0 and 15 gives 240. The cast drops the upper
// bits of the promoted int, and highlight keeps its alpha.
void COglColourSettings::ComplementHighlights() {
    highlight.r = static_cast<std::uint8_t>(~foreground.r);
    highlight.g = static_cast<std::uint8_t>(~foreground.g);
    highlight.b = static_cast<std::uint8_t>(~foreground.b);
    highlight2.r = static_cast<std::uint8_t>(~background.r);
    highlight2.g = static_cast<std::uint8_t>(~background.g);
    highlight2.b = static_cast<std::uint8_t>(~background.b);
}

}  // namespace trov::views
