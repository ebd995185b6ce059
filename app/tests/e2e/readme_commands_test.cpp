// The README's program commands, read out of README.md and run as written from a clone's point of
// view: the clone's "build" is this build, "../shared/data/real" the real data folder, and the
// README's scratch folder /tmp stands for a folder of the test's own. Each command is checked for
// what the README says it prints and makes: the files and folders it names, the fresh folders'
// names, a file the README has saved ("saved as `NAME`") and the lines it says a command prints.
#include <functional>
#include <regex>
#include <set>

#include "app/tests/e2e/e2e.h"

namespace readme_commands {

using namespace trov::e2e;
namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// A word that stands for something the reader fills in: a part of two or more capitals and no
// small letter ("FILE", "DIR/bin", "FILE.par"), or a bracket of a synopsis.
bool Placeholder(const std::string& word) {
    if (word.find('[') != std::string::npos || word.find(']') != std::string::npos) return true;
    static const std::regex part("(^|[/.])[A-Z_]{2,}($|[/.])");
    return std::regex_search(word, part) && word.find('=') == std::string::npos;
}

// One thing the README gives: a command line (assignments of the environment first), a file it
// has saved in the clone, or lines it says the command before prints.
struct Step {
    enum class Kind { Command, File, Prints } kind;
    std::vector<std::string> words;  // Command: the words; File, Prints: the lines
    std::string name;                // File: its name
    std::string said;                // Command: the prose it stands in, or the paragraph after its block
};

// A command of the README's programs ("build/app/..."), none that the reader completes.
bool ProgramCommand(const std::vector<std::string>& words) {
    std::size_t first = 0;
    while (first < words.size() && words[first].find('=') != std::string::npos) ++first;
    if (first == words.size() || words[first].rfind("build/app/", 0) != 0) return false;
    for (const std::string& w : words)
        if (Placeholder(w)) return false;
    return true;
}

// The README read as prose paragraphs and indented code blocks, in order: the commands of both
// (inline code of the prose and lines of the blocks), a block after "saved as `NAME`" as that
// file, and a block after a paragraph ending "prints:" as the lines of the last command before.
std::vector<Step> ReadmeSteps(const std::string& readme) {
    std::vector<Step> steps;
    std::string paragraph, savedAs;
    bool prints = false;
    std::vector<std::string> block;
    std::vector<std::size_t> awaiting;  // commands of a block, for the paragraph after it
    auto endParagraph = [&] {
        if (paragraph.empty()) return;
        for (const std::size_t i : awaiting) steps[i].said = paragraph;
        awaiting.clear();
        static const std::regex span("`([^`]+)`"), saved("saved as `([^`]+)`");
        for (std::sregex_iterator it(paragraph.begin(), paragraph.end(), span), end; it != end; ++it) {
            const std::vector<std::string> words = Words((*it)[1]);
            if (ProgramCommand(words)) steps.push_back({Step::Kind::Command, words, {}, paragraph});
        }
        std::smatch m;
        savedAs = std::regex_search(paragraph, m, saved) ? m[1].str() : std::string();
        prints = paragraph.size() >= 7 && paragraph.compare(paragraph.size() - 7, 7, "prints:") == 0;
        paragraph.clear();
    };
    auto endBlock = [&] {
        if (block.empty()) return;
        if (!savedAs.empty()) {
            steps.push_back({Step::Kind::File, block, savedAs, {}});
        } else if (prints) {
            steps.push_back({Step::Kind::Prints, block, {}, {}});
        } else {
            for (const std::string& line : block)
                if (ProgramCommand(Words(line))) {
                    awaiting.push_back(steps.size());
                    steps.push_back({Step::Kind::Command, Words(line), {}, {}});
                }
        }
        savedAs.clear();
        prints = false;
        block.clear();
    };
    std::istringstream lines(readme);
    bool blank = true, inBlock = false;
    for (std::string line; std::getline(lines, line);) {
        const bool empty = line.find_first_not_of(" \t") == std::string::npos;
        if (empty) {
            endParagraph();
            endBlock();
            inBlock = false;
        } else if (line.rfind("    ", 0) == 0 && (blank || inBlock)) {
            endParagraph();
            inBlock = true;
            block.push_back(line.substr(4));
        } else {
            paragraph += (paragraph.empty() ? "" : " ") + line.substr(line.find_first_not_of(' '));
        }
        blank = empty;
    }
    endParagraph();
    endBlock();
    return steps;
}

// The names of the fresh folders the README gives, such as "ptrov_XXXXXX": their prefixes.
std::set<std::string> FreshFolderPrefixes(const std::string& readme) {
    static const std::regex name("\"([A-Za-z_]+)XXXXXX\"");
    std::set<std::string> prefixes;
    for (std::sregex_iterator it(readme.begin(), readme.end(), name), end; it != end; ++it) prefixes.insert((*it)[1]);
    return prefixes;
}

// The value after a word of the command line, empty when it is not there.
std::string After(const std::vector<std::string>& words, const std::string& word) {
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i] == word) return words[i + 1];
    return {};
}

