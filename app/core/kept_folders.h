#pragma once
// Where save and export dialogs start, and what they may save into: never a folder the program
// removes itself (its temporary folders: an archive's unpack folder, scratch folders, and what
// lies in them, such as the re-run of an archive), which would take the user's file with it.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/prompter.h"

namespace trov::app {

// Whether the path is, or lies in, one of the program's temporary folders ("ptrov_" ... ".tmp"
// in the temporary folder), which it removes when done with it.
bool InFolderTheProgramRemoves(const std::filesystem::path& path);

// The archive an unpack folder was unpacked from: its folder is where the user keeps it.
void NoteUnpackedArchive(const std::filesystem::path& unpackFolder, const std::filesystem::path& archive);
// The archive unpacked into the program's folder that is or holds the folder; empty for none.
std::filesystem::path UnpackedArchiveOf(const std::filesystem::path& folder);
// A folder the user saved a file into (taken only when it is one the program keeps).
void NoteSaveFolder(const std::filesystem::path& folder);

// The folder a save or export dialog starts in when it would start in `wanted` (a folder; empty
// for none): `wanted` when the user keeps it; for a folder the program removes, the folder of
// the archive unpacked into it, else the folder the user last saved into, else the home folder.
std::string KeptStartFolder(const std::string& wanted);

// A prompter in front of another: its save dialogs start where KeptStartFolder says, and a file
// chosen in a folder the program removes is refused, saying why, and the dialog asked again.
class KeptFolderPrompter : public Prompter {
public:
    explicit KeptFolderPrompter(std::shared_ptr<Prompter> inner) : inner_(std::move(inner)) {}
    MsgAnswer Message(const MessageRequest& request) override { return inner_->Message(request); }
    std::optional<std::string> Input(const InputRequest& request) override { return inner_->Input(request); }
    FileDialogResult File(const FileDialogRequest& request) override;
    std::optional<std::string> Folder(const FolderRequest& request) override { return inner_->Folder(request); }
    std::optional<std::uint32_t> Colour(const ColourRequest& request) override { return inner_->Colour(request); }
    std::optional<FontChoice> Font(const FontRequest& request) override { return inner_->Font(request); }
    std::optional<PrintChoice> Print(const PrintRequest& request) override { return inner_->Print(request); }
    Prompter& inner() { return *inner_; }

private:
    std::shared_ptr<Prompter> inner_;
};

// Why no file can be made in the folder, in the system's words ("Read-only file system"), or
// nothing when one can: a probe file of the program's own is made there and removed again.
std::optional<std::string> FolderWriteFailure(const std::filesystem::path& folder);

// Results of a folder the program removes, packed into a new archive "<stem>.ptrovarchive"
// (" (2)" ... when the name is taken; no file is replaced) in the first folder of these that
// takes it: the folder where the user keeps files for that folder (beside the archive it was
// unpacked from), the folder last saved into, the home folder. The archive's path, or empty; the
// notes say in words each folder that did not take it and why.
struct KeptArchive {
    std::filesystem::path archive;
    std::vector<std::string> notes;
};
KeptArchive KeepAsArchive(const std::string& folder, const std::string& stem);

// What the user is told of results kept with a changed dendrogram when the window of the archive
// opened closes: where they are (beside that archive, or in the folder that took them, with why
// not beside it), and that the archive is left as it was; or why they could not be kept.
std::string ChangedDendrogramKeptText(const KeptArchive& kept, const std::filesystem::path& archive);

// While the program is ending, results that nobody chose to keep or to drop and that lie in a
// folder the program removes are packed into an archive where the user keeps files (as
// KeepAsArchive), said in a message (and on standard error) and noted for the next start.
// Whether they were so kept.
bool KeepResultsAtProgramEnd(const std::string& folder);

// Results kept at the program's end without the user's word: noted in the per-user folder, so
// that the next start names them (TakeKeptAtEndNotes gives them once, and forgets them).
void NoteKeptAtEnd(const std::filesystem::path& archive);
std::vector<std::string> TakeKeptAtEndNotes();

// The message of a file refused there.
std::string RemovedFolderRefusal(const std::string& file);

}  // namespace trov::app
