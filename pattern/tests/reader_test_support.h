/*
 * Gives the reader tests their inputs and their yardstick: bytes are assembled in a string,
 * written into a private folder and handed to a reader by path, while an external program's output
 * for the same file is parsed into rows of numbers. MakeRaw101 builds on ByteWriter, and the bytes
 * it holds can go on to DamagedCopies or to TempDir::Write. The real-data and xyconv helpers have
 * their own presence checks, which a test calls first so that it can skip. Folders live as long as
 * their TempDir object, so paths taken from one must not outlive it.
 */
#pragma once
// Test support for the file readers: private temporary folders, little-endian file builders,
// the real instrument files and the independent reader xyconv.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace trov::readertest {

namespace fs = std::filesystem;

// A fresh private folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "trov_readers_XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs the writable buffer, and
        // pattern holds the real folder name only after the call.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing, which
        // in a destructor would end the process.
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    // Embedded NUL bytes survive because the length comes from the view. The stream closes on
    // return, so a caller can open the returned path at once; a file of the same name is replaced.
    std::string Write(const std::string& name, std::string_view bytes) const {
        const fs::path p = path_ / name;
        std::ofstream out(p, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }

private:
    fs::path path_;
};

inline std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds a binary file by placing little-endian values at offsets; the file grows as needed.
class ByteWriter {
public:
    explicit ByteWriter(std::size_t size = 0) : bytes_(size, '\0') {}
    template <class T> ByteWriter& Put(std::size_t offset, T value) {
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));  // the test machines are little-endian
        // Grow comes before data() is taken, because a resize may move the buffer.
        Grow(offset + sizeof(T));
        std::memcpy(bytes_.data() + offset, raw, sizeof(T));
        return *this;
    }
    ByteWriter& Text(std::size_t offset, std::string_view text) {
        Grow(offset + text.size());
        std::memcpy(bytes_.data() + offset, text.data(), text.size());
        return *this;
    }
    template <class T> ByteWriter& Append(T value) { return Put(bytes_.size(), value); }
    std::size_t size() const { return bytes_.size(); }
    const std::string& bytes() const { return bytes_; }

private:
    void Grow(std::size_t n) {
        if (bytes_.size() < n) bytes_.resize(n, '\0');
    }
    std::string bytes_;
};

inline fs::path RealDataDir() { return fs::path(TROV_REAL_DATA_DIR); }
inline bool HaveRealData() { return fs::exists(RealDataDir() / "BT86.raw"); }

// Every real file except the folder's description.
inline std::vector<fs::path> RealFiles() {
    std::vector<fs::path> files;
    if (!fs::exists(RealDataDir())) return files;
    for (const auto& e : fs::directory_iterator(RealDataDir()))
        if (e.is_regular_file() && e.path().filename() != "README.md") files.push_back(e.path());
    // Directory order is unspecified; sorting makes runs repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

constexpr const char* kXyconv = "/usr/bin/xyconv";
inline bool HaveXyconv() { return access(kXyconv, X_OK) == 0; }

// The rows of the first data block that xyconv writes for a file, each a list of columns.
// Started with an argument vector; no shell sees the file name.
inline std::vector<std::vector<double>> XyconvRows(const fs::path& file) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = kXyconv, input = file.string(), output = "-";
    char* argv[] = {program.data(), input.data(), output.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, kXyconv, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its copy of the write end; while it stayed open, the read loop below would
    // never see the end of the output.
    close(pipeFds[1]);
    std::string text;
    char buffer[65536];
    // The pipe is emptied before waitpid, since a child blocked on a full pipe would never exit.
    ssize_t got;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    close(pipeFds[0]);
    // No child exists when the spawn failed, so there is nothing to wait for.
    if (rc != 0) return {};
    int status = 0;
    waitpid(pid, &status, 0);

    std::vector<std::vector<double>> rows;
    std::istringstream lines(text);
    std::string line;
    int blocks = 0;
    while (std::getline(lines, line)) {
        // The second block heading ends the parse; other lines starting with # are skipped, and
        // output without such a heading is read to its end.
        if (line.rfind("### block", 0) == 0 && ++blocks > 1) break;
        if (line.empty() || line[0] == '#') continue;
        std::vector<double> row;
        std::istringstream fields(line);
        std::string f;
        while (std::getline(fields, f, '\t')) row.push_back(std::strtod(f.c_str(), nullptr));
        rows.push_back(row);
    }
    return rows;
}

// A version 3 ("RAW1.01") diffractometer file of one range with counts value(i).
template <class Value> ByteWriter MakeRaw101(std::int32_t n, double start, double step, Value value,
                                           const char* sample = "sample") {
    // The two header parts take 712 + 304 = 1016 bytes, so Append puts the first count at 1016 and
    // count i at 1016 + 4 * i; n = 3 gives a file of 1028 bytes.
    ByteWriter w(712 + 304);
    w.Text(0, "RAW1.01").Text(16, "03/04/10").Text(26, "20:59:14").Text(36, "user").Text(108, "site");
    w.Text(326, sample).Text(386, "comment");
    w.Put<std::int32_t>(548, 10).Put<std::int32_t>(556, 1).Put<float>(564, 217.5f).Put<std::int32_t>(580, 2);
    w.Put<double>(616, 1.54184).Put<double>(624, 1.5406).Put<double>(632, 1.54439).Put<double>(640, 1.39222);
    w.Put<double>(648, 0.5).Put<float>(660, 0.1f).Put<float>(664, 120.0f);
    w.Put<std::int32_t>(716, n).Put<double>(728, start);
    w.Put<double>(752, 9999).Put<double>(760, 1.25).Put<double>(768, 9999);
    w.Put<std::int32_t>(808, 5).Put<double>(888, step).Put<std::int32_t>(936, 40).Put<std::int32_t>(940, 30);
    w.Put<std::int32_t>(964, 4).Put<std::int32_t>(968, 0);
    for (std::int32_t i = 0; i < n; ++i) w.Append<float>(static_cast<float>(value(i)));
    return w;
}

// Damaged copies of a file: cut at several lengths, and with random bytes overwritten.
inline std::vector<std::string> DamagedCopies(const std::string& bytes, unsigned seed, int randomCopies = 12) {
    std::vector<std::string> copies;
    const std::size_t n = bytes.size();
    // Cuts longer than the file are dropped below. Short input repeats some lengths, and under ten
    // bytes n - n / 10 equals n, so that copy is whole.
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64},
                            std::size_t{511}, std::size_t{700}, std::size_t{1015}, n / 3, n / 2, n - n / 10,
                            n > 0 ? n - 1 : 0})
        if (cut <= n) copies.push_back(bytes.substr(0, cut));
    std::mt19937 random(seed);
    for (int k = 0; k < randomCopies; ++k) {
        std::string copy = bytes;
        // Empty input leaves no position to change, and random() % n would divide by zero.
        if (copy.empty()) break;
        const int changes = 1 + static_cast<int>(random() % 64);
        for (int c = 0; c < changes; ++c) {
            // Favour the header, where the counts and offsets live.
            const std::size_t at = (random() % 2 ? random() % std::min<std::size_t>(n, 1100) : random() % n);
            copy[at] = static_cast<char>(random() % 4 == 0 ? 0xFF : random() & 0xFF);
        }
        copies.push_back(copy);
    }
    std::string noise(n, '\0');
    for (char& c : noise) c = static_cast<char>(random() & 0xFF);
    copies.push_back(noise);
    return copies;
}

}  // namespace trov::readertest