std::string Printed(const std::string& out, const std::string& key) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key, 0) == 0) return line.substr(line.find_first_not_of(' ', key.size()));
    return {};
}

bool FreshName(const std::string& name, const std::string& prefix) {
    static const std::regex six("[A-Za-z0-9]{6}");
    return name.rfind(prefix, 0) == 0 && std::regex_match(name.substr(prefix.size()), six);
}

class ReadmeCommands : public E2eTest {
protected:
    // The clone as the README sees it, and the scratch folder standing for /tmp.
    fs::path Clone() const { return Root() / "clone"; }
    fs::path Scratch() const { return Root() / "scratch"; }
    // The README's words with its scratch folder /tmp put in the test's own.
    std::string Mapped(const std::string& word) const {
        std::string w = word;
        for (std::size_t at = w.find("/tmp/"); at != std::string::npos; at = w.find("/tmp/", at + 1))
            if (at == 0 || w[at - 1] == '=' || w[at - 1] == ' ') w.replace(at, 4, Scratch().string());
        return w;
    }
};

// make_fragment_road_inputs FOLDER: the files the paragraph after it names exist, with as many
// labelled rows and hits as it says.
void CheckRoadInputs(const std::string& paragraphAfter, const std::function<std::string(const std::string&)>& mapped) {
    static const std::regex span("`([^`]+)`");
    fs::path last;
    int files = 0;
    for (std::sregex_iterator it(paragraphAfter.begin(), paragraphAfter.end(), span), end; it != end; ++it) {
        const std::string name = (*it)[1];
        const fs::path file = name.find('/') != std::string::npos ? fs::path(mapped(name)) : last.parent_path() / name;
        EXPECT_TRUE(fs::is_regular_file(file)) << name << " was not written";
        last = file;
        ++files;
    }
    EXPECT_GE(files, 4) << paragraphAfter;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(paragraphAfter, m, std::regex("`([^`]*families\\.dat)` \\((\\d+) labelled rows")));
    std::istringstream table(ReadFile(mapped(m[1])));
    int rows = -1;  // the first line names the columns
    for (std::string line; std::getline(table, line);)
        if (!line.empty()) ++rows;
    EXPECT_EQ(rows, std::stoi(m[2])) << "labelled rows";
    ASSERT_TRUE(std::regex_search(paragraphAfter, m, std::regex("`([^`]*X\\.cor)`.*\\((\\d+) generated carboxylate hits")));
    const std::string hits = ReadFile(mapped(m[1]));
    int blocks = 0;
    for (std::size_t at = hits.find("**FRAG**"); at != std::string::npos; at = hits.find("**FRAG**", at + 1)) ++blocks;
    EXPECT_EQ(blocks, std::stoi(m[2])) << "hits";
}

