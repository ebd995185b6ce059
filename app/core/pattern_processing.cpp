// Processing members of the pattern object that hand their work to the pattern library.

#include "app/core/pattern.h"
#include "pattern/profile_exports.h"

namespace trov::app {

void Pattern::xflip_orig_data() {
    Variant data = profile();
    if (!data.isArray() || !data.array()) return;
    Array_FlipX(&data, data.array()->upperBound());
    profile(data);
}

void Pattern::Interpolate() {
    if (handle_ != 0) Interpolate_Pattern(handle_);
}

}  // namespace trov::app
