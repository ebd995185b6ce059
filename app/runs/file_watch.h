#pragma once
// Waiting for a change in a data folder: the folder's inotify watch, kept open between waits so
// that a file arriving while the run is busy still ends the next wait at once.
//
//   FolderWatch watch(folder, kDataFolderChanges, false);
//   watch.Wait(5000, [&] { window.Yield(); return !buttonPressed; });

#include <cstdint>
#include <functional>
#include <string>

namespace trov::app {

// The change kinds a watch asks for, as the original's notification filter bits: file names 1,
// folder names 2, attributes 4, size 8, last write 16, security 256.
constexpr std::uint32_t kChangeFileName = 0x001;
constexpr std::uint32_t kChangeDirName = 0x002;
constexpr std::uint32_t kChangeAttributes = 0x004;
constexpr std::uint32_t kChangeSize = 0x008;
constexpr std::uint32_t kChangeLastWrite = 0x010;
constexpr std::uint32_t kChangeSecurity = 0x100;
// What the import loop watches its data folder for (287).
constexpr std::uint32_t kDataFolderChanges = 0x11F;

// Called at least every 50 ms while a wait lasts; false ends the wait.
using WaitPoll = std::function<bool()>;

class FolderWatch {
public:
    FolderWatch() = default;
    FolderWatch(const std::string& folder, std::uint32_t filter, bool watchSubtree);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // (Re)starts watching; false when the folder cannot be watched.
    bool Watch(const std::string& folder, std::uint32_t filter, bool watchSubtree);
    bool Watching() const { return watch_ >= 0; }
    // Returns true at the first change (pending ones included, all of them taken), false at the
    // time-out, when poll says stop, or at once when nothing is watched.
    bool Wait(std::int32_t timeOutMs, const WaitPoll& poll = {});
    // Takes the pending changes without waiting; true when there were any.
    bool Drain();

private:
    void Close();
    int fd_ = -1;
    int watch_ = -1;
};

// One wait on a watch made for it: returns at the first change, at the time-out or when poll
// says stop; a folder that cannot be watched returns at once. Nothing is reported.
void WaitForFileChange(const std::string& folder, std::uint32_t filter, bool watchSubtree, std::int32_t timeOutMs,
                       const WaitPoll& poll = {});

}  // namespace trov::app
