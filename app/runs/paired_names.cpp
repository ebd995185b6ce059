/*
 * Decides how the samples of a run's data sets belong together, and reads and rewrites the data
 * matrix whose rows may have to move. PairSets chooses one set whose order stays and compares each
 * other named set of equal size with it through PairRowsByName, which looks the names up in an
 * index built by FileNames. The outcome is a log line, a new order or a text that stops the run. A
 * new order is a list that gives, for each place in the kept set, the row that belongs there, the
 * same form that WriteDataMatrixInOrder takes. PairSets itself touches no file, so applying the
 * order is left to its caller.
 */
#include "app/runs/paired_names.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <string_view>

#include "app/core/given_labels.h"
#include "platform/replace_file.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// Only blanks and tabs are dropped, and a text of nothing else gives an empty string. In " s1 "
// the first kept character is at 1 and the last at 2, so the length is 2 - 1 + 1 = 2.
std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

std::string Folded(std::string_view text) {
    std::string folded(text);
    // Lowers byte by byte. The parameter is unsigned because std::tolower is undefined for the
    // negative values a plain char can hold.
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return folded;
}

// The name without the text from its last dot on, where that is an extension: for a file's name
// whatever follows the dot, for a row's name a short word with a letter in it ("s1.raw", not "1.5").
std::string WithoutExtension(const std::string& name, bool fileName) {
    const auto dot = name.rfind('.');
    // A dot in first place starts the name rather than an extension, so ".raw" stays whole.
    if (dot == std::string::npos || dot == 0) return name;
    if (!fileName) {
        const std::string_view extension = std::string_view(name).substr(dot + 1);
        const auto isWordCharacter = [](unsigned char c) { return std::isalnum(c) != 0; };
        const auto isLetter = [](unsigned char c) { return std::isalpha(c) != 0; };
        // For a row, "s1." and "1.5" stay whole, as nothing or no letter follows the dot; for a
        // file name the same texts become "s1" and "1".
        if (extension.empty() || extension.size() > 6 ||
            !std::all_of(extension.begin(), extension.end(), isWordCharacter) ||
            !std::any_of(extension.begin(), extension.end(), isLetter))
            return name;
    }
    return name.substr(0, dot);
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// A name as it is compared: whole and without its extension (empty where it has none).
struct NameForms {
    std::string whole, stem;
};

// The order of steps counts: blanks go first, then the one-word form, then case, and the stem is
// cut from the result. Files and rows must both pass through here, or their keys would not be
// comparable.
NameForms FormsOf(const std::string& given, bool fileName, bool oneWord, bool folded) {
    std::string name = Trimmed(given);
    if (oneWord) name = ClusterReadableLabel(name);
    if (folded) name = Folded(name);
    std::string stem = WithoutExtension(name, fileName);
    // An empty stem means that there is no extension. Lookups skip it, so a name is not tried
    // twice under the same text.
    if (stem == name) stem.clear();
    return {std::move(name), std::move(stem)};
}

// The files a row names: the first step of the comparison at which it names any (see the header).
class FileNames {
public:
    FileNames(const std::vector<std::string>& files, bool fileNames) {
        // The form number packs two choices: add 2 for one-word and 1 for folded, so form 3 is
        // both. NamedByWhole computes the same number, and the two must agree.
        for (std::size_t form = 0; form < 4; ++form)
            for (std::size_t f = 0; f < files.size(); ++f) {
                const NameForms forms = FormsOf(files[f], fileNames, form >= 2, form % 2 == 1);
                if (forms.whole.empty()) continue;
                // A multimap is needed because several files can share a key: "A.xy" and "a.xy"
                // are two entries under "a.xy" in the folded form.
                whole_[form].emplace(forms.whole, f);
                if (!forms.stem.empty()) stem_[form].emplace(forms.stem, f);
            }
    }

    std::vector<std::size_t> NamedBy(const std::string& row, bool fileName) const {
        std::vector<std::size_t> named = NamedByWhole(row, fileName);
        // A row that gives a file by its path (a Windows one or another) names the file its last part
        // names, the folders before it being where the file was written.
        const std::string name = Trimmed(row);
        const auto separator = name.find_last_of("/\\");
        // The last part of a path is tried only after the full text has named nothing, so a name
        // that merely contains a slash can still match as it stands. A text ending in a separator
        // has no last part and names nothing.
        if (named.empty() && separator != std::string::npos && separator + 1 < name.size())
            named = NamedByWhole(name.substr(separator + 1), fileName);
        return named;
    }

private:
    std::vector<std::size_t> NamedByWhole(const std::string& row, bool fileName) const {
        // The as-written form goes through all three steps before the one-word form is tried at
        // all, so a changed spelling cannot beat a match of the real one.
        for (std::size_t oneWord = 0; oneWord < 2; ++oneWord) {
            NameForms forms[2];
            for (std::size_t folded = 0; folded < 2; ++folded)
                forms[folded] = FormsOf(row, fileName, oneWord == 1, folded == 1);
            if (forms[0].whole.empty()) return {};
            // Step 0 compares whole names, step 1 a whole name with a stem in both directions,
            // step 2 two stems. Row "s1.raw" and file "s1.xy" share nothing in steps 0 and 1 and
            // meet in step 2 through "s1". Case varies inside each step, so a whole name that
            // differs only in case goes before an exact match of stems.
            for (std::size_t step = 0; step < 3; ++step)
                for (std::size_t folded = 0; folded < 2; ++folded) {
                    const std::size_t form = 2 * oneWord + folded;
                    const NameForms& name = forms[folded];
                    std::vector<std::size_t> named;
                    if (step == 0) Add(whole_[form], name.whole, named);
                    if (step == 1) Add(stem_[form], name.whole, named);
                    if (step == 1 && !name.stem.empty()) Add(whole_[form], name.stem, named);
                    if (step == 2 && !name.stem.empty()) Add(stem_[form], name.stem, named);
                    if (named.empty()) continue;
                    // Ascending order lets the caller take front() as the earliest file and list
                    // several files in the order of their set.
                    std::sort(named.begin(), named.end());
                    named.erase(std::unique(named.begin(), named.end()), named.end());
                    return named;
                }
        }
        return {};
    }

    using Index = std::multimap<std::string, std::size_t>;
    static void Add(const Index& index, const std::string& key, std::vector<std::size_t>& named) {
        const auto [first, last] = index.equal_range(key);
        for (auto it = first; it != last; ++it) named.push_back(it->second);
    }

    // By form: as written, folded, one-word, one-word folded.
    Index whole_[4], stem_[4];
};

bool IsFieldSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

// Leading separators are skipped, so " s1,0.5" gives "s1"; a line of separators alone gives an
// empty text.
std::string FirstField(const std::string& line) {
    const auto first = std::find_if_not(line.begin(), line.end(), IsFieldSeparator);
    return std::string(first, std::find_if(first, line.end(), IsFieldSeparator));
}

}  // namespace

