#pragma once
// Shared set-up of the options tests: the core's private $TROV_HOME, edition and scripted
// prompter, every setting at its default, no program-wide frmOptions yet.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "app/core/live_options.h"
#include "app/core/settings.h"
#include "app/core/settings_store.h"
#include "app/core/tests/core_test_support.h"
#include "app/core/user_paths.h"
#include "app/options/current_options.h"
#include "app/options/db_options.h"
#include "app/options/multi_options.h"
#include "app/shell/program_values.h"

namespace trov::app::test {

class OptionsTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        UseSeparator(".");
    }
    void TearDown() override {
        UnloadOptions();
        SetLiveOptions(nullptr);
        Program().NumericDataMode = false;
        SetResourceFolder({});
        CoreTest::TearDown();
    }

    // Starts again from the defaults, written with this decimal separator.
    void UseSeparator(const std::string& separator) {
        UnloadOptions();
        SetSystemDecimalSeparator(separator);
        std::error_code ec;
        std::filesystem::remove(SettingsFile(), ec);
        Prefs() = Settings{};
        LoadPreferences();
        Prefs().DecimalSeparator = separator;
    }

    // Every setting as the settings file would hold it.
    static std::map<std::string, std::string> SettingTexts() {
        std::map<std::string, std::string> texts;
        for (const SettingKey& key : SettingKeys()) texts[key.name] = StoredText(Prefs(), key);
        return texts;
    }

    // Every key as "trov.ini" holds it ("<missing>" where it does not).
    static std::map<std::string, std::string> FileTexts() {
        std::map<std::string, std::string> texts;
        for (const SettingKey& key : SettingKeys())
            texts[key.name] = ReadIniValue(SectionName(key.section), key.name, "<missing>");
        return texts;
    }

    // The keys whose texts differ.
    static std::set<std::string> Changed(const std::map<std::string, std::string>& before,
                                         const std::map<std::string, std::string>& after) {
        std::set<std::string> keys;
        for (const auto& [key, text] : after) {
            auto it = before.find(key);
            if (it == before.end() || it->second != text) keys.insert(key);
        }
        return keys;
    }

    // A number as the user of the current separator types it ("1.5" under "," is "1,5").
    static std::string Typed(std::string text) {
        for (char& c : text)
            if (c == '.') c = SystemDecimalSeparator().front();
        return text;
    }
};

}  // namespace trov::app::test
