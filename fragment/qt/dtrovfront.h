#pragma once
// The exports of dTROVFront, the fragment front-end library: the structure readers, the
// symmetry mapping, the superposition, the query-file reader and view, the placing of the
// fragment view, and a command-line entry. Texts are NUL-terminated; every result 0 means the
// routine succeeded and 1 that it failed or that an exception escaped it (one box then names
// the module).

#include <cstdint>

#define DTROVFRONT_API extern "C" __attribute__((visibility("default")))

// 0, 1, or 2 when the CIF's structure holds fewer atoms than the search fragment and is left
// out (its box said so): the structures after it can still be read.
DTROVFRONT_API std::int32_t CifIn(const char* fgdFile, const char* corFile, const char* cifFile, const char* logFile,
                                  std::int32_t fragmentNumber);
DTROVFRONT_API std::int32_t ResIn(const char* fgdFile, const char* corFile, const char* resFile, const char* logFile);
// 0, 1, or 2 when the coordinate file's first fragment number is 0.
DTROVFRONT_API std::int32_t DoSymMap(const char* fgdFile, const char* corFile, const char* selectedFgdFile,
                                     const char* selectedCorFile, const char* parameterFile, const char* logFile,
                                     std::int32_t verbose, std::int32_t autoSelect, const char* preprocessingLogFile,
                                     std::int32_t calculationMode);
DTROVFRONT_API std::int32_t DoSelectProc(const char* text1, const char* text2, const char* text3, const char* text4,
                                         const char* text5, const char* text6, std::int32_t int7, std::int32_t int8,
                                         std::int32_t int9);
// An empty outName views the file's search fragment (0 when the view is on screen); otherwise
// the file is checked and the result is 1.
DTROVFRONT_API std::int32_t ReadCQSFile(const char* file, const char* outName, const char* reserved,
                                        const char* logFile);
DTROVFRONT_API std::int32_t ViewFGDFile(const char* file);
// Raises the fragment view and, unless keepPosition, moves its top-left corner to (x, y):
// 0 when done, 1 when there is no view.
DTROVFRONT_API std::int32_t SetViewDialogPos(std::int32_t keepPosition, std::int32_t x, std::int32_t y);
DTROVFRONT_API std::int32_t PositionViewDialog(std::int32_t keepPosition, std::int32_t x, std::int32_t y);
// The command-line entry: "CifIn", "ResIn" or "DoSymMap" and eight file names in commandLine
// (tokenised in place); the other arguments are not used. The result is the routine's, or 1 when
// the command line names none (callers of the entry may ignore it).
DTROVFRONT_API std::int32_t test(void* window, void* instance, char* commandLine, std::int32_t showFlag);
// The host's set-up: non-zero showDialogs lets the library show its dialogs (zero takes them back);
// until then the launchers answer "not shown", as an unattended run needs. Messages and the
// progress bar go through the process's one prompter and dialogs sink (the platform library is
// shared), which the host installs.
DTROVFRONT_API void SetupFrontLibrary(std::int32_t showDialogs);
