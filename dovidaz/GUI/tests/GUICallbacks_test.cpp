// The callback registry and named references bound when a file is read.
#include "dovidaz/GUI/GUICallbacks.h"

#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/tests/gui_fixture.h"

#include <gtest/gtest.h>

namespace {

using GUICallbacksTest = gui_test::GUITest;

int GUICallbacksFirst(GUIObject*, int32_t, EventData*) { return 1; }
int GUICallbacksSecond(GUIObject*, int32_t, EventData*) { return 2; }

// Names compare case-sensitively; a name registered twice is found with the
// first registration until that one is unregistered.
TEST_F(GUICallbacksTest, TheFirstRegistrationOfANameIsFound) {
    GUICallbackRegistry& r = gui->callbacks;
    EXPECT_EQ(g_guiCallbacks, &r);
    EXPECT_TRUE(r.Register("OnThing", GUICallbacksFirst));
    EXPECT_TRUE(r.Register("OnThing", GUICallbacksSecond));
    EXPECT_FALSE(r.Register(nullptr, GUICallbacksFirst));
    EXPECT_EQ(r.entries.Count(), 2);
    EXPECT_EQ(r.Find("OnThing"), GUICallbacksFirst);
    EXPECT_EQ(r.Find("onthing"), nullptr);
    EXPECT_EQ(r.Find(nullptr), nullptr);
    r.Unregister("ONTHING");  // no such name: nothing
    EXPECT_EQ(r.entries.Count(), 2);
    r.Unregister("OnThing");
    EXPECT_EQ(r.Find("OnThing"), GUICallbacksSecond);
    r.Unregister("OnThing");
    EXPECT_EQ(r.Find("OnThing"), nullptr);
    EXPECT_EQ(r.entries.Count(), 0);
}

// A file binds each "OnGUIEventFunc" to the function registered under its
// name when the file is read: not one of another case, not one registered
// later.
TEST_F(GUICallbacksTest, AFileBindsItsNamesWhenItIsRead) {
    gui->callbacks.Register("OnGUIEventSystemPage", GUICallbacksFirst);
    WriteProject("gui/names.gix",
                 "begin page\nName Exact\nOnGUIEventFunc OnGUIEventSystemPage\nend\n"
                 "begin page\nName Lower\nOnGUIEventFunc onguieventsystempage\nend\n"
                 "begin page\nName Later\nOnGUIEventFunc OnLater\nend\n"
                 "begin page\nName Long\nOnGUIEventFunc "
                 "OnAVeryLongCallbackNameThatIsCutAtThirtyOne\nend\n");
    ASSERT_NE(gui->LoadPageCollections("gui\\names.gix", 0, nullptr), nullptr);
    gui->callbacks.Register("OnLater", GUICallbacksSecond);
    EXPECT_EQ(gui->FindPage("Exact")->eventFunction.function, GUICallbacksFirst);
    EXPECT_EQ(gui->FindPage("Lower")->eventFunction.function, nullptr);
    EXPECT_EQ(gui->FindPage("Later")->eventFunction.function, nullptr)
        << "bound when read, not after";
    EXPECT_STREQ(gui->FindPage("Long")->eventFunction.name.CStr(),
                 "OnAVeryLongCallbackNameThatIsCu");
    EXPECT_TRUE(gui->FindPage("Later")->HandleEvent(kGUIEventTime, nullptr))
        << "an object without a function answers true";

    GUICallbackRef copy;
    copy.CopyFrom(gui->FindPage("Exact")->eventFunction);
    EXPECT_STREQ(copy.name.CStr(), "OnGUIEventSystemPage");
    EXPECT_EQ(copy.function, GUICallbacksFirst);
}

}  // namespace
