/*
 * Derives short sample labels from file names and writes them into a result folder's index, pie
 * and dendrogram files. WriteWellIndexFiles drives the work: it takes labels from WellLabels or
 * from the caller, fills blanks from item names or numbers, writes indexes.dat, then relabels the
 * pie and the tree. RelabelPie and RelabelDendrogram build the new text in memory, Relabel swaps
 * it in, and the _wells copies written last let RelabelledBefore recognise a relabelled file in
 * the next run. A format that the first name does not fit is remembered for the process in
 * gLabelFormatFellBack, which LabelFormatInUse reads.
 */
#include "app/results/core/well_labels.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>

#include "app/core/helpers.h"
#include "app/core/pattern.h"
#include "app/core/variant_convert.h"
#include "platform/replace_file.h"
#include "platform/text_lines.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

std::string Trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Only the last extension goes: "a.b.raw" gives "a.b", while ".raw" gives an empty label for the
// caller to replace.
std::string BeforeLastDot(const std::string& s) {
    const std::size_t dot = s.rfind('.');
    return Trim(dot == std::string::npos ? s : s.substr(0, dot));
}

// Format 2 needs the separator twice and a dot after it, so with "_" the name "P1_AB_C5.raw" fits
// and "AB_C5.raw" does not. A format outside 0 to 2 fits nothing, which makes WellLabels fall back
// to 0.
bool FitsFormat(const std::string& name, int format, const std::string& d) {
    if (format == 0) return true;
    if (format == 1) return LikeMatch(name, "*" + d + "*.*");
    if (format == 2) return LikeMatch(name, "*" + d + "*" + d + "*.*");
    return false;
}

bool ReadBytes(const fs::path& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Whether the file holds exactly the bytes of another (a relabelled copy written earlier).
bool SameContent(const fs::path& a, const fs::path& b) {
    std::string x, y;
    return ReadBytes(a, x) && ReadBytes(b, y) && x == y;
}

// Copies a file's lines in order, reading them as they are taken (a tree may come from an archive
// padded with millions of empty lines); false when the file has no line left.
class LineCopy {
public:
    explicit LineCopy(const fs::path& file) : in_(file) {}
    bool IsOpen() const { return in_.IsOpen(); }
    bool Take(std::string& line) { return in_.Next(line); }
    bool Copy() {
        std::string line;
        if (!Take(line)) return false;
        Put(line);
        return true;
    }
    void Put(const std::string& line) { out_ += line + "\r\n"; }
    const std::string& text() const { return out_; }

private:
    TextLineReader in_;
    std::string out_;
};

std::string EntryOf(const std::vector<std::string>& entries, int i) {
    return static_cast<std::size_t>(i) <= entries.size() ? entries[static_cast<std::size_t>(i) - 1] : std::to_string(i);
}

// The pie file with each sample's label replaced; false when a line is missing.
bool RelabelPie(const fs::path& file, const std::vector<std::string>& entries, int n, std::string& text) {
    // The first line is not a sample and passes unchanged; the next n lines belong to samples 1 to
    // n in order. Lines after those are not carried into the new text.
    LineCopy copy(file);
    if (!copy.IsOpen() || !copy.Copy()) return false;
    for (int i = 1; i <= n; ++i) {
        std::string line;
        if (!copy.Take(line)) return false;
        // The old label ends at the first space, and the rest of the line is kept with that space:
        // with the entry "A01", "3 0.2 0.8" becomes "A01 0.2 0.8".
        const std::size_t blank = line.find(' ');
        copy.Put(EntryOf(entries, i) + (blank == std::string::npos ? line : line.substr(blank)));
    }
    text = copy.text();
    return true;
}

bool RelabelDendrogram(const fs::path& file, const std::vector<std::string>& entries, int n, bool copyRest,
                       std::string& text) {
    LineCopy copy(file);
    std::string first;
    if (!copy.IsOpen() || !copy.Take(first)) return false;
    // A first line starting with TITLE means three lines stand before the labels, otherwise two.
    // Counting one wrong would overwrite a heading line or leave a number label in place.
    const bool title = first.compare(0, 5, "TITLE") == 0;
    copy.Put(first);
    if (title && !copy.Copy()) return false;
    if (!copy.Copy()) return false;
    for (int i = 1; i <= n; ++i) {
        std::string line;
        if (!copy.Take(line)) return false;
        copy.Put(EntryOf(entries, i));
    }
    // With copyRest the remaining lines are taken until the file ends, however many there are.
    // Without it exactly n - 1 join lines are required, for example 3 for 4 samples, and a shorter
    // file fails.
    if (copyRest) {
        while (copy.Copy()) {
        }
    } else {
        for (int i = 1; i < n; ++i)
            if (!copy.Copy()) return false;
    }
    text = copy.text();
    return true;
}

// Whether `name` is the relabelled copy `wells` of an earlier run whose number-labelled
// original `original` is still there.
bool RelabelledBefore(const fs::path& folder, const char* name, const char* original, const char* wells) {
    // All three conditions are needed. A new run that has written a fresh file under name no
    // longer matches the old wells copy, so that file is taken as the original and not the stale
    // one.
    std::error_code ec;
    return fs::exists(folder / wells, ec) && fs::exists(folder / original, ec) &&
           SameContent(folder / name, folder / wells);
}

// The relabelled text goes in as `name`; the original moves to `original` unless it is
// already the relabelled copy of an earlier run, whose original is kept.
bool Relabel(const fs::path& folder, const char* name, const char* original, bool relabelledBefore,
             const std::string& text) {
    const fs::path file = folder / name;
    // Written beside first, so that a failure leaves the original where it was.
    const fs::path fresh = folder / (std::string(name) + ".new");
    if (ReplaceFileContent(fresh, text) != 0) return false;
    std::error_code ec;
    // On a repeated relabelling the file under name already carries labels, and moving it would
    // overwrite the number-labelled original that the next relabelling has to start from.
    if (!relabelledBefore) {
        fs::rename(file, folder / original, ec);
        if (ec) {
            fs::remove(fresh, ec);
            return false;
        }
    }
    fs::rename(fresh, file, ec);
    if (ec) {
        fs::remove(fresh, ec);
        return false;
    }
    return true;
}

bool CopyWhole(const fs::path& from, const fs::path& to) {
    std::string bytes;
    return ReadBytes(from, bytes) && ReplaceFileContent(to, bytes) == 0;
}

bool Blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// The label of entry k when the rules give none: its item's name without the extension, else
// its whole name, else its number.
std::string FallbackLabel(const std::vector<std::string>& itemNames, std::size_t k) {
    if (k < itemNames.size()) {
        const std::string name = GetFileNamePart(itemNames[k]);
        if (const std::string stem = BeforeLastDot(name); !Blank(stem)) return stem;
        if (!Blank(name)) return Trim(name);
    }
    return std::to_string(k + 1);
}

}  // namespace

