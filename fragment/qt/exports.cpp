/*
 * Forms the library's C boundary: the entries convert their arguments, hand them on and return the
 * result unchanged. Those that read or write files go through the Call routines, the view
 * placement and the dialog switch through the one FrontApp object. The host has to call
 * SetupFrontLibrary with a non-zero value before a view or dialog can appear.
 */
#include "fragment/qt/dtrovfront.h"

#include <string>

#include "fragment/front_calls.h"
#include "fragment/qt/front_app.h"
#include "fragment/qt/qt_launchers.h"

using namespace trov::fragment;

namespace {

// A null pointer becomes an empty text, since building a std::string from null is undefined. The
// copies last until the call they are passed to returns.
std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

DTROVFRONT_API std::int32_t CifIn(const char* fgdFile, const char* corFile, const char* cifFile, const char* logFile,
                                  std::int32_t fragmentNumber) {
    return CallCifIn(Text(fgdFile), Text(corFile), Text(cifFile), Text(logFile), fragmentNumber);
}

DTROVFRONT_API std::int32_t ResIn(const char* fgdFile, const char* corFile, const char* resFile, const char* logFile) {
    return CallResIn(Text(fgdFile), Text(corFile), Text(resFile), Text(logFile));
}

DTROVFRONT_API std::int32_t DoSymMap(const char* fgdFile, const char* corFile, const char* selectedFgdFile,
                                     const char* selectedCorFile, const char* parameterFile, const char* logFile,
                                     std::int32_t verbose, std::int32_t autoSelect, const char* preprocessingLogFile,
                                     std::int32_t calculationMode) {
    return CallDoSymMap(Text(fgdFile), Text(corFile), Text(selectedFgdFile), Text(selectedCorFile),
                        Text(parameterFile), Text(logFile), verbose, autoSelect, Text(preprocessingLogFile),
                        calculationMode);
}

DTROVFRONT_API std::int32_t DoSelectProc(const char* text1, const char* text2, const char* text3, const char* text4,
                                         const char* text5, const char* text6, std::int32_t int7, std::int32_t int8,
                                         std::int32_t int9) {
    return CallDoSelectProc(Text(text1), Text(text2), Text(text3), Text(text4), Text(text5), Text(text6), int7, int8,
                            int9);
}

DTROVFRONT_API std::int32_t ReadCQSFile(const char* file, const char* outName, const char* reserved,
                                        const char* logFile) {
    return CallReadCQSFile(Text(file), Text(outName), Text(reserved), Text(logFile));
}

// The empty second text is what selects viewing instead of checking.
DTROVFRONT_API std::int32_t ViewFGDFile(const char* file) { return ReadCQSFile(file, "", "", ""); }

DTROVFRONT_API std::int32_t SetViewDialogPos(std::int32_t keepPosition, std::int32_t x, std::int32_t y) {
    // Any non-zero value counts as true, so -1 keeps the position just as 1 does.
    return FrontApp().PlaceViewDialog(keepPosition != 0, x, y);
}

DTROVFRONT_API std::int32_t PositionViewDialog(std::int32_t keepPosition, std::int32_t x, std::int32_t y) {
    return SetViewDialogPos(keepPosition, x, y);
}

DTROVFRONT_API std::int32_t test(void*, void*, char* commandLine, std::int32_t) {
    // A null command line is passed on as an empty one, because a string_view must not be built
    // from null.
    return RunCommandLine(commandLine ? std::string_view(commandLine) : std::string_view());
}

DTROVFRONT_API void SetupFrontLibrary(std::int32_t showDialogs) {
    FrontApp().AllowDialogs(showDialogs != 0);
    // Permission and launchers follow the same flag, so a later call with zero withdraws both.
    SetDialogLaunchers(showDialogs != 0 ? std::make_shared<QtDialogLaunchers>() : nullptr);
}
