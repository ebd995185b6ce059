/*
 * Checks the form model on its own, with no window and no options dialog. Each test builds a new
 * Form from one table of control specs and reaches its controls by name and index. A setter either
 * refuses a value and leaves the control as it was, or stores it and reports the change to that
 * control's handler and to the form's observer. The two reports differ: the observer also hears of
 * changes that run no handler, such as an option button cleared by its partner. Dialog loading
 * builds on the refusals, since ResumeNext lets a pass go on after one.
 */
#include "app/options/form_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trov::app::test {
namespace {

using K = ControlKind;

// The index -1 marks a control outside an array; Check1 has the members 0 and 2 with a gap between
// them. The fourth entry becomes the text of a text box and the caption of a check box. The last
// entry of an option button is its group, so optOther shares the frame with optA and optB but not
// their selection.
const ControlSpec kControls[] = {
    {K::Frame, "Frame1", -1, "Options", ""},
    {K::TextBox, "txtValue", -1, "7", "Frame1"},
    {K::Label, "lblPath", -1, "", "Frame1"},
    {K::CheckBox, "chkOn", -1, "On", "Frame1"},
    {K::OptionButton, "optA", -1, "A", "Frame1", "Pair"},
    {K::OptionButton, "optB", -1, "B", "Frame1", "Pair"},
    {K::OptionButton, "optOther", -1, "Other", "Frame1", "Other"},
    {K::ComboBox, "cmbList", -1, "", "Frame1"},
    {K::Slider, "sldLevel", -1, "", "Frame1"},
    {K::CheckBox, "Check1", 0, "First", "Frame1"},
    {K::CheckBox, "Check1", 2, "Third", "Frame1"},
    {K::CommandButton, "cmdGo", -1, "Go", ""},
};

class FormModel : public ::testing::Test {
protected:
    // The table holds neither list entries nor slider ranges, so they are added here. Three
    // entries make 0 to 2 the valid list indices, and the tests of refused values count on that.
    FormModel() : form("frmTest", kControls) {
        form("cmbList").SetList({"one", "two", "three"});
        form("sldLevel").SetRange(0, 100);
    }
    Form form;
};

TEST_F(FormModel, ControlsKeepTheirDesignAndAreFoundByNameAndIndex) {
    EXPECT_EQ(form("txtValue").Text(), "7");
    EXPECT_EQ(form("chkOn").Caption(), "On");
    EXPECT_EQ(form("txtValue").Container(), "Frame1");
    EXPECT_EQ(form("Check1", 2).FullName(), "Check1(2)");
    EXPECT_EQ(form.Array("Check1").Indices(), (std::vector<int>{0, 2}));
    // Find reports a missing control with a null pointer, while the call operator throws
    // NoSuchControl. The same exception answers a request for a value the kind does not have, such
    // as the check state of a text box.
    EXPECT_EQ(form.Find("Check1", 1), nullptr);
    EXPECT_EQ(form.Array("Check1").Find(1), nullptr);
    EXPECT_THROW(form("Check1", 1), NoSuchControl);
    EXPECT_THROW(form("txtMissing"), NoSuchControl);
    EXPECT_THROW(form("txtValue").Check(), NoSuchControl);
    EXPECT_EQ(form.Controls().size(), std::size(kControls));
}

TEST_F(FormModel, RefusedValuesLeaveTheControlAsItWas) {
    Control& box = form("chkOn");
    for (int value : {0, 1, 2}) {
        box.SetCheck(value);
        EXPECT_EQ(box.Check(), value);
    }
    for (int value : {-1, 3, 5}) EXPECT_THROW(box.SetCheck(value), ControlRefused);
    EXPECT_EQ(box.Check(), 2);

    Control& list = form("cmbList");
    list.SetListIndex(2);
    EXPECT_THROW(list.SetListIndex(3), ControlRefused);
    EXPECT_THROW(list.SetListIndex(-2), ControlRefused);
    EXPECT_EQ(list.ListIndex(), 2);
    // -1 is accepted and means that no entry is selected; -2 and 3 lie outside the list.
    list.SetListIndex(-1);
    EXPECT_EQ(list.ListIndex(), -1);

    Control& slider = form("sldLevel");
    slider.SetPosition(100);
    EXPECT_THROW(slider.SetPosition(101), ControlRefused);
    EXPECT_EQ(slider.Position(), 100);

    // One pass goes on after a refusal.
    int filled = 0;
    // ResumeNext keeps the refusal from leaving the call. Each step needs a call of its own, as
    // the rest of a lambda is skipped once a statement in it throws.
    ResumeNext([&] { box.SetCheck(7); });
    ResumeNext([&] { ++filled; form("txtValue").SetText("8"); });
    EXPECT_EQ(filled, 1);
    EXPECT_EQ(form("txtValue").Text(), "8");
}

TEST_F(FormModel, HandlersRunWhenAnAssignmentChangesTheValue) {
    int text = 0, check = 0, list = 0, slider = 0, option = 0, caption = 0;
    form("txtValue").OnChange([&] { ++text; });
    form("chkOn").OnChange([&] { ++check; });
    form("cmbList").OnChange([&] { ++list; });
    form("sldLevel").OnChange([&] { ++slider; });
    form("optA").OnChange([&] { ++option; });
    form("lblPath").OnChange([&] { ++caption; });

    form("txtValue").SetText("7");  // unchanged
    form("txtValue").SetText("9");
    form("chkOn").SetCheck(0);
    form("chkOn").SetCheck(1);
    form("chkOn").SetCheck(1);
    form("cmbList").SetListIndex(1);
    form("cmbList").SetListIndex(1);
    form("sldLevel").SetPosition(40);
    form("optA").SetOption(true);
    form("optA").SetOption(true);
    // Clearing the button runs no handler, and neither does selecting it twice, so three
    // assignments count once.
    form("optA").SetOption(false);
    form("lblPath").SetCaption("/data");  // a caption is no value: the label's click stays for the user
    EXPECT_EQ(text, 1);
    EXPECT_EQ(check, 1);
    EXPECT_EQ(list, 1);
    EXPECT_EQ(slider, 1);
    EXPECT_EQ(option, 1);
    EXPECT_EQ(caption, 0);
    form("lblPath").Click();
    EXPECT_EQ(caption, 1);
}

TEST_F(FormModel, SelectingAnOptionClearsOnlyItsGroupAndTellsOnlyItself) {
    int b = 0;
    form("optB").OnChange([&] { ++b; });
    form("optOther").SetOption(true);
    form("optA").SetOption(true);
    form("optB").SetOption(true);
    EXPECT_FALSE(form("optA").Option());
    EXPECT_TRUE(form("optB").Option());
    EXPECT_TRUE(form("optOther").Option());
    // Selecting optA clears optB without running the handler of optB, so b stays at the 1 from its
    // own selection.
    form("optA").SetOption(true);
    EXPECT_FALSE(form("optB").Option());
    EXPECT_EQ(b, 1);
    // Clearing a button selects nothing else.
    form("optA").SetOption(false);
    EXPECT_FALSE(form("optA").Option());
    EXPECT_FALSE(form("optB").Option());
}

TEST_F(FormModel, TheUsersClickTogglesAndADisabledControlTakesNone) {
    Control& box = form("chkOn");
    box.Click();
    EXPECT_EQ(box.Check(), 1);
    // From the third state a click goes to 0, not on to 1.
    box.SetCheck(2);
    box.Click();
    EXPECT_EQ(box.Check(), 0);
    box.SetEnabled(false);
    box.Click();
    EXPECT_EQ(box.Check(), 0);
    form("optB").Click();
    EXPECT_TRUE(form("optB").Option());
    int go = 0;
    form("cmdGo").OnChange([&] { ++go; });
    form("cmdGo").Click();
    EXPECT_EQ(go, 1);
}

TEST_F(FormModel, TheObserverHearsEveryChangeIncludingClearedPartners) {
    std::vector<std::string> heard;
    form.SetObserver([&](const Control& c) { heard.push_back(c.FullName()); });
    form("optA").SetOption(true);
    // This one assignment is heard twice, first for the cleared optA and then for optB. Together
    // with the selection above, that puts optA into the list two times.
    form("optB").SetOption(true);
    form("Check1", 2).SetToolTip("third");
    form("txtValue").SetEnabled(false);
    form("txtValue").SetVisible(false);
    // After this the text change below goes unheard, which is why the list ends with the two
    // entries for enabling and visibility.
    form.SetObserver(nullptr);
    form("txtValue").SetText("x");
    EXPECT_EQ(heard, (std::vector<std::string>{"optA", "optA", "optB", "Check1(2)", "txtValue", "txtValue"}));
}

}  // namespace
}  // namespace trov::app::test
