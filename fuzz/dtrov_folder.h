#pragma once
// What the harnesses of the fragment cluster program share: a private working folder that each
// input is laid out in (its parts separated by lines "=====", in the order the harness names them; an empty
// part is a missing file) and a Dialogs sink that shows nothing.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/dialogs/dialogs.h"

namespace fuzzcheck {

namespace fs = std::filesystem;

class QuietDialogs : public trov::DialogsSink {
public:
    bool CreateBar() override { return true; }
    void SetStatus(std::string_view) override {}
    void SetPosition(std::int32_t) override {}
    void DestroyBar() override {}
    void Message(std::string_view, std::string_view) override {}
};

inline std::vector<std::string> SplitParts(std::string_view text) {
    std::vector<std::string> parts(1);
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t end = text.find('\n', p);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        const std::string_view line = text.substr(p, end - p);
        if (line == "=====") {
            parts.emplace_back();
        } else {
            parts.back().append(line);
            parts.back() += '\n';
        }
        p = last ? end : end + 1;
    }
    return parts;
}

struct Folder {
    fs::path dir;
    Folder() : dir(trov::fuzz::Scratch() / "run") {
        fs::create_directories(dir);
        trov::SetDialogsSink(std::make_shared<QuietDialogs>());
    }
    // Empties the folder, makes it the working folder and writes the input's parts.
    void LayOut(const std::uint8_t* data, std::size_t size, const std::vector<std::string>& names) {
        fs::current_path(dir);
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
        const std::vector<std::string> parts = SplitParts(trov::fuzz::AsText(data, size));
        for (std::size_t k = 0; k < parts.size() && k < names.size(); ++k)
            if (!parts[k].empty()) trov::fuzz::WriteBytes(names[k], parts[k]);
    }
};

}  // namespace fuzzcheck
