/*
 * Keeps the user's files out of the temporary folders that the program removes.
 * ProgramFolderHolding tells whether a path is or lies in such a folder, and the start folder of
 * dialogs, the refusal of a save and the keeping of results at the program's end rest on its
 * answer. NoteUnpackedArchive and NoteSaveFolder fill a shared record under a lock, which
 * KeptStartFolder and KeepAsArchive read later, so an archive has to be noted before its unpack
 * folder can lead back to it. Archives packed while the program ends are also listed in a per-user
 * file, which TakeKeptAtEndNotes reads and removes.
 */
#include "app/core/kept_folders.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <system_error>

#include "app/core/results_archive.h"
#include "app/core/temp_folder.h"
#include "app/core/user_paths.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// Both maps are keyed by the form Absolute gives, the form ProgramFolderHolding returns; a key
// stored in another spelling would not be found. The lock guards the maps and lastSaved.
struct KeptFolders {
    std::mutex lock;
    std::map<fs::path, fs::path> archiveOf;  // unpack folder -> the archive's folder
    std::map<fs::path, fs::path> archiveFileOf;  // unpack folder -> the archive
    fs::path lastSaved;
};

KeptFolders& State() {
    static KeptFolders state;
    return state;
}

// Resolves links in the part of the path that exists and tidies the rest by text, so a file still
// to be written can be compared too. When that fails, the path is only made absolute and tidied by
// text.
fs::path Absolute(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? fs::absolute(path).lexically_normal() : absolute;
}

// The program's temporary folder that is the path or holds it (a folder of the temporary folder
// named as the program names them), or nothing.
fs::path ProgramFolderHolding(const fs::path& path) {
    if (path.empty()) return {};
    const fs::path base = Absolute(TempBaseFolder());
    const fs::path at = Absolute(path);
    // With base "/tmp", the path "/tmp/ptrov_1.tmp/run/a.txt" gives "ptrov_1.tmp/run/a.txt", and
    // the result is "/tmp/ptrov_1.tmp". A path outside the base begins with "..", and the base
    // itself gives ".": neither is a folder of the program.
    const fs::path relative = at.lexically_relative(base);
    if (relative.empty() || *relative.begin() == "..") return {};
    const std::string first = relative.begin()->string();
    if (first == "." || !IsTempFolderName(first)) return {};
    return base / first;
}

// A path as a folder: a file's folder, a folder as it is.
fs::path FolderOf(const fs::path& path) {
    std::error_code ec;
    // A name chosen for a new file is not a directory yet, so its parent is given.
    return fs::is_directory(path, ec) ? path : path.parent_path();
}

}  // namespace

bool InFolderTheProgramRemoves(const fs::path& path) { return !ProgramFolderHolding(path).empty(); }

void NoteUnpackedArchive(const fs::path& unpackFolder, const fs::path& archive) {
    if (unpackFolder.empty() || archive.empty()) return;
    KeptFolders& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    // Noting the same unpack folder again replaces its earlier archive in both maps, which have to
    // change together under the one lock.
    state.archiveOf[Absolute(unpackFolder)] = Absolute(archive).parent_path();
    state.archiveFileOf[Absolute(unpackFolder)] = Absolute(archive);
}

fs::path UnpackedArchiveOf(const fs::path& folder) {
    const fs::path holder = ProgramFolderHolding(folder);
    if (holder.empty()) return {};
    KeptFolders& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    const auto it = state.archiveFileOf.find(holder);
    return it == state.archiveFileOf.end() ? fs::path() : it->second;
}

void NoteSaveFolder(const fs::path& folder) {
    // Ignoring folders of the program here keeps the last folder the user really saved into.
    if (folder.empty() || InFolderTheProgramRemoves(folder)) return;
    KeptFolders& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    state.lastSaved = Absolute(folder);
}

