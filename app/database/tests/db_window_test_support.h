#pragma once
// Shared set-up of the database window's tests: the shell's private folders, settings and
// scripted prompter, the main window loaded, events pumped in long loops, databases made on the
// spot, and answers for the modal windows the commands show.

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/helpers.h"
#include "app/core/live_options.h"
#include "app/core/pattern.h"
#include "app/core/tests/pattern_fixtures.h"
#include "app/database/db_info.h"
#include "app/database/frm_import_options.h"
#include "app/shell/tests/shell_test_support.h"
#include "app/database/pattern_editor.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/testing/modal_answers.h"

namespace trov::app::test {

using trov::qt::testing::ModalAnswers;

// The processing-options dialog answered with OK, processing on or off.
inline ModalAnswers::Action ProcessingOk(bool process) {
    return [process](QDialog& d) {
        auto& dialog = static_cast<frmImportOptions&>(d);
        dialog.cbxProcess->setChecked(process);
        dialog.cmdOK->click();
    };
}

inline ModalAnswers::Action ProcessingCancel() {
    return [](QDialog& d) { static_cast<frmImportOptions&>(d).cmdCancel->click(); };
}

// The pattern editor closed asking to keep its changes, after edit ran on its pattern.
inline ModalAnswers::Action EditorSaves(std::function<void(PatternEditor&)> edit) {
    return [edit](QDialog& d) {
        auto& editor = static_cast<PatternEditor&>(d);
        edit(editor);
        editor.mSavePattern = true;
        editor.hide();
    };
}

// The pattern editor closed as the caller's own code closes it, without a question.
inline void CloseEditorQuietly(QDialog& d) { d.hide(); }

inline FileDialogResult Chosen(const std::string& path, bool readOnly = false) {
    FileDialogResult r;
    r.accepted = true;
    r.files = {path};
    r.readOnly = readOnly;
    return r;
}

class DatabaseWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        SetEventPump([] { QCoreApplication::processEvents(); });
        InstallOptionsAsLiveOptions();
        MDIMain::Instance().resize(1000, 760);
        // The main window's own questions at loading are not this test's.
        prompter_ = std::make_shared<ScriptedPrompter>();
        SetPrompter(prompter_);
    }
    void TearDown() override {
        SetEventPump({});
        SetLiveOptions(nullptr);
        ShellTest::TearDown();
    }

    std::string PathOf(const std::string& name) const { return (Root() / name).string(); }

    // A database of records (pattern name, record name, scale factor or 0 for none).
    struct Record {
        std::string chemical;
        std::string name;
        float scale = 0;
    };
    std::string MakeDatabase(const std::string& file, const std::vector<Record>& records) {
        const std::string path = PathOf(file);
        DataArchive db;
        EXPECT_EQ(db.NewFile(path), 0);
        for (const Record& r : records) {
            Pattern p;
            FillPattern(p, 10, 40, 300, {{25, 300, 0.4}});
            if (!r.chemical.empty()) p.ChemicalName(r.chemical);
            if (r.scale != 0) p.item("Scale Factor", Variant::R4(r.scale));
            EXPECT_EQ(db.AddPattern(p, r.name), 0);
        }
        return path;
    }

    // A database window inside the main window, bound to the file.
    DBInfo* Open(const std::string& path, bool writable = true) {
        auto database = std::make_shared<DataArchive>();
        EXPECT_EQ(database->OpenFile(path, writable), 0);
        auto* window = new DBInfo;
        window->SetDB(database);
        MDIMain::Instance().ShowChild(window);
        QCoreApplication::processEvents();
        return window;
    }

    std::vector<DBInfo*> DatabaseWindows() {
        std::vector<DBInfo*> found;
        for (QMdiSubWindow* sub : MDIMain::Instance().mdiArea->subWindowList())
            if (auto* w = qobject_cast<DBInfo*>(sub->widget())) found.push_back(w);
        return found;
    }

    // The list's rows as (index, pattern name, record name).
    static std::vector<std::vector<std::string>> Rows(const DBInfo& w) {
        std::vector<std::vector<std::string>> rows;
        for (int r = 1; r < w.GridRows(); ++r)
            rows.push_back({FromQString(w.GridText(r, 0)), FromQString(w.GridText(r, 1)), FromQString(w.GridText(r, 2))});
        return rows;
    }

    static std::vector<std::string> Names(const std::string& file) {
        DataArchive db;
        if (db.OpenFile(file, false) != 0) return {"(cannot open)"};
        std::vector<std::string> names;
        for (std::int32_t i = 1; i <= db.count(); ++i) names.push_back(db.itemName(i));
        return names;
    }
};

}  // namespace trov::app::test