namespace {

// Set by WellLabels and kept for the whole process, so a later derivation that asks
// LabelFormatInUse starts from format 0 until ResetLabelFormatFallback clears it.
std::atomic<bool> gLabelFormatFellBack{false};

// Keeps the end of the label, not its start: at length 4, "AB_C005" becomes "C005". A length of 0
// or less leaves nothing.
std::string CutToLength(const std::string& w, std::int16_t maxLength) {
    const std::size_t most = maxLength > 0 ? static_cast<std::size_t>(maxLength) : 0;
    return w.size() > most ? w.substr(w.size() - most) : w;
}

// The run window's identifiers of names already stripped and cut before their extension.
void AutoRunIdents(std::vector<std::string>& entries, bool fits, const WellLabelSettings& settings) {
    // fits is passed on its own because WellLabels has already set the format to 0 when the first
    // name did not fit; the format alone could no longer tell that case, which numbers every
    // sample, from a chosen format 0.
    const std::string& d = settings.separator;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const std::string number = std::to_string(k + 1);
        if (!fits) {
            entries[k] = number;
            continue;
        }
        const std::string whole = entries[k];
        // An empty separator is found at the end of any string, so it is treated as absent. For
        // "P1_AB_C005" last is "C005", rest is "P1_AB" and lastTwo becomes "AB_C005".
        const std::size_t p = d.empty() ? std::string::npos : whole.rfind(d);
        const std::string last = p == std::string::npos ? whole : whole.substr(p + d.size());
        const std::string rest = p == std::string::npos ? whole : whole.substr(0, p);
        const std::size_t q = d.empty() ? std::string::npos : rest.rfind(d);
        const std::string lastTwo = q == std::string::npos ? rest : rest.substr(q + d.size()) + d + last;
        const std::string ident = settings.format == 1 ? last : settings.format == 2 ? lastTwo : whole;
        entries[k] = ident.empty() ? number : CutToLength(ident, settings.maxLength);
    }
}

