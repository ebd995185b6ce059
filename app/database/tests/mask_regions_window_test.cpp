// The mask-region window opened by the database window: dragging a region, Apply on the selected
// record or on every record, Reset All, and a database window that removes records meanwhile.
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

#include "app/core/preprocess_pattern.h"
#include "app/core/variant_convert.h"
#include "app/database/frm_graph_select.h"
#include "app/database/tests/db_window_test_support.h"
#include "graph/graph.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;

namespace {

// The checks read each record back through a second archive, so they see what the mask window
// stored in the file and not only what it shows. The three records are built from the same input,
// so the profile of one also serves as the expected profile of the others.
class MaskWindowTest : public DatabaseWindowTest {
protected:
    // A database of processed, smoothed records a, b, c (10 to 40, three peaks each).
    std::string Processed(const std::string& file, float scale = 1) {
        const std::string path = PathOf(file);
        DataArchive db;
        EXPECT_EQ(db.NewFile(path), 0);
        for (const char* name : {"a", "b", "c"}) {
            Pattern p;
            FillPattern(p, 10, 40, 600, {{15, 800, 0.15}, {25, 1200, 0.15}, {33, 600, 0.15}});
            p.item("Scale Factor", Variant::R4(scale));
            // Repeats the factor 3 handed to PreprocessPattern below. Reset All processes a record
            // again, and it must use the factor stored with that record to give this profile back.
            p.item("SmoothFactorOverride", Variant::R4(3));
            float bg = 0;
            PreprocessPattern(true, p, 0.05f, false, true, true, 0, 3, bg);
            EXPECT_EQ(db.AddPattern(p, name), 0);
        }
        return path;
    }
    // Rows count from 1, so row 2 of a, b, c is b. Triggering the action returns nothing, so the
    // window is looked up among the MDI children. The result is null if none opened, which the
    // callers assert before they use it.
    frmGraphSelect* OpenMask(DBInfo* w, int row) {
        w->SetCurrentGridRow(row);
        w->ReSelect();
        w->cmdApplyMatchRegions->trigger();
        frmGraphSelect* mask = nullptr;
        for (QMdiSubWindow* sub : MDIMain::Instance().mdiArea->subWindowList())
            if (auto* m = qobject_cast<frmGraphSelect*>(sub->widget())) mask = m;
        QCoreApplication::processEvents();
        return mask;
    }
    // Opens the file anew on each call, so a record read after Apply shows the stored state. Null
    // means the file did not open; 0 is the success code of OpenFile.
    static std::unique_ptr<Pattern> Record(const std::string& path, const std::string& name) {
        DataArchive db;
        if (db.OpenFile(path, false) != 0) return nullptr;
        return db.GetPattern(db.ItemIndex(name));
    }
};

}  // namespace

TEST_F(MaskWindowTest, ADragFillsTheBoxesAndApplyZeroesTheRegionInTheFile) {
    const std::string path = Processed("m.par");
    const std::vector<float> original = Floats(Record(path, "b")->ProcessedProfile());
    DBInfo* w = Open(path);
    frmGraphSelect* mask = OpenMask(w, 2);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->selectedName, "b");
    EXPECT_EQ(FromQString(mask->txtMinRange->text()), "10");
    EXPECT_EQ(FromQString(mask->txtMaxRange->text()), "40");
    ASSERT_EQ(mask->Graph1->SeriesCount(), 1);
    EXPECT_EQ(mask->Graph1->SeriesColor(1), 0x0000FF);
    EXPECT_TRUE(mask->Graph1->Highlited());
    // Left button, from angle 20 at height 0.8 to angle 25 at height 0.1. The boxes take only the
    // two angles.
    emit mask->Graph1->Drag(1, 0, 20, 0.8f, 25, 0.1f);
    EXPECT_EQ(FromQString(mask->txtMinRange->text()), "20");
    EXPECT_EQ(FromQString(mask->txtMaxRange->text()), "25");
    emit mask->Graph1->Drag(2, 0, 30, 0.8f, 35, 0.1f);  // the right button selects nothing
    EXPECT_EQ(FromQString(mask->txtMinRange->text()), "20");
    mask->cmdApply->click();

    auto b = Record(path, "b");
    const std::vector<float> y = Floats(b->ProcessedProfile());
    const std::int32_t i1 = b->AngleToIndex(20, b->ProcessedProfile());
    const std::int32_t i2 = b->AngleToIndex(25, b->ProcessedProfile());
    ASSERT_EQ(y.size(), original.size());
    // The region is closed at both ends: the points at i1 and i2 are zeroed as well. Outside it
    // the values must be exactly the old ones, because Apply masks the stored profile and does not
    // process it again.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(y.size()); ++i) {
        if (i >= i1 && i <= i2) ASSERT_EQ(y[i], 0.0f) << i;
        else ASSERT_EQ(y[i], original[i]) << i;
    }
    EXPECT_FALSE(IsArray(b->peaks()));  // one record: its peaks go until it is processed again
    EXPECT_EQ(Floats(Record(path, "a")->ProcessedProfile()), original);
    // The graph shows the gap.
    const graph::GraphSeries& shown = mask->Graph1->SeriesAt(1);
    // A point missing from the series would give -1 and fail, so it cannot pass for a zero.
    EXPECT_EQ(shown.Value(i1 + 1).value_or(-1), 0.0);
}

