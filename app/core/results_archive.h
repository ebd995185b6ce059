#pragma once
// Results archives (".ptrovarchive"): every file of a run's output folder packed into a ZIP
// archive, protected by the archive password (setting ArchivePassword), and unpacked again.

#include <cstdint>
#include <ctime>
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
// special files are refused, and nothing is written outside the folder. Failures and
// refused entries show a message box and answer false; what was unpacked stays.
bool UnzipArchive(const std::string& archivePath, const std::string& targetFolder);

// Every occurrence of the character (compared without regard to case) replaced; the text
// argument receives the result as well.
std::string ReplaceCharacter(std::string& text, std::int16_t characterCode, const std::string& replacement);

// "Run_" + mm-dd-yyyy + "_" + hh-mm-ss (24-hour clock) + ".ptrovarchive".
std::string RunArchiveName(std::time_t when);

// The archive at the end of a run: only when the setting MTsaveArchive is 1, into the
// folder of MTarchiveResultsPath (created when missing). The archive's path, or an empty
// text when none was written.
std::string ArchiveRunOutput(const std::string& outputFolder, bool includeSubfolders, std::time_t when);

// The save command of a results window: packs only when the chosen name ends with
// ".ptrovarchive" (case-sensitive); an existing archive of that name is replaced only by a
// complete new one.
bool SaveResultsArchive(const std::string& sourceFolder, const std::string& chosenPath, bool usePassword,
                        bool includeSubfolders);

// A fresh folder "ptrov_XXXXXX" in the per-user temporary folder ($TMPDIR, else /tmp) to
// unpack into; empty text when it cannot be made.
std::string MakeUnpackFolder();

}  // namespace trov::app
