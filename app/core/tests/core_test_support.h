/*
 * Gives each test a clean process state: CoreTest saves TROV_HOME and the current prompter, puts a
 * fresh folder, default settings and a scripted prompter in their place, and restores the two
 * saved ones in TearDown. A fixture built on it calls the base SetUp first and the base TearDown
 * last, because Home() is valid only between them.
 */
#pragma once
// Shared set-up of the core's tests: a private temporary folder used as $TROV_HOME, the
// delivered edition, "." as separator and a scripted prompter.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/core/edition.h"
#include "app/core/regional_format.h"
#include "app/core/run_log.h"
#include "app/core/settings.h"
#include "platform/scripted_prompter.h"

namespace trov::app::test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "trov_core_XXXXXX").string();
        // mkdtemp replaces the six X's in the string itself, so the pattern holds the real folder
        // name afterwards.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        path_ = pattern;
    }
    ~TempFolder() {
        // The error code forms keep this destructor from throwing. Permissions come back first,
        // since a test may have locked the folder and its contents could then not be removed.
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::make_unique<TempFolder>();
        // The text is copied before setenv, which may invalidate the pointer. The separate flag
        // tells a variable that was unset from one that was empty, so that TearDown can restore
        // either.
        const char* old = getenv("TROV_HOME");
        oldHome_ = old ? old : "";
        hadHome_ = old != nullptr;
        setenv("TROV_HOME", home_->str().c_str(), 1);
        SetEdition("dTROV", "dTROV");
        SetEditionPatternLimit(4000);
        SetSystemDecimalSeparator(".");
        Prefs() = Settings{};
        prompter_ = std::make_shared<ScriptedPrompter>();
        oldPrompter_ = SetPrompter(prompter_);
        SetRunLogFile("");
        SetErrorLogFile("");
        SetReportFolder("");
    }
    void TearDown() override {
        SetPrompter(oldPrompter_);
        SetSystemDecimalSeparator(".");
        SetEdition("dTROV", "dTROV");
        if (hadHome_) setenv("TROV_HOME", oldHome_.c_str(), 1);
        else unsetenv("TROV_HOME");
        home_.reset();
    }
    std::filesystem::path Home() const { return home_->path(); }

    std::unique_ptr<TempFolder> home_;
    std::shared_ptr<ScriptedPrompter> prompter_;
    std::shared_ptr<Prompter> oldPrompter_;
    std::string oldHome_;
    bool hadHome_ = false;
};

}  // namespace trov::app::test
