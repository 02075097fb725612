// The GUI as the framework runs it: the framework's GUI file and callbacks,
// delayed events timed by the framework's clock, and collections unloaded
// while their pages show.
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "dovidaz/Framework/FrameworkPopups.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "dovidaz/Framework/tests/FrameworkFixture.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GUIEvents.h"
#include "dovidaz/GUI/tests/gui_fixture.h"
#include "tools/testsupport/qo_test_paths.h"

#include <string>
#include <vector>

namespace {

using framework_test::FrameworkTest;

std::vector<std::string> g_frameworkGUIEvents;

// Notes "<object>:<event>@<payload time>" (-1 without a payload).
int FrameworkGUIRecord(GUIObject* object, int32_t event, EventData* data) {
    g_frameworkGUIEvents.push_back(std::string(object->name.CStr()) + ":" + std::to_string(event) +
                                   "@" + std::to_string(data ? data->time : -1.0f));
    return 1;
}

class FrameworkGUI : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        GUIResetForTests();
        FrameworkPopupsResetForTests();
        QoFileResetForTests();
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/framework/",
                      QO_TEST_FIXTURES);
        gui = new GameGUIThing;
        gui->Init(&framework->pool);
        g_frameworkGUIEvents.clear();
    }
    void TearDown() override {
        FrameworkPopupsResetForTests();
        delete gui;
        GUIResetForTests();
        QoFileResetForTests();
        FrameworkTest::TearDown();
    }
    GameGUIThing* gui = nullptr;
};

// The framework registers its callbacks before it reads its file, so the
// file's pages bind to them (by their exact names); the popups then find
// their objects in the file.
TEST_F(FrameworkGUI, TheFrameworksFileBindsToItsCallbacks) {
    PageCollection* collection = FrameworkGUI_Load();
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(g_frameworkGUICollection, collection);
    // The text-menu layer binds to its page and the page's four objects.
    const ApiMenuGuiBinding& b = ApiMenu_GuiBinding;
    ASSERT_NE(b.page, nullptr);
    EXPECT_EQ(b.page, collection->FindPage("ApiMenuPage"));
    const char* const names[] = {"ApiMenuMenu", "CancelText", "SelectText", "LeftRightText"};
    GUIDrawObject* const found[] = {b.menu, b.cancelText, b.selectText, b.leftRightText};
    for (int32_t i = 0; i < 4; ++i) {
        ASSERT_NE(found[i], nullptr) << names[i];
        EXPECT_STREQ(found[i]->name.CStr(), names[i]);
    }
    EXPECT_EQ(b.active, 0);
    EXPECT_EQ(collection->FindPage("PopupMessage")->eventFunction.function, OnGUIEventSystemPage);
    EXPECT_EQ(collection->FindPage("BigMessage")->eventFunction.function, nullptr)
        << "callback names match with their case";
    PopupMessage_Init();
    EXPECT_EQ(g_popupMessage.page, collection->FindPage("PopupMessage"));
    ASSERT_NE(g_popupMessage.text, nullptr);
    EXPECT_STREQ(g_popupMessage.text->name.CStr(), "PopupText");

    // Without the file nothing is kept.
    GUIResetForTests();
    std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/none/", QO_TEST_FIXTURES);
    EXPECT_EQ(FrameworkGUI_Load(), nullptr);
    EXPECT_NE(gui->callbacks.Find("OnGUIEventFrameworkFade"), nullptr);
}

// A delayed event keeps a clone of its payload and is delivered during the
// render of the first frame whose framework clock has reached its time,
// with that frame's time step.
TEST_F(FrameworkGUI, DelayedEventsFireInTheRenderOfTheirFrame) {
    gui->callbacks.Register("Rec", FrameworkGUIRecord);
    GUIPage* page = gui_test::AddPage(gui_test::AddCollection(), "Page", 0, 10.0f, "Rec");
    float& clock = framework->frameState.totalScaledTime;
    clock = 10.0f;
    EventInputData payload(4);
    payload.time = 0.5f;
    EXPECT_FALSE(GUI_SendEvent(page, kGUIEventInputA, &payload, 0.25f, false));
    EXPECT_FALSE(GUI_SendEvent(page, kGUIEventInputB, nullptr, 1.0f, false));
    EXPECT_EQ(g_guiEvents.delayed.Count(), 2);
    gui->Render(7, nullptr);
    EXPECT_TRUE(g_frameworkGUIEvents.empty());

    ThingUpdateData data = {};
    data.frameTime = 0.03f;
    gui->Update(0, &data);
    g_frameworkGUIEvents.clear();
    clock = 10.25f;
    gui->Render(0, nullptr);
    ASSERT_EQ(g_frameworkGUIEvents.size(), 1u);
    EXPECT_EQ(g_frameworkGUIEvents[0], "Page:17@" + std::to_string(0.03f));
    EXPECT_EQ(g_guiEvents.delayed.Count(), 1);
    clock = 12.0f;
    gui->Render(7, nullptr);
    EXPECT_EQ(g_frameworkGUIEvents.back(), "Page:18@" + std::to_string(-1.0f));
    EXPECT_EQ(g_guiEvents.delayed.Count(), 0);
}