TEST_P(ReadmeCommands, EveryProgramCommandRunsAsWrittenAndDoesWhatTheReadmeSays) {
    if (!HaveRealData()) GTEST_SKIP() << "the real data folder is absent";
    const std::string readme = ReadFile(fs::path(TROV_SOURCE_DIR) / "README.md");
    ASSERT_FALSE(readme.empty());
    const std::vector<Step> steps = ReadmeSteps(readme);
    const std::set<std::string> freshPrefixes = FreshFolderPrefixes(readme);
    ASSERT_FALSE(freshPrefixes.empty()) << "the README names no fresh folder";
    std::set<std::string> freshMade;

    fs::create_directories(Clone());
    fs::create_directories(Scratch());
    fs::create_directories(Root() / "shared" / "data");
    fs::create_directory_symlink(fs::path(TROV_E2E_BUILD_PROGRAMS).parent_path(), Clone() / "build");
    fs::create_directory_symlink(TROV_REAL_DATA_DIR, Root() / "shared" / "data" / "real");
    for (const Step& step : steps)
        if (step.kind == Step::Kind::File) {
            std::string text;
            for (const std::string& line : step.words) text += line + "\n";
            WriteFile(Clone() / step.name, text);
        }

    std::set<std::string> ran;
    int commands = 0;
    std::unique_ptr<Process> last;
    for (const Step& step : steps) {
        if (step.kind == Step::Kind::Prints) {
            ASSERT_TRUE(last) << "lines printed by no command";
            std::set<std::string> printed;
            std::istringstream out(last->Out());
            for (std::string line; std::getline(out, line);) printed.insert(line);
            for (const std::string& line : step.words)
                EXPECT_TRUE(printed.count(Mapped(line))) << "not printed: " << line << "\n" << last->Out();
            continue;
        }
        if (step.kind != Step::Kind::Command) continue;
        std::map<std::string, std::string> environment;
        std::vector<std::string> argv;
        for (const std::string& w : step.words) {
            const auto eq = w.find('=');
            if (argv.empty() && eq != std::string::npos) environment[w.substr(0, eq)] = Mapped(w.substr(eq + 1));
            else argv.push_back(Mapped(w));
        }
        std::string typed;
        for (const std::string& w : argv) typed += w + " ";
        if (!ran.insert(typed).second) continue;
        ++commands;
        SCOPED_TRACE(typed);
        const std::string program = fs::path(argv.front()).filename().string();
        last = StartTyped(argv, "home", Clone(), environment);
        Process& run = *last;

        if (program == "make_fragment_road_inputs") {
            ASSERT_TRUE(run.Wait(60));
            ASSERT_EQ(run.Status(), 0) << run.Err();
            CheckRoadInputs(step.said, [this](const std::string& w) { return Mapped(w); });
        } else if (program == "trov_classify") {
            ASSERT_TRUE(run.Wait(120));
            ASSERT_EQ(run.Status(), 0) << run.Out() << run.Err();
            const fs::path output = Printed(run.Out(), "Output folder:");
            ASSERT_FALSE(output.empty()) << run.Out();
            const std::string control = After(argv, "--control"), fragments = After(argv, "--fragments");
            if (!control.empty()) {
                // The output folder the control file names, from the control file's folder.
                const std::vector<std::string> fields = Words(ReadFile(Clone() / control));
                ASSERT_GE(fields.size(), 6u);
                EXPECT_EQ(fs::weakly_canonical(output), fs::weakly_canonical(Clone() / fields[4]));
            } else if (!After(argv, "--output").empty()) {
                EXPECT_EQ(fs::weakly_canonical(output), fs::weakly_canonical(Clone() / After(argv, "--output")));
            } else {
                EXPECT_EQ(output.parent_path(), Tmp()) << "a fresh folder not in the temporary folder";
                const std::string prefix = fragments.empty() ? "ptrov_" : "trov_fragments_";
                EXPECT_TRUE(FreshName(output.filename().string(), prefix)) << output;
                freshMade.insert(prefix);
            }
            for (const char* file : {"TROVlog.txt", "correlations.txt", "membership.dat", "dendrogram.dat"})
                EXPECT_TRUE(fs::is_regular_file(output / file)) << file;
            if (fragments.empty()) {
                EXPECT_TRUE(fs::is_regular_file(output / "results.ptrov"));
                EXPECT_TRUE(Has(run.Out(), "\nRun log (TROVlog.txt):\n")) << run.Out();
            }
            // The groups as the results window lists them: the cut as a similarity, groups A, B...
            EXPECT_TRUE(std::regex_search(run.Out(), std::regex("Cut level: +0\\.\\d{3}\n"))) << run.Out();
            EXPECT_TRUE(std::regex_search(run.Out(), std::regex("\n *Group A \\(\\d+\\): \\S"))) << run.Out();
        } else if (program == "trov") {
            const std::vector<std::string> args(argv.begin() + 1, argv.end());
            if (args.empty()) {
                EXPECT_TRUE(run.WaitForWindow("MDIMain", 60)) << run.Err() << run.WindowLog();
            } else if (args.size() == 2 && args[0] == "5") {
                // The table's run: the results window opens when it ends; the output beside it.
                EXPECT_TRUE(Has(readme, "the folder \"dTROV_output\" beside TABLE"));
                EXPECT_TRUE(run.WaitForWindow("dbDisplay2", 120)) << run.Err() << run.WindowLog();
                const fs::path output = fs::path(args[1]).parent_path() / "dTROV_output";
                for (const char* file : {"TROVlog.txt", "correlations.txt", "membership.dat"})
                    EXPECT_TRUE(fs::is_regular_file(output / file)) << output / file;
            } else {
                ADD_FAILURE() << "a command of the README this test does not know";
            }
            EXPECT_TRUE(run.End(60)) << run.Err();
        } else {
            ADD_FAILURE() << "a program of the README this test does not know";
        }
    }
    // Every command the README's main flow gives was found and run: the inputs, both roads of the
    // main job with and without a folder of one's own, a control file, and the main program.
    EXPECT_GE(commands, 7) << "commands found in the README";
    EXPECT_EQ(freshMade, freshPrefixes) << "the fresh folders the README names are the ones the main job makes";
}

