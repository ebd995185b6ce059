// The pictures and guides made at build time: each guide is one page holding its title, each
// picture loads at the screen's 96 dpi.
#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kMade = TROV_MADE_RESOURCES;
const fs::path kTexts = TROV_GUIDE_TEXTS;

// The standard output of a command line made of fixed tool names and our own paths.
std::string Output(const std::string& command) {
    std::string text;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return text;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) text.append(buffer.data(), n);
    return text;
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

TEST(MadeResources, EveryGuideIsOnePageWithItsTitle) {
    const bool poppler = fs::exists("/usr/bin/pdfinfo") && fs::exists("/usr/bin/pdftotext");
    int guides = 0;
    for (const auto& entry : fs::directory_iterator(kTexts)) {
        if (entry.path().extension() != ".txt") continue;
        ++guides;
        const fs::path pdf = kMade / (entry.path().stem().string() + ".pdf");
        ASSERT_TRUE(fs::is_regular_file(pdf)) << pdf;
        if (!poppler) continue;
        EXPECT_NE(Output("/usr/bin/pdfinfo " + Quoted(pdf)).find("Pages:           1\n"), std::string::npos) << pdf;
        std::string text = Output("/usr/bin/pdftotext -layout " + Quoted(pdf) + " -");
        for (char& c : text)
            if (c == '\n') c = ' ';
        const std::string title = FirstLine(entry.path());
        // Long titles may wrap; their first words are enough.
        EXPECT_NE(text.find(title.substr(0, 20)), std::string::npos) << pdf;
    }
    if (!poppler) GTEST_SKIP() << "pdfinfo/pdftotext (poppler-utils) are not installed";
    // The manual, the tutorial, seven quick-start guides and the VCD manual.
    EXPECT_EQ(guides, 10);
}

TEST(MadeResources, PicturesLoadAtScreenResolution) {
    for (const char* name : {"dtrov_logo.png", "zentrov_logo.png", "trov_icon.png"}) {
        QImage picture;
        ASSERT_TRUE(picture.load(QString::fromStdString((kMade / name).string()))) << name;
        EXPECT_EQ(picture.dotsPerMeterX(), 3780) << name;
        EXPECT_GT(picture.width(), 32) << name;
    }
    QImage icon((kMade / "trov_icon.png").c_str());
    EXPECT_EQ(icon.size(), QSize(64, 64));
}

TEST(MadeResources, TheElementTableLiesBesideThem) {
    auto bytes = [](const fs::path& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(bytes(kMade / "trovdb.dat"), bytes(fs::path(TROV_SOURCE_DIR) / "resources" / "trovdb.dat"));
}