// Works in two passes. The first finds the files each row names and whether any row points away
// from its own place. The second gives each file to one row and notes what does not fit. Faults
// are kept only if some row points elsewhere; otherwise the caller can still pair by place.
NamePairing PairRowsByName(const std::vector<std::string>& files, const std::vector<std::string>& rows,
                           const PairedNouns& nouns) {
    NamePairing pairing;
    const FileNames index(files, nouns.namedAreFileNames);
    std::vector<std::vector<std::size_t>> named(rows.size());
    bool elsewhere = false;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        named[r] = index.NamedBy(rows[r], nouns.rowsAreFileNames);
        if (named[r].empty()) continue;
        ++pairing.naming;
        // A row that names its own place, even among others, agrees with the pairing by place.
        if (std::find(named[r].begin(), named[r].end(), r) != named[r].end()) continue;
        if (!elsewhere) {
            elsewhere = true;
            pairing.elsewhere = std::make_pair(r, named[r].front());
        }
    }

    const auto file = [&](std::size_t f) { return nouns.namedAreFileNames ? files[f] : Quoted(Trimmed(files[f])); };
    std::vector<std::string> faults;
    // rows.size() stands for "no row yet", since real rows end one below it.
    std::vector<std::size_t> namedBy(files.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string row = nouns.entry + " " + std::to_string(r + 1) + " " + Quoted(Trimmed(rows[r]));
        if (named[r].empty()) {
            faults.push_back(row + " names no " + nouns.named);
        } else if (named[r].size() > 1) {
            std::string which;
            for (const std::size_t f : named[r]) which += (which.empty() ? "" : ", ") + file(f);
            // The first row to name a file keeps it and later ones become faults. If rows 0 and 2
            // both name s1.xy, the line reads: row 3 "s1" names s1.xy, as row 1 does.
            faults.push_back(row + " names " + std::to_string(named[r].size()) + " " + nouns.named + "s: " + which);
        } else if (const std::size_t f = named[r].front(); namedBy[f] != rows.size()) {
            faults.push_back(row + " names " + file(f) + ", as " + nouns.entry + " " + std::to_string(namedBy[f] + 1) +
                             " does");
        } else {
            namedBy[f] = r;
        }
    }
    // The files left without a row tell where a misnamed row belongs.
    for (std::size_t f = 0; f < files.size(); ++f)
        if (namedBy[f] == rows.size()) faults.push_back("no " + nouns.entry + " names " + file(f));
    // With no faults each row has one file and each file one row, so namedBy holds no placeholder
    // any more and is a true reordering.
    if (faults.empty() && rows.size() == files.size()) {
        pairing.byName = true;
        pairing.rowOf = std::move(namedBy);
    } else if (elsewhere) {
        pairing.faults = std::move(faults);
    }
    return pairing;
}

