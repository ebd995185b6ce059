// A stand-in of the fragment-window library for the fragment viewer's tests: the five calls
// make no window; each is written down as one line of text, which the test reads back.
#include <cstdint>
#include <string>

#include "views/zentrovogl_a/zentrovogl_a.h"

// Defines the window library's calls so that each appends a line to one shared text, which the
// test reads and clears through two exported functions. Those two have C linkage and default
// visibility, so they can be looked up by their plain names.
#define RECORDER_API extern "C" __attribute__((visibility("default")))

namespace {

// Made on first use, so the text exists however early a call arrives.
std::string& Record() {
    static std::string record;
    return record;
}

// Growing the text may move it, so a pointer from FragmentWindowRecord is good only until the next
// recorded call.
void Line(const std::string& line) { Record() += line + "\n"; }

}  // namespace

// The calls so far, one line each; ClearFragmentWindowRecord forgets them.
RECORDER_API const char* FragmentWindowRecord() { return Record().c_str(); }
RECORDER_API void ClearFragmentWindowRecord() { Record().clear(); }

void SetInitialParam1(float referenceAspect, float initialZoom, std::int32_t viewInt1, std::int32_t viewInt2,
                      std::int32_t labelsFromStart, std::int32_t swapMouseButtons, std::int32_t tiled) {
    Line("SetInitialParam1 " + std::to_string(referenceAspect) + " " + std::to_string(initialZoom) + " " +
         std::to_string(viewInt1) + " " + std::to_string(viewInt2) + " " + std::to_string(labelsFromStart) + " " +
         std::to_string(swapMouseButtons) + " " + std::to_string(tiled));
}

std::int32_t CreateFragmentWindow(QWidget* parent, std::int32_t count, const char* files, float itemScale,
                                  std::int32_t hideToolbar, std::int32_t hideLabels, std::int32_t useProcrustes,
                                  std::int32_t fragmentValue) {
    // The parent's address differs between runs, so only its presence is written. Floats get six
    // decimals: 1.5 becomes "1.500000".
    Line(std::string("CreateFragmentWindow ") + (parent ? "frame" : "none") + " " + std::to_string(count) + " " +
         files + " " + std::to_string(itemScale) + " " + std::to_string(hideToolbar) + " " +
         std::to_string(hideLabels) + " " + std::to_string(useProcrustes) + " " + std::to_string(fragmentValue));
    // A fixed handle keeps later lines predictable, such as "ResizeOGLWindow 7".
    return 7;
}

std::int32_t ResizeOGLWindow(std::int32_t hwnd) {
    Line("ResizeOGLWindow " + std::to_string(hwnd));
    return 0;
}

std::int32_t SetVisibleFragments(std::int32_t hwnd, std::int32_t count, const std::int32_t* list) {
    std::string line = "SetVisibleFragments " + std::to_string(hwnd) + " " + std::to_string(count);
    // Handle 7 with the list 1, 3 gives "SetVisibleFragments 7 2 1 3"; with a count of 0 the list
    // is not read.
    for (std::int32_t i = 0; i < count; ++i) line += " " + std::to_string(list[i]);
    Line(line);
    return count;
}

void DestroyOGLWindow(std::int32_t hwnd) { Line("DestroyOGLWindow " + std::to_string(hwnd)); }