// A folder outside the program's own comes back unchanged, whether or not it exists, and so does
// an empty text.
std::string KeptStartFolder(const std::string& wanted) {
    const fs::path holder = ProgramFolderHolding(wanted);
    if (holder.empty()) return wanted;
    KeptFolders& state = State();
    fs::path kept;
    {
        const std::lock_guard<std::mutex> guard(state.lock);
        const auto it = state.archiveOf.find(holder);
        if (it != state.archiveOf.end()) kept = it->second;
        else kept = state.lastSaved;
    }
    std::error_code ec;
    // Checked at the time of use, since the folder may have been deleted since it was noted, or an
    // archive may itself lie in a folder the program removes. A noted archive folder that fails
    // this leads straight to the home folder, not to lastSaved.
    if (kept.empty() || !fs::is_directory(kept, ec) || InFolderTheProgramRemoves(kept)) kept = HomeFolder();
    return kept.string();
}

namespace {
fs::path KeptAtEndNotes() { return UserFolder() / "kept_at_end.txt"; }
}  // namespace

void NoteKeptAtEnd(const fs::path& archive) {
    // Appending keeps the notes of earlier endings that have not been taken yet, one path to a
    // line.
    std::ofstream(KeptAtEndNotes(), std::ios::app) << archive.string() << '\n';
}

std::vector<std::string> TakeKeptAtEndNotes() {
    std::vector<std::string> kept;
    std::ifstream in(KeptAtEndNotes());
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) kept.push_back(line);
    in.close();
    std::error_code ec;
    // Removing the file is what makes the notes appear once; with no file there, the list is
    // simply empty.
    fs::remove(KeptAtEndNotes(), ec);
    return kept;
}