namespace {

// A sample of a set as a message names it: a file by its name, a row by its number and name.
std::string Sample(const PairedSet& set, std::size_t k) {
    // A place past the end of the names, or in a set without names, is shown by its number alone.
    if (set.fileNames && k < set.names.size()) return set.names[k];
    std::string text = set.entry + " " + std::to_string(k + 1);
    if (k < set.names.size()) text += " " + Quoted(Trimmed(set.names[k]));
    return text;
}

// How the set is paired with the kept one by places, with its first pairs.
std::string ByPlaces(const PairedSet& set, const PairedSet& kept, const NamePairing* pairing) {
    // The reasons are tested in order and the first that holds is told. A null pairing means that
    // no names were compared; if the set has names all the same, their number differs from the
    // kept set's and no reason is added.
    std::string text = "The " + set.entry + "s of " + set.title + " are paired with the " + kept.entry + "s of " +
                       kept.title + " by their places";
    if (set.names.empty())
        text += ", as they carry no names";
    else if (set.placesChosen && pairing && (pairing->elsewhere || pairing->byName))
        text += ", as chosen where told that their names differ";
    else if (pairing && pairing->naming == 0)
        text += ", none of them naming one of those " + kept.entry + "s";
    else if (pairing)
        text += ", as each of them that names one of those " + kept.entry + "s (" + std::to_string(pairing->naming) +
                " of " + std::to_string(set.names.size()) + ") names the " + kept.entry + " at its own place";
    text += ": ";
    constexpr std::size_t kShown = 3;
    // The larger count is used so that a longer set still shows its samples. With 5 samples the
    // text lists three pairs and ends in ", and so on."
    const std::size_t count = std::max(set.names.size(), kept.names.size());
    for (std::size_t k = 0; k < count && k < kShown; ++k)
        text += (k == 0 ? "" : ", ") + Sample(set, k) + " with " + Sample(kept, k);
    text += count > kShown ? ", and so on." : ".";
    // The places of a folder's files are those of their names in its listing, which a number in
    // the names does not order.
    const auto folder = [](const PairedSet& s) { return s.fileNames && s.entry == "file"; };
    if (folder(kept) || folder(set))
        text += " A folder's files have the places of their names in character order (\"sample_10\" before "
                "\"sample_2\").";
    return text;
}

std::string Stop(const PairedSet& set, const PairedSet& kept, const NamePairing& pairing) {
    // Needs elsewhere to be set. Both ways to get here ensure it: faults are kept only when it is,
    // and a pairing by name out of place has at least one row that names another place.
    const auto [r, f] = *pairing.elsewhere;
    const std::string entries = set.entry + "s", named = kept.entry + "s";
    std::string text = "Sorry, the " + entries + " of " + set.title + " name " + named + " of " + kept.title +
                       " other than the " + kept.entry + " at their place (" + Sample(set, r) + " names " +
                       Sample(kept, f) + (kept.fileNames ? ", " + kept.entry + " " + std::to_string(f + 1) : "") + ")";
    // Two different stops share this text: names that do not pair up one to one, and names that do
    // but ask for an order the set cannot take.
    if (!pairing.byName) {
        constexpr std::size_t kShown = 20;
        text += ", but not every " + set.entry + " names one " + kept.entry + " of its own:\r\n";
        for (std::size_t k = 0; k < pairing.faults.size() && k < kShown; ++k) text += "\t" + pairing.faults[k] + "\r\n";
        // With 25 faults, 20 are listed and the last line says "and 5 more."
        if (pairing.faults.size() > kShown)
            text += "\tand " + std::to_string(pairing.faults.size() - kShown) + " more.\r\n";
        text += std::string(kPairedBySample) + ": " + entries + " that name the " + named + " are paired with the " +
                named + " they name, so each " + set.entry + " must name the " + kept.entry +
                " of its sample (with or without its extension). Correct the names, and run again.";
    } else {
        text += ", and the " + entries + " of " + set.title + " cannot be put in another order: a folder is read " +
                "in the name order of its files, a database in the order of its records.\r\n" +
                std::string(kPairedBySample) + ": give the samples names that put them in the same order in " +
                "both sets, and run again.";
    }
    return text + " To pair each " + set.entry + " with the " + kept.entry + " at its place instead, give the " +
           entries + " names that name no " + kept.entry + " of " + kept.title + ", or each the name of the " +
           kept.entry + " at its place.\r\nUnable to continue run.";
}

}  // namespace

