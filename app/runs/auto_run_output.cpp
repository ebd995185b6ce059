/*
 * Decides whether a run may write into the chosen folder and removes what an earlier run left
 * there. The locations are compared first; then one pass over the folder collects its files and
 * looks for TROVlog.txt, the sign of an earlier run. Without that log nothing is deleted. The
 * listing is complete before the first deletion, so a folder that cannot be read to its end loses
 * nothing.
 */
#include "app/runs/auto_run_output.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void NotWritableMessage() {
    MsgBox("Error: The selected output folder is not writable. Please select a different location.\n"
           "For best results, create a new, empty folder.");
}

}  // namespace

bool SameRunLocation(const std::string& dataLocation, const std::string& outputLocation) {
    // The text comparison catches spellings that differ in case alone. The resolved one catches
    // "/a/b/../c/" against "/a/c" where b is a plain folder; a path that cannot be resolved counts
    // as different.
    if (Lower(dataLocation) == Lower(outputLocation)) return true;
    std::error_code e1, e2;
    const fs::path a = fs::weakly_canonical(fs::path(dataLocation), e1);
    const fs::path b = fs::weakly_canonical(fs::path(outputLocation), e2);
    if (e1 || e2) return false;
    auto plain = [](fs::path p) {
        std::string s = p.string();
        while (s.size() > 1 && s.back() == '/') s.pop_back();
        return s;
    };
    return plain(a) == plain(b);
}

AutoRunOutputCheck PrepareAutoRunOutput(const std::string& dataLocation, std::string& outputLocation) {
    if (SameRunLocation(dataLocation, outputLocation)) {
        MsgBox("Sorry, the input and output folders cannot be set to the same location.");
        return AutoRunOutputCheck::SameAsData;
    }
    std::error_code ec;
    const fs::path folder(outputLocation);
    if (!fs::is_directory(folder, ec)) {
        NotWritableMessage();
        return AutoRunOutputCheck::NotWritable;
    }
    // The caller's string changes here, so Declined and a later NotWritable leave it with the
    // separator too.
    if (outputLocation.empty() || outputLocation.back() != '/') outputLocation += '/';

    // Only the files directly in the folder; a link counts as itself.
    std::vector<fs::path> files;
    bool earlierRun = false;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_status status = it->symlink_status(ec);
        if (ec) break;
        if (!fs::is_regular_file(status) && !fs::is_symlink(status)) continue;
        files.push_back(it->path());
        if (fs::is_regular_file(status) && it->path().filename() == "TROVlog.txt") earlierRun = true;
    }
    // A failed step turns the iterator into the end, so only ec tells a broken listing from a
    // complete one.
    if (ec) {
        NotWritableMessage();
        return AutoRunOutputCheck::NotWritable;
    }
    if (!earlierRun) return AutoRunOutputCheck::Ready;

    const Settings& s = Prefs();
    if (AppTitle() != "ZenTROV 2" && s.ZTwarnOnFileDelete == 1) {
        const MsgAnswer answer =
            MsgBox("Warning: The selected output folder already contains some " + AppTitle() + " output files.\n" +
                       "These will be deleted if you continue.\n" +
                       "To prevent this, select No and choose another output location.",
                   MsgStyle::YesNo);
        if (answer != MsgAnswer::Yes) return AutoRunOutputCheck::Declined;
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string name = Lower(file.filename().string());
        if (!IsRunOutputFileName(name) || name == "targets.txt") continue;
        if ((name == "errorlog.txt" || name == "trovlog.txt") && s.ZTcanDeleteLogfile != 1) continue;
        // remove also gives False, without an error, for a file that has gone since the listing;
        // that ends as NotWritable as well.
        if (!fs::remove(file, ec) || ec) {
            NotWritableMessage();
            return AutoRunOutputCheck::NotWritable;
        }
    }
    return AutoRunOutputCheck::Ready;
}

}  // namespace trov::app