// A collection unloaded while its page shows, has the focus and waits for a
// delayed event leaves nothing of it behind when it is deleted.
TEST_F(FrameworkGUI, AnUnloadedCollectionLeavesNothingBehind) {
    gui->callbacks.Register("Rec", FrameworkGUIRecord);
    PageCollection* collection = gui_test::AddCollection();
    GUIPage* page = gui_test::AddPage(collection, "Page", 4, 10.0f, "Rec");
    GUIDrawObject* button = gui_test::Add(page, "Button", "Rec");
    PlayEngine& engine = gui->engine;
    engine.PlayPage(page, 1, kGUIResetNone, 0);
    engine.ShowPage("Page", 0, 0, kGUIResetNone, 0);
    GUI_SetInputFocus(button);
    GUI_SendEvent(button, kGUIEventTime, nullptr, 5.0f, false);
    gui->UnloadPageCollection(collection);
    EXPECT_EQ(engine.layers[4], page) << "until it is deleted";
    gui->Update(0, nullptr);
    EXPECT_EQ(engine.layers[4], nullptr);
    EXPECT_EQ(engine.historyCount, 0);
    EXPECT_EQ(GUI_GetInputFocus(), nullptr);
    EXPECT_EQ(g_guiEvents.delayed.Count(), 0);
    EXPECT_EQ(engine.Back(kGUIResetNone), nullptr);
}

// The framework's collection purged while its popup shows, a fade of it is
// held and its big message is imposed: nothing keeps a pointer into it. The
// popup and the fade stay where they show until they go, and are then
// deleted with no home to go back to; the message state, left without its
// page, ends at the next poll; a new message finds no page.
TEST_F(FrameworkGUI, PurgingTheFrameworksCollectionForgetsWhatThePopupsHeld) {
    PageCollection* collection = FrameworkGUI_Load();
    ASSERT_NE(collection, nullptr);
    GUIClip* fade =
        gui_test::AddClip(gui_test::AddPage(collection, "Fades", 0), "FadeToBlack", 10.0f);
    PopupMessage_Init();
    GUIDrawObject* popup = g_popupMessage.page;
    ASSERT_NE(popup, nullptr);
    PopupMessage_Queue("Saved");
    PopupMessage_Update();
    ASSERT_EQ(popup->owner, &gui->engine.systemPage);
    ScreenFade_Set(kScreenFadeToBlack, 0.0f, true);
    ASSERT_EQ(g_screenFade.page, fade);
    ASSERT_EQ(fade->owner, &gui->engine.fadePage);
    FrameworkImpose& impose = framework->impose;
    auto* message = static_cast<ImposedStateGUIPage*>(impose.PushMessage("Removed", 1, 0));
    ASSERT_NE(message, nullptr);
    ASSERT_EQ(message->page, collection->FindPage("BigMessage"));
    EXPECT_EQ(gui->engine.layers[kPlayEnginePopupLayer], message->page);

    gui->UnloadPageCollection(collection);
    gui->Update(0, nullptr);
    EXPECT_EQ(g_frameworkGUICollection, nullptr);
    EXPECT_EQ(message->page, nullptr);
    EXPECT_EQ(gui->engine.layers[kPlayEnginePopupLayer], nullptr);
    EXPECT_EQ(g_popupMessage.page, popup) << "it shows on";
    EXPECT_EQ(g_popupMessage.home.list, nullptr);
    EXPECT_EQ(g_screenFade.page, fade);
    EXPECT_EQ(g_screenFade.home.list, nullptr);

    impose.Update(0, nullptr);
    EXPECT_EQ(impose.states.Count(), 0);
    PopupMessage_Close();
    EXPECT_EQ(g_popupMessage.page, nullptr);
    EXPECT_EQ(g_popupMessage.text, nullptr);
    EXPECT_EQ(gui->engine.systemPage.objects.Head(), nullptr);
    ScreenFade_Remove();
    EXPECT_EQ(g_screenFade.page, nullptr);
    EXPECT_EQ(gui->engine.fadePage.objects.Head(), nullptr);
    PopupMessage_Queue("Again");
    EXPECT_EQ(g_popupMessage.queue.Count(), 0);
    auto* again = static_cast<ImposedStateGUIPage*>(impose.PushMessage("Again", 1, 0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->page, nullptr);
    impose.Update(0, nullptr);
    EXPECT_EQ(impose.states.Count(), 0);
}

}  // namespace