// The README's paragraph that starts with the bold words given, up to its end or its code block,
// joined into one line; and the lines of that code block, if one follows.
std::pair<std::string, std::vector<std::string>> ReadmeItem(const std::string& readme, const std::string& bold) {
    std::string text;
    std::vector<std::string> block;
    std::istringstream lines(readme);
    bool in = false;
    for (std::string line; std::getline(lines, line);) {
        const auto first = line.find_first_not_of(' ');
        if (!in) {
            in = first != std::string::npos && line.compare(first, bold.size() + 6, "- **" + bold + "**") == 0;
            if (in) text = line.substr(first);
            continue;
        }
        if (first == std::string::npos) {
            if (!block.empty()) break;
            continue;
        }
        if (first >= 6) {
            block.push_back(line.substr(first));
        } else if (block.empty() && first == 2) {
            text += " " + line.substr(first);
        } else {
            break;
        }
    }
    return {text, block};
}

// Every file under the folder (none when it is absent), relative to it.
std::set<std::string> FilesUnder(const fs::path& folder) {
    std::set<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
        if (!it->is_directory()) files.insert(fs::relative(it->path(), folder).string());
    return files;
}

// The first start of trov registers its file types with the desktop as the README's settings say:
// it writes the files the README names into the user's data folder (beside them only the
// databases that the desktop's tools make from them). The README's commands to undo it, run as
// written in one shell, end well and leave nothing behind: with the tools or without them (a
// PATH that finds neither, after a start that had them), with `$XDG_DATA_HOME` or without it; and
// where another program registered a type and an entry, theirs stay and the databases the tools
// make anew know them and no type of the program.
TEST_P(ReadmeCommands, TheFirstStartRegistersTheFileTypesAsTheReadmeSaysAndItsCommandsUndoIt) {
    const std::string readme = ReadFile(fs::path(TROV_SOURCE_DIR) / "README.md");
    const auto [said, undo] = ReadmeItem(readme, "File types.");
    ASSERT_FALSE(said.empty()) << "the README's settings say nothing of the file types";
    ASSERT_TRUE(Has(said, "(`$XDG_DATA_HOME`, else `~/.local/share`)")) << said;
    std::set<std::string> named;
    static const std::regex file("`((mime|applications)/[^`]+)`");
    for (std::sregex_iterator it(said.begin(), said.end(), file), end; it != end; ++it) named.insert((*it)[1]);
    ASSERT_FALSE(named.empty()) << said;
    ASSERT_FALSE(undo.empty()) << "no commands to undo it";
    std::string script;
    for (const std::string& line : undo) script += line + "\n";

    // A PATH on which the shell finds its commands but neither desktop tool.
    const fs::path bare = Root() / "bare bin";
    fs::create_directories(bare);
    for (const char* tool : {"rm", "ls", "rmdir", "cat"})
        for (const char* folder : {"/usr/bin/", "/bin/"})
            if (fs::exists(std::string(folder) + tool) && !fs::exists(bare / tool)) fs::create_symlink(std::string(folder) + tool, bare / tool);
    const bool haveMimeTool = std::system("command -v update-mime-database >/dev/null") == 0;

    const std::string otherPackage =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"application/x-other-notes\">\n    <comment>Notes</comment>\n"
        "    <glob pattern=\"*.othernotes\"/>\n  </mime-type>\n</mime-info>\n";
    const std::string otherEntry = "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\n"
                                   "MimeType=application/x-other-notes;\n";
    struct Case {
        std::string name;
        bool xdg;        // XDG_DATA_HOME set, else the data folder is ~/.local/share
        bool bareUndo;   // the commands run where neither tool is found
        bool other;      // another program registered a type and an entry before
    };
    const std::vector<Case> cases{
        {"home", false, false, false},
        {"xdg_no_tools", true, true, false},
        {"home_no_tools", false, true, false},
        {"other_program", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path home = Root() / (c.name + " home");
        const fs::path data = c.xdg ? Root() / (c.name + " data") : home / ".local" / "share";
        fs::create_directories(home);
        std::map<std::string, std::string> user{{"HOME", home.string()}, {"XDG_DATA_HOME", c.xdg ? data.string() : ""}};
        if (c.other) {
            WriteFile(data / "mime" / "packages" / "other-notes.xml", otherPackage);
            WriteFile(data / "applications" / "other.desktop", otherEntry);
        }
        const std::set<std::string> before = FilesUnder(data);
        auto trov = Start("trov", {}, c.name, {}, user);
        ASSERT_TRUE(trov->WaitForWindow("MDIMain", 60)) << trov->Err() << trov->WindowLog();
        ASSERT_TRUE(trov->End(30)) << trov->Err();

        // What the program wrote itself: the type files and desktop entries; the rest of the two
        // folders is the databases the tools refresh.
        std::set<std::string> written;
        for (const std::string& relative : FilesUnder(data)) {
            const std::string top = fs::path(relative).begin()->string();
            ASSERT_TRUE(top == "mime" || top == "applications") << relative << " written beside the registration";
            if (!before.count(relative) &&
                (fs::path(relative).parent_path() == "mime/packages" || fs::path(relative).extension() == ".desktop"))
                written.insert(relative);
        }
        EXPECT_EQ(written, named);
        EXPECT_TRUE(Has(ReadFile(data / "applications" / "trov.desktop"), "MimeType=application/x-trov-par;"));
        if (haveMimeTool) EXPECT_TRUE(fs::exists(data / "mime" / "mime.cache")) << "the tool made no database";

        // The commands to undo it, as written, in one shell.
        if (c.bareUndo) user["PATH"] = bare.string();
        auto run = StartTyped({"/bin/sh", "-c", script}, c.name, Root(), user);
        ASSERT_TRUE(run->Wait(60));
        EXPECT_EQ(run->Status(), 0) << run->Out() << run->Err();
        const std::set<std::string> after = FilesUnder(data);
        if (!c.other) {
            EXPECT_TRUE(after.empty()) << "left behind: " << ::testing::PrintToString(after);
            EXPECT_FALSE(fs::exists(data / "mime")) << "the MIME folder was left behind";
            EXPECT_FALSE(fs::exists(data / "applications")) << "the applications folder was left behind";
            continue;
        }
        for (const std::string& kept : before) EXPECT_TRUE(after.count(kept)) << kept << " of another program went";
        for (const std::string& relative : after) {
            EXPECT_FALSE(Has(relative, "trov")) << relative;
            EXPECT_FALSE(Has(ReadFile(data / relative), "x-trov-")) << relative << " still knows the program's types";
        }
        if (haveMimeTool) EXPECT_TRUE(Has(ReadFile(data / "mime" / "globs2"), "application/x-other-notes:*.othernotes"));
    }
}

std::string ReadmeTreeName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

INSTANTIATE_TEST_SUITE_P(Build, ReadmeCommands, ::testing::Values("build"), ReadmeTreeName);

}  // namespace readme_commands
