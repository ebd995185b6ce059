/*
 * Turns a folder of structure files into the matrix and the label file that a run reads.
 * comparePdbFiles lists the folder of the chosen path, sorts and joins the names, and hands them
 * to the comparison installed through SetStructureComparison or, without one, to RcsbCompPdbs. It
 * then writes the labels in the order of that list. Apart from a nonzero result of the comparison,
 * failures are thrown to one catch block, which releases the busy pointer and shows the message.
 */
#include "app/runs/compare_pdb_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "app/core/helpers.h"
#include "app/protein_compare/protein_compare.h"
#include "app/runs/auto_run.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

StructureComparison& Comparison() {
    static StructureComparison comparison;
    return comparison;
}

// Just these two spellings count: "a.Pdb" is passed over.
bool IsStructureName(const std::string& path) { return path.ends_with(".pdb") || path.ends_with(".PDB"); }

class Unable {};

}  // namespace

StructureComparison SetStructureComparison(StructureComparison comparison) {
    return std::exchange(Comparison(), std::move(comparison));
}

bool comparePdbFiles(AutoRun& run, const std::string& path) {
    try {
        const std::string folder = GetFolderPart(path);
        std::error_code ec;
        if (folder.empty() || !fs::is_directory(fs::path(folder), ec)) throw Unable();
        // The folder's files by name without regard to case, as the folder lists them, so that
        // a run lists them in the same order every time.
        std::vector<std::string> files;
        for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            const std::string file = it->path().string();
            if (IsStructureName(file)) files.push_back(file);
        }
        if (ec) throw Unable();
        std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
                return std::tolower(x) < std::tolower(y);
            });
        });
        // Checked before the padding below, whose unsigned subtraction would wrap with more files
        // than the limit.
        if (files.size() > static_cast<std::size_t>(kMaxStructureFiles)) throw Unable();

        run.window.SetBusyPointer(true);
        std::string list;
        for (const std::string& file : files) {
            list += file;
            list += '\0';
            list += ' ';
        }
        // Each name ends in NUL and a space, and one more space follows for every unused place: 3
        // files add 3998. With NULs inside, a reader needs the count to find all the names.
        list.append(static_cast<std::size_t>(kMaxStructureFiles) - files.size(), ' ');
        const std::string matrix = run.fileloc_trov + "correlations.tmp";
        const auto count = static_cast<std::int32_t>(files.size());
        const std::int32_t result = Comparison() ? Comparison()('i', count, list.c_str(), matrix.c_str())
                                                 : RcsbCompPdbs('i', count, list.c_str(), matrix.c_str());
        if (result != 0) {
            MsgBox("Failed to prepare PDB files for analysis.");
            run.window.SetBusyPointer(false);
            return false;
        }

        const fs::path labels = fs::path(run.fileloc_trov) / "labels.dat";
        fs::remove(labels, ec);
        std::ofstream out(labels, std::ios::binary | std::ios::trunc);
        if (!out) throw Unable();
        // fs::remove gives false for a file that is not there, so a structure file without its
        // ".D" companion fails the run.
        for (auto file = files.rbegin(); file != files.rend(); ++file)
            if (!fs::remove(fs::path(*file + ".D"), ec)) throw Unable();
        for (const std::string& file : files) {
            // IsStructureName guarantees the four characters cut here: "1abc.pdb" gives the label
            // "1abc".
            const std::string name = GetFileNamePart(file);
            out << name.substr(0, name.size() - 4) << '\n';
        }
        // Closing flushes, so a failed write shows in the stream state before the run takes the
        // matrix.
        out.close();
        if (!out) throw Unable();
        run.fileloc_frames = matrix;
        run.window.SetBusyPointer(false);
        return true;
    } catch (...) {
        run.window.SetBusyPointer(false);
        MsgBox("Uable to prepare PDB files for analysis.");
        return false;
    }
}

}  // namespace trov::app
