#pragma once
/* The biplot library: biplot vectors of a data matrix (objects in rows, variables in columns)
   from the singular value decomposition of its column-centred form, and the three-dimensional
   plot file that names every marker and gives its three coordinates. Calls share nothing.

   Markers: three single-precision values each, the cols variable markers first (variable j at
   3j, from 0), then the rows object markers (object r at 3(cols + r)); the caller provides
   room for 3 (rows + cols) values. Axis a (1..3) takes the a-th largest singular value w:
   a variable marker is w^(1 - alpha) times its row of V, an object marker w^alpha times its
   row of U. With scale, the variable markers are stretched to the largest magnitude of the
   object markers. A logical counts as true when its lowest byte is not 0. */

#include <stdint.h>

#if defined(__GNUC__)
#define BIPLOT_API __attribute__((visibility("default")))
#else
#define BIPLOT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Element (r, j) is values[r * s + j] with s the larger of rowStride and cols. 1 on success;
   0 for rows < 1, cols < 3 or a decomposition that fails. */
BIPLOT_API int32_t MakeBiplotVectorsFromArray(const float* values, int32_t rows, int32_t cols, int32_t rowStride,
                                              float* markers, float alpha, int32_t scale);

/* The matrix from a text file of blank-separated tokens: with names, a corner token and one
   name per column first, and each row led by its name. 1 on success; 0 as above, or when the
   file cannot be read, ends early or holds a value that is no number. */
BIPLOT_API int32_t MakeBiplotVectorsFromFile(const char* fileName, int32_t rows, int32_t cols, int32_t hasNames,
                                             float* markers, float alpha, int32_t scale);

/* The plot file of objects x variables markers: alpha, then one record per variable and one
   per object, each a label, a kind, its number, a size and three coordinates separated by
   tabs. The names come from namesFile (the data file with names) when it is given and can be
   read. 1 when the file was written, 0 when it cannot be made. */
BIPLOT_API int32_t WriteThreeDFile(const char* fileName, int32_t objects, int32_t variables, const float* markers,
                                   float alpha, const char* namesFile);

/* "rows cols has-names alpha scale data-file": the markers of the data file and their plot
   file "testout.dat" in the current folder. Fewer than six fields do nothing; the result
   means nothing. */
BIPLOT_API int32_t test(void* unused1, void* unused2, const char* command);

#ifdef __cplusplus
}
#endif
