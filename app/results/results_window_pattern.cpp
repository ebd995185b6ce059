// The results windows' commands on the shown pattern and the current view: the pattern edit,
// the frame viewer, the sample picture, the RAW viewer, the manual matches, the database
// windows, a further detached view and the window list. One routine each for every results
// window; where the windows differ, patternRules says how.
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMimeDatabase>
#include <QPixmap>
#include <QPushButton>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/core/helpers.h"
#include "app/core/outside_program.h"
#include "app/core/settings.h"
#include "app/core/settings_store.h"
#include "app/database/db_info.h"
#include "app/database/pattern_editor.h"
#include "app/matching/qt/frm_match.h"
#include "app/results/core/detached_view.h"
#include "app/results/core/sample_commands.h"
#include "app/results/handler_step.h"
#include "app/results/m_display_pane.h"
#include "app/results/results_window_base.h"
#include "app/runs/amorphous_check.h"
#include "app/shell/mdi_main.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRawViewerKey = "RawViewerProgram";
constexpr const char* kMatchFailedMessage = "Sorry, an error occurred. Unable to match against the selected pattern.";

// Only pictures go to the desktop's opener: a script or a launcher named like a picture
// must not be run by it.
bool IsPictureFile(const std::string& path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchContent);
    return type.isValid() && type.name().startsWith("image/");
}

void OpenPicture(const std::string& path) {
    if (!IsPictureFile(path)) throw std::runtime_error("not a picture");
    OpenDocument(path);
}

bool IsFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// A sample picture to the desktop's viewer; a missing one (no path, or no file where the file
// must be there) is told.
void OpenSamplePicture(const std::string& path, bool fileMustExist) {
    if (fileMustExist ? !IsFile(path) : path.empty()) MsgBox(kNoImageMessage);
    else OpenPicture(path);
}

// The picture of the data file the panel shows, in the data folder.
std::string DataFilePicture(const std::string& dataFolder, const QLabel& fullPath) {
    return dataFolder + SamplePictureName(fullPath.text().toStdString());
}

void ShowDatabaseWindow(const DataArchive& source) {
    std::shared_ptr<DataArchive> database;
    Step([&] { database = ResultsWindowBase::SecondHandle(source); });
    if (!database) return;
    auto* window = new DBInfo;
    Step([&] { window->SetDB(database); });
    MDIMain::Instance().ShowChild(window);
}

}  // namespace

void ResultsWindowBase::WirePatternCommands() {
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"mnuEditPat", [this] { cmdEditPat_Click(); }},
        {"mnuViewFrameImage", [this] { cmdFrame_Click(); }},
        {"mnuViewSampleImage", [this] { mnuViewSampleImage_Click(); }},
        {"mnuOpenPatInRawViewer", [this] { mnuOpenPatInRawViewer_Click(); }},
        {"mnuMatchAgainstSamplePhases", [this] { mnuMatchAgainstSamplePhases_Click(); }},
        {"mnuMatchAgainstKnownPhases", [this] { mnuMatchAgainstKnownPhases_Click(); }},
        {"mnuEditReference", [this] { mnuEditReference_Click(); }},
        {"mnuSampleDatabase", [this] { mnuSampleDatabase_Click(); }},
        {"mnuNewWindow", [this] { mnuNewWindow_Click(); }},
        {"mnuWindowItems", [this] { mnuWindowItems_Click(0); }},
    };
    for (const auto& [name, handler] : commands) {
        QAction* action = Menu(name);
        if (!action) continue;
        // A recorder that stood for the command goes.
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, [handler] { handler(); });
    }
    connect(cmdEditPat, &QPushButton::clicked, this, [this] { cmdEditPat_Click(); });
    connect(cmdFrame, &QPushButton::clicked, this, [this] { cmdFrame_Click(); });
    connect(cmdViewImage, &QPushButton::clicked, this, [this] { cmdViewImage_Click(); });
    // The main window's open windows listed below "Window List"; one is activated when chosen.
    if (QAction* window = Menu("mnuWindow"); window && window->menu()) {
        QMenu* menu = window->menu();
        QAction* windowList = Menu("mnuWindowItems");
        connect(menu, &QMenu::aboutToShow, this,
                [menu, windowList] { MDIMain::Instance().ListChildWindows(menu, windowList); });
    }
}

bool ResultsWindowBase::FilterPatternEvent(QObject* watched, QEvent* event) {
    if (!imageview || watched != imageview || event->type() != QEvent::MouseButtonRelease) return false;
    imageview_Click();
    return true;
}

// ---------------------------------------------------------------- the sample panel

