#pragma once
// A text file read line by line, the way the routines read their units: each line without its
// end ("\r\n" or "\n"), with stepping back one line and rewinding. The file is read whole when
// it is opened, so it may be replaced on disk while it is read.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/list_directed.h"

namespace trov::fragment {

// A text file written with stdio, closed when it goes out of scope.
struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using OutFile = std::unique_ptr<std::FILE, FileCloser>;

// One line and its "\n".
inline void PutLine(std::FILE* out, std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
}

class LineFile {
public:
    LineFile() = default;
    explicit LineFile(const std::filesystem::path& file) { Open(file); }

    // False when the file cannot be read (a folder counts as such); the file is then closed.
    bool Open(const std::filesystem::path& file);
    bool IsOpen() const { return open_; }
    void Close();

    // The next line; false at the end of the file.
    bool ReadLine(std::string& line);
    // Back over the line read last; nothing at the start.
    void Backspace() { if (next_ > 0) --next_; }
    void Rewind() { next_ = 0; }
    bool AtEnd() const { return next_ >= lines_.size(); }
    // Lines read so far; a position to come back to.
    std::size_t Position() const { return next_; }
    void Seek(std::size_t position) { next_ = position < lines_.size() ? position : lines_.size(); }

    // List-directed reads that go on over the following lines.
    ListReader Reader() {
        return ListReader([this](std::string& line) { return ReadLine(line); });
    }

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    bool open_ = false;
};

}  // namespace trov::fragment
