/*
 * Keeps text files in memory under unit numbers and does the reading, positioning, writing and
 * saving on them. Open loads the file's text into a Unit in the units_ map, the reads and writes
 * then work at that Unit's pos, and Flush or Close brings changed text back to disk through Save.
 * A write marks the unit dirty, which decides whether Save touches the disk, and gives it a new
 * version number. Paths that could not be created or saved gather in failures_ until
 * TakeWriteFailures hands them over, which has to happen before the table is destroyed.
 */
#include "cluster/engine/units.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "cluster/engine/chunk_team.h"
#include "platform/huge_pages.h"

namespace fs = std::filesystem;

namespace trovclus {

namespace {

// The carriage return counts as a blank, so files with CRLF line ends parse like others; the line
// feed is left out because callers treat it as the end of a line.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

bool LoadFile(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // A regular file is read whole into a string of its size: a matrix file of tens of
    // megabytes is not copied through a growing buffer.
    std::error_code ec;
    // If the size cannot be taken, file_size sets ec and returns a huge number, hence the test of
    // ec before size is used.
    const auto size = fs::is_regular_file(path, ec) ? fs::file_size(path, ec) : 0;
    if (!ec && size > 0) {
        trov::ReserveLarge(text, static_cast<std::size_t>(size));
        text.resize(static_cast<std::size_t>(size));
        in.read(text.data(), static_cast<std::streamsize>(size));
        // The file may have become shorter since its size was taken; the string is cut to what was
        // really read.
        text.resize(static_cast<std::size_t>(in.gcount()));
        if (in.bad()) return false;
        // Whatever grew after the size was taken is read on as before.
        in.clear();
        std::ostringstream rest;
        rest << in.rdbuf();
        text += std::move(rest).str();
        return true;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    text = std::move(ss).str();
    return true;
}

// Fixes the name against the folder that is current now, so a later change of folder does not move
// the unit's file, and resolves "." and ".." parts so that UnitOf can compare paths as they stand.
fs::path Absolute(const fs::path& name) {
    std::error_code ec;
    auto p = fs::absolute(name, ec);
    return ec ? name : p.lexically_normal();
}

// The whole token must be a finite number: "1.5x", "nan" and a value beyond the float range such
// as 1e50 fail. from_chars takes no leading plus, so that is skipped first. For "1.5D-3" the first
// try stops at the D, and the copy "1.5e-3" then gives 0.0015.
bool ParseReal(const char* first, const char* last, float& value) {
    if (first < last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec == std::errc() && end == last) return std::isfinite(value);
    // Exponents written with "D" as some writers of matrices do.
    std::string copy(first, last);
    bool swapped = false;
    for (char& c : copy)
        if (c == 'd' || c == 'D') {
            c = 'e';
            swapped = true;
        }
    if (!swapped) return false;
    auto r = std::from_chars(copy.data(), copy.data() + copy.size(), value);
    return r.ec == std::errc() && r.ptr == copy.data() + copy.size() && std::isfinite(value);
}

// There is no second try as in ParseReal: "3.0" fails because parsing stops at the point.
bool ParseInt(const char* first, const char* last, std::int32_t& value) {
    if (first < last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last && first != last;
}

}  // namespace

// An exception leaving a destructor would end the program, so it is dropped here.
UnitTable::~UnitTable() {
    try {
        CloseAll(true);
    } catch (...) {
    }
}

UnitTable::Unit* UnitTable::Find(int unit) {
    auto it = units_.find(unit);
    return it == units_.end() ? nullptr : &it->second;
}

bool UnitTable::Open(int unit, const fs::path& name, OpenStatus status, bool append) {
    // Closing first saves what the unit held, so opening the same file again on this unit reads
    // back its latest lines.
    Close(unit, true);
    Unit u;
    u.version = Changed();
    if (status != OpenStatus::Scratch) {
        u.path = Absolute(name);
        std::error_code ec;
        const bool exists = fs::exists(u.path, ec);
        bool created = true;
        if (exists) {
            if (!LoadFile(u.path, u.text)) {
                if (status == OpenStatus::Old) return false;
                // Something of that name that cannot be read (a folder, say) cannot be
                // written either.
                created = false;
            }
        } else if (status == OpenStatus::Old) {
            return false;
        } else {
            // Creates the empty file at once, so a place that cannot be written to shows up now
            // and not at the first save.
            std::ofstream create(u.path, std::ios::binary);
            created = static_cast<bool>(create);
        }
        if (!created) {
            Failed(u.path);
            // Marked dirty although nothing was written, so that Flush and Close try the file
            // again and report its failure.
            u.dirty = true;
            u.pos = 0;
            units_[unit] = std::move(u);
            return false;
        }
    }
    u.pos = append ? u.text.size() : 0;
    units_[unit] = std::move(u);
    return true;
}

void UnitTable::Failed(const fs::path& path) {
    for (const auto& p : failures_)
        if (p == path) return;
    failures_.push_back(path);
}

std::vector<fs::path> UnitTable::TakeWriteFailures() {
    std::vector<fs::path> out;
    out.swap(failures_);
    return out;
}

// Scratch units and unchanged ones succeed without touching the disk.
bool UnitTable::Save(Unit& u) {
    if (u.path.empty() || !u.dirty) return true;
    std::ofstream out(u.path, std::ios::binary | std::ios::trunc);
    out.write(u.text.data(), static_cast<std::streamsize>(u.text.size()));
    // Closed before the test, because buffered text may reach the disk, and fail, as late as here.
    out.close();
    if (!out) {
        // dirty stays set, so a later Flush or Close tries again.
        Failed(u.path);
        return false;
    }
    u.dirty = false;
    return true;
}

bool UnitTable::Flush(int unit) {
    Unit* u = Find(unit);
    return !u || Save(*u);
}

// With keep false the file itself is deleted and unsaved lines go with it. The unit leaves the
// table even when saving failed; the path then stands in failures_.
bool UnitTable::Close(int unit, bool keep) {
    auto it = units_.find(unit);
    if (it == units_.end()) return true;
    Unit& u = it->second;
    bool saved = true;
    if (!u.path.empty()) {
        if (!keep) {
            std::error_code ec;
            fs::remove(u.path, ec);
        } else {
            saved = Save(u);
        }
    }
    units_.erase(it);
    return saved;
}

void UnitTable::CloseAll(bool keep) {
    while (!units_.empty()) Close(units_.begin()->first, keep);
}

bool UnitTable::IsOpen(int unit) const { return units_.count(unit) != 0; }

// Scratch units have no path and are passed over; the lowest unit number wins when a file is open
// twice.
int UnitTable::UnitOf(const fs::path& name) const {
    const fs::path p = Absolute(name);
    for (const auto& [n, u] : units_)
        if (!u.path.empty() && u.path == p) return n;
    return 0;
}

void UnitTable::Write(int unit, std::string_view line) {
    Unit* u = Find(unit);
    if (!u) {
        Open(unit, "fort." + std::to_string(unit), OpenStatus::Unknown);
        // Looked up again since Open put a new Unit in the map, which it does even when it returns
        // false for a file it cannot create.
        u = Find(unit);
        if (!u) return;
    }
    // Drops whatever follows the position: after a Rewind, a unit of three lines is left with just
    // the new one.
    u->text.resize(u->pos);
    u->text.append(line);
    u->text.push_back('\n');
    u->pos = u->text.size();
    u->dirty = true;
    u->version = Changed();
}

void UnitTable::Rewind(int unit) {
    if (Unit* u = Find(unit)) u->pos = 0;
}

void UnitTable::Backspace(int unit) {
    Unit* u = Find(unit);
    if (!u || u->pos == 0) return;
    // Below 2 the subtraction further down would wrap round, and at most one line can lie before
    // the position.
    if (u->pos < 2) {
        u->pos = 0;
        return;
    }
    // The character at pos - 1 normally ends the line to step back over, so the search starts
    // before it. With the lines "ab" and "cd" the position is 6, the search from 4 finds the line
    // end at 2, and reading resumes at 3.
    auto p = u->text.rfind('\n', u->pos - 2);
    u->pos = p == std::string::npos ? 0 : p + 1;
}

void UnitTable::EndFile(int unit) {
    Unit* u = Find(unit);
    if (!u) return;
    u->text.resize(u->pos);
    u->dirty = true;
    u->version = Changed();
}

bool UnitTable::ReadLine(int unit, std::string& line) {
    Unit* u = Find(unit);
    if (!u || u->pos >= u->text.size()) return false;
    auto e = u->text.find('\n', u->pos);
    // A last line without a line end is still returned, and the position then stays at the end of
    // the text.
    if (e == std::string::npos) e = u->text.size();
    std::size_t end = e;
    if (end > u->pos && u->text[end - 1] == '\r') --end;
    line.assign(u->text, u->pos, end - u->pos);
    u->pos = e < u->text.size() ? e + 1 : e;
    return true;
}

// The position moves on even after End or Bad, past the line where reading stopped, so the next
// read starts on a fresh line. Asked for three values from the lines "1 2", "3 4" and "5", it
// takes 1, 2 and 3, passes over the 4 and stops before the 5. Values parsed before a failure stay
// in out.
template <class T, class Parse>
ReadResult UnitTable::ReadValues(int unit, T* out, int count, std::ptrdiff_t stride, Parse parse) {
    Unit* u = Find(unit);
    if (!u) return ReadResult::End;
    const char* base = u->text.data();
    const char* p = base + u->pos;
    const char* end = base + u->text.size();
    int got = 0;
    ReadResult result = ReadResult::Ok;
    while (got < count) {
        while (p < end && (IsSeparator(*p) || *p == '\n')) ++p;
        if (p >= end) {
            result = ReadResult::End;
            break;
        }
        const char* t = p;
        while (p < end && !IsSeparator(*p) && *p != '\n') ++p;
        if (!parse(t, p, out[got * stride])) {
            result = ReadResult::Bad;
            break;
        }
        ++got;
    }
    // The rest of the last line belongs to this read.
    while (p < end && *p != '\n') ++p;
    if (p < end) ++p;
    u->pos = static_cast<std::size_t>(p - base);
    return result;
}

ReadResult UnitTable::ReadReals(int unit, float* out, int count, std::ptrdiff_t stride) {
    return ReadValues(unit, out, count, stride, ParseReal);
}

ReadResult UnitTable::ReadInts(int unit, std::int32_t* out, int count, std::ptrdiff_t stride) {
    return ReadValues(unit, out, count, stride, ParseInt);
}

ReadResult UnitTable::ReadRealRows(int unit, float* out, int rows, int count, std::ptrdiff_t stride,
                                   std::ptrdiff_t rowStride) {
    Unit* u = Find(unit);
    if (!u) return ReadResult::End;
    // u->pos is not moved until the side-by-side way has succeeded, so this fallback starts from
    // the same place wherever it is called below.
    auto oneByOne = [&] {
        for (int r = 0; r < rows; ++r) {
            const ReadResult got = ReadReals(unit, out + r * rowStride, count, stride);
            if (got != ReadResult::Ok) return got;
        }
        return ReadResult::Ok;
    };
    constexpr long kSideBySide = 100000;  // values below which threads cost more than they save
    // The product is formed as a long: 300 rows of 300 values, 90000, are read one by one, 400
    // rows of 400 side by side.
    if (rows < 2 || count < 1 || static_cast<long>(rows) * count < kSideBySide) return oneByOne();

    // Where every read is one line, read r is line r from here: each line must give count
    // values before its end. Anything else (blank lines, reads over several lines, a value that
    // does not parse) goes the one-by-one way from the start, with its own outcome.
    const char* base = u->text.data();
    const char* end = base + u->text.size();
    std::vector<const char*> starts(static_cast<std::size_t>(rows) + 1);
    const char* p = base + u->pos;
    for (int r = 0; r < rows; ++r) {
        // There are fewer lines than rows; the ordinary reads then settle which result that gives.
        if (p >= end) return oneByOne();
        starts[static_cast<std::size_t>(r)] = p;
        const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        p = nl ? static_cast<const char*>(nl) + 1 : end;
    }
    starts[static_cast<std::size_t>(rows)] = p;
    constexpr int kRowChunk = 64;
    std::atomic<bool> fits{true};
    ChunkTeam team(ChunkTeam::Limit());
    // The division rounds up so that a part chunk counts: 130 rows make 3 chunks, the last holding
    // rows 128 and 129.
    team.Run((rows + kRowChunk - 1) / kRowChunk, [&](int chunk) {
        const int r1 = std::min(rows, (chunk + 1) * kRowChunk);
        // Once one line does not fit, the side-by-side values are given up, so other chunks may
        // stop early. Relaxed order is enough for that hint, as the flag guards no other data.
        for (int r = chunk * kRowChunk; r < r1 && fits.load(std::memory_order_relaxed); ++r) {
            const char* q = starts[static_cast<std::size_t>(r)];
            const char* lineEnd = starts[static_cast<std::size_t>(r) + 1];
            if (lineEnd > q && lineEnd[-1] == '\n') --lineEnd;
            float* row = out + r * rowStride;
            int got = 0;
            while (got < count) {
                while (q < lineEnd && IsSeparator(*q)) ++q;
                if (q >= lineEnd) break;
                const char* t = q;
                while (q < lineEnd && !IsSeparator(*q)) ++q;
                if (!ParseReal(t, q, row[got * stride])) break;
                ++got;
            }
            // A blank line, too few values or a bad token end up here; surplus values on a line
            // are ignored, as in ReadValues.
            if (got < count) fits.store(false, std::memory_order_relaxed);
        }
    });
    if (!fits.load()) return oneByOne();
    u->pos = static_cast<std::size_t>(starts[static_cast<std::size_t>(rows)] - base);
    return ReadResult::Ok;
}

int UnitTable::CountValueLines(int unit) {
    Unit* u = Find(unit);
    if (!u) return 0;
    int n = 0;
    bool value = false;
    for (char c : u->text) {
        if (c == '\n') {
            if (value) ++n;
            value = false;
        } else if (!IsSeparator(c)) {
            value = true;
        }
    }
    // Counts a last line that has values but no line end.
    if (value) ++n;
    u->pos = 0;
    return n;
}

// Changed counts up from 1, so 0 cannot be the version of an open unit.
std::uint64_t UnitTable::Version(int unit) const {
    auto it = units_.find(unit);
    return it == units_.end() ? 0 : it->second.version;
}

std::string UnitTable::Content(int unit) const {
    auto it = units_.find(unit);
    return it == units_.end() ? std::string() : it->second.text;
}

}  // namespace trovclus