TEST_F(MaskWindowTest, ApplyStillHitsTheSelectedRecordAfterAnEarlierOneWasRemoved) {
    const std::string path = Processed("r.par");
    const std::vector<float> original = Floats(Record(path, "b")->ProcessedProfile());
    DBInfo* w = Open(path);
    frmGraphSelect* mask = OpenMask(w, 3);  // record c
    ASSERT_NE(mask, nullptr);
    w->SetCurrentGridRow(1);
    // The answer is queued before the click because the removal asks for confirmation while the
    // click is still being handled.
    prompter_->QueueMessage(MsgAnswer::Yes);
    w->cmdRemove->click();
    ASSERT_EQ(Names(path), (std::vector<std::string>{"b", "c"}));
    mask->txtMinRange->setText("20");
    mask->txtMaxRange->setText("25");
    mask->cmdApply->click();
    EXPECT_EQ(Floats(Record(path, "b")->ProcessedProfile()), original);
    auto c = Record(path, "c");
    EXPECT_EQ(Floats(c->ProcessedProfile())[c->AngleToIndex(22, c->ProcessedProfile())], 0.0f);
    // Record c was number 3; with a gone it is number 2, and the window's stored position has
    // followed.
    EXPECT_EQ(mask->selectedPat, 2);
}

TEST_F(MaskWindowTest, AllRecordsKeepTheirPeaksAndResetAllKeepsEachRecordsSmoothing) {
    const std::string path = Processed("all.par", 2);
    const std::vector<float> original = Floats(Record(path, "a")->ProcessedProfile());
    DBInfo* w = Open(path);
    frmGraphSelect* mask = OpenMask(w, 1);
    ASSERT_NE(mask, nullptr);
    // A scale factor of 2 shows the pattern from 5 to 20; 10 to 15 masks 20 to 30.
    EXPECT_EQ(FromQString(mask->txtMinRange->text()), "5");
    EXPECT_FLOAT_EQ(mask->Graph1->scaler(), 0.5f);
    mask->chkApplyAll->setChecked(true);
    mask->txtMinRange->setText("10");
    mask->txtMaxRange->setText("15");
    mask->cmdApply->click();
    for (const char* name : {"a", "b", "c"}) {
        auto p = Record(path, name);
        const std::vector<float> y = Floats(p->ProcessedProfile());
        // 25 lies inside the masked 20 to 30 and 31 just outside it, so the pair shows that the
        // typed 10 to 15 was multiplied by the scale factor.
        EXPECT_EQ(y[p->AngleToIndex(25, p->ProcessedProfile())], 0.0f) << name;
        EXPECT_NE(y[p->AngleToIndex(31, p->ProcessedProfile())], 0.0f) << name;
        EXPECT_TRUE(IsArray(p->peaks())) << name;
    }
    // A bound that is no number changes nothing.
    const std::string before = ReadFile(path);
    mask->txtMaxRange->setText("x");
    mask->cmdApply->click();
    // The whole file is compared byte for byte, so any write at all would show.
    EXPECT_EQ(ReadFile(path), before);

    mask->cmdReset->click();
    for (const char* name : {"a", "b", "c"}) {
        auto p = Record(path, name);
        EXPECT_EQ(ToText(p->item("Smoothed")), "True") << name;
        const std::vector<float> y = Floats(p->ProcessedProfile());
        ASSERT_EQ(y.size(), original.size());
        // Reset All computes the profiles anew, so the largest deviation is held under a small
        // limit instead of asking for equal bits.
        float worst = 0;
        for (std::size_t i = 0; i < y.size(); ++i) worst = std::max(worst, std::fabs(y[i] - original[i]));
        EXPECT_LT(worst, 1e-4f) << name;
    }
    EXPECT_TRUE(prompter_->messages().empty());
    mask->Command1->click();
    // Carries out pending deletions first, so that a window that is closed but not yet destroyed
    // is not found by the scan.
    FlushDeletes();
    for (QMdiSubWindow* sub : MDIMain::Instance().mdiArea->subWindowList())
        EXPECT_EQ(qobject_cast<frmGraphSelect*>(sub->widget()), nullptr);
}
