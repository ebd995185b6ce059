// XRDML files of diffractometers: the 2-theta range and the intensities of the first scan, read
// line by line as the instrument software writes them (elements indented with tabs, all
// intensities on one line). Lines end at a carriage return and line feed, either alone, or both.

#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/pattern.h"
#include "app/core/variant_convert.h"
#include "pattern/io/byte_reader.h"
#include "pattern/io/text_scan.h"

namespace trov::app {

namespace {

constexpr std::string_view kPositionsLine = "<positions axis=\"2Theta\" unit=\"deg\">";
constexpr std::string_view kIntensitiesStart = "<intensities unit=";
// The opening and closing tags around the start and end positions.
constexpr std::size_t kStartOpen = 15, kStartClose = 16;  // <startPosition>, </startPosition>
constexpr std::size_t kEndOpen = 13, kEndClose = 14;      // <endPosition>, </endPosition>
constexpr std::size_t kMaxIntensities = 32767;

struct XrdmlFailure {};

class XrdmlLines {
public:
    explicit XrdmlLines(std::string_view data) : lines_(data, 0, true) {}
    // The next line without its tabs; XrdmlFailure at the end of the file.
    std::string Next() {
        std::string_view raw;
        if (!lines_.Next(raw)) throw XrdmlFailure{};
        std::string line;
        line.reserve(raw.size());
        for (char c : raw)
            if (c != '\t') line.push_back(c);
        return line;
    }

private:
    pattern::io::LineCursor lines_;
};

// The text between an opening and a closing tag of known lengths.
std::string Between(const std::string& line, std::size_t open, std::size_t close) {
    if (line.size() < open + close) throw XrdmlFailure{};
    return line.substr(open, line.size() - open - close);
}

float Single(std::string_view text) {
    try {
        return TextToSingle(text);
    } catch (const ConversionError&) {
        throw XrdmlFailure{};
    }
}

}  // namespace

std::int16_t Pattern::Pattern_LoadXRDML(PatternHandle, const std::string& path) {
    try {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) return -1;
        std::vector<unsigned char> bytes;
        if (pattern::io::ReadFileBytes(path.c_str(), bytes) != 0) return -1;
        XrdmlLines lines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));

        while (lines.Next() != kPositionsLine) {
        }
        const std::string start = Between(lines.Next(), kStartOpen, kStartClose);
        const std::string end = Between(lines.Next(), kEndOpen, kEndClose);
        std::string intensities;
        do {
            intensities = lines.Next();
        } while (intensities.compare(0, kIntensitiesStart.size(), kIntensitiesStart) != 0);

        // Fields at single spaces: 0 is the opening tag, 1 to m the intensities, the first still
        // joined to the opening tag and the last to the closing tag; they take their neighbours'
        // values.
        std::size_t m = 0;
        for (char c : intensities) m += c == ' ';
        if (m < 3 || m > kMaxIntensities) return -1;
        std::vector<std::string_view> fields;
        fields.reserve(m + 1);
        std::string_view rest = intensities;
        for (std::size_t i = 0; i < m; ++i) {
            const std::size_t space = rest.find(' ');
            fields.push_back(rest.substr(0, space));
            rest.remove_prefix(space + 1);
        }
        fields.push_back(rest);
        fields[1] = fields[2];
        fields[m] = fields[m - 1];

        StartAngle(Single(start));
        EndAngle(Single(end));
        item("Scale Factor", Variant::I2(1));

        std::vector<float> profileValues(m);
        float maximum = 0, minimum = 0, sum = 0;
        for (std::size_t k = 0; k < m; ++k) {
            const float v = Single(fields[k + 1]);
            profileValues[k] = v;
            // The figures start from the first intensity, so counts above 999 keep their true minimum.
            if (k == 0 || v > maximum) maximum = v;
            if (k == 0 || v < minimum) minimum = v;
            sum += v;
        }
        const float average = sum / static_cast<float>(m);
        profile(Variant::Array(SafeArray::FromValues(VT_R4, profileValues.data(), static_cast<std::int32_t>(m))));
        item("maxIntensity", Variant::R4(maximum));
        item("minIntensity", Variant::R4(minimum));
        item("avgIntensity", Variant::R4(average));
        // The file's name, as every other reader records it.
        fileName(path);
        return 0;
    } catch (...) {
        return -1;
    }
}

}  // namespace trov::app
