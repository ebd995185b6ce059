// The pattern library as programs use it: through libtalvex.so, with the one platform library
// of the process. A sink or log file the program sets is what the library's messages reach.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "pattern/archive_exports.h"
#include "pattern/quant_exports.h"
#include "pattern/talvex.h"
#include "pattern/tests/message_recorder.h"
#include "platform/dialogs/dialogs.h"

using namespace trov;
namespace fs = std::filesystem;

namespace {

// Owns a temporary folder. Both tests declare it first, so it is removed after the later locals,
// and they destroy the archive handle themselves before that.
class Folder {
public:
    Folder() {
        std::string t = (fs::temp_directory_path() / "trov_talvex_XXXXXX").string();
        path_ = ::mkdtemp(t.data());
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// Three references and their mixture, built through the exports only.
ArchiveHandle Database(const std::string& path) {
    ArchiveHandle h = Archive_New();
    EXPECT_EQ(Archive_NewFile(h, path.c_str()), 0);
    // Reference r has a Gaussian peak at point 150 + 300 * r with a sigma of 8 points, so the
    // peaks at 150, 450 and 750 hardly overlap. The fourth record mixes 0.3 of the first with 0.7
    // of the second and none of the third.
    const int n = 1000;
    std::vector<std::vector<float>> refs(3, std::vector<float>(n));
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < n; ++i)
            refs[r][i] = static_cast<float>(std::exp(-0.5 * std::pow((i - 150.0 - 300.0 * r) / 8.0, 2)));
    std::vector<float> mix(n);
    for (int i = 0; i < n; ++i) mix[i] = 0.3f * refs[0][i] + 0.7f * refs[1][i];
    refs.push_back(mix);
    for (const auto& y : refs) {
        PatternHandle p = Pattern_New();
        const Variant profile = Variant::Array(SafeArray::FromValues(VT_R4, y.data(), n));
        // At 0.02 per point the 1000 points run from 5 to 24.98.
        const Variant start = Variant::R4(5.0f), end = Variant::R4(5.0f + 0.02f * (n - 1)), max = Variant::R4(1.0f);
        Pattern_SetItem(p, "Processed Profile", &profile);
        Pattern_SetItem(p, "Start Angle", &start);
        Pattern_SetItem(p, "End Angle", &end);
        Pattern_SetItem(p, "maxIntensity", &max);
        EXPECT_EQ(Archive_AddPattern(h, p, "record"), 0);
        Pattern_Destroy(&p);
    }
    // The archive is still open here; the caller has to destroy the handle.
    return h;
}

// The last two arguments are equal at 0.001, and the message compares with >=, so equality is
// already refused; the call then returns 2.
std::int32_t RegressionWithEqualProbabilities(ArchiveHandle h) {
    return quantRegression(h, 4, 0, 0, 6, 1e-5f, 0.001f, 3, 0, nullptr, 0.45f, 0.75f, 0.001f, 0.001f);
}

}  // namespace

TEST(TalvexThroughItsLibrary, ARegressionArgumentErrorReachesTheSinkTheProgramInstalled) {
    Folder dir;
    ArchiveHandle h = Database((dir / "refs.par").string());
    std::int32_t code = 0;
    std::vector<std::string> messages;
    {
        pattern_test::ScopedSink sink;
        code = RegressionWithEqualProbabilities(h);
        // The messages are copied out while the sink exists, as the block's end destroys it.
        messages = sink.recorder->messages;
    }
    Archive_Destroy(&h);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(messages,
              std::vector<std::string>{"Regression: RegressProbIn (=0.001) >= RegressProbOut (=0.001)\n"});
}

TEST(TalvexThroughItsLibrary, WithoutASinkTheMessageGoesToTheLogTheProgramNamed) {
    Folder dir;
    ArchiveHandle h = Database((dir / "refs.par").string());
    const fs::path log = dir / "dialogs.log";
    SetDialogsLogFile(log);
    ::testing::internal::CaptureStderr();
    // EXPECT lets the test run on after a mismatch, so the capture is still ended and the log
    // setting cleared.
    EXPECT_EQ(RegressionWithEqualProbabilities(h), 2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The log setting outlives the test, so it is cleared before the folder holding the file goes.
    SetDialogsLogFile({});
    Archive_Destroy(&h);
    std::ifstream in(log, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find("Regression: RegressProbIn (=0.001) >= RegressProbOut (=0.001)"), std::string::npos) << text;
    EXPECT_NE(err.find("Regression: RegressProbIn"), std::string::npos);
}
