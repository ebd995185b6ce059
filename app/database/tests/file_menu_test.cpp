// The main window's File and Window menu commands that open databases and pattern files.
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/core/settings_store.h"
#include "app/database/tests/db_window_test_support.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// The tests call the main window's menu handlers, or trigger the matching items of a database
// window, with the file dialog's answer queued beforehand. Results are read from three places: the
// open database windows, the messages the prompter recorded, and the recent list kept in the
// settings.
class FileMenuTest : public DatabaseWindowTest {
protected:
    std::vector<std::string> Recent() { return RecentDatabases(); }
    // The chemical name serves as a mark: a test changes it in the editor and then looks for it in
    // the file.
    std::string PatFile(const std::string& name, const std::string& chemical) {
        Pattern p;
        FillPattern(p, 10, 40, 200, {{25, 300, 0.4}});
        p.ChemicalName(chemical);
        const std::string path = PathOf(name);
        EXPECT_EQ(p.SaveToPATFile(path), 0);
        return path;
    }
    // The file is loaded into a new Pattern, so only what was really written counts. A failed load
    // returns a text that no test expects, which turns it into an ordinary mismatch.
    static std::string ChemicalNameIn(const std::string& patFile) {
        Pattern p;
        if (p.LoadFromFile(patFile, "") != 0) return "(cannot read)";
        return p.ChemicalName();
    }
};

}  // namespace

TEST_F(FileMenuTest, FiveDatabasesOpenedLeaveTheLastFourInTheRecentList) {
    MDIMain& main = MDIMain::Instance();
    std::vector<std::string> files;
    for (int i = 1; i <= 5; ++i) {
        files.push_back(MakeDatabase("db" + std::to_string(i) + ".par", {{"a", "a.raw"}}));
        prompter_->QueueFile(Chosen(files.back()));
        main.itmOpen_Click();
        if (i == 2) {
            // The same database again adds nothing and moves nothing.
            prompter_->QueueFile(Chosen(files[0]));
            // db1 and db2 are listed at this point. Had the repeat moved db1 to the end or added
            // it twice, the final four would be db1, db3, db4, db5; the expected result is db2 to
            // db5, with the newest last.
            main.itmOpen_Click();
        }
    }
    EXPECT_EQ(Recent(), (std::vector<std::string>{files[1], files[2], files[3], files[4]}));
    // Five databases and one repeat make six windows: opening a file that is already open gives it
    // another window.
    EXPECT_EQ(DatabaseWindows().size(), 6u);
    const FileDialogRequest& asked = prompter_->asked()[0].file;
    EXPECT_EQ(asked.filterIndex, 2);
    EXPECT_TRUE(asked.showReadOnly);
    EXPECT_TRUE(asked.fileMustExist);
    // The submenu shows them, one element per slot.
    ASSERT_GE(main.itmRecent.size(), 4u);
    EXPECT_EQ(FromQString(main.itmRecent[3]->text()), files[4]);
    EXPECT_TRUE(prompter_->messages().empty());
}

TEST_F(FileMenuTest, OpenHonoursTheReadOnlyBoxAndRefusesUnknownNames) {
    MDIMain& main = MDIMain::Instance();
    const std::string db = MakeDatabase("ro.par", {{"a", "a.raw"}});
    prompter_->QueueFile(Chosen(db, true));
    main.itmOpen_Click();
    ASSERT_EQ(DatabaseWindows().size(), 1u);
    EXPECT_TRUE(DatabaseWindows()[0]->mDB->ReadOnly());
    // Capitals are not a database to Open; the name still goes into the recent list.
    const std::string upper = PathOf("UPPER.PAR");
    // The copy has the same contents as a file that has just opened, so only the capitals in its
    // name can cause the refusal.
    fs::copy_file(db, upper);
    prompter_->QueueFile(Chosen(upper));
    main.itmOpen_Click();
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{"Sorry, " + upper + " could not be opened."}));
    EXPECT_EQ(DatabaseWindows().size(), 1u);
    EXPECT_EQ(Recent()[1], upper);
    // Cancel does nothing.
    main.itmOpen_Click();
    // No file was queued for this dialog, so it ended as cancelled, and the third slot stays
    // empty.
    EXPECT_EQ(Recent()[2], "");
}