void ResultsWindowBase::cmdEditPat_Click() {
    if (!mCurrentPattern) return;
    try {
        PatternEditor editor(this);
        editor.SetPattern(mCurrentPattern.get());
        editor.SetPatternSource("Selected Sample");
        editor.UpdatePatternInformation();
        editor.ReadOnly(false);
        editor.exec();
        if (!editor.SavePattern()) return;
        DataArchive& database = SampleDatabase();
        if (database.ReadOnly()) {
            MsgBox(kReadOnlyEditMessage, MsgStyle::OKOnly | MsgStyle::Information);
            return;
        }
        // Back into the record it was read from, whatever the names of the others.
        if (UpdatePatternAt(database, mCurrentRecord, *mCurrentPattern) != 0)
            throw std::runtime_error("the record was not rewritten");
        mCurrentPattern->SetClean();
        database.Flush();
    } catch (...) {
        MsgBox(kEditFailedMessage);
    }
}

void ResultsWindowBase::cmdFrame_Click() {
    try {
        const auto call = FrameViewerCall(Prefs().ZTlocationFrameViewerSoftware, lblFullPath->text().toStdString(),
                                          Prefs().ZTframeViewerFilenameSuffix, fileloc_data);
        if (!call || !StartDetachedProgram(*call)) throw std::runtime_error("no frame viewer");
    } catch (...) {
        MsgBox(kFrameFailedMessage);
    }
}

void ResultsWindowBase::cmdViewImage_Click() {
    try {
        const bool ofDataFile = patternRules.pictureOfDataFile;
        if (ofDataFile && SamplePictureName(lblFullPath->text().toStdString()) == "testfile.jpg") return;
        const std::string own = DataFilePicture(fileloc_data, *lblFullPath);
        if (mShowImageInline) {
            // The data file's own picture, else the one the pattern view found.
            std::string path = mSampleImagePath;
            if (ofDataFile && (IsFile(own) || !IsFile(path))) path = own;
            QImageReader reader(QString::fromStdString(path));
            const QImage picture = reader.read();
            const auto height = InlinePictureHeight(imageview->width(), picture.width(), picture.height());
            if (picture.isNull() || !height) throw std::runtime_error("no picture");
            imageview->setScaledContents(true);
            imageview->setPixmap(QPixmap::fromImage(picture));
            imageview->move(InlinePictureLeft(frmPatInfo->width(), imageview->width(), Px(120)), imageview->y());
            imageview->resize(imageview->width(), *height);
            imageview->show();
            return;
        }
        OpenSamplePicture(ofDataFile ? own : mSampleImagePath, ofDataFile);
        if (mnuShowSampleImages && mnuShowSampleImages->isChecked()) mShowImageInline = true;
    } catch (...) {
        MsgBox(kImageFailedMessage);
    }
}

void ResultsWindowBase::imageview_Click() {
    try {
        const bool ofDataFile = patternRules.pictureOfDataFile;
        OpenSamplePicture(ofDataFile ? DataFilePicture(fileloc_data, *lblFullPath) : mSampleImagePath, ofDataFile);
    } catch (...) {
        MsgBox(kImageFailedMessage);
    }
}

// The flag goes after the command has read it.
void ResultsWindowBase::mnuViewSampleImage_Click() {
    cmdViewImage_Click();
    mShowImageInline = false;
}

void ResultsWindowBase::mnuOpenPatInRawViewer_Click() {
    try {
        const std::string name = fileloc_data + GetFileNamePart(lblFullPath->text().toStdString());
        const std::string tail = name.size() >= 3 ? name.substr(name.size() - 3) : std::string();
        if (tail != "RAW" && tail != "raw") {
            MsgBox("Sorry, only RAW format data files can be directly opened into RawViewer.");
            return;
        }
        // The viewer is a program the user names; the file goes to it as one argument.
        ProgramCall call;
        call.program = ReadPreference(kRawViewerKey, "", SectionDatabase);
        call.arguments = {name};
        if (call.program.empty() || !StartDetachedProgram(call))
            MsgBox(std::string("Sorry, the RAW viewer could not be started. Please name its program in the setting ") +
                   kRawViewerKey + ".");
    } catch (...) {
    }
}

// ---------------------------------------------------------------- the manual matches

// A private database in the output folder, open for writing: a new empty one, or a copy of the
// database file source. It goes, file and all, with the last window that holds it.
static std::shared_ptr<DataArchive> TemporaryMatchDatabase(const std::string& folder, const std::string& source = {}) {
    std::string path = (fs::path(folder) / "matchXXXXXX.par").string();
    const int fd = mkstemps(path.data(), 4);
    if (fd < 0) throw std::runtime_error("no temporary database");
    ::close(fd);
    std::shared_ptr<DataArchive> temp(new DataArchive, [path](DataArchive* db) {
        db->CloseArchive();
        delete db;
        std::error_code ec;
        fs::remove(path, ec);
    });
    std::error_code ec;
    if (!source.empty() && !fs::copy_file(source, path, fs::copy_options::overwrite_existing, ec)) {
        fs::remove(path, ec);
        throw std::runtime_error("the database was not copied");
    }
    if ((source.empty() ? temp->NewFile(path) : temp->OpenFile(path, true)) != 0)
        throw std::runtime_error("no temporary database");
    return temp;
}

