/*
 * Waits for changes in one folder through a non-blocking inotify descriptor. Watch opens it, Wait
 * sleeps on it in short slices, and Drain empties its queue and notices when the watch has ended.
 * Between waits the kernel keeps queuing events on the open descriptor, which is how earlier
 * changes reach the next Wait.
 */
#include "app/runs/file_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace trov::app {

namespace {

constexpr std::int32_t kPollSliceMs = 50;

// File and folder name bits map to the same events, so asking for either reports both. A filter
// with none of the known bits gives 0, which Watch refuses.
std::uint32_t InotifyMask(std::uint32_t filter) {
    std::uint32_t mask = 0;
    if (filter & (kChangeFileName | kChangeDirName)) mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    if (filter & (kChangeAttributes | kChangeSecurity)) mask |= IN_ATTRIB;
    if (filter & (kChangeSize | kChangeLastWrite)) mask |= IN_MODIFY | IN_CLOSE_WRITE;
    return mask;
}

}  // namespace

FolderWatch::FolderWatch(const std::string& folder, std::uint32_t filter, bool watchSubtree) {
    Watch(folder, filter, watchSubtree);
}

FolderWatch::~FolderWatch() { Close(); }

void FolderWatch::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    watch_ = -1;
}

// inotify watches one folder; the subtree switch is taken as that folder only, which is all
// the import loop asks for.
bool FolderWatch::Watch(const std::string& folder, std::uint32_t filter, bool) {
    // The old watch goes first, with its pending events, so a failed restart leaves nothing
    // watched.
    Close();
    const std::uint32_t mask = InotifyMask(filter);
    if (folder.empty() || mask == 0) return false;
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return false;
    watch_ = inotify_add_watch(fd_, folder.c_str(), mask | IN_ONLYDIR);
    if (watch_ < 0) {
        Close();
        return false;
    }
    return true;
}

bool FolderWatch::Drain() {
    if (fd_ < 0) return false;
    // Aligned because the events are read in place as structs; the size must hold at least one
    // event with its longest name, or read fails.
    alignas(inotify_event) char buffer[4096];
    bool any = false;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        // An empty queue makes the non-blocking read return -1, the normal way out of this loop.
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // A watched folder that went away ends its watch: later waits return at once.
            if (event->mask & IN_IGNORED) watch_ = -1;
            else any = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    // Closed only after the loop, which still reads from fd_; changes taken before the watch ended
    // are still reported.
    if (watch_ < 0) Close();
    return any;
}

bool FolderWatch::Wait(std::int32_t timeOutMs, const WaitPoll& poll) {
    if (!Watching()) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeOutMs, 0));
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        // With a time-out of 0 or less this is reached in the first round, so pending changes
        // still count.
        if (left <= 0) return Drain();
        pollfd p{fd_, POLLIN, 0};
        // With 120 ms left the sleeps last at most 50, 50 and 20 ms, and poll gets its turn after
        // each.
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, kPollSliceMs)));
        // Drain may find only the end of the watch and return false; the next line then ends the
        // wait.
        if (ready > 0 && Drain()) return true;
        if (!Watching()) return false;
        if (poll && !poll()) return false;
    }
}

void WaitForFileChange(const std::string& folder, std::uint32_t filter, bool watchSubtree, std::int32_t timeOutMs,
                       const WaitPoll& poll) {
    FolderWatch watch(folder, filter, watchSubtree);
    watch.Wait(timeOutMs, poll);
}

}  // namespace trov::app
