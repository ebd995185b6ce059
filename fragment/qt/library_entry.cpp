// The shared library is the whole of dtrovfront_impl; its exports are those of dtrovfront.h.
