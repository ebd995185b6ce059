#pragma once
// Whether a view holds changes the user has not saved, the ones DestroyOGLWindow asks about.

#include <cstdint>

#include "views/zentrovogl.h"

// 1 when the window shows changes it has not saved (a tree edited or cut anew); 0 otherwise or
// without a window.
ZENTROVOGL_API std::int32_t IsOGLWindowModified(OglHandle hwnd);