// Labels that only their names' endings told apart ("scan1.xy", "scan1.csv") keep them; any still
// shared take their pattern's number after a "#".
void KeepApart(std::vector<std::string>& labels, const std::vector<std::string>& withEndings) {
    auto shared = [&labels] {
        std::map<std::string, int> count;
        for (const std::string& label : labels) ++count[label];
        std::vector<bool> marks;
        // An empty label takes its fallback later, not a mark.
        for (const std::string& label : labels) marks.push_back(!Blank(label) && count[label] > 1);
        return marks;
    };
    // For "scan1.xy", "scan1.csv" and "scan2.xy" only the two "scan1" labels get their endings
    // back. The marks are then counted afresh, because two equal names stay equal with endings;
    // "a.xy" twice becomes "a.xy#1" and "a.xy#2".
    std::vector<bool> marks = shared();
    for (std::size_t k = 0; k < labels.size(); ++k)
        if (marks[k] && k < withEndings.size() && !Blank(withEndings[k])) labels[k] = Trim(withEndings[k]);
    marks = shared();
    for (std::size_t k = 0; k < labels.size(); ++k)
        if (marks[k]) labels[k] += "#" + std::to_string(k + 1);
}

}  // namespace

std::int16_t LabelFormatInUse(std::int16_t saved) { return gLabelFormatFellBack ? std::int16_t{0} : saved; }

void ResetLabelFormatFallback() { gLabelFormatFellBack = false; }

std::vector<std::string> WellLabels(const std::vector<std::string>& fileNames, WellLabelSettings& settings) {
    const std::string& d = settings.separator;
    std::vector<std::string> entries;
    entries.reserve(fileNames.size());
    for (const std::string& f : fileNames) entries.push_back(GetFileNamePart(f));
    if (entries.empty()) return entries;
    const bool fits = FitsFormat(entries.front(), settings.format, d);
    if (!fits) {
        settings.format = 0;
        gLabelFormatFellBack = true;
    }
    if (settings.format == 0) StripCommonPrefix(entries);
    // The order matters: the prefix is cut with the extensions still on, the endings are saved
    // next, and only then are the extensions dropped, so KeepApart can give back endings without
    // the common prefix.
    const std::vector<std::string> withEndings = entries;
    for (std::string& e : entries) e = BeforeLastDot(e);
    if (settings.format == 0) KeepApart(entries, withEndings);
    if (settings.rules == WellLabelRules::AutoRun) {
        AutoRunIdents(entries, fits, settings);
        return entries;
    }
    if (settings.format == 0) return entries;
    if (settings.rules == WellLabelRules::SingleSet) {
        // One character over the maximum is tolerated: with a maximum of 12, names of up to 13
        // characters are all left alone, and a single one of 14 makes every label in the list be
        // derived.
        const std::size_t longest = static_cast<std::size_t>(std::max<int>(settings.maxLength, 0)) + 1;
        if (std::none_of(entries.begin(), entries.end(), [&](const std::string& e) { return e.size() > longest; }))
            return entries;
    }
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const std::string number = std::to_string(k + 1);
        const std::string& s = entries[k];
        const std::size_t p = d.empty() ? std::string::npos : s.rfind(d);
        if (p == std::string::npos) {
            entries[k] = number;
            continue;
        }
        std::string w = s.substr(p + d.size());
        const std::string r = s.substr(0, p);
        // For "AB_C005" no second separator is left, so t is all of "AB" and format 2 gives
        // "AB_C005", where AutoRunIdents would give "AB".
        const std::size_t q = r.rfind(d);
        const std::string t = q == std::string::npos ? r : r.substr(q + d.size());
        if (settings.format == 2) w = t + d + w;
        const std::size_t most = settings.maxLength > 0 ? static_cast<std::size_t>(settings.maxLength) : 0;
        if (w.empty()) entries[k] = number;
        else if (w.size() > most) entries[k] = w.substr(w.size() - most);
        else entries[k] = w;
    }
    return entries;
}

std::string LabelFileName(const Pattern& record, const std::string& recordName) {
    if (std::string name = record.fileName(); !Blank(name)) return name;
    if (record.exists("longfilename")) {
        try {
            if (std::string name = ToText(record.item("longfilename")); !Blank(name)) return name;
        } catch (...) {
        }
    }
    return recordName;
}