SetsPairing PairSets(const std::vector<PairedSet>& sets) {
    SetsPairing out;
    // sets.size() means that none is chosen yet, and both loops end as soon as kept differs from
    // it. The first looks for a named set that cannot be reordered, so that the sets left to move
    // are, where possible, tables.
    std::size_t kept = sets.size();
    for (std::size_t k = 0; k < sets.size() && kept == sets.size(); ++k)
        if (!sets[k].names.empty() && !sets[k].reorderable) kept = k;
    for (std::size_t k = 0; k < sets.size() && kept == sets.size(); ++k)
        if (!sets[k].names.empty()) kept = k;
    if (kept == sets.size()) {
        // A single set has nothing to be paired with, so nothing is logged for it.
        if (sets.size() > 1)
            out.log.push_back("The samples of the data sets carry no names: they are paired by their places, the "
                              "first of each set with the first of the others, and so on.");
        return out;
    }
    const PairedSet& first = sets[kept];
    for (std::size_t k = 0; k < sets.size(); ++k) {
        if (k == kept) continue;
        const PairedSet& set = sets[k];
        // Sets of different sizes cannot match one to one, so their names are not compared at all.
        if (set.names.empty() || set.names.size() != first.names.size()) {
            out.log.push_back(ByPlaces(set, first, nullptr));
            continue;
        }
        // The kept set takes the part of the files and this one that of the rows, so rowOf is
        // indexed by the places of the kept set.
        const NamePairing pairing =
            PairRowsByName(first.names, set.names, PairedNouns{set.entry, first.entry, first.fileNames, set.fileNames});
        bool inPlace = pairing.byName;
        // In place means that rowOf[f] equals f throughout: {0, 1, 2} is in place, {1, 0, 2} is
        // not.
        for (std::size_t f = 0; inPlace && f < pairing.rowOf.size(); ++f) inPlace = pairing.rowOf[f] == f;
        // The user's choice is tested before the stop, so it turns what would end the run into a
        // pairing by places.
        if (set.placesChosen && (!pairing.faults.empty() || (pairing.byName && !inPlace))) {
            out.log.push_back(ByPlaces(set, first, &pairing));
            continue;
        }
        if (!pairing.faults.empty() || (pairing.byName && !inPlace && !set.reorderable)) {
            out.stop = true;
            out.text = Stop(set, first, pairing);
            // Returns at the first set that cannot be paired. Lines logged for earlier sets stay
            // in the result, but later sets are not looked at.
            return out;
        }
        if (!pairing.byName) {
            out.log.push_back(ByPlaces(set, first, &pairing));
            continue;
        }
        std::string text = "The " + set.entry + "s of " + set.title + " name the " + first.entry + "s of " +
                           first.title + ": each " + set.entry + " is paired with the " + first.entry + " it names, ";
        if (inPlace) {
            out.log.push_back(text + "the " + first.entry + " at its own place.");
            continue;
        }
        // Only a table's rows get here: a set that cannot be reordered stopped the run above.
        out.log.push_back(text + "not by its place in the table.");
        // k is the index in sets, not a position among the named ones, so the caller can find the
        // set to reorder.
        out.reorder.emplace_back(k, pairing.rowOf);
    }
    return out;
}

