/*
 * Opens, closes and tidies the files of one pass, by plain names in the current folder, through
 * the unit table and handles in the engine state. OPEN_FILES opens the run log first, then finds
 * or builds the correlation file and counts its patterns. Result files start out as deletable:
 * CLOSE_FILES keeps one only if its entry in KeepFlags has been set to 1 by then. CLOSE_LOGFILE
 * writes the footers and closes the run log, while the error log stays open until ALL_DONE or
 * CLOSE_ERRORLOG.
 */
#include "cluster/engine/files.h"

#include <pwd.h>
#include <unistd.h>

#include <filesystem>

#include "cluster/engine/additional_matrix.h"
#include "cluster/engine/amorphous.h"
#include "cluster/engine/datacheck.h"
#include "cluster/engine/gen_dist.h"
#include "cluster/engine/text_fields.h"
#include "platform/fixed_field.h"

namespace fs = std::filesystem;

namespace trovclus {

namespace {

// The second argument of Close says whether the file stays on disk, so a flag with any value other
// than 1 deletes it.
void CloseByFlag(EngineState& e, int unit) { e.Units.Close(unit, e.KeepFlags[unit] == 1); }

}  // namespace

bool Exists(const fs::path& name) {
    // The error_code overload turns a failed lookup into false where the plain one would throw, so
    // callers can probe names without a try block.
    std::error_code ec;
    return fs::exists(name, ec);
}

void RUNNING_QTROV(EngineState& e) { e.QualityControl = Exists("qtrov.dat"); }

void REMOVE_TMP(EngineState& e) {
    if (e.Rerun) return;
    for (const char* name : {"brief_report.tmp", "long_report.tmp"}) {
        // Deletion goes through the unit table: the file is opened on the delete handle and closed
        // without keeping it. One that cannot be opened is left alone.
        if (Exists(name) && e.Units.Open(kDeleteUnit, name, OpenStatus::Old))
            e.Units.Close(kDeleteUnit, false);
    }
}

void OPEN_ERRORLOG(EngineState& e) {
    REMOVE_TMP(e);
    e.Units.Open(kErrorUnit, "errorlog.txt", OpenStatus::Unknown, true);
}

void OPEN_FILES(EngineState& e, int& n, int& status) {
    status = 0;
    REMOVE_TMP(e);
    // Must precede the matrix steps, because their failure path below already writes to the run
    // log.
    e.Units.Open(e.LogUnit, "TROVlog.txt", OpenStatus::Unknown, true);

    e.MatrixGenerated = false;
    // A multi-dataset run skips this branch even if the file is there, so it depends on
    // "correlations.txt" being in place already.
    if (Exists("generate_matrix.dat") && !e.MultiDataSetRun) {
        e.Units.Open(kDataMatrixUnit, "generate_matrix.dat", OpenStatus::Old);
        e.MatrixGenerated = true;
        e.DataMatrixMode = true;
        e.Units.Open(kCorrelationUnit, "correlations.txt", OpenStatus::Unknown);
        GEN_DIST(e, e.CorrelationMatrix, e.InputMatrixCopy, n, status);
        if (status == 1) return;
        // Closing with keep lets the new matrix pass through the same existence check, open and
        // pattern count as a supplied one.
        e.Units.Close(kCorrelationUnit, true);
    }

    if (!Exists("correlations.txt")) {
        e.LogBlank();
        e.Log(" No correlation matrix file found.");
        status = 1;
        e.ErrorLog("");
        e.ErrorLog(" ERROR: No correlation matrix file found.");
        e.Message("No correlation matrix found    ", "ZenTROV Error");
        return;
    }
    e.Units.Open(kCorrelationUnit, "correlations.txt", OpenStatus::Old);
    GET_LEN(e, n, kCorrelationUnit);

    e.Units.Open(kDendrogramUnit, "dendrogram.dat", OpenStatus::Unknown);
    e.Units.Open(kMmdsUnit, "mmds.dat", OpenStatus::Unknown);
    e.Units.Open(kScreeUnit, "scree.dat", OpenStatus::Unknown);
    e.Units.Open(kPcaUnit, "pca.dat", OpenStatus::Unknown);
    // One handle serves two names: code that uses kMembershipUnit works on "update.dat" in a
    // re-run and on "membership.dat" otherwise.
    e.Units.Open(kMembershipUnit, e.Rerun ? "update.dat" : "membership.dat", OpenStatus::Unknown);
    e.Units.Open(kBriefReportUnit, "brief_report.tmp", OpenStatus::Unknown);
    e.Units.Open(kLongReportUnit, "long_report.tmp", OpenStatus::Unknown);

    // Held apart from status so that a bad flags list does not stop the remaining opens; it
    // becomes the result only at the end.
    int flagsStatus = 0;
    const char* flagsFile = nullptr;
    // "qtrov.dat" wins when both lists exist; "amorphous.dat" is then not looked at.
    if (Exists("qtrov.dat")) {
        e.QualityControl = true;
        flagsFile = "qtrov.dat";
    } else {
        e.QualityControl = false;
        if (Exists("amorphous.dat")) flagsFile = "amorphous.dat";
    }
    // The && keeps Open from being called with a null name, and a list that fails to open counts
    // as no list.
    e.NoFlagsFile = !(flagsFile && e.Units.Open(kFlagsUnit, flagsFile, OpenStatus::Old));
    // Also without a list, so that no flags of an earlier folder survive.
    READ_AMORPHOUS(e, n, flagsStatus);

    if (e.NonCrystallineCount > 0) {
        e.Units.Open(kPcaNaUnit, "pca_na.dat", OpenStatus::Unknown);
        e.Units.Open(kMmdsNaUnit, "mmds_na.dat", OpenStatus::Unknown);
    }
    e.Units.Open(kCutPointsUnit, "cut_points.dat", OpenStatus::Unknown);
    e.Units.Open(kSilhouetteUnit, "silhouettes.dat", OpenStatus::Unknown);
    e.Units.Open(kMstUnit, "mst.dat", OpenStatus::Unknown);
    e.Units.Open(kFuzzyUnit, "fuzzy.dat", OpenStatus::Unknown);
    // A fresh listing for every pass.
    e.Units.Open(kScratchUnit, {}, OpenStatus::Scratch);

    if (Exists("extra_info.dat") && e.Units.Open(kExtraInfoUnit, "extra_info.dat", OpenStatus::Old)) {
        e.ExtraDataOn = true;
        READ_EXTRA(e, n);
        GENERATE_ADDITIONAL_MATRIX(e, n);
    } else {
        // Reset explicitly because the engine state outlives the pass and would otherwise keep the
        // switch of an earlier folder.
        e.ExtraDataOn = false;
    }
    status = flagsStatus;
}

void TIDY_FORT_FILES(EngineState& e) {
    for (int i = 1; i <= 50; ++i) {
        const std::string name = "fort." + std::to_string(i);
        if (!Exists(name)) continue;
        // A file still attached to a handle is closed and stays on disk; an unattached one is
        // opened on the delete handle and removed.
        if (int unit = e.Units.UnitOf(name)) {
            e.Units.Close(unit, true);
        } else if (e.Units.Open(kDeleteUnit, name, OpenStatus::Old)) {
            e.Units.Close(kDeleteUnit, false);
        }
    }
}

void CLOSE_FILES(EngineState& e) {
    e.Units.Close(kCorrelationUnit, true);
    e.Units.Close(kCutPointsUnit, true);
    for (int unit : {kDendrogramUnit, kMmdsUnit, kScreeUnit, kPcaUnit}) CloseByFlag(e, unit);
    // A re-run consumes "update.dat".
    if (e.Rerun) e.Units.Close(kMembershipUnit, false);
    else CloseByFlag(e, kMembershipUnit);
    CloseByFlag(e, kBriefReportUnit);
    CloseByFlag(e, kLongReportUnit);
    e.Units.Close(kFlagsUnit, true);
    for (int unit : {kPcaNaUnit, kMmdsNaUnit, kSilhouetteUnit, kMstUnit, kFuzzyUnit}) CloseByFlag(e, unit);
    // Input files are never deleted.
    e.Units.Close(kExtraInfoUnit, true);
    e.Units.Close(kDataMatrixUnit, true);
    TIDY_FORT_FILES(e);
}

void WHO_IS_THIS(std::string& user, std::string& host) {
    constexpr std::size_t kNameField = 30;
    constexpr std::size_t kLongestUser = 20;
    user.clear();
    // getpwuid returns storage that a later call may overwrite, so the name is copied at once. An
    // account without an entry leaves the name blank.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) user = pw->pw_name;
    if (user.size() > kLongestUser) user.clear();
    char buf[256] = {};
    host.clear();
    // gethostname need not terminate a name that fills the buffer. Offering one byte less than the
    // zeroed array keeps a NUL at the end.
    if (gethostname(buf, sizeof buf - 1) == 0) host = buf;
    // A long host name is cut to the field, unlike a long user name, which is dropped whole.
    if (host.size() > kNameField) host.resize(kNameField);
    user = Padded(user, kNameField);
    host = Padded(host, kNameField);
}

std::string ClosingTimeText(const std::tm& t) {
    static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    auto two = [](int v) {
        std::string s = std::to_string(v);
        return s.size() < 2 ? "0" + s : s;
    };
    // A month outside 0..11 is shown as Jan, which keeps the offset inside the table. Month 2
    // gives offset 6, hence "Mar"; with day 3, year 124 and 9:05:07 the text is "09:05:07 and
    // date: 03-Mar-2024".
    const int month = t.tm_mon >= 0 && t.tm_mon < 12 ? t.tm_mon : 0;
    return two(t.tm_hour) + ":" + two(t.tm_min) + ":" + two(t.tm_sec) + " and date: " +
           two(t.tm_mday) + "-" + std::string(kMonths + 3 * month, 3) + "-" +
           trov::FixedI(t.tm_year + 1900, 4);
}

void CLOSE_LOGFILE(EngineState& e) {
    // A pass that never opened its run log (a folder that could not be entered) has no
    // footer to write: writing it would make a stray "fort.7".
    const bool logOpen = e.Units.IsOpen(e.LogUnit);
    std::string user, host;
    WHO_IS_THIS(user, host);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff counts seconds east of UTC, so 3600 becomes 60 minutes and -12600 becomes -210.
    const long offset = local.tm_gmtoff / 60;
    const std::string when = ClosingTimeText(local);
    // Left without its ending, since the run log closes the bracket with "minutes.)" and the error
    // log with "minutes)".
    const std::string difference =
        " (The time difference with respect to GMT (UTC) is:" + trov::FixedI(offset, 5, true);
    if (logOpen) {
        e.Log(" User name is: " + user);
        e.Log(" Hostname is: " + host);
        e.LogBlank();
        e.Log(" Log file closed at local time: " + when);
        e.Log(difference + " minutes.)");
        e.LogBlank();
        e.Log(" " + std::string(100, '-'));
        e.LogBlank();
    }
    // Independent of logOpen: a pass without a run log still gets this footer if it logged an
    // error. The handle is not closed here, so later errors can follow.
    if (e.KeepFlags[kErrorUnit] != 0 && e.Units.IsOpen(kErrorUnit)) {
        e.Units.Write(kErrorUnit, " User name is: " + user);
        e.Units.Write(kErrorUnit, " Hostname is: " + host);
        e.Units.Write(kErrorUnit, "");
        e.Units.Write(kErrorUnit, " Error log file closed at local time: " + when);
        e.Units.Write(kErrorUnit, difference + " minutes)");
    }
    e.Units.Close(e.LogUnit, true);
}

void ALL_DONE(EngineState& e) { e.Units.Close(kErrorUnit, true); }

void CLOSE_ERRORLOG(EngineState& e) { e.Units.Close(kErrorUnit, true); }

}  // namespace trovclus
