#pragma once
// Public interface of the pattern library: flat exports over 32-bit handles. Nothing is
// thrown across it; failures come back as the codes and sentinels each export documents.

#include <cstdint>

#include "platform/automation/variant.h"

#define TALVEX_API extern "C" __attribute__((visibility("default")))

// Text results cross as the automation boundary's own string type under C names.
#if defined(__clang__)
#define TALVEX_TEXT_RESULTS_BEGIN _Pragma("clang diagnostic push") \
    _Pragma("clang diagnostic ignored \"-Wreturn-type-c-linkage\"")
#define TALVEX_TEXT_RESULTS_END _Pragma("clang diagnostic pop")
#else
#define TALVEX_TEXT_RESULTS_BEGIN
#define TALVEX_TEXT_RESULTS_END
#endif

using PatternHandle = std::int32_t;
using GraphCallBack = void (*)();

// Pattern records. A handle of 0 is accepted everywhere and does nothing.
TALVEX_API PatternHandle Pattern_New();
TALVEX_API void Pattern_Destroy(PatternHandle* h);
TALVEX_API void Pattern_Clear(PatternHandle h);
TALVEX_API void Pattern_SetClean(PatternHandle h);
TALVEX_API trov::VariantBool Pattern_IsDirty(PatternHandle h);
TALVEX_API trov::VariantBool Pattern_Copy(PatternHandle source, PatternHandle destination);
TALVEX_API trov::VariantBool Pattern_ItemExists(PatternHandle h, const char* path);
// Writes the item's value into *result (VT_NULL when missing) and returns result.
TALVEX_API trov::Variant* Pattern_GetItem(trov::Variant* result, PatternHandle h, const char* path);
// Sets or creates the item; a value of an unsupported kind (VT_EMPTY, VT_NULL...) removes it.
TALVEX_API void Pattern_SetItem(PatternHandle h, const char* path, const trov::Variant* value);
TALVEX_API void Pattern_RemoveItem(PatternHandle h, const char* path);
// Name of the index-th (1-based) child of a List, with ":" when that child is a List with children.
TALVEX_TEXT_RESULTS_BEGIN
TALVEX_API trov::BStr Pattern_GetIndItemName(PatternHandle h, const char* path, std::int32_t index);
TALVEX_TEXT_RESULTS_END
TALVEX_API void PatternMatchLoad();
TALVEX_API void SetGraphCallBack(GraphCallBack callback);

// Pattern files (".pat"): 0, -1 for a handle of 0, the C library's error number, or a stream code.
TALVEX_API std::int32_t Pattern_SavePAT(PatternHandle h, const char* path);
TALVEX_API std::int32_t Pattern_LoadPAT(PatternHandle h, const char* path);
