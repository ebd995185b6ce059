#pragma once
// Results archives (".ptrovarchive"): every file of a run's output folder packed into a ZIP
// archive, protected by the archive password (setting ArchivePassword), and unpacked again.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

namespace trov::app {

// Packs the files of the folder (its subfolders too when includeSubfolders) into the
// archive, encrypted with the archive password when usePassword. The archive is written
// under a temporary name beside it and renamed when complete, so a failed pack never
// replaces a good archive. Failures show "Problem creating archive file - Error" and
// answer false.
bool ZipToArchive(const std::string& sourceFolder, const std::string& archivePath, bool usePassword,
                  bool includeSubfolders);

// Unpacks the archive into the folder (created when missing), giving the archive password
// for entries that need one. Entries with absolute names, ".." components, links or other
// special files are refused, and nothing is written outside the folder; an archive of more
// entries or bytes than packed RAW files may hold is refused whole. Failures and refused
// entries show a message box and answer false; what was unpacked stays.
bool UnzipArchive(const std::string& archivePath, const std::string& targetFolder);

// Every occurrence of the character (compared without regard to case) replaced; the text
// argument receives the result as well.
std::string ReplaceCharacter(std::string& text, std::int16_t characterCode, const std::string& replacement);

// "Run_" + mm-dd-yyyy + "_" + hh-mm-ss (24-hour clock) + ".ptrovarchive".
std::string RunArchiveName(std::time_t when);

// The archive at the end of a run: only when the setting MTsaveArchive is 1, into the
// folder of MTarchiveResultsPath (made when missing, one level). A name already taken gets
// "_2", "_3" ... before the extension; the archive takes its name only when no file has it,
// so no run's archive replaces another's. The archive's path, or an empty text when none was
// written (a failed pack shows "Problem creating archive file - Error").
std::string ArchiveRunOutput(const std::string& outputFolder, bool includeSubfolders, std::time_t when);

// The save command of a results window: packs only when the chosen name ends with
// ".ptrovarchive" (case-sensitive); an existing archive of that name is replaced only by a
// complete new one. A folder that cannot be written is said as such, naming it.
bool SaveResultsArchive(const std::string& sourceFolder, const std::string& chosenPath, bool usePassword,
                        bool includeSubfolders);

// Packs the folder (with its subfolders, encrypted as a saved archive is) into a new archive in
// the target folder, "<stem>.ptrovarchive", or " (2)", " (3)" ... before the extension when the
// name is taken: no file is replaced. Nothing is shown. The archive's path, or empty with the
// failure in words.
std::filesystem::path PackIntoNewArchive(const std::string& sourceFolder, const std::filesystem::path& targetFolder,
                                         const std::string& stem, std::string& failure);

// A fresh temporary folder "ptrov_XXXXXX.tmp" in the per-user temporary folder to unpack into
// (MakeTempFolder: held by this process, so no other copy's clean-up removes it while it is
// open); empty text when it cannot be made.
std::string MakeUnpackFolder();

// A results archive read back for viewing: unpacked into a fresh unpack folder, which goes
// with everything in it when the object goes (the window that shows the results closes);
// one that a crash left behind, held by nobody, goes at the next start (DeleteTempFiles).
class UnpackedResults {
public:
    // Makes the unpack folder and, when the archive exists, unpacks it there (UnzipArchive).
    // When the folder holds a run description ("results.ptrov"), it becomes the current run
    // description, every folder and database it names lying in the unpack folder. Null when
    // no unpack folder can be made.
    static std::unique_ptr<UnpackedResults> Open(const std::string& archivePath);
    ~UnpackedResults();
    UnpackedResults(const UnpackedResults&) = delete;
    UnpackedResults& operator=(const UnpackedResults&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    // Whether the archive unpacked without a failure or a refused entry.
    bool unpacked() const { return unpacked_; }
    // Whether a run description was found and read.
    bool hasRunDescription() const { return hasRunDescription_; }

private:
    explicit UnpackedResults(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::filesystem::path folder_;
    bool unpacked_ = false;
    bool hasRunDescription_ = false;
};

}  // namespace trov::app
