// What both results windows do alike with their dendrogram's saved changes and the matching
// offsets of a pair: the windows hand in their own tear-down, take-over and redraw.
#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QTableView>

#include <algorithm>

#include "app/core/data_archive.h"
#include "app/results/core/dendrogram_undo.h"
#include "app/results/results_window_base.h"
#include "pattern/similarity_exports.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// Reads through a by-reference variant. A value that is no array, a null array, or elements other
// than VT_R4 and VT_R8 give an empty vector, not an error; doubles are narrowed to float.
std::vector<float> Floats(const Variant& profile) {
    const Variant& v = profile.deref();
    std::vector<float> out;
    if (!v.isArray() || !v.array()) return out;
    const SafeArray& a = *v.array();
    if (a.elementType() == VT_R4) out.assign(a.data<float>(), a.data<float>() + a.count());
    else if (a.elementType() == VT_R8)
        for (std::int32_t i = 0; i < a.count(); ++i) out.push_back(static_cast<float>(a.data<double>()[i]));
    return out;
}

Variant FloatArray(const std::vector<float>& values) {
    return Variant::Array(SafeArray::FromValues(VT_R4, values.data(), static_cast<std::int32_t>(values.size())));
}

}  // namespace

// The three callbacks are set after AskUndoQuestions, so they stand whatever it puts in the hooks.
// An exception thrown during the undo ends here as a message and does not reach the caller.
void ResultsWindowBase::UndoDendrogramWithViews(const std::function<void()>& closeViews,
                                                const std::function<void()>& recordEdit,
                                                const std::function<void()>& rebuild) {
    DendrogramUndoHooks hooks;
    AskUndoQuestions(hooks);
    // An edited tree saved on a later close would undo the undo.
    hooks.closeViews = closeViews;
    hooks.recordEdit = recordEdit;
    hooks.rebuild = rebuild;
    try {
        UndoDendrogramChanges(fs::path(fileloc_trov), hooks);
    } catch (...) {
        MsgBox("Sorry, unable to revert to a previous dendrogram.");
    }
}

// Draws the first pattern with its pair offsets applied and the second as stored. The tooltip is
// set before the pattern is read, so it shows the offsets even when an early return leaves the
// graph as it was.
void ResultsWindowBase::ShowShiftedPatterns(std::int32_t first, std::int32_t second, const MatchingOffsets& offsets,
                                            bool fallbackProcessed, bool unshifted) {
    if (first == second) return;
    try {
        const float a0 = offsets.A0(first, second), a1 = offsets.A1(first, second);
        gridToolTip = OffsetToolTip(a0, a1);
        grdResults->setToolTip(QString::fromStdString(gridToolTip));
        // A copy: nothing goes back into the database.
        const auto p = SampleDatabase().GetPattern(first);
        if (!p) return;
        const QAction* processed = Menu("mnuShowProcessed");
        const Variant processedProfile = p->ProcessedProfile();
        const bool haveProcessed = processedProfile.deref().isArray();
        // The processed profile needs both its array and a checked menu item; a menu without that
        // item counts as unchecked.
        const Variant chosen = haveProcessed && processed && processed->isChecked() ? processedProfile : p->profile();
        if (!chosen.deref().isArray()) return;
        // Only a1 goes to getShiftedProfile, with 0.0f before it; a0 is handed to
        // ShiftPatternProfile itself. On a nonzero result the profile keeps its old values and the
        // code is passed back.
        const ProfileShifter shifter = [](std::vector<float>& profile, float a1, float& start, float& end) {
            Variant array = FloatArray(profile);
            const std::int32_t r =
                getShiftedProfile(&array, static_cast<std::int32_t>(profile.size()), 0.0f, a1, &start, &end);
            if (r == 0) profile = Floats(array);
            return r;
        };
        // The second profile is the processed one only if the caller allows it and it exists, else
        // the chosen one again.
        const ShiftedProfile shifted =
            unshifted ? UnshiftedPairProfile(Floats(chosen), p->StartAngle(), p->EndAngle())
                      : ShiftPatternProfile(Floats(chosen),
                                            Floats(fallbackProcessed && haveProcessed ? processedProfile : chosen),
                                            p->StartAngle(), p->EndAngle(), a0, a1, shifter);
        // The angles must change together with the profile, or its points would be plotted over
        // the wrong range.
        p->StartAngle(shifted.start);
        p->EndAngle(shifted.end);
        p->ProcessedProfile(FloatArray(shifted.profile));
        // With Px(120) = 120 and Px(240) = 240, a panel 1000 wide gives a graph 760 wide; one 200
        // wide gives 0, not -40.
        frmNewGraph->setGeometry(Px(120), frmNewGraph->y(), std::max(0, frmPatInfo->width() - Px(240)),
                                 frmNewGraph->height());
        if (mPatternWindow != 0) viewCalls->Resize(mPatternWindow);
        CreatePatternGraph();
        AddPatternToGraph(*p, first);
        // An unreadable second pattern leaves the first drawn alone.
        if (const auto q = SampleDatabase().GetPattern(second)) AddPatternToGraph(*q, second);
    } catch (...) {
    }
}

}  // namespace trov::app
