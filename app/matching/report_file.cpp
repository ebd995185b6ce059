#include "app/matching/report_file.h"

#include <cstdio>
#include <stdexcept>

namespace trov::app {

ReportFile::ReportFile(const std::filesystem::path& path) : file_(path) {}

bool ReportFile::Open() {
    open_ = file_.Open() == 0;
    return open_;
}

void ReportFile::Line(const std::string& text) {
    std::FILE* f = open_ ? file_.file() : nullptr;
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fputs("\r\n", f) < 0)
        throw std::runtime_error("write");
}

std::int16_t ReportFile::Commit() { return open_ && file_.Commit() == 0 ? 0 : 1; }

}  // namespace trov::app
