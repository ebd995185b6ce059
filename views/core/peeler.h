#pragma once
// What a scene asks of the depth peeler while it draws one of its layers: the stripe pattern of
// striped group colours is made by the peeler's fragment programs instead of the stripe texture.

namespace trov::views {

class DepthPeeler {
public:
    virtual ~DepthPeeler() = default;
    // The programs' stripe vector on or off.
    virtual void SetPattern(bool on) = 0;
    // After a peeled scene: the compare variant switches its fragment programs off.
    virtual void EndPattern() = 0;
    // Fragment programs off for what must not be peeled (the top view inset).
    virtual void ProgramOff() = 0;
};

}  // namespace trov::views
