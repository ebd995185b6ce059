// The window colour file: whatever the reader takes must keep drawing cost bounded (render
// quality within its range), and what the writer makes of it must read back the same.
#include "fuzz/fuzz_support.h"
#include "views/core/colour_file.h"
#include "views/core/pie_scene.h"

using namespace trov;
using namespace trov::views;

namespace {

void CheckSame(const COglViewSettings& a, const COglColourSettings& ca, const std::optional<LabelFont>& fa,
               const COglViewSettings& b, const COglColourSettings& cb, const std::optional<LabelFont>& fb) {
    auto rgb = [](const auto& c) { return std::array<int, 3>{c.r, c.g, c.b}; };
    TROV_FUZZ_CHECK(rgb(ca.foreground) == rgb(cb.foreground), "foreground");
    TROV_FUZZ_CHECK(rgb(ca.background) == rgb(cb.background), "background");
    TROV_FUZZ_CHECK(rgb(ca.axisColour) == rgb(cb.axisColour), "axis colour");
    TROV_FUZZ_CHECK(rgb(ca.highlight2) == rgb(cb.highlight2), "second highlight");
    TROV_FUZZ_CHECK(rgb(ca.highlight) == rgb(cb.highlight), "highlight");
    // Presence is compared first, because the fields below are looked at only when both sides have
    // a font.
    TROV_FUZZ_CHECK(fa.has_value() == fb.has_value(), "font line");
    if (fa && fb) {
        TROV_FUZZ_CHECK(fa->face == fb->face, "font face");
        TROV_FUZZ_CHECK(fa->height == fb->height && fa->weight == fb->weight, "font size");
        // Only zero or non-zero counts here, so an italic value of 255 that comes back as 1
        // passes.
        TROV_FUZZ_CHECK((fa->italic != 0) == (fb->italic != 0), "italic");
    }
    TROV_FUZZ_CHECK(a.renderQuality == b.renderQuality, "render quality");
    TROV_FUZZ_CHECK(a.transparencyLevel == b.transparencyLevel, "transparency level");
    TROV_FUZZ_CHECK(a.lightPosition == b.lightPosition, "light position");
}

}  // namespace

// Reads the input as a colour file, writes the result to a second file and reads that into fresh
// settings, which must then equal the first ones.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& dir = fuzz::Scratch();
    fuzz::QuietPrompter();
    const auto file = dir / "zentrovoglp.cfg";
    fuzz::WriteBytes(file, fuzz::AsText(data, size));

    COglViewSettings view;
    COglColourSettings colours;
    const std::optional<LabelFont> font = ReadColourFile(file, view, colours);
    TROV_FUZZ_CHECK(view.renderQuality >= 1 && view.renderQuality <= 10, "render quality outside 1..10");

    // The pie scene's detail follows the window's render quality.
    COglPieScene scene(&view, &colours, dir / "none.dat");
    scene.SetDetail(view.renderQuality);

    const auto copy = dir / "copy.cfg";
    std::error_code ec;
    // An earlier input may have left a copy in this folder, and a stale one must not stand in for
    // this run's output.
    std::filesystem::remove(copy, ec);
    // A refused write ends the run without a failure, as there is nothing to read back.
    if (!WriteColourFile(copy, view, colours, font)) return 0;
    COglViewSettings view2;
    COglColourSettings colours2;
    // Set beforehand so that a value missing from the copy shows up: if the first reading gave
    // quality 5 and the second left the field alone, 9 would fail the comparison.
    view2.renderQuality = 9;
    view2.transparencyLevel = 9;
    view2.lightPosition = 0x70007;
    const std::optional<LabelFont> font2 = ReadColourFile(copy, view2, colours2);
    CheckSame(view, colours, font, view2, colours2, font2);
    return 0;
}