void ResultsWindowBase::mnuMatchAgainstSamplePhases_Click() {
    Prefs().UseFilenameForDisplay = true;
    try {
        // The shown record's own number, not a look-up of its file name.
        DataArchive& samples = SampleDatabase();
        const std::int32_t n = samples.count();
        if (mCurrentRecord > n || mCurrentRecord <= 0 || !mCurrentPattern) {
            MsgBox(kEditFailedMessage);
            return;
        }
        // The matching window writes its marks and shares into the records it matches: it gets
        // a private copy of the sample database, as the reference match gets one of its own.
        std::shared_ptr<Pattern> sample = samples.GetPattern(mCurrentRecord);
        if (!sample) throw std::runtime_error("no sample");
        samples.Flush();
        std::shared_ptr<DataArchive> database = TemporaryMatchDatabase(fileloc_trov, samples.fileName());
        if (database->count() != n) throw std::runtime_error("the copy is not whole");
        short index = static_cast<short>(mCurrentRecord);
        auto* window = new frmMatch;
        window->setDataSources(sample, database, index);
        MDIMain::Instance().ShowChild(window);
    } catch (...) {
        MsgBox(kEditFailedMessage);
    }
}

void ResultsWindowBase::mnuMatchAgainstKnownPhases_Click() {
    if (!mHaveReferenceDB) return;
    Prefs().UseFilenameForDisplay = true;
    try {
        DataArchive& samples = SampleDatabase();
        DataArchive& phases = ReferenceDatabase();
        if (!mCurrentPattern || mCurrentRecord <= 0) throw std::runtime_error("no sample");
        std::shared_ptr<DataArchive> temp = TemporaryMatchDatabase(fileloc_trov);
        std::shared_ptr<Pattern> sample = samples.GetPattern(mCurrentRecord);
        if (!sample) throw std::runtime_error("no sample");
        auto nameOf = [](const Pattern& p, const std::string& fallback) {
            std::string name = GetFileNamePart(p.fileName());
            return name.empty() ? fallback : name;
        };
        if (temp->AddPattern(*sample, nameOf(*sample, samples.itemName(mCurrentRecord))) != 0)
            throw std::runtime_error("the sample was not added");
        for (std::int32_t i = 1; i <= phases.count(); ++i) {
            const auto p = phases.GetPattern(i);
            if (!p) throw std::runtime_error("a known phase cannot be read");
            if (temp->AddPattern(*p, nameOf(*p, phases.itemName(i))) != 0)
                throw std::runtime_error("a known phase was not added");
        }
        temp->Flush();
        if (temp->count() < 1) return;
        short index = static_cast<short>(mCurrentRecord);
        auto* window = new frmMatch;
        window->setDataSources(sample, temp, index);
        MDIMain::Instance().ShowChild(window);
    } catch (...) {
        MsgBox(kMatchFailedMessage);
    }
}

// ---------------------------------------------------------------- other windows

void ResultsWindowBase::mnuEditReference_Click() {
    if (!mHaveReferenceDB || ReferenceDatabase().count() < 1) return;
    ShowDatabaseWindow(ReferenceDatabase());
}

void ResultsWindowBase::mnuSampleDatabase_Click() { ShowDatabaseWindow(SampleDatabase()); }

std::int16_t ResultsWindowBase::DetachedViewKindShown() const {
    // In this order, a later open view replacing an earlier one.
    std::int16_t kind = 0;
    if (mPieWindow != 0) kind = kDetachedPies;
    if (mTreeWindow != 0) kind = kDetachedDendrogram;
    if (m3DPlotWindow != 0) kind = kDetachedMMDS;
    if (m6DPlotWindow != 0) kind = kDetached6D;
    if (m2DPlotWindow != 0) kind = kDetachedPCA;
    if (mAdvancedWindow != 0 && cmbAdvanced) {
        static const std::int16_t byChooser[] = {kDetachedScree, kDetachedMST, kDetachedSilhouettes,
                                                 kDetachedFuzzy, kDetachedParallelCoordinates, kDetachedSpaceExplorer};
        const int index = cmbAdvanced->currentIndex();
        if (index >= 0 && index < 6) kind = byChooser[index];
    }
    return kind;
}

void ResultsWindowBase::mnuNewWindow_Click() {
    const std::string title = patternRules.titledDetachedView ? "Data in " + fileloc_trov : std::string();
    OpenDetachedView(DetachedViewKindShown(), fileloc_trov, mNumPatterns, title);
}

void ResultsWindowBase::mnuWindowItems_Click(std::int16_t index) { MDIMain::Instance().HitWindowMenu(index); }

}  // namespace trov::app
