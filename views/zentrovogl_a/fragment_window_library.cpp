// zentrovogl_a, the fragment-window library that the fragment viewer loads at run time: the
// five calls it needs under the result-window library's names, each handed on to that
// library's own, so that the viewer's windows are the result-window library's fragment windows.
#include <dlfcn.h>

#include "views/zentrovogl.h"
#include "views/zentrovogl_a/zentrovogl_a.h"

namespace {

// This library's own place in memory.
void Anchor() {}

// The result-window library's call of that name: the next definition after this library's own
// in its dependencies, which is the result-window library it is linked against. Never one of
// this library's own (the name may be bound to either, depending on who loaded first).
template <class Call>
Call Next(const char* name) {
    void* next = ::dlsym(RTLD_NEXT, name);
    Dl_info found{}, own{};
    if (!next || ::dladdr(next, &found) == 0 || ::dladdr(reinterpret_cast<void*>(&Anchor), &own) == 0 ||
        found.dli_fbase == own.dli_fbase)
        return nullptr;
    return reinterpret_cast<Call>(next);
}

}  // namespace

void SetInitialParam1(float referenceAspect, float initialZoom, std::int32_t viewInt1, std::int32_t viewInt2,
                      std::int32_t labelsFromStart, std::int32_t swapMouseButtons, std::int32_t tiled) {
    static const auto next = Next<decltype(&SetInitialParam1)>("SetInitialParam1");
    if (next) next(referenceAspect, initialZoom, viewInt1, viewInt2, labelsFromStart, swapMouseButtons, tiled);
}

OglHandle CreateFragmentWindow(QWidget* parent, std::int32_t count, const char* files, float itemScale,
                               std::int32_t hideToolbar, std::int32_t hideLabels, std::int32_t useProcrustes,
                               std::int32_t fragmentValue) {
    static const auto next = Next<decltype(&CreateFragmentWindow)>("CreateFragmentWindow");
    return next ? next(parent, count, files, itemScale, hideToolbar, hideLabels, useProcrustes, fragmentValue) : 0;
}

std::int32_t ResizeOGLWindow(OglHandle hwnd) {
    static const auto next = Next<decltype(&ResizeOGLWindow)>("ResizeOGLWindow");
    return next ? next(hwnd) : 0;
}

std::int32_t SetVisibleFragments(OglHandle hwnd, std::int32_t count, const std::int32_t* list) {
    static const auto next = Next<decltype(&SetVisibleFragments)>("SetVisibleFragments");
    return next ? next(hwnd, count, list) : 0;
}

void DestroyOGLWindow(OglHandle hwnd) {
    static const auto next = Next<decltype(&DestroyOGLWindow)>("DestroyOGLWindow");
    if (next) next(hwnd);
}