// The file is searched from its end, since the rows are its last filled lines and the head varies
// in length. The output is emptied at once, so a false result leaves it without rows.
bool ReadDataMatrixRows(const fs::path& file, std::size_t rows, DataMatrixRows& out) {
    out = {};
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // The file is opened as binary, so the carriage return of a Windows line end is still
        // there and has to go.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    // Reaching the end also ends the loop above, and only bad() tells a real read error from that.
    if (in.bad()) return false;
    // The rows come last; blank lines hold none.
    std::size_t first = lines.size();
    for (std::size_t found = 0; first > 0 && found < rows;) {
        --first;
        if (!Trimmed(lines[first]).empty()) ++found;
    }
    std::vector<std::string> kept;
    for (std::size_t k = first; k < lines.size(); ++k)
        if (!Trimmed(lines[k]).empty()) kept.push_back(lines[k]);
    // The labels flag, the lambda and the weights flag come before any row.
    if (kept.size() != rows || first < 3) return false;
    out.head.assign(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first));
    out.rows = std::move(kept);
    // The first line is the labels flag. Without a "1" there the first field of a row is no name,
    // so names stays empty although the read succeeded.
    if (Trimmed(out.head.front()) != "1") return true;
    const GivenLabels given = ReadGivenLabels(file.parent_path());
    for (const std::string& row : out.rows) {
        const std::string label = FirstField(row);
        // The names kept as given go by the label as the cluster programs cut it.
        const std::string cut = label.substr(0, kClusterLabelWidth);
        // The shortened label serves only as the key. When no given name is found, the uncut label
        // from the row is used.
        const auto it = given.find(cut);
        out.names.push_back(it == given.end() ? label : it->second);
    }
    return true;
}

// rowOf must hold each row once, as a pairing by name gives it: a row left out would vanish from
// the file and a repeated one would be written twice.
bool WriteDataMatrixInOrder(const fs::path& file, const DataMatrixRows& matrix, const std::vector<std::size_t>& rowOf) {
    std::string text;
    for (const std::string& line : matrix.head) text += line + "\r\n";
    for (const std::size_t r : rowOf) {
        // The whole text is built before anything is written, so a row number out of range leaves
        // the file untouched.
        if (r >= matrix.rows.size()) return false;
        text += matrix.rows[r] + "\r\n";
    }
    return ReplaceFileContent(file, text) == 0;
}

}  // namespace trov::app
