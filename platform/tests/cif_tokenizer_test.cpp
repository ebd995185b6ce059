/*
 * Checks how CIF text is cut into typed tokens and how a token is read as a number. Each test
 * writes its text to a file in a folder of its own, opens it and steps through it with NextToken,
 * after which Type, Text and ParseCifNumber refer to the current token.
 */
#include "platform/cif_tokenizer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace trov;

namespace fs = std::filesystem;

namespace {

// A private folder for the files the tokenizer reads, removed with them.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "trov_cif_XXXXXX").string();
        // mkdtemp fills in the X characters in place, so it needs a writable string.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string Write(const std::string& name, const std::string& text) const {
        const fs::path p = path_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

private:
    fs::path path_;
};

struct Token {
    CifTokenType type;
    std::string text;
    bool operator==(const Token&) const = default;
};

// A caller that passes keep can still ask its tokenizer about errors after the tokens are read.
std::vector<Token> Tokens(const TempDir& dir, const std::string& text, CifTokenizer* keep = nullptr) {
    CifTokenizer local;
    CifTokenizer& t = keep ? *keep : local;
    EXPECT_EQ(t.Open(dir.Write("t.cif", text).c_str()), 0);
    std::vector<Token> out;
    while (t.NextToken() != CifEnd) out.push_back({t.Type(), t.Text()});
    return out;
}

}  // namespace

TEST(CifTokenizer, TokenKinds) {
    TempDir dir;
    const std::string text =
        "data_x # comment\r\n_tag 'it''s here' \"q\"\tbare ? . loop_ global_ include_f\n"
        ";\nline one\nline two\n;x\n_last 'unmatched\nnext";
    CifTokenizer t;
    const std::vector<Token> got = Tokens(dir, text, &t);
    const std::vector<Token> want = {
        {CifData, "data_x"},   {CifDataName, "_tag"}, {CifValue, "it''s here"},
        {CifValue, "q"},       {CifValue, "bare"},    {CifValue, "?"},
        {CifInapplicable, "."}, {CifLoop, "loop_"},   {CifGlobal, "global_"},
        {CifInclude, "include_f"}, {CifValue, "line one\nline two"},
        {CifDataName, "_last"}, {CifValue, "unmatched"}, {CifValue, "next"},
    };
    EXPECT_EQ(got, want);
    EXPECT_EQ(t.ErrorMessage(), "Unmatched '");
    EXPECT_EQ(t.ErrorLine(), 7);
    EXPECT_EQ(t.Open("again"), -1) << "a file is already open";
}

TEST(CifTokenizer, ParseCifNumber) {
    TempDir dir;
    struct Case {
        const char* text;
        int kind;
        double value;
    } cases[] = {
        {"5.4307(2)", 2, 5.4307}, {"4", 1, 4},   {"-12", 1, -12},   {"5540(160)", 1, 5540},
        {"?", 0, 0},              {"1.5e3", 0, 0}, {"+3", 0, 0},     {"1.2.3", 0, 0},
        {"--1", 0, 0},            {"-.5", 2, -0.5}, {"833.", 2, 833}, {"'1 2'", 1, 12},
    };
    for (const Case& c : cases) {
        CifTokenizer t;
        ASSERT_EQ(t.Open(dir.Write("n.cif", c.text).c_str()), 0);
        t.NextToken();
        // The start value of -1 shows that a refused text sets the result to 0. Kind 1 is a number
        // without a point and kind 2 one with it; the bracketed part of 5.4307(2) is left out of
        // the value.
        double v = -1;
        EXPECT_EQ(t.ParseCifNumber(v), c.kind) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
}