// A returned text means failure and an empty optional means success, so callers test for the
// reason why not.
std::optional<std::string> FolderWriteFailure(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return std::string(std::strerror(fs::exists(folder, ec) ? ENOTDIR : ENOENT));
    // mkstemp writes the name it picks over the six X in place, hence the changeable string. It
    // creates a new file and never opens an existing one, so no file of the user is touched by the
    // probe.
    std::string probe = (folder / ".trov-write-probe-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return std::string(std::strerror(errno));
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
}

KeptArchive KeepAsArchive(const std::string& folder, const std::string& stem) {
    KeptArchive kept;
    // KeptStartFolder takes the same lock, which cannot be taken twice by one thread, so it has to
    // return before the block below locks it.
    std::vector<fs::path> places{KeptStartFolder(folder)};
    {
        KeptFolders& state = State();
        const std::lock_guard<std::mutex> guard(state.lock);
        places.push_back(state.lastSaved);
    }
    places.push_back(HomeFolder());
    std::vector<fs::path> tried;
    std::error_code ec;
    for (const fs::path& place : places) {
        if (place.empty() || InFolderTheProgramRemoves(place)) continue;
        bool seen = false;
        // Compares the folders themselves, not their spelling, so a place reached by two paths is
        // tried and noted once. A place that does not exist compares as different and gets its own
        // note from the probe.
        for (const fs::path& before : tried) seen = seen || fs::equivalent(before, place, ec);
        if (seen) continue;
        tried.push_back(place);
        if (const std::optional<std::string> why = FolderWriteFailure(place)) {
            kept.notes.push_back("the folder " + place.string() + " cannot be written (" + *why + ")");
            continue;
        }
        std::string failure;
        kept.archive = PackIntoNewArchive(folder, place, stem, failure);
        // Notes of places that failed earlier stay in the result, which lets the messages say why
        // the archive is not in the first choice.
        if (!kept.archive.empty()) return kept;
        kept.notes.push_back("no archive could be written in " + place.string() + " (" + failure + ")");
    }
    return kept;
}

std::string ChangedDendrogramKeptText(const KeptArchive& kept, const fs::path& archive) {
    std::string notes;
    for (const std::string& note : kept.notes) notes += (notes.empty() ? "" : "; ") + note;
    if (kept.archive.empty()) return "Sorry, the changed dendrogram could not be kept with the results: " + notes + ".";
    const std::string said = "The changed dendrogram is kept with the results in " + kept.archive.string();
    if (archive.empty()) return said + ".";
    std::error_code ec;
    // An error in the comparison counts as not beside, which gives the longer text with the notes.
    const bool beside = fs::equivalent(kept.archive.parent_path(), archive.parent_path(), ec);
    if (beside) return said + ", beside the archive " + archive.string() + ", which is left as it was.";
    return said + "; the archive " + archive.string() + " is left as it was." +
           (notes.empty() ? std::string() : "\r\nIt could not be kept beside the archive: " + notes + ".");
}

// Does nothing unless the program is ending and the folder is one it removes. False therefore
// covers both nothing to do and a failed attempt; only the latter shows a message.
bool KeepResultsAtProgramEnd(const std::string& folder) {
    if (!ProgramEnding() || folder.empty() || !InFolderTheProgramRemoves(folder)) return false;
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Gives a stem such as "unsaved results 2009-12-31 17-05-09", in local time, with hyphens in
    // place of colons because it becomes part of a file name.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
    const KeptArchive kept = KeepAsArchive(folder, std::string("unsaved results ") + stamp);
    std::string notes;
    for (const std::string& note : kept.notes) notes += (notes.empty() ? "" : "; ") + note;
    if (kept.archive.empty()) {
        const std::string said = "The program was ended before the results in " + folder +
                                 " were saved, and they could not be kept: " + notes +
                                 ".\r\nThey are left in that folder, which the next start of the program removes.";
        std::cerr << said << "\n";
        MsgBox(said, MsgStyle::OKOnly | MsgStyle::Exclamation);
        return false;
    }
    const std::string said = "The program was ended before the results of the current run were saved: they are kept in " +
                             kept.archive.string() + "." +
                             (notes.empty() ? std::string() : "\r\nThey could not be kept beside their archive: " + notes + ".");
    std::cerr << said << "\n";
    // Noted before the message is shown, so the next start can name the archive even if the
    // message is never answered.
    NoteKeptAtEnd(kept.archive);
    MsgBox(said, MsgStyle::OKOnly | MsgStyle::Information);
    return true;
}

std::string RemovedFolderRefusal(const std::string& file) {
    return "Sorry, " + file +
           " lies in a temporary folder of the program, which is removed when its window closes or the program "
           "ends: the file would be lost with it.\r\nPlease choose a folder of your own.";
}

// Open dialogs pass straight through. For a save, the loop ends when the user cancels, picks a
// folder the program keeps, or the program is ending.
FileDialogResult KeptFolderPrompter::File(const FileDialogRequest& asked) {
    if (asked.mode != FileDialogRequest::Mode::Save) return inner_->File(asked);
    FileDialogRequest request = asked;
    // The dialog starts in the folder of a name that holds one, else in the folder given.
    const fs::path name(request.initialName);
    std::error_code ec;
    const bool nameHasFolder = name.has_parent_path() && fs::is_directory(name.parent_path(), ec);
    const std::string start = nameHasFolder ? name.parent_path().string() : request.initialFolder;
    if (InFolderTheProgramRemoves(start)) {
        request.initialFolder = KeptStartFolder(start);
        // The name has to lose its folder, or the dialog would start there again in spite of the
        // new initialFolder.
        if (nameHasFolder) request.initialName = name.filename().string();
    }
    for (;;) {
        FileDialogResult chosen = inner_->File(request);
        if (!chosen.accepted || chosen.files.empty()) return chosen;
        const std::string& file = chosen.files.front();
        if (!InFolderTheProgramRemoves(file)) {
            NoteSaveFolder(FolderOf(file));
            return chosen;
        }
        MessageRequest refusal;
        refusal.text = RemovedFolderRefusal(file);
        refusal.title = DefaultTitle();
        inner_->Message(refusal);
        request.initialFolder = KeptStartFolder(file);
        // The refused name is offered again in the kept folder, so the user need not retype it.
        request.initialName = fs::path(file).filename().string();
        // Nobody is there to choose again once the program is ending.
        if (ProgramEnding()) return {};
    }
}

}  // namespace trov::app
