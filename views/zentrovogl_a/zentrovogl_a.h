#pragma once
// The calls of zentrovogl_a, the fragment-window library loaded at run time by the fragment
// viewer: the result-window library's five fragment-window calls under the same names and
// with the same arguments (see views/zentrovogl.h).

#include <cstdint>

class QWidget;

#define ZENTROVOGL_A_API extern "C" __attribute__((visibility("default")))

ZENTROVOGL_A_API void SetInitialParam1(float referenceAspect, float initialZoom, std::int32_t viewInt1, std::int32_t viewInt2, std::int32_t labelsFromStart, std::int32_t swapMouseButtons, std::int32_t tiled);
ZENTROVOGL_A_API std::int32_t CreateFragmentWindow(QWidget* parent, std::int32_t count, const char* files, float itemScale, std::int32_t hideToolbar, std::int32_t hideLabels, std::int32_t useProcrustes, std::int32_t fragmentValue);
ZENTROVOGL_A_API std::int32_t ResizeOGLWindow(std::int32_t hwnd);
ZENTROVOGL_A_API std::int32_t SetVisibleFragments(std::int32_t hwnd, std::int32_t count, const std::int32_t* list);
ZENTROVOGL_A_API void DestroyOGLWindow(std::int32_t hwnd);

// The library's file name in the program's folder.
inline constexpr const char* kFragmentWindowLibraryName = "libzentrovogl_a.so";
