// The shared library is the whole of zentrovogl_impl; its exports are those of zentrovogl.h.
