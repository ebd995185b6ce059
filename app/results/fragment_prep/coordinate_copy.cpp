/*
 * Cleans a ConQuest coordinate file for the run and explains why such a file cannot be read. Both
 * jobs load the whole file, part it into lines that keep their endings, drop the blank lines at
 * the end and strip bracketed esds with the same helper, so the check judges numbers in the form
 * the copy holds. The copy writes the cleaned lines and composes a log note on the first esd. The
 * check walks header, cell and atom lines in turn and stops at the first line out of place. The
 * run preparation makes the copy before the symmetry mapping and asks for the fault only after the
 * mapping has failed.
 */
#include "app/results/fragment_prep/coordinate_copy.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "fragment/coordinate_file.h"

namespace trov::app {

namespace {

// Nothing comes back only when the file cannot be opened; an empty file gives an empty text, which
// the copy then writes as an empty file and counts as a success.
std::optional<std::string> WholeText(const std::string& path) {
    // Binary mode keeps carriage returns, so the copy has the line endings of the source.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An empty line is blank too, and so is one holding only a carriage return, as in a file with CRLF
// endings.
bool Blank(std::string_view line) { return line.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

// The lines of a text, each with its line ending.
std::vector<std::string_view> LinesWithEndings(std::string_view text) {
    // These are views into the caller's text, not copies: the text must outlive them and stay
    // unchanged.
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t stop = text.find('\n', at);
        // A last line without a line feed runs to the end of the text: "a\nb" gives "a\n" and "b".
        const std::size_t next = stop == std::string_view::npos ? text.size() : stop + 1;
        lines.push_back(text.substr(at, next - at));
        at = next;
    }
    return lines;
}

bool NumberCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
}

// The line with each esd in brackets after a number left out, the first item (a label, "CELL")
// as it is. first gets the first number written so, with its esd.
std::string WithoutEsds(std::string_view line, std::string& first) {
    std::string out;
    std::size_t at = 0;
    const std::size_t label = line.find_first_not_of(" \t");
    const std::size_t afterLabel = label == std::string_view::npos ? line.size() : line.find_first_of(" \t", label);
    // A line of one item with nothing after it has no number to clean.
    if (afterLabel == std::string_view::npos) return std::string(line);
    out.append(line.substr(0, afterLabel));
    at = afterLabel;
    while (at < line.size()) {
        const std::size_t open = line.find('(', at);
        if (open == std::string_view::npos) break;
        // Walks back from the bracket over the number before it, but not past what is already
        // copied. In "C1 0.37283(2) 0.5" start ends on the "0" of "0.37283" and close on the ")".
        std::size_t start = open;
        while (start > at && NumberCharacter(line[start - 1])) --start;
        std::size_t close = open + 1;
        while (close < line.size() && line[close] >= '0' && line[close] <= '9') ++close;
        // "(digits)" right after a digit, and then the item's end.
        const bool closed = close < line.size() && line[close] == ')';
        // The bracket must end its item, at a blank, a tab, a line ending or the end of the line;
        // "0.5(2)x" stays as written.
        const bool ended = closed && (close + 1 == line.size() || std::string_view(" \t\r\n").find(line[close + 1]) !=
                                                                     std::string_view::npos);
        const bool esd = start < open && line[open - 1] >= '0' && line[open - 1] <= '9' && close > open + 1 && ended;
        if (!esd) {
            // Copies up to and including the bracket, so that the next search starts after it;
            // otherwise the loop would find the same bracket again.
            out.append(line.substr(at, open + 1 - at));
            at = open + 1;
            continue;
        }
        if (first.empty()) first = std::string(line.substr(start, close + 1 - start));
        // Only the text before the bracket goes out, and copying resumes after the ")": "
        // 0.37283(2) 0.5" becomes " 0.37283 0.5".
        out.append(line.substr(at, open - at));
        at = close + 1;
    }
    out.append(line.substr(std::min(at, line.size())));
    return out;
}

std::string Shown(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    std::string text(line);
    // Cut so that a long line does not swamp the message: 61 characters are shown as the first 60
    // and "...".
    if (text.size() > 60) text = text.substr(0, 60) + "...";
    return "\"" + text + "\"";
}

}  // namespace

bool CopyCoordinateFile(const std::string& from, const std::string& to, std::string& note) {
    // Cleared before anything can fail, so a false result from reading never leaves an earlier
    // file's note.
    note.clear();
    const std::optional<std::string> text = WholeText(from);
    if (!text) return false;
    std::vector<std::string_view> lines = LinesWithEndings(*text);
    while (!lines.empty() && Blank(lines.back())) lines.pop_back();
    std::string copy;
    copy.reserve(text->size());
    std::size_t number = 0, esdLine = 0;
    std::string firstEsd;
    for (std::string_view line : lines) {
        ++number;
        // Header lines are copied untouched, so a bracket in one is never taken for an esd.
        if (fragment::HoldsFragMark(line)) {
            copy.append(line);
            continue;
        }
        std::string esd;
        copy += WithoutEsds(line, esd);
        // Only the first line with an esd is kept for the note; number counts from 1, as an editor
        // does.
        if (!esd.empty() && firstEsd.empty()) {
            firstEsd = esd;
            esdLine = number;
        }
    }
    if (!firstEsd.empty())
        note = "The coordinate file " + from + " gives numbers with their esds in brackets (line " +
               std::to_string(esdLine) + ": " + firstEsd + "): each is read as the value before its bracket (" +
               firstEsd.substr(0, firstEsd.find('(')) + "), as crystallographers write it.";
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << copy;
    // Closed before the stream is tested, since buffered text may fail to reach the disk only now.
    out.close();
    return static_cast<bool>(out);
}

CoordinateFault CoordinateFileFault(const std::string& cor, std::int32_t searchAtoms) {
    const std::optional<std::string> text = WholeText(cor);
    if (!text) return {};
    std::vector<std::string_view> lines = LinesWithEndings(*text);
    while (!lines.empty() && Blank(lines.back())) lines.pop_back();
    // What the walk expects next: a header leads to Cell, a readable cell line to Atoms, and the
    // next header back to Cell.
    enum class Next { Header, Cell, Atoms } next = Next::Header;
    std::string hit;
    std::size_t hitLine = 0;
    std::int32_t atoms = 0;
    auto shortBlock = [&]() -> CoordinateFault {
        // Judges the block just ended, and only once its cell line was read. A searchAtoms of 0 or
        // less means the number is not known, so no count is faulted.
        if (next != Next::Atoms || atoms == searchAtoms || searchAtoms <= 0) return {};
        return {"hit " + hit + " (line " + std::to_string(hitLine) + ") holds " + std::to_string(atoms) +
                    " atom lines, and the search fragment has " + std::to_string(searchAtoms) +
                    " atoms: each hit holds one atom line for each atom of the search fragment.",
                hitLine};
    };
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string_view raw = lines[k];
        std::string esd;
        // The cleaned line is what gets judged, so an esd is no fault; the messages quote the raw
        // line, which the user can find in the file.
        const std::string line = WithoutEsds(raw, esd);
        const std::string where = "line " + std::to_string(k + 1) + " ";
        // Blank lines at the end are already gone, so a blank one met here has something after it.
        if (Blank(line)) return {where + "is blank: a blank line holds nothing only after the last hit.", k + 1};
        if (fragment::HoldsFragMark(std::string_view(line).substr(0, 20))) {
            // A new header closes the block before it, which must be counted before hit, hitLine
            // and atoms are reset below.
            if (CoordinateFault fault = shortBlock(); !fault.empty()) return fault;
            std::string code = line.substr(0, line.find("**FRAG**"));
            while (!code.empty() && (code.back() == ' ' || code.back() == '\t')) code.pop_back();
            // With no code before the mark the search finds nothing, and the minimum turns that
            // into an empty name instead of an out-of-range start.
            hit = code.substr(std::min(code.size(), code.find_first_not_of(" \t")));
            hitLine = k + 1;
            next = Next::Cell;
            atoms = 0;
            continue;
        }
        if (next == Next::Header)
            return {where + "holds " + Shown(raw) +
                        ", where a hit's header (its reference code and \"**FRAG**\") begins the file.",
                    k + 1};
        if (next == Next::Cell) {
            std::array<float, 6> cell{};
            if (!fragment::ReadCorCell(line, cell))
                return {where + "holds " + Shown(raw) + ", where a CELL line of six numbers follows the header of hit " +
                            hit + ".",
                        k + 1};
            next = Next::Atoms;
            continue;
        }
        // Symmetry lines after the cell are passed over and do not count as atoms.
        if (fragment::FirstToken4(line) == "SYMM") continue;
        fragment::CorAtom atom;
        if (!fragment::ReadCorAtom(line, atom))
            return {where + "holds " + Shown(raw) + ", which is no atom line (a label and three coordinates) of hit " +
                        hit + ".",
                    k + 1};
        // Counts only when the fragment's size is known. With 5 search atoms the sixth atom line
        // is faulted here at its own line, with moreAtoms set; a block of 4 is faulted by
        // shortBlock at its header's line.
        if (searchAtoms > 0 && ++atoms > searchAtoms)
            return {where + "holds " + Shown(raw) + ", an atom line of hit " + hit + " beyond the " +
                        std::to_string(searchAtoms) + " atoms of the search fragment.",
                    k + 1, true};
    }
    // The last block has no header after it to trigger the count, so it is judged here.
    return shortBlock();
}

// The run preparation calls this only for at least one hit but fewer than kFewestHits; a file with
// no header is left for the mapping to refuse.
std::string TooFewHitsText(const std::string& cor, std::int32_t hits) {
    return "Sorry, the search " + cor + " holds " + std::to_string(hits) + (hits == 1 ? " hit" : " hits") +
           ", and the fragment cluster program clusters " + std::to_string(kFewestHits) +
           " or more (the structures of CIF files joined to the search count as hits), so nothing was clustered.\r\n"
           "Search again in ConQuest for more hits, or join structures of your own as CIF files (\"Select CIFs to "
           "include in calculation\" in Run On...).";
}

}  // namespace trov::app