TEST_F(FileMenuTest, AWritablePatternFileEditedAndSavedIsRewritten) {
    MDIMain& main = MDIMain::Instance();
    const std::string pat = PatFile("edit.pat", "before");
    ModalAnswers answers;
    // The flag starts as the opposite of what is expected, so the check after the dialog also
    // shows that the editor was asked.
    bool readOnly = true;
    // EditorSaves runs this edit, then sets mSavePattern and hides the editor. The file is written
    // by the code that showed the editor, after the modal call returns.
    answers.Then("PatternEditor", EditorSaves([&](PatternEditor& e) {
                     readOnly = e.mReadOnly;
                     EXPECT_EQ(e.PatternSource(), pat);
                     e.GetPattern()->ChemicalName("after");
                 }));
    prompter_->QueueFile(Chosen(pat));
    main.itmOpen_Click();
    ASSERT_TRUE(answers.done());
    EXPECT_FALSE(readOnly);
    EXPECT_EQ(ChemicalNameIn(pat), "after");
    EXPECT_TRUE(prompter_->messages().empty());
    EXPECT_EQ(Recent()[0], pat);

    // With the read-only box ticked the editor knows it, and saving is refused.
    const std::string before = ReadFile(pat);
    answers.Then("PatternEditor", EditorSaves([&](PatternEditor& e) {
                     readOnly = e.mReadOnly;
                     e.GetPattern()->ChemicalName("refused");
                 }));
    prompter_->QueueFile(Chosen(pat, true));
    main.itmOpen_Click();
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(prompter_->messages(),
              (std::vector<std::string>{"Sorry, " + pat + " was opened read-only. Your changes cannot be saved."}));
    // The pattern in the editor was changed to "refused", yet the file keeps the bytes it had
    // after the first save.
    EXPECT_EQ(ReadFile(pat), before);
}

TEST_F(FileMenuTest, AnEditedPatternOfAnotherFormatCannotBeSaved) {
    MDIMain& main = MDIMain::Instance();
    const std::string txt = PathOf("points.TXT");
    {
        std::ofstream out(txt);
        // This writes 101 points from 10 to 40 in steps of 0.3, all with intensity 100 except i =
        // 50, which gives 25 and 500. The sums need no brackets, as + binds tighter than <<.
        for (int i = 0; i <= 100; ++i) out << 10 + 0.3 * i << ' ' << 100 + (i == 50 ? 400 : 0) << '\n';
    }
    const std::string before = ReadFile(txt);
    ModalAnswers answers;
    answers.Then("PatternEditor", EditorSaves([](PatternEditor& e) { e.GetPattern()->ChemicalName("x"); }));
    prompter_->QueueFile(Chosen(txt));
    main.itmOpen_Click();
    ASSERT_TRUE(answers.done());
    // A text file opens in the editor like a .pat file, but saving it back fails with a message of
    // its own, different from the read-only one.
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{"Sorry, " + txt + " could not be saved."}));
    EXPECT_EQ(ReadFile(txt), before);
}