std::string WellCodeFromFileName(const std::string& name, WellCodeForm form) {
    if (!LikeMatch(name, "*_*_*.*")) return "";
    std::string s = BeforeLastDot(name);
    // The pieces are counted in characters and not cut at underscores, so short parts bring
    // separators along: "a_b_1.raw" gives "_b_1" here and "a_b" below, hence "_b_1a_" in the
    // TailThenPair form.
    const std::string a = s.size() > 4 ? s.substr(s.size() - 4) : s;
    const std::size_t u = s.rfind('_');
    if (u == std::string::npos) return "";
    s = s.substr(0, u);
    const std::string last4 = s.size() > 4 ? s.substr(s.size() - 4) : s;
    if (form == WellCodeForm::LetterThenTail) return last4.substr(0, 1) + a;
    return a + last4.substr(0, 2);
}

bool WriteWellIndexFiles(const WellFilesInput& in, WellLabelSettings& settings, std::vector<std::string>& labels,
                         bool& labelsFromFile) {
    int n = in.numPatterns > 0 ? in.numPatterns : static_cast<int>(in.fileNames.size());
    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) entries.push_back(std::to_string(i));
    if (settings.extract == 0) return true;
    if (!in.fileNames.empty()) labelsFromFile = false;
    if (!labelsFromFile) {
        std::vector<std::string> wells = WellLabels(in.fileNames, settings);
        // settings.format is read after WellLabels, which may have reset it. Multi-set labels in
        // format 0 keep the pattern count: 5 patterns with 4 names give a fifth entry "5", while
        // in the other cases n becomes the 4 names.
        if (settings.format != 0 || settings.rules != WellLabelRules::MultiSet) n = static_cast<int>(in.fileNames.size());
        entries.resize(static_cast<std::size_t>(std::max(n, 0)));
        for (std::size_t k = 0; k < entries.size(); ++k) entries[k] = k < wells.size() ? wells[k] : std::to_string(k + 1);
    }
    if (labels.size() < static_cast<std::size_t>(n)) labels.resize(static_cast<std::size_t>(n));
    std::string index;
    for (int i = 1; i <= n; ++i) {
        const std::size_t k = static_cast<std::size_t>(i - 1);
        if (labelsFromFile) entries[k] = labels[k];
        // An empty label would be an empty line, which the readers of these files skip, so that
        // every later label (and a tree's joins) would move up by one.
        if (Blank(entries[k])) entries[k] = FallbackLabel(in.itemNames, k);
        labels[k] = entries[k];
        index += std::to_string(i) + "\t" + entries[k] + "\r\n";
    }
    const fs::path& folder = in.folder;
    if (ReplaceFileContent(folder / "indexes.dat", index) != 0) return false;

    std::error_code ec;
    if (fs::exists(folder / "pie.dat", ec)) {
        // A pie relabelled before is made again from its number-labelled original.
        const bool before = RelabelledBefore(folder, "pie.dat", "pie_index.dat", "pie_wells.dat");
        std::string pie;
        if (!RelabelPie(folder / (before ? "pie_index.dat" : "pie.dat"), entries, n, pie)) return false;
        if (!Relabel(folder, "pie.dat", "pie_index.dat", before, pie)) return false;
    }
    // The pie is optional but the tree is not: without dendrogram.dat the call answers false,
    // although the index and a present pie have been rewritten by then.
    if (!fs::exists(folder / "dendrogram.dat", ec)) return false;
    const bool before = RelabelledBefore(folder, "dendrogram.dat", "dendrogram_index.dat", "dendrogram_wells.dat");
    std::string tree;
    if (!RelabelDendrogram(folder / (before ? "dendrogram_index.dat" : "dendrogram.dat"), entries, n,
                           settings.rules != WellLabelRules::MultiSet, tree))
        return false;
    if (!Relabel(folder, "dendrogram.dat", "dendrogram_index.dat", before, tree)) return false;
    // The copies are taken from the relabelled files in place, so they match byte for byte;
    // RelabelledBefore depends on that match in the next run.
    if (!CopyWhole(folder / "dendrogram.dat", folder / "dendrogram_wells.dat")) return false;
    if (fs::exists(folder / "pie.dat", ec) && !CopyWhole(folder / "pie.dat", folder / "pie_wells.dat")) return false;
    return true;
}

}  // namespace trov::app
