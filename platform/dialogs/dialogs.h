#pragma once
// Progress bar and message box for the libraries and cluster programs, which never open a
// window of their own. By default status texts and messages go to standard error and, when
// set, to a log file; a GUI host may install its own sink (a Qt progress dialog).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

namespace trov {

class DialogsSink {
public:
    virtual ~DialogsSink() = default;
    // Returns true when a bar now exists.
    virtual bool CreateBar() = 0;
    virtual void SetStatus(std::string_view text) = 0;
    virtual void SetPosition(std::int32_t position) = 0;
    virtual void DestroyBar() = 0;
    virtual void Message(std::string_view text, std::string_view title) = 0;
    // Whether the bar is a window on screen (a log of status lines is not).
    virtual bool BarOnScreen() const { return false; }
};

// Installs a sink for every later call (null restores the default); gives the previous one.
std::shared_ptr<DialogsSink> SetDialogsSink(std::shared_ptr<DialogsSink> sink);

// The default sink also appends its lines to this file when the path is not empty.
void SetDialogsLogFile(const std::filesystem::path& file);

// Calls in the form the callers make them. Texts come with a byte length that may count a
// terminating NUL; the NUL and anything after it are not shown.
std::int32_t CreatePbar();
std::int32_t CreatePbar2();
void SetPbarStatus(const char* text, std::int32_t length);
void PositionPbar(const std::int32_t* position);
void DestroyPbar();
bool PbarOnScreen();
void MYMESSAGEBOX(const char* text, std::int32_t textLength, const char* title, std::int32_t titleLength);

// Upper-case names under which the cluster engine binds them.
inline std::int32_t CREATEPBAR() { return CreatePbar(); }
inline void SETPBARSTATUS(const char* text, std::int32_t length) { SetPbarStatus(text, length); }
inline void POSITIONPBAR(const std::int32_t* position) { PositionPbar(position); }
inline void DESTROYPBAR() { DestroyPbar(); }

}  // namespace trov