// A text pattern written with decimal commas, chosen with the database window's File > Open...
// or from the recent list, is not opened, and the message says why; one written with points opens.
TEST_F(FileMenuTest, ATextPatternWithDecimalCommasIsNotOpenedAndTheMessageSaysWhy) {
    MDIMain& main = MDIMain::Instance();
    DBInfo* w = Open(MakeDatabase("open.par", {}));
    auto* open = w->findChild<QAction*>("itmOpen");
    ASSERT_NE(open, nullptr);
    std::string points, commas;
    for (int i = 0; i <= 300; ++i) {
        // The numbers are built from integers with the point as plain text, so no regional setting
        // can change it. For i = 0 the line is "10.10 600.5", and its twin in the other file is
        // "10,10 600,5".
        std::string line = std::to_string(10 + i / 20) + "." + std::to_string(10 + 5 * (i % 20)) + " " +
                           std::to_string(100 + (i % 30 == 0 ? 500 : 0)) + ".5";
        points += line + "\n";
        std::replace(line.begin(), line.end(), '.', ',');
        commas += line + "\n";
    }
    const std::string comma = PathOf("quartz_comma.txt"), good = PathOf("quartz.txt");
    WriteFile(comma, commas);
    WriteFile(good, points);
    const std::string told = "Sorry, " + comma +
                             " could not be opened.\rIts numbers are written with decimal commas, which the text "
                             "reader takes for decimal points only under a regional format whose decimal separator "
                             "is a comma.";
    // Whatever opens in the editor is closed again and named.
    ModalAnswers answers;
    std::vector<std::string> edited;
    // The answer notes which file reached the editor and closes it. If the comma file did open,
    // the test would fail on the list of names and not hang in a modal window.
    auto editorAnswered = [&] {
        answers.Then("PatternEditor", [&](QDialog& d) {
            edited.push_back(static_cast<PatternEditor&>(d).PatternSource());
            CloseEditorQuietly(d);
        });
    };
    editorAnswered();
    prompter_->QueueFile(Chosen(comma));
    open->trigger();
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{told}));
    EXPECT_TRUE(edited.empty());
    // A refused file still enters the recent list, which is what lets the next step try it from
    // there.
    EXPECT_EQ(Recent()[0], comma);
    // From the recent list, the same words.
    ASSERT_EQ(FromQString(main.itmRecent[0]->text()), comma);
    // When no editor opened, the earlier answer is still waiting and must not be queued twice. A
    // new one is added only if the old one was used, so one answer is left for the good file.
    if (answers.done()) editorAnswered();
    main.itmRecent[0]->trigger();
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{told, told}));
    EXPECT_TRUE(edited.empty());
    if (answers.done()) editorAnswered();
    prompter_->QueueFile(Chosen(good));
    open->trigger();
    EXPECT_EQ(edited, (std::vector<std::string>{good}));
    EXPECT_EQ(prompter_->messages().size(), 2u);
}

TEST_F(FileMenuTest, RecentEntriesOpenDatabasesAndPatternFiles) {
    MDIMain& main = MDIMain::Instance();
    const std::string db = MakeDatabase("recent.par", {{"a", "a.raw"}});
    const std::string pat = PatFile("recent.pat", "p");
    const std::string raw = PathOf("recent.raw");
    WriteFile(raw, "RAW1.01");
    WritePreference("g2", db, SectionGeneral);
    WritePreference("g3", pat, SectionGeneral);
    WritePreference("g4", raw, SectionGeneral);
    // The preferences were written directly, so the menu has to be built again before its items
    // show them. Element i belongs to setting g(i+1): the database is element 1, the .pat file 2
    // and the .raw file 3.
    main.CreateRecentDBMenu();
    // Element 0 still shows "<none>" and does nothing.
    EXPECT_EQ(main.itmRecent[0]->text(), "<none>");
    main.itmRecent[0]->trigger();
    EXPECT_TRUE(DatabaseWindows().empty());
    main.itmRecent[1]->trigger();
    ASSERT_EQ(DatabaseWindows().size(), 1u);
    EXPECT_EQ(DatabaseWindows()[0]->mDB->fileName(), db);
    ModalAnswers answers;
    answers.Then("PatternEditor", CloseEditorQuietly);
    main.itmRecent_Click(2);
    EXPECT_TRUE(answers.done());
    // A ".raw" entry is not opened from the list.
    main.itmRecent_Click(3);
    EXPECT_TRUE(prompter_->messages().empty());
    EXPECT_EQ(DatabaseWindows().size(), 1u);
    // A database window's recent items reach the same entries.
    main.itmRecent[1]->trigger();
    DatabaseWindows()[0]->itmRecent[1]->trigger();
    // One window was open; the main window's item and the database window's item each add another
    // for the same file.
    EXPECT_EQ(DatabaseWindows().size(), 3u);
}

