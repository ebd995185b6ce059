// Pie data files read by the pie scene: a result or a refusal, the pies within the format's
// limits, and the scene laid out and set up on whatever was read.
#include "fuzz/fuzz_support.h"
#include "views/core/pie_scene.h"
#include "views/core/text_scanner.h"

using namespace trov;
using namespace trov::views;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietPrompter();
    COglViewSettings view;
    COglColourSettings colours;
    colours.clientWidth = 400;
    colours.clientHeight = 300;
    colours.referenceAspect = 400.0f / 300.0f;
    colours.halfWidth = 400.0f / 300.0f;
    colours.halfHeight = 1.0f;
    colours.projectionScale = 2.0f;
    // The first byte chooses the pie count the window asks for (0: as many as read).
    view.pieCount = size > 0 ? data[0] % 40 : 0;
    COglPieScene scene(&view, &colours, "memory");
    TextScanner in(std::string(fuzz::AsText(data, size)));
    if (scene.ReadData(in) != 0) return 0;
    for (const auto& pie : scene.pies) {
        TROV_FUZZ_CHECK(pie->componentCount >= 0 && pie->componentCount <= kMaxComponents, "component count");
        TROV_FUZZ_CHECK(pie->label.size() <= kLabelChars, "label length");
        for (int k = 0; k < pie->componentCount; ++k) {
            const std::int32_t g = pie->groups[static_cast<std::size_t>(k)];
            TROV_FUZZ_CHECK(g >= 1 && g <= kUnassignedGroup, "group number");
        }
    }
    scene.InitGL(nullptr);
    return 0;
}