TEST_F(FileMenuTest, NewDatabaseOpensAnEmptyWindowAndADefaultDatabaseOpensQuietly) {
    MDIMain& main = MDIMain::Instance();
    const std::string file = PathOf("new.par");
    // A new database window loads the options dialog from the settings, then the flag is read.
    Prefs().useDspacings = true;
    prompter_->QueueFile(Chosen(file));
    main.itmNewDatabase_Click();
    ASSERT_EQ(DatabaseWindows().size(), 1u);
    DBInfo* w = DatabaseWindows()[0];
    EXPECT_EQ(w->mDB->fileName(), file);
    // The option was switched on before the command, and the new archive carries it in its format
    // field.
    EXPECT_TRUE(w->mDB->format);
    EXPECT_EQ(w->GridText(1, 1), "(None)");
    EXPECT_EQ(Recent()[0], file);
    EXPECT_EQ(prompter_->asked()[0].file.filter, "Archive Files (*.par)|*.par");

    // Neither folder exists, so the archive cannot be created. This leads to the critical message
    // and to no new window.
    const std::string bad = (Root() / "missing" / "folder" / "x.par").string();
    prompter_->QueueFile(Chosen(bad));
    main.itmNewDatabase_Click();
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{"Sorry, a new database file could not be created."}));
    EXPECT_EQ(prompter_->asked().back().message.icon(), MsgStyle::Critical);
    EXPECT_EQ(DatabaseWindows().size(), 1u);

    Prefs().DefaultDBPath = MakeDatabase("default.par", {{"d", "d.raw"}});
    main.itmOpenDefault_Click();
    EXPECT_EQ(DatabaseWindows().size(), 2u);
    // Slot 0 holds new.par. The empty slot 1 shows that neither the failed file nor the default
    // database was added to the list.
    EXPECT_EQ(Recent()[1], "");
    Prefs().DefaultDBPath = PathOf("absent.par");
    main.itmOpenDefault_Click();
    EXPECT_EQ(DatabaseWindows().size(), 2u);
    // The one message is the earlier failure to create a file: a default database that is absent
    // is passed over in silence, unlike a file chosen with Open.
    EXPECT_EQ(prompter_->messages().size(), 1u);
}

TEST_F(FileMenuTest, CascadeCascadesAndArrangeIconsLinesUpTheMinimisedWindows) {
    MDIMain& main = MDIMain::Instance();
    main.show();
    DBInfo* a = Open(MakeDatabase("a.par", {}));
    DBInfo* b = Open(MakeDatabase("b.par", {}));
    QCoreApplication::processEvents();
    // The parent of a database window is the QMdiSubWindow that frames it, and it is this frame
    // that the arranging commands move.
    QMdiSubWindow* sa = qobject_cast<QMdiSubWindow*>(a->parentWidget());
    QMdiSubWindow* sb = qobject_cast<QMdiSubWindow*>(b->parentWidget());
    ASSERT_TRUE(sa && sb);
    main.HitWindowMenu(4);  // "&Cascade"
    EXPECT_LT(sa->geometry().left(), sb->geometry().left());
    EXPECT_LT(sa->geometry().top(), sb->geometry().top());
    sa->showMinimized();
    sb->showMinimized();
    QCoreApplication::processEvents();
    a->mnuWindowItems[5]->trigger();  // "&Arrange Icons", from a database window's own menu
    const int bottom = main.mdiArea->viewport()->height();
    // QRect::bottom() is top + height - 1, so 1 is added to get the edge: in a viewport 700 high a
    // window at the bottom reports 699.
    EXPECT_EQ(sa->geometry().bottom() + 1, bottom);
    EXPECT_EQ(sb->geometry().bottom() + 1, bottom);
    // Both icons stand on the bottom edge, so different left sides show that they are not stacked
    // in one place.
    EXPECT_NE(sa->geometry().left(), sb->geometry().left());
}

TEST_F(FileMenuTest, AboutShowsTheAboutWindowModally) {
    ModalAnswers answers;
    answers.Then("frmAbout", [](QDialog& d) { d.accept(); });
    MDIMain::Instance().mnuAbout_Click();
    EXPECT_TRUE(answers.done());
    // The first answer was used up by the main window's command, so the database window's own Help
    // item needs another before it shows the modal window.
    answers.Then("frmAbout", [](QDialog& d) { d.accept(); });
    DBInfo* w = Open(MakeDatabase("about.par", {}));
    w->mnuAbout->trigger();
    EXPECT_TRUE(answers.done());
}
